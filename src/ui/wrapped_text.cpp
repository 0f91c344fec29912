#include "ui/wrapped_text.h"

#include <algorithm>

#include "ui/font.h"

namespace vonkel::ui {
namespace {

constexpr const char* kCut = "...";

class Fitter {
 public:
  Fitter(Font& font, int em, int width) : font_(font), em_(em), width_(width) {}
  bool Fits(const std::string& line) const { return font_.TextWidth(line, em_) <= width_; }

 private:
  Font& font_;
  int em_;
  int width_;
};

// Up to `count` lines from the text's start, filled word by word and a word wider than a line
// character by character; `*shown` becomes the length of the text they hold.
std::vector<std::string> FirstLines(const Fitter& fitter, const std::string& text,
                                    std::size_t count, std::size_t* shown) {
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    std::string& line = lines.back();
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (fitter.Fits(candidate)) {
      line = candidate;
    } else {
      if (!line.empty()) {
        if (lines.size() == count) {
          *shown = start;
          return lines;
        }
        lines.emplace_back();
      }
      for (std::size_t i = 0; i < word.size(); ++i) {
        std::string& current = lines.back();
        if (!current.empty() && !fitter.Fits(current + word[i])) {
          if (lines.size() == count) {
            *shown = start + i;
            return lines;
          }
          lines.emplace_back();
        }
        lines.back() += word[i];
      }
    }
    start = end + 1;
  }
  *shown = text.size();
  return lines;
}

// Up to `count` lines that end with the text's end, filled the same way from the end back.
std::vector<std::string> LastLines(const Fitter& fitter, const std::string& text,
                                   std::size_t count) {
  std::vector<std::string> lines(1);  // the last line first
  auto in_order = [&lines] { return std::vector<std::string>(lines.rbegin(), lines.rend()); };
  std::size_t end = text.size();
  for (;;) {
    const std::size_t space = end == 0 ? std::string::npos : text.rfind(' ', end - 1);
    const std::size_t start = space == std::string::npos ? 0 : space + 1;
    const std::string word = text.substr(start, end - start);
    std::string& line = lines.back();
    const std::string candidate = line.empty() ? word : word + " " + line;
    if (fitter.Fits(candidate)) {
      line = candidate;
    } else {
      if (!line.empty()) {
        if (lines.size() == count) return in_order();
        lines.emplace_back();
      }
      for (std::size_t i = word.size(); i-- > 0;) {
        std::string& current = lines.back();
        if (!current.empty() && !fitter.Fits(word[i] + current)) {
          if (lines.size() == count) return in_order();
          lines.emplace_back();
        }
        lines.back().insert(0, 1, word[i]);
      }
    }
    if (space == std::string::npos) return in_order();
    end = space;
  }
}

// One line of the text's start and its end around the cut mark. The end gets the room the
// file's own name needs (what follows the last folder separator), at least half the line and
// at most four fifths of it, so that some of the start still shows.
std::string OneLineCutInTheMiddle(Font& font, int em, const std::string& text, int width) {
  const int room = std::max(0, width - font.TextWidth(kCut, em));
  const std::size_t separator = text.find_last_of("/\\");
  const int name_width =
      separator == std::string::npos ? 0 : font.TextWidth(text.substr(separator + 1), em);
  const int end_room = std::clamp(name_width, room / 2, room * 4 / 5);
  std::size_t tail = 0;
  while (tail < text.size() &&
         font.TextWidth(text.substr(text.size() - tail - 1), em) <= end_room) {
    ++tail;
  }
  const std::string end = text.substr(text.size() - tail);
  std::size_t head = 0;
  while (head < text.size() - tail &&
         font.TextWidth(text.substr(0, head + 1) + kCut + end, em) <= width) {
    ++head;
  }
  return text.substr(0, head) + kCut + end;
}

}  // namespace

std::vector<std::string> WrapText(Font& font, int em, const std::string& text, int width,
                                  std::size_t max_lines) {
  const Fitter fitter(font, em, width);
  std::size_t shown = 0;
  std::vector<std::string> lines =
      FirstLines(fitter, text, std::max<std::size_t>(1, max_lines), &shown);
  if (shown == text.size()) return lines;
  if (max_lines <= 1) return {OneLineCutInTheMiddle(font, em, text, width)};

  // The first lines, the last of them filled up to the cut mark, then the text's last lines.
  const std::size_t tail_lines = max_lines / 2;
  lines = FirstLines(fitter, text, max_lines - tail_lines, &shown);
  std::string& last = lines.back();
  while (shown < text.size() && fitter.Fits(last + text[shown] + kCut)) last += text[shown++];
  while (!last.empty() && !fitter.Fits(last + kCut)) {
    last.pop_back();
    --shown;
  }
  last += kCut;
  const std::vector<std::string> tail = LastLines(fitter, text.substr(shown), tail_lines);
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

}  // namespace vonkel::ui
