#include <sched.h>

#include "platform/processor_spread.h"

namespace vonkel::platform {

int CurrentProcessor() {
  return sched_getcpu();
}

void KeepOffProcessor(int processor) {
  if (processor < 0 || processor >= CPU_SETSIZE) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(processor, &allowed);
  sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace vonkel::platform
