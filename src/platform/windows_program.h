#pragma once
// Windows programs' command lines, which every system's launcher makes the same way; telling a
// Windows program file from a native one, and how a Windows program run under Wine names a file
// of this system.

#include <string>
#include <string_view>
#include <vector>

namespace vonkel::platform {

// The command line a Windows program is given for `arguments`: each argument between quotation
// marks, one space between two. The package's programs take their fields as they stand, so the
// text inside goes in unchanged: nothing is escaped, and a quotation mark in an argument ends
// or begins a quoted part for the program that reads the line. Only backslashes at the end of
// an argument are doubled, so that they do not take its closing quotation mark.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

// The arguments a program reads from `command_line` with the Windows C runtime's rules: spaces
// and tabs separate arguments outside quotation marks; a quotation mark toggles quoting and is
// dropped; inside quotes a doubled quotation mark gives one literal quotation mark; 2n
// backslashes before a quotation mark give n backslashes (and the mark toggles), 2n+1 give n
// backslashes and a literal quotation mark; other backslashes are literal. `""` gives an empty
// argument. Of the arguments WindowsCommandLine was given, those without a quotation mark come
// back unchanged.
std::vector<std::string> SplitWindowsCommandLine(std::string_view command_line);

// `arguments` with the first place where one of them holds `folder` naming it `name` instead:
// the package folder's field of the menu's command lines, for a program that knows the folder
// by another name. The other arguments, and the rest of that one, stay as they are.
std::vector<std::string> WithFolderRenamed(std::vector<std::string> arguments,
                                           const std::string& folder, const std::string& name);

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
