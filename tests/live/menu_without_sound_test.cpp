// The real program on a machine where no sound can be made: the music files are not to blame,
// so the menu asks nothing about them and leaves them where they are.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace vonkel::live {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Vonkel Gr 0-1";

// A complete one-note MIDI file.
void WriteTrack(const fs::path& path) {
  const std::vector<std::uint8_t> midi{'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                       0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                       60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
}

struct NoSound {
  const char* name;
  const char* audio_driver;  // nullptr: SDL picks one itself
  // The sound library found is no library at all (a broken installation): only the sound
  // needs it, so the menu must start all the same.
  bool sound_library_broken = false;
};

class MenuWithoutSoundTest : public ::testing::TestWithParam<NoSound> {};

TEST_P(MenuWithoutSoundTest, StartsWithoutAskingAndKeepsTheMusic) {
  const std::string missing = XSession::MissingPrograms({"Xvfb", "openbox", "xdotool", "env"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  if (GetParam().audio_driver == nullptr && fs::exists("/proc/asound/cards")) {
    GTEST_SKIP() << "this machine has a sound card";
  }
  XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();
  const fs::path package = fs::path(x.folder()) / "package";
  fs::create_directories(package / "Music");
  for (const char* track : {"vonkel.mid", "second.mid"}) WriteTrack(package / "Music" / track);

  std::vector<std::string> command{"env", "-C", package.string()};
  command.push_back(GetParam().audio_driver == nullptr
                        ? std::string("--unset=SDL_AUDIODRIVER")
                        : std::string("SDL_AUDIODRIVER=") + GetParam().audio_driver);
  if (GetParam().sound_library_broken) {
    const fs::path libraries = fs::path(x.folder()) / "broken-libraries";
    fs::create_directories(libraries);
    std::ofstream(libraries / "libSDL2-2.0.so.0") << "not a library\n";
    command.push_back("LD_LIBRARY_PATH=" + libraries.string());
  }
  command.push_back(VONKEL_EXE);
  const pid_t menu = x.Start(command);
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)))
      << "the menu window did not appear";
  // A question would be up by now; Enter would take its default answer, Yes.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  x.Run({"xdotool", "key", "Return"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  EXPECT_TRUE(fs::exists(package / "Music" / "vonkel.mid"));
  EXPECT_TRUE(fs::exists(package / "Music" / "second.mid"));
  EXPECT_TRUE(x.ClientTitled(kTitle).has_value()) << "the menu goes on";
  ASSERT_EQ(::kill(menu, SIGTERM), 0);
  x.Stop(menu);
}

INSTANTIATE_TEST_SUITE_P(Drivers, MenuWithoutSoundTest,
                         ::testing::Values(NoSound{"driver_pointing_nowhere", "nowhere"},
                                           NoSound{"no_sound_card", nullptr},
                                           NoSound{"sound_library_broken", "dummy", true}),
                         [](const ::testing::TestParamInfo<NoSound>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vonkel::live
