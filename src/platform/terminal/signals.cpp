// The recording signal handler and its poll.
#include "platform/terminal/signals.h"

#include <csignal>

#include "platform/exit.h"

namespace kolvex {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

void RecordSignal(int signal) { pendingSignal = signal; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the poll sees the signal
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // Past the file size limit a write then fails, which is the run-time error of a full
  // disk, reported with the terminal restored, instead of the signal ending the program
  // in curses mode.
  signal(SIGXFSZ, SIG_IGN);
}

int PendingSignal() { return pendingSignal; }

void ThrowOnPendingSignal() {
  if (const int signal = pendingSignal) throw ProgramExit{128 + signal};
}

}  // namespace kolvex
