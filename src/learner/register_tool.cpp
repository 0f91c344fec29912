#include "learner/register_tool.h"

#include "learner/register_report.h"
#include "learner/register_scan.h"
#include "learner/register_text.h"
#include "learner/student_database.h"

namespace vonkel::learner {
namespace {

constexpr const char* kProgram = "vonkel-register";

// Accepts "--name value" and "--name=value"; false when `arg` is not this option.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error) {
  const std::string& arg = args[i];
  std::string taken;
  if (arg == name) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return true;
    }
    taken = args[++i];
  } else if (arg.starts_with(name + "=")) {
    taken = arg.substr(name.size() + 1);
  } else {
    return false;
  }
  if (value) {
    error = name + " is given twice";
  } else {
    value = taken;
  }
  return true;
}

std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// What the menu's lookup answers for these matching records.
std::string LookupAnswer(const std::vector<RegisterEntry>& entries, const std::string& problem) {
  if (!problem.empty()) return "65535 (not found), as the file does not read whole";
  const std::uint16_t number = entries.back().record.StudentNumber();
  if (number == kNoStudentNumber) return "65535, which reads as not registered";
  return "number " + std::to_string(number);
}

}  // namespace

std::optional<RegisterToolOptions> ParseRegisterToolArguments(const std::vector<std::string>& args,
                                                              std::string& error) {
  RegisterToolOptions options;
  error.clear();
  for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (TakeValue(args, i, "--find", options.find, error) ||
               TakeValue(args, i, "--file", options.file, error)) {
      continue;
    } else {
      error = arg.starts_with("-") ? "unknown option " + arg : "unexpected argument " + arg;
    }
  }
  if (!error.empty()) return std::nullopt;
  return options;
}

std::string RegisterToolUsage() {
  return std::string("Usage: ") + kProgram + R"( [--csv] [--find NAME] [--file PATH]

Shows the learner register (gr01_students.dat in the shared documents folder) without
changing it: per record its number, name, second and third key, and for each of the
twelve activities the last column and the five counters.

  --csv          print CSV (one line per record) instead of a table
  --find NAME    only the records a lookup of NAME matches: exactly that name (letter
                 case counts) with empty second and third keys; the last one's number
                 is the lookup's answer
  --file PATH    read this register file instead of the one in the documents folder
  -h, --help     show this help

Keys are shown as Windows-1252 text in UTF-8; control bytes appear as \xNN and a
backslash as \\.

Exit status: 0 when the register was read whole, 1 when --find matched nothing,
2 for bad arguments or a file that cannot be read or ends with an incomplete record
(the message names the file and the byte offset).
)";
}

int RunRegisterTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<RegisterToolOptions> options = ParseRegisterToolArguments(args, error);
  if (!options) {
    err << kProgram << ": " << error << "\nTry '" << kProgram << " --help'.\n";
    return kToolExitProblem;
  }
  if (options->help) {
    out << RegisterToolUsage();
    return kToolExitOk;
  }

  const std::string path = options->file ? *options->file : RegisterPath();
  const RegisterReadout readout = ReadRegister(path);
  const std::string problem = ReadProblem(readout);
  if (!readout.opened) {
    err << kProgram << ": " << problem << '\n';
    return kToolExitProblem;
  }

  std::vector<RegisterEntry> entries;
  std::string name;
  if (options->find) {
    name = AnsiFromUtf8(*options->find);
    entries = EntriesNamed(readout.records, name);
  } else {
    entries = AllEntries(readout.records);
  }

  if (options->csv) {
    WriteCsv(out, entries);
  } else if (!options->find) {
    out << "Register " << path << ": " << Plural(entries.size(), "record") << "\n";
    if (!entries.empty()) out << '\n';
    WriteTable(out, entries);
  } else if (entries.empty()) {
    out << "No record named " << QuotedKey(name) << " with empty second and third keys in " << path
        << ".\n";
  } else {
    out << "Records named " << QuotedKey(name) << " with empty second and third keys in " << path
        << ": " << entries.size() << "\n\n";
    WriteTable(out, entries);
    out << "\nA lookup of " << QuotedKey(name) << " gives " << LookupAnswer(entries, problem)
        << ".\n";
  }

  if (!problem.empty()) {
    err << kProgram << ": " << problem << '\n';
    return kToolExitProblem;
  }
  if (options->find && entries.empty()) return kToolExitNotFound;
  return kToolExitOk;
}

}  // namespace vonkel::learner
