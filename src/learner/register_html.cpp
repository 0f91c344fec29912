/*
 * Writes the learner register as one HTML page with its style and SVG charts inline. Output goes
 * straight to out_, so the calls must come in page order: Begin once, Learner for each entry, End
 * once. Learner writes a box with the name and numbers and lets Chart draw one stacked bar per
 * activity. The path, names, keys and problem text pass through HtmlEscaped before they reach the
 * page.
 */
#include "learner/register_html.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "learner/register_text.h"

namespace vonkel::learner {
namespace layout = record_layout;

namespace {

// One colour per result column, told apart also by readers with a colour vision deficiency.
constexpr std::array<std::string_view, layout::kColumnCount> kColumnColours = {
    "#4477aa", "#66ccee", "#228833", "#ccbb44", "#ee6677"};

constexpr int kBarWidth = 28;
// Each activity takes 28 + 12 = 40 units, with half the gap on either side of its bar: the first
// bar starts at x = 8 + 6 = 14, the second at 54.
constexpr int kBarGap = 12;
constexpr int kChartHeight = 120;  // tallest bar
constexpr int kTop = 18;           // room for the totals above the bars
constexpr int kBottom = 20;        // room for the activity numbers below
constexpr int kLeft = 8;

constexpr std::string_view kStyle =
    R"(body{font-family:sans-serif;margin:2em;color:#222;background:#fff}
h1{font-size:1.5em;margin-bottom:.2em}
.path{color:#555;margin-top:0}
.legend span{display:inline-block;margin-right:1.2em}
.legend i{display:inline-block;width:.9em;height:.9em;margin-right:.3em;vertical-align:middle}
.learner{display:inline-block;vertical-align:top;border:1px solid #ccc;border-radius:6px;padding:.6em 1em;margin:.5em}
.learner h2{font-size:1.2em;margin:.2em 0}
.learner p{margin:.2em 0;color:#555;font-size:.9em}
svg text{font-size:11px;fill:#333}
.problem{color:#a00}
)";

// The wider result type lets Chart add up several counters near the 32-bit limit without overflow.
std::int64_t Shown(std::int32_t count) {
  return std::max<std::int64_t>(count, 0);  // a damaged, negative counter draws nothing
}

}  // namespace

void HtmlReport::Begin(const std::string& path) {
  out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
       << "<title>Learner register</title>\n<style>\n"
       << kStyle << "</style>\n</head>\n<body>\n<h1>Learner register</h1>\n<p class=\"path\">"
       << HtmlEscaped(path) << "</p>\n<p class=\"legend\">Results per activity, by column: ";
  // Column n takes colour n - 1 here and in Chart, which keeps the legend true to the bars.
  for (int column = 1; column <= layout::kColumnCount; ++column) {
    out_ << "<span><i style=\"background:" << kColumnColours[column - 1] << "\"></i>column "
         << column << "</span>";
  }
  out_ << "</p>\n";
}

void HtmlReport::Learner(const RegisterEntry& entry) {
  ++learners_;
  const StudentRecord& record = entry.record;
  out_ << "<div class=\"learner\">\n<h2>" << HtmlEscaped(ReadableKey(record.StudentName()))
       << "</h2>\n<p>Learner number " << record.StudentNumber() << ", record " << entry.position;
  // One key that is not empty is enough to print both, so a reader can tell which of the two is
  // set.
  if (!record.SecondKey().empty() || !record.ThirdKey().empty()) {
    out_ << ", keys " << HtmlEscaped(QuotedKey(record.SecondKey())) << " and "
         << HtmlEscaped(QuotedKey(record.ThirdKey()));
  }
  out_ << "</p>\n";
  Chart(entry);
  out_ << "</div>\n";
}

void HtmlReport::Chart(const RegisterEntry& entry) {
  const StudentRecord& record = entry.record;
  std::array<std::int64_t, layout::kActivityCount + 1> totals{};
  // Starting at 1 keeps the divisor below above zero even when all counters are zero.
  std::int64_t tallest = 1;
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      totals[activity] += Shown(record.Count(activity, column));
    }
    tallest = std::max(tallest, totals[activity]);
  }
  const int width = kLeft * 2 + layout::kActivityCount * (kBarWidth + kBarGap);
  const int height = kTop + kChartHeight + kBottom;
  const std::string name = HtmlEscaped(ReadableKey(record.StudentName()));
  out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
       << "\" viewBox=\"0 0 " << width << ' ' << height
       << "\" role=\"img\" aria-label=\"Results per activity of " << name << "\">\n"
       << "<line x1=\"" << kLeft << "\" y1=\"" << kTop + kChartHeight << "\" x2=\"" << width - kLeft
       << "\" y2=\"" << kTop + kChartHeight << "\" stroke=\"#999\"/>\n";
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    const int x = kLeft + (activity - 1) * (kBarWidth + kBarGap) + kBarGap / 2;
    // SVG y values grow downwards, so each column moves base up from the line at 18 + 120 = 138.
    // With counts 6 and 2 and a tallest total of 8, the bars are 90 and 30 high and base goes from
    // 138 to 48 to 18; the total is then written at 14.
    double base = kTop + kChartHeight;
    for (int column = 1; column <= layout::kColumnCount; ++column) {
      const std::int64_t count = Shown(record.Count(activity, column));
      if (count == 0) continue;
      // The scale is this learner's own tallest total, so bar heights compare activities within
      // one chart, not between learners.
      const double bar = static_cast<double>(count) * kChartHeight / static_cast<double>(tallest);
      base -= bar;
      out_ << "<rect x=\"" << x << "\" y=\"" << base << "\" width=\"" << kBarWidth << "\" height=\""
           << bar << "\" fill=\"" << kColumnColours[column - 1] << "\"><title>Activity " << activity
           << ", column " << column << ": " << count << "</title></rect>\n";
    }
    const int middle = x + kBarWidth / 2;
    // An activity without results gets no total, but its number is still written below the line.
    if (totals[activity] > 0) {
      out_ << "<text x=\"" << middle << "\" y=\"" << base - 4 << "\" text-anchor=\"middle\">"
           << totals[activity] << "</text>\n";
    }
    out_ << "<text x=\"" << middle << "\" y=\"" << height - 6 << "\" text-anchor=\"middle\">"
         << activity << "</text>\n";
  }
  out_ << "</svg>\n";
}

void HtmlReport::End(const std::string& problem) {
  // A problem can follow learners already written or the line for an empty register; the page is
  // closed properly in both cases.
  if (learners_ == 0) out_ << "<p>No learners yet.</p>\n";
  if (!problem.empty()) out_ << "<p class=\"problem\">" << HtmlEscaped(problem) << "</p>\n";
  out_ << "</body>\n</html>\n";
}

}  // namespace vonkel::learner
