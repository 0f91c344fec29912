#pragma once
// Registers learners off the user-interface thread. A name handed over is first written to a
// private spool (a file in the user's own data folder), then into the register; it leaves the
// spool once the register holds it. Names the register could not take (a share that stalls or
// refuses writes) are tried again, in the order they came, every few seconds while the program
// runs, at the next registration and at the next start. The worker thread is never waited for
// when the program ends: a call stuck on a dead share cannot hold up the end.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace vonkel::learner {

class RegisterKeeper {
 public:
  // How long the name screen waits for the register before it goes on regardless.
  static constexpr std::chrono::milliseconds kNameScreenWait{900};
  // How soon names the register could not take are tried again while the program runs.
  static constexpr std::chrono::milliseconds kRetryEvery{2000};

  using Reporter = std::function<void(const std::string& message)>;

  // The one keeper of the process; it lives to the end of the process.
  static RegisterKeeper& Shared();

  // Where the spool lies (a file in a folder only the user may enter), and who tells the
  // administrator about a register that cannot be written (stderr when not set). Names spooled
  // by an earlier run are tried at once.
  void Start(const std::string& spool_path, Reporter report);

  // Hands `name` over and waits up to `wait` for the register to hold it: true when it does.
  // False means it is kept in the spool (or in memory when there is no spool) for later.
  bool Register(const std::string& name, std::chrono::milliseconds wait);

  // Names waiting for the register, from this run and earlier ones.
  std::size_t Waiting();

  // Drops the names waiting (not the spool file): for a register folder that changed, as
  // between tests that each make their own.
  void Forget();

  // The spool file in the user's data folder ($XDG_DATA_HOME or ~/.local/share on POSIX,
  // %LOCALAPPDATA% on Windows), its folder made private; empty when there is none.
  static std::string DefaultSpoolPath();

  RegisterKeeper(const RegisterKeeper&) = delete;
  RegisterKeeper& operator=(const RegisterKeeper&) = delete;

  struct State;  // shared with the worker thread; defined beside it

 private:
  RegisterKeeper() = default;
  State& state();
};

// How many names wait in the spool file at `spool_path`.
std::size_t CountSpooled(const std::string& spool_path);

// The spool's lines: one hex-encoded name each, so that any byte of a name survives.
std::string EncodeSpoolLine(const std::string& name);
bool DecodeSpoolLine(const std::string& line, std::string& name);

}  // namespace vonkel::learner
