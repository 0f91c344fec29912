#pragma once
// A folder of the user's own for small files that say what a run of the program is doing:
// $XDG_RUNTIME_DIR, else /tmp/vonkel-<user>. It is used only when it belongs to the user and no
// one else can write it, and only regular files of the user's own with a single link are read
// there: a link, a pipe or a device planted under a file's name is never followed or opened.

#include <optional>
#include <string>
#include <string_view>

namespace vonkel::platform {

class PrivateStateFolder {
 public:
  // The user's folder, made when missing; !usable() when no private folder can be had.
  static PrivateStateFolder ForThisUser();
  // `path`, made (mode 0700) when missing; !usable() when it is not a private folder.
  explicit PrivateStateFolder(const std::string& path);
  ~PrivateStateFolder();
  PrivateStateFolder(PrivateStateFolder&& other) noexcept;
  PrivateStateFolder& operator=(PrivateStateFolder&&) = delete;
  PrivateStateFolder(const PrivateStateFolder&) = delete;
  PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

  bool usable() const { return folder_ >= 0; }

  // The file's contents; nothing when it is missing, is not a safe file or is larger than
  // `limit` bytes.
  std::optional<std::string> Read(const std::string& name, std::size_t limit = 16 * 1024) const;
  // Replaces the file with `contents` at once (a new file renamed over it); false on failure.
  bool Write(const std::string& name, std::string_view contents) const;
  void Remove(const std::string& name) const;

 private:
  int folder_ = -1;
};

}  // namespace vonkel::platform
