/*
 * Turns the package's backslash-separated, case-blind names into paths that open on this system.
 * ResolveCase converts the separators first, then walks the path from left to right and has
 * MatchEntry find the real spelling of each component inside the part resolved so far. FileExists
 * asks its question of that result. No look-up is remembered, so a later call sees the folders as
 * they are then, and a file system error is taken as no match.
 */
#include "app/file_names.h"

#include <filesystem>
#include <system_error>

namespace vonkel::app {
namespace fs = std::filesystem;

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
  if (!ends_with_separator) folder += kPathSeparator;
  return folder;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

namespace {

// The entry of `folder` whose name equals `name` ignoring ASCII case, or `name` itself.
std::string MatchEntry(const std::string& folder, const std::string& name) {
  std::error_code error;
  // With nothing resolved yet the path is relative, so its first component is looked up in the
  // current directory.
  const fs::path folder_path = folder.empty() ? fs::path(".") : fs::path(folder);
  // The exact spelling is tried first: it saves listing the folder, and it decides when two
  // entries differ only in letter case.
  if (fs::exists(folder_path / name, error)) return name;
  const std::string wanted = AsciiLower(name);
  // A folder that cannot be opened sets `error`, which skips the loop and gives `name` back as it
  // came.
  for (fs::directory_iterator it(folder_path, error), end; !error && it != end;
       it.increment(error)) {
    std::string candidate = it->path().filename().string();
    if (AsciiLower(candidate) == wanted) return candidate;
  }
  return name;
}

}  // namespace

std::string ResolveCase(const std::string& path) {
  std::string native = NativeName(path);
  std::string resolved;
  size_t start = 0;
  // A leading separator is copied before the walk, so that the first component is looked up in the
  // root and not in the current directory.
  if (!native.empty() && native.front() == kPathSeparator) {
    resolved = std::string(1, kPathSeparator);
    start = 1;
  }
  // Each pass takes one component. "a/b/" gives "a", "b" and an empty last one at start 4, which
  // adds nothing, so the closing separator survives; `start` then becomes 5 and the loop ends.
  while (start <= native.size()) {
    size_t end = native.find(kPathSeparator, start);
    if (end == std::string::npos) end = native.size();
    std::string component = native.substr(start, end - start);
    // Directory listings leave out "." and "..", and doubled separators give empty components, so
    // these pass through without a look-up.
    if (!component.empty() && component != "." && component != "..") {
      component = MatchEntry(resolved, component);
    }
    resolved += component;
    if (end < native.size()) resolved += kPathSeparator;
    start = end + 1;
  }
  return resolved;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(ResolveCase(path), error);
}

}  // namespace vonkel::app
