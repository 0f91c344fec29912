#pragma once
// The register as one self-contained web page for teachers, in their language: every learner
// with a table of their results per activity, named as the menu's tiles name them, and a bar
// per activity. Inline style and SVG only, so the page opens anywhere, offline; it prints on
// A4, a learner never split across two pages.

#include <cstdint>
#include <ostream>
#include <string>

#include "learner/register_report.h"
#include "learner/report_language.h"

namespace vonkel::learner {

class HtmlReport {
 public:
  HtmlReport(std::ostream& out, ReportLanguage language, const CalendarDate& today)
      : out_(out), language_(language), words_(WordsOf(language)), today_(today) {}

  // The page's head, heading, the date and register file, and the legend of result types.
  void Begin(const std::string& path);
  // One learner: name, number, place in the file, and the table of results.
  void Learner(const RegisterEntry& entry);
  // The closing lines: a note when there is no learner, and `problem` when the file was not
  // read whole.
  void End(const std::string& problem);

 private:
  void Bar(const StudentRecord& record, int activity, std::int64_t total, std::int64_t longest);

  std::ostream& out_;
  ReportLanguage language_;
  const ReportWords& words_;
  CalendarDate today_;
  std::uint64_t learners_ = 0;
};

}  // namespace vonkel::learner
