// The keeper that registers learners off the user-interface thread: names go to a private spool
// first, reach the register in the order they came once it takes them, and the administrator
// hears of a refusing register once.

#include "learner/register_keeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "learner/register_test_support.h"

namespace vonkel::learner {
namespace {

using namespace std::chrono_literals;
using testing::Encode;
using testing::EncodeAll;
using testing::Fresh;
namespace fs = std::filesystem;

class RegisterKeeperTest : public testing::RegisterFolderTest {
 protected:
  void SetUp() override {
    RegisterFolderTest::SetUp();
    fs::create_directories(documents());
    // Open to every account, as the menu makes it: a folder that is not is reported.
    fs::permissions(documents(), fs::perms::all | fs::perms::sticky_bit);
    RegisterKeeper::Shared().Start(spool().string(), [this](const std::string& message) {
      std::lock_guard guard(mutex_);
      messages_.push_back(message);
    });
  }
  void TearDown() override {
    RegisterKeeper::Shared().Start("", nullptr);
    RegisterFolderTest::TearDown();
  }

  fs::path spool() const { return profile_.path() / "spool"; }

  std::vector<std::string> SpoolLines() const {
    std::vector<std::string> lines;
    std::ifstream in(spool());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Real time: the keeper's thread works on its own clock.
  static bool WaitUntilNoneWaiting() {
    for (int i = 0; i < 100 && RegisterKeeper::Shared().Waiting() > 0; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    return RegisterKeeper::Shared().Waiting() == 0;
  }

  std::vector<std::string> Messages() {
    std::lock_guard guard(mutex_);
    return messages_;
  }

  std::mutex mutex_;
  std::vector<std::string> messages_;
};

TEST_F(RegisterKeeperTest, ARegisterThatTakesTheNameAnswersAtOnceAndLeavesTheSpoolEmpty) {
  EXPECT_TRUE(RegisterKeeper::Shared().Register("anna", RegisterKeeper::kNameScreenWait));
  EXPECT_TRUE(RegisterKeeper::Shared().Register("anna", RegisterKeeper::kNameScreenWait));
  EXPECT_EQ(RegisterBytes(), Encode(Fresh(1, "anna")));
  EXPECT_TRUE(SpoolLines().empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RegisterKeeperTest, RefusedNamesWaitInTheSpoolAndGoInInOrderOnceTheRegisterTakesThem) {
  // A folder where the register should be: it can be neither read nor created.
  fs::create_directories(register_path());
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(RegisterKeeper::Shared().Register("anna", 300ms));
  EXPECT_FALSE(RegisterKeeper::Shared().Register("bob", 300ms));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(RegisterKeeper::Shared().Waiting(), 2u);
  EXPECT_EQ(SpoolLines(),
            (std::vector<std::string>{EncodeSpoolLine("anna"), EncodeSpoolLine("bob")}));
  // Told once, with what to do, however often the register refuses.
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("gr01_students.dat cannot be written"), std::string::npos)
      << messages[0];
  EXPECT_NE(messages[0].find("vonkel-register --check"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(spool().string()), std::string::npos) << messages[0];

  fs::remove(register_path());
  ASSERT_TRUE(WaitUntilNoneWaiting());
  EXPECT_EQ(RegisterBytes(), EncodeAll({Fresh(1, "anna"), Fresh(2, "bob")}));
  EXPECT_TRUE(SpoolLines().empty());
}

TEST_F(RegisterKeeperTest, AFolderOtherAccountsCannotWriteIsReportedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's access list is the installer's; it has no mode to check";
#endif
  fs::permissions(documents(), fs::perms::owner_all);
  RegisterKeeper::Shared().Forget();  // told again, as in a new run
  EXPECT_TRUE(RegisterKeeper::Shared().Register("anna", RegisterKeeper::kNameScreenWait));
  EXPECT_TRUE(RegisterKeeper::Shared().Register("bob", RegisterKeeper::kNameScreenWait));
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("0700"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(documents().string()), std::string::npos) << messages[0];
}

TEST_F(RegisterKeeperTest, NamesSpooledByAnEarlierRunGoInAtStartOnceEach) {
  // carl reached the register before that run ended; dora did not.
  WriteRegister(Encode(Fresh(1, "carl")));
  std::ofstream(spool()) << EncodeSpoolLine("carl") << "\n" << EncodeSpoolLine("dora") << "\n";
  RegisterKeeper::Shared().Start(spool().string(), nullptr);
  ASSERT_TRUE(WaitUntilNoneWaiting());
  EXPECT_EQ(RegisterBytes(), EncodeAll({Fresh(1, "carl"), Fresh(2, "dora")}));
  EXPECT_TRUE(SpoolLines().empty());
}

TEST(RegisterSpoolLineTest, EveryByteOfANameSurvivesAndDamagedLinesAreRefused) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  std::string back;
  ASSERT_TRUE(DecodeSpoolLine(EncodeSpoolLine(every), back));
  EXPECT_EQ(back, every);
  for (const std::string damaged : {"", "6", "6g", "616e6e6", "\r"}) {
    EXPECT_FALSE(DecodeSpoolLine(damaged, back)) << damaged;
  }
  ASSERT_TRUE(DecodeSpoolLine(EncodeSpoolLine("anna") + "\r", back));
  EXPECT_EQ(back, "anna");
}

}  // namespace
}  // namespace vonkel::learner
