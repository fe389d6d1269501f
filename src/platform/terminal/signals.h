// SIGTERM and SIGHUP end a run in order: the handler only records the signal, and the code
// that waits for keys or runs the line loop polls it and unwinds with ProgramExit
// (128 + the signal number), so that curses mode is left and open files are closed with
// what was written.
#pragma once

namespace kolvex {

// Installs the recording handler for SIGTERM and SIGHUP, and ignores SIGXFSZ.
void InstallSignalHandlers();
// The signal received and not yet acted on; 0 when there is none.
int PendingSignal();
// Throws ProgramExit{128 + signal} when a signal is pending. The line loop calls it per line.
void ThrowOnPendingSignal();

}  // namespace kolvex
