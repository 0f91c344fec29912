/*
 * Reads the link /proc/self/exe and keeps what follows its last slash: "/opt/menu/vonkel" gives
 * "vonkel".
 */
#include "platform/posix/posix_program_file.h"

#include <unistd.h>

#include <vector>

namespace vonkel::platform {

std::string ProgramFileName() {
  std::vector<char> buffer(4096);
  // readlink writes no closing zero, so the text is built from the length returned.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "vonkel";
  std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vonkel::platform
