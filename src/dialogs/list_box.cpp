// The list box: items, drawing, movement and its key loop.
#include "dialogs/list_box.h"

#include "dialogs/frames.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"

namespace kolvex {

namespace {

constexpr uint8_t kArrowUp = 0x1E;
constexpr uint8_t kArrowDown = 0x1F;
constexpr uint8_t kBarShade = 0xB1;

CountedString OneChar(uint8_t c) { return CountedString().Append(c); }

}  // namespace

ListBox::ListBox(uint8_t outerLeft, uint8_t outerTop, uint8_t outerRight, uint8_t outerBottom, uint8_t textColor,
                 uint8_t scrollBarColor, uint8_t backColor, const CountedString& exitKeys,
                 std::span<const CountedString> entries)
    : left(static_cast<uint8_t>(outerLeft + 1)),
      top(static_cast<uint8_t>(outerTop + 1)),
      right(static_cast<uint8_t>(outerRight - 1)),
      bottom(static_cast<uint8_t>(outerBottom - 1)),
      textColor(textColor),
      scrollBarColor(scrollBarColor),
      backColor(backColor),
      exitKeys(exitKeys) {
  SetItems(entries);
}

void ListBox::SetItems(std::span<const CountedString> entries) {
  const int n = entries.size() > kMaxListEntries ? kMaxListEntries : static_cast<int>(entries.size());
  current = 1;
  topItem = 1;
  count = static_cast<uint8_t>(n);
  int w = right - left - 1;
  hasScrollBar = Rows() < n;
  if (hasScrollBar) --w;
  for (int i = 0; i < n; ++i) {
    CountedString item = CopyRange(entries[i], 1, static_cast<uint8_t>(w));
    item += Spaces(static_cast<uint8_t>(w - item.Length()));
    items[i] = CountedString(" ") + item + ' ';
  }
}

void ListBox::WriteItem(uint8_t i, uint8_t foreground, uint8_t background) const {
  SetColors(foreground, background);
  WriteAt(left, static_cast<uint8_t>(top + i - topItem), items[i - 1]);
}

void ListBox::Draw() const {
  CursorState saved;
  SaveCursor(saved);
  FillBlock(left, top, right, bottom, backColor);
  if (hasScrollBar) {
    SetColors(scrollBarColor, backColor);
    WriteAt(right, top, OneChar(kArrowUp));
    WriteAt(right, bottom, OneChar(kArrowDown));
    for (int row = top + 1; row <= bottom - 1; ++row) WriteAt(right, static_cast<uint8_t>(row), OneChar(kBarShade));
  }
  const int last = count < topItem + Rows() - 1 ? count : topItem + Rows() - 1;
  for (int i = topItem; i <= last; ++i) WriteItem(static_cast<uint8_t>(i), textColor, backColor);
  // The current entry in the list's background colour on a bar of the text colour.
  if (count > 0) WriteItem(current, backColor, textColor);
  RestoreCursor(saved);
}

// One movement key. The sums are taken in full: a page step near the 255th entry must not
// wrap around to the top of the list.
void ListBox::MoveBy(uint8_t scanCode) {
  if (count == 0) return;
  const int rows = Rows();
  const int step = rows - 2;
  int newCurrent = current, newTop = topItem;
  switch (scanCode) {
    case kScanUp:
      if (newCurrent > 1) {
        if (hasScrollBar && newCurrent == newTop) --newTop;
        --newCurrent;
      }
      break;
    case kScanDown:
      if (newCurrent < count) {
        if (hasScrollBar && newCurrent > newTop + step) ++newTop;
        ++newCurrent;
      }
      break;
    case kScanHome:
    case kScanLeft:
      newCurrent = 1;
      newTop = 1;
      break;
    case kScanEnd:
    case kScanRight:
      newCurrent = count;
      if (hasScrollBar) newTop = count - rows + 1;
      break;
    case kScanPgUp:
      if (hasScrollBar) {
        newCurrent = newCurrent - (rows - 1) > 0 ? newCurrent - (rows - 1) : 1;
        newTop = newCurrent;
      } else {
        newCurrent = 1;
      }
      break;
    case kScanPgDn:
      if (hasScrollBar) {
        newCurrent = newCurrent + (rows - 1) < count ? newCurrent + (rows - 1) : count;
        newTop = newCurrent - (rows - 1);
      } else {
        newCurrent = count;
      }
      break;
    default:
      break;
  }
  current = static_cast<uint8_t>(newCurrent);
  topItem = static_cast<uint8_t>(newTop);
}

void ListBox::Run(uint8_t& key, uint8_t& index) {
  CursorState saved;
  SaveCursor(saved);
  Draw();
  uint8_t previous = current;
  uint8_t code;
  do {
    code = ReadKey();
    if (code == 0) {
      code = ReadKey();
      MoveBy(code);
    }
    if (current != previous) {
      Draw();
      previous = current;
    }
  } while (code != kKeyEnter && !ContainsChar(code, exitKeys));
  index = count == 0 ? 0 : current;
  key = code;
  if (key == kKeyEnter && count > 0) {
    WriteItem(current, textColor, backColor);
    Delay(150);
    WriteItem(current, backColor, textColor);
    Delay(150);
  }
  RestoreCursor(saved);
}

}  // namespace kolvex
