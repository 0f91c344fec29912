#include "learner/documents_folder.h"

#include <mutex>
#include <utility>

#include "platform/package_path.h"
#include "platform/shared_folder.h"

namespace vonkel::learner {

namespace {
constexpr std::string_view kProfileKey = "allusersprofile=";
constexpr size_t kMaxProfileLength = 1000;

std::mutex configured_mutex;
std::string& Configured() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetConfiguredDocumentsFolder(std::string folder) {
  std::lock_guard lock(configured_mutex);
  Configured() = std::move(folder);
}

std::string GetDocumentsFolder() {
  return GetDocumentsFolder(platform::CurrentSystemInfo());
}

std::string GetDocumentsFolder(const platform::SystemInfo& system) {
  std::string configured;
  {
    std::lock_guard lock(configured_mutex);
    configured = Configured();
  }
  if (!configured.empty()) {
    configured = platform::WithTrailingSeparator(configured);
    if (!platform::FindPackageEntry(configured, platform::EntryKind::kFolder)) {
      platform::MakeSharedFolder(configured);
    }
    return configured;
  }
  // The first entry that contains the key anywhere wins, also one whose name merely ends
  // in it; its value is taken lower-cased, as the shared register has always been found.
  std::string candidate;
  for (const std::string& entry : system.EnvironmentBlock()) {
    const std::string lower = platform::AsciiLower(entry);
    const size_t at = lower.find(kProfileKey);
    if (at != std::string::npos) {
      candidate = lower.substr(at + kProfileKey.size(), kMaxProfileLength);
      break;
    }
  }
  if (candidate.empty()) return platform::WithTrailingSeparator(system.SystemFolder());

  const std::string documents =
      platform::WithTrailingSeparator(candidate) + "documents" + platform::kPathSeparator;
  if (!platform::FindPackageEntry(documents, platform::EntryKind::kFolder)) {
    // One level only: the profile folder itself must already exist. Made for every account,
    // whatever the umask of the first one to start the menu.
    if (!platform::MakeSharedFolder(platform::ResolveCase(documents))) {
      return platform::WithTrailingSeparator(system.CurrentDirectory());
    }
  }
  return documents;
}

}  // namespace vonkel::learner
