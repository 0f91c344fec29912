#pragma once
// The name screen: the child types a name into thirteen letter cells and picks
// the hand that holds the mouse; the accepted name is told to the menu and goes into the learner
// register.

#include <array>
#include <functional>
#include <string>

#include "audio/wave_player.h"
#include "platform/audio.h"
#include "platform/desktop.h"
#include "ui/fading_button.h"
#include "ui/form.h"
#include "ui/letter_cell.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/timer.h"

namespace vonkel::learner {

// What the name screen is shown with.
struct NameEntrySetup {
  char language = 0;         // 'A' or 'E'; the English picture shows only for 'E'
  std::string voice_folder;  // the spoken prompts' folder, with its closing separator
  // The name accepted last in this visit, shown ready to accept again; empty at first.
  std::string last_name;
};

class NameEntryWindow : public ui::Form {
 public:
  static constexpr int kCellCount = 13;

  NameEntryWindow(ui::Application& app, NameEntrySetup setup, platform::WaveOutput& wave_output,
                  platform::Desktop& desktop);
  ~NameEntryWindow() override;

  // Told the accepted name (in lower case) as the window closes with it; a window closed any
  // other way tells nothing.
  std::function<void(const std::string& name)> on_name_accepted;

  // A read-only look at the controls and the state, for tests.
  struct View {
    const ui::Picture* backdrop;
    const ui::Picture* afrikaans_picture;
    const ui::Picture* english_picture;
    // The letter cell with tag n is at index n - 1.
    std::array<const ui::LetterCell*, kCellCount> cells;
    const ui::Panel* left_hand_frame;
    const ui::FadingButton* left_hand_button;
    const ui::Panel* right_hand_frame;
    const ui::FadingButton* right_hand_button;
    const ui::ThreadedTimer& blink_timer;
    const ui::ThreadedTimer& welcome_delay;
    const ui::ThreadedTimer& prompt_delay;
    std::string entered_name;
    bool first_letter_prompt_done;
  };
  View view() const;

 private:
  void BuildControls();
  // Event handlers.
  void Shown();
  void CharacterTyped(int key);
  void WelcomeDelayElapsed();
  void PromptDelayElapsed();
  void DeleteKeyPressed();
  void ShowName();
  void UpdateBlinkCell();
  // The common part of both hand buttons; `left_hand` asks before swapping the buttons.
  void AcceptName(bool left_hand);
  // Spoken prompts come from the chosen language's voice folder, 300 ms after loading.
  void PlayPrompt(const char* file_name);

  // Controls, back to front.
  ui::Picture* backdrop_ = nullptr;
  ui::Picture* afrikaans_picture_ = nullptr;
  ui::Picture* english_picture_ = nullptr;
  std::array<ui::LetterCell*, kCellCount> cells_{};
  ui::Panel* left_hand_frame_ = nullptr;
  ui::FadingButton* left_hand_button_ = nullptr;
  ui::Panel* right_hand_frame_ = nullptr;
  ui::FadingButton* right_hand_button_ = nullptr;

  // Components with behaviour of their own.
  ui::ThreadedTimer blink_timer_;
  ui::ThreadedTimer welcome_delay_;
  ui::ThreadedTimer prompt_delay_;
  audio::WavePlayer prompt_player_;

  const NameEntrySetup setup_;
  platform::Desktop& desktop_;
  // State of the screen.
  std::string entered_name_;
  bool first_letter_prompt_done_ = false;
  bool accepted_ = false;
};

}  // namespace vonkel::learner
