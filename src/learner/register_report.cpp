/*
 * Turns register records and scan results into text: an aligned table, CSV lines, and messages
 * about damaged keys, failed opens and scans that broke off. The writers take one entry at a time
 * and keep nothing between calls, so the caller hands in the column width and says which entry is
 * first. Keys pass through ReadableKey before they are quoted, so the quoting code sees UTF-8 in
 * which control bytes are already spelled \xNN. The message functions return text without program
 * name or line end, and an empty string from ScanProblem means there is nothing to report.
 */
#include "learner/register_report.h"

#include <algorithm>
#include <cerrno>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "learner/register_text.h"

namespace vonkel::learner {
namespace layout = record_layout;

namespace {

// `error` is an errno value; the system category would read it as a Windows error code there.
std::string SystemMessage(int error) {
  return std::generic_category().message(error);
}

// One key's place in a record: `offset` is where its length byte lies, and `chars` is the most
// characters its field can hold.
struct KeyField {
  const char* what;
  std::size_t offset;
  std::size_t chars;
};

// HasOverlongKey and OverlongKeys both walk this table, so the quick test and the warnings agree
// on which keys are damaged. `what` is printed in the warning as it stands.
constexpr KeyField kKeyFields[] = {
    {"name", layout::kStudentNameOffset, layout::kStudentNameChars},
    {"second key", layout::kSecondKeyOffset, layout::kSecondKeyChars},
    {"third key", layout::kThirdKeyOffset, layout::kThirdKeyChars},
};

}  // namespace

int CounterWidth(const StudentRecord& record) {
  // Five is the length of "Col 1", so a counter widens the column only from six digits on.
  std::size_t width = 5;
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      width = std::max(width, std::to_string(record.Count(activity, column)).size());
    }
  }
  return static_cast<int>(width);
}

std::string QuotedKey(std::string_view ansi) {
  std::string quoted = "\"";
  for (const char c : ReadableKey(ansi)) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void WriteTableEntry(std::ostream& out, const RegisterEntry& entry, int width, bool first) {
  if (!first) out << '\n';
  const StudentRecord& record = entry.record;
  // Positions count from 1, so record 3 starts at 2 * 372 = 744. A position of 0 would wrap round,
  // as the type is unsigned.
  out << "Record " << entry.position << " (byte offset "
      << (entry.position - 1) * layout::kRecordSize << "): number " << record.StudentNumber()
      << ", name " << QuotedKey(record.StudentName()) << ", second key "
      << QuotedKey(record.SecondKey()) << ", third key " << QuotedKey(record.ThirdKey()) << '\n';
  out << "  Activity  Last";
  for (int column = 1; column <= layout::kColumnCount; ++column) {
    // std::setw holds for the next item only, so the heading is joined into one string first; sent
    // in two parts, only "Col " would be padded.
    out << "  " << std::setw(width) << ("Col " + std::to_string(column));
  }
  out << '\n';
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    out << "  " << std::setw(8) << activity << "  " << std::setw(4)
        << static_cast<int>(record.LastColumn(activity));
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      out << "  " << std::setw(width) << record.Count(activity, column);
    }
    out << '\n';
  }
}

std::string CsvField(std::string_view text, char separator) {
  // The array has no closing zero, so its size is passed along with it.
  const char special[] = {separator, '"', '\r', '\n'};
  if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
    return std::string(text);
  }
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string CsvTextField(std::string_view text, char separator) {
  // A name typed as "=HYPERLINK(...)" must stay text when the file is opened in a spreadsheet.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    // The single quote goes in before CsvField runs, so it lands inside the double quotes: with
    // ';' as separator, =1;2 becomes "'=1;2".
    return CsvField("'" + std::string(text), separator);
  }
  return CsvField(text, separator);
}

void WriteCsvHeader(std::ostream& out, char separator) {
  const char s = separator;
  out << "Record in file" << s << "Learner number" << s << "Name" << s << "Second key" << s
      << "Third key";
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    // The parentheses make a std::string first. Without them, `s` would be added to the address of
    // the literal instead of put before the text.
    const std::string prefix = s + ("Activity " + std::to_string(activity));
    out << prefix << " last column counted";
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      out << prefix << " results in column " << column;
    }
  }
  out << '\n';
}

void WriteCsvRow(std::ostream& out, const RegisterEntry& entry, char separator) {
  const char s = separator;
  const StudentRecord& record = entry.record;
  out << entry.position << s << record.StudentNumber() << s
      << CsvTextField(ReadableKey(record.StudentName()), s) << s
      << CsvTextField(ReadableKey(record.SecondKey()), s) << s
      << CsvTextField(ReadableKey(record.ThirdKey()), s);
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    // The cast makes the value print as a number even if its type is a character-sized one.
    out << s << static_cast<int>(record.LastColumn(activity));
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      out << s << record.Count(activity, column);
    }
  }
  out << '\n';
}

bool HasOverlongKey(RecordBytes record) {
  // Reads the length bytes where the record lies, without building a StudentRecord, which keeps
  // the test cheap enough to run on every record.
  return std::any_of(std::begin(kKeyFields), std::end(kKeyFields),
                     [&](const KeyField& field) { return record[field.offset] > field.chars; });
}

std::vector<std::string> OverlongKeys(const RegisterEntry& entry) {
  std::vector<std::string> lines;
  for (const KeyField& field : kKeyFields) {
    const int length = entry.record.bytes()[field.offset];
    if (static_cast<std::size_t>(length) <= field.chars) continue;
    std::ostringstream line;
    // The offset given is that of the length byte itself: the record's start plus the key's offset
    // within it.
    line << "record " << entry.position << " (byte offset "
         << (entry.position - 1) * layout::kRecordSize + field.offset << "): the " << field.what
         << "'s length byte is " << length << ", more than its " << field.chars
         << " characters; shown cut to " << field.chars;
    lines.push_back(line.str());
  }
  return lines;
}

std::string OpenProblem(const std::string& path, int error) {
  // The register file refuses a pipe or a device with EINVAL.
  const std::string reason =
      error == EINVAL ? "not an ordinary file (a pipe or a device?)" : SystemMessage(error);
  return path + ": byte offset 0: cannot open for reading: " + reason;
}

std::string ScanProblem(const std::string& path, const ScanOutcome& scan, std::int64_t length,
                        int error) {
  std::ostringstream message;
  message << path << ": byte offset ";
  switch (scan.end) {
    case ScanEnd::kComplete:
    case ScanEnd::kStopped:
      // Nothing is wrong in these cases, so the text begun above is dropped.
      return {};
    case ScanEnd::kIncompleteRecord:
      message << scan.offset << ": incomplete record at the end of the file";
      // `length` comes from the caller and may be negative or lag behind what the scan read; the
      // unsigned subtraction would then wrap, so the byte count is left out. With length 1000 and
      // two whole records, the offset is 744 and the message says 256 bytes.
      if (length > 0 && static_cast<std::uint64_t>(length) > scan.offset) {
        message << ": " << static_cast<std::uint64_t>(length) - scan.offset
                << " bytes where a record needs " << layout::kRecordSize << " (file length "
                << length << ")";
      }
      break;
    case ScanEnd::kReadError:
      message << scan.offset << ": read error: " << SystemMessage(error);
      break;
  }
  return message.str();
}

}  // namespace vonkel::learner
