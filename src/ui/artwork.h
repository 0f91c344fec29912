#pragma once
// Built-in pictures, compiled into the program from the SVG sources in art/.

#include <span>
#include <string_view>
#include <vector>

namespace vonkel::ui {

// PNG bytes of the built-in picture named after its source file; empty when there is none.
std::span<const unsigned char> ArtworkBytes(std::string_view name);

// Names of every built-in picture.
std::vector<std::string_view> ArtworkNames();

}  // namespace vonkel::ui
