#pragma once
// A system-information stand-in with an environment block and folders the test chooses.

#include <string>
#include <vector>

#include "platform/system_info.h"

namespace vonkel::testing {

struct FakeSystemInfo : platform::SystemInfo {
  std::vector<std::string> environment;
  std::string current_directory = "/tmp";
  std::string system_folder = "/var/lib/vonkel/";

  std::vector<std::string> EnvironmentBlock() const override { return environment; }
  std::string CurrentDirectory() const override { return current_directory; }
  std::string SystemFolder() const override { return system_folder; }
};

}  // namespace vonkel::testing
