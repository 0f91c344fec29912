/*
 * Exercises the Win32 wave output and the MCI music device with sound files built in memory or
 * written to the temporary folder. The wave tests follow ownership: a weak pointer shows whether
 * the output still holds a cue. The music tests collect the jobs the device posts and run them by
 * hand, so a notice about the end of a track is counted only after the queue has been run. Tests
 * that need a working device are skipped where the system has none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/win32/win32_mci_music_device.h"
#include "platform/win32/win32_wave_output.h"
#include "platform/win32/windows_headers.h"
#include "windows/child_roles.h"

namespace vonkel::platform {
namespace {

// Lowest byte first: 8000 (0x1F40) in four bytes becomes 40 1F 00 00.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A RIFF WAVE file of `samples` silent 8-bit mono samples at 8000 Hz.
std::shared_ptr<const std::vector<std::uint8_t>> SilentWave(std::uint32_t samples) {
  std::vector<std::uint8_t> bytes;
  // Copies exactly four characters, leaving out the terminating zero.
  auto text = [&bytes](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
  text("RIFF");
  // The RIFF size counts everything after itself: 4 bytes for WAVE, 24 for the format chunk and 8
  // for the data chunk's header make 36, plus the samples. 8000 samples give 8036.
  PutLittleEndian(bytes, 36 + samples, 4);
  text("WAVE");
  text("fmt ");
  PutLittleEndian(bytes, 16, 4);
  PutLittleEndian(bytes, 1, 2);     // PCM
  PutLittleEndian(bytes, 1, 2);     // mono
  PutLittleEndian(bytes, 8000, 4);  // samples per second
  PutLittleEndian(bytes, 8000, 4);  // bytes per second
  PutLittleEndian(bytes, 1, 2);     // block size
  PutLittleEndian(bytes, 8, 2);     // bits per sample
  text("data");
  PutLittleEndian(bytes, samples, 4);
  // Eight-bit PCM is unsigned, so silence is the midpoint 0x80, not zero.
  bytes.insert(bytes.end(), samples, 0x80);
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

TEST(Win32WaveOutputTest, TheSoundingCueIsKeptUntilStopped) {
  Win32WaveOutput output;
  auto wave = SilentWave(8000);  // one second
  std::weak_ptr<const std::vector<std::uint8_t>> held = wave;
  // The test gives up its only reference here. From now on the weak pointer stays alive only while
  // the output keeps the bytes.
  output.Play(std::move(wave));
  if (held.expired()) GTEST_SKIP() << "no wave output device: the system refused to play";
  output.Stop();
  EXPECT_TRUE(held.expired());
}

TEST(Win32WaveOutputTest, ANewCueReplacesTheOldOne) {
  Win32WaveOutput output;
  auto first = SilentWave(8000);
  std::weak_ptr<const std::vector<std::uint8_t>> first_held = first;
  output.Play(std::move(first));
  if (first_held.expired()) GTEST_SKIP() << "no wave output device: the system refused to play";
  auto second = SilentWave(4000);
  std::weak_ptr<const std::vector<std::uint8_t>> second_held = second;
  output.Play(std::move(second));
  // The first cue must be released as soon as the second is played, without a Stop in between.
  EXPECT_TRUE(first_held.expired());
  EXPECT_FALSE(second_held.expired());
}

TEST(Win32WaveOutputTest, BytesThatAreNoSoundRaiseNothing) {
  Win32WaveOutput output;
  EXPECT_NO_THROW(output.Play(std::make_shared<const std::vector<std::uint8_t>>(100, 0x55)));
  EXPECT_NO_THROW(output.Play(nullptr));
  EXPECT_NO_THROW(output.Stop());
}

// A MIDI file of one track holding a single short note.
std::string WriteMidiFile() {
  // The three events take four bytes each. The note is released after 0x60 = 96 ticks, one quarter
  // note at this file's division.
  const std::uint8_t bytes[] = {
      'M',  'T',  'h', 'd', 0,    0,    0,  6,  0,    0,    0,    1,   0, 96,  // format 0, 96 ticks
      'M',  'T',  'r', 'k', 0,    0,    0,  12,                                // 12 bytes of events
      0x00, 0x90, 60,  64,  0x60, 0x80, 60, 0,  0x00, 0xFF, 0x2F, 0x00};       // on, off, end
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + testing::UniqueName("vonkel-tune") + ".mid";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the path is handed on.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return path;
}

class Win32MciMusicDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.on_track_end = [this](TrackEnd end) {
      ++notices_;
      ends_.push_back(end);
    };
    // Skipping in SetUp keeps the test body from running, while TearDown still deletes the file.
    try {
      device_.Open(path_);
    } catch (const std::runtime_error& error) {
      EXPECT_STRNE(error.what(), "");
      GTEST_SKIP() << "no MIDI sequencer: " << error.what();
    }
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }

  // Runs what the device handed to the user-interface thread.
  void RunPosted() {
    // The jobs are moved out first, so one that posts another does not change the vector being
    // walked; the new job waits for the next call.
    auto work = std::move(posted_);
    posted_.clear();
    for (auto& job : work) job();
  }

  // Declared before the device, whose callback appends to it, so it is there first and destroyed
  // last.
  std::vector<std::function<void()>> posted_;
  Win32MciMusicDevice device_{[this](std::function<void()> job) { posted_.push_back(job); }};
  std::string path_ = WriteMidiFile();
  int notices_ = 0;
  std::vector<TrackEnd> ends_;
};

// Wine's sequencer plays nothing without a MIDI device and never reports a natural end, so
// the end of a track that plays out is not checked here.
TEST_F(Win32MciMusicDeviceTest, StopEndsThePlaybackWithOneNotice) {
  device_.Play();
  EXPECT_TRUE(device_.IsPlaying());
  device_.Stop();
  // The second Stop finds nothing playing and must not add a notice.
  device_.Stop();
  EXPECT_FALSE(device_.IsPlaying());
  RunPosted();
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(ends_, std::vector<TrackEnd>{TrackEnd::kStopped});  // stopped is not played out
}

TEST_F(Win32MciMusicDeviceTest, CloseAndReopenEachEndThePlayback) {
  device_.Play();
  // Opening over a playing track ends that playback with a stopped notice. The Close further down
  // accounts for the second one.
  device_.Open(path_);  // replaces the playing track
  EXPECT_FALSE(device_.IsPlaying());
  device_.Play();
  device_.Close();
  device_.Close();
  RunPosted();
  EXPECT_EQ(notices_, 2);
  EXPECT_EQ(ends_, (std::vector<TrackEnd>{TrackEnd::kStopped, TrackEnd::kStopped}));
  device_.Play();  // nothing open
  EXPECT_FALSE(device_.IsPlaying());
}

TEST_F(Win32MciMusicDeviceTest, RewindKeepsAPlaybackGoingWithoutANotice) {
  device_.Play();
  device_.Rewind();
  EXPECT_TRUE(device_.IsPlaying());
  // Run before counting, as a notice still in the queue would otherwise go unseen.
  RunPosted();
  EXPECT_EQ(notices_, 0);
  device_.Stop();
  RunPosted();
  EXPECT_EQ(notices_, 1);
}

TEST_F(Win32MciMusicDeviceTest, NoticeOfADeviceThatIsGoneIsDropped) {
  int late_notices = 0;
  // Lives outside the block so that the posted job outlasts the device.
  std::vector<std::function<void()>> posted;
  {
    Win32MciMusicDevice device([&posted](std::function<void()> job) { posted.push_back(job); });
    device.on_track_end = [&late_notices](TrackEnd) { ++late_notices; };
    device_.Close();  // one file is open once per process
    device.Open(path_);
    device.Play();
    device.Stop();
  }
  // Proves that a notice was queued, so the zero below comes from the job finding its device gone
  // and not from an empty queue.
  ASSERT_EQ(posted.size(), 1u);
  posted[0]();
  EXPECT_EQ(late_notices, 0);
}

TEST(Win32MciMusicDeviceOpenTest, MissingFileIsRefusedWithTheDriversText) {
  std::vector<std::function<void()>> posted;
  Win32MciMusicDevice device([&posted](std::function<void()> job) { posted.push_back(job); });
  try {
    device.Open("C:\\nowhere\\missing.mid");
    FAIL() << "a missing file was opened";
  } catch (const std::runtime_error& error) {
    EXPECT_STRNE(error.what(), "");
  }
  EXPECT_FALSE(device.IsPlaying());
}

}  // namespace
}  // namespace vonkel::platform
