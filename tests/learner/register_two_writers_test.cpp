// Two processes of ours registering learners and counting results in the same register at
// the same moment: with the register's lock neither loses the other's learners or counts.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "learner/register_test_support.h"
#include "learner/student_database.h"
#include "learner/student_record.h"

namespace vonkel::learner {
namespace {

namespace fs = std::filesystem;

constexpr int kWriters = 2;
constexpr int kLearnersPerWriter = 150;

// One writer's loop; its exit status counts the calls that failed or answered wrongly.
int WriterLoop(int writer) {
  int wrong = 0;
  for (int i = 0; i < kLearnersPerWriter; ++i) {
    const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
    if (RecordStudentResult(1, 1, name, "", "") == kNoStudentNumber) ++wrong;
    if (FindStudent(name, "", "") == kNoStudentNumber) ++wrong;
    if (RecordStudentResult(2, 3, "shared", "", "") == kNoStudentNumber) ++wrong;
  }
  return std::min(wrong, 100);
}

class RegisterTwoWritersTest : public testing::RegisterFolderTest {};

TEST_F(RegisterTwoWritersTest, NoLearnerAndNoCountIsLost) {
  fs::create_directories(documents());
  pid_t children[kWriters];
  for (int writer = 0; writer < kWriters; ++writer) {
    children[writer] = ::fork();
    ASSERT_GE(children[writer], 0) << "fork failed";
    if (children[writer] == 0) ::_exit(WriterLoop(writer));
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "calls that failed in one writer";
  }

  const testing::Bytes file = RegisterBytes().value();
  ASSERT_EQ(file.size() % record_layout::kRecordSize, 0u);
  std::map<std::string, int> records_per_name;
  std::int64_t shared_count = 0;
  for (std::size_t at = 0; at < file.size(); at += record_layout::kRecordSize) {
    const StudentRecord record(RecordBytes(file.data() + at, record_layout::kRecordSize));
    ++records_per_name[std::string(record.StudentName())];
    // Numbers follow the file order without a gap or a repeat.
    EXPECT_EQ(record.StudentNumber(), at / record_layout::kRecordSize + 1);
    if (record.StudentName() == "shared") shared_count = record.Count(2, 3);
  }
  int lost_learners = 0;
  int doubled_learners = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kLearnersPerWriter; ++i) {
      const int records = records_per_name["w" + std::to_string(writer) + "-" + std::to_string(i)];
      if (records == 0) ++lost_learners;
      if (records > 1) ++doubled_learners;
    }
  }
  EXPECT_EQ(lost_learners, 0);
  EXPECT_EQ(doubled_learners, 0);
  EXPECT_EQ(records_per_name["shared"], 1);
  EXPECT_EQ(kWriters * kLearnersPerWriter - shared_count, 0) << "lost counts of the shared learner";
  EXPECT_EQ(file.size() / record_layout::kRecordSize,
            static_cast<std::size_t>(kWriters * kLearnersPerWriter + 1));
}

}  // namespace
}  // namespace vonkel::learner
