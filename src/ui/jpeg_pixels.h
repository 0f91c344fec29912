#pragma once
// JPEG pictures decoded row by row straight into their own pixels: the decoder's working memory
// is a few rows (a progressive picture's coefficients besides), not whole copies of the picture,
// so a large picture costs little more than its pixels at its peak.

#include <optional>
#include <span>

#include "ui/image.h"

namespace vonkel::ui {

// The pixels of a JPEG picture, with its size in `width` and `height`. Nothing when this decoder
// does not take the bytes (no such decoder on this system, another format, a colour model it
// does not convert, anything damaged or cut short): the caller decodes them another way, which
// judges them as before. Throws std::runtime_error for a progressive JPEG so large that its
// coefficients alone would need more memory than its pixels.
std::optional<SharedPixels> DecodeJpegPixels(std::span<const unsigned char> bytes, int& width,
                                             int& height);

}  // namespace vonkel::ui
