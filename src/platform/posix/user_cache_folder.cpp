/*
 * Builds the path of a cache folder from the environment, and separately opens such a path while
 * checking each step to it. OpenPrivateFolder opens "/" and hands the descriptor to Walk, which
 * goes down one component at a time relative to the folder it holds, calling itself again for each
 * link. Walk owns the descriptor it is given: it swaps it for the next folder's, and closes it
 * through Refuse on failure. The caller owns the one that comes back.
 */
#include "platform/posix/user_cache_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vonkel::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
// Ends a loop of links: one that leads back to itself would otherwise make Walk recurse without
// end.
constexpr int kMostLinksFollowed = 16;

bool TrustedOwner(uid_t owner) {
  return owner == 0 || owner == geteuid();
}

// A folder on the way: nobody but its owner (the user or the superuser) can replace what it
// holds, or only their own entries.
bool SafeToPassThrough(const struct stat& info) {
  // 022 is the write permission of group and others. A superuser's folder with mode 1777 passes by
  // its sticky bit; with mode 0775 it fails.
  return S_ISDIR(info.st_mode) && TrustedOwner(info.st_uid) &&
         ((info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX) != 0);
}

// Stricter than SafeToPassThrough: the superuser's folders fail for an ordinary user, and the
// sticky bit does not excuse write permission. Others may still read, so 0755 passes.
bool PrivateToUser(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 022) == 0;
}

// Empty parts are dropped: "/a//b/" gives "a" and "b", and "/" gives nothing.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Fails with `text` after closing `descriptor`.
int Refuse(int descriptor, std::string& reason, std::string text) {
  // Callers build `text` from errno before this runs, so close cannot change the error reported.
  if (descriptor >= 0) close(descriptor);
  reason = std::move(text);
  return -1;
}

// Walks `path` from `at` (a folder already checked), one component at a time; `links` counts the
// links followed so far.
int Walk(int at, const std::string& shown, const std::string& path, bool create, int links,
         std::string& reason) {
  const std::vector<std::string> parts = Components(path);
  std::string reached = shown;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    reached += (reached.empty() || reached.back() != '/' ? "/" : "") + part;
    // A path that ends in "." skips the last-component check here, so the check in
    // OpenPrivateFolder has to cover it.
    if (part == ".") continue;
    // Link targets are walked by the same loop, so a link to "../elsewhere" is refused too.
    if (part == "..") return Refuse(at, reason, reached + ": a way back up is not taken");
    struct stat info {};
    if (fstatat(at, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !create)
        return Refuse(at, reason, reached + ": " + std::strerror(errno));
      // EEXIST means someone made the entry since the look above; the second look and the checks
      // below judge it like any other.
      if (mkdirat(at, part.c_str(), 0700) != 0 && errno != EEXIST) {
        return Refuse(at, reason, reached + ": " + std::strerror(errno));
      }
      if (fstatat(at, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return Refuse(at, reason, reached + ": " + std::strerror(errno));
      }
    }
    if (S_ISLNK(info.st_mode)) {
      // The user's own links on the way are followed (a home elsewhere); the folder itself must
      // be no link, and a link someone else made leads wherever they like.
      if (last) return Refuse(at, reason, reached + ": a link, not a folder");
      if (!TrustedOwner(info.st_uid))
        return Refuse(at, reason, reached + ": another account's link");
      if (links >= kMostLinksFollowed) return Refuse(at, reason, reached + ": too many links");
      char target[PATH_MAX];
      const ssize_t length = readlinkat(at, part.c_str(), target, sizeof target);
      // readlinkat cuts a long target without saying so and adds no final zero, so a completely
      // filled buffer counts as unreadable.
      if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return Refuse(at, reason, reached + ": a link that cannot be read");
      }
      std::string rest(target, static_cast<std::size_t>(length));
      // With "/home/u/.cache" and "home" linking to "/data", `rest` becomes "/data/u/.cache".
      for (std::size_t j = i + 1; j < parts.size(); ++j) rest += "/" + parts[j];
      if (rest[0] == '/') {
        // An absolute target starts again from "/", so the folders leading to it are checked as
        // well.
        close(at);
        const int root = open("/", kFolderFlags);
        if (root < 0) return Refuse(-1, reason, std::string("/: ") + std::strerror(errno));
        return Walk(root, "/", rest, create, links + 1, reason);
      }
      // A relative link goes on from the folder that holds it, which is checked already.
      return Walk(at, reached.substr(0, reached.size() - part.size()), rest, create, links + 1,
                  reason);
    }
    // O_NOFOLLOW makes the open fail if the entry was replaced by a link after fstatat saw a
    // folder.
    const int next = openat(at, part.c_str(), kFolderFlags | O_NOFOLLOW);
    if (next < 0) return Refuse(at, reason, reached + ": " + std::strerror(errno));
    close(at);
    at = next;
    // Looks at the folder now open, not at its name, so the checks judge exactly what the next
    // step goes on from.
    if (fstat(at, &info) != 0) return Refuse(at, reason, reached + ": " + std::strerror(errno));
    if (last ? !PrivateToUser(info) : !SafeToPassThrough(info)) {
      return Refuse(at, reason,
                    reached + (last ? ": not a folder of this account's that only it may change"
                                    : ": a folder other accounts may change"));
    }
  }
  return at;
}

}  // namespace

// Only builds the name; nothing is made or checked. A relative variable counts as unset.
// "/data/c/" with "music" gives "/data/c/vonkel/music".
std::string UserCacheFolder(const std::string& name) {
  std::string cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    cache = std::string(home) + "/.cache";
  } else {
    return {};
  }
  while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
  return cache + "/vonkel/" + name;
}

int OpenPrivateFolder(const std::string& path, bool create, std::string& reason) {
  if (path.empty() || path[0] != '/') {
    reason = "\"" + path + "\" is not an absolute path";
    return -1;
  }
  const int root = open("/", kFolderFlags);
  if (root < 0) return Refuse(-1, reason, std::string("/: ") + std::strerror(errno));
  // Walk takes over `root`, so it must not be closed here, even on failure.
  const int folder = Walk(root, "", path, create, 0, reason);
  if (folder < 0) return -1;
  struct stat info {};
  // The path "/" alone never reaches the last-component check.
  if (fstat(folder, &info) != 0 || !PrivateToUser(info)) {
    return Refuse(folder, reason,
                  path + ": not a folder of this account's that only it may change");
  }
  return folder;
}

bool CheckPrivateFolder(const std::string& path, bool create, std::string& reason) {
  const int folder = OpenPrivateFolder(path, create, reason);
  if (folder < 0) return false;
  close(folder);
  return true;
}

}  // namespace vonkel::platform
