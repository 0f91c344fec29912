// The register on a full disk: a write the disk cannot take leaves the file exactly as it was,
// and every learner already in it is still found and counted. The disk is a 64 KiB tmpfs.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "learner/register_test_support.h"
#include "learner/student_database.h"

namespace vonkel::learner {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::EncodeAll;
using testing::Fresh;
using testing::RecordFields;

// A 64 KiB tmpfs mounted over a fresh folder for the test's life.
class SmallDisk {
 public:
  SmallDisk() {
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=64k") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const fs::path& path() const { return folder_.path(); }

  // Writes a file of zeros until the disk takes no more.
  void Fill() const {
    std::ofstream filler(path() / "filler", std::ios::binary);
    const std::string page(4096, '\0');
    while (filler.write(page.data(), static_cast<std::streamsize>(page.size()))) {
    }
  }

 private:
  testing::TempFolder folder_;
  bool mounted_ = false;
  std::string error_;
};

class RegisterFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) {
      GTEST_SKIP() << "cannot mount a 64 KiB tmpfs to fill (" << disk_.error()
                   << "): needs root with the right to mount";
    }
    testing::InstallProfile(disk_.path());
    fs::create_directories(disk_.path() / "documents");
  }
  void TearDown() override { platform::InstallSystemInfo(nullptr); }

  fs::path register_path() const { return disk_.path() / "documents" / "gr01_students.dat"; }
  Bytes RegisterBytes() const { return testing::ReadFileBytes(register_path()).value_or(Bytes{}); }

  SmallDisk disk_;
};

TEST_F(RegisterFullDiskTest, AppendThatDoesNotFitChangesNothingAndOthersStillWork) {
  // New learners until the disk is full: the last append fits only in part.
  int registered = 0;
  Bytes before;
  for (int i = 1; i <= 1000; ++i) {
    before = RegisterBytes();
    const std::uint16_t number = RecordStudentResult(1, 1, "l" + std::to_string(i), "", "");
    if (number == kNoStudentNumber) break;
    ASSERT_EQ(number, i);
    registered = i;
  }
  ASSERT_GT(registered, 100) << "the disk filled before the register did";
  ASSERT_LT(registered, 1000) << "the disk never filled";
  EXPECT_EQ(RegisterBytes(), before) << "the failed append left bytes behind";

  for (const int i : {1, registered / 2, registered}) {
    EXPECT_EQ(FindStudent("l" + std::to_string(i), "", ""), i);
  }
  // Counting rewrites in place and needs no new space; the lookup of a newcomer says so.
  EXPECT_EQ(RecordStudentResult(4, 2, "l1", "", ""), registered);
  EXPECT_EQ(FindStudent("newcomer", "", ""), kNoStudentNumber);
  const Bytes counted = RegisterBytes();
  EXPECT_EQ(RecordStudentResult(1, 1, "newcomer", "", ""), kNoStudentNumber);
  EXPECT_EQ(RegisterBytes(), counted);
  EXPECT_EQ(Bytes(counted.begin(), counted.begin() + 372),
            testing::Encode(Fresh(1, "l1").Counted(4, 2)));
}

TEST_F(RegisterFullDiskTest, FailedAppendOverAnIncompleteRecordPutsItBack) {
  // Eleven records and 4 bytes fill the first page exactly; the full disk then gives a new
  // record room for the 4 bytes only.
  std::vector<RecordFields> records;
  for (int i = 1; i <= 11; ++i)
    records.push_back(Fresh(static_cast<std::uint16_t>(i), "l" + std::to_string(i)));
  const Bytes before = EncodeAll(records, Bytes{0xDE, 0xAD, 0xBE, 0xEF});
  testing::WriteFileBytes(register_path(), before);
  disk_.Fill();

  EXPECT_EQ(RecordStudentResult(1, 1, "newcomer", "", ""), kNoStudentNumber);
  EXPECT_EQ(RegisterBytes(), before);
  // The learners before the incomplete record are still there to find and count, and a visit
  // of a known learner counts nothing of its own.
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(FindStudent("l" + std::to_string(i), "", ""), i);
  EXPECT_EQ(RecordStudentResult(3, 5, "l11", "", ""), 11);
  records[10] = records[10].Counted(3, 5);
  EXPECT_EQ(RegisterBytes(), EncodeAll(records, Bytes{0xDE, 0xAD, 0xBE, 0xEF}));

  // With room again, the new learner's record covers the incomplete one.
  fs::remove(disk_.path() / "filler");
  EXPECT_EQ(RecordStudentResult(1, 1, "newcomer", "", ""), 12);
  records.push_back(Fresh(12, "newcomer"));
  EXPECT_EQ(RegisterBytes(), EncodeAll(records));
}

}  // namespace
}  // namespace vonkel::learner
