// The report's words: the activities named as the tiles' artwork draws them, and dates in
// both languages.

#include "learner/report_language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vonkel::learner {
namespace {

// The captions of the tiles in the order the artwork draws them: the words of each tile's
// group, joined by spaces ("Colouring" and "book" are one caption on two lines).
std::vector<std::string> TileCaptions(const std::string& file) {
  // The path is built from the source folder, so the current folder does not matter. A file that
  // cannot be opened yields no captions, which the count check in the activities test turns into a
  // failure.
  std::ifstream in(std::string(VONKEL_SOURCE_DIR) + "/art/" + file);
  std::stringstream svg;
  svg << in.rdbuf();
  const std::string text = svg.str();
  std::vector<std::string> captions;
  // [\s\S] also matches line breaks, which a dot does not, and the lazy *? ends the match at the
  // first closing tag. A group nested inside another would therefore cut the outer one short.
  const std::regex group(R"re(<g transform="translate\([^"]*\)">([\s\S]*?)</g>)re");
  const std::regex word(R"re(<text class="word"[^>]*>([^<]*)</text>)re");
  for (auto g = std::sregex_iterator(text.begin(), text.end(), group); g != std::sregex_iterator();
       ++g) {
    // The inner iterator points into this string, so it has to be a named copy that outlives the
    // loop over the words.
    const std::string body = (*g)[1];
    std::string caption;
    for (auto w = std::sregex_iterator(body.begin(), body.end(), word); w != std::sregex_iterator();
         ++w) {
      if (!caption.empty()) caption += ' ';
      caption += (*w)[1];
    }
    // Groups without words are left out, so that position n - 1 in the result stays the tile of
    // activity n.
    if (!caption.empty()) captions.push_back(caption);
  }
  return captions;
}

TEST(ReportLanguage, ActivitiesAreNamedAsTheTilesShowThem) {
  struct Case {
    ReportLanguage language;
    const char* artwork;
  };
  for (const Case& c : {Case{ReportLanguage::kAfrikaans, "menu_tiles_afr.svg"},
                        Case{ReportLanguage::kEnglish, "menu_tiles_eng.svg"}}) {
    const std::vector<std::string> captions = TileCaptions(c.artwork);
    // This has to stop the test: the loop below indexes captions up to 5.
    ASSERT_EQ(captions.size(), 6u) << c.artwork;
    for (int activity = 1; activity <= 6; ++activity) {
      EXPECT_TRUE(HasTile(activity));
      EXPECT_EQ(ActivityName(c.language, activity), captions[activity - 1]) << c.artwork;
    }
  }
  EXPECT_FALSE(HasTile(7));
  EXPECT_EQ(ActivityName(ReportLanguage::kEnglish, 7), "Activity 7 (no tile)");
  // The two escaped bytes are the UTF-8 form of ë. The escape ends before the "l" because that is
  // not a hexadecimal digit.
  EXPECT_EQ(ActivityName(ReportLanguage::kAfrikaans, 12), "Aktiwiteit 12 (geen te\xC3\xABl)");
}

TEST(ReportLanguage, DatesInBothLanguages) {
  struct Case {
    CalendarDate date;
    const char* english;
    const char* afrikaans;
  };
  // The last row has a month outside 1 to 12: a question mark takes the place of its name, while
  // day and year are still written.
  const std::vector<Case> cases = {
      {{2027, 1, 3}, "3 January 2027", "3 Januarie 2027"},
      {{2026, 3, 31}, "31 March 2026", "31 Maart 2026"},
      {{2026, 5, 1}, "1 May 2026", "1 Mei 2026"},
      {{2025, 12, 25}, "25 December 2025", "25 Desember 2025"},
      {{2025, 13, 1}, "1 ? 2025", "1 ? 2025"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongDate(ReportLanguage::kEnglish, c.date), c.english);
    EXPECT_EQ(LongDate(ReportLanguage::kAfrikaans, c.date), c.afrikaans);
  }
}

TEST(ReportLanguage, LanguageNames) {
  struct Case {
    const char* text;
    bool known;
    ReportLanguage language;
  };
  // Case, territory and encoding make no difference, but the language code must be the whole part
  // before them: "afr" begins with "af" and is still unknown.
  const std::vector<Case> cases = {
      {"af", true, ReportLanguage::kAfrikaans},
      {"AF_za.UTF-8", true, ReportLanguage::kAfrikaans},
      {"en", true, ReportLanguage::kEnglish},
      {"en_ZA.UTF-8@euro", true, ReportLanguage::kEnglish},
      {"afr", false, ReportLanguage::kEnglish},
      {"C", false, ReportLanguage::kEnglish},
      {"", false, ReportLanguage::kEnglish},
  };
  for (const Case& c : cases) {
    // Unknown names expect English, the value set here, so a failed parse must not leave Afrikaans
    // behind.
    ReportLanguage language = ReportLanguage::kEnglish;
    EXPECT_EQ(ParseReportLanguage(c.text, language), c.known) << c.text;
    EXPECT_EQ(language, c.language) << c.text;
  }
}

}  // namespace
}  // namespace vonkel::learner
