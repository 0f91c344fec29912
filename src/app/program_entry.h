#pragma once
// The program entry, on whatever platform it is given.

#include <memory>
#include <string>

#include "app/services.h"
#include "app/settings.h"
#include "platform/desktop.h"
#include "platform/video.h"
#include "ui/application.h"
#include "ui/artwork_ahead.h"

namespace vonkel::app {

// Runs the menu until its window closes. A second copy brings the running one forward and
// ends at once, leaving the desktop exactly as it found it. Returns the exit code.
// Gives the window system the program's own hand pointer, drawn in the built-in artwork.
void DefineHandCursor(platform::VideoDriver& video);

// Closes the main window from any thread, as the user would: the menu undoes its desktop
// changes on the way out. For the system's requests to end the program; a request that comes
// while the menu is still starting closes it as soon as its window exists.
void RequestMainWindowClose(ui::Application& app);

// Starts decoding the pictures of the menu's first screen on a thread of their own, so that
// they are ready when it is first painted; they are let go when the result ends.
std::unique_ptr<ui::ArtworkDecodedAhead> DecodeFirstScreenAhead();

// The exit code is kTeacherExitStatus when the teacher's exit key ended the menu, else 0.
int RunMenuProgram(ui::Application& app, Services& services, platform::InstanceGuard& guard,
                   const std::string& program_file_name, const Settings& settings = {});

}  // namespace vonkel::app
