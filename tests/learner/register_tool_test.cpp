#include "learner/register_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_names.h"
#include "learner/register_report.h"
#include "learner/register_test_support.h"
#include "learner/register_text.h"

namespace vonkel::learner {
namespace {

using testing::Bytes;
using testing::EncodeAll;
using testing::Fresh;
using testing::RecordFields;
namespace fs = std::filesystem;

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int exit_code = RunRegisterTool(args, out, err);
  return {exit_code, out.str(), err.str()};
}

class RegisterToolTest : public testing::RegisterFolderTest {
 protected:
  // Two learners: anna with a wide counter in activity 3; a name with a quote and a comma,
  // a backslash in the second key and an ANSI e-circumflex (0xEA) as third key.
  void WriteSample() {
    RecordFields anna = Fresh(1, "anna");
    anna.last[3] = 2;
    anna.counts[3][2] = 12345;
    RecordFields odd = Fresh(2, "o\"brien,x", 12, 5, "k\\2", "\xEA");
    WriteRegister(EncodeAll({anna, odd}));
  }
  std::string path() const { return register_path().string(); }
};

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

TEST_F(RegisterToolTest, PrintsTheRegisterAsCsv) {
  WriteSample();
  const ToolRun run = RunTool({"--csv", "--file", path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const std::string header =
      "record,number,name,second_key,third_key,"
      "a1_last,a1_c1,a1_c2,a1_c3,a1_c4,a1_c5,a2_last,a2_c1,a2_c2,a2_c3,a2_c4,a2_c5,"
      "a3_last,a3_c1,a3_c2,a3_c3,a3_c4,a3_c5,a4_last,a4_c1,a4_c2,a4_c3,a4_c4,a4_c5,"
      "a5_last,a5_c1,a5_c2,a5_c3,a5_c4,a5_c5,a6_last,a6_c1,a6_c2,a6_c3,a6_c4,a6_c5,"
      "a7_last,a7_c1,a7_c2,a7_c3,a7_c4,a7_c5,a8_last,a8_c1,a8_c2,a8_c3,a8_c4,a8_c5,"
      "a9_last,a9_c1,a9_c2,a9_c3,a9_c4,a9_c5,a10_last,a10_c1,a10_c2,a10_c3,a10_c4,a10_c5,"
      "a11_last,a11_c1,a11_c2,a11_c3,a11_c4,a11_c5,a12_last,a12_c1,a12_c2,a12_c3,a12_c4,"
      "a12_c5\n";
  const std::string untouched = "1,0,0,0,0,0,";
  EXPECT_EQ(run.out, header + "1,1,anna,,,1,1,0,0,0,0," + untouched + "2,0,12345,0,0,0," +
                         untouched + untouched + untouched + untouched + untouched + untouched +
                         untouched + untouched + "1,0,0,0,0,0\n" +
                         "2,2,\"o\"\"brien,x\",k\\\\2,\xC3\xAA,1,0,0,0,0,0," + untouched +
                         untouched + untouched + untouched + untouched + untouched + untouched +
                         untouched + untouched + untouched + "5,0,0,0,0,1\n");
}

TEST_F(RegisterToolTest, FindShowsEveryMatchAndTheLookupsAnswer) {
  WriteRegister(EncodeAll({Fresh(3, "anna"), Fresh(4, "bob"), Fresh(9, "anna"),
                           Fresh(10, "anna", 1, 1, "x"), Fresh(11, "Anna")}));
  const ToolRun run = RunTool({"--file", path(), "--find", "anna"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      run.out,
      "Records named \"anna\" with empty second and third keys in " + path() +
          ": 2\n"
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
          "A lookup of \"anna\" gives number 9.\n");

  const ToolRun csv = RunTool({"--csv", "--find=anna", "--file=" + path()});
  EXPECT_EQ(csv.exit_code, 0);
  std::istringstream lines(csv.out);
  std::vector<std::string> firsts;
  for (std::string line; std::getline(lines, line);) firsts.push_back(line.substr(0, 12));
  EXPECT_EQ(firsts, (std::vector<std::string>{"record,numbe", "1,3,anna,,,1", "3,9,anna,,,1"}));
}

TEST_F(RegisterToolTest, FindTakesAUtf8NameForAnAnsiKey) {
  WriteRegister(EncodeAll({Fresh(5, "r\xEAn\xE9")}));
  const ToolRun run = RunTool({"--file", path(), "--find", "r\xC3\xAAn\xC3\xA9"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("gives number 5."), std::string::npos) << run.out;
}

TEST_F(RegisterToolTest, FindWithoutMatchExitsWithOne) {
  WriteSample();
  const ToolRun run = RunTool({"--file", path(), "--find", "Anna"});
  EXPECT_EQ(run.exit_code, kToolExitNotFound);
  EXPECT_EQ(run.out,
            "No record named \"Anna\" with empty second and third keys in " + path() + ".\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(RegisterToolTest, IncompleteRecordIsReportedWithItsByteOffset) {
  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}, Bytes(100, 0)));
  const ToolRun run = RunTool({"--file", path()});
  EXPECT_EQ(run.exit_code, kToolExitProblem);
  EXPECT_EQ(run.err, "vonkel-register: " + path() +
                         ": byte offset 744: incomplete record at the end of the file: 100 bytes "
                         "where a record needs 372 (file length 844)\n");
  // The whole records before it are still shown.
  EXPECT_NE(run.out.find("Record 2 (byte offset 372): number 2, name \"bob\""), std::string::npos);

  const ToolRun find = RunTool({"--file", path(), "--find", "anna"});
  EXPECT_EQ(find.exit_code, kToolExitProblem);
  EXPECT_NE(find.out.find("gives 65535 (not found), as the file does not read whole."),
            std::string::npos)
      << find.out;
}

TEST_F(RegisterToolTest, UnreadableFileIsReportedAndFails) {
  const ToolRun missing = RunTool({"--file", path()});
  EXPECT_EQ(missing.exit_code, kToolExitProblem);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "vonkel-register: " + path() +
                             ": byte offset 0: cannot open for reading: No such file or "
                             "directory\n");

  fs::create_directories(register_path());
  const ToolRun folder = RunTool({"--file", path()});
  EXPECT_EQ(folder.exit_code, kToolExitProblem);
  EXPECT_EQ(folder.err, "vonkel-register: " + path() +
                            ": byte offset 0: cannot open for reading: Is a directory\n");
}

TEST_F(RegisterToolTest, ReadsTheDocumentsFoldersRegisterByDefault) {
  WriteRegister(EncodeAll({}));
  // The program lower-cases the profile folder's name.
  EXPECT_EQ(RunTool({}).out, "Register " + app::AsciiLower(path()) + ": 0 records\n");
  WriteSample();
  const ToolRun run = RunTool({"--find", "anna"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("gives number 1."), std::string::npos);
}

TEST_F(RegisterToolTest, NeverChangesTheFile) {
  WriteRegister(EncodeAll({Fresh(1, "anna")}, Bytes(7, 3)));
  const Bytes before = RegisterBytes().value();
  const auto written = fs::last_write_time(register_path());
  fs::permissions(register_path(), fs::perms::owner_read);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--csv"}, {"--find", "anna"}, {"--find", "zoe", "--csv"}}) {
    const ToolRun run = RunTool(args);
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
  };
  for (const ArgumentCase& c : cases) {
    std::string error;
    const auto options = ParseRegisterToolArguments(c.args, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(options.has_value(), std::string(c.error).empty());
  }
  std::string error;
  const auto options =
      ParseRegisterToolArguments({"--csv", "--find", "a b", "--file", "/x"}, error);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->csv);
  EXPECT_EQ(options->find, "a b");
  EXPECT_EQ(options->file, "/x");
  const auto empty_name = ParseRegisterToolArguments({"--find="}, error);
  ASSERT_TRUE(empty_name);
  EXPECT_EQ(empty_name->find, "");
}

TEST(RegisterToolArguments, BadArgumentsAndHelp) {
  const ToolRun bad = RunTool({"--verbose"});
  EXPECT_EQ(bad.exit_code, kToolExitProblem);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "vonkel-register: unknown option --verbose\nTry 'vonkel-register --help'.\n");

  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out, RegisterToolUsage());
  EXPECT_EQ(help.out.rfind("Usage: vonkel-register [--csv] [--find NAME] [--file PATH]\n", 0), 0u);
}

struct TextCase {
  const char* ansi;
  const char* readable;
};

TEST(RegisterText, KeysBecomeReadableUtf8) {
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
  EXPECT_EQ(ReadableKey(std::string("a\0b", 3)), "a\\x00b");
  EXPECT_EQ(QuotedKey("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
}

TEST(RegisterText, Utf8ArgumentsBecomeAnsiWhenTheyCan) {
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
