#pragma once
// The name screen: the child types a name into thirteen letter cells and picks
// the hand that holds the mouse; the name goes to the menu and into the learner register.

#include <array>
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

// The menu's state the name screen works with: the language and voice folder it reads, and
// the learner's name it reads when shown and writes when a name is accepted.
struct MenuLink {
  char language = 0;
  std::string voice_folder;
  std::string& learner_name;
};

class NameEntryWindow : public ui::Form {
 public:
  static constexpr int kCellCount = 13;

  NameEntryWindow(ui::Application& app, MenuLink menu, platform::WaveOutput& wave_output,
                  platform::Desktop& desktop);
  ~NameEntryWindow() override;

  // Event handlers.
  void Shown();
  void CharacterTyped(int key);
  void BlinkNextCell();
  void WelcomeDelayElapsed();
  void PromptDelayElapsed();
  void DeleteKeyPressed();
  void LeftHandButtonClicked();
  void RightHandButtonClicked();

  // Controls, back to front.
  ui::Picture* backdrop = nullptr;
  ui::Picture* afrikaans_picture = nullptr;
  ui::Picture* english_picture = nullptr;
  // The letter cell with tag n is at index n - 1.
  std::array<ui::LetterCell*, kCellCount> cells{};
  ui::Panel* left_hand_frame = nullptr;
  ui::FadingButton* left_hand_button = nullptr;
  ui::Panel* right_hand_frame = nullptr;
  ui::FadingButton* right_hand_button = nullptr;

  // Components with behaviour of their own.
  ui::ThreadedTimer blink_timer;
  ui::ThreadedTimer welcome_delay;
  ui::ThreadedTimer prompt_delay;
  audio::WavePlayer prompt_player;

  // State of the screen.
  std::string entered_name;
  bool first_letter_prompt_done = false;

 private:
  void BuildControls();
  void ShowName();
  void UpdateBlinkCell();
  // The common part of both hand buttons; `left_hand` asks before swapping the buttons.
  void AcceptName(bool left_hand);
  // Spoken prompts come from the chosen language's voice folder, 300 ms after loading.
  void PlayPrompt(const char* file_name);

  MenuLink menu_;
  platform::Desktop& desktop_;
  bool accepted_ = false;
};

}  // namespace vonkel::learner
