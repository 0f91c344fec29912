/*
 * Calls FindStudent and RecordStudentResult on real register files and checks both the number
 * returned and the exact bytes left behind. A table of cases drives the general rules:
 * RegisterCaseTest writes the starting register, performs the steps in order and compares the file
 * afterwards. The separate tests cover what a table of whole records cannot express, such as byte
 * offsets, foreign bytes, file names, large files and files that cannot be written. The answer
 * 65535 stands for no match or a failed call throughout.
 */
#include "learner/student_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "learner/register_test_support.h"

namespace vonkel::learner {
namespace {

using testing::Bytes;
using testing::Encode;
using testing::EncodeAll;
using testing::Fresh;
using testing::RecordFields;
namespace fs = std::filesystem;

// Exactly as long as the name field. The second constant is one character too long and is built
// from this one, so it must stay below it.
const std::string kName35(35, 'x');
const std::string kName36 = kName35 + "y";

class StudentDatabaseTest : public testing::RegisterFolderTest {};

// One call and the answer it must give.
struct Step {
  bool record = false;  // RecordStudentResult, else FindStudent
  int activity = 0;
  int column = 0;
  std::string name;
  std::string second;
  std::string third;
  // The number the call returns. Zero is a real answer here, reached when numbering wraps around.
  std::uint16_t expected = 0;
};

// The expected number comes before the two further keys so that calls with empty keys can leave
// them out.
Step Find(std::string name, std::uint16_t expected, std::string second = "",
          std::string third = "") {
  return {false, 0, 0, std::move(name), std::move(second), std::move(third), expected};
}

Step Record(int activity, int column, std::string name, std::uint16_t expected,
            std::string second = "", std::string third = "") {
  return {true, activity, column, std::move(name), std::move(second), std::move(third), expected};
}

// A register before the calls (none: no file), the calls, and the register after them.
struct RegisterCase {
  const char* label;
  // No value means the file does not exist, while an empty list writes a file without records; the
  // two are separate cases.
  std::optional<std::vector<RecordFields>> before;
  Bytes tail;  // bytes after the whole records
  std::vector<Step> steps;
  // No value demands that the file still does not exist after the steps.
  std::optional<std::vector<RecordFields>> after;
  bool tail_kept = true;  // false when an appended record covers the tail
};

// A new learner gets the number of the file's last record plus one, whatever the largest is: after
// 40 and 5 comes 6. Updating a known learner counts in every matching record but returns the
// number of the file's last record, so with anna 3 and bob 5 recording for anna returns 5. A
// lookup returns the number of the last match.
std::vector<RegisterCase> RegisterCases() {
  const RecordFields anna1 = Fresh(1, "anna");
  const RecordFields bob2 = Fresh(2, "bob");
  const RecordFields anna3 = Fresh(3, "anna");
  const RecordFields anna9 = Fresh(9, "anna", 5, 2);
  // The next learner gets 65535, the same value as the answer for no match, and the one after that
  // wraps in 16 bits to 0.
  const RecordFields last65534 = Fresh(65534, "piet");
  // Shorter than a record, so it counts as a fragment. After two records it fills bytes 744 to
  // 843, and a third record written at 744 covers it completely.
  const Bytes hundred(100, 0xAB);
  // Over-long keys are stored cut but searched uncut. A name of 36 characters therefore never
  // equals its stored 35, and recording it twice appends two records instead of counting in one.
  // Activities run from 1 to 12 and columns from 1 to 5; anything outside returns 65535 and leaves
  // the file, or its absence, as it was.
  return {
      {"NoFileLookupCreatesNothing", std::nullopt, {}, {Find("anna", 65535)}, std::nullopt},
      {"NoFileRecordCreatesNumberOne",
       std::nullopt,
       {},
       {Record(1, 1, "anna", 1), Find("anna", 1)},
       std::vector{anna1}},
      {"EmptyFile",
       std::vector<RecordFields>{},
       {},
       {Find("anna", 65535), Record(1, 1, "anna", 1)},
       std::vector{anna1}},
      {"NumberFollowsLastRecordNotLargest",
       std::vector{Fresh(1, "a"), Fresh(2, "b"), Fresh(7, "c")},
       {},
       {Record(1, 1, "anna", 8)},
       std::vector{Fresh(1, "a"), Fresh(2, "b"), Fresh(7, "c"), Fresh(8, "anna")}},
      {"NumberFollowsLastEvenWhenSmaller",
       std::vector{Fresh(40, "a"), Fresh(5, "b")},
       {},
       {Record(3, 2, "anna", 6)},
       std::vector{Fresh(40, "a"), Fresh(5, "b"), Fresh(6, "anna", 3, 2)}},
      {"LastMatchWinsAndEveryMatchIsUpdated",
       std::vector{anna3, anna9},
       {},
       {Find("anna", 9), Record(2, 4, "anna", 9)},
       std::vector{anna3.Counted(2, 4), anna9.Counted(2, 4)}},
      {"UpdateReturnsNumberOfFilesLastRecord",
       std::vector{anna3, Fresh(5, "bob")},
       {},
       {Record(2, 4, "anna", 5)},
       std::vector{anna3.Counted(2, 4), Fresh(5, "bob")}},
      {"RepeatedResultsAddUp",
       std::vector{anna1},
       {},
       {Record(12, 5, "anna", 1), Record(12, 5, "anna", 1), Record(12, 3, "anna", 1)},
       std::vector{anna1.Counted(12, 5).Counted(12, 5).Counted(12, 3)}},
      {"KeysAreCaseSensitive",
       std::vector{anna1},
       {},
       {Find("Anna", 65535), Record(1, 1, "Anna", 2)},
       std::vector{anna1, Fresh(2, "Anna")}},
      {"KeysAreNotTrimmed",
       std::vector{anna1},
       {},
       {Find("anna ", 65535), Find(" anna", 65535), Find("ann", 65535)},
       std::vector{anna1}},
      {"SecondAndThirdKeysTakePart",
       std::vector{anna1, Fresh(2, "anna", 1, 1, "k2", "k3")},
       {},
       {Find("anna", 1), Find("anna", 2, "k2", "k3"), Find("anna", 65535, "k2"),
        Record(4, 1, "anna", 2, "k2", "k3")},
       std::vector{anna1, Fresh(2, "anna", 1, 1, "k2", "k3").Counted(4, 1)}},
      {"LongNameIsStoredCutAndNeverFound",
       std::vector<RecordFields>{},
       {},
       {Record(1, 1, kName36, 1), Find(kName36, 65535), Record(1, 1, kName36, 2), Find(kName35, 2)},
       std::vector{Fresh(1, kName35), Fresh(2, kName35)}},
      {"LongSecondAndThirdKeysAreStoredCut",
       std::vector<RecordFields>{},
       {},
       {Record(6, 3, "anna", 1, std::string(41, 's'), "abcde"),
        Find("anna", 1, std::string(40, 's'), "abcd")},
       std::vector{Fresh(1, "anna", 6, 3, std::string(40, 's'), "abcd")}},
      // A failed append of an older program left part of a record: the whole records before it
      // are found and counted as usual, and it stays until a new learner's record covers it.
      {"IncompleteRecordHidesNoWholeRecord",
       std::vector{anna1, bob2},
       hundred,
       {Find("anna", 1), Find("bob", 2), Find("zoe", 65535), Record(3, 5, "anna", 2),
        Record(3, 5, "anna", 2)},
       std::vector{anna1.Counted(3, 5).Counted(3, 5), bob2}},
      {"NewLearnerCoversAnIncompleteRecord",
       std::vector{anna1, bob2},
       hundred,
       {Record(1, 1, "zoe", 3), Find("zoe", 3), Record(1, 1, "piet", 4)},
       std::vector{anna1, bob2, Fresh(3, "zoe"), Fresh(4, "piet")},
       false},
      {"IncompleteFirstRecord",
       std::vector<RecordFields>{},
       hundred,
       {Find("anna", 65535), Record(2, 2, "anna", 1), Find("anna", 1)},
       std::vector{Fresh(1, "anna", 2, 2)},
       false},
      {"NumberAfter65534Is65535ThenZero",
       std::vector{last65534},
       {},
       {Record(1, 1, "anna", 65535), Find("anna", 65535), Record(1, 1, "bob", 0), Find("bob", 0)},
       std::vector{last65534, Fresh(65535, "anna"), Fresh(0, "bob")}},
      {"ActivityOrColumnOutOfRangeChangesNothing",
       std::vector{anna1},
       {},
       {Record(0, 1, "anna", 65535), Record(13, 1, "anna", 65535), Record(1, 0, "anna", 65535),
        Record(1, 6, "anna", 65535), Record(-1, 3, "zoe", 65535)},
       std::vector{anna1}},
      {"ActivityOrColumnOutOfRangeCreatesNothing",
       std::nullopt,
       {},
       {Record(0, 1, "anna", 65535), Record(1, 6, "anna", 65535)},
       std::nullopt},
  };
}

class RegisterCaseTest : public StudentDatabaseTest,
                         public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterCaseTest, GivesTheAnswersAndLeavesTheExpectedBytes) {
  const RegisterCase& c = GetParam();
  // Without a starting register nothing is written, so the first step meets a missing file.
  if (c.before) WriteRegister(EncodeAll(*c.before, c.tail));
  // The steps share one file and build on each other, so their order is part of the case.
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const std::uint16_t answer =
        step.record
            ? RecordStudentResult(step.activity, step.column, step.name, step.second, step.third)
            : FindStudent(step.name, step.second, step.third);
    EXPECT_EQ(answer, step.expected);
  }
  if (c.after) {
    // Comparing the whole file also catches records that were added, moved or changed without
    // being asked for.
    EXPECT_EQ(RegisterBytes(), EncodeAll(*c.after, c.tail_kept ? c.tail : Bytes{}));
  } else {
    EXPECT_FALSE(fs::exists(register_path()));
  }
}

// The labels become test names, so they must be unique and made of letters, digits or underscores
// only.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterCaseTest, ::testing::ValuesIn(RegisterCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// The first learner's record, with every byte written out from the layout by hand.
TEST_F(StudentDatabaseTest, FirstRecordIsByteExact) {
  ASSERT_EQ(RecordStudentResult(1, 1, "anna", "", ""), 1);
  // Starts from zeros, so the length bytes of the empty second and third keys, the unused name
  // characters and the remaining counters are checked as zero too.
  Bytes expected(372, 0);
  expected[0] = 1;  // StudentNumber 1, little-endian
  expected[2] = 4;  // name length
  std::memcpy(&expected[3], "anna", 4);
  // Each activity has a block of 24 bytes starting at 60 + 24 * k, which gives 84 for the first
  // and 348 for the twelfth. Its last column is 1 even before any result is counted.
  for (int k = 1; k <= 12; ++k) expected[60 + 24 * k] = 1;  // LastColumn
  // A counter lies 4 * column bytes into its block, so this one is at 84 + 4, with its lowest byte
  // first.
  expected[88] = 1;                                         // activity 1, column 1
  EXPECT_EQ(RegisterBytes(), expected);
}

TEST_F(StudentDatabaseTest, CounterAndLastColumnOffsetsOfTheLastBlock) {
  ASSERT_EQ(RecordStudentResult(12, 5, "anna", "", ""), 1);
  const Bytes file = RegisterBytes().value();
  ASSERT_EQ(file.size(), 372u);
  EXPECT_EQ(file[348], 5);  // LastColumn of activity 12
  // Activity 12, column 5 is at 348 + 4 * 5 = 368, the last four bytes of the record.
  EXPECT_EQ(Bytes(file.begin() + 368, file.end()), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(file[88], 0);  // activity 1 got nothing
  // The last column of the untouched first activity keeps its starting value 1.
  EXPECT_EQ(file[84], 1);
}

TEST_F(StudentDatabaseTest, InPlaceUpdateKeepsBytesItDoesNotOwn) {
  // Another program may leave bytes after the keys and in the padding; only the counted
  // column's counter and LastColumn change, and a full counter wraps like a 32-bit integer.
  Bytes record = Encode(Fresh(4, "anna"));
  record[2 + 1 + 4] = 'Z';                          // after the name's characters
  record[38 + 1 + 10] = 0x7E;                       // inside the empty second key
  record[60 + 24 * 2 + 1] = 0x55;                   // padding of block 2
  // Works out to 60 + 48 + 12 = 120. The four bytes set below are the largest signed 32-bit value,
  // lowest byte first.
  const std::size_t counter = 60 + 24 * 2 + 4 * 3;  // activity 2, column 3
  record[counter] = 0xFF;
  record[counter + 1] = 0xFF;
  record[counter + 2] = 0xFF;
  record[counter + 3] = 0x7F;  // 2147483647
  WriteRegister(record);

  ASSERT_EQ(RecordStudentResult(2, 3, "anna", "", ""), 4);

  // Copied from the damaged input, so the stray bytes set above are expected to survive. An update
  // that rewrote the record from its decoded fields could lose them.
  Bytes expected = record;
  expected[60 + 24 * 2] = 3;
  expected[counter] = 0x00;
  expected[counter + 1] = 0x00;
  expected[counter + 2] = 0x00;
  expected[counter + 3] = 0x80;  // -2147483648
  EXPECT_EQ(RegisterBytes(), expected);
}

TEST_F(StudentDatabaseTest, OverlongStoredLengthIsReadAsTheFieldsWidth) {
  // A damaged length byte (200 in a 35-character field) cannot hold more than the field.
  Bytes record = Encode(Fresh(6, kName35));
  record[2] = 200;
  WriteRegister(record);
  EXPECT_EQ(FindStudent(kName35, "", ""), 6);
  // The length is limited to 35 on reading, so the stored name has 35 characters and a longer one
  // cannot be equal to it.
  EXPECT_EQ(FindStudent(kName36, "", ""), 65535);
}

TEST_F(StudentDatabaseTest, FileNameIsMatchedWithoutLetterCase) {
  fs::create_directories(documents());
  // Where file names are case-sensitive, opening the usual lower-case name would miss this file,
  // so it has to be found by comparing the names in the folder.
  const fs::path odd_case = documents() / "GR01_Students.DAT";
  testing::WriteFileBytes(odd_case, Encode(Fresh(3, "anna")));

  EXPECT_EQ(FindStudent("anna", "", ""), 3);
  EXPECT_EQ(RecordStudentResult(1, 2, "anna", "", ""), 3);

  EXPECT_EQ(testing::ReadFileBytes(odd_case), Encode(Fresh(3, "anna").Counted(1, 2)));
  // No second file under the usual name: the folder holds only the one written above.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(documents())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"GR01_Students.DAT"});
}

TEST_F(StudentDatabaseTest, EveryCallFindsTheFileAnew) {
  EXPECT_EQ(FindStudent("anna", "", ""), 65535);
  WriteRegister(Encode(Fresh(12, "anna")));  // another program registers anna
  EXPECT_EQ(FindStudent("anna", "", ""), 12);

  // A different shared folder between two calls is used at once.
  testing::TempFolder other;
  // Switches the profile in the middle of the test: a path remembered from the earlier calls would
  // give 12 in the next lookup instead of 65535.
  UseProfile(other.path());
  EXPECT_EQ(FindStudent("anna", "", ""), 65535);
  EXPECT_EQ(RecordStudentResult(1, 1, "anna", "", ""), 1);
  EXPECT_EQ(testing::ReadFileBytes(other.path() / "documents" / "gr01_students.dat"),
            Encode(Fresh(1, "anna")));
  // The first register must be untouched by the record just made in the other folder.
  EXPECT_EQ(RegisterBytes(), Encode(Fresh(12, "anna")));
}

TEST_F(StudentDatabaseTest, LargeRegisterIsScannedRecordByRecordAcrossReadBlocks) {
  // Many read blocks, matches at the edges of blocks of 128 KiB and of 1 MiB, and a trailing
  // fragment: every matching record is updated and the fragment is left alone.
  constexpr int kRecords = 6000;
  // Indices from 0. A block of 128 KiB holds 352 whole records of 372 bytes, so 351 and 352 lie on
  // either side of its edge; 1 MiB holds 2818, which gives 2817 and 2818. The other pairs sit at
  // twice those distances, and the first and last record are included.
  const std::vector<int> matching = {0, 351, 352, 703, 704, 2817, 2818, 5635, 5636, kRecords - 1};
  std::vector<RecordFields> records;
  for (int i = 1; i <= kRecords; ++i)
    records.push_back(Fresh(static_cast<std::uint16_t>(i), "l" + std::to_string(i)));
  // Index i holds number i + 1, so the last match, at index 5999, has number 6000, the answer
  // expected below.
  for (int i : matching) records[static_cast<std::size_t>(i)].name = "anna";
  WriteRegister(EncodeAll(records));
  EXPECT_EQ(FindStudent("anna", "", ""), kRecords);
  EXPECT_EQ(FindStudent("l2", "", ""), 2);

  // Writes the register again with five extra bytes, so the update has to count in ten records and
  // stop before the fragment.
  WriteRegister(EncodeAll(records, Bytes(5, 1)));
  EXPECT_EQ(RecordStudentResult(7, 2, "anna", "", ""), kRecords);
  std::vector<RecordFields> expected = records;
  for (int i : matching) {
    expected[static_cast<std::size_t>(i)] = expected[static_cast<std::size_t>(i)].Counted(7, 2);
  }
  EXPECT_EQ(RegisterBytes(), EncodeAll(expected, Bytes(5, 1)));
}

TEST_F(StudentDatabaseTest, RegisterPathThatIsAFolderFails) {
  fs::create_directories(register_path());
  EXPECT_EQ(FindStudent("anna", "", ""), 65535);
  EXPECT_EQ(RecordStudentResult(1, 1, "anna", "", ""), 65535);
  EXPECT_TRUE(fs::is_directory(register_path()));
  // A failed record must not leave a file inside the folder either.
  EXPECT_TRUE(fs::is_empty(register_path()));
}

// Makes the file read-only even for root where the file system allows it (the immutable
// attribute); undone at the end of the test.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& path) : path_(path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Permission bits do not stop root, so the attribute is tried only when the file still opens
    // for writing. It may be refused too, which is why callers ask OpensForWriting afterwards.
    if (OpensForWriting()) immutable_ = SetImmutable(true);
  }
  ~ReadOnlyFile() {
    // The attribute has to go first: while it is set, the system refuses to change the
    // permissions, and the file could not be deleted.
    if (immutable_) SetImmutable(false);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  }
  bool OpensForWriting() const {
    // Opens without creating or truncating, so asking the question leaves the content alone.
    const int descriptor = ::open(path_.string().c_str(), O_RDWR);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
  }

 private:
  bool SetImmutable([[maybe_unused]] bool on) {
#ifdef __linux__
    // Reading rights are enough to change the attributes, and while the file is immutable it could
    // not be opened for writing.
    const int descriptor = ::open(path_.c_str(), O_RDONLY);
    if (descriptor < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes one bit and keeps the file's other attributes. The write below is skipped when
    // reading them failed, since the value would then not be the file's own.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return ok;
#else
    return false;
#endif
  }

  fs::path path_;
  // Set only when this object added the attribute, so the destructor does not clear it otherwise.
  bool immutable_ = false;
};

TEST_F(StudentDatabaseTest, ReadOnlyRegisterGivesFailureAndStaysUnchanged) {
  const Bytes before = EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")});
  WriteRegister(before);
  {
    // Lives in an inner block so that the file is writable again before the final comparison, and
    // also when the test is skipped.
    ReadOnlyFile read_only(register_path());
    if (read_only.OpensForWriting()) {
      GTEST_SKIP() << "running with rights that write to a read-only file, and the file system "
                      "has no immutable attribute to stop them";
    }
    // Even a lookup fails here although anna is in the file. The two calls after it try the update
    // of a known learner and the append of a new one.
    EXPECT_EQ(FindStudent("anna", "", ""), 65535);
    EXPECT_EQ(RecordStudentResult(1, 1, "anna", "", ""), 65535);
    EXPECT_EQ(RecordStudentResult(1, 1, "zoe", "", ""), 65535);
  }
  EXPECT_EQ(RegisterBytes(), before);
}

}  // namespace
}  // namespace vonkel::learner
