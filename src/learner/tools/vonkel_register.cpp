// vonkel-register: prints the learner register for administrators; never writes to it.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "learner/register_tool.h"
#include "platform/posix/posix_system_info.h"
#include "platform/system_info.h"

int main(int argc, char** argv) {
  vonkel::platform::InstallSystemInfo(std::make_shared<vonkel::platform::PosixSystemInfo>());
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vonkel::learner::RunRegisterTool(args, std::cout, std::cerr);
}
