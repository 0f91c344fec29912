/*
 * Passes a message to syslog as plain text, so percent signs print unchanged.
 */
#include "platform/posix/system_log.h"

#include <syslog.h>

namespace vonkel::platform {

void WriteSystemLog(const std::string& message) {
  openlog("vonkel", LOG_PID, LOG_USER);
  syslog(LOG_WARNING, "%s", message.c_str());
  closelog();
}

}  // namespace vonkel::platform
