/*
 * Tests when BackgroundMusic starts, stops and replaces tracks, with a fake device, a recorded
 * host and scripted random numbers around a real temporary folder. The device puts the notice of a
 * track's end in a queue, and the fixture passes it on to the music object when that queue is run,
 * so a test can let other calls come between the end and its notice. Two states steer most
 * outcomes: whether the folder has been listed, which the first random track brings about, and
 * whether music is held back for another program. Expected results are given as the device calls
 * since the last look, so their order counts.
 */
#include "audio/background_music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "audio/temp_folder.h"
#include "platform/package_file.h"
#include "support/doubles/fake_audio.h"
#include "support/file_system_text.h"

namespace vonkel::audio {
namespace {

using audio_test::TempFolder;
using platform::FakeMusicDevice;
using platform::FakeUiQueue;
using Texts = std::vector<std::string>;

// Writes each call into one list with a prefix for its kind, so a test can check the order of
// question, information and closing as well as the texts.
class RecordingHost : public MusicHost {
 public:
  bool AskConfirmation(const std::string& text) override {
    events.push_back("confirm: " + text);
    // Runs before the answer is given, which lets a test look at the music's state while the box
    // is still open.
    if (on_confirmation) on_confirmation();
    return answer_yes;
  }
  void ShowInformation(const std::string& text) override { events.push_back("info: " + text); }
  void RequestClose() override { events.push_back("close"); }

  bool answer_yes = false;
  std::function<void()> on_confirmation;
  Texts events;
};

// Hands out the slot numbers a test lines up (or `pick` chooses); slot 1 otherwise.
class ScriptedRandom : public RandomSource {
 public:
  int Draw(int n) override {
    // Every range is noted before a slot is chosen, so a test can check how many tracks were
    // offered even when `pick` decides.
    ranges.push_back(n);
    // `pick` goes before the lined-up draws. It suits tests that want a track by name, as its slot
    // depends on the file system's order.
    if (pick) return pick(n);
    if (draws.empty()) return 1;
    const int slot = draws.front();
    draws.pop_front();
    return slot;
  }
  // Counts the call and leaves the script alone, so the lined-up draws survive a reseed.
  void Reseed() override { ++reseeds; }

  std::deque<int> draws;
  std::function<int(int)> pick;
  std::vector<int> ranges;
  int reseeds = 0;
};

class BackgroundMusicTest : public ::testing::Test {
 protected:
  BackgroundMusicTest() {
    // Links the device's notices to the fixture's own music object; a second one built inside a
    // test does not receive them.
    device_.on_track_end = [this](platform::TrackEnd end) { music_.TrackEnded(end); };
  }

  void AddTracks(std::initializer_list<const char*> names) {
    // "MThd" is the mark that opens a standard MIDI file; nothing else of a track is written.
    for (const char* name : names) folder_.Write(name, "MThd");
  }
  void MakeReadOnly(const std::string& name) {
    std::filesystem::permissions(folder_.PathOf(name), std::filesystem::perms::owner_read);
  }
  Texts Listed() const {
    Texts names;
    // Slots are counted from 1 up to and including the track count.
    for (int slot = 1; slot <= music_.track_count(); ++slot)
      names.push_back(music_.listed_track(slot));
    return names;
  }
  // Gives the slot counted from 1. For a name that is not listed the search stops at the end, so
  // with three tracks the result is 4, a slot that does not exist.
  int SlotOf(const std::string& name) const {
    const Texts listed = Listed();
    return static_cast<int>(std::find(listed.begin(), listed.end(), name) - listed.begin()) + 1;
  }
  // The device calls made since the last look.
  Texts NewCalls() {
    Texts calls(device_.calls().begin() + static_cast<std::ptrdiff_t>(seen_calls_),
                device_.calls().end());
    // Moves the mark to the end, so a test also calls this without using the result, to drop the
    // calls made so far.
    seen_calls_ = device_.calls().size();
    return calls;
  }
  // What PlayRandomMusic asks of a closed player to start the track now open.
  Texts StartOfOpenTrack() const { return {"Open " + device_.open_file(), "Rewind", "Play"}; }
  // The playing track plays out and its notice is delivered.
  void FinishAndDeliver() {
    // This just queues the notice; the music object hears of the end when the queue runs on the
    // next line.
    device_.FinishTrack();
    ui_.RunAll();
  }

  // The music object is built from the folder, device, host and random source and therefore stands
  // after them. The device in turn needs the queue before it.
  TempFolder folder_;
  FakeUiQueue ui_;
  FakeMusicDevice device_{ui_.Poster()};
  RecordingHost host_;
  ScriptedRandom random_;
  BackgroundMusic music_{device_, folder_.folder(), host_, random_};
  std::size_t seen_calls_ = 0;
};

Texts Concat(Texts head, const Texts& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(BackgroundMusicTest, FirstTrackPlaysWithoutListingTheFolder) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();

  // The first track is opened and played without the "Rewind" that a random track gets.
  EXPECT_EQ(NewCalls(), (Texts{"Open " + folder_.PathOf("vonkel.mid"), "Play"}));
  EXPECT_TRUE(device_.IsPlaying());
  // Listing waits for the first random track, so starting up does not depend on how many files the
  // folder holds.
  EXPECT_EQ(music_.track_count(), 0);
  EXPECT_FALSE(music_.tracks_listed());
  EXPECT_FALSE(music_.held_back());
  EXPECT_TRUE(host_.events.empty());
}

TEST_F(BackgroundMusicTest, FirstTrackIsFoundWhateverTheLetterCase) {
  AddTracks({"VONKEL.MID"});
  music_.StartFirstTrack();
  EXPECT_EQ(testing::AsTheFileSystemCompares(device_.open_file()),
            testing::AsTheFileSystemCompares(folder_.PathOf("VONKEL.MID")));
}

TEST_F(BackgroundMusicTest, TrackThatPlayedOutIsFollowedByARandomOne) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();
  NewCalls();
  // The draw is a slot counted from 1, so 2 picks the second of the three listed names.
  random_.draws = {2};

  FinishAndDeliver();

  EXPECT_TRUE(music_.tracks_listed());
  ASSERT_EQ(music_.track_count(), 3);
  // One draw over all three tracks: the one that has just ended is not left out.
  EXPECT_EQ(random_.ranges, std::vector<int>{3});
  EXPECT_EQ(random_.reseeds, 1);
  EXPECT_EQ(device_.open_file(), folder_.PathOf(music_.listed_track(2)));
  // A track that played out stays open in the device, hence the "Close" before the next is opened.
  EXPECT_EQ(NewCalls(), Concat({"Close"}, StartOfOpenTrack()));
  EXPECT_TRUE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, RandomTrackIsOpenedFromTheFolderFoundWhateverItsLetterCase) {
  std::filesystem::create_directory(folder_.PathOf("Music"));
  for (const char* name : {"Music/vonkel.mid", "Music/A.mid"}) folder_.Write(name, "MThd");
  // The folder is given as "MUSIC" but exists as "Music", so both the listing and the later
  // opening must use the name found on disk.
  BackgroundMusic music(device_, folder_.PathOf("MUSIC") + platform::kPathSeparator, host_,
                        random_);
  // Called after the folder has been listed, so the names can be searched here for the wanted
  // slot.
  random_.pick = [&music](int n) {
    for (int slot = 1; slot <= n; ++slot) {
      if (music.listed_track(slot) == "A.mid") return slot;
    }
    return 1;
  };
  music.PlayRandomMusic();
  EXPECT_EQ(testing::AsTheFileSystemCompares(device_.open_file()),
            testing::AsTheFileSystemCompares(folder_.PathOf("Music/A.mid")));
}

TEST_F(BackgroundMusicTest, TheTrackThatEndedMayBeDrawnAgain) {
  AddTracks({"vonkel.mid", "a.mid"});
  music_.StartFirstTrack();
  // Forces the draw onto the track that just ended, which must be played again and not skipped or
  // redrawn.
  random_.pick = [this](int) { return SlotOf("vonkel.mid"); };
  FinishAndDeliver();
  EXPECT_EQ(device_.open_file(), folder_.PathOf("vonkel.mid"));
  EXPECT_TRUE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, ListingTakesOrdinaryMidFilesInAnyCaseAndSkipsHiddenOnesAndFolders) {
  // "mid" has no dot and "x.midi" another ending, so both are left out, while a read-only file
  // still counts as an ordinary track.
  AddTracks({"vonkel.mid", "Song.MID", "tune.Mid", ".secret.mid", "notes.txt", "mid", "x.midi",
             "locked.mid"});
  MakeReadOnly("locked.mid");
#ifdef _WIN32
  // Windows hides by attribute, and counts system files as hidden too.
  AddTracks({"hidden.mid", "system.mid"});
  SetFileAttributesA(folder_.PathOf("hidden.mid").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(folder_.PathOf("system.mid").c_str(), FILE_ATTRIBUTE_SYSTEM);
  // On Windows a leading dot hides nothing, so the attribute is needed to make this file hidden
  // there as well.
  SetFileAttributesA(folder_.PathOf(".secret.mid").c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
  std::filesystem::create_directory(folder_.PathOf("folder.mid"));

  music_.PlayRandomMusic();

  const Texts listed = Listed();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"vonkel.mid", "Song.MID", "tune.Mid", "locked.mid"}));
  // The set above would swallow a name listed twice; the count catches it.
  EXPECT_EQ(listed.size(), 4u);
}

TEST_F(BackgroundMusicTest, ListingFollowsTheFileSystemOrder) {
  AddTracks({"c.mid", "a.mid", "b.mid", "d.mid"});
  Texts expected;
  // The expected order is read from the folder itself, as it differs between file systems and is
  // not sorted.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.folder())) {
    expected.push_back(entry.path().filename().string());
  }
  music_.PlayRandomMusic();
  EXPECT_EQ(Listed(), expected);
}

TEST_F(BackgroundMusicTest, ListingStopsAtFiftyNames) {
  for (int i = 0; i < 60; ++i) folder_.Write("track" + std::to_string(i) + ".mid", "MThd");
  // The last slot is drawn to show that slot 50 can be played, which an index off by one would
  // miss.
  random_.draws = {50};
  music_.PlayRandomMusic();

  EXPECT_EQ(music_.track_count(), kMusicListCapacity);
  const Texts listed = Listed();
  // Fifty different names, so the list was not filled up with repeats.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 50u);
  EXPECT_EQ(random_.ranges, std::vector<int>{50});
  EXPECT_EQ(device_.open_file(), folder_.PathOf(music_.listed_track(50)));
}

TEST_F(BackgroundMusicTest, FolderIsListedOnlyOnceButReseededOnEveryCall) {
  AddTracks({"a.mid", "b.mid"});
  music_.PlayRandomMusic();
  AddTracks({"c.mid", "d.mid"});
  music_.PlayRandomMusic();
  // The two files added after the first call stay unknown: the list keeps its 2 names while the
  // random source is reseeded a second time.
  EXPECT_EQ(music_.track_count(), 2);
  EXPECT_EQ(random_.reseeds, 2);
}

TEST_F(BackgroundMusicTest, MissingFolderLeavesTheMusicSilent) {
  BackgroundMusic music(device_, folder_.PathOf("no such folder/"), host_, random_);
  music.StartFirstTrack();
  music.PlayRandomMusic();
  // An empty result still counts as listed, so the folder is not searched again on each later
  // call.
  EXPECT_TRUE(music.tracks_listed());
  EXPECT_EQ(music.track_count(), 0);
  EXPECT_TRUE(device_.calls().empty());
  // Reseeding comes before the look at the number of tracks, so it happens even when there is
  // nothing to draw.
  EXPECT_EQ(random_.reseeds, 1);
}

TEST_F(BackgroundMusicTest, WithoutTheFirstTrackMusicStartsOnlyAfterAReport) {
  AddTracks({"a.mid", "b.mid"});
  music_.StartFirstTrack();
  EXPECT_TRUE(device_.calls().empty());
  EXPECT_TRUE(host_.events.empty());

  // An activity: nothing is listed yet, so nothing is held back and nothing resumes.
  music_.PauseMusicForChild();
  // Pausing sets the flag only once tracks are listed. Before that, the later resume finds nothing
  // held back and does nothing.
  EXPECT_FALSE(music_.held_back());
  music_.ResumeMusicAfterChild();
  EXPECT_TRUE(device_.calls().empty());

  // A report program sets the flag; when it ends a random track starts.
  music_.HoldBack();
  music_.ResumeMusicAfterChild();
  EXPECT_FALSE(music_.held_back());
  EXPECT_EQ(music_.track_count(), 2);
  EXPECT_TRUE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, SingleTrackPlaysOnceAndIsNeitherRepeatedNorStopped) {
  AddTracks({"vonkel.mid"});
  music_.StartFirstTrack();
  // The folder is not listed at this point, so the pause neither stops the track nor holds music
  // back.
  music_.PauseMusicForChild();
  EXPECT_TRUE(device_.IsPlaying());
  NewCalls();

  FinishAndDeliver();
  EXPECT_EQ(music_.track_count(), 1);
  // The end of the track did lead to listing and reseeding, but with one name in the list no track
  // is started.
  EXPECT_EQ(random_.reseeds, 1);
  EXPECT_TRUE(NewCalls().empty());
  EXPECT_FALSE(device_.IsPlaying());

  // With a list of one the pause has no effect either, so the resume after it stays silent.
  music_.PauseMusicForChild();
  music_.ResumeMusicAfterChild();
  EXPECT_FALSE(music_.held_back());
  EXPECT_TRUE(NewCalls().empty());
}

TEST_F(BackgroundMusicTest, ActivityStartedDuringTheFirstTrackDoesNotStopIt) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();
  music_.PauseMusicForChild();
  EXPECT_TRUE(device_.IsPlaying());
  EXPECT_FALSE(music_.held_back());

  // The first track ends while the activity runs: a random track starts at once.
  random_.draws = {3};
  FinishAndDeliver();
  EXPECT_TRUE(device_.IsPlaying());
  EXPECT_EQ(device_.open_file(), folder_.PathOf(music_.listed_track(3)));

  // The activity ends: nothing was held back, so the track goes on.
  NewCalls();
  music_.ResumeMusicAfterChild();
  EXPECT_TRUE(NewCalls().empty());

  // The next activity stops it in the usual way, and its end brings a fresh track.
  music_.PauseMusicForChild();
  EXPECT_TRUE(music_.held_back());
  EXPECT_EQ(NewCalls(), Texts{"Stop"});
  EXPECT_EQ(ui_.RunAll(), 1);  // the stop's notice
  // The notice of the stop arrives while music is held back, so it must not set off another track.
  EXPECT_TRUE(NewCalls().empty());

  random_.draws = {1};
  music_.ResumeMusicAfterChild();
  EXPECT_FALSE(music_.held_back());
  EXPECT_EQ(device_.open_file(), folder_.PathOf(music_.listed_track(1)));
  // The stopped track was still open, so "Close" comes first; no second "Stop" is sent.
  EXPECT_EQ(NewCalls(), Concat({"Close"}, StartOfOpenTrack()));
}

TEST_F(BackgroundMusicTest, ReportHoldsBackTheNextTrackUntilItEnds) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();
  FinishAndDeliver();
  NewCalls();
  // Each random start reseeds the source, so an unchanged number later shows that none was even
  // attempted.
  const int reseeds = random_.reseeds;

  // A report program starts: the track plays on, and when it ends the music falls silent.
  music_.HoldBack();
  FinishAndDeliver();
  EXPECT_TRUE(NewCalls().empty());
  EXPECT_EQ(random_.reseeds, reseeds);
  EXPECT_FALSE(device_.IsPlaying());

  music_.ResumeMusicAfterChild();
  EXPECT_EQ(NewCalls(), Concat({"Close"}, StartOfOpenTrack()));
  EXPECT_TRUE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, ReportEndingWhileATrackPlaysCutsItForARandomOne) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();
  FinishAndDeliver();
  NewCalls();

  music_.HoldBack();
  music_.ResumeMusicAfterChild();
  // "Stop" comes first because the old track is still playing when the report ends.
  EXPECT_EQ(NewCalls(), Concat({"Stop", "Close"}, StartOfOpenTrack()));
  // The cut track's notice arrives after the new one began: it is ignored.
  EXPECT_EQ(ui_.RunAll(), 1);
  EXPECT_TRUE(NewCalls().empty());
  EXPECT_TRUE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, TrackTheDeviceCouldNotGoOnPlayingIsNotFollowedByAnother) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();
  NewCalls();

  // The notice says that playing failed, not that the track played out. Going on to another track
  // could repeat the failure for one file after the next, so the music stays silent.
  device_.FailTrack();
  EXPECT_EQ(ui_.RunAll(), 1);

  EXPECT_TRUE(NewCalls().empty());
  EXPECT_FALSE(music_.tracks_listed());
  EXPECT_FALSE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, LateNoticeOfATrackThatPlayedOutIsIgnoredOnceTheNextHasBegun) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  music_.StartFirstTrack();
  FinishAndDeliver();
  music_.HoldBack();

  // The track plays out, but the report ends before its notice is delivered.
  device_.FinishTrack();
  music_.ResumeMusicAfterChild();
  NewCalls();
  const std::string playing = device_.open_file();

  // The flag was cleared by the resume and can no longer hold this notice off. It has to be
  // recognised as belonging to an older track, or it would cut the new one.
  EXPECT_EQ(ui_.RunAll(), 1);
  EXPECT_TRUE(NewCalls().empty());
  EXPECT_EQ(device_.open_file(), playing);
  EXPECT_TRUE(device_.IsPlaying());
}

TEST_F(BackgroundMusicTest, FailureOfTheFirstTrackAnsweredYesRemovesEveryMidFile) {
  AddTracks({"vonkel.mid", "a.MID", ".hidden.mid", "keep.txt", "locked.mid"});
  MakeReadOnly("locked.mid");
  std::filesystem::create_directory(folder_.PathOf("folder.mid"));
  // The kind of failure matters: a damaged file leads to the question, while the outside causes
  // tested further down must not.
  device_.FailToOpen(folder_.PathOf("vonkel.mid"), "not MIDI",
                     FakeMusicDevice::OpenFailure::kDamagedFile);
  host_.answer_yes = true;
  bool resume_during_box = false;
  // Notes whether music was held back at the moment the box was open, since the flag is cleared
  // again by the end.
  host_.on_confirmation = [&] { resume_during_box = music_.held_back(); };

  music_.StartFirstTrack();

  // Windows deletes no read-only file, so one stays there and the message says so.
#ifdef _WIN32
  const char* outcome = kMidiFilesNotRemovedText;
#else
  const char* outcome = kMidiFilesRemovedText;
#endif
  EXPECT_EQ(host_.events, (Texts{std::string("confirm: ") + kMidiDriverFailureText,
                                 std::string("info: ") + outcome, "close"}));
  EXPECT_TRUE(resume_during_box) << "notices arriving under the box must not start music";
  // Deleting goes further than listing: the hidden file is never a track for the list, yet it is
  // removed too.
  for (const char* gone : {"vonkel.mid", "a.MID", ".hidden.mid"}) {
    EXPECT_FALSE(folder_.Exists(gone)) << gone;
  }
  // The folder's rights decide on POSIX systems.
#ifdef _WIN32
  EXPECT_TRUE(folder_.Exists("locked.mid"));
#else
  EXPECT_FALSE(folder_.Exists("locked.mid"));
#endif
  EXPECT_TRUE(folder_.Exists("keep.txt"));
  // A folder whose name ends in ".mid" is not a file and has to stay, just like the text file.
  EXPECT_TRUE(folder_.Exists("folder.mid"));
  EXPECT_EQ(music_.track_count(), 0);
  EXPECT_FALSE(music_.tracks_listed());
  // The flag was set just for the time of the box and must not outlast it.
  EXPECT_FALSE(music_.held_back());
  EXPECT_TRUE(device_.open_file().empty());
}

TEST_F(BackgroundMusicTest, FailureOfTheFirstTrackAnsweredNoKeepsTheFilesAndGoesOnSilently) {
  AddTracks({"vonkel.mid", "a.mid"});
  device_.FailToOpen(folder_.PathOf("vonkel.mid"), "damaged",
                     FakeMusicDevice::OpenFailure::kDamagedFile);
  host_.answer_yes = false;

  music_.StartFirstTrack();

  EXPECT_EQ(host_.events, Texts{std::string("confirm: ") + kMidiDriverFailureText});
  EXPECT_TRUE(folder_.Exists("vonkel.mid"));
  EXPECT_TRUE(folder_.Exists("a.mid"));
  EXPECT_FALSE(music_.held_back());
  EXPECT_FALSE(device_.IsPlaying());
  // No notice is waiting that could start a random track after the answer.
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(BackgroundMusicTest, WithoutSoundDeviceNothingIsAskedNothingDeletedAndOneLineReported) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  device_.LoseSoundDevice("ALSA: no sound card");
  // The answer would be yes, so any question asked by mistake would delete the tracks and show up
  // in the checks below.
  host_.answer_yes = true;

  ::testing::internal::CaptureStderr();
  music_.StartFirstTrack();
  // A report program's end tries a random track: still no device, and nothing more to say.
  music_.HoldBack();
  music_.ResumeMusicAfterChild();
  const std::string report = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(host_.events.empty());
  for (const char* kept : {"vonkel.mid", "a.mid", "b.mid"}) {
    EXPECT_TRUE(folder_.Exists(kept)) << kept;
  }
  EXPECT_NE(report.find("ALSA: no sound card"), std::string::npos) << report;
  // Counting line ends proves that two failed attempts gave one line of report.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_FALSE(device_.IsPlaying());
  EXPECT_FALSE(music_.held_back());
}

// Failures of the first track that the track's own bytes are not to blame for.
enum class OutsideFailure { kSoundFontMissing, kReadStalled, kOverSizeLimit };

// Takes over the whole music fixture and adds the parameter, so each cause runs with its own
// folder and device.
class FirstTrackOutsideFailureTest : public BackgroundMusicTest,
                                     public ::testing::WithParamInterface<OutsideFailure> {};

TEST_P(FirstTrackOutsideFailureTest, AsksNothingKeepsEveryTrackAndSaysWhyOnce) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  std::string reported;
  switch (GetParam()) {
    case OutsideFailure::kSoundFontMissing:
      // No kind of failure is given here, in contrast to the damaged-file tests, so the cause is
      // not put down to the track.
      device_.FailToOpen(folder_.PathOf("vonkel.mid"),
                         "Cannot open the SoundFont /usr/share/sounds/sf2/TimGM6mb.sf2");
      reported = "SoundFont";
      break;
    case OutsideFailure::kReadStalled:
      device_.FailToOpen(folder_.PathOf("vonkel.mid"),
                         "Cannot open vonkel.mid: the storage does not answer");
      reported = "does not answer";
      break;
    case OutsideFailure::kOverSizeLimit:
      device_.CheckFilesOnOpen();
      // One byte over the limit, the smallest size that has to be refused.
      std::filesystem::resize_file(folder_.PathOf("vonkel.mid"), platform::kSoundFileLimit + 1);
      reported = "too large";
      break;
  }
  // Whatever the answer would be, nothing may be asked.
  host_.answer_yes = true;

  ::testing::internal::CaptureStderr();
  music_.StartFirstTrack();
  const std::string report = ::testing::internal::GetCapturedStderr();

  // The first event is fetched only if the check fails, when there is at least one.
  EXPECT_TRUE(host_.events.empty()) << host_.events.front();
  for (const char* kept : {"vonkel.mid", "a.mid", "b.mid"}) {
    EXPECT_TRUE(folder_.Exists(kept)) << kept;
  }
  EXPECT_NE(report.find(reported), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_FALSE(device_.IsPlaying());
  EXPECT_FALSE(music_.held_back());
}

INSTANTIATE_TEST_SUITE_P(EachCause, FirstTrackOutsideFailureTest,
                         ::testing::Values(OutsideFailure::kSoundFontMissing,
                                           OutsideFailure::kReadStalled,
                                           OutsideFailure::kOverSizeLimit));

#ifndef _WIN32
// Runs `work` in a child process that may not change `folder` (as a user other than root when
// the test runs as root, since root may delete anything) and returns what it wrote to the pipe.
std::string RunWithReadOnlyFolder(const std::string& folder,
                                  const std::function<std::string()>& work) {
  // Without write permission on the folder no entry can be removed from it, whatever the files'
  // own permissions are. Execute permission stays so that the files can still be reached by name.
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  // The child works on a copy of the fixture, so events recorded there never show up in the
  // parent; the text sent through the pipe is the only result.
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    constexpr uid_t kNobody = 65534;
    // The group is changed first, because after giving up root the process may no longer change
    // it.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    const std::string result = work();
    const ssize_t written = write(pipe_ends[1], result.data(), result.size());
    // `_exit` ends the child without running destructors, so it does not remove the temporary
    // folder that the parent still uses. Code 3 marks a result that was not written in full.
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 3);
  }
  // The parent's copy of the write end must be closed, or the loop below would wait forever for
  // the end of the data.
  close(pipe_ends[1]);
  std::string result;
  char buffer[512];
  // Reading until the end comes before waiting for the child, which could otherwise block on a
  // full pipe while the parent waits for it.
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Write permission is given back so that the folder can be emptied and removed after the test.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result
                                                       : "child failed: " + std::to_string(status);
}

TEST_F(BackgroundMusicTest, YesOnAReadOnlyMusicFolderSaysTheFilesStayedAndStillCloses) {
  AddTracks({"vonkel.mid", "a.mid"});
  device_.FailToOpen(folder_.PathOf("vonkel.mid"), "not MIDI",
                     FakeMusicDevice::OpenFailure::kDamagedFile);
  host_.answer_yes = true;

  // The lambda runs in the child, so it has to turn the recorded events into text there, one line
  // for each.
  const std::string events = RunWithReadOnlyFolder(folder_.folder(), [this] {
    music_.StartFirstTrack();
    std::string joined;
    for (const std::string& event : host_.events) joined += event + "\n";
    return joined;
  });

  EXPECT_EQ(events, std::string("confirm: ") + kMidiDriverFailureText +
                        "\ninfo: " + kMidiFilesNotRemovedText + "\nclose\n");
  // The files themselves are shared between the two processes, so the parent can check what the
  // child left on disk.
  EXPECT_TRUE(folder_.Exists("vonkel.mid"));
  EXPECT_TRUE(folder_.Exists("a.mid"));
}
#endif

TEST_F(BackgroundMusicTest, FailedOpenOfARandomTrackIsReportedOnStderrAndLeavesThePlayerClosed) {
  AddTracks({"vonkel.mid", "a.mid", "b.mid"});
  device_.FailToOpen(folder_.PathOf("b.mid"), "unplayable file");
  music_.StartFirstTrack();
  // The slot is looked up at the time of the draw, because the folder is not listed until the
  // first track has ended.
  random_.pick = [this](int) { return SlotOf("b.mid"); };

  ::testing::internal::CaptureStderr();
  device_.FinishTrack();
  // The failing open happens inside the delivery of the notice, so an exception let through would
  // come out here.
  EXPECT_NO_THROW(ui_.RunAll());
  const std::string report = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(report.find(folder_.PathOf("b.mid")), std::string::npos) << report;
  EXPECT_NE(report.find("unplayable file"), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);
  // The track before was closed ahead of the failed attempt, so no file is left open to fall back
  // on.
  EXPECT_TRUE(device_.open_file().empty());
  EXPECT_FALSE(device_.IsPlaying());
  EXPECT_TRUE(host_.events.empty());

  // A later resume draws again.
  random_.pick = [this](int) { return SlotOf("a.mid"); };
  // The flag has to be set by hand, because the failed open left nothing held back and a resume
  // alone would do nothing.
  music_.HoldBack();
  music_.ResumeMusicAfterChild();
  EXPECT_EQ(device_.open_file(), folder_.PathOf("a.mid"));
  EXPECT_TRUE(device_.IsPlaying());
}

}  // namespace
}  // namespace vonkel::audio
