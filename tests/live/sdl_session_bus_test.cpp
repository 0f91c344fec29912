// The stand-in bus address is set only where no session bus could be found or started, and the
// environment is as it was once the video has started.

#include "platform/sdl/sdl_session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/scoped_environment.h"

namespace vonkel::platform {
namespace {

namespace fs = std::filesystem;

using testing::EnvironmentVariable;
using testing::ScopedEnvironment;

// One row of the test. An unset address (nullopt) and an empty one are separate cases, and `what`
// also becomes the test's name.
struct Case {
  const char* what;
  std::optional<std::string> address;
  bool bus_socket;
  enum Launcher { kNone, kInOwnFolder, kOnPath } launcher;
  bool stands_in;
};

class SessionBusTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vonkel-bus-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  // Runs before the fixture's members are destroyed, so the folder goes first and the three
  // variables are put back after it. The socket stays -1 in cases that never open one.
  void TearDown() override {
    if (socket_ >= 0) close(socket_);
    fs::remove_all(folder_);
  }

  // Binding creates the file "bus" in the folder that XDG_RUNTIME_DIR names. No connection is ever
  // accepted on it.
  void ListenOnBusSocket() {
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::string path = (folder_ / "bus").string();
    // Strictly less, because strcpy also writes the terminating zero into the fixed array.
    ASSERT_LT(path.size(), sizeof where.sun_path);
    std::strcpy(where.sun_path, path.c_str());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  }

  // The script does nothing when run; what counts is a file of this name that its owner may
  // execute.
  static std::string InstallLauncher(const fs::path& folder) {
    const fs::path launcher = folder / "dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\n";
    fs::permissions(launcher, fs::perms::owner_all);
    return launcher.string();
  }

  fs::path folder_;
  int socket_ = -1;
  // Each case sets them; they are put back after it.
  ScopedEnvironment address_{"DBUS_SESSION_BUS_ADDRESS"};
  ScopedEnvironment runtime_{"XDG_RUNTIME_DIR"};
  ScopedEnvironment path_{"PATH"};
};

TEST_P(SessionBusTest, StandsInOnlyWithoutAnyBusAndPutsTheEnvironmentBack) {
  const Case& c = GetParam();
  address_.Set(c.address);
  runtime_.Set(folder_.c_str());
  if (c.bus_socket) ListenOnBusSocket();
  const fs::path on_path = folder_ / "bin";
  fs::create_directories(on_path);
  // Replaces the whole search path, so a dbus-launch installed on the machine cannot be found
  // through it and change the outcome.
  path_.Set((on_path.string() + ":/nonexistent").c_str());
  // The folder "no" is never created, so unless a case installs a launcher this path leads
  // nowhere.
  std::string launcher = (folder_ / "no" / "dbus-launch").string();
  if (c.launcher == Case::kInOwnFolder) launcher = InstallLauncher(folder_);
  if (c.launcher == Case::kOnPath) InstallLauncher(on_path);
  {
    // The block ends the guard's life before the last expectation, which looks at the environment
    // after its destructor has run.
    const NoSessionBusAutolaunch guard(launcher);
    if (c.stands_in) {
      EXPECT_EQ(EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/dev/null");
      EXPECT_EQ(guard.stand_in(), "unix:path=/dev/null");
    } else {
      EXPECT_EQ(EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), c.address);
      EXPECT_EQ(guard.stand_in(), "");
    }
  }
  // Holds for both outcomes: an address that was unset must be unset again, and an empty one must
  // come back empty.
  EXPECT_EQ(EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SessionBusTest,
    ::testing::Values(
        Case{"an address is given", "unix:path=/run/user/1000/bus", false, Case::kNone, false},
        Case{"the runtime folder holds the bus", std::nullopt, true, Case::kNone, false},
        Case{"dbus-launch in its own folder", std::nullopt, false, Case::kInOwnFolder, false},
        Case{"dbus-launch on the search path", std::nullopt, false, Case::kOnPath, false},
        Case{"no bus at all", std::nullopt, false, Case::kNone, true},
        Case{"an empty address and no bus", "", false, Case::kNone, true}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "no bus at all" becomes
      // "no_bus_at_all".
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace vonkel::platform
