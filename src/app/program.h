#pragma once

namespace vonkel::app {

// The program entry on this machine's real window system; returns the exit code.
int RunProgram();

}  // namespace vonkel::app
