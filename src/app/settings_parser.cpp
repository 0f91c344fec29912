#include "app/settings_parser.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace vonkel::app {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// A value as a message quotes it: a long one is cut, so that one line stays one line.
std::string Quoted(std::string_view value) {
  constexpr std::size_t kShown = 60;
  std::string shown(value.substr(0, kShown));
  if (value.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

std::optional<bool> Choice(std::string_view value, const char* yes, const char* no) {
  const std::string lower = Lower(value);
  if (lower == yes) return true;
  if (lower == no) return false;
  return std::nullopt;
}

std::optional<KeyCombination> ParseKeyCombination(std::string_view value) {
  KeyCombination key;
  std::string_view rest = value;
  for (;;) {
    const std::size_t plus = rest.find('+');
    const std::string part = Lower(Trimmed(rest.substr(0, plus)));
    if (plus == std::string_view::npos) {
      if (part.size() != 1) return std::nullopt;
      key.key = platform::KeyOfCharacter(static_cast<unsigned char>(part[0]));
      if (key.key == platform::Key::kNone) return std::nullopt;
      break;
    }
    unsigned modifier = 0;
    if (part == "ctrl" || part == "control") modifier = platform::kModCtrl;
    if (part == "alt") modifier = platform::kModAlt;
    if (part == "shift") modifier = platform::kModShift;
    if (modifier == 0 || (key.modifiers & modifier) != 0) return std::nullopt;
    key.modifiers |= modifier;
    rest.remove_prefix(plus + 1);
  }
  // Two modifiers at least, so that no single finger or a child's slap finds it; Ctrl+Alt+Z
  // is taken from every program while the menu runs, so it never reaches the menu itself.
  const int modifiers = std::popcount(key.modifiers);
  if (modifiers < 2) return std::nullopt;
  if (key == KeyCombination{platform::kModCtrl | platform::kModAlt, platform::Key::kZ}) {
    return std::nullopt;
  }
  return key;
}

std::optional<std::uint64_t> ParseByteSize(std::string_view value) {
  std::size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  const std::optional<std::uint64_t> number = WholeNumber(value.substr(0, digits));
  if (!number) return std::nullopt;
  const std::string unit = Lower(Trimmed(value.substr(digits)));
  static const std::map<std::string, std::uint64_t> kUnits = {
      {"", 1},
      {"b", 1},
      {"kb", 1000},
      {"mb", 1000ull * 1000},
      {"gb", 1000ull * 1000 * 1000},
      {"kib", 1024},
      {"mib", 1024ull * 1024},
      {"gib", 1024ull * 1024 * 1024},
  };
  const auto found = kUnits.find(unit);
  if (found == kUnits.end()) return std::nullopt;
  // A number without a unit is only taken for none at all: "500" is more likely meant as
  // megabytes than as bytes.
  if (unit.empty() && *number != 0) return std::nullopt;
  // Beyond a terabyte is a slip of the unit, not a cache.
  constexpr std::uint64_t kLargest = 1024ull * 1024 * 1024 * 1024;
  if (*number > kLargest / found->second) return std::nullopt;
  return *number * found->second;
}

std::string LanguageText(LanguageSetting language) {
  switch (language) {
    case LanguageSetting::kAfrikaans:
      return "afrikaans";
    case LanguageSetting::kEnglish:
      return "english";
    case LanguageSetting::kAsk:
      break;
  }
  return "ask";
}

// One setting of the file: how its value is read into the settings, what a value must be,
// and the default named when a line is not used.
struct SettingRule {
  std::function<bool(std::string_view value, Settings& settings)> apply;
  const char* expected;
  std::string default_text;
  std::function<void(Settings& settings, const Settings& defaults)> reset;
};

std::map<std::string, SettingRule> Rules() {
  const Settings defaults;
  std::map<std::string, SettingRule> rules;
  rules["music"] = {[](std::string_view value, Settings& s) {
                      const std::optional<bool> on = Choice(value, "on", "off");
                      if (on) s.music = *on;
                      return on.has_value();
                    },
                    "on or off", defaults.music ? "on" : "off",
                    [](Settings& s, const Settings& d) { s.music = d.music; }};
  rules["music_volume"] = {[](std::string_view value, Settings& s) {
                             if (!value.empty() && value.back() == '%') {
                               value = Trimmed(value.substr(0, value.size() - 1));
                             }
                             const std::optional<std::uint64_t> percent = WholeNumber(value);
                             if (!percent || *percent > 100) return false;
                             s.music_volume = static_cast<int>(*percent);
                             return true;
                           },
                           "a whole number from 0 to 100", std::to_string(defaults.music_volume),
                           [](Settings& s, const Settings& d) { s.music_volume = d.music_volume; }};
  rules["language"] = {[](std::string_view value, Settings& s) {
                         const std::string lower = Lower(value);
                         if (lower == "ask") {
                           s.language = LanguageSetting::kAsk;
                         } else if (lower == "afrikaans") {
                           s.language = LanguageSetting::kAfrikaans;
                         } else if (lower == "english") {
                           s.language = LanguageSetting::kEnglish;
                         } else {
                           return false;
                         }
                         return true;
                       },
                       "ask, afrikaans or english", LanguageText(defaults.language),
                       [](Settings& s, const Settings& d) { s.language = d.language; }};
  rules["screen"] = {[](std::string_view value, Settings& s) {
                       const std::string lower = Lower(value);
                       // Empty, as the installed file shows it: displaysettings.txt decides.
                       if (lower.empty()) {
                         s.screen.reset();
                       } else if (lower == "switch") {
                         s.screen = ScreenSetting::kSwitch;
                       } else if (lower == "centre" || lower == "center") {
                         s.screen = ScreenSetting::kCentre;
                       } else if (lower == "scale") {
                         s.screen = ScreenSetting::kScale;
                       } else {
                         return false;
                       }
                       return true;
                     },
                     "switch, centre or scale", "as displaysettings.txt says",
                     [](Settings& s, const Settings& d) { s.screen = d.screen; }};
  rules["register_folder"] = {
      [](std::string_view value, Settings& s) {
        // Empty, as the installed file shows it: the shared documents folder.
        if (value.empty()) {
          s.register_folder.clear();
          return true;
        }
        const bool control = std::any_of(value.begin(), value.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20;
        });
        if (control || !std::filesystem::path(value).is_absolute()) {
          return false;
        }
        s.register_folder = std::string(value);
        return true;
      },
      "a full path to a folder", "the shared documents folder",
      [](Settings& s, const Settings& d) { s.register_folder = d.register_folder; }};
  rules["teacher_exit_key"] = {
      [](std::string_view value, Settings& s) {
        if (Lower(value) == "none") {
          s.teacher_exit_key.reset();
          return true;
        }
        const std::optional<KeyCombination> key = ParseKeyCombination(value);
        if (key) s.teacher_exit_key = *key;
        return key.has_value();
      },
      "none, or two or three of Ctrl, Alt and Shift with a letter or digit, such as Ctrl+Alt+T "
      "(not Ctrl+Alt+Z)",
      KeyCombinationText(*defaults.teacher_exit_key),
      [](Settings& s, const Settings& d) { s.teacher_exit_key = d.teacher_exit_key; }};
  rules["report_button"] = {
      [](std::string_view value, Settings& s) {
        const std::optional<bool> shown = Choice(value, "shown", "hidden");
        if (shown) s.report_button = *shown;
        return shown.has_value();
      },
      "shown or hidden", defaults.report_button ? "shown" : "hidden",
      [](Settings& s, const Settings& d) { s.report_button = d.report_button; }};
  rules["music_cache_limit"] = {
      [](std::string_view value, Settings& s) {
        const std::optional<std::uint64_t> bytes = ParseByteSize(value);
        if (bytes) s.music_cache_limit = *bytes;
        return bytes.has_value();
      },
      "a size such as 500 MB or 1 GiB (at most 1024 GiB), or 0 for none",
      ByteSizeText(defaults.music_cache_limit),
      [](Settings& s, const Settings& d) { s.music_cache_limit = d.music_cache_limit; }};
  return rules;
}

}  // namespace

std::string KeyCombinationText(const KeyCombination& key) {
  std::string text;
  if (key.modifiers & platform::kModCtrl) text += "Ctrl+";
  if (key.modifiers & platform::kModAlt) text += "Alt+";
  if (key.modifiers & platform::kModShift) text += "Shift+";
  text.push_back(platform::CharacterOfKey(key.key));
  return text;
}

std::string ByteSizeText(std::uint64_t bytes) {
  if (bytes == 0) return "0";
  const std::pair<std::uint64_t, const char*> units[] = {
      {1024ull * 1024 * 1024, "GiB"}, {1024ull * 1024, "MiB"}, {1024, "KiB"},
      {1000ull * 1000 * 1000, "GB"},  {1000ull * 1000, "MB"},  {1000, "KB"}};
  for (const auto& [size, name] : units) {
    if (bytes % size == 0) return std::to_string(bytes / size) + " " + name;
  }
  return std::to_string(bytes) + " B";
}

ParsedSettings ParseSettings(std::string_view text, const std::string& file_name) {
  static const std::map<std::string, SettingRule> kRules = Rules();
  ParsedSettings parsed;
  // A byte-order mark, as Windows editors write it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::map<std::string, int> set_on_line;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;

    const std::string where = file_name + ", line " + std::to_string(line_number) + ": ";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      parsed.problems.push_back(where + Quoted(line) +
                                " is not of the form name = value; the line is ignored");
      continue;
    }
    const std::string name = Lower(Trimmed(line.substr(0, equals)));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    const auto rule = kRules.find(name);
    if (rule == kRules.end()) {
      parsed.problems.push_back(where + "unknown setting " +
                                Quoted(Trimmed(line.substr(0, equals))) + "; the line is ignored");
      continue;
    }
    if (!rule->second.apply(value, parsed.settings)) {
      // Whatever an earlier line set, a wrong one leaves the default.
      rule->second.reset(parsed.settings, Settings{});
      parsed.problems.push_back(where + name + " = " + Quoted(value) + " is not " +
                                rule->second.expected + "; the default (" +
                                rule->second.default_text + ") is used");
      set_on_line[name] = line_number;
      continue;
    }
    if (const auto earlier = set_on_line.find(name); earlier != set_on_line.end()) {
      parsed.problems.push_back(where + name + " was already set on line " +
                                std::to_string(earlier->second) + "; this later line is used");
    }
    set_on_line[name] = line_number;
  }
  return parsed;
}

}  // namespace vonkel::app
