#pragma once
// Reading the configuration file: through the package-file reader, so that a stalled share or
// a folder by that name can neither block the program nor be read as settings.

#include <cstddef>
#include <string>

#include "app/settings_parser.h"

namespace vonkel::app {

// Far above any real configuration; a larger file counts as damaged.
inline constexpr std::size_t kSettingsFileLimit = 64 * 1024;

// The settings of the file at `path`: the defaults when there is none, with one problem when
// it cannot be read (the defaults are then used throughout).
ParsedSettings LoadSettingsFile(const std::string& path);

// The same, each problem written as one line on the standard error output; for the program
// entries, before the menu starts.
Settings LoadSettingsTellingProblems(const std::string& path);

}  // namespace vonkel::app
