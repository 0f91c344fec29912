#pragma once
// A helper thread started to work alongside the thread that started it is first put on that
// thread's processor by the system, and the two take turns there until one is moved: a few
// milliseconds lost at start-up. The helper moves itself off at once instead.

namespace vonkel::platform {

// The processor the calling thread runs on now; -1 where that is not known.
int CurrentProcessor();
// Lets the calling thread run on every processor the process may use except `processor` (none
// is left out for -1, or when it is the only one).
void KeepOffProcessor(int processor);

}  // namespace vonkel::platform
