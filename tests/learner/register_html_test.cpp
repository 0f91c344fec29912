// The teachers' web page: parsed back as well-formed markup, with every learner's name
// escaped, one table per learner with the activities named as the tiles name them, in the
// language asked for, dated, and nothing fetched from elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "learner/register_test_support.h"
#include "learner/register_tool.h"

namespace vonkel::learner {
namespace {

using testing::Bytes;
using testing::EncodeAll;
using testing::Fresh;
using testing::RecordFields;
namespace fs = std::filesystem;

// Runs the register tool's HTML output through a small strict markup reader and checks what comes
// out. A test writes register bytes, Page() runs the tool and keeps its exit code, and a
// PageReader takes the returned string. Read() has to run first and return an empty string: it
// fills the flat list of elements, in the order their tags open, that Named(), Texts() and
// ActivityCells() then search. The fixture keeps the exit code of the latest Page() call, so check
// it before asking for another page.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside, references decoded
};

// A strict reader for the page's markup: every element closed in order (or closed by "/>"),
// attribute values quoted, and '<', '>' and '&' in text or values only as references.
class PageReader {
 public:
  explicit PageReader(std::string page) : page_(std::move(page)) {}

  // Empty when well-formed, else what is wrong and where.
  std::string Read() {
    if (!Skip("<!DOCTYPE html>")) return Fail("no doctype");
    // Indexes rather than pointers, because elements_ grows while its entries are still open and a
    // reallocation would leave pointers dangling.
    std::vector<std::size_t> open;  // indexes into elements_
    while (at_ < page_.size()) {
      if (page_[at_] != '<') {
        // Text outside any element, such as a newline after the doctype, is checked for raw
        // characters but then dropped.
        std::string text;
        if (!Text('<', text)) return Fail("bad character data");
        if (!open.empty()) elements_[open.back()].text += text;
        continue;
      }
      ++at_;
      if (Skip("/")) {
        const std::string name = Name();
        // Only the innermost open element may close, so "<p><b></p>" fails at "</p>". The empty
        // test comes first because back() on an empty vector is undefined.
        if (open.empty() || elements_[open.back()].name != name || !Skip(">")) {
          return Fail("misplaced </" + name + ">");
        }
        open.pop_back();
        continue;
      }
      Element element;
      element.name = Name();
      if (element.name.empty()) return Fail("bad tag");
      for (;;) {
        SkipSpace();
        if (Skip("/>") || Skip(">")) break;
        // Name() is also empty at the end of the page, so a tag cut off halfway ends this loop
        // with a failure instead of spinning.
        const std::string attribute = Name();
        std::string value;
        if (attribute.empty() || !Skip("=\"") || !Text('"', value) || !Skip("\"")) {
          return Fail("bad attribute in <" + element.name + ">");
        }
        element.attributes[attribute] = value;
      }
      // at_ is just past the '>', so two back is '/' for "<br/>" and 'p' for "<p>". A value ending
      // in a slash can't mislead it, since its closing quote stands in between.
      const bool closed = page_[at_ - 2] == '/';
      // Stored before its content is read; the text is added later through the index in `open`.
      elements_.push_back(element);
      if (!closed) open.push_back(elements_.size() - 1);
    }
    if (!open.empty()) return Fail("<" + elements_[open.back()].name + "> never closed");
    return {};
  }

  // Returns copies in document order, and nothing before Read() has run.
  std::vector<Element> Named(const std::string& name) const {
    std::vector<Element> found;
    for (const Element& element : elements_) {
      if (element.name == name) found.push_back(element);
    }
    return found;
  }

 private:
  // The position is where reading stopped, which can lie after the start of the faulty tag.
  std::string Fail(const std::string& what) const {
    return what + " at byte " + std::to_string(at_);
  }
  // Moves at_ only on a match, so callers can try alternatives in turn. Near the end compare()
  // sees a shorter piece, which simply doesn't match.
  bool Skip(std::string_view text) {
    if (page_.compare(at_, text.size(), text) != 0) return false;
    at_ += text.size();
    return true;
  }
  void SkipSpace() {
    while (at_ < page_.size() && std::isspace(static_cast<unsigned char>(page_[at_]))) ++at_;
  }
  // Takes letters, digits and hyphens, and returns an empty string without moving if there are
  // none. That is how "<!--" ends up as a bad tag.
  std::string Name() {
    const std::size_t start = at_;
    while (at_ < page_.size() &&
           (std::isalnum(static_cast<unsigned char>(page_[at_])) || page_[at_] == '-')) {
      ++at_;
    }
    return page_.substr(start, at_ - start);
  }
  // Character data up to `end`, with the five references decoded; false on a raw '>' or '&'.
  bool Text(char end, std::string& text) {
    // Each reference ends in ';' and none begins another, so the order in which they are tried
    // doesn't matter.
    static const std::map<std::string, char> kReferences = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    // Stops on `end` without consuming it. Running out of page also returns true, so an unclosed
    // attribute value is caught by the caller's Skip of the quote.
    while (at_ < page_.size() && page_[at_] != end) {
      // A raw '<' needs testing only inside attribute values; in element text it is the `end`
      // character and stops the loop.
      if (page_[at_] == '>' || (end == '"' && page_[at_] == '<')) return false;
      if (page_[at_] == '&') {
        bool known = false;
        for (const auto& [reference, character] : kReferences) {
          if (Skip(reference)) {
            text += character;
            known = true;
            break;
          }
        }
        if (!known) return false;
        continue;
      }
      text += page_[at_++];
    }
    return true;
  }

  std::string page_;
  // Never passes the end of page_, where compare() would throw. Read() doesn't reset it, so a
  // reader serves for one Read().
  std::size_t at_ = 0;
  std::vector<Element> elements_;
};

// A fixed day keeps the printed date predictable; its one-digit day and month show the zero
// padding in "2027-01-03".
constexpr CalendarDate kToday{2027, 1, 3};
// Cells per table row: the activity, five types, the total, the last type and the bar.
constexpr std::size_t kCellsPerRow = 9;

class RegisterHtmlTest : public testing::RegisterFolderTest {
 protected:
  // The page of the documents folder's register.
  std::string Page(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--html", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out;
    std::ostringstream err;
    exit_code_ = RunRegisterTool(args, out, err, "", kToday);
    return out.str();
  }
  // The same documents folder, with these variables in the environment too.
  void UseEnvironment(const std::vector<std::string>& variables) {
    // Replaces the whole environment, so the profile folder is named again and a LANG from an
    // earlier case can't linger.
    auto system = std::make_shared<vonkel::testing::FakeSystemInfo>();
    system->environment = {"HOME=/nowhere", "ALLUSERSPROFILE=" + profile_.path().string()};
    system->environment.insert(system->environment.end(), variables.begin(), variables.end());
    system->current_directory = profile_.path().string();
    platform::InstallSystemInfo(system);
  }
  int exit_code_ = -1;
};

std::vector<std::string> Texts(const PageReader& page, const std::string& element) {
  std::vector<std::string> texts;
  for (const Element& found : page.Named(element)) texts.push_back(found.text);
  return texts;
}

// The first cell of every table row: the activities, learner after learner.
std::vector<std::string> ActivityCells(const PageReader& page) {
  // Relies on every row having exactly kCellsPerRow cells: activities are at 0, 9, 18 and so on,
  // and one missing cell would shift all later ones.
  const std::vector<std::string> cells = Texts(page, "td");
  std::vector<std::string> activities;
  for (std::size_t i = 0; i < cells.size(); i += kCellsPerRow) activities.push_back(cells[i]);
  return activities;
}

TEST_F(RegisterHtmlTest, EveryLearnerWithAnEscapedNameAndOneTable) {
  RecordFields anna = Fresh(1, "anna");
  anna.counts[3][2] = 7;
  anna.counts[3][5] = 2;
  // The name holds all five characters that have a reference in the reader, and its count in
  // activity 12 brings the extra row expected below.
  const RecordFields markup = Fresh(2, "<b>&\"x'</b>", 12, 5);
  // The single byte EB in the register must come out as the UTF-8 pair C3 AB.
  const RecordFields zoe = Fresh(3, "zo\xEB", 2, 1, "k<2", "&");
  WriteRegister(EncodeAll({anna, markup, zoe}));

  PageReader page(Page());
  EXPECT_EQ(exit_code_, 0);
  ASSERT_EQ(page.Read(), "");
  std::vector<std::string> names;
  for (const Element& heading : page.Named("h2")) names.push_back(heading.text);
  EXPECT_EQ(names, (std::vector<std::string>{"anna", "<b>&\"x'</b>", "zo\xC3\xAB"}));
  EXPECT_TRUE(page.Named("b").empty()) << "a name became markup";
  EXPECT_EQ(page.Named("table").size(), 3u);
  // The six tiles for everyone; the slot without a tile only where a program counted in it.
  const std::vector<std::string> tiles = {"Letters",        "Writing", "Memory",
                                          "Colouring book", "Maths",   "Reading"};
  std::vector<std::string> expected;
  for (int learner = 0; learner < 3; ++learner) {
    expected.insert(expected.end(), tiles.begin(), tiles.end());
    if (learner == 1) expected.push_back("Activity 12 (no tile)");
  }
  EXPECT_EQ(ActivityCells(page), expected);
  for (const Element& chart : page.Named("svg")) {
    EXPECT_EQ(chart.attributes.at("role"), "img");
  }
  // Anna's memory game: a piece of bar per counted type, and its cells.
  const std::vector<std::string> titles = Texts(page, "title");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Memory, Type 2: 7"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Memory, Type 5: 2"), titles.end());
  EXPECT_EQ(titles.front(), "Learner register");
  const std::vector<std::string> cells = Texts(page, "td");
  // Memory is the third row of the first learner, so this takes cells 18 to 25 and leaves out the
  // bar in cell 26. The total is 7 + 2 = 9; the last type stays 1 because only the counts were
  // changed.
  const std::vector<std::string> memory(cells.begin() + 2 * kCellsPerRow,
                                        cells.begin() + 3 * kCellsPerRow - 1);
  EXPECT_EQ(memory, (std::vector<std::string>{"Memory", "0", "7", "0", "0", "2", "9", "1"}));
}

TEST_F(RegisterHtmlTest, AfrikaansPageWithTheTilesNamesAndTheDate) {
  RecordFields anna = Fresh(1, "anna");
  // Activity 9 has no tile, so this count adds a seventh row after the six tiles.
  anna.counts[9][2] = 3;
  WriteRegister(EncodeAll({anna}));
  PageReader page(Page({"--lang", "af"}));
  EXPECT_EQ(exit_code_, 0);
  ASSERT_EQ(page.Read(), "");
  EXPECT_EQ(page.Named("html").at(0).attributes.at("lang"), "af");
  EXPECT_EQ(Texts(page, "h1"), std::vector<std::string>{"Leerderregister"});
  EXPECT_EQ(page.Named("time").at(0).text, "3 Januarie 2027");
  EXPECT_EQ(page.Named("time").at(0).attributes.at("datetime"), "2027-01-03");
  EXPECT_EQ(ActivityCells(page),
            (std::vector<std::string>{"Letters", "Skryf", "Geheuespel", "Inkleurboek", "Wiskunde",
                                      "Lees", "Aktiwiteit 9 (geen te\xC3\xABl)"}));
  EXPECT_EQ(Texts(page, "th"),
            (std::vector<std::string>{"Aktiwiteit", "Soort 1", "Soort 2", "Soort 3", "Soort 4",
                                      "Soort 5", "Totaal", "Laaste soort", ""}));
}

TEST_F(RegisterHtmlTest, TheLanguageFromTheOptionElseTheEnvironment) {
  struct Case {
    std::vector<std::string> option;
    std::vector<std::string> environment;
    const char* language;
  };
  // The option beats the environment, where LC_ALL comes before LC_MESSAGES and that before LANG.
  // An empty LC_ALL counts as not set, and a locale such as C falls back to English.
  const std::vector<Case> cases = {
      {{}, {}, "en"},
      {{}, {"LANG=af_ZA.UTF-8"}, "af"},
      {{}, {"LANG=en_ZA.UTF-8"}, "en"},
      {{}, {"LANG=C.UTF-8"}, "en"},
      {{}, {"LC_MESSAGES=af_ZA", "LANG=en_GB"}, "af"},
      {{}, {"LC_ALL=en_US.UTF-8", "LC_MESSAGES=af_ZA", "LANG=af_ZA"}, "en"},
      {{}, {"LC_ALL=", "LANG=af"}, "af"},
      {{"--lang", "en"}, {"LANG=af_ZA.UTF-8"}, "en"},
      {{"--lang=af"}, {"LC_ALL=en_US.UTF-8"}, "af"},
  };
  for (const Case& c : cases) {
    UseEnvironment(c.environment);
    PageReader page(Page(c.option));
    ASSERT_EQ(page.Read(), "");
    EXPECT_EQ(page.Named("html").at(0).attributes.at("lang"), c.language)
        << ::testing::PrintToString(c.environment) << ::testing::PrintToString(c.option);
  }
}

TEST_F(RegisterHtmlTest, NothingIsFetchedFromElsewhere) {
  WriteRegister(EncodeAll({Fresh(1, "anna")}));
  const std::string page = Page();
  // Searches the raw page rather than the parsed elements, so style text is covered too. Even a
  // link within the page would fail on "href=".
  for (const char* outside : {"src=", "href=", "url(", "@import", "<script", "<link"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST_F(RegisterHtmlTest, FindAndMissingRegisterAndDamage) {
  // No register yet: a page that says so.
  PageReader empty(Page());
  EXPECT_EQ(exit_code_, 0);
  ASSERT_EQ(empty.Read(), "");
  EXPECT_TRUE(empty.Named("table").empty());

  // Ten bytes after two whole records stand for a third that was cut short.
  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}, Bytes(10, 0)));
  // Capitals in the search must still find the name stored as "bob", and the damage must not keep
  // that learner off the page.
  PageReader found(Page({"--find", "BOB"}));
  EXPECT_EQ(exit_code_, kToolExitProblem);  // the incomplete record
  ASSERT_EQ(found.Read(), "");
  ASSERT_EQ(found.Named("h2").size(), 1u);
  EXPECT_EQ(found.Named("h2")[0].text, "bob");
  bool problem_shown = false;
  for (const Element& paragraph : found.Named("p")) {
    if (paragraph.text.find("incomplete record") != std::string::npos) problem_shown = true;
  }
  EXPECT_TRUE(problem_shown);
}

TEST_F(RegisterHtmlTest, PageGoesToTheNamedFile) {
  WriteRegister(EncodeAll({Fresh(1, "anna")}));
  const fs::path file = profile_.path() / "report.html";
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunRegisterTool({"--file", register_path().string(), "--html", file.string()}, out, err,
                            "", kToday),
            0);
  EXPECT_EQ(out.str(), "");
  // value() throws if the file was not written, which fails the test here.
  const Bytes written = testing::ReadFileBytes(file).value();
  PageReader page(std::string(written.begin(), written.end()));
  EXPECT_EQ(page.Read(), "");
  EXPECT_EQ(page.Named("table").size(), 1u);

  // The parent folder doesn't exist and must not be created quietly: the tool reports the problem
  // on the error stream and in its exit code.
  EXPECT_EQ(RunRegisterTool({"--file", register_path().string(), "--html",
                             (profile_.path() / "no-such-folder" / "x.html").string()},
                            out, err),
            kToolExitProblem);
  EXPECT_NE(err.str().find("cannot write the page"), std::string::npos);
}

}  // namespace
}  // namespace vonkel::learner
