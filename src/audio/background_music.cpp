#include "audio/background_music.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/file_names.h"
#include "platform/hidden_file.h"

namespace vonkel::audio {
namespace fs = std::filesystem;
namespace {

// "*.mid" as the package's file systems match it: the extension in any letter case.
bool MatchesMidPattern(const std::string& name) {
  constexpr std::string_view kExtension = ".mid";
  return name.size() >= kExtension.size() &&
         app::AsciiLower(std::string_view(name).substr(name.size() - kExtension.size())) ==
             kExtension;
}

// Names of the folder's entries matching "*.mid", in the order the file system lists them.
std::vector<fs::directory_entry> MidEntries(const std::string& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(app::ResolveCase(folder), error), end; !error && it != end;
       it.increment(error)) {
    if (MatchesMidPattern(it->path().filename().string())) entries.push_back(*it);
  }
  return entries;
}

}  // namespace

int ClockSeededRandom::Draw(int n) {
  return std::uniform_int_distribution<int>(1, n)(engine_);
}

void ClockSeededRandom::Reseed() {
  engine_.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
}

BackgroundMusic::BackgroundMusic(platform::MusicDevice& music, std::string music_folder,
                                 MusicHost& host, RandomSource& random)
    : music_(music), music_folder_(std::move(music_folder)), host_(host), random_(random) {}

void BackgroundMusic::StartFirstTrack() {
  const std::string first_track = music_folder_ + kFirstTrack;
  if (app::FileExists(first_track)) {
    musicresume_ = true;
    try {
      music_.Open(app::ResolveCase(first_track));
      music_.Play();
    } catch (const platform::NoSoundDevice& error) {
      // Nothing could sound on this machine: the music files are not to blame, so none is
      // offered for removal.
      ReportNoSoundDevice(error);
    } catch (const std::exception&) {
      if (host_.AskConfirmation(kMidiDriverFailureText)) {
        const bool all_removed = DeleteAllMidiFiles();
        host_.ShowInformation(all_removed ? kMidiFilesRemovedText : kMidiFilesNotRemovedText);
        host_.RequestClose();
      }
    }
  }
  musiccount_ = 0;
  musiclisted_ = false;
  musicresume_ = false;
}

void BackgroundMusic::PlayRandomMusic() {
  if (musicresume_) return;
  if (!musiclisted_) {
    ListTracks();
    musiclisted_ = true;
  }
  random_.Reseed();
  if (musiccount_ < 2) return;

  if (music_.IsPlaying()) music_.Stop();
  music_.Close();
  const int slot = std::clamp(random_.Draw(musiccount_), 1, musiccount_);
  const std::string track = music_folder_ + musiclist(slot);
  try {
    music_.Open(app::ResolveCase(track));
    music_.Rewind();
    music_.Play();
  } catch (const platform::NoSoundDevice& error) {
    ReportNoSoundDevice(error);
    music_.Close();
  } catch (const std::exception& error) {
    // Called from notices and child-program handlers, which must go on: report and stay silent.
    std::cerr << "Cannot play music file " << track << ": " << error.what() << '\n';
    music_.Close();
  }
}

void BackgroundMusic::musicNotify() {
  // Only a track that played out moves on; a stop, or a late notice of an earlier track, not.
  if (music_.Position() == music_.Length()) PlayRandomMusic();
}

void BackgroundMusic::PauseMusicForChild() {
  if (musiccount_ >= 2 && music_.IsPlaying()) {
    musicresume_ = true;
    music_.Stop();
  }
}

void BackgroundMusic::ResumeMusicAfterChild() {
  if (!musicresume_) return;
  musicresume_ = false;
  PlayRandomMusic();
}

void BackgroundMusic::ListTracks() {
  musiccount_ = 0;
  for (const fs::directory_entry& entry : MidEntries(music_folder_)) {
    if (musiccount_ == kMusicListCapacity) break;
    const std::string name = entry.path().filename().string();
    std::error_code error;
    if (!entry.is_regular_file(error) || platform::IsHiddenFile(entry.path())) continue;
    musiclist_[musiccount_] = name;
    ++musiccount_;
  }
}

bool BackgroundMusic::DeleteAllMidiFiles() {
  // Hidden and read-only files go too; a folder named like a track stays, as does anything the
  // system refuses to delete.
  for (const fs::directory_entry& entry : MidEntries(music_folder_)) {
    std::error_code error;
    if (entry.is_directory(error)) continue;
    fs::remove(entry.path(), error);
  }
  // Listed again rather than trusting each removal's result: a read-only folder, or a file
  // that a removal reported gone but is still there, must not be called removed.
  for (const fs::directory_entry& entry : MidEntries(music_folder_)) {
    std::error_code error;
    if (!entry.is_directory(error)) return false;
  }
  return true;
}

void BackgroundMusic::ReportNoSoundDevice(const std::exception& error) {
  if (told_no_sound_device_) return;
  told_no_sound_device_ = true;
  std::cerr << "No sound device, the music stays off: " << error.what() << '\n';
}

}  // namespace vonkel::audio
