#pragma once

namespace vonkel::app {

// The application title: the caption of the windows, and how a second copy finds the first.
inline constexpr const char* kApplicationTitle = "Vonkel Gr 0-1";

}  // namespace vonkel::app
