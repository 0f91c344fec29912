#pragma once
// The administrator's operations of vonkel-register on the register file: a health check, the
// repair of its mode, and a backup and restore made under the register's locks.

#include <ostream>
#include <string>

namespace vonkel::learner {

inline constexpr int kToolExitMustAct = 3;  // --check: the administrator must act

// Readable, writable by every account, whole records, the lock, the folder, and the
// learners waiting in this account's spool. kToolExitOk when all is well.
int CheckRegister(const std::string& path, std::ostream& out);

// Puts the mode (and for a group-based folder the group) back and removes a stale lock.
int RepairRegister(const std::string& path, std::ostream& out, std::ostream& err);

// A copy of the register, taken under its locks so that no registration is half in it. The copy
// must not exist yet.
int BackUpRegister(const std::string& path, const std::string& backup, std::ostream& out,
                   std::ostream& err);

// Writes a backup (whole records only) into the register under its locks: the register keeps
// its own mode and owner, which a copy made with cp would not.
int RestoreRegister(const std::string& path, const std::string& backup, std::ostream& out,
                    std::ostream& err);

}  // namespace vonkel::learner
