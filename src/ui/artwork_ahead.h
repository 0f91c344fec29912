#pragma once
// Built-in pictures decoded ahead, on a thread of their own: a picture the first screen shows
// is decoded on another core while the window system starts, and is ready when that screen is
// painted. The first picture is the first window's background, so a frame of its size is
// prepared beside it, on one more thread (see platform/frame_memory.h).

#include <string>
#include <thread>
#include <vector>

#include "ui/image.h"

namespace vonkel::ui {

class ArtworkDecodedAhead {
 public:
  // Starts decoding the named built-in pictures. A name that cannot be decoded is skipped: the
  // screen that shows it reports it as it would have without this.
  explicit ArtworkDecodedAhead(std::vector<std::string> names);
  // Waits for the decoding to end and lets the pictures go: from then on they stay decoded only
  // while a control holds them. A prepared frame the window did not take goes too.
  ~ArtworkDecodedAhead();
  ArtworkDecodedAhead(const ArtworkDecodedAhead&) = delete;
  ArtworkDecodedAhead& operator=(const ArtworkDecodedAhead&) = delete;

 private:
  // Filled by the thread alone; let go after it has been joined.
  std::vector<ImagePtr> images_;
  std::vector<SharedPixels> pixels_;
  std::thread thread_;
};

}  // namespace vonkel::ui
