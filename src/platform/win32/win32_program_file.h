#pragma once
// The running program's own file name on Windows.

#include <string>

namespace vonkel::platform {

// The file name of the running executable without its folder, spelt as the system reports it
// (GetModuleFileNameA keeps the spelling the program was started with).
std::string ProgramFileName();

}  // namespace vonkel::platform
