/*
 * Lays out a modal message box from a request, runs it and turns the way it ended into a
 * MessageResult. The text is wrapped against the screen first, because the size of the wrapped
 * lines fixes the form's size, and every control is then placed from that size. Clicks and keys
 * both end the box by setting the form's modal result. The handlers hold references to locals of
 * the running call, so they are usable only until it returns.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "ui/application.h"
#include "ui/artwork.h"
#include "ui/font.h"
#include "ui/form.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/push_button.h"
#include "ui/wrapped_text.h"

namespace vonkel::ui {
namespace {

constexpr int kTextEm = 15;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;

const char* IconName(MessageKind kind) {
  switch (kind) {
    case MessageKind::kInformation:
      return "icon_information";
    case MessageKind::kWarning:
      return "icon_warning";
    case MessageKind::kConfirmation:
      return "icon_question";
    case MessageKind::kError:
      return "icon_error";
  }
  // Reached only by a value outside the enumerators, which then gets the information icon.
  return "icon_information";
}

// The box around its text: icon and margins beside it, title strip, buttons and margins above
// and below it.
constexpr int kSideChrome = 32 + 24 + 32;
constexpr int kTitleHeight = 26;
// 26 for the title, 20 above the text, 20 below it, 28 for the buttons and 16 under them: 110
// pixels plus the body.
constexpr int kVerticalChrome = kTitleHeight + 20 + 20 + kButtonHeight + 16;

// What Escape answers: No, or OK for a box with only that.
MessageResult EscapeResult(const MessageRequest& request) {
  return request.buttons == MessageButtons::kYesNo ? MessageResult::kNo : MessageResult::kOk;
}

}  // namespace

MessageResult RunMessageBox(Application& app, const MessageRequest& request) {
  Form box(app, "messagebox");
  box.SetCaption(request.caption);
  box.color = kButtonFace;

  std::vector<std::string> captions = request.button_captions;
  if (captions.empty()) {
    captions = request.buttons == MessageButtons::kYesNo ? std::vector<std::string>{"&Yes", "&No"}
                                                         : std::vector<std::string>{"OK"};
  }
  // Never wider or taller than the screen, whatever the text.
  const platform::PixelRect screen = app.video().ScreenBounds();
  // The sides take 88 pixels and 8 stay spare: a screen 400 wide leaves 304 for text, while one
  // 640 wide leaves 544 and the cap of 420 decides. The floor of 40 keeps the width positive on a
  // tiny screen.
  const int max_text_width = std::max(40, std::min(kMaxTextWidth, screen.width - kSideChrome - 8));
  Font* font = Font::Get(FontFace::kSans);
  std::string text = request.text;
  int text_width = 200, text_height = 20;
  // Without a font nothing can be measured, so the text stays unwrapped in the preset area of 200
  // by 20.
  if (font != nullptr) {
    const int line_height = font->LineHeight(kTextEm) + 2;
    const size_t max_lines =
        static_cast<size_t>(std::max(1, (screen.height - kVerticalChrome - 8) / line_height));
    const std::vector<std::string> lines =
        WrapText(*font, kTextEm, request.text, max_text_width, max_lines);
    text.clear();
    int widest = 0;
    for (const std::string& line : lines) {
      if (!text.empty()) text += '\n';
      text += line;
      widest = std::max(widest, font->TextWidth(line, kTextEm));
    }
    text_width = widest + 4;
    text_height = static_cast<int>(lines.size()) * line_height;
  }
  // A gap of 10 between neighbours only: two buttons take 2 * 88 + 10 = 186 pixels, one takes 88.
  const int buttons_width = static_cast<int>(captions.size()) * kButtonWidth +
                            (static_cast<int>(captions.size()) - 1) * 10;
  // A title strip, since the box has no frame of its own.
  const int title_height = kTitleHeight;
  // Two buttons need 226 with their margins, so text narrower than 138 pixels leaves the width to
  // them.
  const int width = std::max(text_width + kSideChrome, buttons_width + 40);
  // Short text still leaves room for the icon, which is 32 high.
  const int body = std::max(text_height, 32);
  const int height = kVerticalChrome + body;
  box.SetFormBounds({0, 0, width, height});

  auto* title_bar = Make<Panel>(&box, "titlebar");
  title_bar->SetBounds({0, 0, width, title_height});
  title_bar->color = Rgb(0, 120, 215);
  auto* title_text = Make<Label>(title_bar, "caption");
  title_text->SetBounds({8, 5, width - 16, title_height - 6});
  title_text->color = kWhite;
  title_text->bold = true;
  title_text->SetText(request.caption);

  auto* icon = Make<Picture>(&box, "icon");
  icon->SetBounds({16, title_height + 18, 32, 32});
  icon->stretch = true;
  if (!ArtworkBytes(IconName(request.kind)).empty())
    icon->SetPicture(Artwork(IconName(request.kind)));

  auto* label = Make<Label>(&box, "text");
  label->SetBounds({16 + 32 + 16, title_height + 20, text_width, text_height});
  label->SetText(text);

  // An index past the end falls back to the last button. The captions were filled in above if
  // there were none, so the subtraction cannot wrap round.
  const size_t default_button = std::min(request.default_button, captions.size() - 1);
  std::vector<PushButton*> buttons;
  int x = (width - buttons_width) / 2;
  for (size_t i = 0; i < captions.size(); ++i) {
    auto* button = Make<PushButton>(&box, "button" + std::to_string(i), captions[i]);
    button->SetBounds({x, height - 16 - kButtonHeight, kButtonWidth, kButtonHeight});
    button->is_default = i == default_button;
    x += kButtonWidth + 10;
    buttons.push_back(button);
  }
  const bool yes_no = request.buttons == MessageButtons::kYesNo;
  // Position decides, not the caption: in a yes/no box index 0 is Yes and a later one is No, and
  // in the other kind each button means OK.
  auto result_of = [&](size_t index) {
    if (!yes_no) return ModalResult::kOk;
    return index == 0 ? ModalResult::kYes : ModalResult::kNo;
  };
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The index is copied because the loop variable is gone by the time of a click.
    buttons[i]->on_click = [&box, &result_of, i] { box.SetModalResult(result_of(i)); };
  }
  box.on_key_down = [&](platform::Key key, unsigned) {
    if (key == platform::Key::kEnter || key == platform::Key::kSpace) {
      box.SetModalResult(result_of(default_button));
    } else if (key == platform::Key::kEscape) {
      // The same answers as EscapeResult, in the form's own result type.
      box.SetModalResult(yes_no ? ModalResult::kNo : ModalResult::kOk);
    } else {
      for (size_t i = 0; i < buttons.size(); ++i) {
        const char letter = buttons[i]->access_letter();
        if (key != platform::Key::kNone &&
            key == platform::KeyOfCharacter(static_cast<unsigned char>(letter))) {
          box.SetModalResult(result_of(i));
        }
      }
    }
  };

  ModalResult modal = ModalResult::kCancel;
  try {
    modal = box.ShowModal();
  } catch (const std::exception& error) {
    // A message that cannot be shown must not end the program: it goes to the log instead.
    std::fprintf(stderr, "vonkel: cannot show the message \"%s\": %s\n", request.text.c_str(),
                 error.what());
    // A question that could not be shown counts as refused, so the caller never goes ahead on it.
    return EscapeResult(request);
  }
  switch (modal) {
    case ModalResult::kYes:
      return MessageResult::kYes;
    case ModalResult::kNo:
      return MessageResult::kNo;
    case ModalResult::kOk:
      return MessageResult::kOk;
    case ModalResult::kCancel:
      break;
  }
  // A form that ended without an answer counts as No for a yes/no box, so such a caller need not
  // handle kCancel.
  return yes_no ? MessageResult::kNo : MessageResult::kCancel;
}

}  // namespace vonkel::ui
