#pragma once
// What the process launcher needs to start Windows programs through Wine: finding Wine, the
// names Wine gives this system's files, a small script that hands a program its argument text
// exactly, and recognising every process of one start.

#include <string>
#include <vector>

#include "platform/windows_program.h"

namespace vonkel::platform {

// Where Debian puts the wine command, for when it is not in PATH.
inline const std::vector<std::string> kUsualWinePlaces{"/usr/bin/wine", "/usr/lib/wine/wine64",
                                                       "/usr/lib/wine/wine"};

// The wine command: "wine" in PATH, else the first of `usual_places` that is a program; empty
// when none is found.
std::string FindWine(const std::vector<std::string>& usual_places);

// The drives of the Wine prefix in use (WINEPREFIX, else ~/.wine). A prefix not made yet gets
// the drives Wine makes for a new one.
std::vector<WineDrive> WinePrefixDrives();

// The Windows name of an absolute path of this system in the prefix in use (a closing slash
// is kept), as "winepath -w" gives it.
std::string WindowsNameOf(const std::string& path);

// Wine gives a program started from here its arguments quoted again in its own way, so a
// program is started through this script run by Wine's script host, which hands the program
// its argument text unchanged and waits for it. Arguments: the program's Windows name and the
// argument text. Its exit code is the program's.
inline constexpr const char* kExactStartScript =
    "var given = WScript.Arguments;\r\n"
    "var shell = WScript.CreateObject(\"WScript.Shell\");\r\n"
    "WScript.Quit(shell.Run('\"' + given(0) + '\" ' + given(1), 1, true));\r\n";

// The environment variable that marks every process of one start: Windows programs pass their
// environment on to the programs they start, and Wine gives it to their processes here.
inline constexpr const char* kStartMarkVariable = "VONKEL_WINE_START";

// True while a process whose environment holds `mark` (a "NAME=value" entry) runs, other than
// the prefix's own services (programs in the Windows folder) and wineserver, which Wine keeps
// for the prefix and ends later on its own.
bool MarkedProgramRuns(const std::string& mark);

}  // namespace vonkel::platform
