#pragma once
// File names as the package uses them: names written with '\' between folders, matched
// without regard to letter case, as on the file systems the package was made for. Every
// look-up asks the file system once, on a watched thread (watched_call.h): on storage that
// stops answering, or once the program is asked to end, it gives up and finds nothing, as if
// the file were not there. Callers look a name up once and hand the path found down.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/watched_call.h"

namespace vonkel::platform {

// The separator between folder names on this system; every folder value ends with it.
inline constexpr char kPathSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);

// A package name such as "Sounds-afr\m2.wav" written with this system's separator.
std::string NativeName(std::string_view package_name);

// Appends the separator unless the text already ends with one.
std::string WithTrailingSeparator(std::string folder);

// ASCII-only lower-casing: 'A' to 'Z' become 'a' to 'z', every other byte is kept.
std::string AsciiLower(std::string_view text);

// The path of an existing file or folder that matches `path` when letter case is ignored,
// component by component (an exact match wins); components that match nothing are kept as
// given, so the result names the same thing `path` would on a case-blind file system. A
// look-up given up leaves the whole path as given.
std::string ResolveCase(const std::string& path);

// What a found path must name.
enum class EntryKind {
  kFile,    // an ordinary file (a link to one counts)
  kFolder,  // a folder (a link to one counts)
  kAny,     // anything by that name, also a dangling link
};

// The case-resolved path when `path` names an existing entry of that kind; nothing when
// there is none or the look-up was given up.
std::optional<std::string> FindPackageEntry(const std::string& path, EntryKind kind);
inline std::optional<std::string> FindPackageFile(const std::string& path) {
  return FindPackageEntry(path, EntryKind::kFile);
}

struct FolderEntry {
  std::string name;
  bool ordinary_file = false;  // links followed
  bool folder = false;         // links followed
  bool hidden = false;         // hidden from the user by this system's rule (hidden_file.h)
};

struct FolderListing {
  std::string folder;                // the folder's case-resolved path, ending with the separator
  std::vector<FolderEntry> entries;  // in the order the file system lists them
};

// The entries of the folder `folder` names case-blind; no entries when there is no such
// folder; nothing when the listing was given up.
std::optional<FolderListing> ListPackageFolder(const std::string& folder);

// Removes each path (a file; a folder is left alone); false when the removals were given up.
// A path the system refuses to remove is passed over: list again to see what is left.
bool RemovePackageFiles(std::vector<std::string> paths);

namespace package_path_detail {

// Called on the looking thread with each folder just before it is looked into: where a test
// makes the storage stall.
using FolderVisit = std::function<void(const std::string& folder)>;

// With a `group`, a look-up given up as stalled holds back the group's next ones until it ends.
std::optional<std::string> FindEntry(const std::string& path, EntryKind kind,
                                     std::chrono::milliseconds stall_limit, FolderVisit visit,
                                     StallGroup* group = nullptr);
std::optional<FolderListing> ListFolder(const std::string& folder,
                                        std::chrono::milliseconds stall_limit, FolderVisit visit,
                                        StallGroup* group = nullptr);

}  // namespace package_path_detail

}  // namespace vonkel::platform
