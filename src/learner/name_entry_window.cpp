/*
 * Collects a name in one string, draws it over thirteen cells and, once it is accepted, hands it
 * on and closes the window. Typed characters, Backspace, Delete and the name of the last visit
 * change that string, and ShowName then trims and redraws it. UpdateBlinkCell marks the cell the
 * next letter will fill. Enter and the right-hand button accept the name in the same way, while
 * the left-hand button first asks about swapping the mouse buttons. Spoken prompts share one
 * player and one delay timer, so a prompt loaded while another still waits takes its place.
 */
#include "learner/name_entry_window.h"

#include <utility>

#include "audio/play_cue.h"
#include "learner/register_keeper.h"
#include "learner/student_database.h"
#include "platform/package_path.h"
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

// `left` and the top of 0 count from the frame, the button's parent: 6 in a frame at 477 puts the
// left-hand button at 483 in the window.
ui::FadingButton* MakeHandButton(ui::Panel* frame, const char* name, int left,
                                 const char* first_picture, const char* second_picture) {
  auto* button = ui::Make<ui::FadingButton>(frame, name);
  button->SetBounds({left, 0, kHandButtonWidth, kHandButtonHeight});
  button->SetPictures(ui::Artwork(first_picture), ui::Artwork(second_picture));
  button->fade_duration_ms = 250;
  button->cursor = platform::CursorShape::kHand;
  return button;
}

}  // namespace

// All three timers get their interval and handler here, but only the blinking starts now; the
// welcome waits for Shown and the prompt delay for a loaded cue.
NameEntryWindow::NameEntryWindow(ui::Application& app, NameEntrySetup setup,
                                 platform::WaveOutput& wave_output, platform::Desktop& desktop)
    : ui::Form(app, "name_entry_window"),
      blink_timer_(app),
      welcome_delay_(app),
      prompt_delay_(app),
      prompt_player_(wave_output),
      setup_(std::move(setup)),
      desktop_(desktop) {
  SetCaption(app.title);
  SetFormBounds(kWindowBounds);
  double_buffered = true;
  BuildControls();

  blink_timer_.SetInterval(kBlinkIntervalMs);
  blink_timer_.on_timer = [this] { UpdateBlinkCell(); };
  welcome_delay_.SetInterval(kWelcomeDelayMs);
  welcome_delay_.on_timer = [this] { WelcomeDelayElapsed(); };
  prompt_delay_.SetInterval(kPromptDelayMs);
  prompt_delay_.on_timer = [this] { PromptDelayElapsed(); };

  on_activate = [this] { Shown(); };
  on_key_press = [this](int code) { CharacterTyped(code); };
  // Delete clears the name whatever has the focus; the window takes it for as long as it is
  // open instead of taking it from the whole desktop.
  on_key_down = [this](platform::Key key, unsigned modifiers) {
    // With Shift, Ctrl or another modifier held, Delete leaves the name alone.
    if (key == platform::Key::kDelete && modifiers == 0) DeleteKeyPressed();
  };

  // Started last: a tick walks all the cells through pointers that are null until BuildControls
  // has filled them.
  blink_timer_.Start();
}

NameEntryWindow::~NameEntryWindow() = default;

void NameEntryWindow::BuildControls() {
  backdrop_ = ui::Make<ui::Picture>(this, "backdrop");
  backdrop_->SetBounds(kWindowBounds);
  backdrop_->SetPicture(ui::Artwork("edit_backdrop"));

  afrikaans_picture_ = ui::Make<ui::Picture>(this, "afrikaans_picture");
  afrikaans_picture_->SetBounds(kLanguagePictureBounds);
  afrikaans_picture_->SetPicture(ui::Artwork("edit_afr"));
  english_picture_ = ui::Make<ui::Picture>(this, "english_picture");
  english_picture_->SetBounds(kLanguagePictureBounds);
  english_picture_->SetPicture(ui::Artwork("edit_eng"));

  for (int n = 1; n <= kCellCount; ++n) {
    auto* cell = ui::Make<ui::LetterCell>(this, "letter_cell" + std::to_string(n));
    cell->tag = n;
    // Cell 13 starts at 285 + 24 * 12 = 573 and ends at 599.
    cell->SetBounds({kFirstCellLeft + kCellStep * (n - 1), kCellTop, kCellWidth, kCellHeight});
    cell->SetFill(ui::kWhite);
    cells_[n - 1] = cell;
  }

  left_hand_frame_ = MakeHandFrame(this, "left_hand_frame", 477);
  left_hand_button_ =
      MakeHandButton(left_hand_frame_, "left_hand_button", 6, "edit_hand_l_1", "edit_hand_l_2");
  left_hand_button_->on_click = [this] { AcceptName(/*left_hand=*/true); };
  right_hand_frame_ = MakeHandFrame(this, "right_hand_frame", 544);
  right_hand_button_ =
      MakeHandButton(right_hand_frame_, "right_hand_button", 5, "edit_hand_r_1", "edit_hand_r_2");
  right_hand_button_->on_click = [this] { AcceptName(/*left_hand=*/false); };
}

// The timers go out as references and the controls as pointers, so a View must not outlive the
// window; the name is a copy and does not follow later typing.
NameEntryWindow::View NameEntryWindow::view() const {
  std::array<const ui::LetterCell*, kCellCount> cells{};
  // Copied one by one because an array of plain pointers does not convert to an array of pointers
  // to const.
  for (int n = 0; n < kCellCount; ++n) cells[n] = cells_[n];
  return {backdrop_,
          afrikaans_picture_,
          english_picture_,
          cells,
          left_hand_frame_,
          left_hand_button_,
          right_hand_frame_,
          right_hand_button_,
          blink_timer_,
          welcome_delay_,
          prompt_delay_,
          entered_name_,
          first_letter_prompt_done_};
}

void NameEntryWindow::Shown() {
  // Anything but 'E' shows the Afrikaans picture, whereas the question in AcceptName falls back to
  // English for anything but 'A'.
  const bool english = setup_.language == 'E';
  english_picture_->SetVisible(english);
  afrikaans_picture_->SetVisible(!english);
  welcome_delay_.Start();
  // After going back in the menu the name of the last visit comes back, ready to accept.
  entered_name_ = setup_.last_name;
  ShowName();
}

// Letters are stored in lower case ('B', 66, becomes 98) and a space (32) falls just below the
// accepted range. A refused code still redraws the cells and flips the blinking one.
void NameEntryWindow::CharacterTyped(int key) {
  // A code beyond the register's 8 bits is refused below, never cut down to another letter.
  int code = key;
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';

  if (code == kCodeBackspace) {
    if (!entered_name_.empty()) entered_name_.pop_back();
  } else if (code == kCodeEnter) {
    AcceptName(/*left_hand=*/false);
    // The window is closing with the name accepted: nothing more is shown or played.
    if (accepted_) return;
  } else if (code >= kFirstNameCode && code <= kLastNameCode) {
    entered_name_ += static_cast<char>(code);
  }

  ShowName();
  UpdateBlinkCell();

  // Tests the length, not the key, so going back from two letters to one can also set off the
  // prompt. The flag keeps it from repeating with every later key.
  if (entered_name_.size() == 1 && !first_letter_prompt_done_) {
    first_letter_prompt_done_ = true;
    PlayPrompt("in2.wav");
  }
}

void NameEntryWindow::WelcomeDelayElapsed() {
  // The timer would tick again, so stopping it makes the welcome a single event. The prompt's own
  // delay follows: the voice sounds about 1000 + 300 ms after Shown.
  welcome_delay_.Stop();
  // The first-letter prompt may follow this welcome once more.
  first_letter_prompt_done_ = false;
  PlayPrompt("m1.wav");
}

void NameEntryWindow::PromptDelayElapsed() {
  prompt_delay_.Stop();
  prompt_player_.Play();
}

void NameEntryWindow::DeleteKeyPressed() {
  entered_name_.clear();
  ShowName();
  UpdateBlinkCell();
}

// An empty name is ignored: the window stays open and neither the mouse nor the register is
// touched. CharacterTyped therefore has to look at accepted_ to learn what happened.
void NameEntryWindow::AcceptName(bool left_hand) {
  if (entered_name_.empty()) return;
  // The cells keep their colours while the question is open and the window closes.
  blink_timer_.Stop();
  // Undoes an earlier swap first, so the right-hand button, or a No to the question, ends with the
  // buttons restored. A No still accepts the name.
  desktop_.RestoreMouseButtons();
  if (left_hand) {
    ui::MessageRequest question;
    question.kind = ui::MessageKind::kConfirmation;
    question.caption = "Confirm";
    question.text = setup_.language == 'A' ? kSwapQuestionAfrikaans : kSwapQuestionEnglish;
    question.buttons = ui::MessageButtons::kYesNo;
    question.button_captions = {"&Yes", "&No"};
    if (app().ShowMessage(question) == ui::MessageResult::kYes) {
      desktop_.SwapMouseButtons();
    }
  }

  // Typed letters are lower case already, but a name taken over from setup_.last_name has not
  // passed through CharacterTyped.
  entered_name_ = platform::AsciiLower(entered_name_);
  if (on_name_accepted) on_name_accepted(entered_name_);
  // Off this thread and waited for briefly: a register that stalls, or cannot be written,
  // does not keep the child from going on; the keeper holds the name until it is written.
  RegisterKeeper::Shared().Register(entered_name_, RegisterKeeper::kNameScreenWait);
  accepted_ = true;
  Close();
}

// Cuts the stored name itself to thirteen characters, which is how a fourteenth typed letter is
// dropped. Cells past the end get an empty caption, so shorter names leave no old letters behind.
void NameEntryWindow::ShowName() {
  if (entered_name_.size() > kCellCount) entered_name_.resize(kCellCount);
  for (int n = 1; n <= kCellCount; ++n) {
    std::string caption;
    if (n <= static_cast<int>(entered_name_.size())) {
      const char letter = entered_name_[n - 1];
      // Only the caption gets the capital: "jan" shows as J, a, n and stays "jan" in
      // entered_name_.
      caption = n == 1 ? AsciiUpper(letter) : letter;
    }
    cells_[n - 1]->SetCaption(caption);
  }
}

// The cell's own colour is the blink state, so each call flips it, whether from the timer or a
// key. With two letters entered cell 3 blinks; with thirteen, next_free is 14, no tag matches and
// all cells turn white.
void NameEntryWindow::UpdateBlinkCell() {
  const int next_free = static_cast<int>(entered_name_.size()) + 1;
  for (ui::LetterCell* cell : cells_) {
    if (cell->tag == next_free) {
      cell->SetFill(cell->fill() == ui::kWhite ? ui::kRed : ui::kWhite);
    } else {
      cell->SetFill(ui::kWhite);
    }
  }
}

void NameEntryWindow::PlayPrompt(const char* file_name) {
  audio::PlayCue(prompt_player_, setup_.voice_folder + file_name, &prompt_delay_);
}

}  // namespace vonkel::learner
