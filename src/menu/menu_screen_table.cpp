/*
 * Holds the menu's screens as constant tables and answers questions about them. Each row of
 * kScreens ties a MenuScreen to its picture, controls, lit glows and cue, and LayoutOf finds the
 * row that ScreenShower applies. The language functions at the end choose which screen to ask for.
 * The tables have static storage, so the spans and references handed out stay valid.
 */
#include "menu/menu_screen_table.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vonkel::menu {

namespace {

using std::string_view_literals::operator""sv;

// ScreenShower sets the visibility of exactly these names, so a control listed in a layout but not
// here would not be shown by it. Each name must exist on the form, even for screens that hide it,
// or Show throws.
constexpr std::array kScreenControlled{
    "background"sv,        "walking_figure"sv,        "volume_button"sv,
    "tiles_panel"sv,       "afrikaans_tiles"sv,       "english_tiles"sv,
    "sign_panel"sv,        "right_arrow"sv,           "left_arrow"sv,
    "back_button_panel"sv, "activity_report_panel"sv, "door_report_panel"sv,
    "exit_panel"sv};

// The background is itself screen-controlled, so every list names it; a list without it would hide
// the picture.
constexpr ScreenControl kJustTheBackground[] = {{"background"}};
constexpr ScreenControl kWalkingControls[] = {{"background"}, {"walking_figure"}};
// The `true` marks a report button. With report buttons turned off, this screen shows six of its
// seven controls.
constexpr ScreenControl kDoorControls[] = {
    {"background"}, {"volume_button"},           {"sign_panel"}, {"right_arrow"},
    {"left_arrow"}, {"door_report_panel", true}, {"exit_panel"}};
// Leaves out left_arrow, so only the right arrow, the one for Afrikaans, remains; the English list
// does the reverse.
constexpr ScreenControl kDoorAfrikaansControls[] = {
    {"background"},  {"volume_button"},           {"sign_panel"},
    {"right_arrow"}, {"door_report_panel", true}, {"exit_panel"}};
constexpr ScreenControl kDoorEnglishControls[] = {
    {"background"}, {"volume_button"},           {"sign_panel"},
    {"left_arrow"}, {"door_report_panel", true}, {"exit_panel"}};
// Differs from kActivitiesAfrikaansControls only in lacking tiles_panel. Both screens use the same
// wall picture, so going from one to the other changes just that panel.
constexpr ScreenControl kNameEntryAfrikaansControls[] = {
    {"background"}, {"afrikaans_tiles"}, {"back_button_panel"}, {"activity_report_panel", true}};
constexpr ScreenControl kNameEntryEnglishControls[] = {
    {"background"}, {"english_tiles"}, {"back_button_panel"}, {"activity_report_panel", true}};
constexpr ScreenControl kActivitiesAfrikaansControls[] = {{"background"},
                                                          {"tiles_panel"},
                                                          {"afrikaans_tiles"},
                                                          {"back_button_panel"},
                                                          {"activity_report_panel", true}};
constexpr ScreenControl kActivitiesEnglishControls[] = {{"background"},
                                                        {"tiles_panel"},
                                                        {"english_tiles"},
                                                        {"back_button_panel"},
                                                        {"activity_report_panel", true}};

// Goes with the Afrikaans door, whose list keeps right_arrow; the glow must match the arrow left
// on the screen.
constexpr std::string_view kRightGlow[] = {"right_arrow_glow"};
constexpr std::string_view kLeftGlow[] = {"left_arrow_glow"};

const ScreenLayout kScreens[] = {
    {MenuScreen::kClosedDoor, "closed_door", kFirstScreenArtwork, kJustTheBackground, {}, ""},
    {MenuScreen::kWalking, "walking", "menu_door_closed", kWalkingControls, {}, ""},
    {MenuScreen::kDoorOpening,
     "door_opening",
     "menu_door_closed",
     kJustTheBackground,
     {},
     "door.wav"},
    {MenuScreen::kDoor, "door", "menu_door_open", kDoorControls, {}, ""},
    {MenuScreen::kDoorAfrikaansOnly, "door_afrikaans_only", "menu_door_open",
     kDoorAfrikaansControls, kRightGlow, ""},
    {MenuScreen::kDoorEnglishOnly, "door_english_only", "menu_door_open", kDoorEnglishControls,
     kLeftGlow, ""},
    {MenuScreen::kNameEntryAfrikaans,
     "name_entry_afrikaans",
     "menu_wall",
     kNameEntryAfrikaansControls,
     {},
     "language.wav"},
    {MenuScreen::kNameEntryEnglish,
     "name_entry_english",
     "menu_wall",
     kNameEntryEnglishControls,
     {},
     "language.wav"},
    {MenuScreen::kActivitiesAfrikaans,
     "activities_afrikaans",
     "menu_wall",
     kActivitiesAfrikaansControls,
     {},
     ""},
    {MenuScreen::kActivitiesEnglish,
     "activities_english",
     "menu_wall",
     kActivitiesEnglishControls,
     {},
     ""},
};

}  // namespace

std::span<const ScreenLayout> MenuScreens() {
  return kScreens;
}

// Searches by the screen value, so the order of the rows does not matter here. A MenuScreen added
// without a row in kScreens throws when it is first looked up.
const ScreenLayout& LayoutOf(MenuScreen screen) {
  const auto* found = std::find_if(std::begin(kScreens), std::end(kScreens),
                                   [screen](const ScreenLayout& s) { return s.screen == screen; });
  if (found == std::end(kScreens)) throw std::logic_error("a menu screen without a layout");
  return *found;
}

std::span<const std::string_view> ScreenControlledNames() {
  return kScreenControlled;
}

// 'A' and 'E' give the door with one arrow; any other value, 0 included, gives the door with both.
MenuScreen DoorScreen(char fixed_language) {
  if (fixed_language == 'A') return MenuScreen::kDoorAfrikaansOnly;
  if (fixed_language == 'E') return MenuScreen::kDoorEnglishOnly;
  return MenuScreen::kDoor;
}

// Unlike DoorScreen this has no neutral answer: everything but 'A', even 0, gives the English
// screen, so the language should be settled before the call.
MenuScreen NameEntryScreen(char language) {
  return language == 'A' ? MenuScreen::kNameEntryAfrikaans : MenuScreen::kNameEntryEnglish;
}

// Uses the same rule as NameEntryScreen, so one language value leads to matching screens in both
// steps.
MenuScreen ActivitiesScreen(char language) {
  return language == 'A' ? MenuScreen::kActivitiesAfrikaans : MenuScreen::kActivitiesEnglish;
}

}  // namespace vonkel::menu
