// SIGTERM and SIGHUP are recorded, not acted on in the handler, and the poll turns them
// into the program's exit with 128 + the signal number. Each case runs in a child process,
// so that a recorded signal cannot reach the other tests.
#include "platform/terminal/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/exit.h"

namespace kolvex {
namespace {

// In the child: the code the poll exits with after the signal, or 0 when none was seen.
[[noreturn]] void RaiseAndPoll(int signal) {
  InstallSignalHandlers();
  if (PendingSignal() != 0) std::_Exit(1);
  std::raise(signal);  // the process goes on: only recorded
  if (PendingSignal() != signal) std::_Exit(2);
  try {
    ThrowOnPendingSignal();
  } catch (const ProgramExit& exit) {
    std::_Exit(exit.code);
  }
  std::_Exit(0);
}

TEST(Signals, TermAndHupEndTheProgramWith128PlusTheSignal) {
  EXPECT_EXIT(RaiseAndPoll(SIGTERM), ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EXIT(RaiseAndPoll(SIGHUP), ::testing::ExitedWithCode(128 + SIGHUP), "");
}

TEST(Signals, NothingPendingNothingThrown) {
  EXPECT_EQ(PendingSignal(), 0);
  EXPECT_NO_THROW(ThrowOnPendingSignal());
}

}  // namespace
}  // namespace kolvex
