/*
 * Builds a fixed-size form of text labels and blocks in the application loop until the form
 * closes. A click on a control covering the form and a one-off time limit both end in the same
 * Close call, after which Run returns and the local objects are destroyed.
 */
#include "standin_window.h"

#include <algorithm>

#include "platform/clock.h"
#ifdef _WIN32
#include "platform/win32/win32_video.h"
#else
#include "platform/sdl/sdl_video.h"
#endif
#include "ui/application.h"
#include "ui/form.h"
#include "ui/panel.h"
#include "ui/timer.h"

namespace vonkel::standin {

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kMargin = 30;
}  // namespace

void ShowStandinWindow(const std::string& title, const std::vector<std::string>& lines,
                       int milliseconds) {
  // Clock and video are declared before the application that is built on them, so they are
  // destroyed after it.
  platform::SteadyClock clock;
#ifdef _WIN32
  platform::Win32Video video;
#else
  platform::SdlVideo video;
#endif
  ui::Application app(video, clock);
  app.title = title;

  ui::Form form(app, "standinform");
  form.SetCaption(title);
  form.color = ui::Rgb(255, 246, 214);
  form.SetFormBounds({0, 0, kWidth, kHeight});

  auto* heading = ui::Make<ui::Label>(&form, "titlelabel");
  heading->SetBounds({kMargin, kMargin, kWidth - 2 * kMargin, 40});
  heading->em_pixels = 28;
  heading->bold = true;
  heading->SetText(title);
  // Lines start at 90 and step by 34, so eight fit: the eighth covers 328 to 356 of the 360
  // pixels.
  int top = kMargin + 60;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto* line = ui::Make<ui::Label>(&form, "linelabel" + std::to_string(i + 1));
    line->SetBounds({kMargin, top, kWidth - 2 * kMargin, 28});
    line->em_pixels = 18;
    line->SetText(lines[i]);
    top += 34;
  }
  // Laid over everything, so a click anywhere ends the program.
  auto* click_area = ui::Make<ui::Control>(&form, "clickarea");
  click_area->SetBounds({0, 0, kWidth, kHeight});
  click_area->cursor = platform::CursorShape::kHand;
  click_area->on_click = [&form] { form.Close(); };

  ui::Timer end_timer(app);
  // A limit of 0 becomes 1 ms, which keeps the interval positive.
  end_timer.SetInterval(std::max(milliseconds, 1));
  end_timer.on_timer = [&form] { form.Close(); };
  end_timer.Start();

  app.SetMainForm(&form);
  form.Show();
  app.Run();
}

}  // namespace vonkel::standin
