#pragma once
// Shared by the register tests: a temporary documents folder found through ALLUSERSPROFILE,
// file helpers, and an encoder of expected records written straight from the byte layout
// (independent of the code under test).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "learner/register_keeper.h"
#include "platform/system_info.h"
#include "support/fake_system_info.h"

namespace vonkel::learner::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder, removed with everything in it at the end. Its name is lower case, so the
// lower-cased ALLUSERSPROFILE value names it exactly.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
      const fs::path candidate = fs::temp_directory_path() /
                                 ("vonkel-register-test-" + std::to_string(random() % 1000000000));
      if (fs::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::optional<Bytes> ReadFileBytes(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// What a record should hold, encoded below with the offsets written out as numbers.
struct RecordFields {
  std::uint16_t number = 0;
  std::string name;
  std::string second;
  std::string third;
  std::array<std::uint8_t, 13> last{};                   // index 1..12
  std::array<std::array<std::int32_t, 6>, 13> counts{};  // [activity 1..12][column 1..5]

  // Counts one result, as an in-place update does.
  RecordFields Counted(int activity, int column) const {
    RecordFields next = *this;
    next.last[activity] = static_cast<std::uint8_t>(column);
    next.counts[activity][column] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(next.counts[activity][column]) + 1);
    return next;
  }
};

// A freshly registered learner: LastColumn 1 everywhere and one result in (activity, column).
inline RecordFields Fresh(std::uint16_t number, std::string name, int activity = 1, int column = 1,
                          std::string second = "", std::string third = "") {
  RecordFields fields;
  fields.number = number;
  fields.name = std::move(name);
  fields.second = std::move(second);
  fields.third = std::move(third);
  for (int k = 1; k <= 12; ++k) fields.last[k] = 1;
  fields.last[activity] = static_cast<std::uint8_t>(column);
  fields.counts[activity][column] = 1;
  return fields;
}

inline void PutKey(Bytes& bytes, std::size_t at, std::size_t width, const std::string& key) {
  const std::size_t length = std::min(key.size(), width);
  bytes[at] = static_cast<std::uint8_t>(length);
  for (std::size_t i = 0; i < length; ++i) bytes[at + 1 + i] = static_cast<std::uint8_t>(key[i]);
}

// 372 bytes: number at 0, keys at 2 (35), 38 (40), 79 (4), block k at 60 + 24k with its
// last column first and counter c at 60 + 24k + 4c; every other byte zero.
inline Bytes Encode(const RecordFields& fields) {
  Bytes bytes(372, 0);
  bytes[0] = static_cast<std::uint8_t>(fields.number & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(fields.number >> 8);
  PutKey(bytes, 2, 35, fields.name);
  PutKey(bytes, 38, 40, fields.second);
  PutKey(bytes, 79, 4, fields.third);
  for (int k = 1; k <= 12; ++k) {
    bytes[60 + 24 * k] = fields.last[k];
    for (int c = 1; c <= 5; ++c) {
      const auto value = static_cast<std::uint32_t>(fields.counts[k][c]);
      for (int i = 0; i < 4; ++i) {
        bytes[60 + 24 * k + 4 * c + i] = static_cast<std::uint8_t>(value >> (8 * i));
      }
    }
  }
  return bytes;
}

inline Bytes EncodeAll(const std::vector<RecordFields>& records, const Bytes& tail = {}) {
  Bytes bytes;
  for (const RecordFields& fields : records) {
    const Bytes one = Encode(fields);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Installs a system whose ALLUSERSPROFILE is `profile`, so the documents folder is in it.
inline void InstallProfile(const fs::path& profile) {
  auto system = std::make_shared<vonkel::testing::FakeSystemInfo>();
  system->environment = {"HOME=/nowhere", "ALLUSERSPROFILE=" + profile.string()};
  system->current_directory = profile.string();
  platform::InstallSystemInfo(system);
}

// A temporary ALLUSERSPROFILE folder installed as the system's; the register lies in its
// "documents" sub-folder.
class RegisterFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { UseProfile(profile_.path()); }
  void TearDown() override {
    // A name this test's register refused must not be tried in the next test's.
    RegisterKeeper::Shared().Forget();
    platform::InstallSystemInfo(nullptr);
  }

  void UseProfile(const fs::path& profile) { InstallProfile(profile); }

  fs::path documents() const { return profile_.path() / "documents"; }
  fs::path register_path() const { return documents() / "gr01_students.dat"; }

  void WriteRegister(const Bytes& bytes) {
    fs::create_directories(documents());
    WriteFileBytes(register_path(), bytes);
  }
  std::optional<Bytes> RegisterBytes() const { return ReadFileBytes(register_path()); }

  TempFolder profile_;
};

}  // namespace vonkel::learner::testing
