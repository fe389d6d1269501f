// Push buttons, the button row with its key loop, and AskChoice.
#include "dialogs/choice_dialog.h"

#include "dialogs/frames.h"
#include "dialogs/message_box.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"

namespace kolvex {

namespace {

constexpr uint8_t kBar = '|';

CountedString OneChar(uint8_t c) { return CountedString().Append(c); }

// The position of the "|" that ends the label starting at p; a list whose last label
// lacks its bar ends at its last character, as if the bar were there.
int LabelEnd(const CountedString& list, int p) {
  const int q = PosFrom(list, OneChar(kBar), static_cast<uint8_t>(p));
  return q == 0 ? list.Length() + 1 : q;
}

// Counts the labels and finds the width measure of AskChoice: for the first label its
// length + 1, for every later one its length (the scan skips a label's first character).
void MeasureButtonList(const CountedString& list, int& labelCount, int& widthMeasure) {
  labelCount = 0;
  widthMeasure = 0;
  int p = 1;
  while (p <= list.Length()) {
    const int q = LabelEnd(list, p);
    const int candidate = q - p + 1;
    if (candidate > widthMeasure) widthMeasure = candidate;
    ++labelCount;
    p = q + 2;
  }
}

}  // namespace

Button::Button(uint8_t left, uint8_t top, uint8_t width, uint8_t textColor, uint8_t backColor,
               const CountedString& caption)
    : left(left), top(top), width(width), textColor(textColor), backColor(backColor), caption(caption) {
  const Console& console = TheConsole();
  savedLeftCell = console.CellAt(left, top);
  savedRightCell = console.CellAt(static_cast<uint8_t>(left + width - 1), top);
}

void Button::Draw() {
  CursorState saved;
  SaveCursor(saved);
  SetColors(textColor, backColor);
  FillBlock(left, top, static_cast<uint8_t>(left + width - 1), top, backColor);
  const uint8_t shortest = static_cast<uint8_t>(width - 3);
  while (caption.Length() < shortest && !caption.Full()) caption = CountedString(" ") + caption + ' ';
  const uint8_t longest = static_cast<uint8_t>(width - 2);
  if (caption.Length() > longest) caption.Truncate(longest);
  WriteAt(static_cast<uint8_t>(left + 1), top, caption);
  RestoreCursor(saved);
}

void Button::Highlight() const {
  CursorState saved;
  SaveCursor(saved);
  SetColors(textColor, backColor);
  WriteAt(left, top, OneChar(kMarkRight));
  WriteAt(static_cast<uint8_t>(left + width - 1), top, OneChar(kMarkLeft));
  RestoreCursor(saved);
}

void Button::Unhighlight() const {
  CursorState saved;
  SaveCursor(saved);
  SetColors(textColor, backColor);
  WriteAt(left, top, OneChar(' '));
  WriteAt(static_cast<uint8_t>(left + width - 1), top, OneChar(' '));
  RestoreCursor(saved);
}

void Button::Press() {
  Console& console = TheConsole();
  console.CellAt(left, top) = savedLeftCell;
  console.CellAt(static_cast<uint8_t>(left + width - 1), top) = savedRightCell;
  console.Touch();
  Delay(110);
  Draw();
}

ButtonRow::ButtonRow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t textColor, uint8_t backColor,
                     const CountedString& exitKeys, uint8_t layout, const CountedString& buttonList)
    : layout(layout), textColor(textColor), backColor(backColor), exitKeys(exitKeys) {
  // Parse the labels; the ones past the tenth have no button.
  CountedString rest = buttonList;
  int longestLabel = 0;
  while (!rest.Empty() && count < kMaxButtons) {
    const int p = LabelEnd(rest, 1);
    CountedString label = CopyRange(rest, 1, static_cast<uint8_t>(p - 1));
    label.Truncate(80);
    rest = CopyRange(rest, static_cast<uint8_t>(p + 1), CountedString::kMaxLength);
    labels[count++] = label;
    if (label.Length() > longestLabel) longestLabel = label.Length();
  }
  const uint8_t l = static_cast<uint8_t>(left + 1), t = static_cast<uint8_t>(top + 1);
  const uint8_t r = static_cast<uint8_t>(right - 1), b = static_cast<uint8_t>(bottom - 1);
  const uint8_t availableWidth = static_cast<uint8_t>(r - l + 1);
  const uint8_t availableHeight = static_cast<uint8_t>(b - t + 1);
  const int n = count;
  const int L = longestLabel;
  int pad = 4;
  if (layout == kButtonsInColumn) {
    while (pad + L > availableWidth && pad > 0) pad -= 2;
    buttonWidth = static_cast<uint8_t>(pad == 0 ? availableWidth : pad + L);
    gap = 2 * n - 1 > availableHeight ? 0 : 1;
    const int used = gap * (n - 1) + n;
    startColumn = static_cast<uint8_t>(l + (availableWidth - buttonWidth) / 2);
    startRow = static_cast<uint8_t>(t + (availableHeight - used) / 2);
  } else {
    while (n * (pad + L) + (n - 1) > availableWidth && pad > 0) pad -= 2;
    buttonWidth = static_cast<uint8_t>(pad + L);
    gap = n * (pad + L) + 2 * (n - 1) <= availableWidth ? 2 : 1;
    if (pad == 0) buttonWidth = static_cast<uint8_t>((availableWidth - (n - 1)) / n);
    startRow = static_cast<uint8_t>(t + (b - t) / 2);
    startColumn = static_cast<uint8_t>(l + (availableWidth - (gap * (n - 1) + buttonWidth * n)) / 2);
  }
  for (int i = 1; i <= n; ++i) {
    uint8_t column = startColumn, row = startRow;
    if (layout == kButtonsInColumn) {
      row = static_cast<uint8_t>(startRow + (gap + 1) * (i - 1));
    } else {
      column = static_cast<uint8_t>(startColumn + (gap + buttonWidth) * (i - 1));
    }
    buttons[i - 1] = Button(column, row, buttonWidth, textColor, backColor, labels[i - 1]);
  }
}

void ButtonRow::Draw() {
  for (int i = 0; i < count; ++i) buttons[i].Draw();
  if (selected != 0 && selected <= count) buttons[selected - 1].Highlight();
}

void ButtonRow::Run(uint8_t& key, uint8_t& choice) {
  // A choice past the last button has nothing to highlight: the first is taken instead.
  selected = choice == 0 || choice > count ? 1 : choice;
  uint8_t previous = selected;
  Draw();
  uint8_t code;
  do {
    code = ReadKey();
    if (code == 0) {
      code = ReadKey();
      if (count == 0) continue;
      const bool inColumn = layout == kButtonsInColumn;
      const auto next = [&] { selected = selected == count ? 1 : selected + 1; };
      const auto back = [&] { selected = selected == 1 ? count : selected - 1; };
      switch (code) {
        case kScanUp:
          if (inColumn) back();
          break;
        case kScanDown:
          if (inColumn) next();
          break;
        case kScanRight:
          if (inColumn) {
            selected = count;
          } else {
            next();
          }
          break;
        case kScanLeft:
          if (inColumn) {
            selected = 1;
          } else {
            back();
          }
          break;
        default:
          break;
      }
    }
    if (selected != previous) {
      buttons[previous - 1].Unhighlight();
      buttons[selected - 1].Highlight();
      previous = selected;
    }
  } while (code != kKeyEnter && !ContainsChar(code, exitKeys));
  choice = selected;
  key = code;
  if (key == kKeyEnter && count > 0) {
    buttons[selected - 1].Press();
    Delay(150);
  }
}

void AskChoice(const CountedString& question, uint8_t& choice, uint8_t color, uint8_t layout,
               const CountedString& buttonList) {
  CursorState saved;
  SaveCursor(saved);
  int count = 0, m = 0;
  MeasureButtonList(buttonList, count, m);
  int W, e;
  if (layout == kButtonsInRow) {
    W = count * (m + 5) + 14;
    if (W > 70) W = 70;
    e = 0;
  } else {
    W = m + (m % 2 == 1 ? 1 : 0) + 16;
    e = 2 * count - 1;
  }
  TextLines lines;
  uint8_t n = 0;
  WrapText(question, static_cast<uint8_t>(W - 4), kAlignCenter, lines, n);
  if (n == 0 && layout == kButtonsInRow) e = -1;
  const int H = n + e + 3;
  const int x = (80 - W) / 2;
  const int y = (25 - H) / 2;
  TextWindow window(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + W),
                    static_cast<uint8_t>(y + H), static_cast<uint8_t>(color + 8), color, CountedString(), 2);
  window.Open();
  SetColors(kWhite, color);
  for (int i = 1; i <= n; ++i) WriteAt(static_cast<uint8_t>(x + 3), static_cast<uint8_t>(y + i), lines[i - 1]);
  {
    ButtonRow row(static_cast<uint8_t>(x + 2), static_cast<uint8_t>(y + n), static_cast<uint8_t>(x + W - 2),
                  static_cast<uint8_t>(y + H + 1), kWhite, kBlack, CountedString("\x1b\r"), layout, buttonList);
    uint8_t key = 0;
    row.Run(key, choice);
    if (key == kKeyEsc) choice = 0;
  }
  window.Close();
  RestoreCursor(saved);
}

}  // namespace kolvex
