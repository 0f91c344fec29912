// Runs register operations as whichever account starts it, for the tests in which real accounts
// share a register: "record ACTIVITY COLUMN NAME" or "find NAME" print the answer and exit with
// 1 when it is 65535; "register-many PREFIX COUNT" registers PREFIX0 .. PREFIX<COUNT-1> as the
// name screen does and prints how many calls failed; "visit NAME" is a visit of the menu
// (earlier spooled names first, then NAME through the keeper, as the name screen hands it on)
// and prints "registered" or "spooled". Exits with 2 for bad arguments.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "learner/register_keeper.h"
#include "learner/student_database.h"
#include "platform/posix/posix_system_info.h"

int main(int argc, char** argv) {
  vonkel::platform::InstallSystemInfo(std::make_shared<vonkel::platform::PosixSystemInfo>());
  const std::string operation = argc > 1 ? argv[1] : "";
  std::uint16_t answer;
  if (operation == "record" && argc == 5) {
    answer = vonkel::learner::RecordStudentResult(std::stoi(argv[2]), std::stoi(argv[3]), argv[4],
                                                  "", "");
  } else if (operation == "register-many" && argc == 4) {
    const std::string path = vonkel::learner::RegisterPath();
    const int count = std::stoi(argv[3]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
      const auto result = vonkel::learner::RegisterLearnerAt(path, argv[2] + std::to_string(i));
      if (!result.ok) {
        ++failed;
        std::cerr << argv[2] << i << ": " << result.problem << ": " << result.error << '\n';
      }
    }
    std::cout << failed << '\n';
    return failed == 0 ? 0 : 1;
  } else if (operation == "visit" && argc == 3) {
    // What the menu does on a visit: replay the spool, then the name screen's registration.
    auto& keeper = vonkel::learner::RegisterKeeper::Shared();
    keeper.Start(vonkel::learner::RegisterKeeper::DefaultSpoolPath(), nullptr);
    const bool registered =
        keeper.Register(argv[2], vonkel::learner::RegisterKeeper::kNameScreenWait);
    std::cout << (registered ? "registered" : "spooled") << '\n';
    std::cout.flush();
    // Ends at once, as the menu may, whatever the keeper's thread is doing.
    std::_Exit(0);
  } else if (operation == "find" && argc == 3) {
    answer = vonkel::learner::FindStudent(argv[2], "", "");
  } else {
    std::cerr << "usage: " << argv[0] << " record ACTIVITY COLUMN NAME | find NAME\n";
    return 2;
  }
  std::cout << answer << '\n';
  return answer == vonkel::learner::kNoStudentNumber ? 1 : 0;
}
