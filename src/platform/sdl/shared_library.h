#pragma once
// Libraries the program loads when it first needs them, rather than before its first picture.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace vonkel::platform {

// Sets `function` to the library's `name`; throws std::runtime_error naming both when the
// library lacks it.
template <typename Function>
void ResolveSymbol(void* library, const char* library_name, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    throw std::runtime_error(std::string(library_name) + " lacks " + name);
  }
}

// `what`, followed by the loader's reason for its last failure when it gives one.
inline std::string LoadFailure(const std::string& what) {
  const char* reason = dlerror();
  return reason != nullptr ? what + ": " + reason : what;
}

}  // namespace vonkel::platform
