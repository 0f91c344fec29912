#pragma once
// What a school's administrator can set for the menu in its configuration file, with the
// defaults that hold when the file or a line of it is missing.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/key.h"

namespace vonkel::app {

enum class LanguageSetting { kAsk, kAfrikaans, kEnglish };

// How the 800 x 600 menu meets a screen of another size.
enum class ScreenSetting { kSwitch, kCentre, kScale };

// A key held together with modifiers (platform::Modifier bits, all of them and no others).
struct KeyCombination {
  unsigned modifiers = 0;
  platform::Key key = platform::Key::kNone;  // a letter or a digit
  bool operator==(const KeyCombination&) const = default;
};

// The teacher's exit: this combination held this long ends the menu with its own exit status.
inline constexpr KeyCombination kDefaultTeacherExitKey{platform::kModCtrl | platform::kModAlt,
                                                       platform::Key::kT};
inline constexpr int kTeacherExitHoldMs = 2000;
// The menu's exit status after the teacher's exit; a child's exit ends it with 0.
inline constexpr int kTeacherExitStatus = 10;

inline constexpr std::uint64_t kDefaultMusicCacheLimit = 1024ull * 1024 * 1024;

struct Settings {
  bool music = true;
  int music_volume = 100;  // per cent
  LanguageSetting language = LanguageSetting::kAsk;
  // Unset: the package folder's displaysettings.txt decides, as without a configuration.
  std::optional<ScreenSetting> screen;
  // Empty: the shared documents folder.
  std::string register_folder;
  // Unset: no teacher's exit.
  std::optional<KeyCombination> teacher_exit_key = kDefaultTeacherExitKey;
  bool report_button = true;
  // Bytes of rendered music kept per user; 0 keeps none.
  std::uint64_t music_cache_limit = kDefaultMusicCacheLimit;
};

}  // namespace vonkel::app
