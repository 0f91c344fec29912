#pragma once
// Stand-ins for the sound output and the MIDI device: they record what the program asks of
// them and let a test decide when a sound or a track ends.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace vonkel::platform {

// Work posted to the user-interface thread, run only when the test says so, so that late
// notices can be arranged on purpose.
class FakeUiQueue {
 public:
  PostToUi Poster();
  // Runs the waiting work in order, including work posted while it runs; returns how much ran.
  // Gives up after kRunLimit pieces, so that work that keeps posting more ends a test instead
  // of hanging it; the rest stays pending.
  int RunAll();
  static constexpr int kRunLimit = 1000;
  std::size_t pending() const { return work_.size(); }

 private:
  std::deque<std::function<void()>> work_;
};

class FakeWaveOutput : public WaveOutput {
 public:
  using Sound = std::shared_ptr<const std::vector<std::uint8_t>>;

  void Play(Sound wave_file) override;
  void Stop() override;

  // The cue sounding now, or null.
  const Sound& sounding() const { return sounding_; }
  // The sounding cue plays out on its own.
  void FinishSound() { sounding_.reset(); }

  // Every cue handed to Play, in order.
  const std::vector<Sound>& plays() const { return plays_; }
  int stop_count() const { return stop_count_; }
  // Cues that were still sounding when something cut them off (a play, or a stop).
  int cut_count() const { return cut_count_; }

 private:
  Sound sounding_;
  std::vector<Sound> plays_;
  int stop_count_ = 0;
  int cut_count_ = 0;
};

class FakeMusicDevice : public MusicDevice {
 public:
  // Every track lasts this long, in the fake's unit.
  static constexpr std::int64_t kTrackLength = 1000;

  // Notices are handed to `post_to_ui`, as the real device hands them to the window thread.
  explicit FakeMusicDevice(PostToUi post_to_ui);

  enum class OpenFailure {
    kSynthesiser,  // the synthesiser's own trouble (no SoundFont, a file it cannot read)
    kDamagedFile,  // the file is not MIDI
  };
  // Opening `path` (as passed to Open) fails from now on with `error_text`.
  void FailToOpen(const std::string& path, const std::string& error_text,
                  OpenFailure failure = OpenFailure::kSynthesiser);
  // From now on every Open fails with NoSoundDevice carrying `error_text`, as on a machine
  // without a sound card.
  void LoseSoundDevice(const std::string& error_text) { no_device_text_ = error_text; }
  // From now on Open reads the file and refuses one that is missing or not a complete MIDI
  // file, as a real device does.
  void CheckFilesOnOpen() { checks_files_ = true; }
  // The playing track reaches its end and a notice that it played out is posted.
  void FinishTrack();
  // The playing track stops because the device cannot go on: a notice of the failure is posted.
  void FailTrack();

  void Open(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void Rewind() override;
  bool IsPlaying() const override { return playing_; }
  void SetVolume(int percent) override { volume_ = percent; }

  // The calls made, in order: "Open <path>", "Play", "Stop", "Close", "Rewind".
  const std::vector<std::string>& calls() const { return calls_; }
  // The volume last set, in per cent.
  int volume() const { return volume_; }
  // The file open now; empty when none is.
  const std::string& open_file() const { return open_file_; }
  // Notices posted so far (whether or not they have been delivered yet).
  int notices_posted() const { return notices_posted_; }

 private:
  void CloseFile();
  void PostNotice(TrackEnd end);

  PostToUi post_to_ui_;
  struct Failure {
    std::string text;
    bool damaged_file = false;
  };
  std::map<std::string, Failure> open_failures_;
  bool checks_files_ = false;
  std::optional<std::string> no_device_text_;
  std::vector<std::string> calls_;
  std::string open_file_;
  bool playing_ = false;
  int volume_ = 100;
  std::int64_t position_ = 0;  // kTrackLength once the track has played out
  int notices_posted_ = 0;
  // Posted notices still waiting must not reach a device that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vonkel::platform
