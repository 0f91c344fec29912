#pragma once
// The menu's background music: a fixed first track, then tracks picked at random from the
// music folder each time one plays to its end, held back while a child program runs.

#include <array>
#include <exception>
#include <random>
#include <string>

#include "platform/audio.h"

namespace vonkel::audio {

// What the music needs of the menu window.
class MusicHost {
 public:
  virtual ~MusicHost() = default;
  // A modal confirmation box (question icon, Yes and No); true for Yes.
  virtual bool AskConfirmation(const std::string& text) = 0;
  // A modal information box with an OK button.
  virtual void ShowInformation(const std::string& text) = 0;
  // Asks the menu window to close, which ends the program once the current handler is done.
  virtual void RequestClose() = 0;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly drawn whole number from 1 to n (n >= 1).
  virtual int Draw(int n) = 0;
  // Seeds the generator afresh from the clock.
  virtual void Reseed() = 0;
};

class ClockSeededRandom : public RandomSource {
 public:
  int Draw(int n) override;
  void Reseed() override;

 private:
  std::mt19937 engine_{std::random_device{}()};
};

inline constexpr const char* kFirstTrack = "vonkel.mid";
inline constexpr int kMusicListCapacity = 50;
inline constexpr const char* kMidiDriverFailureText =
    "The MCI driver for midi-files is not properly installed. Midi files are music files that "
    "are used for background music. Do you want to disable the music?";
inline constexpr const char* kMidiFilesRemovedText =
    "Please re-start this program. Midi-files have been removed.";
inline constexpr const char* kMidiFilesNotRemovedText =
    "The music files could not be removed. Ask the administrator to remove the Music folder.";

class BackgroundMusic {
 public:
  // `music_folder` ends with the path separator. All four references must outlive this object.
  BackgroundMusic(platform::MusicDevice& music, std::string music_folder, MusicHost& host,
                  RandomSource& random);
  BackgroundMusic(const BackgroundMusic&) = delete;
  BackgroundMusic& operator=(const BackgroundMusic&) = delete;

  // Starts "vonkel.mid" when it exists; offers to remove the music files only when that file
  // is not MIDI. When anything else keeps it from playing, it goes on silently.
  void StartFirstTrack();
  // Replaces the music by a track drawn at random, once at least two tracks are listed.
  void PlayRandomMusic();
  // The device's notice that a playback ended: a track that played out is followed by another.
  void TrackEnded(platform::TrackEnd end);
  // Before an activity program starts: stops the music and remembers to resume it.
  void PauseMusicForChild();
  // After a child program ended: a fresh random track when the music was held back.
  void ResumeMusicAfterChild();

  // True while no new track may start: during the first track's start, and from a child
  // program's start until ResumeMusicAfterChild.
  bool held_back() const { return held_back_; }
  // Report programs hold the music back this way without stopping the track.
  void HoldBack() { held_back_ = true; }

  int track_count() const { return track_count_; }
  bool tracks_listed() const { return tracks_listed_; }
  // Slot 1 to `track_count()`: the name (without folder) of a listed track.
  const std::string& listed_track(int slot) const { return tracks_.at(slot - 1); }

 private:
  void ListTracks();
  // True when no "*.mid" file is left afterwards.
  bool DeleteAllMidiFiles();
  // One line on stderr, the first time only: the menu goes on without music.
  void ReportNoSoundDevice(const std::exception& error);

  platform::MusicDevice& music_;
  const std::string music_folder_;
  MusicHost& host_;
  RandomSource& random_;

  std::string listed_folder_;  // the music folder as found when the tracks were listed
  std::array<std::string, kMusicListCapacity> tracks_;  // the first track_count_ are listed
  int track_count_ = 0;
  bool tracks_listed_ = false;
  bool held_back_ = false;
  bool told_no_sound_device_ = false;
};

}  // namespace vonkel::audio
