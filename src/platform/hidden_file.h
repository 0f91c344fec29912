#pragma once
// Whether the system counts a file as hidden from its user: such files are never picked up as
// content, for example as a music track.

#include <filesystem>

namespace vonkel::platform {

// On POSIX systems a name that starts with a dot; on Windows the hidden or the system attribute.
bool IsHiddenFile(const std::filesystem::path& path);

}  // namespace vonkel::platform
