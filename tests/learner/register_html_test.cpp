// The teachers' web page: parsed back as well-formed markup, with every learner's name
// escaped, one chart per learner and nothing fetched from elsewhere.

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

// Runs the register tool with "--html" and checks the page by parsing it back instead of comparing
// text. A test writes a register, Page() runs the tool and returns what it printed, and PageReader
// turns that into a flat list of elements. Read() has to run before Named(), because it fills the
// list that Named() searches. Character data goes to the innermost open element, so a learner's
// name that was not escaped would turn up as an extra element or a read error instead of as
// heading text.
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
    // Indexes, not pointers, because elements_ may move its contents as it grows.
    std::vector<std::size_t> open;  // indexes into elements_
    while (at_ < page_.size()) {
      if (page_[at_] != '<') {
        std::string text;
        if (!Text('<', text)) return Fail("bad character data");
        // Text outside every element, such as the line break after the doctype, is checked but not
        // kept.
        if (!open.empty()) elements_[open.back()].text += text;
        continue;
      }
      ++at_;
      if (Skip("/")) {
        const std::string name = Name();
        // An end tag must name the innermost open element: in "<p><b></p>" the reader meets "p"
        // while "b" is on top and fails.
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
        const std::string attribute = Name();
        std::string value;
        // The conditions consume the attribute from left to right, so their order is the grammar.
        // Text() stops at the closing quote without taking it, and the last Skip() does that.
        if (attribute.empty() || !Skip("=\"") || !Text('"', value) || !Skip("\"")) {
          return Fail("bad attribute in <" + element.name + ">");
        }
        element.attributes[attribute] = value;
      }
      // at_ is just past '>', so two back is the character before it: '/' for "<br/>", 'p' for
      // "<p>". A slash at the end of a value cannot mislead, since its closing quote comes in
      // between.
      const bool closed = page_[at_ - 2] == '/';
      elements_.push_back(element);
      if (!closed) open.push_back(elements_.size() - 1);
    }
    if (!open.empty()) return Fail("<" + elements_[open.back()].name + "> never closed");
    return {};
  }

  // Copies the matches in the order their start tags appear, whatever their nesting.
  std::vector<Element> Named(const std::string& name) const {
    std::vector<Element> found;
    for (const Element& element : elements_) {
      if (element.name == name) found.push_back(element);
    }
    return found;
  }

 private:
  std::string Fail(const std::string& what) const {
    return what + " at byte " + std::to_string(at_);
  }
  // Moves on only when the text matches. at_ never passes the end of the page, so compare() cannot
  // throw, and at the end no non-empty text matches.
  bool Skip(std::string_view text) {
    if (page_.compare(at_, text.size(), text) != 0) return false;
    at_ += text.size();
    return true;
  }
  void SkipSpace() {
    while (at_ < page_.size() && std::isspace(static_cast<unsigned char>(page_[at_]))) ++at_;
  }
  // Returns an empty name when no letter, digit or hyphen follows, which is how Read() rejects
  // markup such as "<!--".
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
    static const std::map<std::string, char> kReferences = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    // Also stops at the end of the page and returns true, so callers must check for the end
    // character themselves.
    while (at_ < page_.size() && page_[at_] != end) {
      if (page_[at_] == '>' || (end == '"' && page_[at_] == '<')) return false;
      if (page_[at_] == '&') {
        bool known = false;
        for (const auto& [reference, character] : kReferences) {
          // The decoded character is not read again: "&amp;lt;" gives the text "&lt;", not "<", so
          // a name escaped twice shows up as a mismatch.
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
  std::size_t at_ = 0;
  std::vector<Element> elements_;
};

class RegisterHtmlTest : public testing::RegisterFolderTest {
 protected:
  // The page of the documents folder's register.
  std::string Page(const std::vector<std::string>& extra = {}) {
    // With "-" as the file, the page arrives in the output stream.
    std::vector<std::string> args = {"--html", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out;
    std::ostringstream err;
    exit_code_ = RunRegisterTool(args, out, err);
    return out.str();
  }
  // Stays -1 until Page() has run the tool, so a stale check cannot pass as 0.
  int exit_code_ = -1;
};

TEST_F(RegisterHtmlTest, EveryLearnerWithAnEscapedNameAndOneChart) {
  RecordFields anna = Fresh(1, "anna");
  // These counts come on top of the single result that Fresh() puts in activity 1, column 1.
  anna.counts[3][2] = 7;
  anna.counts[3][5] = 2;
  const RecordFields markup = Fresh(2, "<b>&\"x'</b>", 12, 5);
  const RecordFields zoe = Fresh(3, "zo\xEB", 2, 1, "k<2", "&");
  WriteRegister(EncodeAll({anna, markup, zoe}));

  PageReader page(Page());
  EXPECT_EQ(exit_code_, 0);
  ASSERT_EQ(page.Read(), "");
  std::vector<std::string> names;
  for (const Element& heading : page.Named("h2")) names.push_back(heading.text);
  // The names are compared after decoding, so they match only if escaped exactly once. The single
  // byte EB in the register must come out as the UTF-8 pair C3 AB.
  EXPECT_EQ(names, (std::vector<std::string>{"anna", "<b>&\"x'</b>", "zo\xC3\xAB"}));
  EXPECT_TRUE(page.Named("b").empty()) << "a name became markup";
  EXPECT_EQ(page.Named("svg").size(), 3u);
  for (const Element& chart : page.Named("svg")) {
    EXPECT_EQ(chart.attributes.at("role"), "img");
  }
  // Anna's activity 3: a bar per counted column, the total above them.
  std::vector<std::string> titles;
  for (const Element& title : page.Named("title")) titles.push_back(title.text);
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Activity 3, column 2: 7"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Activity 3, column 5: 2"), titles.end());
  // Charts have titles too; the first in document order must be the page's own.
  EXPECT_EQ(titles.front(), "Learner register");
}

TEST_F(RegisterHtmlTest, NothingIsFetchedFromElsewhere) {
  WriteRegister(EncodeAll({Fresh(1, "anna")}));
  const std::string page = Page();
  // A plain search is enough here, because the name "anna" contains none of these strings.
  for (const char* outside : {"src=", "href=", "url(", "@import", "<script", "<link"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST_F(RegisterHtmlTest, FindAndMissingRegisterAndDamage) {
  // No register yet: a page that says so.
  PageReader empty(Page());
  EXPECT_EQ(exit_code_, 0);
  ASSERT_EQ(empty.Read(), "");
  EXPECT_TRUE(empty.Named("svg").empty());

  WriteRegister(EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}, Bytes(10, 0)));
  // The search ignores case, and the damage is still reported although the learner is found.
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
  EXPECT_EQ(
      RunRegisterTool({"--file", register_path().string(), "--html", file.string()}, out, err), 0);
  EXPECT_EQ(out.str(), "");
  // value() throws if no file was written, which fails the test.
  const Bytes written = testing::ReadFileBytes(file).value();
  PageReader page(std::string(written.begin(), written.end()));
  EXPECT_EQ(page.Read(), "");
  EXPECT_EQ(page.Named("svg").size(), 1u);

  // The parent folder does not exist, so the page cannot be created.
  EXPECT_EQ(RunRegisterTool({"--file", register_path().string(), "--html",
                             (profile_.path() / "no-such-folder" / "x.html").string()},
                            out, err),
            kToolExitProblem);
  EXPECT_NE(err.str().find("cannot write the page"), std::string::npos);
}

}  // namespace
}  // namespace vonkel::learner
