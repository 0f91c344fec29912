/*
 * Converts between argument lists and Windows command lines, and between this system's paths and
 * the names Wine gives them. Joining and splitting are inverses for arguments without quotation
 * marks, because the joiner doubles just those backslashes the splitter would halve. The path side
 * picks the deepest matching drive and rewrites what follows its root. The functions share no
 * state, and apart from the check of a file's first two bytes they work on strings alone.
 */
#include "platform/windows_program.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

namespace vonkel::platform {

namespace {

bool IsArgumentSeparator(char c) {
  return c == ' ' || c == '\t';
}

std::string WithBackslashes(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// True when `root` is `path` itself or a folder that contains it.
bool IsUnder(const std::string& path, const std::string& root) {
  if (path.compare(0, root.size(), root) != 0) return false;
  // The slash test keeps "/home/anna" from counting as under "/home/an"; an empty root passes for
  // any absolute path.
  return path.size() == root.size() || path[root.size()] == '/';
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += '"';
    line += argument;
    // For `C:\dir\` the last other character is at 5 of 7, so 7 - 5 - 1 = 1 backslash is added; an
    // argument of backslashes alone has all of them doubled.
    const size_t last_other = argument.find_last_not_of('\\');
    const size_t closing_backslashes =
        last_other == std::string::npos ? argument.size() : argument.size() - last_other - 1;
    line.append(closing_backslashes, '\\');
    line += '"';
  }
  return line;
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view text) {
  std::vector<std::string> arguments;
  size_t at = 0;
  for (;;) {
    while (at < text.size() && IsArgumentSeparator(text[at])) ++at;
    if (at == text.size()) return arguments;

    std::string argument;
    bool quoted = false;
    while (at < text.size() && (quoted || !IsArgumentSeparator(text[at]))) {
      const char c = text[at];
      if (c == '\\') {
        size_t run = 0;
        while (at < text.size() && text[at] == '\\') {
          ++run;
          ++at;
        }
        const bool before_quote = at < text.size() && text[at] == '"';
        // Three backslashes before a quotation mark give one backslash and a literal mark; four
        // give two, and the mark then toggles quoting.
        argument.append(before_quote ? run / 2 : run, '\\');
        if (before_quote && run % 2 == 1) {
          argument += '"';
          ++at;
        }
        // An even run leaves its quotation mark to the rule below.
      } else if (c == '"') {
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
    // Reached even when nothing was collected, so `""` still counts as an argument; an unclosed
    // quotation runs to the end of the text.
    arguments.push_back(std::move(argument));
  }
}

std::vector<std::string> WithFolderRenamed(std::vector<std::string> arguments,
                                           const std::string& folder, const std::string& name) {
  // An empty folder would be found at position 0 of the first argument and put the name in front
  // of it.
  if (folder.empty()) return arguments;
  for (std::string& argument : arguments) {
    const size_t at = argument.find(folder);
    if (at == std::string::npos) continue;
    argument.replace(at, folder.size(), name);
    break;
  }
  return arguments;
}

bool IsWindowsExecutable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char header[2] = {};
  // A file that is missing or shorter than two bytes fails the read and gives false.
  return file.read(header, sizeof header) && header[0] == 'M' && header[1] == 'Z';
}

std::string WindowsPathForm(const std::string& path, const std::vector<WineDrive>& drives) {
  const WineDrive* best = nullptr;
  for (const WineDrive& drive : drives) {
    if (!IsUnder(path, drive.root)) continue;
    const bool longer = best == nullptr || drive.root.size() > best->root.size();
    const bool same_earlier = best != nullptr && drive.root.size() == best->root.size() &&
                              std::tolower(drive.letter) < std::tolower(best->letter);
    if (longer || same_earlier) best = &drive;
  }
  if (best == nullptr) return "\\\\?\\unix" + WithBackslashes(path);
  std::string rest = path.substr(best->root.size());
  if (rest.empty()) rest = "/";
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(best->letter)));
  return std::string(1, letter) + ":" + WithBackslashes(rest);
}

}  // namespace vonkel::platform
