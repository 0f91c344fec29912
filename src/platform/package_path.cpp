/*
 * Turns names as the package spells them into paths that exist on this system, and lists or
 * removes what they name. Each operation runs as a watched call: a lambda that owns copies of its
 * arguments, in which a Looker resolves a path one component at a time, reporting progress and the
 * place it touches next. That place is shared with the watcher, and the package's own calls pass
 * PackageStorage() as their group. When a call is given up, the caller's result keeps the value it
 * had before.
 */
#include "platform/package_path.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/hidden_file.h"
#include "platform/watched_call.h"

namespace vonkel::platform {
namespace fs = std::filesystem;

// Both kinds of separator are mapped, so where the separator is '/', "a\b/c" becomes "a/b/c".
std::string NativeName(std::string_view package_name) {
  std::string name(package_name);
  for (char& c : name) {
    if (c == '\\' || c == '/') c = kPathSeparator;
  }
  return name;
}

std::string WithTrailingSeparator(std::string folder) {
  // Windows also takes '/' between folder names, so a folder ending in it is left as it is.
  const bool ends_with_separator =
      !folder.empty() && (folder.back() == kPathSeparator || folder.back() == '/');
  // An empty text becomes the separator alone, which names the root; a caller whose empty folder
  // means something else must test for it first, as ListNow does.
  if (!ends_with_separator) folder += kPathSeparator;
  return folder;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Compared by range rather than by locale, so the bytes of a multi-byte UTF-8 letter pass
    // through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

namespace {

using package_path_detail::FolderVisit;

// Runs on the looking thread: `visit` before each folder is looked into, `progress` after
// each answer the file system gives.
class Looker {
 public:
  Looker(const FolderVisit& visit, const Progress& progress, CallPlace* place = nullptr)
      : visit_(visit), progress_(progress), place_(place) {}

  void Visit(const std::string& folder) const {
    At(folder);
    // An empty FolderVisit is allowed, and calling one would throw.
    if (visit_) visit_(folder);
    progress_();
  }
  void Answered() const { progress_(); }
  // Tells the watcher which path is touched next: where a stall would hold back later calls.
  void At(const std::string& path) const {
    if (place_ != nullptr) place_->Set(path);
  }

  // The entry of `folder` whose name equals `name` ignoring ASCII case, or `name` itself.
  std::string MatchEntry(const std::string& folder, const std::string& name) const {
    Visit(folder);
    std::error_code error;
    // An empty folder is the start of a relative path, so its first component is looked up in the
    // current folder.
    const fs::path folder_path = folder.empty() ? fs::path(".") : fs::path(folder);
    At((folder_path / name).string());
    // Asked first because it spares the listing, and because it decides between entries that
    // differ only in case.
    if (fs::exists(folder_path / name, error)) return name;
    At(folder_path.string());
    const std::string wanted = AsciiLower(name);
    // An error on opening or stepping ends the scan, and the name then comes back as given, just
    // as when nothing matches.
    for (fs::directory_iterator it(folder_path, error), end; !error && it != end;
         it.increment(error)) {
      Answered();
      std::string candidate = it->path().filename().string();
      if (AsciiLower(candidate) == wanted) return candidate;
    }
    return name;
  }

  // Each component is looked up in the part already resolved. With '/' as separator,
  // "Sounds\M2.WAV" first matches "Sounds" in the current folder, say as "sounds", and then
  // "M2.WAV" in "sounds/", giving "sounds/m2.wav".
  std::string ResolveCase(const std::string& path) const {
    const std::string native = NativeName(path);
    std::string resolved;
    size_t start = 0;
    if (!native.empty() && native.front() == kPathSeparator) {
      resolved = std::string(1, kPathSeparator);
      start = 1;
    }
    while (start <= native.size()) {
      size_t end = native.find(kPathSeparator, start);
      if (end == std::string::npos) end = native.size();
      std::string component = native.substr(start, end - start);
      // Empty components (doubled or trailing separators), "." and ".." are copied without a
      // look-up, as they name no entry to match.
      if (!component.empty() && component != "." && component != "..") {
        component = MatchEntry(resolved, component);
      }
      resolved += component;
      if (end < native.size()) resolved += kPathSeparator;
      start = end + 1;
    }
    return resolved;
  }

 private:
  // Both are borrowed and must outlive the Looker.
  const FolderVisit& visit_;
  const Progress& progress_;
  CallPlace* const place_;
};

bool IsOfKind(const std::string& path, EntryKind kind) {
  std::error_code error;
  switch (kind) {
    case EntryKind::kFile:
      return fs::is_regular_file(path, error);
    case EntryKind::kFolder:
      return fs::is_directory(path, error);
    case EntryKind::kAny:
      return fs::exists(fs::symlink_status(path, error));
  }
  return false;
}

FolderListing ListNow(const Looker& looker, const std::string& folder) {
  FolderListing listing;
  listing.folder = looker.ResolveCase(folder);
  // An empty folder stays empty: with a separator added, the root would be listed instead.
  if (!listing.folder.empty()) listing.folder = WithTrailingSeparator(listing.folder);
  looker.Visit(listing.folder);
  std::error_code error;
  for (fs::directory_iterator it(listing.folder, error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from `error`, so that one entry that cannot be examined gets false flags and does
    // not end the listing.
    std::error_code ignored;
    listing.entries.push_back({it->path().filename().string(), it->is_regular_file(ignored),
                               it->is_directory(ignored), IsHiddenFile(it->path())});
    looker.Answered();
  }
  return listing;
}

}  // namespace

namespace package_path_detail {

std::optional<std::string> FindEntry(const std::string& path, EntryKind kind,
                                     std::chrono::milliseconds stall_limit, FolderVisit visit,
                                     StallGroup* group) {
  std::optional<std::string> found;
  auto place = std::make_shared<CallPlace>(path);
  RunWatched<std::optional<std::string>>(
      [path, kind, visit = std::move(visit), place](const Progress& progress) {
        const Looker looker(visit, progress, place.get());
        std::string resolved = looker.ResolveCase(path);
        // ResolveCase also returns a path when components matched nothing, so only the check of
        // its kind tells whether the entry exists.
        looker.At(resolved);
        return IsOfKind(resolved, kind) ? std::optional(std::move(resolved)) : std::nullopt;
      },
      stall_limit, found, group, place);
  return found;
}

std::optional<FolderListing> ListFolder(const std::string& folder,
                                        std::chrono::milliseconds stall_limit, FolderVisit visit,
                                        StallGroup* group) {
  std::optional<FolderListing> listing;
  auto place = std::make_shared<CallPlace>(folder);
  RunWatched<std::optional<FolderListing>>(
      [folder, visit = std::move(visit), place](const Progress& progress) {
        // Wrapped even when it has no entries, so that an empty optional can only mean the call
        // was given up.
        return std::optional(ListNow(Looker(visit, progress, place.get()), folder));
      },
      stall_limit, listing, group, place);
  return listing;
}

}  // namespace package_path_detail

std::string ResolveCase(const std::string& path) {
  std::string resolved = NativeName(path);
  auto place = std::make_shared<CallPlace>(path);
  RunWatched<std::string>(
      [path, place](const Progress& progress) {
        // The empty visit is a temporary the Looker refers to; it lives to the end of this
        // expression, so the Looker must not be kept longer.
        return Looker({}, progress, place.get()).ResolveCase(path);
      },
      kStalledCallLimit, resolved, &PackageStorage(), place);
  return resolved;
}

std::optional<std::string> FindPackageEntry(const std::string& path, EntryKind kind) {
  return package_path_detail::FindEntry(path, kind, kStalledCallLimit, {}, &PackageStorage());
}

std::optional<FolderListing> ListPackageFolder(const std::string& folder) {
  return package_path_detail::ListFolder(folder, kStalledCallLimit, {}, &PackageStorage());
}

bool RemovePackageFiles(std::vector<std::string> paths) {
  // Must come before the lambda below, which moves `paths` away.
  auto place = std::make_shared<CallPlace>(paths.empty() ? std::string() : paths.front());
  const WatchedEnd end = RunWatchedCall(
      [paths = std::move(paths), place](const Progress& progress) {
        for (const std::string& path : paths) {
          place->Set(path);
          std::error_code error;
          // fs::remove would also delete an empty folder, hence the check; it follows links, so a
          // link to a folder stays too.
          if (!fs::is_directory(path, error)) fs::remove(path, error);
          progress();
        }
      },
      kStalledCallLimit, &PackageStorage(), place);
  return end == WatchedEnd::kFinished;
}

}  // namespace vonkel::platform
