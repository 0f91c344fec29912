// Fuzzes both register operations against arbitrary file contents and keys. Input layout:
//   byte 0     bit 0: RecordStudentResult (else FindStudent); bit 1: a register file exists;
//              bit 2: the contents are short record beginnings, each padded to a whole
//              record with zeros (so short inputs make registers of many records)
//   byte 1, 2  activity and column (also out of range)
//   byte 3..5  lengths of name, second and third key
//   byte 6     with bit 2: the length of each record beginning (1 to 64)
//   byte 7     with bit 2: the length of an incomplete record of zeros at the end
//   then the keys' bytes, then the register file's contents
// Any broken invariant traps, so the fuzzer reports it with its input.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "learner/student_database.h"
#include "platform/system_info.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using vonkel::learner::FindStudent;
using vonkel::learner::RecordStudentResult;

constexpr std::size_t kRecord = 372;
constexpr std::size_t kMaxFile = 40 * kRecord;

class FuzzSystemInfo : public vonkel::platform::SystemInfo {
 public:
  explicit FuzzSystemInfo(std::string profile) : profile_(std::move(profile)) {}
  std::vector<std::string> EnvironmentBlock() const override {
    return {"ALLUSERSPROFILE=" + profile_};
  }
  std::string CurrentDirectory() const override { return profile_; }
  std::string SystemFolder() const override { return profile_ + "/system/"; }

 private:
  std::string profile_;
};

fs::path g_register;

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "register invariant broken: %s\n", what);
    __builtin_trap();
  }
}

std::optional<Bytes> ReadRegister() {
  std::error_code error;
  if (!fs::exists(g_register, error)) return std::nullopt;
  std::ifstream in(g_register, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint16_t NumberAt(const Bytes& file, std::size_t at) {
  return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
}

// Consumes `count` bytes from the input, fewer when it runs out.
std::string Take(const std::uint8_t*& data, std::size_t& size, std::size_t count) {
  count = std::min(count, size);
  std::string taken(reinterpret_cast<const char*>(data), count);
  data += count;
  size -= count;
  return taken;
}

// The number of the last whole record whose keys match, nothing when none does. An incomplete
// record at the end hides none of the whole records before it.
std::optional<std::uint16_t> LastMatch(const Bytes& file, const std::string& name,
                                       const std::string& second, const std::string& third) {
  const auto key = [&](std::size_t at, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(&file[at + 1]),
                       std::min<std::size_t>(file[at], width));
  };
  std::optional<std::uint16_t> answer;
  for (std::size_t at = 0; at + kRecord <= file.size(); at += kRecord) {
    if (key(at + 2, 35) == name && key(at + 38, 40) == second && key(at + 79, 4) == third) {
      answer = NumberAt(file, at);
    }
  }
  return answer;
}

void CheckRecording(const std::optional<Bytes>& before, const std::optional<Bytes>& after,
                    std::uint16_t result, int activity, int column, const std::string& name,
                    const std::string& second, const std::string& third) {
  Check(after.has_value(), "recording leaves a file");
  const Bytes old = before.value_or(Bytes{});
  const Bytes& now = *after;
  const std::size_t whole = old.size() / kRecord * kRecord;
  const bool appended = now.size() == whole + kRecord;

  Check(now.size() == old.size() || appended,
        "at most one whole record is appended, right after the last whole record");

  // Existing bytes change only in the counted LastColumn and counter of whole records, and in
  // an incomplete record that an appended one covers.
  const std::size_t block = 60 + 24 * static_cast<std::size_t>(activity);
  const std::size_t counter = block + 4 * static_cast<std::size_t>(column);
  bool updated = false;
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i] == now[i]) continue;
    if (i >= whole) {
      Check(appended, "an incomplete record changes only under an appended record");
      continue;
    }
    const std::size_t in_record = i % kRecord;
    Check(in_record == block || (in_record >= counter && in_record < counter + 4),
          "only the counted fields of whole records change");
    updated = true;
  }

  const bool known = LastMatch(old, name, second, third).has_value();
  if (appended) {
    Check(!known && !updated, "only an unknown learner is appended");
    const std::uint16_t expected =
        whole == 0 ? 1 : static_cast<std::uint16_t>(NumberAt(old, whole - kRecord) + 1);
    Check(NumberAt(now, whole) == expected, "appended number follows the last record");
    Check(result == expected, "result is the appended number");
    Check(now[whole + 2] == std::min<std::size_t>(name.size(), 35), "name cut to 35");
    Check(now[whole + 38] == std::min<std::size_t>(second.size(), 40), "second cut to 40");
    Check(now[whole + 79] == std::min<std::size_t>(third.size(), 4), "third cut to 4");
    Check(now[whole + block] == column, "appended LastColumn");
    Check(now[whole + counter] == 1, "appended counter");
  } else {
    Check(whole != 0, "an empty register gets a record");
    Check(known, "a register without the learner gets a record");
    Check(result == NumberAt(old, whole - kRecord), "result is the last record's number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when available: every recording flushes the file.
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path profile = base / ("vonkel-register-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(profile);
  vonkel::platform::InstallSystemInfo(std::make_shared<FuzzSystemInfo>(profile.string()));
  g_register = profile / "documents" / "gr01_students.dat";
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_register.parent_path().parent_path(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const bool record = (data[0] & 1) != 0;
  const bool file_exists = (data[0] & 2) != 0;
  const bool expand = (data[0] & 4) != 0;
  const int activity = static_cast<int>(data[1] % 16) - 1;
  const int column = static_cast<int>(data[2] % 8) - 1;
  const std::size_t name_length = data[3] % 48;
  const std::size_t second_length = data[4] % 48;
  const std::size_t third_length = data[5] % 8;
  const std::size_t beginning = 1 + data[6] % 64;
  const std::size_t fragment = data[7] % kRecord;
  data += 8;
  size -= 8;
  const std::string name = Take(data, size, name_length);
  const std::string second = Take(data, size, second_length);
  const std::string third = Take(data, size, third_length);

  std::error_code ignored;
  fs::remove(g_register, ignored);
  std::optional<Bytes> before;
  if (file_exists) {
    if (expand) {
      before.emplace();
      for (std::size_t at = 0; at < size && before->size() + kRecord <= kMaxFile; at += beginning) {
        Bytes whole(kRecord, 0);
        std::copy_n(data + at, std::min(beginning, size - at), whole.begin());
        before->insert(before->end(), whole.begin(), whole.end());
      }
      before->resize(before->size() + fragment, 0);
    } else {
      before = Bytes(data, data + std::min(size, kMaxFile));
    }
    fs::create_directories(g_register.parent_path());
    std::ofstream out(g_register, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(before->data()),
              static_cast<std::streamsize>(before->size()));
  }

  if (!record) {
    const std::uint16_t result = FindStudent(name, second, third);
    Check(ReadRegister() == before, "a lookup changes nothing");
    Check(result == (before ? LastMatch(*before, name, second, third).value_or(65535) : 65535),
          "the lookup answers the last matching whole record");
    return 0;
  }
  const std::uint16_t result = RecordStudentResult(activity, column, name, second, third);
  const std::optional<Bytes> after = ReadRegister();
  if (activity < 1 || activity > 12 || column < 1 || column > 5) {
    Check(result == 65535 && after == before, "out of range changes nothing");
    return 0;
  }
  CheckRecording(before, after, result, activity, column, name, second, third);
  return 0;
}
