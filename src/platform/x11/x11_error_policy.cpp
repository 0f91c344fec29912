#include "platform/x11/x11_error_policy.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace vonkel::platform {
namespace {

std::atomic<int> error_count{0};
std::mutex latest_mutex;
RecordedX11Error latest;

std::mutex hook_mutex;
std::function<void()> lost_server_hook;
std::atomic<bool> ending{false};

// Writes straight to the standard error: the handler may run while stdio is locked elsewhere.
void Say(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, length);
}

int HandleError(Display*, XErrorEvent* error) {
  RecordX11Error({error->error_code, error->request_code, error->resourceid});
  // The failed request is dropped; whoever sent it goes on with the answer it got.
  return 0;
}

int HandleLostServer(Display*) {
  // Xlib ends the process if this returns.
  EndForLostServer();
}

}  // namespace

void InstallX11ErrorPolicy(std::function<void()> on_lost_server) {
  {
    std::lock_guard lock(hook_mutex);
    lost_server_hook = std::move(on_lost_server);
  }
  XSetErrorHandler(&HandleError);
  XSetIOErrorHandler(&HandleLostServer);
}

void RecordX11Error(const RecordedX11Error& error) {
  {
    std::lock_guard lock(latest_mutex);
    latest = error;
  }
  error_count.fetch_add(1);
}

void EndForLostServer() {
  // Once, however many threads lose the connection at the same time.
  if (!ending.exchange(true)) {
    Say("vonkel: the connection to the X server was lost\n");
    std::function<void()> hook;
    {
      std::lock_guard lock(hook_mutex);
      hook = lost_server_hook;
    }
    if (hook) hook();
  }
  _exit(kLostServerExitCode);
}

int RecordedX11ErrorCount() {
  return error_count.load();
}

RecordedX11Error LatestX11Error() {
  std::lock_guard lock(latest_mutex);
  return latest;
}

}  // namespace vonkel::platform
