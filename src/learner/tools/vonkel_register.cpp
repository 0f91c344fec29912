// vonkel-register: prints the learner register for administrators and teachers, and checks,
// repairs, backs up and restores it for administrators.

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "learner/register_tool.h"
#include "platform/system_info.h"
#ifdef _WIN32
#include "platform/win32/win32_settings_path.h"
#include "platform/win32/win32_system_info.h"
using MachineSystemInfo = vonkel::platform::Win32SystemInfo;
#else
#include "platform/posix/posix_system_info.h"
using MachineSystemInfo = vonkel::platform::PosixSystemInfo;
#endif

namespace {

std::string SettingsFilePath() {
#ifdef _WIN32
  return vonkel::platform::Win32SettingsFilePath();
#else
  return VONKEL_SETTINGS_FILE;
#endif
}

// The report speaks the configuration's fixed language unless --lang says otherwise; the
// menu already tells of any wrong line, so the file's problems are not repeated here.
void AddConfiguredLanguage(std::vector<std::string>& args) {
  if (std::find(args.begin(), args.end(), "--lang") != args.end()) return;
  const std::string path = SettingsFilePath();
  if (path.empty()) return;
  using vonkel::app::LanguageSetting;
  const LanguageSetting language = vonkel::app::LoadSettingsFile(path).settings.language;
  if (language == LanguageSetting::kAfrikaans) args.insert(args.begin(), {"--lang", "af"});
  if (language == LanguageSetting::kEnglish) args.insert(args.begin(), {"--lang", "en"});
}

}  // namespace

int main(int argc, char** argv) {
  // Large registers print much faster without flushing through C's stdio.
  std::ios::sync_with_stdio(false);
  vonkel::platform::InstallSystemInfo(std::make_shared<MachineSystemInfo>());
  std::vector<std::string> args(argv + 1, argv + argc);
  AddConfiguredLanguage(args);
  return vonkel::learner::RunRegisterTool(args, std::cout, std::cerr, VONKEL_VERSION);
}
