#pragma once
// The program entry, on whatever platform it is given.

#include <string>

#include "app/services.h"
#include "platform/desktop.h"
#include "ui/application.h"

namespace vonkel::app {

// Runs the menu until its window closes. A second copy brings the running one forward and
// ends at once, leaving the desktop exactly as it found it. Returns the exit code.
int RunMenuProgram(ui::Application& app, Services& services, platform::InstanceGuard& guard,
                   const std::string& program_file_name);

}  // namespace vonkel::app
