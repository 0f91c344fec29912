#include "ui/character_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_app.h"
#include "ui/form.h"

namespace vonkel::ui {
namespace {

struct Case {
  const char* label;
  std::string typed;  // UTF-8
  std::vector<int> codes;
};

const Case kCases[] = {
    {"ascii", "Anna 7!", {'A', 'n', 'n', 'a', ' ', '7', '!'}},
    {"latin_letters", "\xC3\xAA\xC3\xAB\xC3\xB4\xC3\x89", {0xEA, 0xEB, 0xF4, 0xC9}},  // ê ë ô É
    {"upper_range_of_the_code_page",
     "\xE2\x82\xAC\xC5\xA0\xC5\x93\xE2\x80\x99",  // € Š œ ’
     {0x80, 0x8A, 0x9C, 0x92}},
    {"beyond_the_code_page_refused",
     "a\xC5\x9C\xD0\x96\xE2\x98\x83\xF0\x9F\x98\x80z",  // a Ŝ Ж ☃ 😀 z
     {'a', 'z'}},
    {"upper_controls_refused",
     "\xC2\x80\xC2\x9F"
     "b",
     {'b'}},  // U+0080, U+009F
    {"malformed_bytes_refused",
     "\xC3(\xE2\x82x\xF0\x9F\x98\xC0\xAF\xED\xA0\x80\xFF"
     "c",  // cut short, overlong, surrogate
     {'(', 'x', 'c'}},
};

TEST(CharacterCodesTest, EachCharacterGetsItsCodeOrNone) {
  for (const Case& c : kCases) {
    EXPECT_EQ(WesternCharacterCodes(c.typed), c.codes) << c.label;
  }
}

TEST(CharacterCodesTest, TypedTextReachesTheWindowAsThoseCodes) {
  for (const Case& c : kCases) {
    testing::HeadlessApp h;
    Form window(h.app, "window");
    window.SetFormBounds({0, 0, 800, 600});
    std::vector<int> received;
    window.on_key_press = [&](int code) { received.push_back(code); };
    window.Show();
    h.video.Type(c.typed);
    h.Run();
    EXPECT_EQ(received, c.codes) << c.label;
  }
}

}  // namespace
}  // namespace vonkel::ui
