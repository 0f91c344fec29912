#pragma once
// The menu window's screens as data: for each screen the background picture, the controls it
// shows and the cue heard as it appears.

#include <span>
#include <string_view>

namespace vonkel::menu {

// The built-in picture that fills the first screen: the closed door.
inline constexpr const char* kFirstScreenArtwork = "menu_door_closed";

enum class MenuScreen {
  kClosedDoor,          // the first picture, before the intro
  kWalking,             // the figure walks to the door
  kDoorOpening,         // the figure has gone in; the door creaks before it opens
  kDoor,                // the sign with both language arrows, report and exit buttons
  kDoorAfrikaansOnly,   // the door with the language fixed to Afrikaans: its arrow only, lit
  kDoorEnglishOnly,     // the same for English
  kNameEntryAfrikaans,  // behind the name screen: the wall, the tiles not yet shown
  kNameEntryEnglish,
  kActivitiesAfrikaans,  // the six activity tiles
  kActivitiesEnglish,
};

// A control a screen shows, by name; some are shown only when the configuration wants the
// report buttons.
struct ScreenControl {
  std::string_view name;
  bool report_button = false;
};

struct ScreenLayout {
  MenuScreen screen;
  std::string_view name;
  // The built-in picture the background shows.
  std::string_view background;
  // Controls of the screen-controlled set (ScreenControlledNames) that are shown; the others
  // of that set are hidden.
  std::span<const ScreenControl> shown;
  // Arrow glows lit on this screen; elsewhere the pointer lights them, and screens leave them.
  std::span<const std::string_view> lit;
  // A sound effect file (in the sound effects folder) played as the screen appears; empty: none.
  std::string_view cue;
};

// Every screen, in the order of a visit.
std::span<const ScreenLayout> MenuScreens();
const ScreenLayout& LayoutOf(MenuScreen screen);
// The controls whose visibility the screens decide, bottom to top.
std::span<const std::string_view> ScreenControlledNames();

// The door screen, or the activity screens, for a language: 'A', 'E', or 0 when not fixed.
MenuScreen DoorScreen(char fixed_language);
MenuScreen NameEntryScreen(char language);
MenuScreen ActivitiesScreen(char language);

}  // namespace vonkel::menu
