#pragma once
// Telling a Windows program file from a native one, and how a Windows program run under Wine
// names a file of this system.

#include <string>
#include <vector>

namespace vonkel::platform {

// True when the file begins with the "MZ" header of a Windows executable.
bool IsWindowsExecutable(const std::string& path);

// One drive of a Wine prefix: its letter and the absolute folder it shows, without a closing
// slash ("" for the root folder).
struct WineDrive {
  char letter = 'z';
  std::string root;
};

// The name Wine gives the absolute path `path` (as "winepath -w" prints it): the drive whose
// folder is the longest leading part of the path (the first letter among equals), followed by
// the rest with backslashes; a path under no drive is given as \\?\unix\... A closing slash
// stays a closing backslash.
std::string WindowsPathForm(const std::string& path, const std::vector<WineDrive>& drives);

}  // namespace vonkel::platform
