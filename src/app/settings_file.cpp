#include "app/settings_file.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/package_file.h"
#include "platform/package_path.h"

namespace vonkel::app {

ParsedSettings LoadSettingsFile(const std::string& path) {
  // Anything by that name counts: a folder there is a mistake to be told of, not a missing file.
  const std::optional<std::string> found =
      platform::FindPackageEntry(path, platform::EntryKind::kAny);
  if (!found) return {};
  const platform::PackageFile file = platform::ReadPackageFile(*found, kSettingsFileLimit);
  if (!file.read()) {
    ParsedSettings unread;
    std::string why = file.reason;
    if (file.status == platform::PackageFileStatus::kTooLarge) {
      why = "larger than " + std::to_string(kSettingsFileLimit / 1024) + " KiB";
    } else if (file.status == platform::PackageFileStatus::kNotAFile) {
      why = "not an ordinary file";
    }
    unread.problems.push_back(path + ": cannot be read (" + why +
                              "); the defaults are used for every setting");
    return unread;
  }
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  return ParseSettings(text, path);
}

Settings LoadSettingsTellingProblems(const std::string& path) {
  ParsedSettings parsed = LoadSettingsFile(path);
  for (const std::string& problem : parsed.problems) {
    std::fprintf(stderr, "vonkel: %s\n", problem.c_str());
  }
  return parsed.settings;
}

}  // namespace vonkel::app
