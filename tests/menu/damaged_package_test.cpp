// A whole visit on a package with one media file damaged at a time: missing, empty, cut short,
// filled with garbage, or something else by its name (a folder, a pipe, a huge sparse file, a
// picture declaring more pixels than any real one). The visit must still end normally, with
// exactly the message boxes the menu is meant to show for that file, and the desktop given
// back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/package_path.h"
#include "support/menu_fixture.h"
#include "support/odd_package_files.h"

namespace vonkel::menu {
namespace {

using testing::MenuFixture;

enum class Damage {
  kMissing,
  kEmpty,
  kTruncated,
  kGarbage,
  kFolder,
  kPipe,         // reading it the ordinary way would wait for ever
  kSparseHuge,   // 1 GiB that takes no disk space
  kHugePicture,  // a valid JPEG declaring 23000 x 23000 pixels
};

const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::kMissing:
      return "missing";
    case Damage::kEmpty:
      return "empty";
    case Damage::kTruncated:
      return "truncated";
    case Damage::kGarbage:
      return "garbage";
    case Damage::kFolder:
      return "folder";
    case Damage::kPipe:
      return "pipe";
    case Damage::kSparseHuge:
      return "sparse_huge";
    case Damage::kHugePicture:
      return "huge_picture";
  }
  return "?";
}

// What the visit must show for one damaged file: nothing, or one box of a kind whose text
// starts with `text` (the package folder stands for "@").
struct Expected {
  bool box = false;
  ui::MessageKind kind = ui::MessageKind::kInformation;
  std::string text;
};

struct Case {
  std::string file;
  Damage damage;
  Expected expected;
};

const Expected kNoBox{};
const Expected kMidiFailure{
    true, ui::MessageKind::kConfirmation,
    "The MCI driver for midi-files is not properly installed. Midi files are music files that "
    "are used for background music. Do you want to disable the music?"};
const Expected kReportCueMissing{true, ui::MessageKind::kError,
                                 "Cannot open file @fxsounds/report.wav"};
Expected PictureError(const std::string& name) {
  return {true, ui::MessageKind::kError, "Cannot read the picture @" + name};
}

std::vector<std::uint8_t> SmallestMidi() {
  const char bytes[] =
      "MThd\0\0\0\x06\0\0\0\x01\0\x60"
      "MTrk\0\0\0\x0C\0\x90\x3C\x40\x60\x80\x3C\0\0\xFF\x2F\0";
  return {bytes, bytes + sizeof bytes - 1};
}

std::vector<std::uint8_t> SmallJpeg(std::uint8_t shade) {
  constexpr int kSide = 64;
  std::vector<std::uint8_t> rgb(kSide * kSide * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] = static_cast<std::uint8_t>(shade + (i % 3) * 40 + (i / 300));
  }
  return testing::EncodeJpeg(rgb, kSide);
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file << " " << DamageName(c.damage);
}

class DamagedPackageTest : public MenuFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    for (const char* cue :
         {"fxsounds/door.wav", "fxsounds/language.wav", "fxsounds/exit.wav", "fxsounds/report.wav",
          "Sounds-afr/m1.wav", "Sounds-afr/in2.wav", "sounds-afr/m2.wav"}) {
      AddCue(cue);
    }
    Write(package_ / "Music/vonkel.mid", SmallestMidi());
    Write(package_ / "Music/tune.mid", SmallestMidi());
    Write(package_ / "add_A.jpg", SmallJpeg(30));
    Write(package_ / "addback_A.jpg", SmallJpeg(120));
    Write(package_ / "displaysettings.txt", {'S', 'E', 'T', '=', 'Y', 'E', 'S', '\r', '\n'});
    // A screen that must be switched, so the settings file decides something.
    display_.current = {60, 1024, 768, 32};
    display_.modes = {{32, 1024, 768, 60, 0, 1}, {32, 800, 600, 60, 0, 2}};
    music_.CheckFilesOnOpen();
  }

  void DamageFile(const Case& c) {
    const auto path = package_ / c.file;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    in.close();
    ASSERT_FALSE(bytes.empty()) << c.file << " is not in the package";
    switch (c.damage) {
      case Damage::kMissing:
        std::filesystem::remove(path);
        return;
      case Damage::kFolder:
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        return;
      case Damage::kPipe:
        std::filesystem::remove(path);
#ifndef _WIN32
        ASSERT_TRUE(testing::MakeFifo(path));
#endif
        return;
      case Damage::kSparseHuge:
        testing::MakeSparseFile(path, std::uintmax_t{1} << 30);
        return;
      case Damage::kHugePicture:
        bytes = testing::JpegDeclaring(23000, 23000);
        break;
      case Damage::kEmpty:
        bytes.clear();
        break;
      case Damage::kTruncated:
        bytes.resize(bytes.size() / 2);
        break;
      case Damage::kGarbage: {
        std::mt19937 random(static_cast<unsigned>(bytes.size()));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        break;
      }
    }
    Write(path, bytes);
  }

  // Door, Afrikaans, a name, an activity started and ended, the report, back, exit, farewell.
  void Visit() {
    MenuWindow& menu = CreateMenu();
    OpenDoor();
    const ui::Point arrow = MiddleOf(Named("right_arrow"));
    h_.video.Click(arrow.x, arrow.y).Wait(10).Type("anna").Key(platform::Key::kEnter).Wait(10);
    h_.Run();
    ASSERT_TRUE(Named("tiles_panel")->Showing());
    const ui::Point tile = MiddleOf(Tile(2));
    h_.video.Click(tile.x, tile.y).Wait(600);
    h_.Run();
    ASSERT_TRUE(menu.view().child_running);
    launcher_.EndChild(launcher_.last_child());
    h_.Advance(500);
    ASSERT_FALSE(menu.view().child_running);
    music_.FinishTrack();  // the next random track is opened
    h_.Run();
    const ui::Point report = MiddleOf(Named("activity_report_button"));
    h_.video.Click(report.x, report.y).Wait(600);
    h_.Run();
    if (!launcher_.running(launcher_.last_child())) {
      // No report started (its cue is missing): nothing to wait for.
    } else {
      launcher_.EndChild(launcher_.last_child());
      h_.Advance(500);
    }
    const ui::Point back = MiddleOf(Named("back_button"));
    h_.video.Click(back.x, back.y).Wait(10);
    h_.Run();
    ASSERT_TRUE(Named("sign_panel")->Showing());
    const ui::Point exit = MiddleOf(Named("exit_button"));
    // The farewell closes itself when a picture is missing; otherwise its exit button does.
    h_.video.Click(exit.x, exit.y).Wait(300).Click(762, 570).Wait(10);
    h_.Run();
  }
};

TEST_P(DamagedPackageTest, VisitEndsWithOnlyTheMessagesMeantForIt) {
  const Case& c = GetParam();
  DamageFile(c);
  if (HasFatalFailure()) return;
  h_.app.message_box_override = [](const ui::MessageRequest& request) {
    // "No" to giving up the music, so the rest of the visit still runs with the menu up.
    return request.buttons == ui::MessageButtons::kYesNo ? ui::MessageResult::kNo
                                                         : ui::MessageResult::kOk;
  };
  Visit();
  if (HasFatalFailure()) return;

  EXPECT_TRUE(h_.app.terminated()) << "the visit did not end";
  const auto& shown = h_.app.shown_messages();
  if (!c.expected.box) {
    for (const auto& message : shown) ADD_FAILURE() << "unexpected box: " << message.text;
  } else {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, c.expected.kind);
    std::string text = c.expected.text;
    if (const auto at = text.find('@'); at != std::string::npos) {
      // Named as the menu found it: with this system's separators throughout.
      text =
          text.substr(0, at) + platform::NativeName(package_.string() + "/" + text.substr(at + 1));
    }
    EXPECT_TRUE(shown[0].text.starts_with(text)) << shown[0].text;
  }
  // The desktop is given back, whatever happened on the way, once the window is gone.
  menu_.reset();
  EXPECT_TRUE(desktop_.panels_visible);
  EXPECT_FALSE(desktop_.buttons_swapped);
  EXPECT_EQ(display_.current.width, 1024);
  EXPECT_TRUE(music_.open_file().empty()) << "the music is closed";
  EXPECT_EQ(launcher_.starts.size(),
            c.file == "fxsounds/report.wav" && c.damage == Damage::kMissing ? 1u : 2u);
}

TEST_F(DamagedPackageTest, EnterOrSpaceOnTheMusicQuestionKeepsEveryTrack) {
  Write(package_ / "Music/vonkel.mid", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
  for (const platform::Key key : {platform::Key::kEnter, platform::Key::kSpace}) {
    h_.video.Wait(10).Key(key).Wait(10);
    CreateMenu();
    h_.Advance(100);

    ASSERT_FALSE(h_.app.shown_messages().empty()) << static_cast<int>(key);
    EXPECT_EQ(h_.app.shown_messages().back().text, kMidiFailure.text) << static_cast<int>(key);
    EXPECT_TRUE(std::filesystem::exists(package_ / "Music/vonkel.mid")) << static_cast<int>(key);
    EXPECT_TRUE(std::filesystem::exists(package_ / "Music/tune.mid")) << static_cast<int>(key);
    EXPECT_FALSE(h_.app.terminated())
        << static_cast<int>(key) << ": the menu goes on, without music";
    EXPECT_TRUE(music_.open_file().empty()) << static_cast<int>(key);
    menu_.reset();
  }
}

std::vector<Case> AllCases() {
  // Another kind of thing by the name counts as missing where the menu first looks whether the
  // file is there, and as damaged where it does not; a huge file counts as damaged.
  struct File {
    std::string name;
    Expected when_missing;
    Expected when_damaged;
    Expected when_truncated;
    Expected when_other_kind;
  };
  const std::vector<File> files = {
      {"Music/vonkel.mid", kNoBox, kMidiFailure, kMidiFailure, kNoBox},
      {"Music/tune.mid", kNoBox, kNoBox, kNoBox, kNoBox},
      {"fxsounds/door.wav", kNoBox, kNoBox, kNoBox, kNoBox},
      {"fxsounds/language.wav", kNoBox, kNoBox, kNoBox, kNoBox},
      {"fxsounds/exit.wav", kNoBox, kNoBox, kNoBox, kNoBox},
      {"fxsounds/report.wav", kReportCueMissing, kNoBox, kNoBox, kNoBox},
      {"Sounds-afr/m1.wav", kNoBox, kNoBox, kNoBox, kNoBox},
      {"Sounds-afr/in2.wav", kNoBox, kNoBox, kNoBox, kNoBox},
      {"sounds-afr/m2.wav", kNoBox, kNoBox, kNoBox, kNoBox},
      {"add_A.jpg", kNoBox, PictureError("add_A.jpg"), PictureError("add_A.jpg"), kNoBox},
      {"addback_A.jpg", kNoBox, PictureError("addback_A.jpg"), PictureError("addback_A.jpg"),
       kNoBox},
      {"displaysettings.txt", kNoBox, kNoBox, kNoBox, kNoBox},
  };
  std::vector<Case> cases;
  for (const File& file : files) {
    cases.push_back({file.name, Damage::kMissing, file.when_missing});
    cases.push_back({file.name, Damage::kEmpty, file.when_damaged});
    cases.push_back({file.name, Damage::kTruncated, file.when_truncated});
    cases.push_back({file.name, Damage::kGarbage, file.when_damaged});
    cases.push_back({file.name, Damage::kFolder, file.when_other_kind});
#ifndef _WIN32
    cases.push_back({file.name, Damage::kPipe, file.when_other_kind});
#endif
    // A track over the size limit may be a sound one on a strange share: only a track read
    // and found not to be MIDI offers to remove the music.
    cases.push_back({file.name, Damage::kSparseHuge,
                     file.name == "Music/vonkel.mid" ? kNoBox : file.when_damaged});
    if (file.name.ends_with(".jpg")) {
      cases.push_back({file.name, Damage::kHugePicture, file.when_damaged});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file + "_" + DamageName(info.param.damage);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryMediaFile, DamagedPackageTest, ::testing::ValuesIn(AllCases()),
                         CaseName);

}  // namespace
}  // namespace vonkel::menu
