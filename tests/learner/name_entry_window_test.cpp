/*
 * Tests the window where a child types a name: layout, key filtering, the blinking next cell,
 * spoken prompts, and what accepting the name does to the mouse buttons and the learner register.
 * The fixture supplies a headless application, a sound output that notes play times, a fake
 * desktop and a folder of tiny voice files. Tests queue keys and clicks, then let Run or ShowModal
 * play them on virtual time. An accepted name comes back through a callback into learnername_,
 * which also supplies the starting name, so a test that wants one sets it before MakeForm.
 */
#include "learner/name_entry_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/temp_folder.h"
#include "learner/register_test_support.h"
#include "support/doubles/fake_audio.h"
#include "support/doubles/fake_desktop.h"
#include "support/headless_app.h"
#include "support/tiny_wave.h"
#include "ui/image.h"

namespace vonkel::learner {
namespace {

using vonkel::testing::TinyWave;

namespace fs = std::filesystem;
using platform::Key;
using platform::kModCtrl;
using testing::Encode;
using testing::EncodeAll;
using testing::Fresh;
using testing::RecordFields;

// The expected texts are spelled out here and not taken from the window, so that a change of
// wording there shows up as a failure.
constexpr const char* kAfrikaansQuestion =
    "Die L-Knoppie ruil die funksies van jou muis se knoppies om. Is jy seker jy wil dit doen?";
constexpr const char* kEnglishQuestion =
    "The L-button will swap the functions of your mouse buttons. Are you sure you want to do "
    "this?";

// Screen points in the middle of the two hand buttons (the window covers the whole screen).
constexpr ui::Point kLeftHand{483 + 23, 386 + 17};
// The button's left and top edge on the screen plus half its 47 x 34 size, rounded down: 549 + 23
// = 572 and 386 + 17 = 403.
constexpr ui::Point kRightHand{549 + 23, 386 + 17};

// The sound output, also noting the virtual time of every play.
class TimedWaveOutput : public platform::FakeWaveOutput {
 public:
  // Keeps a reference, so the clock must outlive this output.
  explicit TimedWaveOutput(const platform::Clock& clock) : clock_(clock) {}
  // Notes the time, then lets the fake record the sound. One entry is added to each list per play,
  // so times[i] belongs to plays()[i]; the prompt test pairs them by index.
  void Play(Sound wave_file) override {
    times.push_back(clock_.NowMs());
    FakeWaveOutput::Play(std::move(wave_file));
  }
  std::vector<std::int64_t> times;

 private:
  const platform::Clock& clock_;
};

// One thing the child does at the keyboard.
struct Input {
  // Used only while key is kNone; when a key is set, Script ignores the text.
  std::string text;                          // typed characters (UTF-8), or
  platform::Key key = platform::Key::kNone;  // a key
  unsigned modifiers = 0;
};
Input Typed(std::string text) {
  return {std::move(text), platform::Key::kNone, 0};
}
Input Pressed(platform::Key key, unsigned modifiers = 0) {
  return {"", key, modifiers};
}

void Script(platform::HeadlessVideo& video, const Input& input) {
  if (input.key != platform::Key::kNone) {
    video.Key(input.key, input.modifiers);
  } else {
    video.Type(input.text);
  }
}

class NameEntryWindowTest : public testing::RegisterFolderTest {
 protected:
  // The base class prepares the register folder first. The two voice files differ in their sample
  // letter, 'w' for the welcome and 'f' for the first-letter prompt, which is how Played tells
  // them apart later.
  void SetUp() override {
    RegisterFolderTest::SetUp();
    voices_.Write("m1.wav", TinyWave('w'));
    voices_.Write("in2.wav", TinyWave('f'));
  }

  // The window gets references to the fixture's output and desktop, so a test has to let go of the
  // window before the fixture ends; a local unique_ptr does that. The callback stores the accepted
  // name the way a caller of the window would.
  std::unique_ptr<NameEntryWindow> MakeForm(char language = 'A') {
    auto form = std::make_unique<NameEntryWindow>(
        h_.app, NameEntrySetup{language, voices_.folder(), learnername_}, output_, desktop_);
    form->on_name_accepted = [this](const std::string& name) { learnername_ = name; };
    return form;
  }

  // The prompts played so far, by file name.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& sound : output_.plays()) {
      // The last byte of the sound is one of its samples, and so the letter given to TinyWave. Any
      // other sound becomes "?" and makes the comparison fail.
      const char sample = static_cast<char>(sound->back());
      names.push_back(sample == 'w' ? "m1" : sample == 'f' ? "in2" : "?");
    }
    return names;
  }

  // The cells' captions from cell 1, separated by spaces, up to the last one that shows text.
  static std::string CellText(const NameEntryWindow& form) {
    std::string text;
    // The first loop finds the last cell with text, the second joins the cells up to there. An
    // empty cell between two filled ones therefore stays visible as a double space, while trailing
    // empty cells add nothing.
    int shown = 0;
    for (int n = 1; n <= NameEntryWindow::kCellCount; ++n) {
      if (!form.view().cells[n - 1]->caption().empty()) shown = n;
    }
    for (int n = 1; n <= shown; ++n) {
      if (n > 1) text += ' ';
      text += form.view().cells[n - 1]->caption();
    }
    return text;
  }

  // The tag of the cell that is not white (0 when all are white); fails on more than one.
  static int RedCell(const NameEntryWindow& form) {
    // The expectations here do not stop the test: with two coloured cells it reports a failure and
    // returns the later one.
    int red = 0;
    const NameEntryWindow::View view = form.view();
    for (const ui::LetterCell* cell : view.cells) {
      if (cell->fill() == ui::kWhite) continue;
      EXPECT_EQ(cell->fill(), ui::kRed) << cell->name();
      EXPECT_EQ(red, 0) << "two cells are coloured";
      red = cell->tag;
    }
    return red;
  }

  // The screen pixel inside cell n, just within its border.
  ui::Color CellPixel(int n) const {
    const auto screen = h_.video.Screen();
    // Cells are 26 wide but only 24 apart, so each shares two columns with the next. Three pixels
    // in is past both that overlap and the border. Cell 10, for example, is read at x = 285 + 216
    // + 3 = 504, y = 289.
    const int x = 285 + 24 * (n - 1) + 3, y = 286 + 3;
    return screen[static_cast<size_t>(y) * 800 + x];
  }

  // Declared before output_, whose initialiser takes this application's clock, and so also
  // destroyed after it.
  vonkel::testing::HeadlessApp h_;
  TimedWaveOutput output_{h_.clock};
  platform::FakeDesktop desktop_;
  audio_test::TempFolder voices_;
  // Both the name the window starts with and the place where an accepted name arrives. A window
  // closed without accepting leaves it untouched.
  std::string learnername_;
};

// --- The window as built ---------------------------------------------------------------

TEST_F(NameEntryWindowTest, ControlsSitWhereTheDesignPutsThem) {
  auto form = MakeForm();
  EXPECT_EQ(form->caption(), "Vonkel Gr 0-1");
  EXPECT_EQ(form->bounds(), (ui::Rect{0, 0, 800, 600}));
  struct Expected {
    const char* name;
    ui::Rect bounds;  // relative to the parent
  } expected[] = {
      {"backdrop", {0, 0, 800, 600}},           {"afrikaans_picture", {81, 136, 573, 367}},
      {"english_picture", {81, 136, 573, 367}}, {"left_hand_frame", {477, 386, 58, 34}},
      {"left_hand_button", {6, 0, 47, 34}},     {"right_hand_frame", {544, 386, 58, 34}},
      {"right_hand_button", {5, 0, 47, 34}}};
  for (const Expected& e : expected) {
    const ui::Control* control = form->FindComponent(e.name);
    ASSERT_NE(control, nullptr) << e.name;
    EXPECT_EQ(control->bounds(), e.bounds) << e.name;
  }
  // The buttons' bounds above are relative to their frames. Added up they give the screen
  // position: 477 + 6 = 483 and 544 + 5 = 549, the same edges the click points at the top are
  // based on.
  EXPECT_EQ(form->view().left_hand_button->FormBounds(), (ui::Rect{483, 386, 47, 34}));
  EXPECT_EQ(form->view().right_hand_button->FormBounds(), (ui::Rect{549, 386, 47, 34}));
  for (const ui::FadingButton* button :
       {form->view().left_hand_button, form->view().right_hand_button}) {
    EXPECT_EQ(button->cursor, platform::CursorShape::kHand);
    EXPECT_EQ(button->fade_duration_ms, 250);
  }
  for (const ui::Panel* panel : {form->view().left_hand_frame, form->view().right_hand_frame})
    EXPECT_EQ(panel->color, ui::kWhite);

  // Each cell must be the same object by component name and by place in the view, and its tag
  // counts from 1 while the array counts from 0. RedCell depends on that tag.
  for (int n = 1; n <= 13; ++n) {
    const auto* cell =
        dynamic_cast<const ui::LetterCell*>(form->FindComponent("letter_cell" + std::to_string(n)));
    ASSERT_NE(cell, nullptr) << n;
    EXPECT_EQ(cell, form->view().cells[n - 1]);
    EXPECT_EQ(cell->tag, n);
    EXPECT_EQ(cell->bounds(), (ui::Rect{285 + 24 * (n - 1), 286, 26, 28})) << n;
    EXPECT_EQ(cell->fill(), ui::kWhite);
    EXPECT_EQ(cell->caption(), "");
  }

  // Stacking, back to front: backdrop, language pictures, cells, then the two button frames.
  const auto& all = form->components();
  // The place in the component list stands for the stacking order: a control later in the list
  // lies in front.
  auto position = [&](const ui::Control* c) {
    return std::find(all.begin(), all.end(), c) - all.begin();
  };
  EXPECT_LT(position(form->view().backdrop), position(form->view().afrikaans_picture));
  EXPECT_LT(position(form->view().english_picture), position(form->view().cells[0]));
  EXPECT_LT(position(form->view().cells[12]), position(form->view().left_hand_frame));

  // The window has not been shown yet. Blinking already runs from creation, while the two prompt
  // timers wait until something starts them.
  EXPECT_TRUE(form->view().blink_timer.enabled());
  EXPECT_EQ(form->view().blink_timer.interval(), 500);
  EXPECT_FALSE(form->view().welcome_delay.enabled());
  EXPECT_EQ(form->view().welcome_delay.interval(), 1000);
  EXPECT_FALSE(form->view().prompt_delay.enabled());
  EXPECT_EQ(form->view().prompt_delay.interval(), 300);
  EXPECT_FALSE(form->view().first_letter_prompt_done);
  EXPECT_FALSE(desktop_.hotkey_grabbed) << "Delete is taken by the window, not the desktop";
}

class NameEntryWindowLanguageTest
    : public NameEntryWindowTest,
      public ::testing::WithParamInterface<std::pair<char, const char*>> {};

TEST_P(NameEntryWindowLanguageTest, ShowsTheLanguagePictureAndTheTypedName) {
  const auto [language, picture] = GetParam();
  auto form = MakeForm(language);
  form->Show();
  h_.video.Type("Janpieter");
  h_.Run();
  EXPECT_EQ(form->view().english_picture->visible(), language == 'E');
  EXPECT_EQ(form->view().afrikaans_picture->visible(), language != 'E');

  // The language picture is on the screen where the design puts it.
  const ui::ImagePtr expected = ui::Artwork(picture);
  const auto screen = h_.video.Screen();
  // Compares a grid of 16 rows by 50 columns, 800 points, and wants more than 720 equal. The
  // lowest row is 136 + 115 = 251, above the letter cells that begin at 286, so the typed name
  // does not disturb the comparison.
  int same = 0, sampled = 0;
  for (int y = 10; y < 120; y += 7) {
    for (int x = 10; x < 560; x += 11) {
      ++sampled;
      if ((screen[static_cast<size_t>(136 + y) * 800 + 81 + x] & 0xFFFFFF) ==
          (expected->at(x, y) & 0xFFFFFF)) {
        ++same;
      }
    }
  }
  EXPECT_GT(same, sampled * 9 / 10) << picture;
  EXPECT_EQ(CellText(*form), "J a n p i e t e r");
  // Nine letters fill cells 1 to 9, so the tenth is the next free one. No time has passed, so this
  // red comes from the typing itself and not from a tick.
  EXPECT_EQ(CellPixel(10), ui::kRed);

  // A picture to look at: VONKEL_SCREENSHOT_DIR=/tmp/name-entry ./unit_tests --gtest_filter=...
  if (const char* folder = std::getenv("VONKEL_SCREENSHOT_DIR")) {
    fs::create_directories(folder);
    // The language code can be the zero character, which cannot go into a file name, so 'x' takes
    // its place.
    const std::string path =
        std::string(folder) + "/name-entry-" + (language == 0 ? 'x' : language) + ".png";
    EXPECT_TRUE(form->canvas().SavePng(path)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, NameEntryWindowLanguageTest,
                         ::testing::Values(std::pair<char, const char*>{'A', "edit_afr"},
                                           std::pair<char, const char*>{'E', "edit_eng"},
                                           // Anything but 'E' shows the Afrikaans picture.
                                           std::pair<char, const char*>{'\0', "edit_afr"}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the zero character needs a word of its own.
                           return info.param.first == 0 ? std::string("none")
                                                        : std::string(1, info.param.first);
                         });

// --- Keys -----------------------------------------------------------------------------

struct KeyCase {
  // Becomes part of the test's name, so it has to be unique in the table and free of spaces.
  const char* label;
  std::vector<Input> inputs;
  std::string name;
  std::string shown;
  int blinking;  // the next free cell; 0 with 13 characters
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.label;
}

class NameEntryWindowKeyTest : public NameEntryWindowTest,
                               public ::testing::WithParamInterface<KeyCase> {};

TEST_P(NameEntryWindowKeyTest, KeysChangeTheNameAndTheBlinkingCell) {
  const KeyCase& c = GetParam();
  auto form = MakeForm();
  form->Show();
  for (const Input& input : c.inputs) Script(h_.video, input);
  h_.Run();
  EXPECT_EQ(form->view().entered_name, c.name);
  EXPECT_EQ(CellText(*form), c.shown);

  // Only the next free cell changes colour, and it changes on each of the next two ticks.
  const int before = RedCell(*form);
  EXPECT_TRUE(before == 0 || before == c.blinking) << before;
  const ui::Color start = c.blinking == 0 ? ui::kWhite : form->view().cells[c.blinking - 1]->fill();
  for (int tick = 1; tick <= 2; ++tick) {
    // As long as the blink interval, so each round sees exactly one tick. The first must change
    // the cell and the second must bring the starting colour back; with thirteen letters no cell
    // may colour at all.
    h_.Advance(500);
    const int red = RedCell(*form);
    EXPECT_TRUE(red == 0 || red == c.blinking) << "tick " << tick << ": cell " << red;
    if (c.blinking != 0) {
      const bool changed = form->view().cells[c.blinking - 1]->fill() != start;
      EXPECT_EQ(changed, tick == 1) << "tick " << tick;
    }
  }
}

// The blinking cell is the name's length plus one, or 0 once all 13 cells are full. "jan_pieter"
// types ten characters but the space is dropped, leaving nine letters and cell 10. A fourteenth
// letter is ignored, so one Backspace afterwards removes the thirteenth and cell 13 blinks.
// Capitals are stored in lower case, and only the first cell shows a capital. Backspace with Ctrl
// arrives as the character 127 and is taken as part of the name, where plain Backspace deletes.
INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryWindowKeyTest,
    ::testing::Values(
        KeyCase{"jan_pieter",
                {Typed("J"), Typed("a"), Typed("n"), Typed(" "), Typed("P"), Typed("i"), Typed("e"),
                 Typed("t"), Typed("e"), Typed("r")},
                "janpieter",
                "J a n p i e t e r",
                10},
        KeyCase{"fourteenth_dropped",
                {Typed("abcdefghijklmn")},
                "abcdefghijklm",
                "A b c d e f g h i j k l m",
                0},
        KeyCase{"backspace_after_thirteen",
                {Typed("abcdefghijklmn"), Pressed(Key::kBackspace)},
                "abcdefghijkl",
                "A b c d e f g h i j k l",
                13},
        KeyCase{
            "backspace_on_empty", {Pressed(Key::kBackspace), Pressed(Key::kBackspace)}, "", "", 1},
        KeyCase{
            "backspace_removes_last", {Typed("anna"), Pressed(Key::kBackspace)}, "ann", "A n n", 4},
        KeyCase{"delete_empties", {Typed("anna"), Pressed(Key::kDelete)}, "", "", 1},
        KeyCase{"shift_delete_is_no_hot_key",
                {Typed("anna"), Pressed(Key::kDelete, 1)},
                "anna",
                "A n n a",
                5},
        KeyCase{"accented_refused", {Typed("\xC3\xA9\xC3\xAB\xC3\x84\xC3\xBF")}, "", "", 1},
        // Letters the register has no byte for (L with stroke, s with caron's neighbour S with
        // circumflex, Cyrillic, an emoji) are refused, never stored as some other letter.
        KeyCase{"beyond_the_register_refused",
                {Typed("\xC5\x81\xC5\x9C\xD0\x96\xF0\x9F\x98\x80"), Typed("bo")},
                "bo",
                "B o",
                3},
        KeyCase{"space_tab_escape_refused",
                {Typed(" "), Pressed(Key::kTab), Pressed(Key::kEscape), Typed("b")},
                "b",
                "B",
                2},
        KeyCase{"digits_and_punctuation_taken", {Typed("1!~?9")}, "1!~?9", "1 ! ~ ? 9", 6},
        KeyCase{"code_127_taken",
                {Typed("a"), Pressed(Key::kBackspace, kModCtrl)},
                "a\x7f",
                "A \x7f",
                3},
        KeyCase{"upper_case_lowered_first_cell_upper", {Typed("ELSa")}, "elsa", "E l s a", 5}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST_F(NameEntryWindowTest, CodesBeyondEightBitsAreRefusedNotCutDown) {
  auto form = MakeForm();
  form->Show();
  // Each of these would become a name letter were only its lowest 8 bits kept.
  for (const int code : {0x141, 0x161, 0x2061, 0x1F661, 0x10041}) {
    // Calls the handler directly, so these codes reach it whatever the typing path would have made
    // of them.
    form->on_key_press(code);
    EXPECT_EQ(form->view().entered_name, "") << std::hex << code;
  }
  // An ordinary letter still gets through, so the refusals above are not due to a handler that
  // ignores everything.
  form->on_key_press('k');
  EXPECT_EQ(form->view().entered_name, "k");
}

TEST_F(NameEntryWindowTest, NextFreeCellBlinksRedAndWhiteEveryHalfSecondAndMovesAtOnce) {
  auto form = MakeForm();
  form->Show();
  std::vector<ui::Color> cell1, cell2;
  auto sample = [&] {
    cell1.push_back(CellPixel(1));
    cell2.push_back(CellPixel(2));
  };
  // The blink timer runs from the window's creation at time 0.
  h_.video.Wait(499).Then(sample).Wait(1).Then(sample).Wait(500).Then(sample);
  h_.video.Wait(100).Type("j").Then(sample);  // at 1100: cell 2 turns red at once
  // These looks fall at 1500 and 2000. Cell 2 turned red at 1100 and is white again at 1500, only
  // 400 ms later: typing colours the new cell but does not restart the blink timer.
  h_.video.Wait(400).Then(sample).Wait(500).Then(sample);
  h_.Run();
  using ui::kRed;
  using ui::kWhite;
  // The six looks are at 499, 500, 1000, 1100, 1500 and 2000. Cell 1 is red only at 500; once it
  // holds a letter it stays white and the blinking goes on in cell 2.
  EXPECT_EQ(cell1, (std::vector<ui::Color>{kWhite, kRed, kWhite, kWhite, kWhite, kWhite}));
  EXPECT_EQ(cell2, (std::vector<ui::Color>{kWhite, kWhite, kWhite, kRed, kWhite, kRed}));
}

// --- Prompts --------------------------------------------------------------------------

struct PromptCase {
  const char* label;
  // Times count from the showing of the window and must not decrease, because the test turns them
  // into waits between one input and the next.
  std::vector<std::pair<int, Input>> inputs;  // at a time after the window is shown
  // The expected sounds in order, each with the virtual time at which it starts.
  std::vector<std::pair<std::int64_t, std::string>> plays;
  bool voices_present = true;
};

void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.label;
}

class NameEntryWindowPromptTest : public NameEntryWindowTest,
                                  public ::testing::WithParamInterface<PromptCase> {};

TEST_P(NameEntryWindowPromptTest, PromptsPlayOnTheirRules) {
  const PromptCase& c = GetParam();
  // Removed before the window is made, so it meets the missing files from the start. The case
  // expects silence and, like the others, no message box.
  if (!c.voices_present) {
    fs::remove(voices_.PathOf("m1.wav"));
    fs::remove(voices_.PathOf("in2.wav"));
  }
  auto form = MakeForm();
  form->Show();
  int now = 0;
  for (const auto& [at, input] : c.inputs) {
    // The script knows only relative waits, so the time already used is taken off: inputs at 2000,
    // 2100 and 2200 give waits of 2000, 100 and 100.
    h_.video.Wait(at - now);
    Script(h_.video, input);
    now = at;
  }
  // Long enough for both prompt timers to run out, so a sound too many would be recorded as well.
  h_.video.Wait(5000);
  h_.Run();
  std::vector<std::pair<std::int64_t, std::string>> plays;
  const std::vector<std::string> names = Played();
  for (size_t i = 0; i < names.size(); ++i) plays.emplace_back(output_.times[i], names[i]);
  EXPECT_EQ(plays, c.plays);
  EXPECT_TRUE(h_.app.shown_messages().empty());
}

// Each sound follows its cause by 300 ms. In the second case the play at 2400 belongs to the
// Backspace at 2100, which brings the name back to one letter; the "b" at 2000 made it two letters
// long and prompted nothing. That uses up the prompt allowed after the welcome, so the "c" at 3100
// stays silent. In "replaced_while_waiting" the welcome is due at 1300, and the letter typed at
// 1100 changes what is heard then, not when.
INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryWindowPromptTest,
    ::testing::Values(
        // The welcome is loaded one second after showing and heard 300 ms later; then a letter,
        // Backspace and another letter give the first-letter prompt only once.
        PromptCase{"first_letter_once_after_welcome",
                   {{2000, Typed("a")}, {2100, Pressed(Key::kBackspace)}, {2200, Typed("b")}},
                   {{1300, "m1"}, {2300, "in2"}}},
        // Before the welcome the first letter prompts too, and the welcome allows it once more.
        PromptCase{"first_letter_before_welcome_and_again_after",
                   {{100, Typed("a")},
                    {2000, Typed("b")},
                    {2100, Pressed(Key::kBackspace)},
                    {3000, Pressed(Key::kBackspace)},
                    {3100, Typed("c")}},
                   {{400, "in2"}, {1300, "m1"}, {2400, "in2"}}},
        // A letter while the welcome waits replaces it; it sounds at the time already set.
        PromptCase{"replaced_while_waiting", {{1100, Typed("a")}}, {{1300, "in2"}}},
        // Delete empties the name but prompts nothing.
        PromptCase{"delete_prompts_nothing",
                   {{1500, Typed("ab")}, {2000, Pressed(Key::kDelete)}},
                   {{1300, "m1"}, {1800, "in2"}}},
        PromptCase{"missing_files_play_nothing", {{1500, Typed("a")}}, {}, false}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.label); });

TEST_F(NameEntryWindowTest, ClosingTheWindowCutsOffItsPrompt) {
  auto form = MakeForm();
  form->Show();
  // 1000 ms until the welcome is loaded plus 300 until it is heard, so the sound has only just
  // begun when the window is destroyed.
  h_.Advance(1300);
  ASSERT_EQ(Played(), std::vector<std::string>{"m1"});
  ASSERT_NE(output_.sounding(), nullptr);
  // The output belongs to the fixture and outlives the window, so it can still be asked what is
  // sounding.
  form.reset();
  EXPECT_EQ(output_.sounding(), nullptr);
}

// --- Accepting the name ---------------------------------------------------------------

enum class Accept { kLeftHand, kRightHand, kEnter };

// One way of accepting the name, with what it should do to the desktop. After a "no" the name is
// still accepted and registered; only the swap is left out.
struct HandCase {
  const char* label;
  char language;
  Accept accept;
  platform::Key answer;  // the key that answers the question (left hand only)
  std::vector<std::string> desktop_calls;
  bool swapped;
  const char* question;  // nullptr: no question
};

void PrintTo(const HandCase& c, std::ostream* os) {
  *os << c.label;
}

class NameEntryWindowHandTest : public NameEntryWindowTest,
                                public ::testing::WithParamInterface<HandCase> {};

TEST_P(NameEntryWindowHandTest, HandChoiceSetsTheButtonsAndRegistersTheName) {
  const HandCase& c = GetParam();
  // Starting from swapped buttons makes the restoring visible: every case expects
  // RestoreMouseButtons, and the buttons end up swapped only where the question was answered with
  // yes.
  desktop_.buttons_swapped = true;  // left over from an earlier visit
  auto form = MakeForm(c.language);
  h_.video.Wait(100).Type("Anna");
  switch (c.accept) {
    case Accept::kLeftHand:
      h_.video.Click(kLeftHand.x, kLeftHand.y);
      break;
    case Accept::kRightHand:
      h_.video.Click(kRightHand.x, kRightHand.y);
      break;
    case Accept::kEnter:
      h_.video.Key(Key::kEnter);
      break;
  }
  // Queued now, but played when the question is on the screen. Enter takes "Yes" and Escape takes
  // "No". The other two ways ask nothing, so a key here would find no question to answer.
  if (c.answer != platform::Key::kNone) h_.video.Wait(100).Key(c.answer);
  form->ShowModal();  // returns: the window closed

  EXPECT_EQ(learnername_, "anna");
  EXPECT_EQ(desktop_.calls, c.desktop_calls);
  EXPECT_EQ(desktop_.buttons_swapped, c.swapped);
  // The typed "Anna" is stored in lower case, and as no register existed, its record gets number
  // 1.
  EXPECT_EQ(RegisterBytes(), Encode(Fresh(1, "anna")));
  EXPECT_FALSE(form->view().blink_timer.enabled());
  EXPECT_FALSE(form->visible());
  if (c.question == nullptr) {
    EXPECT_TRUE(h_.app.shown_messages().empty());
  } else {
    ASSERT_EQ(h_.app.shown_messages().size(), 1u);
    const ui::MessageRequest& box = h_.app.shown_messages()[0];
    EXPECT_EQ(box.kind, ui::MessageKind::kConfirmation);
    EXPECT_EQ(box.caption, "Confirm");
    EXPECT_EQ(box.text, c.question);
    // The caption and buttons are expected in English for both languages; only the question itself
    // follows the window's language.
    EXPECT_EQ(box.buttons, ui::MessageButtons::kYesNo);
    EXPECT_EQ(box.button_captions, (std::vector<std::string>{"&Yes", "&No"}));
  }
}

// The calls in the order the fake desktop records them. Restoring comes first even when a swap
// follows.
const std::vector<std::string> kRestore{"RestoreMouseButtons"};
const std::vector<std::string> kRestoreThenSwap{"RestoreMouseButtons", "SwapMouseButtons"};

INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryWindowHandTest,
    ::testing::Values(HandCase{"left_yes_afrikaans", 'A', Accept::kLeftHand, Key::kEnter,
                               kRestoreThenSwap, true, kAfrikaansQuestion},
                      HandCase{"left_no_afrikaans", 'A', Accept::kLeftHand, Key::kEscape, kRestore,
                               false, kAfrikaansQuestion},
                      HandCase{"left_yes_english", 'E', Accept::kLeftHand, Key::kEnter,
                               kRestoreThenSwap, true, kEnglishQuestion},
                      HandCase{"left_no_english", 'E', Accept::kLeftHand, Key::kEscape, kRestore,
                               false, kEnglishQuestion},
                      HandCase{"right_hand", 'A', Accept::kRightHand, platform::Key::kNone,
                               kRestore, false, nullptr},
                      HandCase{"enter", 'E', Accept::kEnter, platform::Key::kNone, kRestore, false,
                               nullptr}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return std::string(info.param.label); });

// An empty before means that there is no register file when the window opens.
struct RegisterCase {
  const char* label;
  std::optional<std::vector<RecordFields>> before;
  std::string typed;
  std::optional<std::vector<RecordFields>> after;  // nullopt: the file stays as it was
};

void PrintTo(const RegisterCase& c, std::ostream* os) {
  *os << c.label;
}

class NameEntryWindowRegisterTest : public NameEntryWindowTest,
                                    public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(NameEntryWindowRegisterTest, ANewNameAddsOneRecordAKnownNameNothing) {
  const RegisterCase& c = GetParam();
  if (c.before) WriteRegister(EncodeAll(*c.before));
  // Read back before the window exists, so that a known name can be checked byte for byte: nothing
  // may be rewritten, counts included.
  const std::optional<testing::Bytes> original = RegisterBytes();
  auto form = MakeForm();
  h_.video.Type(c.typed).Key(Key::kEnter);
  form->ShowModal();
  if (c.after) {
    EXPECT_EQ(RegisterBytes(), EncodeAll(*c.after));
  } else {
    EXPECT_EQ(RegisterBytes(), original);
  }
}

// The new number follows the last record, not the highest: after 7 and 3 comes 4. Typed capitals
// are lowered before the search, so "ANNA" matches a stored "anna". The stored name is compared as
// it stands, so a stored "Anna" does not match and "anna" is added as number 2.
INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryWindowRegisterTest,
    ::testing::Values(
        RegisterCase{"known", std::vector{Fresh(1, "piet"), Fresh(2, "anna").Counted(3, 2)}, "anna",
                     std::nullopt},
        RegisterCase{"known_typed_in_capitals", std::vector{Fresh(1, "anna")}, "ANNA",
                     std::nullopt},
        RegisterCase{"new_gets_last_number_plus_one",
                     std::vector{Fresh(7, "piet"), Fresh(3, "sara")}, "marie",
                     std::vector{Fresh(7, "piet"), Fresh(3, "sara"), Fresh(4, "marie")}},
        RegisterCase{"only_case_differs_is_new", std::vector{Fresh(1, "Anna")}, "anna",
                     std::vector{Fresh(1, "Anna"), Fresh(2, "anna")}},
        RegisterCase{"no_register_yet", std::nullopt, "jan", std::vector{Fresh(1, "jan")}}),
    [](const ::testing::TestParamInfo<RegisterCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(NameEntryWindowTest, RegisterThatCannotBeWrittenStillHandsTheNameOn) {
  // A folder where the register file should be: it can be neither read nor created.
  fs::create_directories(register_path());
  auto form = MakeForm();
  h_.video.Type("jan").Click(kRightHand.x, kRightHand.y);
  form->ShowModal();
  EXPECT_EQ(learnername_, "jan");
  // The folder must still be there: the failed write may not have replaced it, and the child sees
  // no message about it.
  EXPECT_TRUE(fs::is_directory(register_path()));
  EXPECT_TRUE(h_.app.shown_messages().empty());
}

TEST_F(NameEntryWindowTest, EmptyNameKeepsTheWindowOpenAndCellOneBlinking) {
  desktop_.buttons_swapped = true;
  auto form = MakeForm();
  std::vector<ui::Color> cell1;
  // With no name, both hand buttons and Enter are refused: no question, no desktop call, no
  // closing. The look comes at 110, before the first tick at 500.
  h_.video.Wait(100)
      .Click(kLeftHand.x, kLeftHand.y)
      .Click(kRightHand.x, kRightHand.y)
      .Key(Key::kEnter)
      .Wait(10);
  h_.video.Then([&] {
    // Checked from inside the script, as the window is in its modal loop only until ShowModal
    // returns.
    EXPECT_TRUE(form->showing_modally());
    EXPECT_EQ(form->view().entered_name, "");
    cell1.push_back(CellPixel(1));
  });
  // This look is at 610, with just the tick at 500 in between.
  h_.video.Wait(500).Then([&] { cell1.push_back(CellPixel(1)); });
  // Nothing else closes the window in this test, so this step is what lets ShowModal return.
  h_.video.CloseTopWindow();
  form->ShowModal();
  // Enter is a character key: it flipped cell 1 at once (to red), the next tick back to white.
  EXPECT_EQ(cell1, (std::vector<ui::Color>{ui::kRed, ui::kWhite}));
  EXPECT_TRUE(h_.app.shown_messages().empty());
  EXPECT_TRUE(desktop_.calls.empty());
  EXPECT_TRUE(desktop_.buttons_swapped);
  EXPECT_EQ(learnername_, "");
  EXPECT_EQ(RegisterBytes(), std::nullopt);
}

TEST_F(NameEntryWindowTest, ComingBackShowsTheLastNameAndEnterAcceptsIt) {
  // Set before MakeForm, which hands it to the window as the starting name.
  learnername_ = "anna";
  WriteRegister(Encode(Fresh(1, "anna")));
  auto form = MakeForm();
  h_.video.Wait(10).Then([&] {
    EXPECT_EQ(form->view().entered_name, "anna");
    EXPECT_EQ(CellText(*form), "A n n a");
  });
  h_.video.Key(Key::kEnter);
  form->ShowModal();
  EXPECT_EQ(learnername_, "anna");
  EXPECT_EQ(desktop_.calls, kRestore);
  // The name is already in the register, so accepting it again adds no second record.
  EXPECT_EQ(RegisterBytes(), Encode(Fresh(1, "anna")));
}

TEST_F(NameEntryWindowTest, ComingBackTheLastNameCanBeEdited) {
  learnername_ = "anna";
  auto form = MakeForm();
  // Editing goes on at the end of the old name: "anna" loses its last letter, and the capital E is
  // stored as "e", giving "anne".
  h_.video.Key(Key::kBackspace).Type("E").Key(Key::kEnter);
  form->ShowModal();
  EXPECT_EQ(learnername_, "anne");
  EXPECT_EQ(RegisterBytes(), Encode(Fresh(1, "anne")));
}

TEST_F(NameEntryWindowTest, ClosedAnyOtherWayRegistersNothing) {
  learnername_ = "piet";
  desktop_.buttons_swapped = true;
  auto form = MakeForm();
  // The old name has been replaced in the window by the time it closes, so the expectations below
  // show that edits count only once they are accepted.
  h_.video.Key(Key::kDelete).Type("sara").Wait(100).CloseTopWindow();
  form->ShowModal();
  EXPECT_EQ(learnername_, "piet");
  EXPECT_TRUE(desktop_.calls.empty());
  EXPECT_TRUE(desktop_.buttons_swapped);
  EXPECT_EQ(RegisterBytes(), std::nullopt);
}

TEST_F(NameEntryWindowTest, WhileTheQuestionIsOpenBlinkingStopsButTheWelcomeGoesOn) {
  learnername_ = "anna";
  auto form = MakeForm();
  // The box covers the cells on the screen: look at the cell itself.
  std::vector<ui::Color> cell5;
  // The starting name has four letters, so the next free cell is the fifth, at index 4.
  auto sample = [&] { cell5.push_back(form->view().cells[4]->fill()); };
  h_.video.Wait(600).Then(sample);  // red after the first tick
  h_.video.Click(kLeftHand.x, kLeftHand.y);
  // The question is open from 600 to 1600. The welcome is loaded at 1000 and heard at 1300, both
  // within that time.
  h_.video.Wait(1000).Then([&] {
    sample();
    EXPECT_EQ(Played(), std::vector<std::string>{"m1"}) << "the welcome starts under the question";
  });
  // Answers "No"; the window then closes with the name accepted.
  h_.video.Key(Key::kEscape);
  form->ShowModal();
  EXPECT_EQ(cell5, (std::vector<ui::Color>{ui::kRed, ui::kRed}));
  EXPECT_EQ(learnername_, "anna");
}

}  // namespace
}  // namespace vonkel::learner
