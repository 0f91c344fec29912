#pragma once
// A lock beside the register that reaches the file server. Byte-range locks taken through SMB,
// sshfs or NFS mounts often stay on the client, so two lab computers would not see each
// other's. The lock is a folder, "gr01_students.dat.lock": making a folder is decided by the
// server itself (an exclusive create of a file is not, through smbnetfs). A file in it names its
// holder (computer, process, time) and is broken only when it is provably stale: its process is
// gone on this computer, or it stayed the same for kStaleAfter while the server answered promptly.

#include <chrono>
#include <string>

namespace vonkel::learner {

class RegisterLock {
 public:
  enum class State {
    kHeld,
    kBusy,     // another holder kept it for all of the patience given
    kRefused,  // the folder does not let us make it, or something else lies at its name
  };

  static constexpr std::chrono::seconds kStaleAfter{20};

  explicit RegisterLock(const std::string& register_path);
  RegisterLock(const RegisterLock&) = delete;
  RegisterLock& operator=(const RegisterLock&) = delete;
  ~RegisterLock();

  // The lock's name (a folder) for a register.
  static std::string PathFor(const std::string& register_path);

  // Tries until the lock is held or `patience` has run out.
  State Take(std::chrono::milliseconds patience);

  // Removes the lock if it is still ours; a holder that took it as stale keeps it.
  void Release();

  bool held() const { return held_; }
  // The system's error number when refused; the holder's text when busy.
  int last_error() const { return last_error_; }
  const std::string& other_holder() const { return other_holder_; }

 private:
  static std::string HolderPath(const std::string& folder);
  bool TryCreate();
  // The lock file's text, or nothing (with last_error_) when it cannot be read as a lock.
  bool ReadLock(std::string& text);
  bool ProvablyStale(const std::string& text) const;
  bool Break(const std::string& stale_text);

  std::string path_;
  std::string token_;
  bool held_ = false;
  int last_error_ = 0;
  std::string other_holder_;
};

}  // namespace vonkel::learner
