// vonkel-register: prints the learner register for administrators and teachers, and checks,
// repairs, backs up and restores it for administrators.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "learner/register_tool.h"
#include "platform/system_info.h"
#ifdef _WIN32
#include "platform/win32/win32_system_info.h"
using MachineSystemInfo = vonkel::platform::Win32SystemInfo;
#else
#include "platform/posix/posix_system_info.h"
using MachineSystemInfo = vonkel::platform::PosixSystemInfo;
#endif

int main(int argc, char** argv) {
  // Large registers print much faster without flushing through C's stdio.
  std::ios::sync_with_stdio(false);
  vonkel::platform::InstallSystemInfo(std::make_shared<MachineSystemInfo>());
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vonkel::learner::RunRegisterTool(args, std::cout, std::cerr, VONKEL_VERSION);
}
