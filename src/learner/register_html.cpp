/*
 * Writes a printable HTML page of learners' activity counts to out_, piece by piece as the calls
 * come. Begin opens the document with its heading and colour legend, each Learner call adds a
 * block with a table, and End closes the tags, so they must be called in that order. Learner
 * totals every activity before it prints a row, because Bar scales each bar against the learner's
 * largest total. The words_ texts go out unescaped and must already be valid HTML, while the path,
 * names, keys and problem text pass through HtmlEscaped.
 */
#include "learner/register_html.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "learner/register_text.h"

namespace vonkel::learner {
namespace layout = record_layout;

namespace {

// One colour per result type, told apart also by readers with a colour vision deficiency.
constexpr std::array<std::string_view, layout::kColumnCount> kTypeColours = {
    "#4477aa", "#66ccee", "#228833", "#ccbb44", "#ee6677"};

// kStyle spells this width out as 100px for td.bar, so the two must change together.
constexpr int kBarLength = 100;  // the learner's largest total
constexpr int kBarHeight = 14;

// 180 mm is the width of A4 inside the page's margins; the bar's cell is kBarLength wide.
constexpr std::string_view kStyle =
    R"(@page{size:A4;margin:15mm}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{font-family:sans-serif;margin:2em;color:#222;background:#fff}
h1{font-size:1.5em;margin-bottom:.2em}
.made{color:#555;margin-top:0}
.legend span{display:inline-block;margin-right:1.2em}
i.type{display:inline-block;width:.9em;height:.9em;margin-right:.3em;vertical-align:middle}
.note{color:#555;font-size:.85em;max-width:180mm}
.learner{border:1px solid #ccc;border-radius:6px;padding:.4em 1em .6em;margin:.6em 0;max-width:180mm;box-sizing:border-box;break-inside:avoid;page-break-inside:avoid}
.learner h2{font-size:1.2em;margin:.2em 0}
.learner p{margin:.2em 0 .4em;color:#555;font-size:.9em}
table{border-collapse:collapse;font-size:.85em;width:100%}
th,td{padding:.1em .35em;text-align:right;border-bottom:1px solid #e4e4e4}
td{white-space:nowrap}
th{font-weight:600;vertical-align:bottom;border-bottom:3px solid #999}
th:first-child,td:first-child{text-align:left}
td.bar{width:100px;padding-left:.6em}
svg{display:block}
.problem{color:#a00}
@media print{body{margin:0}}
)";

std::int64_t Shown(std::int32_t count) {
  return std::max<std::int64_t>(count, 0);  // a damaged, negative counter draws nothing
}

// Summed in 64 bits, as a few large 32-bit counters can exceed 32 bits: two of 2,000,000,000 make
// 4,000,000,000. Negative counters add 0, just as Bar leaves them out, so a bar's segments always
// add up to this total.
std::int64_t Total(const StudentRecord& record, int activity) {
  std::int64_t total = 0;
  for (int type = 1; type <= layout::kColumnCount; ++type)
    total += Shown(record.Count(activity, type));
  return total;
}

}  // namespace

void HtmlReport::Begin(const std::string& path) {
  // The datetime attribute needs two-digit months and days, hence the added zeros: month 3 and day
  // 5 come out as 03 and 05.
  out_ << "<!DOCTYPE html>\n<html lang=\"" << words_.html_language
       << "\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" << words_.title << "</title>\n<style>\n"
       << kStyle << "</style>\n</head>\n<body>\n<h1>" << words_.title << "</h1>\n<p class=\"made\">"
       << words_.made_on << " <time datetime=\"" << today_.year << '-'
       << (today_.month < 10 ? "0" : "") << today_.month << '-' << (today_.day < 10 ? "0" : "")
       << today_.day << "\">" << LongDate(language_, today_) << "</time> " << words_.from_file
       << ' ' << HtmlEscaped(path) << "</p>\n<p class=\"legend\">" << words_.legend << ' ';
  for (int type = 1; type <= layout::kColumnCount; ++type) {
    // Types count from 1 and the colours from 0, hence type - 1 here and wherever a colour is
    // picked.
    out_ << "<span><i class=\"type\" style=\"background:" << kTypeColours[type - 1] << "\"></i>"
         << words_.kind << ' ' << type << "</span>";
  }
  out_ << "</p>\n<p class=\"note\">" << words_.kinds_note << "</p>\n";
}

void HtmlReport::Learner(const RegisterEntry& entry) {
  ++learners_;
  const StudentRecord& record = entry.record;
  out_ << "<div class=\"learner\">\n<h2>" << HtmlEscaped(ReadableKey(record.StudentName()))
       << "</h2>\n<p>" << words_.learner_number << ' ' << record.StudentNumber() << ", "
       << words_.record << ' ' << entry.position;
  // One key that is not empty is enough to print both, so the other may appear as an empty one.
  if (!record.SecondKey().empty() || !record.ThirdKey().empty()) {
    out_ << ", " << words_.keys << ' ' << HtmlEscaped(QuotedKey(record.SecondKey())) << ' '
         << words_.and_word << ' ' << HtmlEscaped(QuotedKey(record.ThirdKey()));
  }
  out_ << "</p>\n<table>\n<tr><th>" << words_.activity << "</th>";
  for (int type = 1; type <= layout::kColumnCount; ++type) {
    out_ << "<th style=\"border-bottom-color:" << kTypeColours[type - 1] << "\">" << words_.kind
         << ' ' << type << "</th>";
  }
  out_ << "<th>" << words_.total << "</th><th>" << words_.last_counted << "</th><th></th></tr>\n";

  // Activities count from 1, so the extra element lets them index the array directly; element 0
  // stays unused.
  std::array<std::int64_t, layout::kActivityCount + 1> totals{};
  // Starting at 1 keeps Bar's divisor above zero for a learner with no counts at all.
  std::int64_t longest = 1;
  // A pass of its own, since even the first row's bar needs the largest total of all the
  // activities.
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    totals[activity] = Total(record, activity);
    longest = std::max(longest, totals[activity]);
  }
  for (int activity = 1; activity <= layout::kActivityCount; ++activity) {
    // The slots without a tile are shown only when a program has counted in them.
    if (!HasTile(activity) && totals[activity] == 0) continue;
    out_ << "<tr><td>" << HtmlEscaped(ActivityName(language_, activity)) << "</td>";
    for (int type = 1; type <= layout::kColumnCount; ++type) {
      // The stored value is printed as it is, so a damaged counter stays visible although the
      // total ignores it: 3, -2 and 5 are shown beside a total of 8.
      out_ << "<td>" << record.Count(activity, type) << "</td>";
    }
    // The cast makes the stream print a number even if the value has a byte-sized type, which
    // would print as a character.
    out_ << "<td>" << totals[activity] << "</td><td>"
         << static_cast<int>(record.LastColumn(activity)) << "</td><td class=\"bar\">";
    Bar(record, activity, totals[activity], longest);
    out_ << "</td></tr>\n";
  }
  out_ << "</table>\n</div>\n";
}

// Draws one activity as segments laid end to end, one for each type with a count above zero. As
// total is at most longest, the whole bar fits within kBarLength.
void HtmlReport::Bar(const StudentRecord& record, int activity, std::int64_t total,
                     std::int64_t longest) {
  // Escaped once for both uses below, the label of the drawing and the title of each segment.
  const std::string name = HtmlEscaped(ActivityName(language_, activity));
  out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kBarLength << "\" height=\""
       << kBarHeight << "\" viewBox=\"0 0 " << kBarLength << ' ' << kBarHeight
       << "\" role=\"img\" aria-label=\"" << name << ": " << total << "\">";
  double start = 0;
  for (int type = 1; type <= layout::kColumnCount; ++type) {
    const std::int64_t count = Shown(record.Count(activity, type));
    if (count == 0) continue;
    // Counts of 20 and 10 with a longest of 60 give lengths of about 33.3 and 16.7: the second
    // segment starts at 33.3 and the bar ends at 50, half the full width. Multiplying as double
    // keeps the fractions.
    const double length = static_cast<double>(count) * kBarLength / static_cast<double>(longest);
    out_ << "<rect x=\"" << start << "\" y=\"0\" width=\"" << length << "\" height=\"" << kBarHeight
         << "\" fill=\"" << kTypeColours[type - 1] << "\"><title>" << name << ", " << words_.kind
         << ' ' << type << ": " << count << "</title></rect>";
    start += length;
  }
  out_ << "</svg>";
}

void HtmlReport::End(const std::string& problem) {
  // Both paragraphs can appear on one page. Learners already written stay there, and the problem
  // follows them.
  if (learners_ == 0) out_ << "<p>" << words_.no_learners << "</p>\n";
  if (!problem.empty()) out_ << "<p class=\"problem\">" << HtmlEscaped(problem) << "</p>\n";
  out_ << "</body>\n</html>\n";
}

}  // namespace vonkel::learner
