/*
 * Runs the vonkel-register command line. RunRegisterTool parses the arguments, answers help and
 * version, passes the administrator operations to their own functions, and otherwise lets a
 * RegisterView open the register read-only and print it. The table needs the number of records and
 * the column width before its first line, so Read surveys the file and PrintSelected prints
 * afterwards, while CSV and HTML are written during a single pass by Stream. Both ways choose
 * records with Selected, warn through Warn, and leave the exit status to Finish.
 */
#include "learner/register_tool.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>

#include "learner/register_admin.h"
#include "learner/register_html.h"
#include "learner/register_report.h"
#include "learner/register_scan.h"
#include "learner/register_text.h"
#include "learner/student_database.h"
#include "platform/package_path.h"
#include "platform/spreadsheet_text.h"
#include "platform/system_info.h"

namespace vonkel::learner {
namespace {

constexpr const char* kProgram = "vonkel-register";
// Matches kept from the first reading of the file; more are read again for printing.
constexpr std::size_t kMatchesKept = 1000;

// Accepts "--name value" and "--name=value"; false when `arg` is not this option.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error) {
  const std::string& arg = args[i];
  std::string taken;
  if (arg == name) {
    if (i + 1 >= args.size()) {
      // Still returns true, because the option was recognised. With false the caller would go on
      // to report an unknown option over this message.
      error = name + " needs a value";
      return true;
    }
    // Moves the caller's index too, so the value is not read as an option next. It is taken
    // whatever it looks like: "--find --csv" searches for the name --csv.
    taken = args[++i];
  } else if (arg.starts_with(name + "=")) {
    // Everything after the first = belongs to the value: "--file=a=b" gives a=b, and "--file="
    // gives an empty value that still counts as given.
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

// Adds a plain s for every count but 1, zero included ("0 records"), so `word` must have a regular
// plural.
std::string Plural(std::uint64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The documents folder the menu asks for when ALLUSERSPROFILE is set, found as the menu
// finds it; empty when the variable is not set.
std::string WantedDocumentsFolder() {
  constexpr std::string_view kKey = "allusersprofile=";
  for (const std::string& entry : platform::CurrentSystemInfo().EnvironmentBlock()) {
    const std::string lower = platform::AsciiLower(entry);
    // The key is looked for anywhere in the entry and in either letter case, and the first entry
    // that holds it decides.
    const std::size_t at = lower.find(kKey);
    if (at == std::string::npos) continue;
    // Cut from the lower-cased entry, so the folder is in small letters, and from at most 1000
    // characters: with / as separator, ALLUSERSPROFILE=/srv/Shared gives /srv/shared/documents/.
    const std::string value = lower.substr(at + kKey.size(), 1000);
    if (value.empty()) return {};
    return platform::WithTrailingSeparator(value) + "documents" + platform::kPathSeparator;
  }
  return {};
}

// What the whole file says about the selected records, from a first reading.
struct Survey {
  ScanOutcome scan;
  // Negative means not known; ScanProblem then leaves out the byte count.
  std::int64_t length = -1;
  // Filled only when the scan ended in a read error.
  int error = 0;
  // Goes on counting after `kept` is full, so a value above kept.size() tells PrintSelected that
  // memory does not hold every record.
  std::uint64_t selected = 0;
  int width = 5;
  std::vector<RegisterEntry> kept;  // the first kMatchesKept selected records
  bool lookup_found = false;        // the menu's lookup of the name finds a record
  // A record that was found may carry this very number itself, so `lookup_found` is needed to tell
  // that case from a miss.
  std::uint16_t lookup_number = kNoStudentNumber;
};

// One run over one register. The options and both streams are held by reference and must outlive
// the object. All output forms share `file_`, so its last_error() has to be fetched before the
// file is read again.
class RegisterView {
 public:
  RegisterView(const RegisterToolOptions& options, std::ostream& out, std::ostream& err,
               const CalendarDate& today)
      : options_(options), out_(out), err_(err), today_(today) {
    // The name is kept in two forms because two comparisons use it. ZOË becomes zoë in
    // `folded_name_`, which Selected compares, but zoË in `lookup_name_`, as the lookup leaves
    // accented capitals alone.
    if (options.find) {
      const std::string ansi = AnsiFromUtf8(*options.find);
      folded_name_ = FoldCase(ansi);
      // The name screen lower-cases what the child types, letters A to Z only.
      lookup_name_ = platform::AsciiLower(ansi);
    }
  }

  int Run() {
    path_ = options_.file ? *options_.file : DefaultPath();
    if (!file_.Open(path_, RegisterFile::Access::kReadOnly)) {
      // Only the default register may be absent without complaint. A path given with --file that
      // does not exist is reported as a problem.
      if (!options_.file && file_.last_error() == ENOENT) return NoLearnersYet();
      err_ << kProgram << ": " << OpenProblem(path_, file_.last_error()) << '\n';
      return kToolExitProblem;
    }
    if (options_.html) return WriteHtml();
    if (options_.csv) return WriteCsv();
    return WriteTable();
  }

 private:
  std::string DefaultPath() {
    const std::string path = RegisterPath();
    const std::string wanted = WantedDocumentsFolder();
    // Only warns: the path from RegisterPath() is returned either way, and the run goes on with
    // it.
    if (!wanted.empty() && !platform::FindPackageEntry(wanted, platform::EntryKind::kFolder)) {
      err_ << kProgram << ": the documents folder " << wanted
           << " does not exist and cannot be made; the menu then keeps the register in the "
              "folder it is started in (its package folder) and this tool reads "
           << path << "; name another register with --file\n";
    }
    return path;
  }

  // Compared where the record lies, as every record of a large register is looked at.
  bool Selected(RecordBytes record) const {
    // Without --find every record counts, also one whose second or third key is filled.
    if (!options_.find) return true;
    // Second and third keys empty, as the menu's are; the name without regard to letter case.
    if (record[record_layout::kSecondKeyOffset] != 0 ||
        record[record_layout::kThirdKeyOffset] != 0) {
      // The byte at a key's offset is its length, so anything but zero means that the key is not
      // empty.
      return false;
    }
    return SameWithoutCase(StudentNameOf(record), folded_name_);
  }

  void Warn(RecordBytes record, std::uint64_t offset) {
    // This test runs for every record read, selected or not; the costlier entry and message lines
    // are built only for a damaged one. PrintSelected does not call Warn when it reads the file
    // again, so no warning appears twice.
    if (!HasOverlongKey(record)) return;
    for (const std::string& line : OverlongKeys({Position(offset), StudentRecord(record)})) {
      err_ << kProgram << ": " << path_ << ": " << line << '\n';
    }
  }

  static std::uint64_t Position(std::uint64_t offset) {
    // Offset 744 gives 744 / 372 + 1 = 3. This is the reverse of the offset calculation in
    // WriteTableEntry.
    return offset / record_layout::kRecordSize + 1;
  }

  // Reads the file once, warning about damaged keys and noting what printing needs.
  Survey Read() {
    Survey survey;
    survey.length = file_.Length();
    survey.scan = ScanRecords(file_, [&](std::uint64_t offset, RecordBytes bytes) {
      Warn(bytes, offset);
      // Tested before Selected, because the two compare names differently and a record can pass
      // one and fail the other. The scan does not stop at a match, so when several records match,
      // the number of the last one stays.
      if (options_.find && KeysMatch(bytes, lookup_name_, "", "")) {
        survey.lookup_found = true;
        survey.lookup_number = StudentNumberOf(bytes);
      }
      // True here means go on to the next record; false would end the scan.
      if (!Selected(bytes)) return true;
      const RegisterEntry entry{Position(offset), StudentRecord(bytes)};
      ++survey.selected;
      survey.width = std::max(survey.width, CounterWidth(entry.record));
      // Past the limit a record is still counted and measured but no longer stored, which bounds
      // the memory used however large the register is.
      if (survey.kept.size() < kMatchesKept) survey.kept.push_back(entry);
      return true;
    });
    // Fetched right after the scan, as PrintSelected may read the file again and change it.
    if (survey.scan.end == ScanEnd::kReadError) survey.error = file_.last_error();
    return survey;
  }

  // Hands every selected record to `visit`, in file order, reading each only once.
  template <typename Visit>
  ScanOutcome Stream(Visit visit) {
    return ScanRecords(file_, [&](std::uint64_t offset, RecordBytes bytes) {
      Warn(bytes, offset);
      if (Selected(bytes)) visit(RegisterEntry{Position(offset), StudentRecord(bytes)});
      // Never stops early, so the outcome tells how the whole file read, not just the selected
      // part.
      return true;
    });
  }

  // Prints the selected records of `survey` as a table: from memory when all were kept,
  // otherwise reading the file again up to the records counted the first time.
  void PrintSelected(const Survey& survey) {
    bool first = true;
    // Equal means that every selected record was kept, so the file need not be read again.
    if (survey.selected <= survey.kept.size()) {
      for (const RegisterEntry& entry : survey.kept) {
        WriteTableEntry(out_, entry, survey.width, first);
        first = false;
      }
      return;
    }
    std::uint64_t printed = 0;
    ScanRecords(file_, [&](std::uint64_t offset, RecordBytes bytes) {
      if (!Selected(bytes)) return true;
      WriteTableEntry(out_, {Position(offset), StudentRecord(bytes)}, survey.width, first);
      first = false;
      // Stops once as many are printed as the survey counted. Records that another program
      // appended in the meantime stay out, so the number in the heading still fits the table.
      return ++printed < survey.selected;
    });
  }

  int Finish(const ScanOutcome& scan, std::int64_t length, int error, bool found) {
    // A reading problem outranks a name that was not found, since the record might lie in the part
    // that could not be read. An incomplete record at the end counts as a problem too, even if the
    // name was found.
    const std::string problem = ScanProblem(path_, scan, length, error);
    if (!problem.empty()) {
      err_ << kProgram << ": " << problem << '\n';
      return kToolExitProblem;
    }
    if (options_.find && !found) return kToolExitNotFound;
    return kToolExitOk;
  }

  int WriteTable() {
    const Survey survey = Read();
    // Converted to key bytes and back, so the name is shown with the same escapes as the keys in
    // the table.
    const std::string shown_name = QuotedKey(AnsiFromUtf8(options_.find.value_or("")));
    if (!options_.find) {
      out_ << "Register " << path_ << ": " << Plural(survey.selected, "record") << "\n";
      if (survey.selected > 0) out_ << '\n';
      PrintSelected(survey);
    } else if (survey.selected == 0) {
      out_ << "No record named " << shown_name << " with empty second and third keys in " << path_
           << ".\n";
    } else {
      out_ << "Records named " << shown_name << " with empty second and third keys in " << path_
           << ": " << survey.selected << "\n\n";
      PrintSelected(survey);
      // Shows the name in its lookup form, which can differ from the name in the heading above.
      out_ << "\nA lookup of " << QuotedKey(lookup_name_) << " gives " << LookupAnswer(survey)
           << ".\n";
    }
    // Comes last, so a register that could be read only in part still shows the records before the
    // fault, and the problem follows on `err_`.
    return Finish(survey.scan, survey.length, survey.error, survey.selected > 0);
  }

  // What the menu's lookup answers for the name.
  static std::string LookupAnswer(const Survey& survey) {
    // Tested first: after a read error the answer is "not found" even if a match was noted before
    // the failure.
    if (survey.scan.end == ScanEnd::kReadError) {
      return "65535 (not found), as the file cannot be read";
    }
    // Can be reached although records were printed, because Selected ignores letter case on both
    // sides and this lookup lowers only the name asked for.
    if (!survey.lookup_found) return "65535 (not found): no record has the name in small letters";
    if (survey.lookup_number == kNoStudentNumber) return "65535, which reads as not registered";
    return "number " + std::to_string(survey.lookup_number);
  }

  void WriteBom() {
    // --bom or --no-bom decides when given, otherwise the platform's default. The mark has to be
    // the first bytes of the output, so this runs before WriteCsvHeader.
    if (options_.bom.value_or(platform::SpreadsheetTextStartsWithByteOrderMark()))
      out_ << kUtf8ByteOrderMark;
  }

  int WriteCsv() {
    WriteBom();
    WriteCsvHeader(out_, options_.separator);
    std::uint64_t rows = 0;
    // Taken before the scan, so if the file grows meanwhile this can be smaller than what was
    // read; ScanProblem allows for that.
    const std::int64_t length = file_.Length();
    const ScanOutcome scan = Stream([&](const RegisterEntry& entry) {
      WriteCsvRow(out_, entry, options_.separator);
      ++rows;
    });
    // On any other end of the scan last_error() does not belong to it, so zero is passed.
    return Finish(scan, length, scan.end == ScanEnd::kReadError ? file_.last_error() : 0, rows > 0);
  }

  // The page: the named file, or `out` for "-"; nothing when the file cannot be made.
  std::ostream* OpenPage(std::ofstream& page_file) {
    if (*options_.html == "-") return &out_;
    // Binary keeps line ends as written on every platform, and trunc replaces an earlier page of
    // that name. The stream belongs to the caller, so the pointer returned stays good after this
    // function ends.
    page_file.open(*options_.html, std::ios::binary | std::ios::trunc);
    if (page_file) return &page_file;
    err_ << kProgram << ": " << *options_.html << ": cannot write the page\n";
    return nullptr;
  }

  bool ClosePage(std::ostream& page) {
    // Flushed before the test, because a full disk may show only when the buffered text is written
    // out.
    page.flush();
    if (page) return true;
    err_ << kProgram << ": " << *options_.html << ": cannot write the page\n";
    return false;
  }

  int WriteHtml() {
    // Declared here and not in OpenPage, because `page` may point to it until the report is
    // finished.
    std::ofstream page_file;
    std::ostream* page = OpenPage(page_file);
    if (page == nullptr) return kToolExitProblem;
    HtmlReport report(*page, Language(), today_);
    report.Begin(path_);
    std::uint64_t learners = 0;
    const std::int64_t length = file_.Length();
    const ScanOutcome scan = Stream([&](const RegisterEntry& entry) {
      report.Learner(entry);
      ++learners;
    });
    const int error = scan.end == ScanEnd::kReadError ? file_.last_error() : 0;
    // The problem is put into the page as well, so a reader of the page sees that it is not the
    // whole register; Finish repeats it on `err_`.
    report.End(ScanProblem(path_, scan, length, error));
    // A page that could not be written ends the run here, before Finish looks at the scan or at
    // --find.
    if (!ClosePage(*page)) return kToolExitProblem;
    return Finish(scan, length, error, learners > 0);
  }

  ReportLanguage Language() const {
    // --lang wins when given; the environment's answer is worked out in either case, as value_or
    // takes it as an argument.
    return options_.language.value_or(
        ReportLanguageFromEnvironment(platform::CurrentSystemInfo().EnvironmentBlock()));
  }

  // No register yet: the menu makes it when the first learner types a name.
  int NoLearnersYet() {
    // Each form still gives a complete result: a page without learners, a CSV with its header
    // only, or one line of text. A script reading the output needs no special case.
    if (options_.html) {
      std::ofstream page_file;
      std::ostream* page = OpenPage(page_file);
      if (page == nullptr) return kToolExitProblem;
      HtmlReport report(*page, Language(), today_);
      report.Begin(path_);
      report.End({});
      if (!ClosePage(*page)) return kToolExitProblem;
    } else if (options_.csv) {
      WriteBom();
      WriteCsvHeader(out_, options_.separator);
    } else {
      out_ << "No learners yet: " << path_ << " does not exist.\n";
    }
    // With --find a missing register counts as a name not found, as it would with an empty one.
    return options_.find ? kToolExitNotFound : kToolExitOk;
  }

  const RegisterToolOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::string folded_name_;
  std::string lookup_name_;
  std::string path_;
  RegisterFile file_;
  CalendarDate today_;
};

}  // namespace

// Returns nothing exactly when `error` is filled. The loop ends at the first error and each later
// check runs only while there is none, so the first mistake is the one reported.
std::optional<RegisterToolOptions> ParseRegisterToolArguments(const std::vector<std::string>& args,
                                                              std::string& error) {
  RegisterToolOptions options;
  // Kept as text until the loop is over, so the order of the options does not matter: --separator
  // may come before the --csv it needs.
  std::optional<std::string> language;
  std::optional<std::string> separator;
  error.clear();
  for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a wrong argument after --help is still an error.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--repair") {
      options.repair = true;
    } else if (arg == "--bom" || arg == "--no-bom") {
      // These two may be repeated and the last one counts, unlike options with a value, which may
      // be given only once.
      options.bom = arg == "--bom";
    } else if (TakeValue(args, i, "--find", options.find, error) ||
               TakeValue(args, i, "--file", options.file, error) ||
               TakeValue(args, i, "--html", options.html, error) ||
               TakeValue(args, i, "--lang", language, error) ||
               TakeValue(args, i, "--separator", separator, error) ||
               TakeValue(args, i, "--backup", options.backup, error) ||
               TakeValue(args, i, "--restore", options.restore, error)) {
      // Also reached when TakeValue filled `error`; the loop condition then ends the parsing.
      continue;
    } else {
      error = arg.starts_with("-") ? "unknown option " + arg : "unexpected argument " + arg;
    }
  }
  if (error.empty() && options.csv && options.html) error = "--csv and --html exclude each other";
  // An empty name can come from "--html=" or from an empty argument after --html.
  if (error.empty() && options.html && options.html->empty()) error = "--html needs a file name";
  if (error.empty() && language) {
    ReportLanguage parsed = ReportLanguage::kEnglish;
    if (*language != "af" && *language != "en") {
      error = "--lang takes af or en, not '" + *language + "'";
    } else if (ParseReportLanguage(*language, parsed)) {
      options.language = parsed;
    }
  }
  if (error.empty() && separator) {
    if (*separator != "," && *separator != ";") {
      error = "--separator takes , or ;, not '" + *separator + "'";
    } else if (!options.csv) {
      error = "--separator goes with --csv";
    } else {
      // The check above leaves exactly one character, so front() is the whole value.
      options.separator = separator->front();
    }
  }
  // Each option adds 0 or 1, so "--check --repair" gives 2 and is refused below, while --file is
  // not counted and goes with any of them.
  const int administrator_operations = int{options.check} + int{options.repair} +
                                       int{options.backup.has_value()} +
                                       int{options.restore.has_value()};
  if (error.empty() && administrator_operations > 1) {
    error = "--check, --repair, --backup and --restore exclude each other";
  }
  if (error.empty() && administrator_operations > 0 &&
      (options.csv || options.html || options.find)) {
    error = "--check, --repair, --backup and --restore do not go with --csv, --html or --find";
  }
  if (!error.empty()) return std::nullopt;
  return options;
}

// The program's name comes from kProgram only at the start; further on it is spelled out, as are
// the numbers of activities and columns. They do not follow when the constants change.
std::string RegisterToolUsage() {
  return std::string("Usage: ") + kProgram +
         R"( [--csv [--bom|--no-bom] [--separator ,|;] | --html FILE [--lang af|en]]
                       [--find NAME] [--file PATH]
       vonkel-register --check | --repair | --backup FILE | --restore FILE [--file PATH]

Shows the learner register (gr01_students.dat in the shared documents folder) without
changing it: per record its number, name, second and third key, and for each of the
twelve activities the last column counted and the results counted in its five columns.

  --csv          print CSV (one line per record) instead of a table; text that a
                 spreadsheet would take for a formula gets a ' in front
  --bom          start the CSV with a UTF-8 byte order mark, so that Excel shows
                 names such as Zoë correctly (the default on Windows; --no-bom leaves
                 it out)
  --separator ,|;  separate the CSV's fields with a comma (the default) or a
                 semicolon, as a spreadsheet set to a decimal comma expects
  --html FILE    write one web page with every learner and a table and chart of
                 their results per activity, dated, for printing on A4, to FILE
                 ("-" for standard output)
  --lang af|en   the page's language: Afrikaans or English; without it the one
                 the configuration fixes, else Afrikaans when LC_ALL, LC_MESSAGES
                 or LANG (the first one set) starts with "af", otherwise English
  --find NAME    only the records named NAME, letter case not counting, with empty
                 second and third keys; says which number the menu's lookup of the
                 name (in small letters) gives
  --file PATH    read this register file instead of the one in the documents folder
  --check        report the register's health: readable, writable by every account,
                 whole records, a lock left behind, this account's learners
                 waiting for it; exit status 3 when an administrator must act
  --repair       give the register (and its folder) back the mode every account
                 needs, and remove a lock left behind by a program that ended
  --backup FILE  copy the register to FILE (which must not exist) under its locks
  --restore FILE write the backup FILE into the register under its locks; the
                 register keeps its own mode and owner (a copy made with cp would not)
  --version      show the version
  -h, --help     show this help

Keys are shown as Windows-1252 text in UTF-8; control bytes appear as \xNN and a
backslash as \\. A key whose length byte is larger than its field is shown cut to
the field, with a warning. No register in the documents folder means no learners yet.

Exit status: 0 when the register was read whole (or does not exist yet), 1 when --find
matched nothing, 2 for bad arguments or a file that cannot be read or ends with an
incomplete record (the message names the file and the byte offset), 3 when --check
found something an administrator must put right.
)";
}

CalendarDate TodayOnThisComputer() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);  // the tool has one thread
  if (local == nullptr) return {};
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 stand for January 2025. When the time
  // cannot be converted, the line above returns a default CalendarDate.
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}

int RunRegisterTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    std::string_view version, std::optional<CalendarDate> today) {
  std::string error;
  const std::optional<RegisterToolOptions> options = ParseRegisterToolArguments(args, error);
  if (!options) {
    err << kProgram << ": " << error << "\nTry '" << kProgram << " --help'.\n";
    // Bad arguments share their exit status with a register that cannot be read.
    return kToolExitProblem;
  }
  // Help comes before version, and both come before anything that touches the register, so
  // "--repair --help" repairs nothing.
  if (options->help) {
    out << RegisterToolUsage();
    return kToolExitOk;
  }
  if (options->version) {
    out << kProgram << ' ' << (version.empty() ? "(unknown version)" : version) << '\n';
    return kToolExitOk;
  }
  if (options->check || options->repair || options->backup || options->restore) {
    // Uses RegisterPath() directly, so the warning that RegisterView::DefaultPath gives about the
    // documents folder does not appear for these operations.
    const std::string path = options->file ? *options->file : RegisterPath();
    // The parser lets at most one of the four through, so the order of these tests does not
    // matter.
    if (options->check) return CheckRegister(path, out);
    if (options->repair) return RepairRegister(path, out, err);
    if (options->backup) return BackUpRegister(path, *options->backup, out, err);
    return RestoreRegister(path, *options->restore, out, err);
  }
  // A date passed in takes the place of the computer's, which makes a page's date repeatable.
  // `options` lives until the end of this function, as the view keeps a reference to it.
  RegisterView view(*options, out, err, today.value_or(TodayOnThisComputer()));
  return view.Run();
}

}  // namespace vonkel::learner
