#pragma once
// What the program does with errors the X server reports. An X error is the answer to one
// request that failed, often about a window that vanished in the meantime (ours or another
// client's); none of them may end the program. Only losing the connection to the server is
// fatal: then the program ends at once with a message and a non-zero exit code.

#include <functional>

namespace vonkel::platform {

// The exit code after the connection to the X server was lost.
inline constexpr int kLostServerExitCode = 1;

struct RecordedX11Error {
  int error_code = 0;    // BadWindow, BadAccess ...
  int request_code = 0;  // the major opcode of the failed request (X_SendEvent ...)
  unsigned long resource = 0;
};

// Makes the policy the process-wide handler of X errors and of a lost connection. Install it
// after the window library has set up its own handlers (it replaces them). `on_lost_server`
// runs, once, before the program ends for a lost connection; it must not use the lost
// connection.
void InstallX11ErrorPolicy(std::function<void()> on_lost_server = nullptr);

// What the installed handlers do: an error is recorded and the failed request dropped; a lost
// connection ends the program.
void RecordX11Error(const RecordedX11Error& error);
[[noreturn]] void EndForLostServer();

// X errors recorded since the start, and the latest of them.
int RecordedX11ErrorCount();
RecordedX11Error LatestX11Error();

}  // namespace vonkel::platform
