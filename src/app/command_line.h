#pragma once
// The command lines the menu gives the programs it starts, and how a command line falls apart
// into the arguments a program receives.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vonkel::app {

// The program's own arguments: "--help" (or "-h") and "--version" are answered with the text to
// print, and the program then ends without touching the desktop. Nothing else is read: any
// other argument is ignored and the menu starts.
std::optional<std::string> InformationAsked(const std::vector<std::string>& arguments);

// Splits an argument text the way the Windows C runtime does for a program's arguments:
// spaces and tabs separate arguments outside quotation marks; a quotation mark toggles quoting
// and is dropped; inside quotes a doubled quotation mark gives one literal quotation mark;
// 2n backslashes before a quotation mark give n backslashes (and the mark toggles), 2n+1 give
// n backslashes and a literal quotation mark; other backslashes are literal. `""` gives an
// empty argument.
std::vector<std::string> SplitCommandLine(std::string_view text);

// The five fields appfolder, learnername, empty, empty, "TRUE", each written as
// quotation mark, asterisk, text, hash sign, quotation mark, separated by single spaces.
// Every text is inserted unchanged.
std::string ActivityCommandLine(std::string_view appfolder, std::string_view learnername);

// The six fields appfolder, learnername, empty, empty, "TRUE" and the language code ("AFR" for
// 'A', "ENG" for 'E', empty otherwise), each written as quotation mark, text, asterisk,
// quotation mark, separated by single spaces. Every text is inserted unchanged.
std::string ReportCommandLine(std::string_view appfolder, std::string_view learnername,
                              char language);

}  // namespace vonkel::app
