/*
 * Holds the process-wide system information behind one shared pointer, which has to be installed
 * before it is read.
 */
#include "platform/system_info.h"

#include <stdexcept>
#include <utility>

namespace vonkel::platform {
namespace {
// A function-local static is built on first use, so initialisation order between source files does
// not matter.
std::shared_ptr<const SystemInfo>& Installed() {
  static std::shared_ptr<const SystemInfo> info;
  return info;
}
}  // namespace

const SystemInfo& CurrentSystemInfo() {
  if (!Installed()) throw std::logic_error("no system information installed");
  // The reference does not keep the object alive: installing another may destroy it.
  return *Installed();
}

void InstallSystemInfo(std::shared_ptr<const SystemInfo> info) {
  Installed() = std::move(info);
}

}  // namespace vonkel::platform
