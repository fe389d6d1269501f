// The message box, the system's single way of telling the user something, and WrapText,
// which lays out the multi-line texts of every dialog (0xF7 starts a new line, lines that
// are too wide are wrapped at blanks).
#pragma once

#include <array>
#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

// Laid-out lines, numbered from 1 by their index + 1; every caller keeps its own set.
inline constexpr int kMaxTextLines = 8;
using TextLines = std::array<CountedString, kMaxTextLines>;

// Alignment codes of WrapText; any other value leaves the lines as they are.
inline constexpr uint8_t kAlignCenter = 0;
inline constexpr uint8_t kAlignJustify = 1;
inline constexpr uint8_t kAlignRight = 3;

// Lays text out in lines of at most width characters. A tab counts as a blank. A text that
// needs more than 8 lines keeps its first 8 (lineCount is then 8). Draws nothing.
void WrapText(const CountedString& text, uint8_t width, uint8_t alignment, TextLines& lines, uint8_t& lineCount);

// Shows the text in a box, waits for a key (an extended key is consumed whole) and puts
// the screen, the current window, the cursor and the attribute back. Lines are written at
// column left + 2 from row top + 1; a line that would fall on or below the bottom border
// is left out.
void ShowMessageAt(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t textColor, uint8_t frameColor,
                   uint8_t backColor, const CountedString& title, const CountedString& text, uint8_t frameStyle,
                   uint8_t alignment);

// The standard box: columns 12 to 67, as high as the text, centred vertically; inside in
// color, double border in color + 8, white text. Colours used: 4 errors, 1 title, 2 success.
void ShowMessage(const CountedString& text, uint8_t color);

}  // namespace kolvex
