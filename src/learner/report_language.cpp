/*
 * Picks a language, from a code in text or from environment entries, and turns it into page texts,
 * activity names and dates. Both sources go through the same parser, so they accept the same
 * codes. The words sit in pairs of constant tables, one per language, and the caller passes the
 * chosen language to each lookup. Nothing here is modified at run time, so the functions can be
 * called in any order.
 */
#include "learner/report_language.h"

#include <array>

#include "platform/package_path.h"

namespace vonkel::learner {
namespace {

// Sizes both caption tables and bounds HasTile. Raising it without adding captions still compiles,
// but leaves empty names at the end of the tables.
constexpr int kTiles = 6;

// The captions the tiles show (art/menu_tiles_afr.svg and art/menu_tiles_eng.svg), in the
// order of their activities.
constexpr std::array<std::string_view, kTiles> kAfrikaansTiles = {
    "Letters", "Skryf", "Geheuespel", "Inkleurboek", "Wiskunde", "Lees"};
constexpr std::array<std::string_view, kTiles> kEnglishTiles = {
    "Letters", "Writing", "Memory", "Colouring book", "Maths", "Reading"};

constexpr std::array<std::string_view, 12> kAfrikaansMonths = {
    "Januarie", "Februarie", "Maart",     "April",   "Mei",      "Junie",
    "Julie",    "Augustus",  "September", "Oktober", "November", "Desember"};
constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// A field left out here would compile as an empty text, so a new field of ReportWords needs a
// value in both languages.
constexpr ReportWords kEnglish = {
    .html_language = "en",
    .title = "Learner register",
    .made_on = "Made on",
    .from_file = "from",
    .legend = "Results per activity, by type:",
    .kinds_note =
        "The activity program decides what each type of result means. The demo "
        "package's programs count one result of type 1 for each visit, and the name "
        "screen counts one result of type 1 in Letters when a learner first types "
        "their name.",
    .activity = "Activity",
    .kind = "Type",
    .total = "Total",
    .last_counted = "Last type",
    .learner_number = "Learner number",
    .record = "record",
    .keys = "keys",
    .and_word = "and",
    .results_of = "Results per activity of",
    .no_learners = "No learners yet.",
};

// The escaped bytes in the note are the UTF-8 form of the apostrophe in the Afrikaans article.
constexpr ReportWords kAfrikaans = {
    .html_language = "af",
    .title = "Leerderregister",
    .made_on = "Gemaak op",
    .from_file = "uit",
    .legend = "Uitslae per aktiwiteit, volgens soort:",
    .kinds_note =
        "Die aktiwiteitsprogram besluit wat elke soort uitslag beteken. Die "
        "demopakket se programme tel een uitslag van soort 1 vir elke besoek, en die "
        "naamskerm tel een uitslag van soort 1 by Letters wanneer \xE2\x80\x99n "
        "leerder die eerste keer sy of haar naam tik.",
    .activity = "Aktiwiteit",
    .kind = "Soort",
    .total = "Totaal",
    .last_counted = "Laaste soort",
    .learner_number = "Leerdernommer",
    .record = "rekord",
    .keys = "sleutels",
    .and_word = "en",
    .results_of = "Uitslae per aktiwiteit van",
    .no_learners = "Nog geen leerders nie.",
};

// The value of `name` in the environment; empty when not set.
std::string_view Variable(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    const std::string_view view = entry;
    // The size test keeps the index in range, and the '=' test stops LANG from matching an entry
    // such as LANGUAGE=af. The result points into the entry's own string.
    if (view.size() > name.size() && view.starts_with(name) && view[name.size()] == '=') {
      return view.substr(name.size() + 1);
    }
  }
  return {};
}

}  // namespace

bool ParseReportLanguage(std::string_view text, ReportLanguage& language) {
  const std::string lower = platform::AsciiLower(text);
  // "af_ZA.UTF-8" is cut at the underscore to "af"; without a separator the whole text is
  // compared, so "afr" is refused.
  const std::string_view code = std::string_view(lower).substr(0, lower.find_first_of("_.@-"));
  if (code == "af") {
    language = ReportLanguage::kAfrikaans;
  } else if (code == "en") {
    language = ReportLanguage::kEnglish;
  } else {
    // `language` keeps the caller's value here, which ReportLanguageFromEnvironment relies on for
    // its default.
    return false;
  }
  return true;
}

ReportLanguage ReportLanguageFromEnvironment(const std::vector<std::string>& environment) {
  for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view value = Variable(environment, name);
    if (value.empty()) continue;
    ReportLanguage language = ReportLanguage::kEnglish;
    // The result can be ignored: LC_ALL=C leaves English in place and ends the search, even if
    // LANG is af_ZA.
    ParseReportLanguage(value, language);
    return language;
  }
  return ReportLanguage::kEnglish;
}

const ReportWords& WordsOf(ReportLanguage language) {
  return language == ReportLanguage::kAfrikaans ? kAfrikaans : kEnglish;
}

bool HasTile(int activity) {
  return activity >= 1 && activity <= kTiles;
}

std::string ActivityName(ReportLanguage language, int activity) {
  const bool afrikaans = language == ReportLanguage::kAfrikaans;
  if (HasTile(activity)) {
    // Activities count from 1 and the tables from 0, so activity 3 reads index 2.
    return std::string((afrikaans ? kAfrikaansTiles : kEnglishTiles)[activity - 1]);
  }
  const std::string number = std::to_string(activity);
  return afrikaans ? "Aktiwiteit " + number + " (geen teël)" : "Activity " + number + " (no tile)";
}

std::string LongDate(ReportLanguage language, const CalendarDate& date) {
  const auto& months = language == ReportLanguage::kAfrikaans ? kAfrikaansMonths : kEnglishMonths;
  // A month outside 1 to 12 must not index the table: month 13 gives "3 ? 2027". Day and year are
  // printed as given.
  const std::string month =
      date.month >= 1 && date.month <= 12 ? std::string(months[date.month - 1]) : "?";
  return std::to_string(date.day) + " " + month + " " + std::to_string(date.year);
}

}  // namespace vonkel::learner
