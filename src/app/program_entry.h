#pragma once
// The program entry, on whatever platform it is given.

#include <string>

#include "app/services.h"
#include "platform/desktop.h"
#include "platform/video.h"
#include "ui/application.h"

namespace vonkel::app {

// Runs the menu until its window closes. A second copy brings the running one forward and
// ends at once, leaving the desktop exactly as it found it. Returns the exit code.
// Gives the window system the program's own hand pointer, drawn in the built-in artwork.
void DefineHandCursor(platform::VideoDriver& video);

// Closes the main window from any thread, as the user would: the menu undoes its desktop
// changes on the way out. For the system's requests to end the program; a request that comes
// while the menu is still starting closes it as soon as its window exists.
void RequestMainWindowClose(ui::Application& app);

int RunMenuProgram(ui::Application& app, Services& services, platform::InstanceGuard& guard,
                   const std::string& program_file_name);

}  // namespace vonkel::app
