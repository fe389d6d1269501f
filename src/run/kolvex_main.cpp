// The program kolvex: the run on the user's terminal. Curses mode is left on every way out
// before anything is written to the terminal's own output: the farewell line after a
// regular end, the one-line report after a fatal error. The help, the version and a refused
// command line are answered before the terminal is touched.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"
#include "run/program_arguments.h"
#include "run/run_control.h"
#include "run/run_hooks.h"

int main(int argc, char** argv) {
  using namespace kolvex;
  OpenMissingStandardStreams();
  const ProgramArguments arguments = ReadProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!arguments.run) {
    std::fputs(arguments.out.c_str(), stdout);
    std::fputs(arguments.err.c_str(), stderr);
    return arguments.exitCode;
  }
  // Standard input and output must both be the terminal before curses mode starts.
  std::string problem = TerminalProblem();
  if (problem.empty()) problem = StartTerminal();
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  SetTerminalHooks({TerminalRefreshLazily, PendingSignal});
  const RunOutcome outcome = RunKolvex();
  StopTerminal();
  if (!outcome.errorReport.empty()) {
    std::fprintf(stderr, "%s\n", outcome.errorReport.c_str());
  } else if (outcome.farewell) {
    std::printf("%s\n", kFarewellLine);
  }
  return outcome.exitCode;
}
