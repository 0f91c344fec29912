#pragma once
// Modal message boxes: caption, text, an icon and buttons.

#include <cstddef>
#include <string>
#include <vector>

namespace vonkel::ui {

class Application;

enum class MessageKind { kInformation, kWarning, kConfirmation, kError };
enum class MessageButtons { kOk, kYesNo };
enum class MessageResult { kOk, kYes, kNo, kCancel };

struct MessageRequest {
  MessageKind kind = MessageKind::kInformation;
  std::string caption;
  std::string text;
  MessageButtons buttons = MessageButtons::kOk;
  // Captions of the buttons, with '&' before the access letter.
  std::vector<std::string> button_captions;
  // What Enter and Space answer, as the index of a button (Yes is 0, No 1).
  std::size_t default_button = 0;
};

// Draws the box as a window of this layer and runs it modally; timers go on ticking meanwhile.
MessageResult RunMessageBox(Application& app, const MessageRequest& request);

}  // namespace vonkel::ui
