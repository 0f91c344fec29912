/*
 * Runs WrapText on text too long for its line limit and on text that fits, and measures each
 * returned line with the same font and size the wrapping used. The first test compares what is
 * left around the cut mark with the source text, spaces removed on both sides. The second puts the
 * lines back together with single spaces and expects the source text again.
 */
#include "ui/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/font.h"

namespace vonkel::ui {
namespace {

constexpr int kEm = 15;

// "Cannot open file " and a path of `length` characters that ends in the file's own name.
std::string CannotOpen(std::size_t length, const std::string& file_name) {
  // The loop overshoots and the resize below trims. For length 300 and a file name of 26
  // characters, 24 rounds take the path from 12 to 276, and it is cut back to 274. The length must
  // not be less than the file name's, since the subtraction is unsigned.
  std::string path = "/srv/vonkel/";
  while (path.size() + file_name.size() < length) path += "Sounds-afr/";
  path.resize(length - file_name.size());
  return "Cannot open file " + path + file_name + ".";
}

// Without spaces, which a line break may take the place of.
std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return WithoutSpaces(text);
}

TEST(WrappedTextTest, LongTextKeepsItsStartAndItsEndAndLosesItsMiddle) {
  Font* font = Font::Get(FontFace::kSans);
  ASSERT_NE(font, nullptr);
  struct Case {
    std::size_t path_length;
    int width;
    std::size_t max_lines;
  } cases[] = {
      {3000, 420, 25},   // a box on an 800x600 screen
      {3000, 420, 6},    // on a small screen
      {20000, 420, 36},  // on a larger one
      {600, 232, 2},     //
      {300, 300, 1},     // room for one line only
      {300, 120, 1},
  };
  const std::string file_name = "weggooi_klank_nommer_7.wav";
  for (const Case& c : cases) {
    const std::string text = WithoutSpaces(CannotOpen(c.path_length, file_name));
    SCOPED_TRACE(std::to_string(c.path_length) + " characters, " + std::to_string(c.width) +
                 " pixels, " + std::to_string(c.max_lines) + " lines");
    const std::vector<std::string> lines =
        WrapText(*font, kEm, CannotOpen(c.path_length, file_name), c.width, c.max_lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), c.max_lines);
    for (const std::string& line : lines) EXPECT_LE(font->TextWidth(line, kEm), c.width) << line;
    const std::string shown = Joined(lines);
    // The source text never has three dots in a row, so the first match is the mark of the cut.
    const std::size_t cut = shown.find("...");
    ASSERT_NE(cut, std::string::npos) << "the cut is marked: " << shown;
    const std::string before = shown.substr(0, cut), after = shown.substr(cut + 3);
    // A search backwards from position 0 can match only there, which makes this a test for a
    // prefix.
    EXPECT_EQ(text.rfind(before, 0), 0u) << "the start as it is: " << before;
    // Stops the test here, because the unsigned subtraction in the next check would wrap.
    ASSERT_LE(after.size(), text.size());
    EXPECT_EQ(text.substr(text.size() - after.size()), after) << "the end as it is";
    // The 120-pixel case has to keep only the closing period; from 232 pixels up the whole file
    // name must survive the cut.
    if (c.width >= 232) {
      EXPECT_NE(after.find(file_name + "."), std::string::npos) << "the file's name: " << after;
    } else {
      EXPECT_EQ(after.back(), '.') << after;
    }
    if (c.max_lines > 1) {
      EXPECT_EQ(before.rfind("Cannotopenfile/srv/", 0), 0u);
    } else {
      EXPECT_FALSE(before.empty()) << "some of the start shows";
    }
  }
}

TEST(WrappedTextTest, TextThatFitsIsOnlyBrokenAtSpaces) {
  Font* font = Font::Get(FontFace::kSans);
  ASSERT_NE(font, nullptr);
  const std::string text =
      "This program requires a screen resolution of at least 800x600 @ 16bit colour. Please "
      "update your display drivers.";
  const std::vector<std::string> lines = WrapText(*font, kEm, text, 420, 25);
  ASSERT_GT(lines.size(), 1u);
  std::string again;
  for (const std::string& line : lines) {
    EXPECT_LE(font->TextWidth(line, kEm), 420);
    // A break inside a word would leave an extra space here, and a dropped character a gap, so the
    // comparison below catches both.
    again += (again.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(again, text) << "nothing lost, nothing cut";
  EXPECT_EQ(WrapText(*font, kEm, "Short.", 420, 1), std::vector<std::string>{"Short."});
}

}  // namespace
}  // namespace vonkel::ui
