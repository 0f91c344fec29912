#include "app/teacher_exit_watch.h"

#include <utility>

namespace vonkel::app {
namespace {
constexpr unsigned kAllModifiers = platform::kModShift | platform::kModCtrl | platform::kModAlt;
}  // namespace

TeacherExitWatch::TeacherExitWatch(ui::Application& app, KeyCombination key, int hold_ms,
                                   std::function<void()> held)
    : key_(key), held_(std::move(held)), hold_(app) {
  hold_.SetInterval(hold_ms);
  hold_.on_timer = [this] {
    hold_.Stop();
    if (held_) held_();
  };
}

void TeacherExitWatch::Observe(const platform::Event& event) {
  if (event.type == platform::EventType::kKeyDown) {
    const bool combination =
        event.key == key_.key && (event.modifiers & kAllModifiers) == key_.modifiers;
    // The key repeats while it is held: only its first press starts the count.
    if (!combination) {
      hold_.Stop();
    } else if (!hold_.enabled()) {
      hold_.Start();
    }
    return;
  }
  if (event.type == platform::EventType::kKeyUp &&
      (event.key == key_.key || (event.modifiers & key_.modifiers) != key_.modifiers)) {
    hold_.Stop();
  }
}

}  // namespace vonkel::app
