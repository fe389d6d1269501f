// The terminal presenter: shows TheConsole() on the user's terminal with ncursesw and reads
// the keys from it.
//
// Every cell's byte goes through the Kamenický table to its Unicode character, every
// attribute to the curses colours (colors.h). The screen is drawn lazily from the cell
// buffer: before every blocking key read, before every wait, when the terminal stops, and
// from the line loop at most about 30 times a second; writing cells never waits for the
// terminal. A terminal smaller than 80 x 25 shows a notice until it is made larger; a
// larger one shows the screen at its top left.
//
// Curses mode is left by StopTerminal, which the program calls on every way out (the
// regular end, a run-time error, a signal); a stray exception or exit() leaves it too.
#pragma once

#include <string>

namespace kolvex {

// Why the program cannot run on this terminal, as one line (UTF-8) for standard error;
// empty when standard input and output are both terminals.
std::string TerminalProblem();

// Enters curses mode and installs the terminal as the key source and as the screen flush
// of the waits, with the handlers of SIGTERM and SIGHUP. Returns a one-line message (UTF-8)
// when the terminal cannot be used, else the empty text.
std::string StartTerminal();
// Shows the screen a last time and leaves curses mode, so that the user's terminal is as
// before. Does nothing when the terminal is not started; safe to call more than once.
void StopTerminal();
bool TerminalStarted();

// Shows what changed in the cell buffer now.
void TerminalRefresh();
// Shows it when about a thirtieth of a second has passed since the last showing: the line
// loop calls this once per line, so the echo never slows a run.
void TerminalRefreshLazily();

}  // namespace kolvex
