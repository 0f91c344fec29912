// The real program on a package whose media files are the worst a folder can hold: pipes in
// place of the display setting and the report cue, a sparse 1 GiB first music track (kept, and
// asked nothing about), a picture declaring 23000 x 23000 pixels. The visit must go on as with
// damaged files, stay small, and a SIGTERM at any point must still end the menu and give the
// desktop back.

#include "support/odd_package_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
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
constexpr long kPeakMemoryLimitKiB = 64 * 1024;

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The most memory the process has held so far (its peak resident set), in KiB; -1 if gone.
long PeakMemoryKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// The program under test is built as this test is. A sanitizer's shadow memory (and
// AddressSanitizer's quarantine of freed blocks) alone exceed the limit: there only the growth
// is measured.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void WriteScript(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << text << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

fs::path MakeOddPackage(const std::string& name) {
  const auto package = fs::temp_directory_path() / ("vonkel-odd-files-" + name);
  fs::remove_all(package);
  fs::create_directories(package / "shared");
  // The report leaves a mark that it was started: its cue being a pipe must not stop it.
  WriteScript(package / "report" / "report.exe", "touch \"$PWD/report-started\"");
  EXPECT_TRUE(testing::MakeFifo(package / "displaysettings.txt"));
  EXPECT_TRUE(testing::MakeFifo(package / "fxsounds" / "report.wav"));
  testing::MakeSparseFile(package / "Music" / "vonkel.mid", std::uintmax_t{1} << 30);
  std::vector<std::uint8_t> background(200 * 150 * 3, 90);
  EXPECT_NE(stbi_write_jpg((package / "addback_A.jpg").c_str(), 200, 150, 3, background.data(), 85),
            0);
  Write(package / "add_A.jpg", testing::JpegDeclaring(23000, 23000));
  return package;
}

class OddPackageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing =
        XSession::MissingPrograms({"Xvfb", "openbox", "tint2", "xdotool", "xmodmap", "sh"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    x_ = std::make_unique<XSession>(XSessionOptions{.window_manager = true, .panel = true});
    ASSERT_TRUE(x_->running()) << x_->error();
    docks_ = x_->DockWindows();
    ASSERT_FALSE(docks_.empty());
  }

  void TearDown() override {
    if (menu_ > 0) x_->Stop(menu_);
    if (!package_.empty()) fs::remove_all(package_);
  }

  // Starts the menu in the package; true once its window shows (the setting being a pipe
  // must not hold up the start).
  // With `first_track_not_midi`, the first track is a small file of other bytes instead, so
  // that the menu asks about the music.
  bool Start(const std::string& name, bool first_track_not_midi = false) {
    package_ = MakeOddPackage(name);
    if (first_track_not_midi) {
      fs::remove(package_ / "Music" / "vonkel.mid");
      std::ofstream(package_ / "Music" / "vonkel.mid") << "not a MIDI file\n";
    }
    menu_ = x_->Start(
        {"sh", "-c", "cd \"$0\" && ALLUSERSPROFILE=\"$0/shared\" SDL_AUDIODRIVER=dummy exec \"$1\"",
         package_.string(), VONKEL_EXE});
    if (menu_ <= 0 || !XSession::WaitUntil([&] { return x_->ClientTitled(kTitle).has_value(); },
                                           std::chrono::seconds(20))) {
      return false;
    }
    menu_window_ = *x_->ClientTitled(kTitle);
    return true;
  }

  // The listed windows other than the panels (which the menu hides).
  std::size_t OwnWindows() {
    std::size_t count = 0;
    for (unsigned long window : x_->ClientWindows()) {
      if (std::find(docks_.begin(), docks_.end(), window) == docks_.end()) ++count;
    }
    return count;
  }

  // A box over the menu: a window besides the menu's own.
  bool BoxShows() { return OwnWindows() > 1; }

  // The first track, too large to be a tune, may be a sound one on strange storage: the menu
  // goes on without music and asks nothing.
  void ExpectNoMusicBox() {
    Pause(1500);
    ASSERT_FALSE(BoxShows()) << "a box for the oversized first track";
  }

  // From the door to the activity screen, then the report button.
  void ToTheReport() {
    Pause(4500);
    x_->Run({"xdotool", "mousemove", "479", "274", "sleep", "0.3", "click", "1"});
    Pause(2000);
    x_->Run({"xdotool", "type", "--delay", "80", "anna"});
    Pause(500);
    x_->Run({"xdotool", "key", "Return"});
    Pause(1000);
    x_->Run({"xdotool", "mousemove", "163", "72", "sleep", "0.3", "click", "1"});
  }

  bool ReportStarted() const { return fs::exists(package_ / "report-started"); }

  // Back to the language choice, then the exit to the farewell.
  void ToTheFarewell() {
    x_->Run({"xdotool", "mousemove", "644", "72", "sleep", "0.4", "click", "1"});
    Pause(1000);
    x_->Run({"xdotool", "mousemove", "473", "431", "sleep", "0.4", "click", "1"});
  }

  void ExpectDesktopGivenBack() {
    EXPECT_TRUE(XSession::WaitUntil([&] { return ProcessEnded(menu_); }, std::chrono::seconds(10)))
        << "the menu did not end";
    EXPECT_FALSE(x_->ClientTitled(kTitle).has_value());
    EXPECT_TRUE(XSession::WaitUntil([&] {
      for (unsigned long dock : docks_) {
        if (!x_->IsViewable(dock)) return false;
      }
      return true;
    })) << "the panel came back";
    EXPECT_EQ(x_->PointerMapping().at(0), 1) << "buttons left unswapped";
  }

  std::unique_ptr<XSession> x_;
  std::vector<unsigned long> docks_;
  unsigned long menu_window_ = 0;
  fs::path package_;
  pid_t menu_ = -1;
};

TEST_F(OddPackageFilesTest, VisitGoesOnAsWithDamagedFilesAndStaysSmall) {
  ASSERT_TRUE(Start("visit")) << "the menu window did not appear";
  const long memory_at_start = PeakMemoryKiB(menu_);
  ExpectNoMusicBox();
  if (HasFatalFailure()) return;
  ToTheReport();
  EXPECT_TRUE(XSession::WaitUntil([&] { return ReportStarted(); })) << "the report did not start";
  Pause(1500);
  ToTheFarewell();
  // The picture is refused with the error box of a damaged picture, shown once the menu has
  // stepped aside; the menu ends when it is closed.
  ASSERT_TRUE(XSession::WaitUntil(
      [&] { return !x_->IsViewable(menu_window_) && OwnWindows() >= 1; }, std::chrono::seconds(10)))
      << "no error box for the picture";
  Pause(500);
  const long peak = PeakMemoryKiB(menu_);
  ASSERT_GT(peak, 0);
  RecordProperty("peak_memory_kib", std::to_string(peak));
  RecordProperty("memory_at_start_kib", std::to_string(memory_at_start));
  if (kSanitized) {
    EXPECT_LT(peak - memory_at_start, kPeakMemoryLimitKiB)
        << "grew from " << memory_at_start << " KiB to " << peak << " KiB";
  } else {
    EXPECT_LT(peak, kPeakMemoryLimitKiB) << "peak " << peak << " KiB";
  }
  x_->Run({"xmodmap", "-e", "pointer = 3 2 1"});
  x_->Run({"xdotool", "key", "Return"});
  ExpectDesktopGivenBack();
}

TEST_F(OddPackageFilesTest, SignalDuringTheVisitEndsItAndGivesTheDesktopBack) {
  struct Moment {
    const char* name;
    bool past_music_box;
  };
  for (const Moment& moment : {Moment{"music box", false}, Moment{"report", true}}) {
    SCOPED_TRACE(moment.name);
    ASSERT_TRUE(Start(std::string("signal-") + (moment.past_music_box ? "report" : "box"),
                      !moment.past_music_box));
    if (moment.past_music_box) {
      ExpectNoMusicBox();
      if (HasFatalFailure()) return;
      ToTheReport();
    } else {
      ASSERT_TRUE(XSession::WaitUntil([&] { return BoxShows(); }, std::chrono::seconds(10)));
    }
    Pause(300);
    ASSERT_FALSE(ProcessEnded(menu_)) << "the menu ended before the signal";
    x_->Run({"xmodmap", "-e", "pointer = 3 2 1"});
    ASSERT_EQ(::kill(menu_, SIGTERM), 0);
    ExpectDesktopGivenBack();
    x_->Stop(menu_);
    menu_ = -1;
    fs::remove_all(package_);
  }
}

}  // namespace
}  // namespace vonkel::live
