// The emulated text screen's console operations: windows, cursor, colours and byte output
// with wrapping and scrolling, all on the cell buffer. The cursor is kept in screen
// coordinates; only GotoXY, WhereX and WhereY speak in window-relative ones.
#include "platform/console.h"

#include <algorithm>
#include <string_view>

namespace kolvex {

namespace {

// The bytes that WriteByte does not put into a cell.
bool IsControlByte(uint8_t c) { return c == 13 || c == 10 || c == 8 || c == 7; }

bool OnScreen(int column, int row) {
  return column >= 1 && column <= Console::kColumns && row >= 1 && row <= Console::kRows;
}

// DOS accepts a window only when it lies on the screen with its corners in order.
bool ValidBounds(WindowBounds b) {
  return OnScreen(b.left, b.top) && OnScreen(b.right, b.bottom) && b.left <= b.right && b.top <= b.bottom;
}

}  // namespace

void Console::Reset() {
  screenCells.fill(Cell{' ', 0x07});
  textAttribute = 0x07;
  window_ = WindowBounds{};
  cursorColumn_ = 1;
  cursorRow_ = 1;
  Touch();
}

void Console::SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  const WindowBounds bounds{left, top, right, bottom};
  if (!ValidBounds(bounds)) return;
  window_ = bounds;
  cursorColumn_ = left;
  cursorRow_ = top;
  Touch();
}

void Console::SetWindowBounds(WindowBounds bounds) {
  if (!ValidBounds(bounds)) return;
  window_ = bounds;
  Touch();
}

void Console::ClearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row) {
    Cell* first = &CellAt(window_.left, static_cast<uint8_t>(row));
    std::fill(first, first + (window_.right - window_.left + 1), Cell{' ', textAttribute});
  }
  cursorColumn_ = window_.left;
  cursorRow_ = window_.top;
  Touch();
}

void Console::GotoXY(uint8_t column, uint8_t row) {
  const int width = window_.right - window_.left + 1;
  const int height = window_.bottom - window_.top + 1;
  if (column < 1 || column > width || row < 1 || row > height) return;
  cursorColumn_ = static_cast<uint8_t>(window_.left + column - 1);
  cursorRow_ = static_cast<uint8_t>(window_.top + row - 1);
  Touch();
}

void Console::TextColor(uint8_t color) {
  textAttribute = static_cast<uint8_t>((textAttribute & 0x70) | (color & 0x0F) | (color > 0x0F ? 0x80 : 0));
}

void Console::TextBackground(uint8_t color) {
  textAttribute = static_cast<uint8_t>((textAttribute & 0x8F) | ((color & 0x07) << 4));
}

void Console::WriteByte(uint8_t c) {
  switch (c) {
    case 13:
      cursorColumn_ = window_.left;
      break;
    case 10:
      NewLine();
      break;
    case 8:
      if (cursorColumn_ > window_.left) --cursorColumn_;
      break;
    case 7:
      ++bells_;
      break;
    default:
      CellAt(cursorColumn_, cursorRow_) = Cell{c, textAttribute};
      // As on DOS, writing the last cell of a row moves on at once, so filling a window's
      // bottom-right cell scrolls it.
      if (cursorColumn_ < window_.right) {
        ++cursorColumn_;
      } else {
        cursorColumn_ = window_.left;
        NewLine();
      }
  }
  Touch();
}

// Runs of ordinary bytes that end before the row's last cell go straight into the cells;
// control bytes and the last cell of a row, where the cursor wraps, go through WriteByte.
// The echo of a long run writes every line this way.
void Console::Write(const CountedString& text) {
  const std::string_view bytes = text.View();
  const uint8_t attribute = textAttribute;
  size_t next = 0;
  while (next < bytes.size()) {
    const size_t room = cursorColumn_ < window_.right ? static_cast<size_t>(window_.right - cursorColumn_) : 0;
    size_t run = 0;
    while (run < room && next + run < bytes.size() && !IsControlByte(static_cast<uint8_t>(bytes[next + run]))) ++run;
    Cell* const cells = &CellAt(cursorColumn_, cursorRow_);
    for (size_t i = 0; i < run; ++i) cells[i] = Cell{static_cast<uint8_t>(bytes[next + i]), attribute};
    cursorColumn_ = static_cast<uint8_t>(cursorColumn_ + run);
    next += run;
    if (next < bytes.size()) WriteByte(static_cast<uint8_t>(bytes[next++]));
  }
  Touch();
}

void Console::WriteLine(const CountedString& text) {
  Write(text);
  WriteByte(13);
  WriteByte(10);
}

void Console::NewLine() {
  if (cursorRow_ < window_.bottom) {
    ++cursorRow_;
  } else {
    ScrollWindowUp();
  }
}

// The window's rows move up by one; its new bottom row is blank in the current attribute.
void Console::ScrollWindowUp() {
  const int width = window_.right - window_.left + 1;
  for (int row = window_.top; row < window_.bottom; ++row) {
    const Cell* below = &CellAt(window_.left, static_cast<uint8_t>(row + 1));
    std::copy(below, below + width, &CellAt(window_.left, static_cast<uint8_t>(row)));
  }
  Cell* bottom = &CellAt(window_.left, window_.bottom);
  std::fill(bottom, bottom + width, Cell{' ', textAttribute});
}

Console& TheConsole() {
  static Console console;
  return console;
}

}  // namespace kolvex
