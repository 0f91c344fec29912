#pragma once
// Changes to the open register that can be taken back, so that a write the disk cannot take
// (full, failing) leaves the file exactly as it was before the operation.

#include <cstdint>
#include <span>
#include <vector>

#include "learner/register_file.h"

namespace vonkel::learner {

class RegisterUpdate {
 public:
  // `length` is the file's length before any change.
  RegisterUpdate(RegisterFile& file, std::uint64_t length) : file_(file), length_(length) {}

  // Writes `bytes` at `offset` after keeping the bytes it covers below the old end, so that
  // a partly done write can be undone. On failure everything written so far is undone.
  bool Write(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  // Puts the written bytes on the disk; when that fails, everything is undone.
  bool Commit();

  // Restores the old length and every byte written over (best effort: the disk is failing).
  void Undo();

 private:
  struct Saved {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
  };

  RegisterFile& file_;
  std::uint64_t length_;
  std::vector<Saved> saved_;
  bool grown_ = false;
};

}  // namespace vonkel::learner
