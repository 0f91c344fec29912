/*
 * Checks which files count as hidden, by making each one in a temporary folder and asking
 * IsHiddenFile. On Windows the file's attributes decide, elsewhere a leading dot in its name, so
 * each system has its own table for the same test.
 */
#include "platform/hidden_file.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vonkel::platform {
namespace {

struct Case {
  const char* name;
  unsigned long attributes;  // Windows file attributes; 0 leaves the file as made
  bool hidden;
};

class HiddenFile : public ::testing::TestWithParam<Case> {};

// The file is made first and gets its attributes afterwards, since they can only be set on a file
// that exists; outside Windows the attributes field is not used.
TEST_P(HiddenFile, FollowsTheSystemsRule) {
  audio_test::TempFolder folder;
  const std::string path = folder.Write(GetParam().name, "MThd");
#ifdef _WIN32
  if (GetParam().attributes != 0) SetFileAttributesA(path.c_str(), GetParam().attributes);
#endif
  EXPECT_EQ(IsHiddenFile(path), GetParam().hidden);
#ifdef _WIN32
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
#endif
}

#ifdef _WIN32
// Either the hidden or the system attribute is enough to hide a file; read-only and archive do not
// count.
INSTANTIATE_TEST_SUITE_P(
    Windows, HiddenFile,
    ::testing::Values(Case{"plain.mid", 0, false}, Case{"hidden.mid", FILE_ATTRIBUTE_HIDDEN, true},
                      Case{"system.mid", FILE_ATTRIBUTE_SYSTEM, true},
                      Case{"both.mid", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
                      Case{"readonly.mid", FILE_ATTRIBUTE_READONLY, false},
                      Case{"archived.mid", FILE_ATTRIBUTE_ARCHIVE, false}));
// No dot-file case here: Wine, where these tests run, shows Unix dot files as hidden.
#else
INSTANTIATE_TEST_SUITE_P(POSIX, HiddenFile,
                         ::testing::Values(Case{"plain.mid", 0, false}, Case{".dot.mid", 0, true},
                                           Case{"inner.dot.mid", 0, false},
                                           Case{"..twice.mid", 0, true}));
#endif

// The cases of the table run under the prefix Windows/ or POSIX/, so this plain test can share the
// suite's name.
TEST(HiddenFile, MissingFileIsNotHidden) {
  audio_test::TempFolder folder;
  EXPECT_FALSE(IsHiddenFile(folder.PathOf("absent.mid")));
}

}  // namespace
}  // namespace vonkel::platform
