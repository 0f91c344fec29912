#pragma once
// The name screen (unit editunit): the child types a name into thirteen letter cells and picks
// the hand that holds the mouse; the name goes to the menu and into the learner register.

#include <array>
#include <string>

#include "audio/wave_player.h"
#include "platform/audio.h"
#include "platform/desktop.h"
#include "ui/form.h"
#include "ui/morph_button.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/shape_control.h"
#include "ui/timer.h"

namespace vonkel::learner {

// The menu's state the name screen works with: the language and voice folder it reads, and
// the learner's name it reads when shown and writes when a name is accepted.
struct MenuLink {
  char language = 0;
  std::string voicefolder;
  std::string& learnername;
};

class Teditform : public ui::Form {
 public:
  static constexpr int kCellCount = 13;

  Teditform(ui::Application& app, MenuLink menu, platform::WaveOutput& wave_output,
            platform::Desktop& desktop);
  ~Teditform() override;

  // Event handlers.
  void FormActivate();
  void FormKeyPress(int key);
  void BlinkTimerTimer();
  void WelcomeTimerTimer();
  void SoundTimerTimer();
  void LMDGlobalHotKey1KeyDown();
  void LefthandbutClick();
  void righthandbutClick();

  // Controls, back to front.
  ui::Picture* Image2 = nullptr;
  ui::Picture* EditAfr = nullptr;
  ui::Picture* EditENG = nullptr;
  // LMDShapeControl1 to LMDShapeControl13: the letter cell with tag n at index n - 1.
  std::array<ui::ShapeControl*, kCellCount> LMDShapeControl{};
  ui::Panel* Panel1 = nullptr;
  ui::MorphButton* Lefthandbut = nullptr;
  ui::Panel* Panel2 = nullptr;
  ui::MorphButton* righthandbut = nullptr;

  // Components with behaviour of their own.
  ui::ThreadedTimer BlinkTimer;
  ui::ThreadedTimer WelcomeTimer;
  ui::ThreadedTimer SoundTimer;
  audio::WavePlayer Sound;

  // State of the screen.
  std::string EnteredName;
  bool FirstLetterCueDone = false;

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
