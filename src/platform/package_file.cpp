#include "platform/package_file.h"

#include <algorithm>
#include <utility>

#include "platform/package_file_system.h"

namespace vonkel::platform {
namespace package_file_detail {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

PackageFile Failure(PackageFileStatus status, std::string reason) {
  return {status, {}, std::move(reason)};
}

}  // namespace

PackageFile RunWatched(SystemRead read, std::chrono::milliseconds stall_limit, StallGroup* group,
                       const std::string& path) {
  PackageFile file;
  // A read that stalls holds back the reads of its whole folder: they are on the same storage.
  const std::size_t slash = path.find_last_of("/\\");
  auto place =
      std::make_shared<CallPlace>(slash == std::string::npos ? path : path.substr(0, slash + 1));
  const WatchedEnd end = platform::RunWatched(std::move(read), stall_limit, file, group, place);
  if (end != WatchedEnd::kFinished) return Failure(PackageFileStatus::kGivenUp, GivenUpReason(end));
  return file;
}

PackageFile ReadOrdinaryFile(const std::string& path, std::size_t max_bytes, bool whole_file,
                             const Progress& progress) {
  SystemFile file;
  std::string reason;
  if (const PackageFileStatus status = file.Open(path, reason);
      status != PackageFileStatus::kRead) {
    return Failure(status, std::move(reason));
  }
  if (whole_file && file.size() > max_bytes)
    return Failure(PackageFileStatus::kTooLarge, "too large");
  progress();
  // One byte past the limit shows a file that grew beyond it after its size was taken.
  const std::size_t wanted = whole_file ? max_bytes + 1 : max_bytes;
  std::vector<std::uint8_t> bytes;
  // The extra byte lets the end be seen without growing the buffer: for a file of 100 bytes, 101
  // are reserved, the first read gets 100, and the next asks for 1 and gets 0.
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.size() + 1, wanted)));
  while (bytes.size() < wanted) {
    const std::size_t before = bytes.size();
    // Reads stay within what was reserved for the file's size, so a small file keeps a small
    // buffer; only a file that grew while being read needs more.
    const std::size_t room = bytes.capacity() > before ? bytes.capacity() - before : kChunkSize;
    bytes.resize(before + std::min({kChunkSize, wanted - before, room}));
    const std::int64_t got = file.Read(std::span(bytes).subspan(before), reason);
    if (got < 0) return Failure(PackageFileStatus::kUnreadable, std::move(reason));
    bytes.resize(before + static_cast<std::size_t>(got));
    progress();
    if (got == 0) break;
  }
  // Reached by a file that grew after the size check above.
  if (whole_file && bytes.size() > max_bytes)
    return Failure(PackageFileStatus::kTooLarge, "too large");
  return {PackageFileStatus::kRead, std::move(bytes), {}};
}

}  // namespace package_file_detail

PackageFile ReadPackageFile(const std::string& path, std::size_t limit) {
  return package_file_detail::RunWatched(
      [path, limit](const package_file_detail::Progress& progress) {
        return package_file_detail::ReadOrdinaryFile(path, limit, true, progress);
      },
      kStalledCallLimit, &PackageStorage(), path);
}

PackageFile ReadPackageFileStart(const std::string& path, std::size_t count) {
  return package_file_detail::RunWatched(
      [path, count](const package_file_detail::Progress& progress) {
        return package_file_detail::ReadOrdinaryFile(path, count, false, progress);
      },
      kStalledCallLimit, &PackageStorage(), path);
}

}  // namespace vonkel::platform
