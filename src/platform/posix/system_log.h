#pragma once
// The system log (syslog), for what an administrator must hear of even when nobody reads the
// program's standard error.

#include <string>

namespace vonkel::platform {

// One warning line in the system log, under the name "vonkel".
void WriteSystemLog(const std::string& message);

}  // namespace vonkel::platform
