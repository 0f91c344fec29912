/*
 * Runs the window where a learner types a name into a row of cells and accepts it with a left-hand
 * or right-hand button, or Enter. Keys change EnteredName; ShowName then trims it and writes it
 * into the cells, and UpdateBlinkCell marks the next free one. Prompts go through PlayPrompt,
 * which loads the one Sound player and leaves the start to SoundTimer. Accepting ends in
 * AcceptName, which sets the mouse buttons, writes the name to the menu link, records a name not
 * found in the register and closes the window.
 */
#include "learner/editunit.h"

#include <utility>

#include "app/file_names.h"
#include "app/product.h"
#include "audio/play_cue.h"
#include "learner/student_database.h"
#include "ui/application.h"
#include "ui/image.h"

namespace vonkel::learner {
namespace {

constexpr ui::Rect kWindowBounds{0, 0, 800, 600};
constexpr ui::Rect kLanguagePictureBounds{81, 136, 573, 367};
// Cell n sits at kFirstCellLeft + kCellStep * (n - 1); the cells overlap by two pixels.
constexpr int kFirstCellLeft = 285;
constexpr int kCellStep = 24;
constexpr int kCellTop = 286;
constexpr int kCellWidth = 26;
constexpr int kCellHeight = 28;
constexpr int kHandButtonWidth = 47;
constexpr int kHandButtonHeight = 34;

constexpr int kBlinkIntervalMs = 500;
constexpr int kWelcomeDelayMs = 1000;
constexpr int kPromptDelayMs = 300;

constexpr int kCodeBackspace = 8;
constexpr int kCodeEnter = 13;
constexpr int kFirstNameCode = 33;  // '!'
constexpr int kLastNameCode = 127;

constexpr const char* kSwapQuestionAfrikaans =
    "Die L-Knoppie ruil die funksies van jou muis se knoppies om. Is jy seker jy wil dit doen?";
constexpr const char* kSwapQuestionEnglish =
    "The L-button will swap the functions of your mouse buttons. Are you sure you want to do "
    "this?";

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

ui::Panel* MakeHandFrame(ui::Control* parent, const char* name, int left) {
  auto* frame = ui::Make<ui::Panel>(parent, name);
  frame->SetBounds({left, 386, 58, kHandButtonHeight});
  frame->color = ui::kWhite;
  return frame;
}

ui::MorphButton* MakeHandButton(ui::Panel* frame, const char* name, int left,
                                const char* first_picture, const char* second_picture) {
  auto* button = ui::Make<ui::MorphButton>(frame, name);
  button->SetBounds({left, 0, kHandButtonWidth, kHandButtonHeight});
  button->SetPictures(ui::Artwork(first_picture), ui::Artwork(second_picture));
  button->MorphRate = 250;
  button->cursor = platform::CursorShape::kHand;
  return button;
}

}  // namespace

Teditform::Teditform(ui::Application& app, MenuLink menu, platform::WaveOutput& wave_output,
                     platform::Desktop& desktop)
    : ui::Form(app, "editform"),
      BlinkTimer(app),
      WelcomeTimer(app),
      SoundTimer(app),
      Sound(wave_output),
      menu_(std::move(menu)),
      desktop_(desktop) {
  SetCaption(app::kApplicationTitle);
  SetFormBounds(kWindowBounds);
  double_buffered = true;
  BuildControls();

  BlinkTimer.SetInterval(kBlinkIntervalMs);
  BlinkTimer.on_timer = [this] { BlinkTimerTimer(); };
  WelcomeTimer.SetInterval(kWelcomeDelayMs);
  WelcomeTimer.on_timer = [this] { WelcomeTimerTimer(); };
  SoundTimer.SetInterval(kPromptDelayMs);
  SoundTimer.on_timer = [this] { SoundTimerTimer(); };

  on_activate = [this] { FormActivate(); };
  on_key_press = [this](int code) { FormKeyPress(code); };
  // Delete clears the name whatever has the focus; the window takes it for as long as it is
  // open instead of taking it from the whole desktop.
  on_key_down = [this](int key, unsigned modifiers) {
    if (key == platform::kKeyDelete && modifiers == 0) LMDGlobalHotKey1KeyDown();
  };

  BlinkTimer.Start();
}

Teditform::~Teditform() = default;

void Teditform::BuildControls() {
  Image2 = ui::Make<ui::Picture>(this, "Image2");
  Image2->SetBounds(kWindowBounds);
  Image2->SetPicture(ui::Artwork("edit_backdrop"));

  // Both language pictures fill the same rectangle, and FormActivate leaves just one of them
  // visible.
  EditAfr = ui::Make<ui::Picture>(this, "EditAfr");
  EditAfr->SetBounds(kLanguagePictureBounds);
  EditAfr->SetPicture(ui::Artwork("edit_afr"));
  EditENG = ui::Make<ui::Picture>(this, "EditENG");
  EditENG->SetBounds(kLanguagePictureBounds);
  EditENG->SetPicture(ui::Artwork("edit_eng"));

  for (int n = 1; n <= kCellCount; ++n) {
    auto* cell = ui::Make<ui::ShapeControl>(this, "LMDShapeControl" + std::to_string(n));
    // The tag is the cell's number from 1, which UpdateBlinkCell compares with the next free
    // place; the array index is one lower.
    cell->tag = n;
    cell->SetBounds({kFirstCellLeft + kCellStep * (n - 1), kCellTop, kCellWidth, kCellHeight});
    cell->SetFill(ui::kWhite);
    LMDShapeControl[n - 1] = cell;
  }

  Panel1 = MakeHandFrame(this, "Panel1", 477);
  Lefthandbut = MakeHandButton(Panel1, "Lefthandbut", 6, "edit_hand_l_1", "edit_hand_l_2");
  Lefthandbut->on_click = [this] { LefthandbutClick(); };
  Panel2 = MakeHandFrame(this, "Panel2", 544);
  righthandbut = MakeHandButton(Panel2, "righthandbut", 5, "edit_hand_r_1", "edit_hand_r_2");
  righthandbut->on_click = [this] { righthandbutClick(); };
}

void Teditform::FormActivate() {
  const bool english = menu_.language == 'E';
  EditENG->SetVisible(english);
  EditAfr->SetVisible(!english);
  // The welcome normally sounds about 1.3 seconds after activation: 1000 ms here, then the 300 ms
  // of SoundTimer.
  WelcomeTimer.Start();
  // After going back in the menu the name of the last visit comes back, ready to accept.
  EnteredName = menu_.learnername;
  ShowName();
}

void Teditform::FormKeyPress(int key) {
  // Just the low byte counts and capitals are folded: 0x141 becomes 65, 'A', and then 97, 'a'.
  int code = key & 0xFF;
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';

  if (code == kCodeBackspace) {
    if (!EnteredName.empty()) EnteredName.pop_back();
  } else if (code == kCodeEnter) {
    // With no name typed AcceptName returns at once, accepted_ stays false and the key merely
    // refreshes the cells.
    righthandbutClick();
    // The window is closing with the name accepted: nothing more is shown or played.
    if (accepted_) return;
  } else if (code >= kFirstNameCode && code <= kLastNameCode) {
    // Space, code 32, lies just below the range and is dropped. The length is not checked here, as
    // ShowName cuts a surplus letter off again.
    EnteredName += static_cast<char>(code);
  }

  ShowName();
  UpdateBlinkCell();

  if (EnteredName.size() == 1 && !FirstLetterCueDone) {
    // Stays set, so deleting the letter and typing another does not repeat the prompt until the
    // welcome clears the flag.
    FirstLetterCueDone = true;
    PlayPrompt("in2.wav");
  }
}

void Teditform::BlinkTimerTimer() {
  UpdateBlinkCell();
}

void Teditform::WelcomeTimerTimer() {
  WelcomeTimer.Stop();
  // The first-letter prompt may follow this welcome once more.
  FirstLetterCueDone = false;
  PlayPrompt("m1.wav");
}

void Teditform::SoundTimerTimer() {
  // Makes the timer fire once per prompt; while it still ran, PlayCue would not start it again for
  // the next one.
  SoundTimer.Stop();
  Sound.Play();
}

void Teditform::LMDGlobalHotKey1KeyDown() {
  EnteredName.clear();
  ShowName();
  UpdateBlinkCell();
}

void Teditform::LefthandbutClick() {
  AcceptName(/*left_hand=*/true);
}

void Teditform::righthandbutClick() {
  AcceptName(/*left_hand=*/false);
}

void Teditform::AcceptName(bool left_hand) {
  if (EnteredName.empty()) return;
  // The cells keep their colours while the question is open and the window closes.
  BlinkTimer.Stop();
  // Normal buttons come back first, so the right-hand choice undoes an earlier swap and the
  // question is answered with unswapped buttons. Answering No still accepts the name.
  desktop_.SetMouseButtonsSwapped(false);
  if (left_hand) {
    ui::MessageRequest question;
    question.kind = ui::MessageKind::kConfirmation;
    question.caption = "Confirm";
    question.text = menu_.language == 'A' ? kSwapQuestionAfrikaans : kSwapQuestionEnglish;
    question.buttons = ui::MessageButtons::kYesNo;
    question.button_captions = {"&Yes", "&No"};
    if (app().ShowMessage(question) == ui::MessageResult::kYes) {
      desktop_.SetMouseButtonsSwapped(true);
    }
  }

  EnteredName = app::AsciiLower(EnteredName);
  menu_.learnername = EnteredName;
  // A register that cannot be read or written does not keep the child from going on.
  if (FindStudent(EnteredName, "", "") == kNoStudentNumber) {
    RecordStudentResult(1, 1, EnteredName, "", "");
  }
  // Set before control returns to FormKeyPress, which after Enter relies on it to stop.
  accepted_ = true;
  Close();
}

void Teditform::ShowName() {
  // Trims the stored name itself, not just the display; otherwise Backspace would first remove
  // letters that no cell shows.
  if (EnteredName.size() > kCellCount) EnteredName.resize(kCellCount);
  for (int n = 1; n <= kCellCount; ++n) {
    std::string caption;
    if (n <= static_cast<int>(EnteredName.size())) {
      const char letter = EnteredName[n - 1];
      // The capital is for display: "anna" shows as "Anna" while EnteredName stays lower case.
      caption = n == 1 ? AsciiUpper(letter) : letter;
    }
    LMDShapeControl[n - 1]->SetCaption(caption);
  }
}

void Teditform::UpdateBlinkCell() {
  // With "ab" entered, cell 3 flips between white and red and the others turn white. A full name
  // gives kCellCount + 1, which matches no cell, so nothing blinks.
  const int next_free = static_cast<int>(EnteredName.size()) + 1;
  for (ui::ShapeControl* cell : LMDShapeControl) {
    if (cell->tag == next_free) {
      cell->SetFill(cell->fill() == ui::kWhite ? ui::kRed : ui::kWhite);
    } else {
      cell->SetFill(ui::kWhite);
    }
  }
}

void Teditform::PlayPrompt(const char* file_name) {
  // The two parts are joined as they are, so voicefolder has to end with the separator.
  audio::PlayCue(Sound, menu_.voicefolder + file_name, &SoundTimer);
}

}  // namespace vonkel::learner
