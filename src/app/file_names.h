#pragma once
// File names as the package uses them: names written with '\' between folders, matched
// without regard to letter case, as on the file systems the package was made for.

#include <string>
#include <string_view>

namespace vonkel::app {

// The separator between folder names on this system; every folder value ends with it.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A package name such as "Sounds-afr\m2.wav" written with this system's separator.
std::string NativeName(std::string_view package_name);

// Appends the separator unless the text already ends with one.
std::string WithTrailingSeparator(std::string folder);

// The path of an existing file or folder that matches `path` when letter case is ignored,
// component by component (an exact match wins); components that match nothing are kept as
// given, so the result names the same thing `path` would on a case-blind file system.
std::string ResolveCase(const std::string& path);

// True when the path (case-blind) names an existing ordinary file; a folder does not count.
bool FileExists(const std::string& path);

// ASCII-only lower-casing: 'A' to 'Z' become 'a' to 'z', every other byte is kept.
std::string AsciiLower(std::string_view text);

}  // namespace vonkel::app
