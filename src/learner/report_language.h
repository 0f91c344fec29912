#pragma once
// The words of the teachers' report in Afrikaans and English: activities named as the menu's
// tiles name them, the kinds of result, and the date.

#include <string>
#include <string_view>
#include <vector>

namespace vonkel::learner {

enum class ReportLanguage { kEnglish, kAfrikaans };

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
};

// "af" or "en" (also "af_ZA.UTF-8" and the like); false for anything else.
bool ParseReportLanguage(std::string_view text, ReportLanguage& language);

// The language the environment asks for: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty decides; Afrikaans when it starts with "af", English otherwise.
ReportLanguage ReportLanguageFromEnvironment(const std::vector<std::string>& environment);

// The texts of the page, in one language.
struct ReportWords {
  std::string_view html_language;  // the page's lang attribute
  std::string_view title;
  std::string_view made_on;     // before the date
  std::string_view from_file;   // before the register file's path
  std::string_view legend;      // before the kinds of result
  std::string_view kinds_note;  // what the kinds of result mean
  std::string_view activity;    // the table's first heading
  std::string_view kind;        // "Type" in "Type 1"
  std::string_view total;
  std::string_view last_counted;  // the heading of the kind counted last
  std::string_view learner_number;
  std::string_view record;
  std::string_view keys;
  std::string_view and_word;
  std::string_view results_of;  // the chart's label, before the learner's name
  std::string_view no_learners;
};

const ReportWords& WordsOf(ReportLanguage language);

// Activities 1 to 6 by their tile's caption; the register's slots 7 to 12 have no tile, and
// are named by number, saying so: "Activity 9 (no tile)".
std::string ActivityName(ReportLanguage language, int activity);

// True for the activities that have a tile in the menu.
bool HasTile(int activity);

// "3 January 2027", "3 Januarie 2027".
std::string LongDate(ReportLanguage language, const CalendarDate& date);

}  // namespace vonkel::learner
