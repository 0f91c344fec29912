/*
 * Plays no sound: it keeps the state of a wave output and a music device in memory and queues work
 * for the user-interface thread. On the music device, each path that ends a playing track clears
 * the playing flag and posts one notice through PostNotice. The notice is a closure handed to the
 * poster given at construction. With a FakeUiQueue behind that poster it runs only in RunAll, so
 * the device may have changed between posting and delivery.
 */
#include "support/doubles/fake_audio.h"

#include <stdexcept>
#include <utility>

#include "platform/midi_file.h"
#include "platform/package_file.h"

namespace vonkel::platform {

PostToUi FakeUiQueue::Poster() {
  // The returned function holds a pointer to this queue, so the queue must outlive everyone who
  // posts through it.
  return [this](std::function<void()> work) { work_.push_back(std::move(work)); };
}

int FakeUiQueue::RunAll() {
  int ran = 0;
  while (!work_.empty() && ran < kRunLimit) {
    // Taken off the queue before it runs, because the work may post more or call RunAll itself.
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    work();
    ++ran;
  }
  return ran;
}

void FakeWaveOutput::Play(Sound wave_file) {
  if (sounding_) ++cut_count_;
  plays_.push_back(wave_file);
  sounding_ = std::move(wave_file);
}

void FakeWaveOutput::Stop() {
  if (sounding_) ++cut_count_;
  ++stop_count_;
  sounding_.reset();
}

FakeMusicDevice::FakeMusicDevice(PostToUi post_to_ui) : post_to_ui_(std::move(post_to_ui)) {}

void FakeMusicDevice::FailToOpen(const std::string& path, const std::string& error_text,
                                 OpenFailure failure) {
  open_failures_[path] = {error_text, failure == OpenFailure::kDamagedFile};
}

void FakeMusicDevice::FinishTrack() {
  if (!playing_) return;
  playing_ = false;
  // Set before posting, since the notice compares the position with kTrackLength again on
  // delivery.
  position_ = kTrackLength;
  PostNotice(TrackEnd::kPlayedOut);
}

void FakeMusicDevice::FailTrack() {
  if (!playing_) return;
  playing_ = false;
  PostNotice(TrackEnd::kFailed);
}

void FakeMusicDevice::Open(const std::string& path) {
  calls_.push_back("Open " + path);
  // The old track is closed before any failure can throw, so a failed Open leaves no file open and
  // its stopped notice still goes out.
  CloseFile();
  if (no_device_text_) throw NoSoundDevice(*no_device_text_);
  if (auto failure = open_failures_.find(path); failure != open_failures_.end()) {
    if (failure->second.damaged_file) throw DamagedMusicFile(failure->second.text);
    throw std::runtime_error(failure->second.text);
  }
  if (checks_files_) {
    const PackageFile file = ReadPackageFile(path, kSoundFileLimit);
    if (!file.read()) throw std::runtime_error("Cannot open " + path + ": " + file.reason);
    if (!PlayableMidiData(file.bytes)) {
      throw DamagedMusicFile("Not a complete MIDI file: " + path);
    }
  }
  open_file_ = path;
  position_ = 0;
}

void FakeMusicDevice::Play() {
  calls_.push_back("Play");
  if (open_file_.empty() || playing_) return;
  if (position_ == kTrackLength) position_ = 0;  // played out: starts again from the top
  playing_ = true;
}

void FakeMusicDevice::Stop() {
  calls_.push_back("Stop");
  if (!playing_) return;
  playing_ = false;
  PostNotice(TrackEnd::kStopped);
}

void FakeMusicDevice::Close() {
  calls_.push_back("Close");
  CloseFile();
}

void FakeMusicDevice::CloseFile() {
  if (playing_) {
    playing_ = false;
    PostNotice(TrackEnd::kStopped);
  }
  open_file_.clear();
  position_ = 0;
}

void FakeMusicDevice::Rewind() {
  calls_.push_back("Rewind");
  if (!open_file_.empty()) position_ = 0;
}

void FakeMusicDevice::PostNotice(TrackEnd end) {
  ++notices_posted_;
  post_to_ui_([this, alive = std::weak_ptr<bool>(alive_), end] {
    if (alive.expired() || !on_track_end) return;
    // As the real devices: a track closed, replaced or rewound since did not play out.
    const bool still_played_out = position_ == kTrackLength;
    // FinishTrack leaves the position at 1000; if Rewind sets it to 0 before delivery, the handler
    // gets kStopped instead of kPlayedOut.
    on_track_end(end == TrackEnd::kPlayedOut && !still_played_out ? TrackEnd::kStopped : end);
  });
}

}  // namespace vonkel::platform
