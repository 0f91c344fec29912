/*
 * Checks message boxes, modal forms and the input and redrawing of ordinary forms, without a real
 * screen. ShowMessage and ShowModal run the loop until they are answered, so a test queues its
 * keys, clicks and checks in the fake video before the call. The checks that need an open box go
 * into Then, which runs in its turn in that script. An error thrown inside Invoke ends up in the
 * same kind of box, and shown_messages keeps the requests for inspection.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/headless_app.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace vonkel::ui {
namespace {

using testing::HeadlessApp;

// A Yes/No request that leaves default_button alone, so Enter answers Yes.
MessageRequest Question() {
  MessageRequest request;
  request.kind = MessageKind::kConfirmation;
  request.caption = "Confirm";
  request.text = "Are you sure?";
  request.buttons = MessageButtons::kYesNo;
  // The `&` marks the letter that presses the button from the keyboard, which is what the Y and N
  // cases rely on.
  request.button_captions = {"&Yes", "&No"};
  return request;
}

// Enter takes the default button and Escape the refusing one; the letters come from the captions.
TEST(MessageBoxTest, KeysChooseTheButtons) {
  struct Case {
    platform::Key key;
    MessageResult expected;
  } cases[] = {{platform::Key::kEnter, MessageResult::kYes},
               {platform::Key::kEscape, MessageResult::kNo},
               {platform::Key::kN, MessageResult::kNo},
               {platform::Key::kY, MessageResult::kYes}};
  for (const Case& c : cases) {
    HeadlessApp h;
    h.video.Wait(10).Key(c.key);
    EXPECT_EQ(h.app.ShowMessage(Question()), c.expected) << "key " << static_cast<int>(c.key);
  }
}

TEST(MessageBoxTest, EnterAndSpaceAnswerWithTheDefaultButtonGiven) {
  MessageRequest request = Question();
  // Counted from 0, so 1 is the second button, No.
  request.default_button = 1;
  for (const platform::Key key : {platform::Key::kEnter, platform::Key::kSpace}) {
    HeadlessApp h;
    h.video.Wait(10).Key(key);
    EXPECT_EQ(h.app.ShowMessage(request), MessageResult::kNo) << "key " << static_cast<int>(key);
  }
}

TEST(MessageBoxTest, TimersKeepTickingWhileABoxIsOpen) {
  HeadlessApp h;
  ThreadedTimer threaded(h.app);
  Timer window_timer(h.app);
  threaded.SetInterval(50);
  window_timer.SetInterval(100);
  int threaded_ticks = 0, window_ticks = 0;
  threaded.on_timer = [&] { ++threaded_ticks; };
  window_timer.on_timer = [&] { ++window_ticks; };
  threaded.Start();
  window_timer.Start();
  // Both timers start at 0, so after 1000 ms the threaded one has ticked 1000 / 50 = 20 times and
  // the window's 1000 / 100 = 10 times.
  h.video.Wait(1000).Then([&] {
    EXPECT_EQ(threaded_ticks, 20);
    EXPECT_EQ(window_ticks, 10);
  });
  // Comes after the check in the script: answered earlier, the box would close before the ticks
  // were counted.
  h.video.Key(platform::Key::kEnter);
  EXPECT_EQ(h.app.ShowMessage(Question()), MessageResult::kYes);
}

TEST(MessageBoxTest, ClickOnAButtonAnswers) {
  HeadlessApp h;
  h.video.Wait(10).Then([&] {
    const auto* box = h.video.TopWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Confirm");
    // The buttons sit side by side at the bottom, Yes first: click the right half's middle.
    const int x = box->bounds.left + box->bounds.width / 2 + 50;
    // Measured from the box's own bounds, since its size and place are known only once it is open.
    const int y = box->bounds.top + box->bounds.height - 30;
    h.video.Click(x, y);
  });
  EXPECT_EQ(h.app.ShowMessage(Question()), MessageResult::kNo);
}

TEST(MessageBoxTest, ErrorEscapingAHandlerShowsTheStandardErrorBoxAndGoesOn) {
  HeadlessApp h;
  h.app.title = "Vonkel Gr 0-1";
  // Answers the box that Invoke is about to open; without it nothing in the script would close
  // that box.
  h.video.Wait(10).Key(platform::Key::kEnter);
  bool after = false;
  h.app.Invoke([&] { throw std::runtime_error("Cannot open file /pkg/fxsounds/report.wav"); });
  after = true;
  ASSERT_EQ(h.app.shown_messages().size(), 1u);
  const MessageRequest& shown = h.app.shown_messages()[0];
  EXPECT_EQ(shown.kind, MessageKind::kError);
  EXPECT_EQ(shown.caption, "Vonkel Gr 0-1");
  // The box adds the full stop: the thrown text has none.
  EXPECT_EQ(shown.text, "Cannot open file /pkg/fxsounds/report.wav.");
  EXPECT_EQ(shown.buttons, MessageButtons::kOk);
  EXPECT_TRUE(after);
}

// Makes an error text around a path of exactly `path_length` characters. The path has no spaces,
// so a line break at spaces alone could not make it fit. The text is 18 characters longer than the
// path: 158 for a path of 140.
MessageRequest CannotOpen(size_t path_length) {
  MessageRequest request;
  request.kind = MessageKind::kError;
  request.caption = "Vonkel Gr 0-1";
  std::string path = "/srv/vonkel/";
  while (path.size() < path_length) path += "Sounds-afr/";
  // The loop adds 11 characters at a time and may overshoot: for 140 it stops at 144, and this
  // cuts off the last 4.
  path.resize(path_length);
  request.text = "Cannot open file " + path + ".";
  return request;
}

TEST(MessageBoxTest, BoxFitsTheScreenWhateverTheTextsLength) {
  struct Case {
    size_t path_length;
    platform::PixelRect screen;
  };
  const Case cases[] = {{140, {0, 0, 800, 600}},
                        {3000, {0, 0, 800, 600}},
                        {140, {0, 0, 320, 240}},
                        {20000, {0, 0, 1024, 768}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.path_length) + " characters on " +
                 std::to_string(c.screen.width));
    // The application is put together by hand here because the screen differs from case to case.
    // The clock comes first and the application last, so that each is destroyed before what it was
    // given.
    platform::VirtualClock clock;
    platform::HeadlessVideo video(clock, c.screen);
    Application app(video, clock, vonkel::testing::MakeScheduledIntervalWaiter);
    video.Wait(10)
        .Then([&] {
          const auto* box = video.TopWindow();
          ASSERT_NE(box, nullptr);
          EXPECT_GE(box->bounds.left, 0);
          EXPECT_GE(box->bounds.top, 0);
          EXPECT_LE(box->bounds.left + box->bounds.width, c.screen.width);
          EXPECT_LE(box->bounds.top + box->bounds.height, c.screen.height);
          // The text wrapped rather than being cut off: the box is taller than one line's.
          EXPECT_GT(box->bounds.height, 150);
        })
        .Key(platform::Key::kEnter);
    EXPECT_EQ(app.ShowMessage(CannotOpen(c.path_length)), MessageResult::kOk);
  }
}

// Refuses every window, as SDL does one larger than it can make.
class RefusingVideo : public platform::HeadlessVideo {
 public:
  using HeadlessVideo::HeadlessVideo;
  // Throws where a box would get its window, so the box fails before it can be seen or answered.
  platform::WindowId CreateWindow(const std::string&, const platform::PixelRect&) override {
    throw std::runtime_error("Cannot create a window: Window is too large");
  }
};

// No key is queued: with no window to answer, ShowMessage has to return by itself, with OK where
// that is the only button and No for a question.
TEST(MessageBoxTest, BoxThatCannotBeMadeNeverEndsTheProgram) {
  platform::VirtualClock clock;
  RefusingVideo video(clock);
  Application app(video, clock, vonkel::testing::MakeScheduledIntervalWaiter);
  app.title = "Vonkel Gr 0-1";
  EXPECT_EQ(app.ShowMessage(CannotOpen(140)), MessageResult::kOk);
  EXPECT_EQ(app.ShowMessage(Question()), MessageResult::kNo) << "the careful answer";
  bool after = false;
  app.Invoke([] { throw std::runtime_error("Cannot open file /pkg/a.wav"); });
  after = true;
  EXPECT_TRUE(after);
  // Two direct calls and the one from Invoke: a message counts as shown even when its box could
  // not be made.
  EXPECT_EQ(app.shown_messages().size(), 3u);
}

TEST(ModalFormTest, OtherWindowsTakeNoInputWhileAModalFormIsUp) {
  HeadlessApp h;
  Form main(h.app, "main");
  main.SetFormBounds({0, 0, 800, 600});
  int main_clicks = 0;
  auto* area = Make<Control>(&main, "area");
  area->SetBounds({0, 0, 100, 100});
  area->on_click = [&] { ++main_clicks; };
  h.app.SetMainForm(&main);
  main.Show();

  Form modal(h.app, "modal");
  modal.SetFormBounds({0, 0, 200, 200});
  // The modal window is centred: (300, 200); the main window's click area lies outside it.
  h.video.Click(50, 50)
      .Wait(10)
      .Then([&] { EXPECT_TRUE(modal.showing_modally()); })
      .CloseTopWindow();
  // The script's click on the main window falls within this call and is dropped, not kept for
  // later. Closing the window gives kCancel.
  const ModalResult result = modal.ShowModal();
  EXPECT_EQ(result, ModalResult::kCancel);
  EXPECT_EQ(main_clicks, 0);
  // The same click again, now that the modal form is gone, shows that the area does work and that
  // only the modal form held it back.
  h.video.Click(50, 50);
  h.Run();
  EXPECT_EQ(main_clicks, 1);
}

TEST(FormTest, DoubleClickGivesOneClickThenOneDoubleClick) {
  HeadlessApp h;
  Form main(h.app, "main");
  main.SetFormBounds({0, 0, 800, 600});
  std::vector<std::string> events;
  auto* area = Make<Control>(&main, "area");
  area->SetBounds({10, 10, 100, 100});
  area->on_click = [&] { events.push_back("click"); };
  area->on_double_click = [&] { events.push_back("double"); };
  main.Show();
  h.video.DoubleClick(20, 20);
  h.Run();
  // The second press of the pair gives "double" in place of another "click".
  EXPECT_EQ(events, (std::vector<std::string>{"click", "double"}));
}

TEST(FormTest, OnlyTheChangedAreaIsRedrawn) {
  HeadlessApp h;
  Form main(h.app, "main");
  main.SetFormBounds({0, 0, 800, 600});
  main.color = kBlack;
  auto* box = Make<Control>(&main, "box");
  box->SetBounds({100, 100, 10, 10});
  main.Show();
  // Lets the first painting of the whole window pass, so that only what Hide and Show ask for is
  // left.
  h.Advance(1);
  EXPECT_FALSE(main.has_dirty_areas());
  box->Hide();
  box->Show();
  // Nothing else asked for a redraw: one small area, not the whole window.
  EXPECT_TRUE(main.has_dirty_areas());
  int presents = h.video.TopWindow()->presents;
  h.Advance(1);
  // Hide and Show both ask for a redraw, yet one present serves the two.
  EXPECT_EQ(h.video.TopWindow()->presents, presents + 1);
  h.Advance(1000);
  EXPECT_EQ(h.video.TopWindow()->presents, presents + 1) << "an idle window is not redrawn";
}

}  // namespace
}  // namespace vonkel::ui

namespace vonkel::ui {
namespace {

TEST(FormTest, ControlPressedKeepsGettingMovesOutsideItUntilRelease) {
  testing::HeadlessApp h;
  Form main(h.app, "main");
  main.SetFormBounds({0, 0, 800, 600});
  auto* handle = Make<Control>(&main, "handle");
  handle->SetBounds({100, 100, 20, 20});
  auto* other = Make<Control>(&main, "other");
  other->SetBounds({300, 100, 50, 50});
  std::vector<Point> handle_moves;
  int other_moves = 0;
  handle->on_mouse_move = [&](int x, int y) { handle_moves.push_back({x, y}); };
  other->on_mouse_move = [&](int, int) { ++other_moves; };
  main.Show();
  // The move to (310, 110) lies over `other` but comes while the button is down, so `handle` gets
  // it as (310 - 100, 110 - 100) = (210, 10). The move to (320, 120) comes after the release and
  // goes to `other`.
  h.video.MoveTo(110, 110).Press(110, 110).MoveTo(310, 110).Release(310, 110).MoveTo(320, 120);
  h.Run();
  ASSERT_GE(handle_moves.size(), 2u);
  EXPECT_EQ(handle_moves.back(), (Point{210, 10})) << "in the pressed control's coordinates";
  EXPECT_EQ(other_moves, 1) << "only after the release";
}

}  // namespace
}  // namespace vonkel::ui
