/*
 * Checks whether PlayCue plays at once, leaves the playing to a timer, or skips the cue. The tests
 * write small wave files to a temporary folder, call PlayCue on a player wired to a fake output,
 * and compare the buffers that output recorded. The delayed tests reuse this set-up and move the
 * app's clock with Advance, so the tick can be pinned to the millisecond.
 */
#include "audio/play_cue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/temp_folder.h"
#include "support/doubles/fake_audio.h"
#include "support/headless_app.h"
#include "support/tiny_wave.h"
#include "ui/timer.h"

namespace vonkel::audio {
namespace {

using vonkel::testing::TinyWave;

using audio_test::TempFolder;
using platform::FakeWaveOutput;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class PlayCueTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  FakeWaveOutput output_;
  // Declared after output_, so it is destroyed first: a player that holds a sound stops the output
  // as it goes.
  WavePlayer player_{output_};
};

TEST_F(PlayCueTest, WithoutTimerAnExistingFilePlaysAtOnce) {
  const std::string wave = TinyWave('a');
  PlayCue(player_, folder_.Write("door.wav", wave), nullptr);
  ASSERT_EQ(output_.plays().size(), 1u);
  EXPECT_EQ(*output_.plays()[0], Bytes(wave));
}

TEST_F(PlayCueTest, NameIsMatchedWithoutRegardToCase) {
  const std::string wave = TinyWave('b');
  folder_.Write("Language.WAV", wave);
  PlayCue(player_, folder_.PathOf("language.wav"), nullptr);
  ASSERT_EQ(output_.plays().size(), 1u);
  EXPECT_EQ(*output_.plays()[0], Bytes(wave));
}

TEST_F(PlayCueTest, MissingFileOrFolderIsSkippedAndKeepsTheHeldSound) {
  const std::string held = TinyWave('h');
  PlayCue(player_, folder_.Write("held.wav", held), nullptr);
  // A folder exists under the sound's name. Loading one would make the player drop its sound, so
  // PlayCue has to turn it away before the load.
  std::filesystem::create_directories(folder_.PathOf("exit.wav"));
  for (const char* name : {"missing.wav", "exit.wav"}) {
    PlayCue(player_, folder_.PathOf(name), nullptr);  // must not throw either
    EXPECT_EQ(output_.plays().size(), 1u) << name;
  }
  // The earlier sound is still the one the player holds.
  player_.Play();
  ASSERT_EQ(output_.plays().size(), 2u);
  EXPECT_EQ(*output_.plays()[1], Bytes(held));
}

// The delayed form: a 300 ms timer whose handler stops it and plays what the player holds.
class DelayedCueTest : public PlayCueTest {
 protected:
  DelayedCueTest() {
    timer_.SetInterval(300);
    timer_.on_timer = [this] {
      timer_.Stop();
      player_.Play();
      play_times_.push_back(h_.now());
    };
  }

  testing::HeadlessApp h_;
  ui::ThreadedTimer timer_{h_.app};
  std::vector<std::int64_t> play_times_;
};

TEST_F(DelayedCueTest, StartsTheTimerInsteadOfPlaying) {
  const std::string wave = TinyWave('w');
  PlayCue(player_, folder_.Write("m1.wav", wave), &timer_);
  EXPECT_TRUE(timer_.enabled());
  EXPECT_TRUE(output_.plays().empty());
  h_.Advance(299);
  EXPECT_TRUE(output_.plays().empty());
  h_.Advance(1);
  ASSERT_EQ(output_.plays().size(), 1u);
  EXPECT_EQ(*output_.plays()[0], Bytes(wave));
  EXPECT_FALSE(timer_.enabled());
}

// The second cue replaces the held sound but does not restart the wait: the timer starts at 0, the
// cue comes at 200, and the tick falls at 300, not 500.
TEST_F(DelayedCueTest, SecondCueBeforeTheTickPlaysAloneOnceAtTheTimeAlreadySet) {
  const std::string first = TinyWave('1'), second = TinyWave('2');
  PlayCue(player_, folder_.Write("m1.wav", first), &timer_);
  h_.Advance(200);
  PlayCue(player_, folder_.Write("in2.wav", second), &timer_);
  h_.Advance(1000);
  ASSERT_EQ(output_.plays().size(), 1u);
  EXPECT_EQ(*output_.plays()[0], Bytes(second));
  EXPECT_EQ(play_times_, std::vector<std::int64_t>{300});
}

// A skipped cue must not start the timer, or the tick would replay whatever the player still held.
TEST_F(DelayedCueTest, MissingFileLeavesTheTimerStopped) {
  PlayCue(player_, folder_.PathOf("m1.wav"), &timer_);
  EXPECT_FALSE(timer_.enabled());
  h_.Advance(1000);
  EXPECT_TRUE(output_.plays().empty());
}

}  // namespace
}  // namespace vonkel::audio
