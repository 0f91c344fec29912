#pragma once
// The child programs the menu starts: the activity behind each tile (half a second after its
// click), the report program and the volume control, and what it is told of their ends.

#include <functional>
#include <string>

#include "app/folders.h"
#include "app/program_starter.h"
#include "app/services.h"
#include "menu/menu_music.h"
#include "menu/visit_state.h"
#include "ui/timer.h"

namespace vonkel::menu {

// What the child programs tell the menu window, which keeps the visit's state.
struct ChildProgramEvents {
  // An activity or report program started, or ended (also when it could not start).
  std::function<void()> child_started;
  std::function<void()> child_ended;
  // The volume control is about to start, or has ended (also when it could not start).
  std::function<void()> volume_control_starting;
  std::function<void()> volume_control_ended;
};

class ChildPrograms {
 public:
  // `visit` and `folders` are the menu window's, read when a program starts; the music is
  // paused, or held, for an activity or report program, and resumed after it.
  ChildPrograms(ui::Application& app, app::Services& services, const VisitState& visit,
                const app::Folders& folders, MenuMusic& music, ChildProgramEvents events);

  // A tile was clicked: its activity starts after the delay. A second click within the delay
  // does not restart it: the last tile clicked wins.
  void StartActivityOfTile(int tile);
  // Starts the report program at once, unless a child program runs; the music is held
  // without stopping the track.
  void StartReport();
  // Starts the volume control, or says why not.
  void StartVolumeControl();

 private:
  void LaunchDelayElapsed();
  void LaunchActivity(const std::string& relative_path);
  // Tells the window, then lets the music go on.
  void ChildEnded();

  ui::Application& app_;
  app::Services& services_;
  const VisitState& visit_;
  const app::Folders& folders_;
  MenuMusic& music_;
  ChildProgramEvents events_;
  std::string pending_activity_;
  ui::ThreadedTimer launch_delay_;
  app::ProgramStarter child_starter_;
  app::ProgramStarter volume_control_starter_;
};

}  // namespace vonkel::menu
