#pragma once
// The register as one self-contained web page for teachers: every learner with a small chart
// of the results per activity. Inline style and SVG only, so the page opens anywhere, offline.

#include <cstdint>
#include <ostream>
#include <string>

#include "learner/register_report.h"

namespace vonkel::learner {

class HtmlReport {
 public:
  explicit HtmlReport(std::ostream& out) : out_(out) {}

  // The page's head, heading (naming the register file) and the colour legend.
  void Begin(const std::string& path);
  // One learner: name, number, place in the file, and the chart.
  void Learner(const RegisterEntry& entry);
  // The closing lines: a note when there is no learner, and `problem` when the file was not
  // read whole.
  void End(const std::string& problem);

 private:
  void Chart(const RegisterEntry& entry);

  std::ostream& out_;
  std::uint64_t learners_ = 0;
};

}  // namespace vonkel::learner
