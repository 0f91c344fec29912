#pragma once
// A borderless top-level window built from controls, composed into its own canvas.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/video.h"
#include "ui/control.h"

namespace vonkel::ui {

class Application;

// How a modal showing ended: with one of a box's answers, or closed without one (kCancel).
enum class ModalResult { kOk, kCancel, kYes, kNo };

class Form : public Control {
 public:
  Form(Application& app, std::string name);
  ~Form() override;

  Application& app() const { return app_; }

  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);
  Color color = kButtonFace;
  bool double_buffered = false;
  // Placed in the middle of the screen when first shown (never above or left of its corner).
  bool centre_on_first_show = true;

  // Bounds on the screen.
  void SetFormBounds(const Rect& bounds) { SetBounds(bounds); }

  void Show();
  void Hide();
  // Closes the window: ends a modal showing, ends the program for the main form, hides others.
  void Close();
  void Minimize();
  void Restore();
  bool minimized() const;
  // Shows the window modally: the other windows take no input until it closes, or the program
  // ends (kCancel then).
  ModalResult ShowModal();
  bool showing_modally() const { return modal_depth_ > 0; }
  // Ends the modal showing with `result`.
  void SetModalResult(ModalResult result) { modal_result_ = result; }

  // Every control of the window, in the order they were created.
  const std::vector<Control*>& components() const { return components_; }
  Control* FindComponent(const std::string& name) const;

  std::function<void()> on_activate;
  std::function<void()> on_deactivate;
  // A character, as its 8-bit code of the western code page (0 to 255).
  std::function<void(int code)> on_key_press;
  std::function<void(platform::Key key, unsigned modifiers)> on_key_down;  // any key

  // Painting: the changed areas are redrawn and copied to the screen by the application.
  void InvalidateArea(const Rect& area);
  void InvalidateAll() { InvalidateArea({0, 0, bounds().width, bounds().height}); }
  bool has_dirty_areas() const { return !dirty_.empty(); }
  // Changed areas that PaintDirty would draw now: the window is up and shown.
  bool needs_painting() const { return has_dirty_areas() && visible() && window_ != 0; }
  void PaintDirty();
  const Canvas& canvas() const { return canvas_; }

  platform::WindowId window_id() const { return window_; }
  bool ever_shown() const { return ever_shown_; }

  // Pointer and keyboard input addressed to this window (from the application).
  void HandleMouseMove(Point p);
  void HandleMouseDown(Point p, int button, int clicks);
  void HandleMouseUp(Point p, int button);
  void HandleMouseLeaveWindow();
  void ForgetControl(Control* control);

 protected:
  void Paint(Canvas& canvas, const Rect& area, const Rect& clip) override;

 private:
  friend class Control;
  void RegisterComponent(Control* control) { components_.push_back(control); }
  void EnsureWindow();
  void SetHovered(Control* control);

  Application& app_;
  std::string caption_;
  platform::WindowId window_ = 0;
  bool ever_shown_ = false;
  bool activated_ = false;
  int modal_depth_ = 0;
  // Empty while the modal showing goes on.
  std::optional<ModalResult> modal_result_;
  std::vector<Control*> components_;
  std::vector<Rect> dirty_;
  Canvas canvas_;
  Control* hovered_ = nullptr;
  Control* pressed_ = nullptr;
};

}  // namespace vonkel::ui
