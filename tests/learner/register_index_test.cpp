// The name screen's registration reads only what was appended since its last one: the index it
// keeps must follow what other programs (and other computers) did to the file meanwhile.

#include "learner/register_index.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <functional>

#include "learner/register_test_support.h"
#include "learner/student_database.h"

namespace vonkel::learner {
namespace {

namespace fs = std::filesystem;
using testing::Encode;
using testing::EncodeAll;
using testing::Fresh;

class RegisterIndexTest : public testing::RegisterFolderTest {
 protected:
  std::uint16_t Register(const std::string& name) {
    const RegisterAnswer answer = RegisterLearnerAt(register_path().string(), name);
    EXPECT_TRUE(answer.ok) << answer.problem;
    return answer.number;
  }
};

TEST_F(RegisterIndexTest, RecordsAppendedByAnotherProgramAreSeenAndNumberedAfter) {
  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}));
  EXPECT_EQ(Register("anna"), 1);
  // Another computer appends two learners, one of them with a name we register next.
  std::vector<testing::RecordFields> records{Fresh(1, "anna"), Fresh(2, "bob"), Fresh(7, "carl"),
                                             Fresh(8, "dora")};
  WriteRegister(EncodeAll(records));
  EXPECT_EQ(Register("carl"), 7);
  EXPECT_EQ(Register("emma"), 9);
  records.push_back(Fresh(9, "emma"));
  EXPECT_EQ(RegisterBytes(), EncodeAll(records));
}

TEST_F(RegisterIndexTest, ARegisterReplacedByAnotherOfTheSameLengthIsReadAnew) {
  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}));
  EXPECT_EQ(Register("bob"), 2);
  // A backup restored over it: the same length, other learners and numbers.
  WriteRegister(EncodeAll({Fresh(5, "bob"), Fresh(6, "anna")}));
  EXPECT_EQ(Register("bob"), 5);
  EXPECT_EQ(Register("anna"), 6);
  EXPECT_EQ(Register("carl"), 7);
  EXPECT_EQ(RegisterBytes(), EncodeAll({Fresh(5, "bob"), Fresh(6, "anna"), Fresh(7, "carl")}));
}

TEST_F(RegisterIndexTest, ARecordRewrittenUnderTheIndexIsNotTakenForTheName) {
  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob"), Fresh(3, "carl")}));
  EXPECT_EQ(Register("anna"), 1);
  // The first record now names someone else; the last one is unchanged.
  WriteRegister(EncodeAll({Fresh(1, "zoe"), Fresh(2, "bob"), Fresh(3, "carl")}));
  EXPECT_EQ(Register("anna"), 4);
  EXPECT_EQ(RegisterBytes(),
            EncodeAll({Fresh(1, "zoe"), Fresh(2, "bob"), Fresh(3, "carl"), Fresh(4, "anna")}));
}

TEST_F(RegisterIndexTest, AnIncompleteRecordLeftAtTheEndIsCoveredByTheNextLearner) {
  testing::Bytes bytes = EncodeAll({Fresh(1, "anna")}, testing::Bytes{1, 2, 3});
  WriteRegister(bytes);
  EXPECT_EQ(Register("anna"), 1);
  EXPECT_EQ(Register("bob"), 2);
  EXPECT_EQ(RegisterBytes(), EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}));
}

// The index's copy in a private folder, and each test's "new process": the indexes of this one
// forgotten, so that the next registration starts from the copy alone.
class RegisterIndexCopyTest : public RegisterIndexTest {
 protected:
  static constexpr std::uint64_t kRecord = 372;
  static constexpr int kLearners = 2000;

  void SetUp() override {
    RegisterIndexTest::SetUp();
    fs::permissions(private_.path(), fs::perms::owner_all, fs::perm_options::replace);
    RegisterIndex::KeepFilesIn(private_.path().string());
    RegisterIndex::ForgetAll();
    for (int i = 1; i <= kLearners; ++i) {
      records_.push_back(Fresh(static_cast<std::uint16_t>(i), "learner" + std::to_string(i)));
    }
    WriteRegister(EncodeAll(records_));
  }
  void TearDown() override {
    RegisterIndex::ForgetAll();
    RegisterIndex::KeepFilesIn("");
    RegisterIndexTest::TearDown();
  }

  fs::path copy() const { return RegisterIndex::FileFor(register_path().string()); }
  std::uint64_t register_size() const { return records_.size() * kRecord; }

  // Runs `step` as the first registration of a new process: the bytes it read from the register.
  std::uint64_t InNewProcess(const std::function<void()>& step) {
    RegisterIndex::ForgetAll();
    const std::uint64_t before = BytesReadFromRegisters();
    step();
    return BytesReadFromRegisters() - before;
  }
  std::uint16_t LookUp(const std::string& name) {
    const RegisterAnswer answer = LookUpStudent(register_path().string(), name, "", "");
    EXPECT_TRUE(answer.ok) << answer.problem;
    return answer.number;
  }
  // Another computer appends a learner.
  void AppendElsewhere(const std::string& name) {
    records_.push_back(Fresh(static_cast<std::uint16_t>(records_.size() + 1), name));
    WriteRegister(EncodeAll(records_));
  }

  testing::TempFolder private_;
  std::vector<testing::RecordFields> records_;
};

TEST_F(RegisterIndexCopyTest, ANewProcessReadsOnlyWhatWasAppendedSinceTheCopy) {
  EXPECT_GE(InNewProcess([&] { EXPECT_EQ(Register("learner7"), 7); }), register_size());
  ASSERT_TRUE(fs::is_regular_file(copy()));
  AppendElsewhere("zara");
  AppendElsewhere("yusuf");
  // The check of the last record covered, the two appended, the one found: a few records.
  EXPECT_LE(InNewProcess([&] { EXPECT_EQ(Register("learner1500"), 1500); }), 8 * kRecord);
  EXPECT_LE(InNewProcess([&] { EXPECT_EQ(Register("yusuf"), kLearners + 2); }), 8 * kRecord);
  EXPECT_LE(InNewProcess([&] { EXPECT_EQ(Register("newcomer"), kLearners + 3); }), 8 * kRecord);
  EXPECT_LE(InNewProcess([&] { EXPECT_EQ(LookUp("learner3"), 3); }), 8 * kRecord);
  EXPECT_LE(InNewProcess([&] { EXPECT_EQ(LookUp("nobody"), kNoStudentNumber); }), 8 * kRecord);
  records_.push_back(Fresh(kLearners + 3, "newcomer"));
  EXPECT_EQ(RegisterBytes(), EncodeAll(records_));
}

TEST_F(RegisterIndexCopyTest, ADamagedOrMismatchingCopyIsIgnoredAndMadeAnew) {
  struct Case {
    const char* what;
    std::function<void(testing::Bytes& copy)> damage;
  };
  const std::vector<Case> cases = {
      {"cut short", [](testing::Bytes& bytes) { bytes.resize(bytes.size() / 2); }},
      {"empty", [](testing::Bytes& bytes) { bytes.clear(); }},
      {"one byte changed among the names",
       [](testing::Bytes& bytes) { bytes[bytes.size() / 2] ^= 0x01; }},
      {"another version", [](testing::Bytes& bytes) { bytes[4] += 1; }},
      {"garbage appended", [](testing::Bytes& bytes) { bytes.push_back(0); }},
  };
  Register("learner1");
  const testing::Bytes good = testing::ReadFileBytes(copy()).value();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    testing::Bytes bytes = good;
    test.damage(bytes);
    testing::WriteFileBytes(copy(), bytes);
    EXPECT_GE(InNewProcess([&] { EXPECT_EQ(Register("learner1999"), 1999); }), register_size());
    EXPECT_LE(InNewProcess([&] { EXPECT_EQ(LookUp("learner2"), 2); }), 8 * kRecord);
  }
}

TEST_F(RegisterIndexCopyTest, ACopyThatNoLongerDescribesTheRegisterIsNotBelieved) {
  Register("learner1");
  // A backup restored over it: the same length, the learners in another order and numbering.
  std::vector<testing::RecordFields> restored;
  for (int i = 1; i <= kLearners; ++i) {
    restored.push_back(
        Fresh(static_cast<std::uint16_t>(i), "learner" + std::to_string(kLearners + 1 - i)));
  }
  WriteRegister(EncodeAll(restored));
  EXPECT_GE(InNewProcess([&] { EXPECT_EQ(LookUp("learner1"), kLearners); }), register_size());
  // The copy of another register, put where this one's belongs.
  testing::TempFolder other;
  const fs::path other_register = other.path() / "gr01_students.dat";
  testing::WriteFileBytes(other_register, EncodeAll({Fresh(1, "learner5")}));
  ASSERT_TRUE(LookUpStudent(other_register.string(), "learner5", "", "").ok);
  fs::remove(copy());
  fs::copy_file(RegisterIndex::FileFor(other_register.string()), copy());
  EXPECT_GE(InNewProcess([&] { EXPECT_EQ(LookUp("learner5"), kLearners - 4); }), register_size());
}

// Links and owners as POSIX systems have them; the Windows copy lies in the user's own
// %LOCALAPPDATA%, and the register file's tests cover its refusal of reparse points.
#ifndef _WIN32
TEST_F(RegisterIndexCopyTest, ALinkPlantedAsTheCopyIsNotFollowed) {
  Register("learner1");
  const fs::path planted = private_.path() / "planted";
  fs::rename(copy(), planted);
  const testing::Bytes planted_bytes = testing::ReadFileBytes(planted).value();
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "second hard link");
    std::error_code ignored;
    fs::remove(copy(), ignored);
    if (symbolic) {
      fs::create_symlink(planted, copy());
    } else {
      fs::create_hard_link(planted, copy());
    }
    // Read whole, as without a copy; the link itself is replaced, its target left alone.
    EXPECT_GE(InNewProcess([&] { EXPECT_EQ(Register("learner9"), 9); }), register_size());
    EXPECT_EQ(testing::ReadFileBytes(planted), planted_bytes);
    EXPECT_FALSE(fs::is_symlink(copy()));
    EXPECT_EQ(fs::hard_link_count(planted), 1u);
  }
}

TEST_F(RegisterIndexCopyTest, AnotherAccountsCopyIsNotBelieved) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the copy to another account needs root";
  Register("learner1");
  ASSERT_EQ(::chown(copy().c_str(), 65534, 65534), 0);
  EXPECT_GE(InNewProcess([&] { EXPECT_EQ(Register("learner9"), 9); }), register_size());
  // Made anew, as this account's own.
  EXPECT_LE(InNewProcess([&] { EXPECT_EQ(LookUp("learner2"), 2); }), 8 * kRecord);
}
#endif

}  // namespace
}  // namespace vonkel::learner
