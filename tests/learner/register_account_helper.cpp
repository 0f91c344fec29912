// Runs one register operation as whichever account starts it, for the test in which two real
// accounts share a register: "record ACTIVITY COLUMN NAME" or "find NAME". Prints the answer;
// exits with 1 when it is 65535 and with 2 for bad arguments.

#include <iostream>
#include <memory>
#include <string>

#include "learner/student_database.h"
#include "platform/posix/posix_system_info.h"

int main(int argc, char** argv) {
  vonkel::platform::InstallSystemInfo(std::make_shared<vonkel::platform::PosixSystemInfo>());
  const std::string operation = argc > 1 ? argv[1] : "";
  std::uint16_t answer;
  if (operation == "record" && argc == 5) {
    answer = vonkel::learner::RecordStudentResult(std::stoi(argv[2]), std::stoi(argv[3]), argv[4],
                                                  "", "");
  } else if (operation == "find" && argc == 3) {
    answer = vonkel::learner::FindStudent(argv[2], "", "");
  } else {
    std::cerr << "usage: " << argv[0] << " record ACTIVITY COLUMN NAME | find NAME\n";
    return 2;
  }
  std::cout << answer << '\n';
  return answer == vonkel::learner::kNoStudentNumber ? 1 : 0;
}
