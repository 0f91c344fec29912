#pragma once
// The application object: its title, its windows, the one user-interface loop with its
// timers and posted work, and the standard error box.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/video.h"
#include "ui/interval_waiter.h"
#include "ui/message_box.h"

namespace vonkel::ui {

class Form;
class TimerBase;

class Application {
 public:
  // `make_interval_waiter` makes each threaded timer's waiter: by default a thread of its own.
  Application(platform::VideoDriver& video, platform::Clock& clock,
              IntervalWaiterMaker make_interval_waiter = MakeThreadIntervalWaiter);
  ~Application();

  std::string title;

  platform::VideoDriver& video() const { return video_; }
  const platform::Clock& clock() const { return clock_; }
  std::unique_ptr<IntervalWaiter> MakeIntervalWaiter(int timer_id) {
    return make_interval_waiter_(*this, timer_id);
  }

  // The main window: closing it ends the loop.
  void SetMainForm(Form* form) { main_form_ = form; }
  Form* main_form() const { return main_form_; }
  void Run();
  // One step of the loop: unless work is waiting, takes the next input event (waiting for it
  // until the next timer is due or Wake is called) and handles it; then does what is due: a
  // close asked for, posted work, due timers, painting.
  void ProcessOne();
  void Terminate();
  bool terminated() const { return terminated_; }

  // Callable from any thread: runs `work` on the user-interface thread.
  void Post(std::function<void()> work);
  // Callable from any thread: closes the main window as the user would. A request made before
  // the main window exists closes every modal window up meanwhile and waits for the main
  // window, so that no request to end the program is lost or held up by a box.
  void RequestMainFormClose();

  // Runs an event handler; an error it raises ends the handler and shows the standard error box.
  void Invoke(const std::function<void()>& handler);
  // The standard error box: the title as caption, an error sign, the text and a full stop.
  void ShowError(const std::string& text);

  // Modal message boxes, drawn by this layer (a test or a platform may replace them).
  MessageResult ShowMessage(const MessageRequest& request);
  std::function<MessageResult(const MessageRequest&)> message_box_override;
  // Every message box shown, in order (what a test or a log wants to know).
  const std::vector<MessageRequest>& shown_messages() const { return shown_messages_; }

  // Sees every key press and release in the program's windows before they are handled,
  // whichever window is modal: for a key combination that works on every screen.
  std::function<void(const platform::Event&)> on_key_event;

  // For forms.
  void RegisterForm(Form* form);
  void UnregisterForm(Form* form);
  void FormShown(Form* form);
  void PushModal(Form* form);
  void PopModal(Form* form);
  Form* top_modal() const { return modal_stack_.empty() ? nullptr : modal_stack_.back(); }
  void PaintDirtyForms();

  // For timers.
  int RegisterTimer(TimerBase* timer);
  void UnregisterTimer(int id);
  void ScheduleTimer(int id, unsigned generation, int interval_ms, bool post_tick);
  void CancelTimer(int id);
  void DeliverTimerTick(int id, unsigned generation);

 private:
  struct Scheduled {
    std::int64_t due;
    unsigned generation;
    int interval;
    bool post_tick;
  };
  void RunDueWork();
  bool WorkIsWaiting();
  void RunPosted();
  void CloseMainFormWhenAsked();
  void FireDueTimers();
  int MillisecondsToNextTimer() const;
  void Dispatch(const platform::Event& event);
  Form* FormOf(platform::WindowId window) const;
  bool TakesInput(Form* form) const;

  platform::VideoDriver& video_;
  platform::Clock& clock_;
  IntervalWaiterMaker make_interval_waiter_;
  bool terminated_ = false;
  std::atomic<bool> close_requested_{false};
  Form* main_form_ = nullptr;
  std::vector<Form*> forms_;
  std::vector<Form*> modal_stack_;
  Form* pointer_form_ = nullptr;

  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;

  int next_timer_id_ = 1;
  std::map<int, TimerBase*> timers_;
  std::map<int, Scheduled> schedule_;

  std::vector<MessageRequest> shown_messages_;
};

}  // namespace vonkel::ui
