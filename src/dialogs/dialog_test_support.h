// Shared pieces of the dialogs' tests: a screen full of distinct cells to draw over, a
// snapshot of everything a dialog must put back, and checks of framed boxes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/clock.h"

#include "platform/console.h"
#include "platform/scripted_platform.h"
#include "util/counted_string.h"
#include "util/kamenicky.h"

namespace kolvex {

// The attribute that SetColors gives: text colour in bits 0..3, background in bits 4..6.
constexpr uint8_t Attr(uint8_t text, uint8_t back) { return static_cast<uint8_t>(((back & 7) << 4) | (text & 0x0F)); }

// Every cell a different character and attribute from its neighbours, so a cell put back
// in the wrong place shows.
inline void FillScreenWithPattern() {
  Console& console = TheConsole();
  for (int i = 0; i < Console::kColumns * Console::kRows; ++i) {
    console.screenCells[i] = Cell{static_cast<uint8_t>('!' + i % 90), static_cast<uint8_t>((i * 7) % 128)};
  }
}

// What a dialog must leave as it found it.
struct ScreenSnapshot {
  std::array<Cell, Console::kColumns * Console::kRows> cells;
  WindowBounds window;
  uint8_t cursorColumn, cursorRow, attribute;
  friend bool operator==(const ScreenSnapshot&, const ScreenSnapshot&) = default;
};

inline ScreenSnapshot TakeSnapshot() {
  const Console& c = TheConsole();
  return ScreenSnapshot{c.screenCells, c.Window(), c.CursorColumn(), c.CursorRow(), c.textAttribute};
}

inline std::string Bytes(const CountedString& s) { return s.Str(); }

// A double-bordered box without a title, drawn in color: the border in color + 8 on color.
inline void ExpectDoubleBox(int left, int top, int right, int bottom, uint8_t color) {
  const uint8_t border = Attr(static_cast<uint8_t>(color + 8), color);
  const auto expect = [&](int column, int row, uint8_t character) {
    EXPECT_EQ(CharAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row)), character)
        << "at column " << column << ", row " << row << "\n" << ScreenDump();
    EXPECT_EQ(AttributeAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row)), border)
        << "at column " << column << ", row " << row;
  };
  expect(left, top, 0xC9);
  expect(right, top, 0xBB);
  expect(left, bottom, 0xC8);
  expect(right, bottom, 0xBC);
  for (int column = left + 1; column < right; ++column) {
    expect(column, top, 0xCD);
    expect(column, bottom, 0xCD);
  }
  for (int row = top + 1; row < bottom; ++row) {
    expect(left, row, 0xBA);
    expect(right, row, 0xBA);
  }
  // Nothing of the box beyond its corners.
  if (left > 1) {
    EXPECT_NE(CharAt(static_cast<uint8_t>(left - 1), static_cast<uint8_t>(top)), 0xC9);
  }
  if (right < 80) {
    EXPECT_NE(CharAt(static_cast<uint8_t>(right + 1), static_cast<uint8_t>(top)), 0xBB);
  }
}

// A cell of a box's inside shows color: a full block in that colour, or any character on
// that background.
inline bool ShowsColor(int column, int row, uint8_t color) {
  const uint8_t c = CharAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  const uint8_t a = AttributeAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  return c == 0xDB ? (a & 0x0F) == color : ((a >> 4) & 7) == (color & 7);
}

// The text a reader sees on a row of a field or list drawn on color: a full block in that
// colour looks like a blank there.
inline std::string VisibleText(int row, int firstColumn, int lastColumn, uint8_t color) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const Cell& cell = TheConsole().CellAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    const bool blankBlock = cell.character == 0xDB && (cell.attribute & 0x0F) == color;
    text += blankBlock ? ' ' : static_cast<char>(cell.character);
  }
  return text;
}

// The screen as the terminal shows it during each wait: Delay flushes the screen first, and
// this stands in for the terminal's flush.
class ScreensAtWaits {
 public:
  using Screen = std::array<Cell, Console::kColumns * Console::kRows>;
  ScreensAtWaits() {
    active_ = this;
    SetScreenFlush(Capture);
  }
  ~ScreensAtWaits() {
    SetScreenFlush(nullptr);
    active_ = nullptr;
  }
  ScreensAtWaits(const ScreensAtWaits&) = delete;
  ScreensAtWaits& operator=(const ScreensAtWaits&) = delete;

  std::vector<Screen> screens;

  static const Cell& CellOf(const Screen& screen, int column, int row) {
    return screen[(row - 1) * Console::kColumns + (column - 1)];
  }

 private:
  static void Capture() { active_->screens.push_back(TheConsole().screenCells); }
  static inline ScreensAtWaits* active_ = nullptr;
};

}  // namespace kolvex
