#pragma once
// Paths in expectations, in the form in which this system's file system tells names apart.

#include <string>

#include "platform/package_path.h"

namespace vonkel::testing {

// `path` with this system's separators and, where the file system ignores letter case
// (Windows), in lower case: two paths that give the same text here name the same file. Where
// case is ignored, a found path keeps the letter case it was asked with.
inline std::string AsTheFileSystemCompares(const std::string& path) {
#ifdef _WIN32
  return platform::AsciiLower(platform::NativeName(path));
#else
  return platform::NativeName(path);
#endif
}

}  // namespace vonkel::testing
