#pragma once
// Text broken into lines that fit a box, for the message boxes.

#include <cstddef>
#include <string>
#include <vector>

namespace vonkel::ui {

class Font;

// `text` in lines no wider than `width` pixels in `font` at `em` pixels, broken at spaces where
// possible and anywhere within a word that is wider than a line (a long path has no spaces).
// At most `max_lines` lines: a longer text loses its middle, marked "...", so that both its
// start and its end (a path's own file name) stay readable.
std::vector<std::string> WrapText(Font& font, int em, const std::string& text, int width,
                                  std::size_t max_lines);

}  // namespace vonkel::ui
