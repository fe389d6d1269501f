// Windows and frames: solid rectangles, bordered and titled boxes, and TextWindow, the
// framed box that saves the screen cells it covers and puts them back when it closes, so a
// dialog can pop up over anything and leave the screen as it found it.
//
// Coordinates are screen columns 1..80 and rows 1..25, inclusive. Drawing goes through the
// console at the cursor of the current window, which is the whole screen whenever a dialog
// draws (creating a TextWindow makes sure of it), so window and screen coordinates agree.
// The bottom-right cell is written straight into screenCells: writing it through the
// console would move the cursor past the end of the screen and scroll it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/console.h"
#include "util/counted_string.h"

namespace kolvex {

// The border characters of one style: horizontal edge, vertical edge, then the corners
// top-left, top-right, bottom-left, bottom-right.
struct FrameStyle {
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

// Styles 1 to 5 (index 0 is style 1); style 0 means no border.
inline constexpr std::array<FrameStyle, 5> frameStyles = {{
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},  // single line
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},  // double line: every dialog box
    {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},  // double horizontal, single vertical
    {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},  // single horizontal, double vertical
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // blanks
}};

inline constexpr uint8_t kFullBlock = 0xDB;

// Every cell of the rectangle becomes a full block in color; the background bits of the
// attribute stay, but the block covers the whole cell, so any of the 16 colours shows.
// Cursor and attribute are as before afterwards. Nothing for a crossed rectangle.
void FillBlock(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t color);

// The border of the rectangle in frameStyle (0: none) and the title over its top edge at
// column left + 2, cut so that it ends at column right - 2 at the latest.
void DrawBorder(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameColor, uint8_t backColor,
                const CountedString& title, uint8_t frameStyle);

// A filled box with its border and title; draws nothing for a rectangle narrower than six
// columns, without inside rows, or leaving the screen.
void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameColor, uint8_t backColor,
               const CountedString& title, uint8_t frameStyle);

// A framed window over the screen. Always used in the order: create, Open, any drawing
// inside by the owner, Close. Windows nest; the inner one is closed first.
struct TextWindow {
  static constexpr int kScreenCells = Console::kColumns * Console::kRows;

  WindowBounds savedWindow;  // the current window when this one was created
  uint8_t left, top, right, bottom;
  uint8_t frameColor;
  uint8_t backColor;
  CountedString title;
  uint8_t frameStyle;
  // The window's own cells, row by row, packed from the start. Room for the whole screen,
  // whatever the window's size: one allocation of one size per open window.
  std::unique_ptr<std::array<Cell, kScreenCells>> savedCells;

  // Remembers the current window and makes the whole screen current (cursor to 1, 1);
  // draws nothing.
  TextWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameColor, uint8_t backColor,
             const CountedString& title, uint8_t frameStyle);

  // Saves the cells under the window, then draws it. Without memory for the buffer,
  // std::bad_alloc goes up to the program's entry, which reports the fatal heap overflow.
  void Open();
  // The frame with the window's fields; cursor and attribute unchanged.
  void Draw() const;
  // Puts the saved cells back, frees them and makes the remembered window current again
  // without moving the cursor.
  void Close();
};

}  // namespace kolvex
