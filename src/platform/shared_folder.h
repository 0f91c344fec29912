#pragma once
// Names in a folder that every account of the machine shares (the learner register's folder):
// the few calls its lock and its administration need. Errors are the standard library's errno
// values (<cerrno>) on every system; no call follows a link.

#include <string>

namespace vonkel::platform {

// Each returns 0 or the errno value of what failed.
int RemoveEntry(const std::string& path);
// Replaces an entry already at `to`.
int RenameEntry(const std::string& from, const std::string& to);
// A folder made with one call, which file servers decide atomically (also where an exclusive
// create of a file is not carried to the server, as with smbnetfs): EEXIST when it exists.
int MakeFolder(const std::string& path);
int RemoveFolder(const std::string& path);
// 0 for a real folder at `path`, ENOENT when nothing is there, ELOOP for a link (or reparse
// point), ENOTDIR for anything else.
int FolderKind(const std::string& path);

// Makes the folder for data every account shares: writable by all with the sticky bit on POSIX
// systems, whatever the umask, and with an access list that lets every signed-in account change
// files on Windows. It appears whole or not at all. True when a folder is at `path` afterwards,
// also one made by another process meanwhile.
bool MakeSharedFolder(const std::string& path);

// Empty when every account can make and write files in the folder (writable by all, or by its
// group with the set-group-ID bit: the group-based alternative); otherwise why not.
std::string SharedFolderProblem(const std::string& path);

// Empty when every account can write the file at `path` (writable by all, or by the group of a
// group-based folder), which is an ordinary file with one name; otherwise why not.
std::string SharedFileProblem(const std::string& path);

// Gives the file the mode (and, run as root, the group) every account needs to write it: 0666,
// or 0664 with the folder's group where the folder is group-based. 0 or the errno value.
int RepairSharedFile(const std::string& path);

}  // namespace vonkel::platform
