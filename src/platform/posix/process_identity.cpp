#include "platform/posix/process_identity.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vonkel::platform {
namespace {

// The start time in /proc/<process>/stat: field 22, counted after the command name, which
// is in parentheses and may itself hold spaces and parentheses. Nothing for a process that
// has ended and waits only to be collected by its parent.
std::optional<unsigned long long> StartTimeOf(long process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name_end + 1));
  std::string state;
  if (!(fields >> state) || state == "Z" || state == "X") return std::nullopt;
  std::string field;
  for (int number = 4; number <= 21; ++number) {
    if (!(fields >> field)) return std::nullopt;
  }
  unsigned long long started = 0;
  if (!(fields >> started)) return std::nullopt;
  return started;
}

}  // namespace

std::string ThisBoot() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(file, boot);
  return boot;
}

std::optional<ProcessIdentity> ProcessIdentityOf(long process) {
  if (process <= 0) return std::nullopt;
  const std::optional<unsigned long long> started = StartTimeOf(process);
  if (!started) return std::nullopt;
  return ProcessIdentity{process, *started, ThisBoot()};
}

std::optional<ProcessIdentity> ThisProcessIdentity() {
  return ProcessIdentityOf(getpid());
}

bool StillRunning(const ProcessIdentity& identity) {
  const std::optional<ProcessIdentity> now = ProcessIdentityOf(identity.process);
  return now.has_value() && *now == identity;
}

}  // namespace vonkel::platform
