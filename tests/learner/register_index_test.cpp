// The name screen's registration reads only what was appended since its last one: the index it
// keeps must follow what other programs (and other computers) did to the file meanwhile.

#include <gtest/gtest.h>

#include "learner/register_test_support.h"
#include "learner/student_database.h"

namespace vonkel::learner {
namespace {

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

}  // namespace
}  // namespace vonkel::learner
