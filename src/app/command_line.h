#pragma once
// The menu's own command line, and the arguments it gives the programs it starts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vonkel::app {

// The program's own arguments: "--help" (or "-h") and "--version" are answered with the text to
// print, and the program then ends without touching the desktop. Nothing else is read: any
// other argument is ignored and the menu starts.
std::optional<std::string> InformationAsked(const std::vector<std::string>& arguments);

// The activity programs' five arguments: the package folder, the learner's name, empty,
// empty and "TRUE", each framed as asterisk, text, hash sign. Every text is inserted unchanged.
// A Windows program reads them between quotation marks (platform::WindowsCommandLine).
std::vector<std::string> ActivityArguments(std::string_view package_folder,
                                           std::string_view learner_name);

// The report program's six arguments: the package folder, the learner's name, empty, empty,
// "TRUE" and the language code ("AFR" for 'A', "ENG" for 'E', empty otherwise), each framed as
// text, asterisk. Every text is inserted unchanged.
std::vector<std::string> ReportArguments(std::string_view package_folder,
                                         std::string_view learner_name, char language);

}  // namespace vonkel::app
