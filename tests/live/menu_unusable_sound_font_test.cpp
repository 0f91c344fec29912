// The real program when its first track cannot play for a reason that is not the track's own:
// the SoundFont gone or damaged (in a mount namespace of the test's own), or a first track over
// the size limit. Nothing is asked, and a child's Enter or Space removes no music.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/package_file.h"
#include "platform/sdl/sdl_music_device.h"
#include "support/x_session.h"

namespace vonkel::live {
namespace {

namespace fs = std::filesystem;

// Each case spoils the music in one way, starts the menu on a package of three tracks inside a
// private mount namespace, presses keys at it and then looks at which files are left. The kind of
// trouble decides whether the harm is done to the package, by growing the first track, or to the
// SoundFont, by a mount set up just before the menu starts. The keys must come after the window
// and a pause, or a late question would escape them.
constexpr const char* kTitle = "Vonkel Gr 0-1";

void WriteTrack(const fs::path& path) {
  const std::vector<std::uint8_t> midi{'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                       0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                       60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before anyone resizes or plays it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
}

enum class Trouble { kSoundFontGone, kSoundFontGarbage, kFirstTrackOverSize };

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Case {
  const char* name;
  Trouble trouble;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class MenuWithUnusableMusicTest : public ::testing::TestWithParam<Case> {};

TEST_P(MenuWithUnusableMusicTest, AsksNothingAndKeysRemoveNoTrack) {
  const std::string missing =
      XSession::MissingPrograms({"Xvfb", "openbox", "xdotool", "env", "unshare", "mount"});
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
  const Trouble trouble = GetParam().trouble;
  const fs::path font = platform::kDefaultSoundFont;
  if (trouble != Trouble::kFirstTrackOverSize) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace of its own";
    if (!fs::exists(font)) GTEST_SKIP() << "no " << font << " to make unusable";
  }
  XSession x({.window_manager = true});
  ASSERT_TRUE(x.running()) << x.error();
  const fs::path package = fs::path(x.folder()) / "package";
  fs::create_directories(package / "Music");
  for (const char* track : {"vonkel.mid", "second.mid", "third.mid"}) {
    WriteTrack(package / "Music" / track);
  }
  if (trouble == Trouble::kFirstTrackOverSize) {
    // Growing keeps the tune's bytes in front and fills up with zeros, to exactly one byte over
    // the limit.
    fs::resize_file(package / "Music" / "vonkel.mid", platform::kSoundFileLimit + 1);
  }
  const fs::path garbage = fs::path(x.folder()) / "garbage.sf2";
  std::ofstream(garbage) << "RIFF but nothing a synthesiser can read\n";

  // The mounts live only as long as the menu's own namespace.
  std::string mounts = "true";
  if (trouble == Trouble::kSoundFontGone) {
    // An empty file system over the font's folder hides everything in it, while the files on disk
    // stay untouched.
    mounts = "mount -t tmpfs none '" + font.parent_path().string() + "'";
  } else if (trouble == Trouble::kSoundFontGarbage) {
    // A bind mount needs an existing target, hence the check for the font above.
    mounts = "mount --bind '" + garbage.string() + "' '" + font.string() + "'";
  }
  // A failed mount stops at the && and no window appears. The extra "sh" fills $0, so "$@" begins
  // at env; exec leaves no shell between the signal and the menu.
  const pid_t menu =
      x.Start({"unshare", "-m", "--propagation", "private", "sh", "-c", mounts + " && exec \"$@\"",
               "sh", "env", "-C", package.string(), "SDL_AUDIODRIVER=disk",
               "SDL_DISKAUDIOFILE=" + x.folder() + "/sound.raw",
               "XDG_CACHE_HOME=" + x.folder() + "/cache", VONKEL_EXE});
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(XSession::WaitUntil([&] { return x.ClientTitled(kTitle).has_value(); },
                                  std::chrono::seconds(20)))
      << "the menu window did not appear";
  // A question would be up by now: the keys would answer it with its default.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  for (const char* key : {"Return", "space", "Return"}) {
    x.Run({"xdotool", "key", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Leaves time for a removal set off by the last key to reach the disk before the files are
  // checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));

  for (const char* track : {"vonkel.mid", "second.mid", "third.mid"}) {
    EXPECT_TRUE(fs::exists(package / "Music" / track)) << track;
  }
  EXPECT_TRUE(x.ClientTitled(kTitle).has_value()) << "the menu goes on";
  ASSERT_EQ(::kill(menu, SIGTERM), 0);
  x.Stop(menu);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MenuWithUnusableMusicTest,
    ::testing::Values(Case{"sound_font_gone", Trouble::kSoundFontGone},
                      Case{"sound_font_garbage", Trouble::kSoundFontGarbage},
                      Case{"first_track_over_size", Trouble::kFirstTrackOverSize}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vonkel::live
