// The manual split: a red window that shows the beginning of an over-long line on one black
// row and lets the user move a cursor along it to the character that is to begin the next
// output line. The text itself cannot be changed here.
#pragma once

#include <cstdint>
#include <optional>

#include "util/counted_string.h"

namespace kolvex {

// text is the first maxLineLength + 1 characters of the line (61 to 138). Returns the
// position before the cursor's character when Enter was pressed: 0 to length - 1. Esc asks
// whether to quit: "Ano" returns nothing (the caller ends the run), going on leaves the
// window as it was. The screen under the window, the cursor and the colours are as before
// on return.
std::optional<uint8_t> EditLongLine(const CountedString& text);

}  // namespace kolvex
