#pragma once
// The configuration file's text turned into settings: one "name = value" a line, '#' starting
// a comment line. A line that cannot be used leaves its setting at the default and is told of
// in one message naming the file, the line and the default.

#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace vonkel::app {

struct ParsedSettings {
  Settings settings;
  // One message for each line that was not used, in line order, without a program prefix.
  std::vector<std::string> problems;
};

// `file_name` only goes into the messages.
ParsedSettings ParseSettings(std::string_view text, const std::string& file_name);

// The text of a setting's value as the file would hold it ("Ctrl+Alt+T", "1 GiB").
std::string KeyCombinationText(const KeyCombination& key);
std::string ByteSizeText(std::uint64_t bytes);

}  // namespace vonkel::app
