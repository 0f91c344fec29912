/*
 * Answers the command line's information options with text for the caller, and builds the argument
 * lists for an activity and a report through one shared framing helper.
 */
#include "app/command_line.h"

#include <initializer_list>
#include <utility>

namespace vonkel::app {

namespace {

// An empty text still yields an argument, made of the marks alone, so the later ones keep their
// positions.
std::vector<std::string> Framed(std::initializer_list<std::string_view> texts,
                                std::string_view before, std::string_view after) {
  std::vector<std::string> arguments;
  for (std::string_view text : texts) {
    std::string argument(before);
    argument += text;
    argument += after;
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace

std::optional<std::string> InformationAsked(const std::vector<std::string>& arguments) {
  // The first recognised option wins, so "--version --help" gives the version; others are skipped.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      return "Usage: vonkel [--help | --version]\n"
             "Starts the Vonkel Gr 0-1 menu full-screen for the package in the current "
             "folder.\n"
             "  --help     show this text and end\n"
             "  --version  show the version and end\n";
    }
    if (argument == "--version") return std::string("vonkel ") + VONKEL_VERSION + "\n";
  }
  return std::nullopt;
}

std::vector<std::string> ActivityArguments(std::string_view package_folder,
                                           std::string_view learner_name) {
  // For "pkg" and "Ann" this gives *pkg#, *Ann#, *#, *#, *TRUE#.
  return Framed({package_folder, learner_name, "", "", "TRUE"}, "*", "#");
}

std::vector<std::string> ReportArguments(std::string_view package_folder,
                                         std::string_view learner_name, char language) {
  // Any letter but A or E leaves the code empty, and the sixth argument is then "*" alone.
  std::string_view code;
  if (language == 'A') code = "AFR";
  if (language == 'E') code = "ENG";
  return Framed({package_folder, learner_name, "", "", "TRUE", code}, "", "*");
}

}  // namespace vonkel::app
