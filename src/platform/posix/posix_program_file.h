#pragma once
// The running program's own file name on POSIX systems.

#include <string>

namespace vonkel::platform {

// The file name of the running executable without its folder ("vonkel" when the system
// cannot say).
std::string ProgramFileName();

}  // namespace vonkel::platform
