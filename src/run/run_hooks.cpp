// The terminal's functions that the line loop calls between lines, as installed.
#include "run/run_hooks.h"

#include "platform/exit.h"

namespace kolvex {

namespace {
TerminalHooks installed;
}  // namespace

void SetTerminalHooks(TerminalHooks hooks) { installed = hooks; }

void RefreshScreenLazily() {
  if (installed.refreshLazily) installed.refreshLazily();
}

void RaisePendingSignal() {
  if (!installed.pendingSignal) return;
  if (const int signal = installed.pendingSignal(); signal != 0) throw ProgramExit{128 + signal};
}

}  // namespace kolvex
