#include "audio/background_music.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "platform/package_path.h"

namespace vonkel::audio {
namespace {

// "*.mid" as the package's file systems match it: the extension in any letter case.
bool MatchesMidPattern(const std::string& name) {
  constexpr std::string_view kExtension = ".mid";
  return name.size() >= kExtension.size() &&
         platform::AsciiLower(std::string_view(name).substr(name.size() - kExtension.size())) ==
             kExtension;
}

// The listed entries matching "*.mid", in the order the file system lists them.
std::vector<platform::FolderEntry> MidEntries(const platform::FolderListing& listing) {
  std::vector<platform::FolderEntry> entries;
  for (const platform::FolderEntry& entry : listing.entries) {
    if (MatchesMidPattern(entry.name)) entries.push_back(entry);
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
  if (const std::optional<std::string> found = platform::FindPackageFile(first_track)) {
    held_back_ = true;
    try {
      music_.Open(*found);
      music_.Play();
    } catch (const platform::NoSoundDevice& error) {
      // Nothing could sound on this machine: the music files are not to blame, so none is
      // offered for removal.
      ReportNoSoundDevice(error);
    } catch (const platform::DamagedMusicFile&) {
      if (host_.AskConfirmation(kMidiDriverFailureText)) {
        const bool all_removed = DeleteAllMidiFiles();
        host_.ShowInformation(all_removed ? kMidiFilesRemovedText : kMidiFilesNotRemovedText);
        host_.RequestClose();
      }
    } catch (const std::exception& error) {
      // A synthesiser without its SoundFont, a file too large or a share that stalls: the
      // files may be sound, so the menu goes on without music and keeps them.
      std::cerr << "The music stays off: " << error.what() << '\n';
    }
  }
  track_count_ = 0;
  tracks_listed_ = false;
  held_back_ = false;
}

void BackgroundMusic::PlayRandomMusic() {
  if (held_back_) return;
  if (!tracks_listed_) {
    ListTracks();
    tracks_listed_ = true;
  }
  random_.Reseed();
  if (track_count_ < 2) return;

  if (music_.IsPlaying()) music_.Stop();
  music_.Close();
  const int slot = std::clamp(random_.Draw(track_count_), 1, track_count_);
  const std::string track = music_folder_ + listed_track(slot);
  try {
    // The list's names were read from the folder found then: no second look-up.
    music_.Open(listed_folder_ + listed_track(slot));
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

void BackgroundMusic::TrackEnded(platform::TrackEnd end) {
  // Only a track that played out moves on; a stop, a failure, or a late notice of an earlier
  // track, not.
  if (end == platform::TrackEnd::kPlayedOut) PlayRandomMusic();
}

void BackgroundMusic::PauseMusicForChild() {
  if (track_count_ >= 2 && music_.IsPlaying()) {
    held_back_ = true;
    music_.Stop();
  }
}

void BackgroundMusic::ResumeMusicAfterChild() {
  if (!held_back_) return;
  held_back_ = false;
  PlayRandomMusic();
}

void BackgroundMusic::ListTracks() {
  track_count_ = 0;
  // A folder that cannot be listed in time (stalled storage) has no tracks.
  const std::optional<platform::FolderListing> listing = platform::ListPackageFolder(music_folder_);
  if (!listing) return;
  listed_folder_ = listing->folder;
  for (const platform::FolderEntry& entry : MidEntries(*listing)) {
    if (track_count_ == kMusicListCapacity) break;
    if (!entry.ordinary_file || entry.hidden) continue;
    tracks_[track_count_] = entry.name;
    ++track_count_;
  }
}

bool BackgroundMusic::DeleteAllMidiFiles() {
  // Hidden and read-only files go too; a folder named like a track stays, as does anything the
  // system refuses to delete.
  // A folder that does not answer in time keeps its files as far as anyone can tell.
  const std::optional<platform::FolderListing> listing = platform::ListPackageFolder(music_folder_);
  if (!listing) return false;
  std::vector<std::string> paths;
  for (const platform::FolderEntry& entry : MidEntries(*listing)) {
    if (!entry.folder) paths.push_back(listing->folder + entry.name);
  }
  if (!platform::RemovePackageFiles(std::move(paths))) return false;
  // Listed again rather than trusting each removal's result: a read-only folder, or a file
  // that a removal reported gone but is still there, must not be called removed.
  const std::optional<platform::FolderListing> left = platform::ListPackageFolder(music_folder_);
  if (!left) return false;
  for (const platform::FolderEntry& entry : MidEntries(*left)) {
    if (!entry.folder) return false;
  }
  return true;
}

void BackgroundMusic::ReportNoSoundDevice(const std::exception& error) {
  if (told_no_sound_device_) return;
  told_no_sound_device_ = true;
  std::cerr << "No sound device, the music stays off: " << error.what() << '\n';
}

}  // namespace vonkel::audio
