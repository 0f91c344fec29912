#pragma once
// What the activity and report programs receive, recorded once and held to the byte: the
// Windows program's command line (on Windows, and through Wine with the package folder in Wine's
// name for it) and the arguments a native program gets. In the texts "{F}" stands for the
// package folder as this system names it, with its closing separator, and "{W}" for Wine's
// name of that folder.

#include <ostream>
#include <string>
#include <vector>

namespace vonkel::testing {

struct CommandLineCase {
  const char* label;
  bool report;  // the report's six fields, else an activity's five
  // The package folder's last part (a folder made for the test on Linux; text only on
  // Windows).
  const char* folder;
  const char* learner;  // may hold "{F}"
  char language;        // the report's language letter
  const char* windows_line;
  const char* wine_line;
  std::vector<std::string> native_arguments;
};

inline void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << c.label;
}

// One case to a few lines: label and inputs, then the three recorded results.
// clang-format off
inline const std::vector<CommandLineCase>& CommandLineCases() {
  static const std::vector<CommandLineCase> cases{
      {"plain_activity", false, "pkg", "anna", '\0',
       R"("*{F}#" "*anna#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*anna#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*anna#", "*#", "*#", "*TRUE#"}},
      {"folder_with_spaces", false, "my pkg  two", "anna", '\0',
       R"("*{F}#" "*anna#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*anna#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*anna#", "*#", "*#", "*TRUE#"}},
      {"learner_with_space_and_tab", false, "pkg", "an na\tb", '\0',
       "\"*{F}#\" \"*an na\tb#\" \"*#\" \"*#\" \"*TRUE#\"",
       "\"*{W}#\" \"*an na\tb#\" \"*#\" \"*#\" \"*TRUE#\"",
       {"*{F}#", "*an na\tb#", "*#", "*#", "*TRUE#"}},
      {"empty_learner", false, "pkg", "", '\0',
       R"("*{F}#" "*#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*#", "*#", "*#", "*TRUE#"}},
      {"quotation_mark", false, "pkg", "an\"na", '\0',
       R"("*{F}#" "*an"na#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*an"na#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*anna# *# *# *TRUE#"}},
      {"quotation_mark_asterisk_hash", false, "pkg", "an\"*#na", '\0',
       R"("*{F}#" "*an"*#na#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*an"*#na#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*an*#na# *# *# *TRUE#"}},
      {"two_quotation_marks", false, "pkg", "a\"\"b", '\0',
       R"("*{F}#" "*a""b#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*a""b#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*a\"b#", "*#", "*#", "*TRUE#"}},
      {"backslashes", false, "pkg", "a\\b\\\\c", '\0',
       R"("*{F}#" "*a\b\\c#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*a\b\\c#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*a\\b\\\\c#", "*#", "*#", "*TRUE#"}},
      {"trailing_backslash", false, "pkg", "anna\\", '\0',
       R"("*{F}#" "*anna\#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*anna\#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*anna\\#", "*#", "*#", "*TRUE#"}},
      {"backslash_before_quotation_mark", false, "pkg", "an\\\"na", '\0',
       R"("*{F}#" "*an\"na#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*an\"na#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*an\"na#", "*#", "*#", "*TRUE#"}},
      {"folder_with_backslash", false, "back\\slash", "anna", '\0',
       R"("*{F}#" "*anna#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*anna#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*anna#", "*#", "*#", "*TRUE#"}},
      {"afrikaans_utf8", false, "sk\xC3\xAA\xC3\xABl \xC3\xB4",
       "r\xC3\xAAn\xC3\xA9 \xC3\xAB\xC3\xB4", '\0',
       "\"*{F}#\" \"*r\xC3\xAAn\xC3\xA9 \xC3\xAB\xC3\xB4#\" \"*#\" \"*#\" \"*TRUE#\"",
       "\"*{W}#\" \"*r\xC3\xAAn\xC3\xA9 \xC3\xAB\xC3\xB4#\" \"*#\" \"*#\" \"*TRUE#\"",
       {"*{F}#", "*r\xC3\xAAn\xC3\xA9 \xC3\xAB\xC3\xB4#", "*#", "*#", "*TRUE#"}},
      {"afrikaans_code_page", false, "pkg", "r\xEAn\xE9 \xEB\xF4", '\0',
       "\"*{F}#\" \"*r\xEAn\xE9 \xEB\xF4#\" \"*#\" \"*#\" \"*TRUE#\"",
       "\"*{W}#\" \"*r\xEAn\xE9 \xEB\xF4#\" \"*#\" \"*#\" \"*TRUE#\"",
       {"*{F}#", "*r\xEAn\xE9 \xEB\xF4#", "*#", "*#", "*TRUE#"}},
      {"learner_named_like_the_folder", false, "pkg", "{F}", '\0',
       R"("*{F}#" "*{F}#" "*#" "*#" "*TRUE#")",
       R"("*{W}#" "*{F}#" "*#" "*#" "*TRUE#")",
       {"*{F}#", "*{F}#", "*#", "*#", "*TRUE#"}},
      {"report_afrikaans", true, "pkg", "anna", 'A',
       R"("{F}*" "anna*" "*" "*" "TRUE*" "AFR*")",
       R"("{W}*" "anna*" "*" "*" "TRUE*" "AFR*")",
       {"{F}*", "anna*", "*", "*", "TRUE*", "AFR*"}},
      {"report_english_in_spaced_folder", true, "my pkg", "b\xC3\xAB", 'E',
       "\"{F}*\" \"b\xC3\xAB*\" \"*\" \"*\" \"TRUE*\" \"ENG*\"",
       "\"{W}*\" \"b\xC3\xAB*\" \"*\" \"*\" \"TRUE*\" \"ENG*\"",
       {"{F}*", "b\xC3\xAB*", "*", "*", "TRUE*", "ENG*"}},
      {"report_without_learner_or_language", true, "pkg", "", '\0',
       R"("{F}*" "*" "*" "*" "TRUE*" "*")",
       R"("{W}*" "*" "*" "*" "TRUE*" "*")",
       {"{F}*", "*", "*", "*", "TRUE*", "*"}},
      {"report_quotation_mark_and_backslash", true, "pkg", "a\"b\\", 'A',
       R"("{F}*" "a"b\*" "*" "*" "TRUE*" "AFR*")",
       R"("{W}*" "a"b\*" "*" "*" "TRUE*" "AFR*")",
       {"{F}*", "ab\\* * * TRUE* AFR*"}},
  };
  return cases;
}
// clang-format on

// `text` with every "{F}" replaced by `folder` and every "{W}" by `wine_folder`.
inline std::string WithFolders(std::string text, const std::string& folder,
                               const std::string& wine_folder = {}) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{F}", folder},
                                    std::pair<std::string, std::string>{"{W}", wine_folder}}) {
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

}  // namespace vonkel::testing
