// Whether the type of terminal that TERM names can show the screen, asked of terminfo before
// curses mode starts: curses draws on any terminal it knows, also on one that cannot put the
// cursor at a place, and the screen would then come out as one garbled row.
#pragma once

#include <string>

namespace kolvex {

// Why a terminal of this type (the value of TERM; null when it is not set) cannot show the
// screen, as one line (UTF-8) for standard error naming what is missing; empty when it can.
// Reads terminfo only: the terminal itself is neither written to nor changed.
std::string TerminalTypeProblem(const char* term);

}  // namespace kolvex
