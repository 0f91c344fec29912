#pragma once
// The errno value (<cerrno>) that stands for a Windows error code, for interfaces that report
// errors the same way on every system.

namespace vonkel::platform {

// EIO for a code without a closer meaning.
int ErrorNumberOf(unsigned long windows_error);

}  // namespace vonkel::platform
