// The small screen helpers on the emulated console that the run control, the manual line
// editor and the dialogs share: colours, positioned writing, saving and restoring the
// cursor with the colours, the screen reset and the patterned background. They work on
// TheConsole() and keep no state of their own.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

// The cursor's column and row (relative to the window current when it was saved) and the
// text attribute, in this order.
struct CursorState {
  uint8_t column = 1;
  uint8_t row = 1;
  uint8_t attribute = 0x07;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// Text colour into bits 0..3 with the blink bit cleared (16 and up: its low four bits,
// blinking); of the background only the low three bits count.
void SetColors(uint8_t textColor, uint8_t backgroundColor);
// Moves the cursor to a window-relative position and writes the text there, without a line
// break. A position outside the window is ignored, so the text goes where the cursor was.
void WriteAt(uint8_t column, uint8_t row, const CountedString& text);
void SaveCursor(CursorState& state);
// Cursor first, then the attribute.
void RestoreCursor(const CursorState& state);
// Light grey on black, then the current window cleared.
void ResetScreen();
// The current window cleared in colour + 8 on colour and filled with 1999 div length
// repetitions of the pattern; cursor and colours as they were. With the whole screen as
// window the bottom-right cell stays blank, so the screen never scrolls.
void FillBackground(const CountedString& pattern, uint8_t color);

}  // namespace kolvex
