/*
 * Recognises Windows executables by their first two bytes and rewrites absolute Unix paths in the
 * drive-letter form that Wine uses.
 */
#include "platform/windows_program.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace vonkel::platform {

namespace {

std::string WithBackslashes(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// True when `root` is `path` itself or a folder that contains it.
bool IsUnder(const std::string& path, const std::string& root) {
  // The next character must be a slash, so "/home/u" does not contain "/home/user". An empty root
  // contains every absolute path.
  if (path.compare(0, root.size(), root) != 0) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}

}  // namespace

bool IsWindowsExecutable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char header[2] = {};
  // An unreadable file, or one under two bytes, gives false.
  return file.read(header, sizeof header) && header[0] == 'M' && header[1] == 'Z';
}

// With Z as "" and C as "/w/c", "/w/c/a.exe" matches both; C is longer, giving "C:\a.exe".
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
  // The drive's own folder becomes "C:\", not "C:".
  if (rest.empty()) rest = "/";
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(best->letter)));
  return std::string(1, letter) + ":" + WithBackslashes(rest);
}

}  // namespace vonkel::platform
