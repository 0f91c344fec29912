#include "ui/artwork_ahead.h"

#include <exception>
#include <system_error>
#include <utility>

namespace vonkel::ui {

ArtworkDecodedAhead::ArtworkDecodedAhead(std::vector<std::string> names) {
  try {
    thread_ = std::thread([this, names = std::move(names)] {
      for (const std::string& name : names) {
        try {
          ImagePtr image = Artwork(name);
          pixels_.push_back(image->Pixels());
          images_.push_back(std::move(image));
        } catch (const std::exception&) {
          // Left to the screen's own decoding, which reports it.
        }
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the pictures are decoded when first painted, as without this.
  }
}

ArtworkDecodedAhead::~ArtworkDecodedAhead() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vonkel::ui
