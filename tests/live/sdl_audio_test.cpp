// The SDL sound backend: cues and the MIDI music heard through SDL's disk driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "live/support/sound_output_test.h"

namespace vonkel::platform {
namespace {

TEST_F(SdlAudioLiveTest, CueIsHeard) {
  waves_ = std::make_unique<SdlWaveOutput>(*audio_);
  // Mono at 22050 Hz, as the spoken prompts are: converted to the device's format.
  waves_->Play(ToneWave(0.3, 8000, 22050, 1));
  LetSoundRun(0.5);
  const std::vector<int> output = CloseAndReadOutput();
  EXPECT_GT(Peak(output), 6000);
}

// Sound hardware that serves one device at a time: the music's device holds it, and the cues'
// own cannot open.
TEST_F(SdlAudioLiveTest, CuesPlayOnTheMusicsDeviceWhenTheirOwnCannotOpen) {
  audio_.reset();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudio cue_device;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  ASSERT_FALSE(cue_device.is_open());
  audio_.emplace(nullptr, std::chrono::seconds(3), kMusicBlockFrames);
  ASSERT_TRUE(audio_->is_open()) << audio_->open_error();
  waves_ = std::make_unique<SdlWaveOutput>(cue_device, &*audio_);
  waves_->Play(ToneWave(0.3, 8000, kOutputRate, 2));
  LetSoundRun(0.5);
  EXPECT_GT(Peak(CloseAndReadOutput()), 6000);
}

TEST_F(SdlAudioLiveTest, SecondCueCutsOffTheFirst) {
  constexpr int kLoud = 12000;
  constexpr int kSoft = 3000;
  waves_ = std::make_unique<SdlWaveOutput>(*audio_);
  waves_->Play(ToneWave(2.0, kLoud, kOutputRate, 2));
  LetSoundRun(0.2);
  waves_->Play(ToneWave(0.2, kSoft, kOutputRate, 2));
  LetSoundRun(2.5);
  const std::vector<int> output = CloseAndReadOutput();

  const auto is_loud = [](int sample) { return std::abs(sample) > kSoft * 2; };
  const auto first_loud = std::find_if(output.begin(), output.end(), is_loud);
  ASSERT_NE(first_loud, output.end()) << "the first cue was never heard";
  const auto last_loud = std::find_if(output.rbegin(), output.rend(), is_loud).base();
  const auto loud_seconds = static_cast<double>(last_loud - first_loud) / kOutputRate;
  EXPECT_LT(loud_seconds, 1.5) << "the first cue played on";
  const auto after = static_cast<std::size_t>(last_loud - output.begin());
  const int soft_peak = Peak(output, after);
  EXPECT_GT(soft_peak, kSoft / 2) << "the second cue was not heard";
  EXPECT_LT(soft_peak, kSoft * 2);
  EXPECT_LT(Peak(output), kLoud + kSoft / 2) << "the cues sounded together";
}

TEST_F(SdlAudioLiveTest, SameCuePlayedAgainStartsOverInsteadOfSoundingTwice) {
  constexpr int kAmplitude = 8000;
  waves_ = std::make_unique<SdlWaveOutput>(*audio_);
  const auto cue = ToneWave(1.0, kAmplitude, kOutputRate, 2);
  waves_->Play(cue);
  LetSoundRun(0.1);
  waves_->Play(cue);
  LetSoundRun(1.5);
  const std::vector<int> output = CloseAndReadOutput();
  EXPECT_GE(Peak(output), kAmplitude);
  EXPECT_LT(Peak(output), kAmplitude * 3 / 2);
}

TEST_F(SdlAudioLiveTest, StopSilencesTheCue) {
  waves_ = std::make_unique<SdlWaveOutput>(*audio_);
  waves_->Play(ToneWave(3.0, 8000, kOutputRate, 2));
  LetSoundRun(0.2);
  waves_->Stop();
  const std::size_t stopped_at = FramesWritten();
  LetSoundRun(1.0);
  const std::vector<int> output = CloseAndReadOutput();
  // Allow what was already mixed into the device's buffers when the stop came.
  EXPECT_EQ(Peak(output, stopped_at + kOutputRate / 5), 0);
}

TEST_F(SdlAudioLiveTest, MidiTrackIsHeardWithTheDefaultSoundFontAndReportsThatItPlayedOut) {
  SKIP_WITHOUT_SOUND_FONT(kDefaultSoundFont);
  SdlMusicDevice& music = Music(kDefaultSoundFont);
  music.Open(WriteFile("tune.mid", TwoNoteMidi(1)));
  EXPECT_FALSE(music.IsPlaying());
  music.Play();
  EXPECT_TRUE(music.IsPlaying());

  ASSERT_TRUE(ui_.RunNext()) << "no notice after the track's end";
  EXPECT_EQ(notices_, std::vector<std::string>{"played out"});
  EXPECT_FALSE(music.IsPlaying());
  music.Close();
  EXPECT_EQ(ui_.pending(), 0u) << "closing a track that played out is no further end";

  const std::vector<int> output = CloseAndReadOutput();
  EXPECT_GT(Peak(output), 1000);
}

// The end is told as the track open when the notice arrives knows it: a track closed while its
// notice waits did not play out, so the music does not move on from it.
TEST_F(SdlAudioLiveTest, TrackClosedWhileItsEndWaitsToBeDeliveredDidNotPlayOut) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  music.Open(WriteFile("tune.mid", TwoNoteMidi(1)));
  music.Play();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ui_.pending() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the track's end was never posted";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  music.Close();
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, std::vector<std::string>{"ended early"});
  EXPECT_EQ(ui_.pending(), 0u) << "closing a track that has ended is no further end";
}

TEST_F(SdlAudioLiveTest, TrackThatPlayedOutStartsAgainFromTheTop) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  music.Open(WriteFile("tune.mid", TwoNoteMidi(1)));
  music.Play();
  ASSERT_TRUE(ui_.RunNext());
  music.Play();
  EXPECT_TRUE(music.IsPlaying());
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, (std::vector<std::string>{"played out", "played out"}));
}

TEST_F(SdlAudioLiveTest, StoppedTrackReportsOnceAndNotAsPlayedOut) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  music.Open(WriteFile("long.mid", TwoNoteMidi(4)));
  music.Play();
  LetSoundRun(0.5);
  music.Stop();
  EXPECT_FALSE(music.IsPlaying());
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, std::vector<std::string>{"ended early"});

  // Well past where the track and its ringing would have ended: no second notice.
  LetSoundRun(8.0);
  music.Close();
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(SdlAudioLiveTest, ClosingOrReplacingAPlayingTrackReportsItsEnd) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  const std::string tune = WriteFile("long.mid", TwoNoteMidi(4));
  music.Open(tune);
  music.Play();
  music.Open(tune);  // replaces the playing track
  EXPECT_FALSE(music.IsPlaying());
  music.Play();
  music.Close();
  EXPECT_FALSE(music.IsPlaying());
  ASSERT_TRUE(ui_.RunNext());
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, (std::vector<std::string>{"ended early", "ended early"}));
  music.Close();
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(SdlAudioLiveTest, StoppedTrackCanPlayOnToItsEnd) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  music.Open(WriteFile("tune.mid", TwoNoteMidi(1)));
  music.Play();
  music.Stop();
  music.Play();
  EXPECT_TRUE(music.IsPlaying());
  ASSERT_TRUE(ui_.RunNext());
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, (std::vector<std::string>{"ended early", "played out"}));
}

struct BadMusicFile {
  const char* name;
  Bytes bytes;
};

class UnplayableMusic : public SdlAudioLiveTest,
                        public ::testing::WithParamInterface<BadMusicFile> {};

TEST_P(UnplayableMusic, FailsToOpenWithTheDriversText) {
  SdlMusicDevice& music = Music();
  const std::string path = WriteFile("bad.mid", GetParam().bytes);
  try {
    music.Open(path);
    FAIL() << "opened " << GetParam().name;
  } catch (const std::runtime_error& error) {
    EXPECT_STRNE(error.what(), "");
  }
  EXPECT_FALSE(music.IsPlaying());
  music.Play();  // nothing is open: nothing happens
  EXPECT_FALSE(music.IsPlaying());
}

Bytes Truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, UnplayableMusic,
    ::testing::Values(BadMusicFile{"garbage", Bytes(200, 0x5A)}, BadMusicFile{"empty", Bytes{}},
                      BadMusicFile{"cut_off_track", Truncated(TwoNoteMidi(1), 30)},
                      BadMusicFile{"header_only", Truncated(TwoNoteMidi(1), 14)}),
    [](const ::testing::TestParamInfo<BadMusicFile>& info) {
      return std::string(info.param.name);
    });

// The longest stretch of silence between the first and the last sound of `samples`, in frames.
std::size_t LongestSilenceBetweenSounds(const std::vector<int>& samples) {
  constexpr int kSilent = 64;  // about -54 dB: what is left of a note's release and reverb
  const auto loud = [](int sample) { return std::abs(sample) > kSilent; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  std::size_t longest = 0;
  std::size_t run = 0;
  for (auto it = first; it < last; ++it) {
    run = loud(*it) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// A short first track, then the next one as the music starts it when the notice comes: the
// listener hears no pause between them. The disk driver runs at the pace of a real device here,
// so the time the program takes to start the next track is heard as it would be.
TEST_F(SdlAudioLiveTest, NextTrackFollowsAShortTrackPromptly) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  audio_.reset();
  setenv("SDL_DISKAUDIODELAY", "23", 1);  // 1024 frames at 44100 Hz
  audio_.emplace();
  ASSERT_TRUE(audio_->is_open()) << audio_->open_error();
  SdlMusicDevice& music = Music();
  const std::string first = WriteFile("first.mid", TwoNoteMidi(1));
  const std::string next = WriteFile("next.mid", TwoNoteMidi(1));
  music.Open(first);
  music.Play();
  ASSERT_TRUE(ui_.RunNext()) << "no notice after the first track";
  ASSERT_EQ(notices_, std::vector<std::string>{"played out"});
  music.Close();
  music.Open(next);
  music.Rewind();
  music.Play();
  ASSERT_TRUE(ui_.RunNext()) << "no notice after the next track";
  LetSoundRun(0.5);

  const std::vector<int> output = CloseAndReadOutput();
  const auto gap_ms = static_cast<int>(LongestSilenceBetweenSounds(output) * 1000 / kOutputRate);
  RecordProperty("gap_ms", gap_ms);
  std::printf("silence between the tracks: %d ms\n", gap_ms);
  EXPECT_LT(gap_ms, 250);
}

class QuietAudioTest : public SdlAudioLiveTest {
 protected:
  static constexpr auto kQuiet = std::chrono::milliseconds(200);
  void SetUp() override {
    SdlAudioLiveTest::SetUp();
    audio_.reset();
    audio_.emplace(ui_.Poster(), kQuiet);
    ASSERT_TRUE(audio_->running());
  }
  // Runs posted work until `done` holds; false when the work ran out first.
  bool RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (!ui_.RunNext()) return false;
    }
    return true;
  }
  bool RunUntilClosed() {
    return RunUntil([this] { return !audio_->running(); });
  }
  bool RunUntilNotices(std::size_t count) {
    return RunUntil([this, count] { return notices_.size() >= count; });
  }
};

TEST_F(QuietAudioTest, DeviceClosesAfterAQuietSpellAndOpensForTheNextCue) {
  waves_ = std::make_unique<SdlWaveOutput>(*audio_);
  waves_->Play(ToneWave(0.3, 8000, kOutputRate, 2));
  ASSERT_TRUE(RunUntilClosed()) << "the device never closed";
  EXPECT_EQ(AudioThreads(), 0) << "silence still has a thread of its own";
  EXPECT_TRUE(audio_->is_open()) << "the machine still has its device";

  // The device's file starts afresh when it opens again: what it holds is the second cue.
  waves_->Play(ToneWave(0.3, 8000, kOutputRate, 2));
  EXPECT_TRUE(audio_->running());
  LetSoundRun(0.5);
  EXPECT_GT(Peak(CloseAndReadOutput()), 6000);
}

TEST_F(QuietAudioTest, SoundThatStartsWhileTheCloseIsQueuedKeepsTheDeviceOpen) {
  waves_ = std::make_unique<SdlWaveOutput>(*audio_);
  const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
  while (ui_.pending() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the device never asked to close";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  waves_->Play(ToneWave(2.0, 8000, kOutputRate, 2));
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_TRUE(audio_->running()) << "closed under a cue that had just started";
}

TEST_F(QuietAudioTest, MusicKeepsTheDeviceOpenUntilItHasRungOut) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  music.Open(WriteFile("tune.mid", TwoNoteMidi(1)));
  music.Play();
  const std::size_t started = FramesWritten();
  ASSERT_TRUE(RunUntilNotices(1));
  ASSERT_EQ(notices_, std::vector<std::string>{"played out"});
  // Two beats at 120 a minute: the device stayed open for the whole track.
  EXPECT_GE(FramesWritten() - started, static_cast<std::size_t>(kOutputRate * 9 / 10));
  EXPECT_TRUE(audio_->running());
  ASSERT_TRUE(RunUntilClosed()) << "the device never closed after the last note";

  // A stopped track is silent, so the device closes under it, and it plays on when asked.
  music.Open(WriteFile("long.mid", TwoNoteMidi(8)));
  music.Play();
  EXPECT_TRUE(audio_->running());
  music.Stop();
  ASSERT_TRUE(RunUntilNotices(2));
  EXPECT_EQ(notices_.back(), "ended early");
  ASSERT_TRUE(RunUntilClosed()) << "the device never closed under the stopped track";
  music.Play();
  EXPECT_TRUE(audio_->running());
  LetSoundRun(0.5);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_GT(Peak(CloseAndReadOutput()), 1000);
}

// Tracks of another game's Debian package, in the shapes music files take in the wild: plain,
// wrapped in a RIFF "RMID" file, and with bytes after the last track.
constexpr const char* kForeignMusicFolder = "/usr/share/planetblupi/music";

Bytes ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Bytes RiffWrapped(const Bytes& midi) {
  Bytes riff{'R', 'I', 'F', 'F'};
  const auto data_size = static_cast<std::uint32_t>(midi.size());
  PutLittleEndian(riff, 4 + 8 + data_size + (data_size & 1), 4);
  for (char c : std::string("RMIDdata")) riff.push_back(static_cast<std::uint8_t>(c));
  PutLittleEndian(riff, data_size, 4);
  riff.insert(riff.end(), midi.begin(), midi.end());
  if (data_size & 1) riff.push_back(0);
  return riff;
}

Bytes WithTrailingBytes(Bytes midi) {
  // What a download or a copy tool may leave behind: padding, then stray text.
  midi.insert(midi.end(), 100, 0);
  for (char c : std::string("\r\nEND OF FILE\x1a")) midi.push_back(static_cast<std::uint8_t>(c));
  return midi;
}

std::vector<fs::path> ForeignTracks() {
  std::vector<fs::path> tracks;
  std::error_code error;
  for (fs::directory_iterator it(kForeignMusicFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".mid") tracks.push_back(it->path());
  }
  std::sort(tracks.begin(), tracks.end());
  return tracks;
}

TEST_F(SdlAudioLiveTest, ForeignTracksOpenPlainRiffWrappedAndWithTrailingBytes) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  const std::vector<fs::path> tracks = ForeignTracks();
  if (tracks.empty()) GTEST_SKIP() << "no tracks in " << kForeignMusicFolder;
  SdlMusicDevice& music = Music();
  for (const fs::path& track : tracks) {
    const Bytes plain = ReadFile(track);
    for (const auto& [shape, bytes] :
         {std::pair{"plain", plain}, std::pair{"riff", RiffWrapped(plain)},
          std::pair{"trailing", WithTrailingBytes(plain)}}) {
      SCOPED_TRACE(track.filename().string() + " " + shape);
      EXPECT_NO_THROW(music.Open(WriteFile(std::string(shape) + ".mid", bytes)));
    }
  }
  music.Close();
}

// The synthesiser itself must play what the check lets through: a wrapped or padded track
// sounds, and goes on sounding, like the plain one.
TEST_F(SdlAudioLiveTest, ForeignTrackIsHeardWhenRiffWrappedOrPadded) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  const std::vector<fs::path> tracks = ForeignTracks();
  if (tracks.empty()) GTEST_SKIP() << "no tracks in " << kForeignMusicFolder;
  const Bytes plain = ReadFile(tracks.front());
  SdlMusicDevice& music = Music();
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const Bytes& bytes : {RiffWrapped(plain), WithTrailingBytes(plain)}) {
    music.Open(WriteFile("track.mid", bytes));
    const std::size_t start = FramesWritten();
    music.Play();
    LetSoundRun(3.0);
    spans.emplace_back(start, FramesWritten());
    EXPECT_TRUE(music.IsPlaying()) << "a minutes-long track ended at once";
    music.Close();
    LetSoundRun(0.5);
  }
  const std::vector<int> output = CloseAndReadOutput();
  for (const auto& [from, to] : spans) {
    // The second half of each span: well into the track, past any quiet opening.
    EXPECT_GT(Peak(output, (from + to) / 2, to), 1000) << "silent from frame " << from;
  }
}

TEST_F(SdlAudioLiveTest, MissingMusicFileFailsToOpen) {
  SdlMusicDevice& music = Music();
  EXPECT_THROW(music.Open((folder_ / "none.mid").string()), std::runtime_error);
}

TEST_F(SdlAudioLiveTest, MissingSoundFontFailsToOpenWithText) {
  const std::string missing = (folder_ / "no-such-font.sf2").string();
  SdlMusicDevice& music = Music(missing);
  try {
    music.Open(WriteFile("tune.mid", TwoNoteMidi(1)));
    FAIL() << "opened MIDI without a SoundFont";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
  }
}

TEST_F(SdlAudioLiveTest, OnlyOneMusicDeviceAtATime) {
  Music();
  EXPECT_THROW(SdlMusicDevice(*audio_, ui_.Poster()), std::logic_error);
  music_.reset();
  EXPECT_NO_THROW(Music());
}

TEST(SdlAudioWithoutDevice, GoesOnSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudio audio;
  EXPECT_FALSE(audio.is_open());
  EXPECT_NE(audio.open_error(), "");
  SdlWaveOutput waves(audio);
  EXPECT_NO_THROW(waves.Play(ToneWave(0.1, 8000, kOutputRate, 2)));
  EXPECT_NO_THROW(waves.Stop());
  UiQueue ui;
  SdlMusicDevice music(audio, ui.Poster());
  try {
    music.Open("/nowhere/tune.mid");
    FAIL() << "opened music without an audio device";
  } catch (const NoSoundDevice& error) {
    EXPECT_EQ(std::string(error.what()), audio.open_error());
  }
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_NO_THROW(music.Close());
}

}  // namespace
}  // namespace vonkel::platform

namespace vonkel::platform {
namespace {

TEST_F(SdlAudioLiveTest, MusicVolumeScalesTheTrackAndHoldsForTheNextOpen) {
  SKIP_WITHOUT_SOUND_FONT(QuickSoundFont());
  SdlMusicDevice& music = Music();
  const std::string tune = WriteFile("tune.mid", TwoNoteMidi(1));
  music.Open(tune);
  music.Play();
  ASSERT_TRUE(ui_.RunNext());
  const std::size_t loud_frames = FramesWritten();
  music.SetVolume(25);
  music.Open(tune);
  music.Play();
  ASSERT_TRUE(ui_.RunNext());
  const std::vector<int> output = CloseAndReadOutput();
  // What was mixed before the change but written after it lies within a block or two.
  const std::size_t quiet_from = loud_frames + 4096;
  ASSERT_GT(output.size(), quiet_from);
  const int loud = Peak(output, 0, loud_frames);
  const int quiet = Peak(output, quiet_from);
  ASSERT_GT(loud, 1000);
  EXPECT_GT(quiet, loud / 5);
  EXPECT_LT(quiet, loud * 3 / 10) << "a quarter of the loudness, give or take";
}

}  // namespace
}  // namespace vonkel::platform
