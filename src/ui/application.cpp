#include "ui/application.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>
#include <utility>

#include "ui/character_codes.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace vonkel::ui {

Application::Application(platform::VideoDriver& video, platform::Clock& clock,
                         IntervalWaiterMaker make_interval_waiter)
    : video_(video), clock_(clock), make_interval_waiter_(std::move(make_interval_waiter)) {}

Application::~Application() = default;

void Application::Run() {
  while (!terminated_) ProcessOne();
}

void Application::Terminate() {
  terminated_ = true;
  video_.Wake();
}

void Application::Post(std::function<void()> work) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(work));
  }
  video_.Wake();
}

void Application::RequestMainFormClose() {
  close_requested_ = true;
  video_.Wake();
}

void Application::CloseMainFormWhenAsked() {
  if (!close_requested_) return;
  if (main_form_ == nullptr) {
    // Still starting: a box that is up (a start-up message, a question) is answered as with
    // Escape, and the request waits for the main window.
    if (Form* box = top_modal()) box->Close();
    return;
  }
  close_requested_ = false;
  main_form_->Close();
}

void Application::RunPosted() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(posted_mutex_);
      if (posted_.empty()) return;
      // Work is taken out under the lock but run outside it, so it may call Post itself; whatever
      // it posts is run by this same loop.
      work = std::move(posted_.front());
      posted_.pop_front();
    }
    Invoke(work);
  }
}

// Keeps a failing handler from ending the event loop. Only exceptions derived from std::exception
// are caught; others pass through.
void Application::Invoke(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void Application::ShowError(const std::string& text) {
  MessageRequest request;
  request.kind = MessageKind::kError;
  request.caption = title;
  request.text = text + ".";
  request.buttons = MessageButtons::kOk;
  ShowMessage(request);
}

MessageResult Application::ShowMessage(const MessageRequest& request) {
  // Recorded before the override is looked at, so the list holds messages answered either way.
  shown_messages_.push_back(request);
  if (message_box_override) return message_box_override(request);
  return RunMessageBox(*this, request);
}

void Application::RegisterForm(Form* form) {
  forms_.push_back(form);
}

void Application::UnregisterForm(Form* form) {
  // Clears each place that may still hold the form; a later event or paint would otherwise reach a
  // dead object.
  std::erase(forms_, form);
  std::erase(modal_stack_, form);
  if (pointer_form_ == form) pointer_form_ = nullptr;
  if (main_form_ == form) main_form_ = nullptr;
}

void Application::FormShown(Form* form) {
  // The most recently shown window comes first, as on a desktop.
  std::erase(forms_, form);
  forms_.push_back(form);
}

void Application::PushModal(Form* form) {
  modal_stack_.push_back(form);
}

void Application::PopModal(Form* form) {
  std::erase(modal_stack_, form);
}

bool Application::TakesInput(Form* form) const {
  // Without a modal form all forms take input, otherwise only the one opened last.
  return modal_stack_.empty() || modal_stack_.back() == form;
}

Form* Application::FormOf(platform::WindowId window) const {
  for (Form* f : forms_) {
    if (f->window_id() == window) return f;
  }
  return nullptr;
}

void Application::PaintDirtyForms() {
  for (Form* f : forms_) f->PaintDirty();
}

int Application::RegisterTimer(TimerBase* timer) {
  // Ids are not reused, so a tick still queued for an unregistered timer finds nothing in
  // DeliverTimerTick and cannot reach a newer timer.
  const int id = next_timer_id_++;
  timers_[id] = timer;
  return id;
}

void Application::UnregisterTimer(int id) {
  timers_.erase(id);
  schedule_.erase(id);
}

void Application::ScheduleTimer(int id, unsigned generation, int interval_ms, bool post_tick) {
  // Replaces any earlier entry for this id. The wake lets the loop work out its wait again, as the
  // new due time may be nearer than the one it sleeps towards.
  schedule_[id] = {clock_.NowMs() + interval_ms, generation, interval_ms, post_tick};
  video_.Wake();
}

void Application::CancelTimer(int id) {
  schedule_.erase(id);
}

void Application::DeliverTimerTick(int id, unsigned generation) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->DeliverTick(generation);
}

// Gives -1 when nothing is scheduled and 0 when a timer is overdue: due at 1500, the result is 40
// at 1460 and 0 at 1510.
int Application::MillisecondsToNextTimer() const {
  if (schedule_.empty()) return -1;
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (const auto& [id, s] : schedule_) earliest = std::min(earliest, s.due);
  return static_cast<int>(std::max<std::int64_t>(0, earliest - clock_.NowMs()));
}

void Application::FireDueTimers() {
  // Each timer fires at most once a pass, against the time the pass began: a handler slower
  // than its interval, or a machine that slept, must not keep the loop here.
  const std::int64_t now = clock_.NowMs();
  std::set<int> fired;
  for (;;) {
    auto due = schedule_.end();
    for (auto it = schedule_.begin(); it != schedule_.end(); ++it) {
      if (it->second.due <= now && !fired.contains(it->first) &&
          (due == schedule_.end() || it->second.due < due->second.due)) {
        due = it;
      }
    }
    if (due == schedule_.end()) return;
    const int id = due->first;
    const Scheduled entry = due->second;
    fired.insert(id);
    // Periodic: the next tick is one interval after this one was due; ticks missed by more
    // than that are dropped, not fired in a burst.
    due->second.due =
        entry.due + entry.interval > now ? entry.due + entry.interval : now + entry.interval;
    if (entry.post_tick) {
      Post([this, id, generation = entry.generation] { DeliverTimerTick(id, generation); });
    } else {
      DeliverTimerTick(id, entry.generation);
    }
  }
}

void Application::ProcessOne() {
  // Work already waiting (posted, a close asked for, a window to paint) goes before the next
  // event. A due timer only shortens the wait to a look, so that input is still taken while
  // timers keep falling due.
  if (!terminated_ && !WorkIsWaiting()) {
    platform::Event event;
    if (video_.WaitEvent(event, MillisecondsToNextTimer())) Dispatch(event);
  }
  RunDueWork();
}

void Application::RunDueWork() {
  CloseMainFormWhenAsked();
  RunPosted();
  FireDueTimers();
  PaintDirtyForms();
}

bool Application::WorkIsWaiting() {
  {
    std::lock_guard lock(posted_mutex_);
    if (!posted_.empty()) return true;
  }
  if (close_requested_ && (main_form_ != nullptr || top_modal() != nullptr)) return true;
  return std::any_of(forms_.begin(), forms_.end(), [](Form* f) { return f->needs_painting(); });
}

void Application::Dispatch(const platform::Event& event) {
  using platform::EventType;
  Form* form = FormOf(event.window);
  if (form == nullptr) return;
  if ((event.type == EventType::kKeyDown || event.type == EventType::kKeyUp) && on_key_event) {
    Invoke([&] { on_key_event(event); });
  }
  switch (event.type) {
    case EventType::kMouseMove:
    case EventType::kMouseDown:
    case EventType::kMouseUp: {
      if (!TakesInput(form)) return;
      if (pointer_form_ != nullptr && pointer_form_ != form)
        pointer_form_->HandleMouseLeaveWindow();
      pointer_form_ = form;
      const Point p{event.x, event.y};
      if (event.type == EventType::kMouseMove) {
        form->HandleMouseMove(p);
      } else if (event.type == EventType::kMouseDown) {
        form->HandleMouseMove(p);
        form->HandleMouseDown(p, event.button, event.clicks);
      } else {
        form->HandleMouseUp(p, event.button);
      }
      break;
    }
    case EventType::kKeyDown: {
      Form* target = top_modal() != nullptr ? top_modal() : form;
      if (target->on_key_down) {
        Invoke([&] { target->on_key_down(event.key, event.modifiers); });
      }
      // Keys that stand for characters of their own.
      int code = -1;
      if (event.key == platform::Key::kBackspace) {
        code = (event.modifiers & platform::kModCtrl) ? 127 : 8;
      } else if (event.key == platform::Key::kEnter) {
        code = 13;
      } else if (event.key == platform::Key::kEscape) {
        code = 27;
      } else if (event.key == platform::Key::kTab) {
        code = 9;
      }
      if (code >= 0 && target->on_key_press) Invoke([&] { target->on_key_press(code); });
      break;
    }
    case EventType::kTextInput: {
      Form* target = top_modal() != nullptr ? top_modal() : form;
      if (!target->on_key_press) break;
      // A character the 8-bit code page cannot hold is not handed on as some other one.
      for (const int code : WesternCharacterCodes(event.text)) {
        Invoke([&] { target->on_key_press(code); });
      }
      break;
    }
    case EventType::kCloseRequest:
      if (TakesInput(form)) form->Close();
      break;
    case EventType::kExposed:
    case EventType::kRestored:
      form->InvalidateAll();
      break;
    case EventType::kKeyUp:
    case EventType::kMinimized:
      break;
  }
}

}  // namespace vonkel::ui
