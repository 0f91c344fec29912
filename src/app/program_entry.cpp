#include "app/program_entry.h"

#include <string>
#include <vector>

#include "app/product.h"
#include "learner/register_keeper.h"
#include "menu/menu_window.h"
#include "platform/watched_call.h"
#include "ui/artwork.h"
#include "ui/form.h"
#include "ui/image.h"

namespace vonkel::app {

void DefineHandCursor(platform::VideoDriver& video) {
  if (ui::ArtworkBytes("menu_hand_cursor").empty()) return;
  ui::ImagePtr hand = ui::Artwork("menu_hand_cursor");
  // The fingertip of the drawing is its hot spot.
  const ui::SharedPixels pixels = hand->Pixels();
  video.DefineCursor(platform::CursorShape::kHand, {hand->width, hand->height, pixels.get()}, 10,
                     1);
}

void RequestMainWindowClose(ui::Application& app) {
  app.RequestMainFormClose();
  // A package file being read or looked up for the window's thread (stalled storage) would hold
  // the close up: the call gives up, and the window thread takes the close request next.
  platform::GiveUpWatchedCalls();
}

std::unique_ptr<ui::ArtworkDecodedAhead> DecodeFirstScreenAhead() {
  return std::make_unique<ui::ArtworkDecodedAhead>(
      std::vector<std::string>{menu::kFirstScreenArtwork});
}

int RunMenuProgram(ui::Application& app, Services& services, platform::InstanceGuard& guard,
                   const std::string& program_file_name, const Settings& settings) {
  const bool only_copy = guard.AcquireLock(program_file_name);
  app.title = kApplicationTitle;
  if (!only_copy) {
    // No window of our own is built, so nothing of the desktop is touched: a left-handed
    // swap made in the running copy stays.
    guard.BringForward(kApplicationTitle);
    return 0;
  }
  menu::MenuWindow menu_window(app, services, settings);
  app.SetMainForm(&menu_window);
  menu_window.Show();
  // Learners a stalled or refusing register could not take in an earlier run go in now, after
  // the first picture: the earliest a new learner can come is at the name screen.
  learner::RegisterKeeper::Shared().Start(learner::RegisterKeeper::DefaultSpoolPath(),
                                          services.tell_administrator);
  app.Run();
  return menu_window.ended_by_teacher() ? kTeacherExitStatus : 0;
}

}  // namespace vonkel::app
