// The emulated 80 x 25 DOS text screen: the cell buffer, the current window, the cursor and
// the text attribute, with the console operations a DOS program writes through.
//
// Coordinates: the window's bounds and the cursor are kept in screen coordinates (columns
// 1..80, rows 1..25); the operations that take or give a column and row (GotoXY, WhereX,
// WhereY) work relative to the current window, as DOS does. So changing the window's bounds
// without moving the cursor leaves the cursor where it stood on the screen.
//
// Nothing here touches a terminal: the presenter (terminal.h) shows the cells lazily, and
// tests read them directly.
#pragma once

#include <array>
#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

// The colour numbers of the text screen: a text colour is any of them (16 and up blink),
// a background one of the first eight.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kCyan = 3;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kMagenta = 5;
inline constexpr uint8_t kBrown = 6;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kLightBlue = 9;
inline constexpr uint8_t kLightGreen = 10;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightRed = 12;
inline constexpr uint8_t kLightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A window's corners in screen coordinates, inclusive.
struct WindowBounds {
  uint8_t left = 1, top = 1, right = 80, bottom = 25;
  friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Row by row; the cell at column c, row r is number (r - 1) * 80 + (c - 1).
  std::array<Cell, kColumns * kRows> screenCells{};
  uint8_t textAttribute = 0x07;

  // The whole screen, light grey on black, cursor top left.
  void Reset();

  // Makes the rectangle the current window and moves the cursor to its top left corner.
  // Bounds outside the screen or crossed are ignored, as DOS does.
  void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  // Changes the current window's bounds without moving the cursor.
  void SetWindowBounds(WindowBounds bounds);
  WindowBounds Window() const { return window_; }

  // Fills the window with spaces in the current attribute; the cursor goes top left.
  void ClearWindow();
  // Window-relative; a position outside the window is ignored.
  void GotoXY(uint8_t column, uint8_t row);
  uint8_t WhereX() const { return static_cast<uint8_t>(cursorColumn_ - window_.left + 1); }
  uint8_t WhereY() const { return static_cast<uint8_t>(cursorRow_ - window_.top + 1); }
  // The cursor in screen coordinates.
  uint8_t CursorColumn() const { return cursorColumn_; }
  uint8_t CursorRow() const { return cursorRow_; }

  // Text colour in bits 0..3 (colour 16 and up sets the blink bit), background in 4..6.
  void TextColor(uint8_t color);
  void TextBackground(uint8_t color);

  // CR to column 1, LF to the next row, BS one column left (not past column 1), BEL rings
  // the bell; any other byte goes into the cell at the cursor. Past the right edge the
  // cursor wraps; past the bottom row the window scrolls up by one.
  void WriteByte(uint8_t c);
  void Write(const CountedString& text);
  void WriteLine(const CountedString& text);

  // Direct cell access in screen coordinates, bypassing the cursor.
  Cell& CellAt(uint8_t column, uint8_t row) { return screenCells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& CellAt(uint8_t column, uint8_t row) const { return screenCells[(row - 1) * kColumns + (column - 1)]; }

  // Grows on every change of the cells or the cursor, so that a presenter can tell
  // whether it has anything to show without comparing the buffer.
  uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }
  // How often the bell was rung; the presenter rings the terminal's for each new one.
  uint32_t BellCount() const { return bells_; }

 private:
  void NewLine();
  void ScrollWindowUp();

  WindowBounds window_{};
  uint8_t cursorColumn_ = 1;
  uint8_t cursorRow_ = 1;
  uint64_t generation_ = 0;
  uint32_t bells_ = 0;
};

// The one console of the program (the screen is a single device).
Console& TheConsole();

}  // namespace kolvex
