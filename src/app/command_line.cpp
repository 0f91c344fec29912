/*
 * Answers the information options, takes an argument text apart, and builds the argument texts for
 * started programs. Both builders pass their fields to JoinFields and differ in the marks they put
 * round each one. Splitting is a single pass that moves one index forward and carries only the
 * quoting state of the current argument. No state is kept between calls, so their order doesn't
 * matter.
 */
#include "app/command_line.h"

#include <initializer_list>

namespace vonkel::app {

namespace {

bool IsArgumentSeparator(char c) {
  return c == ' ' || c == '\t';
}

std::string JoinFields(std::initializer_list<std::string_view> texts, std::string_view before,
                       std::string_view after) {
  std::string line;
  bool first = true;
  for (std::string_view text : texts) {
    if (!first) line += ' ';
    first = false;
    line += before;
    line += text;
    line += after;
  }
  return line;
}

}  // namespace

// The first option found decides, so "--version --help" shows the version.
std::optional<std::string> InformationAsked(const std::vector<std::string>& arguments) {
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

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> arguments;
  size_t at = 0;
  for (;;) {
    while (at < text.size() && IsArgumentSeparator(text[at])) ++at;
    if (at == text.size()) return arguments;

    std::string argument;
    bool quoted = false;
    // A quotation mark left open runs the argument to the end of the text, separators included.
    while (at < text.size() && (quoted || !IsArgumentSeparator(text[at]))) {
      const char c = text[at];
      if (c == '\\') {
        size_t run = 0;
        while (at < text.size() && text[at] == '\\') {
          ++run;
          ++at;
        }
        // Three backslashes and a quotation mark give one backslash and a literal mark; two give
        // one backslash, and the mark then toggles quoting.
        const bool before_quote = at < text.size() && text[at] == '"';
        argument.append(before_quote ? run / 2 : run, '\\');
        if (before_quote && run % 2 == 1) {
          argument += '"';
          ++at;
        }
        // An even run leaves its quotation mark to the rule below.
      } else if (c == '"') {
        // Quoting stays on after a doubled mark, so "a""b" is the single argument a"b.
        if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
          argument += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += c;
        ++at;
      }
    }
    // Pushed even when empty, which is how a bare pair of quotation marks becomes an argument.
    arguments.push_back(std::move(argument));
  }
}

std::string ActivityCommandLine(std::string_view appfolder, std::string_view learnername) {
  return JoinFields({appfolder, learnername, "", "", "TRUE"}, "\"*", "#\"");
}

std::string ReportCommandLine(std::string_view appfolder, std::string_view learnername,
                              char language) {
  // Any other letter leaves the code empty, but its field is still written as "*", so the count
  // stays at six.
  std::string_view code;
  if (language == 'A') code = "AFR";
  if (language == 'E') code = "ENG";
  return JoinFields({appfolder, learnername, "", "", "TRUE", code}, "\"", "*\"");
}

}  // namespace vonkel::app
