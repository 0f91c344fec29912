#pragma once
// A process told apart from a later one that happens to get the same number: its number, the
// moment it started (in clock ticks since the machine booted) and the boot it belongs to.

#include <optional>
#include <string>

namespace vonkel::platform {

struct ProcessIdentity {
  long process = 0;
  unsigned long long started = 0;
  std::string boot;

  bool operator==(const ProcessIdentity&) const = default;
};

// This process; empty when /proc cannot say.
std::optional<ProcessIdentity> ThisProcessIdentity();
// The process with that number now; empty when there is none.
std::optional<ProcessIdentity> ProcessIdentityOf(long process);
// The identifier of the running boot; empty when the system does not say.
std::string ThisBoot();

// True while that very process runs.
bool StillRunning(const ProcessIdentity& identity);

}  // namespace vonkel::platform
