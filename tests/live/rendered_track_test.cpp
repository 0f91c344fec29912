// Tracks rendered ahead into the cache folder: they sound as the synthesiser does, take over
// from it seamlessly, and the cache keeps within its bounds and never plays a damaged file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "live/support/sound_output_test.h"
#include "platform/sdl/rendered_track_cache.h"

namespace vonkel::platform {
namespace {

constexpr auto kRenderingLimit = std::chrono::seconds(60);

// The length of TwoNoteMidi(beats): two notes of `beats` beats at 120 beats a minute.
std::int64_t TrackFrames(int beats) {
  return std::int64_t{beats} * kOutputRate;
}

// The files in `folder`; only the finished renderings when `extension` is given.
std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension = "") {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (extension.empty() || it->path().extension() == extension) files.push_back(it->path());
  }
  return files;
}

// The left channel of a rendered track's samples.
std::vector<int> RenderedLeftChannel(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(RenderedTrackFile::kDataOffset);
  Bytes raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int> left;
  for (std::size_t i = 0; i + kBytesPerFrame <= raw.size(); i += kBytesPerFrame) {
    left.push_back(static_cast<std::int16_t>(raw[i] | (raw[i + 1] << 8)));
  }
  return left;
}

// Overwrites every sample of a rendered track with `value`, leaving its header as it was.
void FillRendering(const fs::path& file, std::int16_t value) {
  const auto bytes = fs::file_size(file) - RenderedTrackFile::kDataOffset;
  std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t), value);
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(RenderedTrackFile::kDataOffset);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(bytes));
}

// Where `part` lies in `whole` (searching the first `search` positions), matched within
// `tolerance` per sample: FluidSynth dithers each sample by one step.
std::optional<std::size_t> FindWithin(const std::vector<int>& whole, const std::vector<int>& part,
                                      std::size_t search, int tolerance) {
  for (std::size_t at = 0; at < search && at + part.size() <= whole.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < part.size() && same; ++i) {
      same = std::abs(whole[at + i] - part[i]) <= tolerance;
    }
    if (same) return at;
  }
  return std::nullopt;
}

class RenderedTrackTest : public SdlAudioLiveTest {
 protected:
  void SetUp() override {
    SdlAudioLiveTest::SetUp();
    if (!fs::exists(QuickSoundFont())) GTEST_SKIP() << "no SoundFont to render with";
    cache_folder_ = folder_ / "cache" / "music";
    cache_.emplace(cache_folder_.string(), QuickSoundFont());
  }
  void TearDown() override {
    music_.reset();
    cache_.reset();
    SdlAudioLiveTest::TearDown();
  }
  SdlMusicDevice& CachedMusic() { return Music(QuickSoundFont(), &*cache_); }
  // Renders the track and returns its file.
  fs::path Rendered(const Bytes& midi, std::int64_t frames) {
    cache_->RenderAhead(midi, frames);
    EXPECT_TRUE(cache_->WaitUntilIdle(kRenderingLimit)) << "the rendering never ended";
    const std::vector<fs::path> files = FilesIn(cache_folder_, ".pcm");
    EXPECT_FALSE(files.empty());
    // The newest, when others were rendered before.
    return files.empty()
               ? fs::path()
               : *std::max_element(files.begin(), files.end(),
                                   [](const fs::path& a, const fs::path& b) {
                                     return fs::last_write_time(a) < fs::last_write_time(b);
                                   });
  }

  fs::path cache_folder_;
  std::optional<RenderedTrackCache> cache_;
};

TEST_F(RenderedTrackTest, RenderingSoundsAsTheSynthesiserPlaysTheTrack) {
  const Bytes midi = TwoNoteMidi(4);
  SdlMusicDevice& music = Music();  // no cache: synthesised as it sounds
  music.Open(WriteFile("tune.mid", midi));
  music.Play();
  ASSERT_TRUE(ui_.RunNext());
  LetSoundRun(0.5);
  const std::vector<int> heard = CloseAndReadOutput();

  const std::vector<int> rendered = RenderedLeftChannel(Rendered(midi, TrackFrames(4)));
  ASSERT_GE(rendered.size(), static_cast<std::size_t>(TrackFrames(4)));
  // The whole track, attack to release, found in what was heard.
  const std::vector<int> track(rendered.begin(), rendered.begin() + TrackFrames(4));
  ASSERT_GT(Peak(track), 1000);
  EXPECT_TRUE(FindWithin(heard, track, heard.size(), 2))
      << "the rendering differs from what the synthesiser played";
  // The rendering goes on past the track's end while its last note rings out.
  EXPECT_GT(Peak(rendered, TrackFrames(4)), 100);
}

TEST_F(RenderedTrackTest, TrackPlaysFromItsRenderingTheNextTime) {
  const std::string tune = WriteFile("tune.mid", TwoNoteMidi(2));
  SdlMusicDevice& music = CachedMusic();
  music.Open(tune);
  music.Play();
  ASSERT_TRUE(cache_->WaitUntilIdle(kRenderingLimit));
  const std::vector<fs::path> files = FilesIn(cache_folder_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::status(cache_folder_).permissions() & fs::perms::all, fs::perms::owner_all)
      << "the cache folder is not private";
  while (notices_.empty()) ASSERT_TRUE(ui_.RunNext());
  ASSERT_EQ(notices_, std::vector<std::string>{"played out"});

  // A recognisable rendering: what plays the second time comes from the file.
  constexpr std::int16_t kMarker = 12345;
  FillRendering(files.front(), kMarker);
  music.Open(tune);
  const std::size_t started = FramesWritten();
  music.Play();
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_.back(), "played out");
  // The end is told after the track's own length, as from the synthesiser.
  EXPECT_GE(FramesWritten() - started, static_cast<std::size_t>(TrackFrames(2) * 9 / 10));
  const std::vector<int> heard = CloseAndReadOutput();
  EXPECT_GE(std::count(heard.begin() + static_cast<std::ptrdiff_t>(started), heard.end(), kMarker),
            TrackFrames(2));
}

TEST_F(RenderedTrackTest, SynthesiserHandsOverToTheRenderingWhenItIsReady) {
  const Bytes midi = TwoNoteMidi(8);  // eight seconds
  SdlMusicDevice& music = CachedMusic();
  music.Open(WriteFile("long.mid", midi));
  const std::size_t started = FramesWritten();
  music.Play();
  ASSERT_TRUE(cache_->WaitUntilIdle(kRenderingLimit));
  // The notice that the rendering is ready waits on this thread: a marked rendering shows
  // where it took over.
  constexpr std::int16_t kMarker = -23456;
  const std::vector<fs::path> files = FilesIn(cache_folder_);
  ASSERT_EQ(files.size(), 1u);
  FillRendering(files.front(), kMarker);
  const std::size_t ready_at = FramesWritten();
  ASSERT_TRUE(ui_.RunNext());
  ASSERT_TRUE(notices_.empty()) << "the track ended before the rendering was ready";
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, std::vector<std::string>{"played out"});
  const std::vector<int> heard = CloseAndReadOutput();

  const auto first_marker = std::find(heard.begin(), heard.end(), kMarker);
  ASSERT_NE(first_marker, heard.end()) << "the rendering never took over";
  const auto handover = static_cast<std::size_t>(first_marker - heard.begin());
  // A second after the point the synthesiser had reached, give or take the device's buffers.
  EXPECT_GE(handover, ready_at + kOutputRate / 2);
  EXPECT_LE(handover, ready_at + 4 * kOutputRate);
  // Up to there the synthesiser sounded without a pause; from there the file, to the track's end.
  EXPECT_GT(Peak(heard, handover - kOutputRate / 10, handover), 64);
  EXPECT_GE(std::count(first_marker, heard.end(), kMarker),
            static_cast<std::ptrdiff_t>(started + TrackFrames(8) - handover));
}

TEST_F(RenderedTrackTest, RenderedTrackStopsResumesAndRewinds) {
  const std::string tune = WriteFile("tune.mid", TwoNoteMidi(4));
  Rendered(TwoNoteMidi(4), TrackFrames(4));
  SdlMusicDevice& music = CachedMusic();
  music.Open(tune);
  music.Play();
  LetSoundRun(0.5);
  music.Stop();
  ASSERT_TRUE(ui_.RunNext());
  LetSoundRun(0.5);
  music.Play();
  music.Rewind();
  EXPECT_TRUE(music.IsPlaying());
  const std::size_t rewound = FramesWritten();
  ASSERT_TRUE(ui_.RunNext());
  EXPECT_EQ(notices_, (std::vector<std::string>{"ended early", "played out"}));
  // From the top again: the whole track's length after the rewind.
  EXPECT_GE(FramesWritten() - rewound, static_cast<std::size_t>(TrackFrames(4) * 9 / 10));
  const std::vector<int> heard = CloseAndReadOutput();
  EXPECT_GT(Peak(heard, rewound), 1000);
}

TEST_F(RenderedTrackTest, DamagedRenderingIsNotPlayedAndIsRenderedAgain) {
  const Bytes midi = TwoNoteMidi(2);
  const fs::path file = Rendered(midi, TrackFrames(2));
  ASSERT_NE(cache_->Find(midi, TrackFrames(2)), nullptr);
  // As a machine switched off while writing might leave it.
  fs::resize_file(file, fs::file_size(file) / 2);
  EXPECT_EQ(cache_->Find(midi, TrackFrames(2)), nullptr);
  EXPECT_FALSE(fs::exists(file));
  Rendered(midi, TrackFrames(2));
  EXPECT_NE(cache_->Find(midi, TrackFrames(2)), nullptr);
}

TEST_F(RenderedTrackTest, ChangedSoundFontMakesTheRenderingStale) {
  const fs::path font = folder_ / "font.sf2";
  fs::copy_file(QuickSoundFont(), font);
  cache_.emplace(cache_folder_.string(), font.string());
  const Bytes midi = TwoNoteMidi(2);
  Rendered(midi, TrackFrames(2));
  ASSERT_NE(cache_->Find(midi, TrackFrames(2)), nullptr);
  fs::last_write_time(font, fs::last_write_time(font) + std::chrono::hours(1));
  EXPECT_EQ(cache_->Find(midi, TrackFrames(2)), nullptr);
  // Another track is another file.
  EXPECT_EQ(cache_->Find(TwoNoteMidi(3), TrackFrames(2)), nullptr);
}

void Age(const fs::path& file, std::chrono::hours age) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

TEST_F(RenderedTrackTest, FullCacheMakesRoomOnlyFromFilesUnusedForAMonth) {
  const fs::path first = Rendered(TwoNoteMidi(2), TrackFrames(2));
  const fs::path second = Rendered(TwoNoteMidi(3), TrackFrames(3));
  // A rendering asks for room for its track and ten seconds of ringing, header included.
  const std::uint64_t asked = 64 + (TrackFrames(1) + 10 * kOutputRate) * kBytesPerFrame;
  const std::uint64_t limit = fs::file_size(first) + fs::file_size(second) + asked - 1;
  cache_.emplace(cache_folder_.string(), QuickSoundFont(), limit);

  // Both were used lately: the third is not rendered, and is synthesised as it sounds.
  cache_->RenderAhead(TwoNoteMidi(1), TrackFrames(1));
  ASSERT_TRUE(cache_->WaitUntilIdle(kRenderingLimit));
  EXPECT_EQ(FilesIn(cache_folder_).size(), 2u);
  EXPECT_EQ(cache_->Find(TwoNoteMidi(1), TrackFrames(1)), nullptr);

  // Unused for forty days: it makes room.
  Age(first, std::chrono::hours(24 * 40));
  cache_->RenderAhead(TwoNoteMidi(1), TrackFrames(1));
  ASSERT_TRUE(cache_->WaitUntilIdle(kRenderingLimit));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_NE(cache_->Find(TwoNoteMidi(1), TrackFrames(1)), nullptr);
  EXPECT_NE(cache_->Find(TwoNoteMidi(3), TrackFrames(3)), nullptr);
}

TEST_F(RenderedTrackTest, UnfinishedFilesOfAKilledRunAreCleared) {
  fs::create_directories(cache_folder_);
  const fs::path abandoned = cache_folder_ / ".rendering-abc123";
  const fs::path recent = cache_folder_ / ".rendering-def456";
  std::ofstream(abandoned) << "half a track";
  std::ofstream(recent) << "another run renders this now";
  Age(abandoned, std::chrono::hours(2));
  Rendered(TwoNoteMidi(2), TrackFrames(2));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(recent));
}

TEST_F(RenderedTrackTest, EndingDuringARenderingLeavesNoFileBehind) {
  // Ten minutes of music: still rendering when the cache ends.
  cache_->RenderAhead(TwoNoteMidi(1200), TrackFrames(1200));
  const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
  while (FilesIn(cache_folder_).empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the rendering never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  cache_.reset();
  EXPECT_TRUE(FilesIn(cache_folder_).empty());
}

}  // namespace
}  // namespace vonkel::platform
