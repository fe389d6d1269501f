// What the terminal adds to a running line loop: the lazy refresh of the screen and the
// record of a signal that asks the program to end. The program's entry installs the
// terminal's functions; in-process tests install their own or leave both empty.
#pragma once

namespace kolvex {

struct TerminalHooks {
  // Shows the cell buffer if it is due (at most about 30 times a second).
  void (*refreshLazily)() = nullptr;
  // The signal that arrived and was not handled yet, or 0.
  int (*pendingSignal)() = nullptr;
};
void SetTerminalHooks(TerminalHooks hooks);

// Between two lines of the loop.
void RefreshScreenLazily();
// Ends the run with ProgramExit{128 + signal} when a signal is pending.
void RaisePendingSignal();

}  // namespace kolvex
