// This computer and its processes on Windows.
#include "platform/machine_identity.h"
#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

std::string ThisMachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!::GetComputerNameA(name, &size)) return {};
  // A process number reused after a restart reads as live: such a lock waits for the
  // unchanged-for-a-while rule instead.
  return name;
}

long ThisProcessId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessIsGone(long id) {
  if (id <= 0) return false;
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

}  // namespace vonkel::platform
