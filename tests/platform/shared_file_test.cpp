/*
 * Checks which files OpenSharedFile agrees to open and what the file it returns can do, using real
 * files in a temporary folder. A table pairs something laid out at a path with a way of opening it
 * and the errno value expected; Make lays it out, and one parameterised test opens it and
 * compares. The other tests take a newly created file through locking, writing, reading, cutting
 * and closing, and, outside Windows, look at the permission bits of new files.
 */
#include "platform/shared_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "audio/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;
using Opening = SharedFile::Opening;

// kLink is a symbolic link to an ordinary file beside it; kSecondName is a hard link, so the file
// at the path has two names.
enum class AtPath { kNothing, kFile, kFolder, kLink, kSecondName, kPipe };

struct Case {
  const char* name;
  AtPath at_path;
  Opening opening;
  int error;  // what the open must give; 0 for a file kept open
};

// Lays out what the case puts at `path`; false when this system cannot make it.
bool Make(AtPath what, const audio_test::TempFolder& folder, const std::string& path) {
  std::error_code error;
  switch (what) {
    case AtPath::kNothing:
      return true;
    case AtPath::kFile:
      // Writes by name and not to `path`, so the caller's path has to be register.dat in this same
      // folder.
      folder.Write("register.dat", "record");
      return true;
    case AtPath::kFolder:
      return fs::create_directory(path, error);
    case AtPath::kLink:
      // The target exists and is an ordinary file, so a refused open is due to the link itself and
      // not to a missing target.
      fs::create_symlink(folder.Write("target.dat", "record"), path, error);
      return !error;
    case AtPath::kSecondName:
      fs::create_hard_link(folder.Write("first.dat", "record"), path, error);
      return !error;
    case AtPath::kPipe:
#ifdef _WIN32
      return false;
#else
      return ::mkfifo(path.c_str(), 0600) == 0;
#endif
  }
  return false;
}

class OpenSharedFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(OpenSharedFileTest, KeepsOnlyAnOrdinaryFileWithOneName) {
  audio_test::TempFolder folder;
  const std::string path = folder.PathOf("register.dat");
  // Links and pipes depend on the system and its rights, so a case that cannot be laid out is
  // skipped instead of failed.
  if (!Make(GetParam().at_path, folder, path)) GTEST_SKIP() << "this system cannot make it";
  // A pipe without a writer must not hold the open up.
  const SharedFileOpening opened = OpenSharedFile(path, GetParam().opening);
  EXPECT_EQ(opened.error, GetParam().error) << std::strerror(opened.error);
  // A file comes back exactly when the error is 0, so callers may test either one.
  EXPECT_EQ(opened.file != nullptr, GetParam().error == 0);
  if (GetParam().at_path == AtPath::kLink) {
    EXPECT_TRUE(fs::is_symlink(path));  // neither replaced nor followed
  }
}

// Creating needs a free name, so a link there gives EEXIST where reading or writing through it
// gives ELOOP. The lambda turns each case's name into part of the test's name, so names must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenSharedFileTest,
    ::testing::Values(Case{"NothingToRead", AtPath::kNothing, Opening::kRead, ENOENT},
                      Case{"NothingToWrite", AtPath::kNothing, Opening::kReadWrite, ENOENT},
                      Case{"NewShared", AtPath::kNothing, Opening::kCreateShared, 0},
                      Case{"NewPrivate", AtPath::kNothing, Opening::kCreatePrivate, 0},
                      Case{"FileRead", AtPath::kFile, Opening::kRead, 0},
                      Case{"FileReadUncached", AtPath::kFile, Opening::kReadUncached, 0},
                      Case{"FileReadOwn", AtPath::kFile, Opening::kReadOwn, 0},
                      Case{"FileWrite", AtPath::kFile, Opening::kReadWrite, 0},
                      Case{"FileNotNewShared", AtPath::kFile, Opening::kCreateShared, EEXIST},
                      Case{"FileNotNewPrivate", AtPath::kFile, Opening::kCreatePrivate, EEXIST},
                      Case{"FolderRead", AtPath::kFolder, Opening::kRead, EISDIR},
                      Case{"FolderWrite", AtPath::kFolder, Opening::kReadWrite, EISDIR},
                      Case{"LinkRead", AtPath::kLink, Opening::kRead, ELOOP},
                      Case{"LinkWrite", AtPath::kLink, Opening::kReadWrite, ELOOP},
                      Case{"LinkNotNew", AtPath::kLink, Opening::kCreateShared, EEXIST},
                      Case{"SecondNameRead", AtPath::kSecondName, Opening::kRead, EMLINK},
                      Case{"SecondNameWrite", AtPath::kSecondName, Opening::kReadWrite, EMLINK},
                      Case{"PipeRead", AtPath::kPipe, Opening::kRead, EINVAL},
                      Case{"PipeWrite", AtPath::kPipe, Opening::kReadWrite, EINVAL}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SharedFileTest, ReadsAndWritesAtOffsetsAndCutsBack) {
  audio_test::TempFolder folder;
  SharedFileOpening opened = OpenSharedFile(folder.PathOf("r.dat"), Opening::kCreateShared);
  ASSERT_NE(opened.file, nullptr) << std::strerror(opened.error);
  SharedFile& file = *opened.file;
  ASSERT_EQ(file.TakeLock(SharedFile::Lock::kExclusive), 0);
  const std::vector<std::uint8_t> record = {'a', 'b', 'c', 'd'};
  std::size_t count = 0;
  // Starts beyond the end of the empty file: 6 + 4 bytes make it 10 long.
  ASSERT_EQ(file.WriteAt(6, record, count), 0);
  EXPECT_EQ(count, 4u);
  std::uint64_t length = 0;
  ASSERT_EQ(file.Length(length), 0);
  EXPECT_EQ(length, 10u);  // the gap before offset 6 reads as zeros

  // Filled with 0xFF so that the zeros expected below can only come from the file. Eight bytes are
  // asked for at offset 4, but only 10 - 4 = 6 are left.
  std::vector<std::uint8_t> read(8, 0xFF);
  ASSERT_EQ(file.ReadAt(4, read, count), 0);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 'a', 'b', 'c', 'd'}));
  // Reading at the end succeeds with a count of 0; it is not an error.
  ASSERT_EQ(file.ReadAt(10, read, count), 0);
  EXPECT_EQ(count, 0u);  // the end

  ASSERT_EQ(file.Truncate(7), 0);
  ASSERT_EQ(file.Length(length), 0);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(file.Flush(), 0);
  EXPECT_EQ(file.Close(), 0);
  // Looked up by name after closing, apart from the length the open file reported.
  EXPECT_EQ(fs::file_size(folder.PathOf("r.dat")), 7u);
}

#ifndef _WIN32
// Every account writes a shared file, whatever the creator's umask; a private one only its owner.
TEST(SharedFileTest, NewFilesModesDoNotDependOnTheUmask) {
  audio_test::TempFolder folder;
  // The umask belongs to the whole process. 077 would cut a mode of 0666 down to 0600, so the
  // shared file shows whether its mode is set regardless.
  const mode_t before = ::umask(077);
  const SharedFileOpening shared = OpenSharedFile(folder.PathOf("s.dat"), Opening::kCreateShared);
  ::umask(022);
  const SharedFileOpening own = OpenSharedFile(folder.PathOf("p.dat"), Opening::kCreatePrivate);
  ::umask(before);
  // Checked only after the umask is restored, because a failed ASSERT leaves the test at once and
  // later tests would inherit the changed mask.
  ASSERT_NE(shared.file, nullptr);
  ASSERT_NE(own.file, nullptr);
  struct stat status {};
  ASSERT_EQ(::stat(folder.PathOf("s.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666u);
  ASSERT_EQ(::stat(folder.PathOf("p.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}
#endif

}  // namespace
}  // namespace vonkel::platform
