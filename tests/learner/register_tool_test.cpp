/*
 * Runs the register tool inside the test process on register files built byte by byte, and
 * compares its exit code, its output and its error text with expectations written out in full. A
 * fixture test writes a register into a temporary profile folder, runs the tool with a list of
 * arguments and reads what the run left behind. Without a --file argument the tool looks in that
 * same profile, so the default path can be tested too. The argument parser and the text
 * conversions are called directly at the end, without any file. A change in wording, column width
 * or exit code has to be made here as well.
 */
#include "learner/register_tool.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "learner/register_html.h"
#include "learner/register_report.h"
#include "learner/register_test_support.h"
#include "learner/register_text.h"
#include "platform/package_path.h"

namespace vonkel::learner {
namespace {

using testing::Bytes;
using testing::EncodeAll;
using testing::Fresh;
using testing::RecordFields;
namespace fs = std::filesystem;

// The two streams are kept apart so that a test can show that warnings and problems stay out of
// the table or CSV text, which may be piped on.
struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

// Takes the arguments without a program name. String streams stand in for the console, and because
// no process is started, a run without --file sees the profile folder that the fixture installed.
ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int exit_code = RunRegisterTool(args, out, err);
  return {exit_code, out.str(), err.str()};
}

// Each test starts with a new profile folder that has no register in it; a test that needs one
// must write it before it runs the tool.
class RegisterToolTest : public testing::RegisterFolderTest {
 protected:
  // Two learners: anna with a wide counter in activity 3; a name with a quote and a comma,
  // a backslash in the second key and an ANSI e-circumflex (0xEA) as third key.
  void WriteSample() {
    RecordFields anna = Fresh(1, "anna");
    // The counter is set directly instead of counting results one by one, so it can have five
    // digits: wide enough to show that the table pads by the number's width and keeps its columns
    // aligned.
    anna.last[3] = 2;
    anna.counts[3][2] = 12345;
    // The single result goes into activity 12, column 5, whose counter lies at 60 + 24 * 12 + 4 *
    // 5 = 368: the last four bytes of a 372-byte record. A reader with a wrong offset or record
    // length would miss it.
    RecordFields odd = Fresh(2, "o\"brien,x", 12, 5, "k\\2", "\xEA");
    WriteRegister(EncodeAll({anna, odd}));
  }
  // The path exactly as it is handed to --file, which the messages must repeat unchanged; the
  // default path is shown in lower case instead.
  std::string path() const { return register_path().string(); }
};

// The rows of a fresh learner whose one result is in activity 1. The fields are 10, 6 and then
// five times 7 characters wide, matching the headings "  Activity", "  Last" and "  Col 1".
constexpr const char* kUntouchedActivities2To12 =
    "         2     1      0      0      0      0      0\n"
    "         3     1      0      0      0      0      0\n"
    "         4     1      0      0      0      0      0\n"
    "         5     1      0      0      0      0      0\n"
    "         6     1      0      0      0      0      0\n"
    "         7     1      0      0      0      0      0\n"
    "         8     1      0      0      0      0      0\n"
    "         9     1      0      0      0      0      0\n"
    "        10     1      0      0      0      0      0\n"
    "        11     1      0      0      0      0      0\n"
    "        12     1      0      0      0      0      0\n";

TEST_F(RegisterToolTest, PrintsTheRegisterAsATable) {
  WriteSample();
  const ToolRun run = RunTool({"--file", path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // The second record starts at byte 1 * 372. Its keys are shown escaped between quotes: o"brien,x
  // gets a backslash before the quote, k\2 becomes k\\2, and the byte 0xEA becomes the two UTF-8
  // bytes C3 AA.
  EXPECT_EQ(
      run.out,
      "Register " + path() +
          ": 2 records\n"
          "\n"
          "Record 1 (byte offset 0): number 1, name \"anna\", second key \"\", third key \"\"\n"
          "  Activity  Last  Col 1  Col 2  Col 3  Col 4  Col 5\n"
          "         1     1      1      0      0      0      0\n"
          "         2     1      0      0      0      0      0\n"
          "         3     2      0  12345      0      0      0\n"
          "         4     1      0      0      0      0      0\n"
          "         5     1      0      0      0      0      0\n"
          "         6     1      0      0      0      0      0\n"
          "         7     1      0      0      0      0      0\n"
          "         8     1      0      0      0      0      0\n"
          "         9     1      0      0      0      0      0\n"
          "        10     1      0      0      0      0      0\n"
          "        11     1      0      0      0      0      0\n"
          "        12     1      0      0      0      0      0\n"
          "\n"
          "Record 2 (byte offset 372): number 2, name \"o\\\"brien,x\", second key "
          "\"k\\\\2\", third key \"\xC3\xAA\"\n"
          "  Activity  Last  Col 1  Col 2  Col 3  Col 4  Col 5\n"
          "         1     1      0      0      0      0      0\n"
          "         2     1      0      0      0      0      0\n"
          "         3     1      0      0      0      0      0\n"
          "         4     1      0      0      0      0      0\n"
          "         5     1      0      0      0      0      0\n"
          "         6     1      0      0      0      0      0\n"
          "         7     1      0      0      0      0      0\n"
          "         8     1      0      0      0      0      0\n"
          "         9     1      0      0      0      0      0\n"
          "        10     1      0      0      0      0      0\n"
          "        11     1      0      0      0      0      0\n"
          "        12     5      0      0      0      0      1\n");
}

// Five leading columns and six for each of the 12 activities make 77. The loop keeps the expected
// header short; the CSV test checks its beginning against literal text, so that a slip in this
// helper does not go unseen.
std::string CsvHeader() {
  std::string header = "Record in file,Learner number,Name,Second key,Third key";
  for (int k = 1; k <= 12; ++k) {
    header += ",Activity " + std::to_string(k) + " last column counted";
    for (int c = 1; c <= 5; ++c) {
      header += ",Activity " + std::to_string(k) + " results in column " + std::to_string(c);
    }
  }
  return header + "\n";
}

TEST_F(RegisterToolTest, PrintsTheRegisterAsCsv) {
  WriteSample();
  const ToolRun run = RunTool({"--csv", "--no-bom", "--file", path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(CsvHeader().starts_with(
      "Record in file,Learner number,Name,Second key,Third key,Activity 1 last column "
      "counted,Activity 1 results in column 1,Activity 1 results in column 2,"));
  // One activity's six cells with a closing comma, so that copies can be strung together. Activity
  // 12 ends the row and is therefore written out without that comma.
  const std::string untouched = "1,0,0,0,0,0,";
  // In row 1, one untouched activity (2) comes before anna's activity 3 and eight (4 to 11) after
  // it; in row 2 there are ten (2 to 11). The comma and quote in the name cause quoting with the
  // inner quote doubled, while the backslash in the second key is doubled as in the table.
  EXPECT_EQ(run.out, CsvHeader() + "1,1,anna,,,1,1,0,0,0,0," + untouched + "2,0,12345,0,0,0," +
                         untouched + untouched + untouched + untouched + untouched + untouched +
                         untouched + untouched + "1,0,0,0,0,0\n" +
                         "2,2,\"o\"\"brien,x\",k\\\\2,\xC3\xAA,1,0,0,0,0,0," + untouched +
                         untouched + untouched + untouched + untouched + untouched + untouched +
                         untouched + untouched + untouched + "5,0,0,0,0,1\n");
}

TEST_F(RegisterToolTest, CsvCellsThatASpreadsheetWouldRunAsFormulasStayText) {
  struct Case {
    const char* name;
    const char* cell;
  };
  // A leading =, +, - or @ gets an apostrophe in front, but one further on, as in a=b, does not.
  // The apostrophe comes inside the CSV quotes: =hyperlink("x") first becomes '=hyperlink("x"),
  // then is quoted with its own quotes doubled.
  const std::vector<Case> cases = {
      {"=hyperlink(\"x\")", "\"'=hyperlink(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@sum(a1)", "'@sum(a1)"},
      {"a=b", "a=b"},
      {"zo\xEB", "zo\xC3\xAB"},
  };
  std::vector<RecordFields> records;
  for (const Case& c : cases) {
    records.push_back(Fresh(static_cast<std::uint16_t>(records.size() + 1), c.name));
  }
  WriteRegister(EncodeAll(records));
  const ToolRun run = RunTool({"--csv", "--no-bom", "--file", path()});
  ASSERT_EQ(run.exit_code, 0);
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);  // header
  // The loop variable must stay a reference: the row number below is worked out from its address
  // within the vector, which a copy would not have. The records were numbered from 1 in the same
  // order, so position and learner number are equal.
  for (const Case& c : cases) {
    ASSERT_TRUE(std::getline(lines, line));
    const std::string row_start =
        std::to_string(&c - cases.data() + 1) + "," + std::to_string(&c - cases.data() + 1) + ",";
    // The one character more than the expected cell takes in the separator after it, so a cell
    // that merely begins with the expected text fails.
    EXPECT_EQ(line.substr(0, row_start.size() + std::string(c.cell).size() + 1),
              row_start + c.cell + ",")
        << c.name;
  }
}

TEST_F(RegisterToolTest, ByteOrderMarkOnlyWhenAsked) {
  WriteRegister(EncodeAll({Fresh(1, "zo\xEB")}));
  const std::string bom = "\xEF\xBB\xBF";
  // Three bytes of the mark and the first letter of "Record in file", which shows that nothing
  // comes between them.
  EXPECT_EQ(RunTool({"--csv", "--bom", "--file", path()}).out.substr(0, 4), bom + "R");
  EXPECT_EQ(RunTool({"--csv", "--no-bom", "--file", path()}).out.substr(0, 1), "R");
  // Never before the table, and the last of the two options wins.
  EXPECT_EQ(RunTool({"--bom", "--file", path()}).out.substr(0, 9), "Register ");
  EXPECT_EQ(RunTool({"--csv", "--bom", "--no-bom", "--file", path()}).out.substr(0, 1), "R");
#ifndef _WIN32
  // With neither option given, the mark is left out on systems other than Windows; for Windows
  // this test expects nothing about the default.
  EXPECT_EQ(RunTool({"--csv", "--file", path()}).out.substr(0, 1), "R");
#endif
}

TEST_F(RegisterToolTest, SemicolonSeparatedCsvQuotesOnlyWhatHoldsTheSeparator) {
  WriteRegister(EncodeAll({Fresh(1, "a;b"), Fresh(2, "o,brien"), Fresh(3, "=1;2")}));
  const ToolRun run = RunTool({"--csv", "--no-bom", "--separator", ";", "--file", path()});
  ASSERT_EQ(run.exit_code, 0);
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_TRUE(
      line.starts_with("Record in file;Learner number;Name;Second key;Third key;"
                       "Activity 1 last column counted;"))
      << line;
  // The five leading columns have four separators between them, and each of the 72 activity
  // columns adds one before it: 76 in all.
  EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 4 + 12 * 6);
  // Only the first and third names hold a semicolon and so are quoted; the comma in the second
  // needs no quotes here. The third shows the formula apostrophe and the quoting working together.
  for (const char* start : {"1;1;\"a;b\";;;1;1;0;0;0;0;", "2;2;o,brien;;;", "3;3;\"'=1;2\";;;"}) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(line.starts_with(start)) << line;
    // Rows 1 and 3 have no comma, so both searches give npos. In row 2 both give index 5, the
    // comma in "o,brien"; an earlier one would mean that the separator was not replaced
    // everywhere.
    EXPECT_EQ(line.find(','), std::string(start).find(',')) << "a comma outside the name";
  }
}

TEST_F(RegisterToolTest, FindShowsEveryMatchAndTheLookupsAnswer) {
  // Record 4 is left out of the matches because its second key is not empty, and record 5 is
  // listed because the search ignores letter case. The lookup compares exactly and takes the last
  // match, so its answer is 9: neither the earlier 3 nor the 11 of "Anna".
  WriteRegister(EncodeAll({Fresh(3, "anna"), Fresh(4, "bob"), Fresh(9, "anna"),
                           Fresh(10, "anna", 1, 1, "x"), Fresh(11, "Anna")}));
  const ToolRun run = RunTool({"--file", path(), "--find", "anna"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // Record numbers and offsets are those in the whole file, not among the matches: records 3 and 5
  // start at 2 * 372 = 744 and 4 * 372 = 1488.
  EXPECT_EQ(
      run.out,
      "Records named \"anna\" with empty second and third keys in " + path() +
          ": 3\n"
          "\n"
          "Record 1 (byte offset 0): number 3, name \"anna\", second key \"\", third key \"\"\n"
          "  Activity  Last  Col 1  Col 2  Col 3  Col 4  Col 5\n"
          "         1     1      1      0      0      0      0\n" +
          kUntouchedActivities2To12 +
          "\n"
          "Record 3 (byte offset 744): number 9, name \"anna\", second key \"\", third key "
          "\"\"\n"
          "  Activity  Last  Col 1  Col 2  Col 3  Col 4  Col 5\n"
          "         1     1      1      0      0      0      0\n" +
          kUntouchedActivities2To12 +
          "\n"
          "Record 5 (byte offset 1488): number 11, name \"Anna\", second key \"\", third key "
          "\"\"\n"
          "  Activity  Last  Col 1  Col 2  Col 3  Col 4  Col 5\n"
          "         1     1      1      0      0      0      0\n" +
          kUntouchedActivities2To12 +
          "\n"
          "A lookup of \"anna\" gives number 9.\n");

  const ToolRun csv = RunTool({"--csv", "--no-bom", "--find=anna", "--file=" + path()});
  EXPECT_EQ(csv.exit_code, 0);
  std::istringstream lines(csv.out);
  std::vector<std::string> firsts;
  // Twelve characters are enough to tell the rows apart. Comparing the complete list also shows
  // that the CSV form has no line for the lookup's answer, which would break it as a table.
  for (std::string line; std::getline(lines, line);) firsts.push_back(line.substr(0, 12));
  EXPECT_EQ(firsts, (std::vector<std::string>{"Record in fi", "1,3,anna,,,1", "3,9,anna,,,1",
                                              "5,11,Anna,,,"}));
}

TEST_F(RegisterToolTest, FindIgnoresLetterCaseButTheLookupDoesNot) {
  // The bytes 0xEB and 0xCB are the small and capital e-diaeresis in the ANSI code page. The
  // search treats them as the same letter, so it lists both records for one name.
  WriteRegister(EncodeAll({Fresh(3, "zo\xEB"), Fresh(4, "ZO\xCB"), Fresh(5, "bob")}));
  const ToolRun run = RunTool({"--file", path(), "--find", "Zo\xC3\xAB"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Record 1 (byte offset 0): number 3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Record 2 (byte offset 372): number 4"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Record 3"), std::string::npos) << run.out;
  // The menu lower-cases A to Z only and then compares exactly.
  EXPECT_NE(run.out.find("A lookup of \"zo\xC3\xAB\" gives number 3."), std::string::npos)
      << run.out;

  // Lower-casing A to Z turns ZO into zo but leaves the capital e-diaeresis. No record holds that
  // mixture, so the lookup finds nobody although the search still lists matches.
  const ToolRun upper_only = RunTool({"--file", path(), "--find", "ZO\xC3\x8B"});
  EXPECT_NE(
      upper_only.out.find("gives 65535 (not found): no record has the name in small letters."),
      std::string::npos)
      << upper_only.out;
}

TEST_F(RegisterToolTest, ManyMatchesAreAllPrintedInFileOrder) {
  // More matches than the tool keeps from its first reading: the rest are read again.
  std::vector<RecordFields> records;
  // Even positions get anna, which makes 1250 matches, the first at position 2 and the last at
  // 2500.
  for (int i = 1; i <= 2500; ++i) {
    records.push_back(Fresh(static_cast<std::uint16_t>(i), i % 2 == 0 ? "anna" : "bob"));
  }
  WriteRegister(EncodeAll(records));
  const ToolRun run = RunTool({"--file", path(), "--find", "anna"});
  EXPECT_EQ(run.exit_code, 0);
  std::istringstream lines(run.out);
  std::uint64_t expected_position = 2;
  int shown = 0;
  for (std::string line; std::getline(lines, line);) {
    // The space after the word matters: the heading starts with "Records named" and must not be
    // counted as a record.
    if (!line.starts_with("Record ")) continue;
    // The closing space keeps position 2 from being satisfied by 20 or 200. Steps of two then
    // prove both the order and that no match is skipped or printed twice, also where the tool goes
    // over from kept matches to reading again.
    EXPECT_TRUE(line.starts_with("Record " + std::to_string(expected_position) + " ")) << line;
    expected_position += 2;
    ++shown;
  }
  EXPECT_EQ(shown, 1250);
  EXPECT_NE(run.out.find("Records named \"anna\" with empty second and third keys in " + path() +
                         ": 1250\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("gives number 2500."), std::string::npos);
}

TEST_F(RegisterToolTest, FindTakesAUtf8NameForAnAnsiKey) {
  // The name takes four bytes in the file but six in the UTF-8 argument, so it can only be found
  // if the argument is converted before the comparison.
  WriteRegister(EncodeAll({Fresh(5, "r\xEAn\xE9")}));
  const ToolRun run = RunTool({"--file", path(), "--find", "r\xC3\xAAn\xC3\xA9"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("gives number 5."), std::string::npos) << run.out;
}

TEST_F(RegisterToolTest, FindWithoutMatchExitsWithOne) {
  WriteSample();
  // "Ann" is the beginning of "anna" even with letter case ignored, so this also shows that the
  // whole name has to match. Finding nobody has its own exit code and leaves the error stream
  // empty, as it is an answer and not a problem.
  const ToolRun run = RunTool({"--file", path(), "--find", "Ann"});
  EXPECT_EQ(run.exit_code, kToolExitNotFound);
  EXPECT_EQ(run.out,
            "No record named \"Ann\" with empty second and third keys in " + path() + ".\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(RegisterToolTest, IncompleteRecordIsReportedWithItsByteOffset) {
  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}, Bytes(100, 0)));
  const ToolRun run = RunTool({"--file", path()});
  EXPECT_EQ(run.exit_code, kToolExitProblem);
  // The two whole records end at 2 * 372 = 744, where the remainder begins; 744 + 100 gives the
  // file length of 844.
  EXPECT_EQ(run.err, "vonkel-register: " + path() +
                         ": byte offset 744: incomplete record at the end of the file: 100 bytes "
                         "where a record needs 372 (file length 844)\n");
  // The whole records before it are still shown.
  EXPECT_NE(run.out.find("Record 2 (byte offset 372): number 2, name \"bob\""), std::string::npos);

  // The menu's lookup finds the learners before the incomplete record.
  const ToolRun find = RunTool({"--file", path(), "--find", "anna"});
  // A damaged end of the file decides the exit code even when the name is found, so a script
  // cannot take the code alone as "not found".
  EXPECT_EQ(find.exit_code, kToolExitProblem);
  EXPECT_NE(find.out.find("gives number 1."), std::string::npos) << find.out;
}

TEST_F(RegisterToolTest, OverlongLengthBytesAreShownCutWithAWarning) {
  Bytes file = EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")});
  // The offsets in the warnings are those of the length bytes themselves: 372 + 2 = 374 for the
  // name and 372 + 79 = 451 for the third key. Both values exceed the field's width, 35 and 4
  // characters.
  file[372 + 2] = 200;  // name of record 2
  file[372 + 79] = 9;   // third key of record 2
  WriteRegister(file);
  const ToolRun run = RunTool({"--file", path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "vonkel-register: " + path() +
                         ": record 2 (byte offset 374): the name's length byte is 200, more than "
                         "its 35 characters; shown cut to 35\n"
                         "vonkel-register: " +
                         path() +
                         ": record 2 (byte offset 451): the third key's length byte is 9, more "
                         "than its 4 characters; shown cut to 4\n");
  // Cut to 35 characters, the name takes in the zero bytes after "bob", and these are shown as
  // escapes instead of being dropped.
  EXPECT_NE(run.out.find("name \"bob\\x00\\x00"), std::string::npos) << run.out;
  // Each record is warned about once, also in the other forms.
  EXPECT_EQ(RunTool({"--csv", "--file", path()}).err, run.err);
  // Only record 1 matches, yet record 2 is still warned about: the warnings come from reading the
  // file, not from printing a record.
  EXPECT_EQ(RunTool({"--find", "anna", "--file", path()}).err, run.err);
}

TEST_F(RegisterToolTest, NoRegisterYetMeansNoLearnersYet) {
  const std::string expected_path = platform::AsciiLower(path());
  // Without --file, a missing register is the normal state before the first learner and no error;
  // a missing file named with --file is a problem. CSV still gives its header, so that a reader
  // gets a valid empty table.
  const ToolRun table = RunTool({});
  EXPECT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out, "No learners yet: " + expected_path + " does not exist.\n");
  EXPECT_EQ(table.err, "");

  const ToolRun csv = RunTool({"--csv", "--no-bom"});
  EXPECT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.out, CsvHeader());

  const ToolRun find = RunTool({"--find", "anna"});
  EXPECT_EQ(find.exit_code, kToolExitNotFound);
  // Asking must not create the register as a side effect.
  EXPECT_FALSE(fs::exists(register_path()));
}

TEST_F(RegisterToolTest, SaysWhereTheMenuWritesWhenTheDocumentsFolderCannotBeMade) {
  // A file named "documents" where the folder should be: the menu falls back to the folder it
  // is started in.
  fs::remove_all(documents());
  testing::WriteFileBytes(documents(), Bytes{1});
  const ToolRun run = RunTool({});
  // The note goes to the error stream, but the run still counts as a success, since having no
  // register yet is not a failure.
  EXPECT_EQ(run.exit_code, 0);
#ifdef _WIN32
  // Wine's temporary folder may be spelt with either separator; the message ends the same.
  const std::string folder = "documents\\";
#else
  const std::string folder = platform::AsciiLower(documents().string()) + "/";
#endif
  EXPECT_NE(
      run.err.find(folder + " does not exist and cannot be made; the menu then keeps the register "
                            "in the folder it is started in"),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("the documents folder "), std::string::npos) << run.err;
}

TEST_F(RegisterToolTest, UnreadableFileIsReportedAndFails) {
  const ToolRun missing = RunTool({"--file", path()});
  EXPECT_EQ(missing.exit_code, kToolExitProblem);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "vonkel-register: " + path() +
                             ": byte offset 0: cannot open for reading: No such file or "
                             "directory\n");

  // Makes a folder under the register's own name, so the path exists but cannot be read as a file.
  fs::create_directories(register_path());
  const ToolRun folder = RunTool({"--file", path()});
  EXPECT_EQ(folder.exit_code, kToolExitProblem);
  EXPECT_EQ(folder.err, "vonkel-register: " + path() +
                            ": byte offset 0: cannot open for reading: Is a directory\n");
}

#ifndef _WIN32
TEST_F(RegisterToolTest, PipeInPlaceOfTheRegisterIsRefusedWithoutWaiting) {
  // Opening a pipe for reading waits for a writer unless told not to.
  fs::create_directories(documents());
  // The mode lets this account open the pipe, so the refusal must come from the kind of file and
  // not from its permissions.
  ASSERT_EQ(::mkfifo(register_path().c_str(), 0600), 0);
  // Both the default path and a named one are tried, since each must refuse the pipe; a run that
  // waited for a writer would hang the test.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--file", path()}, {"--csv"}}) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exit_code, kToolExitProblem);
    EXPECT_NE(run.err.find("cannot open for reading: not an ordinary file"), std::string::npos)
        << run.err;
  }
}
#endif

TEST_F(RegisterToolTest, ReadsTheDocumentsFoldersRegisterByDefault) {
  // An existing file of zero bytes is a register with 0 records, which is reported differently
  // from a missing one.
  WriteRegister(EncodeAll({}));
  // The program lower-cases the profile folder's name.
  EXPECT_EQ(RunTool({}).out, "Register " + platform::AsciiLower(path()) + ": 0 records\n");
  WriteSample();
  const ToolRun run = RunTool({"--find", "anna"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("gives number 1."), std::string::npos);
}

TEST_F(RegisterToolTest, NeverChangesTheFile) {
  WriteRegister(EncodeAll({Fresh(1, "anna")}, Bytes(7, 3)));
  const Bytes before = RegisterBytes().value();
  const auto written = fs::last_write_time(register_path());
  // The tool should need no more than read access. Changing the permissions leaves the
  // modification time alone, so the time taken above still serves for the comparison.
  fs::permissions(register_path(), fs::perms::owner_read);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--csv"}, {"--find", "anna"}, {"--find", "zoe", "--csv"}}) {
    const ToolRun run = RunTool(args);
    // Also for zoe, who is not in the file: the problem outranks "not found".
    EXPECT_EQ(run.exit_code, kToolExitProblem);  // the 7 stray bytes
    EXPECT_NE(run.out, "");
  }
  EXPECT_EQ(RegisterBytes(), before);
  EXPECT_EQ(fs::last_write_time(register_path()), written);
}

struct ArgumentCase {
  std::vector<std::string> args;
  const char* error;  // empty when the arguments are valid
};

TEST(RegisterToolArguments, ValidAndInvalidCommandLines) {
  // A missing value differs from an empty one: --find fails while --find= asks for the empty name.
  // A file name for --html may not be empty. Options with a value may be given once only, but
  // --bom and --no-bom may stand together.
  const std::vector<ArgumentCase> cases = {
      {{}, ""},
      {{"--csv", "--find", "a b", "--file", "/x"}, ""},
      {{"--find=", "--file=/x"}, ""},
      {{"--find"}, "--find needs a value"},
      {{"--file"}, "--file needs a value"},
      {{"--find", "a", "--find", "b"}, "--find is given twice"},
      {{"--file=/a", "--file", "/b"}, "--file is given twice"},
      {{"--verbose"}, "unknown option --verbose"},
      {{"register.dat"}, "unexpected argument register.dat"},
      {{"--html", "page.html", "--find", "anna"}, ""},
      {{"--html=-"}, ""},
      {{"--html"}, "--html needs a value"},
      {{"--html="}, "--html needs a file name"},
      {{"--csv", "--html", "x"}, "--csv and --html exclude each other"},
      {{"--bom", "--no-bom", "--version"}, ""},
      {{"--csv", "--separator", ";"}, ""},
      {{"--csv", "--separator=,"}, ""},
      {{"--csv", "--separator", "|"}, "--separator takes , or ;, not '|'"},
      {{"--csv", "--separator", ";;"}, "--separator takes , or ;, not ';;'"},
      {{"--separator", ";"}, "--separator goes with --csv"},
      {{"--csv", "--separator", ";", "--separator", ","}, "--separator is given twice"},
      {{"--html", "-", "--lang", "af"}, ""},
      {{"--html", "-", "--lang=en"}, ""},
      {{"--html", "-", "--lang", "de"}, "--lang takes af or en, not 'de'"},
      {{"--html", "-", "--lang", "af_ZA"}, "--lang takes af or en, not 'af_ZA'"},
      {{"--lang"}, "--lang needs a value"},
  };
  for (const ArgumentCase& c : cases) {
    // Declared anew for each case, so that a message from the case before cannot pass for this
    // one's.
    std::string error;
    const auto options = ParseRegisterToolArguments(c.args, error);
    EXPECT_EQ(error, c.error);
    // A result and an error exclude each other: options come back exactly when the message is
    // empty.
    EXPECT_EQ(options.has_value(), std::string(c.error).empty());
  }
  std::string error;
  const auto options =
      ParseRegisterToolArguments({"--csv", "--find", "a b", "--file", "/x"}, error);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->csv);
  EXPECT_EQ(options->find, "a b");
  EXPECT_EQ(options->file, "/x");
  EXPECT_EQ(options->separator, ',');
  EXPECT_FALSE(options->language);
  const auto empty_name = ParseRegisterToolArguments({"--find="}, error);
  ASSERT_TRUE(empty_name);
  EXPECT_EQ(empty_name->find, "");
  // The separator stands before --csv here, so the rule that the two go together must not depend
  // on their order.
  const auto semicolon = ParseRegisterToolArguments({"--separator=;", "--csv"}, error);
  ASSERT_TRUE(semicolon);
  EXPECT_EQ(semicolon->separator, ';');
  const auto afrikaans = ParseRegisterToolArguments({"--lang", "af", "--html", "-"}, error);
  ASSERT_TRUE(afrikaans);
  EXPECT_EQ(afrikaans->language, ReportLanguage::kAfrikaans);
}

TEST(RegisterToolArguments, BadArgumentsAndHelp) {
  const ToolRun bad = RunTool({"--verbose"});
  EXPECT_EQ(bad.exit_code, kToolExitProblem);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "vonkel-register: unknown option --verbose\nTry 'vonkel-register --help'.\n");

  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out, RegisterToolUsage());
  // Searching backwards from position 0 can only match at the very start, so the result 0 means
  // that the help begins with these lines.
  EXPECT_EQ(help.out.rfind("Usage: vonkel-register [--csv [--bom|--no-bom] [--separator ,|;] | "
                           "--html FILE [--lang af|en]]\n"
                           "                       [--find NAME] [--file PATH]\n",
                           0),
            0u);

  // Called directly because RunTool has no parameter for the version text, which the caller passes
  // to the tool.
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunRegisterTool({"--version"}, out, err, "1.2.3"), 0);
  EXPECT_EQ(out.str(), "vonkel-register 1.2.3\n");
}

// The conversion tests use this pair in both directions: input first, expected result second. In
// the second test the field named ansi therefore holds the UTF-8 argument.
struct TextCase {
  const char* ansi;
  const char* readable;
};

TEST(RegisterText, KeysBecomeReadableUtf8) {
  // Bytes without a printable character become \x and two hex digits. A real backslash is doubled
  // so that it cannot be mistaken for the start of such an escape, while a quote is left for
  // QuotedKey or CsvField to deal with.
  const std::vector<TextCase> cases = {
      {"anna", "anna"},
      {"", ""},
      {"\xEA\xEB\xE9", "\xC3\xAA\xC3\xAB\xC3\xA9"},  // e-circumflex, e-diaeresis, e-acute
      {"\x80", "\xE2\x82\xAC"},                      // euro sign
      {"\x9F", "\xC5\xB8"},                          // Y-diaeresis
      {"\xA0", "\xC2\xA0"},
      {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},  // unassigned
      {"a\x7F", "a\\x7F"},
      {"tab\there", "tab\\x09here"},
      {"back\\slash", "back\\\\slash"},
      {"\"q\"", "\"q\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ReadableKey(c.ansi), c.readable) << c.ansi;
  // The length is given because a plain literal would end at the zero byte and the test would see
  // only "a".
  EXPECT_EQ(ReadableKey(std::string("a\0b", 3)), "a\\x00b");
  EXPECT_EQ(QuotedKey("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
}

TEST(RegisterText, Utf8ArgumentsBecomeAnsiWhenTheyCan) {
  // What is not valid UTF-8, or has no ANSI byte, comes back byte for byte, so raw ANSI arguments
  // work too. The overlong C0 AA would decode to 0x2A, an asterisk that needs just one byte, and
  // must not be accepted as one.
  const std::vector<TextCase> cases = {
      // {UTF-8 argument, expected bytes}
      {"anna", "anna"},
      {"r\xC3\xAAn", "r\xEAn"},
      {"\xE2\x82\xAC\xC5\xB8", "\x80\x9F"},
      {"\xE6\x97\xA5", "\xE6\x97\xA5"},  // no ANSI byte for it: kept as given
      {"r\xEAn", "r\xEAn"},              // not UTF-8: raw bytes kept
      {"\xC3", "\xC3"},                  // cut short
      {"\xC0\xAA", "\xC0\xAA"},          // overlong form
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // surrogate
  };
  for (const TextCase& c : cases) EXPECT_EQ(AnsiFromUtf8(c.ansi), c.readable) << c.ansi;
}

}  // namespace
}  // namespace vonkel::learner
