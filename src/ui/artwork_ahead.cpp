#include "ui/artwork_ahead.h"

#include <exception>
#include <system_error>
#include <utility>

#include "platform/frame_memory.h"
#include "platform/processor_spread.h"

namespace vonkel::ui {

ArtworkDecodedAhead::ArtworkDecodedAhead(std::vector<std::string> names) {
  try {
    thread_ = std::thread([this, names = std::move(names), starter = platform::CurrentProcessor()] {
      platform::KeepOffProcessor(starter);
      std::thread frame;
      for (const std::string& name : names) {
        try {
          ImagePtr image = Artwork(name);
          // The window needs the frame as soon as the picture, and fresh memory is at times
          // slow to come by: it is prepared beside the decoding, here only without a thread.
          if (images_.empty()) {
            const std::size_t bytes = static_cast<std::size_t>(image->width) *
                                      static_cast<std::size_t>(image->height) * sizeof(Color);
            try {
              frame = std::thread([bytes] { platform::PrepareFrameMemory(bytes); });
            } catch (const std::system_error&) {
              platform::PrepareFrameMemory(bytes);
            }
          }
          pixels_.push_back(image->Pixels());
          images_.push_back(std::move(image));
        } catch (const std::exception&) {
          // Left to the screen's own decoding, which reports it.
        }
      }
      if (frame.joinable()) frame.join();
    });
  } catch (const std::system_error&) {
    // No thread to spare: the pictures are decoded when first painted, as without this.
  }
}

ArtworkDecodedAhead::~ArtworkDecodedAhead() {
  if (thread_.joinable()) thread_.join();
  platform::LetPreparedFrameMemoryGo();
}

}  // namespace vonkel::ui
