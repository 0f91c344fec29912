#include "learner/register_report.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "learner/register_text.h"

namespace vonkel::learner {
namespace layout = record_layout;

namespace {

// Wide enough for the heading "Col n" and for the longest counter in these entries.
int CounterWidth(const std::vector<RegisterEntry>& entries) {
  std::size_t width = 5;
  for (const RegisterEntry& entry : entries) {
    for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
      for (int column = 1; column <= layout::kColumnCount; ++column) {
        width = std::max(width, std::to_string(entry.record.Count(activity, column)).size());
      }
    }
  }
  return static_cast<int>(width);
}

// `error` is an errno value; the system category would read it as a Windows error code there.
std::string SystemMessage(int error) {
  return std::generic_category().message(error);
}

}  // namespace

std::vector<RegisterEntry> AllEntries(const std::vector<StudentRecord>& records) {
  std::vector<RegisterEntry> entries;
  entries.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) entries.push_back({i + 1, records[i]});
  return entries;
}

std::vector<RegisterEntry> EntriesNamed(const std::vector<StudentRecord>& records,
                                        std::string_view name) {
  std::vector<RegisterEntry> entries;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].Matches(name, "", "")) entries.push_back({i + 1, records[i]});
  }
  return entries;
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

void WriteTable(std::ostream& out, const std::vector<RegisterEntry>& entries) {
  const int width = CounterWidth(entries);
  bool first = true;
  for (const RegisterEntry& entry : entries) {
    if (!first) out << '\n';
    first = false;
    const StudentRecord& record = entry.record;
    out << "Record " << entry.position << " (byte offset "
        << (entry.position - 1) * layout::kRecordSize << "): number " << record.StudentNumber()
        << ", name " << QuotedKey(record.StudentName()) << ", second key "
        << QuotedKey(record.SecondKey()) << ", third key " << QuotedKey(record.ThirdKey()) << '\n';
    out << "  Activity  Last";
    for (int column = 1; column <= layout::kColumnCount; ++column) {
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
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

void WriteCsv(std::ostream& out, const std::vector<RegisterEntry>& entries) {
  out << "record,number,name,second_key,third_key";
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    out << ",a" << activity << "_last";
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      out << ",a" << activity << "_c" << column;
    }
  }
  out << '\n';
  for (const RegisterEntry& entry : entries) {
    const StudentRecord& record = entry.record;
    out << entry.position << ',' << record.StudentNumber() << ','
        << CsvField(ReadableKey(record.StudentName())) << ','
        << CsvField(ReadableKey(record.SecondKey())) << ','
        << CsvField(ReadableKey(record.ThirdKey()));
    for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
      out << ',' << static_cast<int>(record.LastColumn(activity));
      for (int column = 1; column <= layout::kColumnCount; ++column) {
        out << ',' << record.Count(activity, column);
      }
    }
    out << '\n';
  }
}

std::string ReadProblem(const RegisterReadout& readout) {
  std::ostringstream message;
  message << readout.path << ": byte offset ";
  if (!readout.opened) {
    message << "0: cannot open for reading: " << SystemMessage(readout.error);
    return message.str();
  }
  switch (readout.scan.end) {
    case ScanEnd::kComplete:
    case ScanEnd::kStopped:
      return {};
    case ScanEnd::kIncompleteRecord:
      message << readout.scan.offset << ": incomplete record at the end of the file";
      if (readout.length > 0 && static_cast<std::uint64_t>(readout.length) > readout.scan.offset) {
        message << ": " << static_cast<std::uint64_t>(readout.length) - readout.scan.offset
                << " bytes where a record needs " << layout::kRecordSize << " (file length "
                << readout.length << ")";
      }
      break;
    case ScanEnd::kReadError:
      message << readout.scan.offset << ": read error: " << SystemMessage(readout.error);
      break;
  }
  return message.str();
}

}  // namespace vonkel::learner
