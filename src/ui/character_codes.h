#pragma once
// Typed text (UTF-8) as the 8-bit character codes of the western code page (Windows-1252), the
// codes the screens and the learner register hold.

#include <string_view>
#include <vector>

namespace vonkel::ui {

// The code of each character of `utf8` in turn. A character the code page has no code for
// (Cyrillic, an emoji, a control of the upper range) and a malformed byte give none.
std::vector<int> WesternCharacterCodes(std::string_view utf8);

}  // namespace vonkel::ui
