/*
 * Checks how typed Unicode text becomes single-byte Western character codes. One table serves both
 * tests: the first calls the conversion directly, the second types the same text into a window and
 * collects what on_key_press receives.
 */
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
  std::u32string typed;
  // A refused character leaves no gap or substitute: six typed characters may give two codes.
  std::vector<int> codes;
};

// A code point from U+0080 to U+009F is not its own code: 0x80 is reached from U+20AC, while
// U+0080 is refused.
const Case kCases[] = {
    {"ascii", U"Anna 7!", {'A', 'n', 'n', 'a', ' ', '7', '!'}},
    {"latin_letters", U"\u00EA\u00EB\u00F4\u00C9", {0xEA, 0xEB, 0xF4, 0xC9}},  // ê ë ô É
    {"upper_range_of_the_code_page",
     U"\u20AC\u0160\u0153\u2019",  // € Š œ ’
     {0x80, 0x8A, 0x9C, 0x92}},
    {"last_code", U"\u00FF", {0xFF}},
    {"beyond_the_code_page_refused",
     U"a\u015C\u0416\u2603\U0001F600z",  // a Ŝ Ж ☃ 😀 z
     {'a', 'z'}},
    {"upper_controls_refused", U"\u0080\u009Fb", {'b'}},
    {"lone_surrogate_and_beyond_unicode_refused",
     {U'c', char32_t{0xD800}, char32_t{0x110000}, U'd'},
     {'c', 'd'}},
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
