#pragma once
// The test program doubles as the second process some tests need: started with one of the
// flags below, it plays that part and ends before any test runs.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_instance_guard.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform::testing {

// Exit codes of the roles that answer yes or no.
inline constexpr int kChildYes = 10;
inline constexpr int kChildNo = 11;
// Exit code of the role that writes its command line.
inline constexpr int kChildEchoed = 7;

// --child-try-lock NAME: takes the instance lock NAME; exits kChildYes when it got it.
// --child-grab-hot-key: grabs Ctrl+Alt+Z; exits kChildYes when it got it.
// --child-bring-forward TITLE: brings the window TITLE forward; exits 0.
// --child-echo FILE ...: writes its command line to FILE; exits kChildEchoed.
// --child-wait-event NAME: waits (30 s at most) for the event NAME; exits 3.
inline bool RunChildRoleIfAsked() {
  if (__argc < 2) return false;
  const std::string role = __argv[1];
  const std::string value = __argc > 2 ? __argv[2] : "";
  if (role == "--child-try-lock") {
    Win32InstanceGuard guard;
    std::exit(guard.AcquireLock(value) ? kChildYes : kChildNo);
  }
  if (role == "--child-grab-hot-key") {
    Win32Desktop desktop;
    desktop.GrabHotKey();
    std::exit(desktop.hot_key_held() ? kChildYes : kChildNo);
  }
  if (role == "--child-bring-forward") {
    Win32InstanceGuard().BringForward(value);
    std::exit(0);
  }
  if (role == "--child-echo") {
    if (std::FILE* file = std::fopen(value.c_str(), "wb")) {
      std::fputs(GetCommandLineA(), file);
      std::fclose(file);
    }
    std::exit(kChildEchoed);
  }
  if (role == "--child-wait-event") {
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, value.c_str());
    if (event != nullptr) WaitForSingleObject(event, 30000);
    std::exit(3);
  }
  return false;
}

// Checked while the program starts, before the tests are listed or run.
inline const bool kChildRoleChecked = RunChildRoleIfAsked();

// This test program's own path.
inline std::string TestProgramPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// Runs this program with `parameters` and returns its exit code once it has ended (-1 when it
// could not start or did not end within a minute).
inline int RunChild(const std::string& parameters) {
  std::string command_line = "\"" + TestProgramPath() + "\" " + parameters;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  // Messages are handled meanwhile: the child may send some to this process's windows (to
  // restore one, say) and waits until they are handled.
  DWORD code = static_cast<DWORD>(-1);
  const ULONGLONG deadline = GetTickCount64() + 60000;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    const DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE,
                                                 static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
      break;
    }
    if (woke != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// A name no other test run uses at the same time.
inline std::string UniqueName(const std::string& stem) {
  return stem + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64());
}

}  // namespace vonkel::platform::testing
