#pragma once
// MIDI music synthesised by FluidSynth and played on the shared SDL audio device.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl/rendered_track_cache.h"
#include "platform/sdl/sdl_audio.h"

struct _fluid_player_t;

namespace vonkel::platform {

class MusicSynthesiser;
class RenderedTrackStream;

// The small General MIDI soundfont Debian installs with FluidSynth (package timgm6mb-soundfont),
// named explicitly: the system-wide default may point at a 148 MB font when another package is
// installed, which costs a second at start-up and a lot of memory for the same tunes.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A MIDI file read for playing: its plain MIDI data, and the frames it plays (-1 when its length
// cannot be told).
struct MidiTrack {
  std::vector<std::uint8_t> data;
  std::int64_t frames;
};
// Throws std::runtime_error saying why when the file cannot be read or is not complete MIDI.
MidiTrack ReadMidiTrack(const std::string& path);

// One synthesiser for the whole run, made when the first track opens that has not been rendered
// ahead: its SoundFont is read once, and the next track starts as soon as the one before has
// played out. Each track starts from the synthesiser's initial state, as on a synthesiser of its
// own. With a cache of rendered tracks, a track found there plays from its file, and one that is
// not is synthesised as it sounds and rendered meanwhile: once its rendering is ready, the
// track goes on from the file, a second after the point it has reached. Only one music device may
// play on an SdlAudio at a time: a second throws std::logic_error.
//
// A notice tells of a track that played out only when that track is still the open one, played
// from the top no further, when the notice is delivered.
//
// A track's end is told when the device has played the track's own length (from its ticks and
// tempo): the synthesiser itself reports the end only seconds later, after its notes have faded
// completely, which would leave the music silent. Its last notes ring on until the next track
// starts.
class SdlMusicDevice final : public MusicDevice, private MusicRenderer {
 public:
  // Notices go through `post_to_ui`, which is also called on the audio thread with the audio
  // device locked: it must only queue the work.
  // The cache, when given, must outlive the device.
  SdlMusicDevice(SdlAudio& audio, PostToUi post_to_ui, std::string sound_font = kDefaultSoundFont,
                 RenderedTrackCache* rendered_tracks = nullptr);
  ~SdlMusicDevice() override;
  SdlMusicDevice(const SdlMusicDevice&) = delete;
  SdlMusicDevice& operator=(const SdlMusicDevice&) = delete;

  void Open(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void Rewind() override;
  bool IsPlaying() const override { return active_playback_.load() != 0; }
  void SetVolume(int percent) override;

 private:
  bool Render(std::int16_t* block, int frames) override;
  // With the audio device locked: the open track from its first note, as `playback`.
  void StartFromTop(std::uint64_t playback);
  // With the audio device locked: silence at once, and no track loaded in the sequencer. A
  // rendered track's reader is kept aside, to be let go once the device is unlocked.
  void Halt();
  void PostNotice(std::uint64_t playback, TrackEnd end);
  // The open track's rendering is ready: the synthesiser hands over to it, if it still plays.
  void TakeRendering(std::uint64_t opening);
  // On the audio thread: where a handover is due, the live sound ends and the rendering
  // takes over. Returns the frames of `block` the synthesiser is to fill.
  int LiveFramesBeforeHandover(int frames) const;
  // On the audio thread: fills `block` from the rendering, silence where the reader lags
  // behind; returns the frames taken from it.
  int TakeRendered(std::int16_t* block, int frames);
  void HandOverToRendering();

  SdlAudio& audio_;
  PostToUi post_to_ui_;
  const std::string sound_font_;
  RenderedTrackCache* const rendered_tracks_;
  std::unique_ptr<MusicSynthesiser> synthesiser_;

  // The open track, played from memory (the package's storage is not read again), or from its
  // rendering when there is one.
  bool open_ = false;
  std::uint64_t opening_ = 0;  // counts the opens, to tell a late rendering from a current one
  std::vector<std::uint8_t> music_data_;
  std::shared_ptr<const RenderedTrackFile> rendered_;
  // Frames the open track plays before its end is told; -1 when unknown (the sequencer's own
  // end tells it then).
  std::int64_t track_frames_ = -1;
  bool paused_ = false;  // stopped part-way: Play goes on from there

  // Used by the audio thread, changed only with the device locked.
  _fluid_player_t* player_ = nullptr;            // the sequencer of the track that sounds
  std::unique_ptr<RenderedTrackStream> stream_;  // or the reader of its rendering
  bool sounding_ = false;  // false while paused or silent: nothing is rendered
  std::int64_t frames_left_ = -1;
  std::int64_t live_position_ = 0;  // frames synthesised since the track started
  // A reader of the rendering that takes over from the synthesiser at `handover_at_`.
  std::unique_ptr<RenderedTrackStream> next_stream_;
  std::int64_t handover_at_ = 0;
  // Only on this thread: a reader taken out under the lock, let go after it.
  std::unique_ptr<RenderedTrackStream> retired_stream_;

  // Read by the audio thread for every block.
  std::atomic<int> volume_percent_{100};

  // The playback under way (0: none). Whoever takes it, the audio thread at the track's end or
  // a stop or close on this thread, reports its end, so each end is reported exactly once.
  std::atomic<std::uint64_t> active_playback_{0};
  std::uint64_t next_playback_ = 1;
  // The playback the open file last started; a notice of any other is a late one.
  std::uint64_t last_playback_ = 0;

  // Queued notices of a device that is gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vonkel::platform
