#include <windows.h>

#include "platform/processor_spread.h"

namespace vonkel::platform {

int CurrentProcessor() {
  return static_cast<int>(GetCurrentProcessorNumber());
}

void KeepOffProcessor(int processor) {
  if (processor < 0 || processor >= static_cast<int>(sizeof(DWORD_PTR) * 8)) return;
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return;
  const DWORD_PTR bit = DWORD_PTR{1} << processor;
  const DWORD_PTR others = process_mask & ~bit;
  if ((process_mask & bit) == 0 || others == 0) return;
  SetThreadAffinityMask(GetCurrentThread(), others);
}

}  // namespace vonkel::platform
