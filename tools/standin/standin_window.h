#pragma once
// The stand-in's window: a title and a few lines of text until a click or a time limit.

#include <string>
#include <vector>

namespace vonkel::standin {

// Shows the window and returns when it is clicked or `milliseconds` have passed. Throws
// std::runtime_error when there is no display to show it on.
void ShowStandinWindow(const std::string& title, const std::vector<std::string>& lines,
                       int milliseconds);

}  // namespace vonkel::standin
