// The notice shown instead of the screen while the terminal is smaller than 80 x 25: its
// text and its layout for the terminal's size, wrapped at blanks and centred.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/kamenicky.h"

namespace kolvex {

// "80 x 25" is held together by no-break blanks (the code page's 0xFF), so that a narrow
// terminal never reads "... na 80" / "x 25 znaků.".
inline constexpr CountedString kSizeNotice =
    kam("Okno terminálu je příliš malé. Zvětšete ho prosím alespoň na 80\u00A0x\u00A025 znaků.");

// One row of the laid-out notice, in curses coordinates (from 0).
struct NoticeLine {
  int row = 0;
  int column = 0;
  std::string text;  // Kamenický bytes, each no-break blank a plain blank
};

// The notice's words as wide lines as the terminal's columns allow, broken only at blanks
// (a word wider than the terminal alone is cut), each line centred, the block centred in
// the rows; the lines that do not fit in the rows are left out.
std::vector<NoticeLine> LayOutSizeNotice(std::string_view notice, int columns, int rows);

}  // namespace kolvex
