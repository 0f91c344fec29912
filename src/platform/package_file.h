#pragma once
// Reading a file of the package: a cue, a music track, a picture, the display setting. A
// package folder may hold anything under those names, so only an ordinary file is read (a
// folder, pipe, socket or device is never opened for reading), never past a size that no real
// file of its kind reaches, and on a watched thread (watched_call.h): a read that stalls (a
// hung network share) or that is under way when the program is asked to end is given up, not
// waited for.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/watched_call.h"

namespace vonkel::platform {

inline constexpr std::size_t kMebibyte = 1024 * 1024;
// Far above any real file of its kind; anything larger counts as damaged.
inline constexpr std::size_t kSoundFileLimit = 16 * kMebibyte;    // cues and MIDI tracks
inline constexpr std::size_t kPictureFileLimit = 32 * kMebibyte;  // JPEG pictures
inline constexpr std::int64_t kPicturePixelLimit = 40'000'000;    // declared width x height
inline constexpr std::size_t kSettingsLineLimit = 4 * 1024;       // displaysettings.txt's line

enum class PackageFileStatus {
  kRead,
  kMissing,     // nothing by that name, or it cannot be opened (the reason says why)
  kNotAFile,    // a folder, pipe, socket or device
  kTooLarge,    // over the limit of its kind
  kUnreadable,  // opened, but a read failed
  kGivenUp,     // the read stalled, or the program is ending
};

struct PackageFile {
  PackageFileStatus status = PackageFileStatus::kMissing;
  std::vector<std::uint8_t> bytes;
  std::string reason;  // why it was not read, for error texts and logs

  bool read() const { return status == PackageFileStatus::kRead; }
  // Something of the wrong kind, too large, or not answering: its readers take it as a file
  // with damaged contents, never as a reason to wait.
  bool damaged() const {
    return status == PackageFileStatus::kNotAFile || status == PackageFileStatus::kTooLarge ||
           status == PackageFileStatus::kGivenUp;
  }
};

// The whole file, when it is an ordinary file of at most `limit` bytes.
PackageFile ReadPackageFile(const std::string& path, std::size_t limit);

// The first `count` bytes of an ordinary file (fewer when it is shorter), for a file of which
// only the start matters; the rest is never read.
PackageFile ReadPackageFileStart(const std::string& path, std::size_t count);

namespace package_file_detail {

using platform::Progress;  // called by a system read after the open and after every chunk
using SystemRead = std::function<PackageFile(const Progress& progress)>;

// Runs `read` watched (RunWatched): kGivenUp, with the reason, when it makes no progress for
// `stall_limit` or when GiveUpWatchedCalls is called, or at once while a call of `group` is
// hung in the folder of `path`. A read given up runs on to its end unobserved; its memory is
// freed then.
PackageFile RunWatched(SystemRead read, std::chrono::milliseconds stall_limit,
                       StallGroup* group = nullptr, const std::string& path = {});

// Reads `path` when it is an ordinary file, at most `max_bytes` of it. With `whole_file`, a
// file larger than that is kTooLarge.
PackageFile ReadOrdinaryFile(const std::string& path, std::size_t max_bytes, bool whole_file,
                             const Progress& progress);

}  // namespace package_file_detail

}  // namespace vonkel::platform
