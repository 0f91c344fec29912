/*
 * Checks which bytes count as a wave file, and when a WavePlayer loads, plays, keeps or drops its
 * sound. The header cases call IsRiffWave directly; the others load files from a temporary folder
 * and watch a fake output shared by the players of a test. That output sounds one cue at a time,
 * so a player that reloads or is destroyed while holding a sound silences the cue of another
 * player too. An empty player does neither, and a load that throws leaves both the held sound and
 * the output alone.
 */
#include "audio/wave_player.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "audio/temp_folder.h"
#include "platform/package_file.h"
#include "support/doubles/fake_audio.h"
#include "support/odd_package_files.h"
#include "support/tiny_wave.h"

namespace vonkel::audio {
namespace {

using vonkel::testing::TinyWave;

using audio_test::TempFolder;
using platform::FakeWaveOutput;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

struct RiffCase {
  // Becomes the last part of the test's name, so it must be unique and use only letters, digits
  // and underscores.
  const char* name;
  std::string bytes;
  bool taken;
};

class RiffWaveCheck : public ::testing::TestWithParam<RiffCase> {};

TEST_P(RiffWaveCheck, TakesOnlyRiffWaveWithFmtChunkFirst) {
  EXPECT_EQ(IsRiffWave(Bytes(GetParam().bytes)), GetParam().taken);
}

// The lengths passed to std::string keep the zero bytes, since a bare literal would end at the
// first one. The shortest header taken has 20 bytes: RIFF, a size, WAVE, the fmt tag and its size,
// 4 bytes each. One byte less, as in cut_inside_fmt_size, is refused. The sizes in the 20-byte
// case are zero and it still passes, so the check does not hold them against the real length.
INSTANTIATE_TEST_SUITE_P(
    Headers, RiffWaveCheck,
    ::testing::Values(
        RiffCase{"complete_file", TinyWave('\x80'), true},
        RiffCase{"fmt_chunk_header_only", std::string("RIFF\0\0\0\0WAVEfmt \0\0\0\0", 20), true},
        RiffCase{"empty", "", false}, RiffCase{"riff_only", "RIFF", false},
        RiffCase{"cut_inside_fmt_id", std::string("RIFF\0\0\0\0WAVEfm", 14), false},
        RiffCase{"cut_before_fmt_size", std::string("RIFF\0\0\0\0WAVEfmt ", 16), false},
        RiffCase{"cut_inside_fmt_size", std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0", 19), false},
        RiffCase{"data_chunk_first", std::string("RIFF\0\0\0\0WAVEdata\0\0\0\0fmt ", 24), false},
        RiffCase{"list_chunk_first", std::string("RIFF\0\0\0\0WAVELIST\x04\0\0\0INFO", 24), false},
        RiffCase{"big_endian_rifx", std::string("RIFX\0\0\0\0WAVEfmt \0\0\0\0", 20), false},
        RiffCase{"avi_not_wave", std::string("RIFF\0\0\0\0AVI fmt \0\0\0\0", 20), false},
        RiffCase{"lower_case_tags", std::string("riff\0\0\0\0wavefmt \0\0\0\0", 20), false},
        RiffCase{"fmt_without_space", std::string("RIFF\0\0\0\0WAVEfmt_\0\0\0\0", 20), false},
        RiffCase{"mp3_file", "ID3\x03\0\0\0\0\0\0\xff\xfb\x90\x64\0\0\0\0\0\0", false},
        RiffCase{"text", "this is not a sound file at all", false}),
    [](const ::testing::TestParamInfo<RiffCase>& info) { return std::string(info.param.name); });

// Players are made inside the tests, which choose how many there are and when they end. The output
// outlives them, as a player's destructor may still call it.
class WavePlayerTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  FakeWaveOutput output_;
};

TEST_F(WavePlayerTest, PlaysTheWholeFileAsLoaded) {
  WavePlayer player(output_);
  EXPECT_FALSE(player.holds_sound());
  const std::string wave = TinyWave('\x11');
  player.LoadFromFile(folder_.Write("door.wav", wave));
  ASSERT_TRUE(player.holds_sound());

  player.Play();
  ASSERT_EQ(output_.plays().size(), 1u);
  EXPECT_EQ(*output_.plays()[0], Bytes(wave));
  // Compares pointers: the buffer now sounding is the very one recorded by the play, not an equal
  // copy.
  EXPECT_EQ(output_.sounding(), output_.plays()[0]);
}

#ifndef _WIN32
// Its callers found the path (PlayCue, the menu): the player does not ask the file system
// again, so a name in another letter case is another file where case counts.
TEST_F(WavePlayerTest, ReadsThePathAsGivenWithoutLookingItUpAgain) {
  folder_.Write("Door.WAV", TinyWave('\x11'));
  WavePlayer player(output_);
  EXPECT_THROW(player.LoadFromFile(folder_.PathOf("door.wav")), std::runtime_error);
  // Shows that the file can be loaded, so the throw above came from the letter case alone.
  player.LoadFromFile(folder_.PathOf("Door.WAV"));
  EXPECT_TRUE(player.holds_sound());
}
#endif

TEST_F(WavePlayerTest, MissingFileFailsWithThePathAsGivenAndKeepsTheSoundHeld) {
  WavePlayer player(output_);
  player.LoadFromFile(folder_.Write("exit.wav", TinyWave('\x22')));
  player.Play();
  const std::string missing = folder_.PathOf("Report.wav");
  try {
    player.LoadFromFile(missing);
    FAIL() << "no error for a missing file";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing);
  }
  EXPECT_TRUE(player.holds_sound());
  EXPECT_NE(output_.sounding(), nullptr) << "a failed load must not cut the sounding cue";
  // The error has to come before the player stops the output or lets go of its old sound.
  EXPECT_EQ(output_.stop_count(), 0);
}

// Not a sound but no reason to wait or fail either: taken as a damaged file, which the
// player drops and does not replace.
TEST_F(WavePlayerTest, FolderPipeOrOversizedFileIsADamagedSound) {
  struct Case {
    const char* name;
    // Returns void because ASSERT_TRUE in the pipe case needs it, and captures nothing so that a
    // lambda converts to this plain pointer.
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"oversized",
       [](const std::string& path) {
         // One byte over the limit; a sparse file has that length without the bytes being written
         // to disk.
         testing::MakeSparseFile(path, platform::kSoundFileLimit + 1);
       }},
#ifndef _WIN32
      {"pipe", [](const std::string& path) { ASSERT_TRUE(testing::MakeFifo(path)); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavePlayer player(output_);
    // The player starts with a sound, so that finding it empty afterwards proves a drop and not
    // just a refusal.
    player.LoadFromFile(folder_.Write("door.wav", TinyWave('\x55')));
    const std::string path = folder_.PathOf(std::string("odd-") + c.name + ".wav");
    c.make(path);
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    EXPECT_NO_THROW(player.LoadFromFile(path));
    EXPECT_FALSE(player.holds_sound());
  }
}

TEST_F(WavePlayerTest, FileThatIsNotRiffWaveIsNotTakenAndPlaysNothing) {
  WavePlayer player(output_);
  EXPECT_NO_THROW(player.LoadFromFile(folder_.Write("noise.wav", "garbage, not a wave")));
  EXPECT_FALSE(player.holds_sound());
  player.Play();
  EXPECT_TRUE(output_.plays().empty());
}

// A load stops the output only if the player had a sound to replace; name_screen has none, so the
// menu's cue goes on.
TEST_F(WavePlayerTest, LoadingIntoAnEmptyPlayerLeavesTheSoundingCueAlone) {
  WavePlayer menu(output_);
  WavePlayer name_screen(output_);
  menu.LoadFromFile(folder_.Write("language.wav", TinyWave('\x33')));
  menu.Play();

  name_screen.LoadFromFile(folder_.Write("m1.wav", TinyWave('\x44')));
  EXPECT_NE(output_.sounding(), nullptr);
  EXPECT_EQ(output_.stop_count(), 0);
}

TEST_F(WavePlayerTest, ReloadingAPlayerThatHoldsASoundStopsTheSoundingCue) {
  // The cue sounding belongs to the other player: the stop is program-wide.
  WavePlayer menu(output_);
  WavePlayer name_screen(output_);
  name_screen.LoadFromFile(folder_.Write("m1.wav", TinyWave('\x44')));
  menu.LoadFromFile(folder_.Write("door.wav", TinyWave('\x55')));
  menu.Play();

  name_screen.LoadFromFile(folder_.Write("in2.wav", TinyWave('\x66')));
  EXPECT_EQ(output_.sounding(), nullptr);
  EXPECT_EQ(output_.cut_count(), 1);
  EXPECT_TRUE(name_screen.holds_sound());
}

// The old sound is given up before the new bytes are accepted, so a refused file leaves silence
// and an empty player. The count stays at 1, from the play before the reload.
TEST_F(WavePlayerTest, ReloadingWithAFileThatIsNotRiffWaveStillStopsAndEmptiesThePlayer) {
  WavePlayer player(output_);
  player.LoadFromFile(folder_.Write("door.wav", TinyWave('\x55')));
  player.Play();

  player.LoadFromFile(folder_.Write("broken.wav", "RIFF but nothing else"));
  EXPECT_EQ(output_.sounding(), nullptr);
  EXPECT_FALSE(player.holds_sound());
  player.Play();
  EXPECT_EQ(output_.plays().size(), 1u);
}

TEST_F(WavePlayerTest, DestroyingAPlayerThatHoldsASoundStopsTheSoundingCue) {
  WavePlayer menu(output_);
  menu.LoadFromFile(folder_.Write("m2.wav", TinyWave('\x77')));
  menu.Play();
  {
    // This player never plays; holding a sound is enough for its destructor to stop the menu's cue
    // at the end of the block.
    WavePlayer name_screen(output_);
    name_screen.LoadFromFile(folder_.Write("m1.wav", TinyWave('\x44')));
  }
  EXPECT_EQ(output_.sounding(), nullptr);
}

TEST_F(WavePlayerTest, DestroyingAnEmptyPlayerLeavesTheSoundingCueAlone) {
  WavePlayer menu(output_);
  menu.LoadFromFile(folder_.Write("m2.wav", TinyWave('\x77')));
  menu.Play();
  { WavePlayer name_screen(output_); }
  EXPECT_NE(output_.sounding(), nullptr);
  EXPECT_EQ(output_.stop_count(), 0);
}

// Both sounds are loaded before either plays, so the one cut counted comes from the second Play
// and not from a load.
TEST_F(WavePlayerTest, SecondCueFromAnotherPlayerCutsTheFirst) {
  WavePlayer menu(output_);
  WavePlayer name_screen(output_);
  menu.LoadFromFile(folder_.Write("language.wav", TinyWave('\x33')));
  name_screen.LoadFromFile(folder_.Write("m1.wav", TinyWave('\x44')));

  menu.Play();
  name_screen.Play();
  EXPECT_EQ(output_.cut_count(), 1);
  ASSERT_NE(output_.sounding(), nullptr);
  EXPECT_EQ(*output_.sounding(), Bytes(TinyWave('\x44')));
}

}  // namespace
}  // namespace vonkel::audio
