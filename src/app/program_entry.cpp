#include "app/program_entry.h"

#include "app/product.h"
#include "menu/mainmenuunit_v2.h"

namespace vonkel::app {

int RunMenuProgram(ui::Application& app, Services& services, platform::InstanceGuard& guard,
                   const std::string& program_file_name) {
  const bool only_copy = guard.AcquireLock(program_file_name);
  app.title = kApplicationTitle;
  if (!only_copy) {
    // No window of our own is built, so nothing of the desktop is touched: a left-handed
    // swap made in the running copy stays.
    guard.BringForward(kApplicationTitle);
    return 0;
  }
  menu::Tmenuform menuform(app, services);
  app.SetMainForm(&menuform);
  menuform.Show();
  app.Run();
  return 0;
}

}  // namespace vonkel::app
