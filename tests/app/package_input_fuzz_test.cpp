// Seeded random inputs for what the menu reads from a package: WAV headers, pictures and the
// display settings file. Whatever the bytes, nothing crashes (the sanitizers watch) and each
// reader gives the answer a plain reference rule gives.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/display_mode_manager.h"
#include "audio/wave_player.h"
#include "support/doubles/fake_display.h"
#include "ui/artwork.h"
#include "ui/image.h"

namespace vonkel {
namespace {

constexpr int kRounds = 400;

std::vector<std::uint8_t> Mutated(std::vector<std::uint8_t> bytes, std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 3);
  switch (kind(random)) {
    case 0:  // truncated
      bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(random));
      break;
    case 1:  // a few bytes flipped
      for (int i = 0; i < 8 && !bytes.empty(); ++i) {
        bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random)] ^=
            static_cast<std::uint8_t>(1 + random() % 255);
      }
      break;
    case 2:  // garbage appended
      for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
      break;
    default:  // all garbage
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      break;
  }
  return bytes;
}

bool ReferenceRiffWave(const std::vector<std::uint8_t>& b) {
  // The "fmt " chunk needs its whole 8-byte header: id and size.
  return b.size() >= 20 && std::string(b.begin(), b.begin() + 4) == "RIFF" &&
         std::string(b.begin() + 8, b.begin() + 12) == "WAVE" &&
         std::string(b.begin() + 12, b.begin() + 16) == "fmt ";
}

TEST(PackageInputFuzzTest, WaveCheckAgreesWithTheRuleOnAnyBytes) {
  std::mt19937 random(20261215);
  std::vector<std::uint8_t> valid = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E',
                                     'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
  int accepted = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto bytes = Mutated(valid, random);
    const bool ok = audio::IsRiffWave(bytes);
    EXPECT_EQ(ok, ReferenceRiffWave(bytes)) << "round " << round;
    accepted += ok;
  }
  EXPECT_GT(accepted, 0) << "the mutations must leave some files valid";
}

TEST(PackageInputFuzzTest, DamagedPicturesFailCleanlyOrDecode) {
  std::mt19937 random(7);
  const auto source = ui::ArtworkBytes("menu_volume");
  ASSERT_FALSE(source.empty());
  const std::vector<std::uint8_t> png(source.begin(), source.end());
  int decoded = 0, refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto bytes = Mutated(png, random);
    try {
      const ui::ImagePtr image = ui::DecodeImage(bytes);
      ASSERT_GT(image->width, 0);
      ASSERT_GT(image->height, 0);
      // Reading the last pixel: the sanitizers fail the test if the buffer is short.
      static_cast<void>(image->at(image->width - 1, image->height - 1));
      ++decoded;
    } catch (const std::runtime_error&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(decoded + refused, kRounds);
}

TEST(PackageInputFuzzTest, SettingsFileFollowsTheFirstLineRuleOnAnyBytes) {
  std::mt19937 random(42);
  const auto folder =
      std::filesystem::temp_directory_path() / ("vonkel-settings-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  platform::FakeDisplay display;
  app::DisplayModeManager manager(display, [](const std::string&) {});
  manager.set_settings_folder(folder.string() + "/");
  const std::string alphabet = "SET=YESset=yes \r\n\t\0x";
  for (int round = 0; round < kRounds; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    std::ofstream(folder / "displaysettings.txt", std::ios::binary) << text;
    // The first line ends at a line feed or a carriage return.
    const std::string first = text.substr(0, text.find_first_of("\r\n"));
    EXPECT_EQ(manager.SwitchWanted(), first.find("SET=YES") != std::string::npos)
        << "round " << round;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vonkel
