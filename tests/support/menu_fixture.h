#pragma once
// The menu window on a fake platform, in a package folder made for the test, in virtual time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "app/settings.h"
#include "menu/menu_window.h"
#include "support/doubles/fake_audio.h"
#include "support/doubles/fake_desktop.h"
#include "support/doubles/fake_display.h"
#include "support/doubles/fake_process_launcher.h"
#include "support/fake_system_info.h"
#include "support/headless_app.h"
#include "ui/picture.h"

namespace vonkel::testing {

// A playable RIFF WAVE file whose samples spell `marker`, so a test can tell cues apart.
inline std::vector<std::uint8_t> MarkedWave(const std::string& marker) {
  std::vector<std::uint8_t> data(marker.begin(), marker.end());
  if (data.size() % 2) data.push_back(0);
  auto le32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
  };
  std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F'};
  le32(w, static_cast<std::uint32_t>(36 + data.size()));
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<std::uint8_t>(c));
  le32(w, 16);
  const std::uint8_t fmt[] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
  w.insert(w.end(), std::begin(fmt), std::end(fmt));
  for (char c : std::string("data")) w.push_back(static_cast<std::uint8_t>(c));
  le32(w, static_cast<std::uint32_t>(data.size()));
  w.insert(w.end(), data.begin(), data.end());
  return w;
}

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    package_ = std::filesystem::temp_directory_path() /
               (std::string("vonkel-menu-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(package_);
    std::filesystem::create_directories(package_ / "shared");
    system_.current_directory = package_.string();
    system_.environment = {"ALLUSERSPROFILE=" + (package_ / "shared").string()};
    installed_ = std::make_shared<FakeSystemInfo>(system_);
    display_.current = {60, 800, 600, 32};
    platform::InstallSystemInfo(installed_);
    services_.volume_control_file_name = "pavucontrol";
  }
  void TearDown() override {
    menu_.reset();
    std::filesystem::remove_all(package_);
  }

  // Writes a cue file into the package (folders with '/').
  void AddCue(const std::string& relative) {
    const auto path = package_ / relative;
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = MarkedWave(relative);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The marker of every cue played so far, in order.
  std::vector<std::string> CuesPlayed() const {
    std::vector<std::string> cues;
    for (const auto& cue_player_ : wave_output_.plays()) {
      cues.emplace_back(cue_player_->begin() + 44, cue_player_->end());
      while (!cues.back().empty() && cues.back().back() == '\0') cues.back().pop_back();
    }
    return cues;
  }

  menu::MenuWindow& CreateMenu() {
    menu_ = std::make_unique<menu::MenuWindow>(h_.app, services_, settings_);
    h_.app.SetMainForm(menu_.get());
    menu_->Show();
    return *menu_;
  }
  // Runs the intro to the open door (1000 ms wait, 44 ticks, 500 ms).
  void OpenDoor() {
    h_.Advance(1000 + 44 * 50 + 500);
    ASSERT_TRUE(Named("sign_panel")->visible());
  }
  // A control of the menu, found by its name; the test fails when there is none.
  const ui::Control* Named(const std::string& name) const {
    const ui::Control* control = menu_->FindComponent(name);
    EXPECT_NE(control, nullptr) << "no control named " << name;
    return control;
  }
  const ui::Picture* PictureNamed(const std::string& name) const {
    return dynamic_cast<const ui::Picture*>(Named(name));
  }
  // The click area and the highlight of tile `t`, 1 to 6.
  const ui::Control* Tile(int t) const { return Named("tile" + std::to_string(t)); }
  const ui::Control* Highlight(int t) const { return Named("tile_highlight" + std::to_string(t)); }
  // Screen point of the middle of a control of the menu.
  ui::Point MiddleOf(const ui::Control* control) const {
    const ui::Rect r = control->FormBounds();
    return {menu_->bounds().left + r.left + r.width / 2,
            menu_->bounds().top + r.top + r.height / 2};
  }

  struct FixedRandom : audio::RandomSource {
    int Draw(int) override { return 1; }
    void Reseed() override {}
  };

  std::filesystem::path package_;
  HeadlessApp h_;
  FakeSystemInfo system_;
  std::shared_ptr<FakeSystemInfo> installed_;
  platform::FakeDesktop desktop_;
  platform::FakeWaveOutput wave_output_;
  platform::FakeMusicDevice music_{[this](std::function<void()> work) { h_.app.Post(work); }};
  FixedRandom random_;
  platform::FakeProcessLauncher launcher_;
  platform::FakeDisplay display_;
  app::Services services_{desktop_, system_, wave_output_, music_, random_, launcher_, display_};
  // What the configuration file says; the defaults unless a test changes them before CreateMenu.
  app::Settings settings_;
  std::unique_ptr<menu::MenuWindow> menu_;
};

}  // namespace vonkel::testing
