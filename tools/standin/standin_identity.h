#pragma once
// What the stand-in was started as (from its own file name) and what its arguments say.

#include <string>
#include <string_view>
#include <vector>

namespace vonkel::standin {

struct Identity {
  std::string activity_name;  // "letter association" ... "report", or "unknown program"
  int tile = 0;               // 1..6 for an activity; 0 for the report or an unknown name
  bool report = false;
  char language = '\0';  // 'A' or 'E' from an activity's file name; the report's comes later
};

// Known by the file name without folder and ".exe", in any letter case.
Identity IdentifyProgram(std::string_view program_path);

struct Request {
  std::string package_folder;
  std::string learner_name;
  char language = '\0';
};

// Reads the package folder, the learner (and, for the report, the language) from the argument
// vector, argv[0] included, by taking off each field's framing: "*text#" for an activity, "text*"
// for the report. Missing arguments read as empty.
Request ReadRequest(const Identity& identity, const std::vector<std::string>& arguments);

std::string LanguageName(char language);

}  // namespace vonkel::standin
