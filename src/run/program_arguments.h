// The command line of kolvex: the program runs on the terminal without arguments; --help and
// --version answer at once on standard output; anything else is refused with the usage line.
#pragma once

#include <string>
#include <vector>

namespace kolvex {

// What the command line asks for: the run, or an answer at once (exit code 0 for the help
// and the version, 2 for a refused command line).
struct ProgramArguments {
  bool run = false;
  int exitCode = 0;
  std::string out;  // for standard output (UTF-8)
  std::string err;  // for standard error (UTF-8), one line
};

// args are the arguments after the program's name.
ProgramArguments ReadProgramArguments(const std::vector<std::string>& args);

// "kolvex 1.3.0".
std::string KolvexVersionText();

}  // namespace kolvex
