#pragma once
// The state of one visit to the menu, in one place: the menu window owns it and is the only one
// that changes it; its parts read it.

#include <string>

namespace vonkel::menu {

struct VisitState {
  char language = 0;  // 'A', 'E', or 0 before the first choice
  // As the name screen last accepted it; empty until then.
  std::string learner_name;
  // An activity or report program runs (started, and not yet seen to have ended).
  bool child_running = false;
  bool volume_control_running = false;
  // Whether the music is held back for a child program is not kept here: the music decides its
  // next track by it, so it is the music's own (MenuMusic::held_back), and the menu asks it.
};

}  // namespace vonkel::menu
