// The learner register's two operations on registers of 10, 1,000 and 100,000 learners. A
// result count and a lookup with more keys scan the whole file; a recording also flushes it to
// the disk. The name screen's registration and its lookup go through the index of names, in
// this process or, as at each visit, in a new one starting from the index's private copy. The
// register lies in the temporary folder (TMPDIR), so a memory-backed TMPDIR leaves out the
// disk; VONKEL_BENCH_REGISTER_FOLDER puts it elsewhere (a mounted share) while the copy stays
// in TMPDIR, as it stays in the user's data folder. "register_bytes" is what each operation
// read from the register.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "learner/register_index.h"
#include "learner/register_tool.h"
#include "learner/student_database.h"
#include "learner/student_record.h"
#include "platform/system_info.h"

namespace {

namespace fs = std::filesystem;
using vonkel::learner::StudentRecord;

class BenchSystemInfo : public vonkel::platform::SystemInfo {
 public:
  explicit BenchSystemInfo(std::string profile) : profile_(std::move(profile)) {}
  std::vector<std::string> EnvironmentBlock() const override {
    return {"ALLUSERSPROFILE=" + profile_};
  }
  std::string CurrentDirectory() const override { return profile_; }
  std::string SystemFolder() const override { return profile_ + "/system/"; }

 private:
  std::string profile_;
};

// A profile folder of its own for the whole run, removed at the end.
fs::path ProfileParent() {
  const char* folder = std::getenv("VONKEL_BENCH_REGISTER_FOLDER");
  return folder != nullptr && folder[0] != 0 ? fs::path(folder) : fs::temp_directory_path();
}

class BenchFolder {
 public:
  BenchFolder()
      : profile_(ProfileParent() / ("vonkel-register-bench-" + std::to_string(::getpid()))),
        private_(fs::temp_directory_path() /
                 ("vonkel-register-bench-index-" + std::to_string(::getpid()))) {
    fs::create_directories(profile_ / "documents");
    fs::create_directories(private_);
    fs::permissions(private_, fs::perms::owner_all, fs::perm_options::replace);
    vonkel::platform::InstallSystemInfo(std::make_shared<BenchSystemInfo>(profile_.string()));
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(profile_, ignored);
    fs::remove_all(private_, ignored);
  }
  fs::path register_path() const { return profile_ / "documents" / "gr01_students.dat"; }
  std::string private_folder() const { return private_.string(); }

 private:
  fs::path profile_;
  fs::path private_;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

std::string LearnerName(std::int64_t number) {
  return "learner" + std::to_string(number);
}

// Writes a register of `learners` records, numbered 1 upwards, with one write: the file is
// then cached as one read from the disk is. A register grown record by record since the last
// start of the machine is cached page by page, and each lookup then costs about three times as
// much in the kernel's copying alone.
void WriteRegister(std::int64_t learners) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(learners) * vonkel::learner::record_layout::kRecordSize);
  for (std::int64_t i = 1; i <= learners; ++i) {
    const StudentRecord record =
        StudentRecord::Fresh(static_cast<std::uint16_t>(i), LearnerName(i), "", "", 1, 1);
    bytes.append(reinterpret_cast<const char*>(record.bytes().data()), record.bytes().size());
  }
  std::ofstream out(Folder().register_path(), std::ios::binary | std::ios::trunc);
  out.rdbuf()->pubsetbuf(nullptr, 0);  // unbuffered: the one write below goes straight through
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SetScanned(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * state.range(0) *
                          static_cast<std::int64_t>(vonkel::learner::record_layout::kRecordSize));
}

void BM_FindLastLearner(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string name = LearnerName(state.range(0));
  // Each lookup the first of a process without the index's copy: the whole file is read.
  for (auto _ : state) {
    state.PauseTiming();
    vonkel::learner::RegisterIndex::ForgetAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(vonkel::learner::FindStudent(name, "", ""));
  }
  SetScanned(state);
}

void BM_FindMissingLearner(benchmark::State& state) {
  WriteRegister(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    vonkel::learner::RegisterIndex::ForgetAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(vonkel::learner::FindStudent("nobody", "", ""));
  }
  SetScanned(state);
}

// Counts a result for the last learner: rewritten in place, so the file keeps its size.
void BM_RecordExistingLearner(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string name = LearnerName(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(vonkel::learner::RecordStudentResult(1, 2, name, "", ""));
  }
  SetScanned(state);
}

// Registers a new learner; the appended record is cut off again outside the timing.
void BM_RecordNewLearner(benchmark::State& state) {
  WriteRegister(state.range(0));
  const auto size =
      static_cast<std::uintmax_t>(state.range(0)) * vonkel::learner::record_layout::kRecordSize;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vonkel::learner::RecordStudentResult(1, 1, "newcomer", "", ""));
    state.PauseTiming();
    fs::resize_file(Folder().register_path(), size);
    state.ResumeTiming();
  }
  SetScanned(state);
}

// The register tool's --find on the same registers, printing into memory: the tool's own work,
// without starting a process (measure that with /usr/bin/time -v vonkel-register --find ...).
void BM_ToolFindLearner(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::vector<std::string> args = {"--file", Folder().register_path().string(), "--find",
                                         LearnerName(state.range(0) / 2)};
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    benchmark::DoNotOptimize(vonkel::learner::RunRegisterTool(args, out, err));
  }
  SetScanned(state);
}

// The name screen's registration after the first of a process: the index of names to positions
// leaves only what was appended since, and the record it finds, to read. Beside
// BM_RecordNewLearner, which scans the whole file as the first registration does.
void BM_RegisterNewLearnerThroughIndex(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string path = Folder().register_path().string();
  benchmark::DoNotOptimize(vonkel::learner::RegisterLearnerAt(path, "first"));
  std::int64_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vonkel::learner::RegisterLearnerAt(path, "n" + std::to_string(next++)));
  }
}

// A learner already registered, found through the index: one record read besides the check.
void BM_RegisterKnownLearnerThroughIndex(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string path = Folder().register_path().string();
  const std::string name = LearnerName(state.range(0) / 2);
  benchmark::DoNotOptimize(vonkel::learner::RegisterLearnerAt(path, name));
  for (auto _ : state) benchmark::DoNotOptimize(vonkel::learner::RegisterLearnerAt(path, name));
}

// The bytes each iteration read from the register.
class ReadCounter {
 public:
  explicit ReadCounter(benchmark::State& state)
      : state_(state), start_(vonkel::learner::BytesReadFromRegisters()) {}
  ~ReadCounter() {
    const auto read = vonkel::learner::BytesReadFromRegisters() - start_;
    state_.counters["register_bytes"] = benchmark::Counter(
        static_cast<double>(read) / static_cast<double>(std::max<std::int64_t>(
                                        1, static_cast<std::int64_t>(state_.iterations()))));
  }

 private:
  benchmark::State& state_;
  std::uint64_t start_;
};

// The first registration of a visit: a new process (its indexes forgotten) that starts from
// the index's private copy, made by an earlier visit. The copy is loaded within the timing.
void BM_RegisterNewLearnerInNewProcess(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string path = Folder().register_path().string();
  vonkel::learner::RegisterIndex::KeepFilesIn(Folder().private_folder());
  vonkel::learner::RegisterIndex::ForgetAll();
  benchmark::DoNotOptimize(vonkel::learner::RegisterLearnerAt(path, "first"));  // makes the copy
  std::int64_t next = 0;
  {
    ReadCounter counter(state);
    for (auto _ : state) {
      state.PauseTiming();
      vonkel::learner::RegisterIndex::ForgetAll();
      state.ResumeTiming();
      benchmark::DoNotOptimize(
          vonkel::learner::RegisterLearnerAt(path, "v" + std::to_string(next++)));
    }
  }
  vonkel::learner::RegisterIndex::KeepFilesIn("");
  vonkel::learner::RegisterIndex::ForgetAll();
}

// The same for a learner registered at an earlier visit, and a lookup of one.
void BM_RegisterKnownLearnerInNewProcess(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string path = Folder().register_path().string();
  const std::string name = LearnerName(state.range(0) / 2);
  vonkel::learner::RegisterIndex::KeepFilesIn(Folder().private_folder());
  vonkel::learner::RegisterIndex::ForgetAll();
  benchmark::DoNotOptimize(vonkel::learner::RegisterLearnerAt(path, "first"));
  {
    ReadCounter counter(state);
    for (auto _ : state) {
      state.PauseTiming();
      vonkel::learner::RegisterIndex::ForgetAll();
      state.ResumeTiming();
      benchmark::DoNotOptimize(vonkel::learner::RegisterLearnerAt(path, name));
    }
  }
  vonkel::learner::RegisterIndex::KeepFilesIn("");
  vonkel::learner::RegisterIndex::ForgetAll();
}

void BM_FindLearnerInNewProcess(benchmark::State& state) {
  WriteRegister(state.range(0));
  const std::string path = Folder().register_path().string();
  const std::string name = LearnerName(state.range(0) / 2);
  vonkel::learner::RegisterIndex::KeepFilesIn(Folder().private_folder());
  vonkel::learner::RegisterIndex::ForgetAll();
  benchmark::DoNotOptimize(vonkel::learner::LookUpStudent(path, "first", "", ""));
  {
    ReadCounter counter(state);
    for (auto _ : state) {
      state.PauseTiming();
      vonkel::learner::RegisterIndex::ForgetAll();
      state.ResumeTiming();
      benchmark::DoNotOptimize(vonkel::learner::LookUpStudent(path, name, "", ""));
    }
  }
  vonkel::learner::RegisterIndex::KeepFilesIn("");
  vonkel::learner::RegisterIndex::ForgetAll();
}

BENCHMARK(BM_FindLastLearner)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMissingLearner)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordExistingLearner)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordNewLearner)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterNewLearnerThroughIndex)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterKnownLearnerThroughIndex)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterNewLearnerInNewProcess)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterKnownLearnerInNewProcess)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindLearnerInNewProcess)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolFindLearner)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
