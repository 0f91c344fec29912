// Reading package files: only ordinary files, never past their limit, never waiting on a pipe
// or on storage that stalls, and giving up at once when the program is asked to end.

#include "platform/package_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "support/odd_package_files.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;
using testing::MakeSparseFile;

// Small enough to test both sides exactly: 1000 bytes pass and 1001 are over.
constexpr std::size_t kLimit = 1000;

// A temporary folder that belongs to one test and is deleted with its contents when the object
// goes.
class Folder {
 public:
  Folder() {
    // Random numbers in the name keep test processes that run at the same time out of each other's
    // folders.
    std::random_device seed;
    path_ = fs::temp_directory_path() /
            ("vonkel-package-file-" + std::to_string(seed()) + std::to_string(seed()));
    fs::create_directories(path_);
  }
  ~Folder() {
    // The overload with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Repeats a to z, so bytes lost or moved show up in a comparison: index 25 is 'z', 26 is 'a'
// again, and the last of 100 is 'v' (99 % 26 = 21).
std::string Filled(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What is at the path, made by `make`; the path itself is "entry".
struct Kind {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they get all
  // they need from the path.
  void (*make)(const fs::path& entry);
  PackageFileStatus whole_file;  // read with ReadPackageFile and kLimit
  PackageFileStatus start;       // read with ReadPackageFileStart and kLimit
};

// GoogleTest finds this by its name and prints the kind readably instead of as raw bytes.
void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.name;
}

// The two readers differ only for files over the limit: at 1001 bytes the whole-file reader
// refuses, while the start reader succeeds with the first 1000. For everything that is not an
// ordinary file they agree.
const Kind kKinds[] = {
    {"Ordinary", [](const fs::path& e) { Write(e, Filled(100)); }, PackageFileStatus::kRead,
     PackageFileStatus::kRead},
    {"Empty", [](const fs::path& e) { Write(e, ""); }, PackageFileStatus::kRead,
     PackageFileStatus::kRead},
    {"AtTheLimit", [](const fs::path& e) { Write(e, Filled(kLimit)); }, PackageFileStatus::kRead,
     PackageFileStatus::kRead},
    {"OneByteOver", [](const fs::path& e) { Write(e, Filled(kLimit + 1)); },
     PackageFileStatus::kTooLarge, PackageFileStatus::kRead},
    {"SparseGibibyte", [](const fs::path& e) { MakeSparseFile(e, std::uintmax_t{1} << 30); },
     PackageFileStatus::kTooLarge, PackageFileStatus::kRead},
    {"Folder", [](const fs::path& e) { fs::create_directory(e); }, PackageFileStatus::kNotAFile,
     PackageFileStatus::kNotAFile},
    {"Missing", [](const fs::path&) {}, PackageFileStatus::kMissing, PackageFileStatus::kMissing},
#ifndef _WIN32
    {"Pipe", [](const fs::path& e) { ASSERT_TRUE(testing::MakeFifo(e)); },
     PackageFileStatus::kNotAFile, PackageFileStatus::kNotAFile},
    {"Socket",
     [](const fs::path& e) {
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       // A socket's path has a small fixed space, and the strict comparison keeps room for the
       // closing zero.
       ASSERT_LT(e.string().size(), sizeof address.sun_path);
       // copy() adds no closing zero; it comes from the address having been zeroed above.
       e.string().copy(address.sun_path, sizeof address.sun_path - 1);
       // Binding is what creates the entry in the folder; nobody needs to listen on it.
       ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       ::close(fd);  // the socket's name stays in the folder
     },
     PackageFileStatus::kNotAFile, PackageFileStatus::kNotAFile},
    // Links are never followed, whatever they lead to: one planted in a folder other accounts
    // can write to would read their choice of file with the reader's rights.
    {"LinkToDevice", [](const fs::path& e) { fs::create_symlink("/dev/zero", e); },
     PackageFileStatus::kMissing, PackageFileStatus::kMissing},
    {"LinkToPipe",
     [](const fs::path& e) {
       ASSERT_TRUE(testing::MakeFifo(e.string() + ".pipe"));
       fs::create_symlink(e.string() + ".pipe", e);
     },
     PackageFileStatus::kMissing, PackageFileStatus::kMissing},
    {"LinkToOrdinary",
     [](const fs::path& e) {
       // The target is ordinary and well under the limit, so only the link itself can be the cause
       // of the refusal.
       Write(e.string() + ".real", Filled(10));
       fs::create_symlink(e.string() + ".real", e);
     },
     PackageFileStatus::kMissing, PackageFileStatus::kMissing},
    {"HardLinked",
     [](const fs::path& e) {
       // The file now has two names, the one thing that sets it apart from an ordinary file of ten
       // bytes.
       Write(e.string() + ".other-name", Filled(10));
       fs::create_hard_link(e.string() + ".other-name", e);
     },
     PackageFileStatus::kNotAFile, PackageFileStatus::kNotAFile},

    {"DanglingLink", [](const fs::path& e) { fs::create_symlink(e.string() + ".gone", e); },
     PackageFileStatus::kMissing, PackageFileStatus::kMissing},
#endif
};

// Each test gets a new fixture and so an empty folder, which leaves the name "entry" free for
// every kind.
class PackageFileKindTest : public ::testing::TestWithParam<Kind> {
 protected:
  Folder folder_;
};

TEST_P(PackageFileKindTest, WholeFileIsReadOnlyFromAnOrdinaryFileWithinItsLimit) {
  const Kind& kind = GetParam();
  const fs::path entry = folder_ / "entry";
  kind.make(entry);
  // An ASSERT inside `make` returns only from that lambda, so the test has to stop here itself
  // when the entry could not be made.
  if (HasFatalFailure()) return;
  const PackageFile file = ReadPackageFile(entry.string(), kLimit);
  EXPECT_EQ(file.status, kind.whole_file) << file.reason;
  if (file.read()) {
    // The expected bytes are read back from the disk by another route, so the table needs no copy
    // of the contents.
    std::ifstream in(entry, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), expected);
  } else {
    // A refused file yields no partial bytes, and the reason says why.
    EXPECT_TRUE(file.bytes.empty());
    EXPECT_FALSE(file.reason.empty());
  }
}

TEST_P(PackageFileKindTest, StartIsReadOnlyFromAnOrdinaryFileAndNeverPastItsCount) {
  const Kind& kind = GetParam();
  const fs::path entry = folder_ / "entry";
  kind.make(entry);
  if (HasFatalFailure()) return;
  const PackageFile file = ReadPackageFileStart(entry.string(), kLimit);
  EXPECT_EQ(file.status, kind.start) << file.reason;
  if (file.read()) {
    const auto size = static_cast<std::size_t>(fs::file_size(entry));
    // The smaller of the two: 100 bytes for the ordinary file, 0 for the empty one, and 1000 for
    // both the file of 1001 and the sparse gibibyte.
    EXPECT_EQ(file.bytes.size(), std::min(size, kLimit));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PackageFileKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param.name);
                         });

// Missing and unreadable files do not count as damaged, though neither gives any bytes.
TEST(PackageFileTest, DamagedMeansOfTheWrongKindTooLargeOrGivenUp) {
  for (const auto& [status, damaged] : {std::pair{PackageFileStatus::kRead, false},
                                        {PackageFileStatus::kMissing, false},
                                        {PackageFileStatus::kUnreadable, false},
                                        {PackageFileStatus::kNotAFile, true},
                                        {PackageFileStatus::kTooLarge, true},
                                        {PackageFileStatus::kGivenUp, true}}) {
    const PackageFile file{status, {}, {}};
    EXPECT_EQ(file.damaged(), damaged) << static_cast<int>(status);
  }
}

// A system read that blocks until the test lets it go, as a read from a hung share does.
class StalledRead {
 public:
  // Good for one read only, since a promise can be set just once. The returned function uses this
  // object's members, so the object must outlive the read, even one that was given up.
  package_file_detail::SystemRead Read() {
    return [this](const package_file_detail::Progress& progress) {
      // Reports progress once and then never again, so a watcher sees a read that began and then
      // stalled.
      progress();
      started_.set_value();
      release_.get_future().wait();
      PackageFile file{PackageFileStatus::kRead, {1, 2, 3}, {}};
      finished_.set_value();
      return file;
    };
  }
  // A promise hands out its future only once, so tests call this once and keep the result.
  std::future<void> started() { return started_.get_future(); }
  // Lets the read end and waits until it has.
  void Release() {
    release_.set_value();
    // Without this wait a test could destroy the promises while a read that was given up is still
    // using them.
    finished_.get_future().wait();
  }

 private:
  std::promise<void> started_, release_, finished_;
};

// Nothing releases the read before RunWatched() returns, so only the limit of one millisecond can
// end the wait. The three bytes it would have given must not appear.
TEST(PackageFileTest, ReadThatMakesNoProgressIsGivenUp) {
  StalledRead stalled;
  const PackageFile file =
      package_file_detail::RunWatched(stalled.Read(), std::chrono::milliseconds(1));
  EXPECT_EQ(file.status, PackageFileStatus::kGivenUp);
  EXPECT_TRUE(file.bytes.empty());
  // The read is still blocked although its caller has gone on; it has to end before `stalled` is
  // destroyed.
  stalled.Release();
}

TEST(PackageFileTest, ReadUnderWayGivesUpWhenTheProgramIsAskedToEnd) {
  StalledRead stalled;
  std::future<void> started = stalled.started();
  // As a signal watcher would: from another thread, once the read is under way.
  std::thread ending([&started] {
    // The request must come after the read has begun, because one made earlier has no effect on
    // it.
    started.wait();
    GiveUpWatchedCalls();
  });
  // With a limit of an hour, only the request from the other thread can end this call in the time
  // a test takes.
  const PackageFile file = package_file_detail::RunWatched(stalled.Read(), std::chrono::hours(1));
  ending.join();
  EXPECT_EQ(file.status, PackageFileStatus::kGivenUp);
  stalled.Release();
}

TEST(PackageFileTest, ReadThatEndsInTimeKeepsItsResult) {
  StalledRead stalled;
  std::future<void> started = stalled.started();
  std::thread release([&] {
    started.wait();
    stalled.Release();
  });
  const PackageFile file = package_file_detail::RunWatched(stalled.Read(), std::chrono::hours(1));
  // The thread uses `stalled` and `started`, so it is joined before the checks and before either
  // is destroyed.
  release.join();
  EXPECT_EQ(file.status, PackageFileStatus::kRead);
  EXPECT_EQ(file.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

// A request made while nothing is being read is not remembered: the read that follows it succeeds
// as usual.
TEST(PackageFileTest, GivingUpConcernsOnlyReadsUnderWay) {
  Folder folder;
  Write(folder / "cue.wav", "RIFF");
  GiveUpWatchedCalls();
  const PackageFile file = ReadPackageFile((folder / "cue.wav").string(), kLimit);
  EXPECT_EQ(file.status, PackageFileStatus::kRead);
  EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), "RIFF");
}

}  // namespace
}  // namespace vonkel::platform
