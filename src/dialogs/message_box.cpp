// WrapText and the message box.
#include "dialogs/message_box.h"

#include "dialogs/frames.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

CountedString AlignLine(const CountedString& line, uint8_t width, uint8_t alignment) {
  switch (alignment) {
    case kAlignCenter:
      return CenterText(line, width);
    case kAlignJustify:
      return JustifyText(line, width);
    case kAlignRight:
      return AlignRight(line, width);
    default:
      return line;
  }
}

// Stores line number lineCount (from 1); lines past the eighth have no place and are dropped.
void StoreLine(TextLines& lines, uint8_t lineCount, const CountedString& line) {
  if (lineCount >= 1 && lineCount <= kMaxTextLines) lines[lineCount - 1] = line;
}

}  // namespace

void WrapText(const CountedString& text, uint8_t width, uint8_t alignment, TextLines& lines, uint8_t& lineCount) {
  int count = 1;
  CountedString current;
  for (int i = 1; i <= text.Length(); ++i) {
    const uint8_t c = text.At(i) == '\t' ? ' ' : text.At(i);
    current.Append(c);
    if (current.Length() <= width && c != kLineBreak) continue;
    int k;
    if (c == kLineBreak) {
      current.Set(current.Length(), ' ');
      k = current.Length();
    } else {
      k = current.Length() - 1;
    }
    while (k > 0 && current.At(k) != ' ') --k;
    CountedString finished;
    if (k > 0) {
      // The blank at k belongs to neither line.
      finished = AlignLine(CopyRange(current, 1, static_cast<uint8_t>(k - 1)), width, alignment);
      current = CopyRange(current, static_cast<uint8_t>(k + 1), current.Length());
    } else {
      // No blank to break at: a hard cut, not aligned.
      finished = CopyRange(current, 1, width);
      current = CopyRange(current, static_cast<uint8_t>(width + 1), current.Length());
    }
    StoreLine(lines, static_cast<uint8_t>(count), finished);
    ++count;
  }
  // The last line is never justified.
  StoreLine(lines, static_cast<uint8_t>(count),
            alignment == kAlignJustify ? current : AlignLine(current, width, alignment));
  if (text.Empty()) count = 0;
  lineCount = static_cast<uint8_t>(count > kMaxTextLines ? kMaxTextLines : count);
}

void ShowMessageAt(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t textColor, uint8_t frameColor,
                   uint8_t backColor, const CountedString& title, const CountedString& text, uint8_t frameStyle,
                   uint8_t alignment) {
  CursorState saved;
  SaveCursor(saved);
  TextLines lines;
  uint8_t n = 0;
  WrapText(text, static_cast<uint8_t>(right - left - 3), alignment, lines, n);
  TextWindow window(left, top, right, bottom, frameColor, backColor, title, frameStyle);
  window.Open();
  SetColors(textColor, backColor);
  for (int i = 1; i <= n && top + i < bottom; ++i) {
    WriteAt(static_cast<uint8_t>(left + 2), static_cast<uint8_t>(top + i), lines[i - 1]);
  }
  if (ReadKey() == 0) ReadKey();
  window.Close();
  RestoreCursor(saved);
}

void ShowMessage(const CountedString& text, uint8_t color) {
  TextLines lines;
  uint8_t n = 0;
  WrapText(text, 52, kAlignCenter, lines, n);
  const uint8_t top = static_cast<uint8_t>((25 - (n + 2)) / 2);
  ShowMessageAt(12, top, 67, static_cast<uint8_t>(top + n + 1), kWhite, static_cast<uint8_t>(color + 8), color,
                CountedString(), text, 2, kAlignCenter);
}

}  // namespace kolvex
