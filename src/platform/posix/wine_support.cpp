/*
 * Finds the wine command, translates paths to Windows names and tells whether a marked start still
 * has programs running. WindowsNameOf resolves the links in a path and hands it to WindowsPathForm
 * with the drives of the prefix, whose links are resolved too, so that the two can be compared.
 * MarkedProgramRuns reads the environment of each process under /proc.
 */
#include "platform/posix/wine_support.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vonkel::platform {

namespace {

namespace fs = std::filesystem;

bool IsExecutableFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

fs::path PrefixFolder() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".wine";
}

// The root "/" becomes an empty text, the same form the z drive has in a prefix not made yet.
std::string WithoutClosingSlash(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// Wine's own services for a prefix and its server: they outlive a program by design.
bool IsPrefixService(const std::string& command_name, const std::string& program_name) {
  // rfind from position 0 tests only the beginning of the text. Lowering the program's name first
  // makes "C:\Windows\" match as well.
  if (command_name.rfind("wineserver", 0) == 0) return true;
  return Lowered(program_name).rfind("c:\\windows\\", 0) == 0;
}

}  // namespace

std::string FindWine(const std::vector<std::string>& usual_places) {
  if (const char* path = std::getenv("PATH"); path != nullptr) {
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      // An empty part of PATH, as in "/bin::/usr/bin", is skipped.
      if (!folder.empty() && IsExecutableFile(fs::path(folder) / "wine")) {
        return (fs::path(folder) / "wine").string();
      }
    }
  }
  for (const std::string& candidate : usual_places) {
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::vector<WineDrive> WinePrefixDrives() {
  const fs::path prefix = PrefixFolder();
  const fs::path devices = prefix / "dosdevices";
  std::error_code error;
  if (!fs::is_directory(devices, error)) {
    return {{'c', WithoutClosingSlash((prefix / "drive_c").string())}, {'z', ""}};
  }
  std::vector<WineDrive> drives;
  for (const auto& entry : fs::directory_iterator(devices, error)) {
    const std::string name = Lowered(entry.path().filename().string());
    // Only a letter and a colon make a drive: "c:" is taken, while "c::" and "com1" are not.
    if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) {
      continue;
    }
    std::error_code unresolved;
    const fs::path root = fs::canonical(entry.path(), unresolved);
    // A drive whose link leads nowhere, or not to a folder, is left out.
    if (unresolved || !fs::is_directory(root, unresolved)) continue;
    drives.push_back({name[0], WithoutClosingSlash(root.string())});
  }
  return drives;
}

std::string WindowsNameOf(const std::string& path) {
  std::error_code error;
  // The part of the path that exists is resolved and the rest kept, so a file not made yet gets a
  // name too.
  std::string real = fs::weakly_canonical(path, error).string();
  if (error) real = path;
  real = WithoutClosingSlash(real);
  // Resolving and trimming may lose the closing slash, so it is put back when the caller gave one;
  // for "/" this restores the root.
  if (!path.empty() && path.back() == '/') real += '/';
  if (real.empty()) real = "/";
  return WindowsPathForm(real, WinePrefixDrives());
}

bool MarkedProgramRuns(const std::string& mark) {
  // The closing zero makes the whole value count: a mark ending in "4321.1" does not match an
  // entry ending in "4321.10".
  const std::string entry = mark + '\0';
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process ended, or of another user, reads as empty.
    const std::string environment = ReadWhole(process.path() / "environ") + '\0';
    // Entries are separated by zeros, so the mark must follow one, or stand at the very start,
    // where none comes before it.
    if (environment.find('\0' + entry) == std::string::npos && environment.rfind(entry, 0) != 0) {
      continue;
    }
    std::string command_name = ReadWhole(process.path() / "comm");
    std::string program_name = ReadWhole(process.path() / "cmdline");
    // The arguments in cmdline are also separated by zeros; the first is the program's name.
    program_name = program_name.substr(0, program_name.find('\0'));
    if (!IsPrefixService(command_name, program_name)) return true;
  }
  return false;
}

}  // namespace vonkel::platform
