// kolvexfmt: the batch formatter's entry. The interactive program's engine where nobody
// sits at a keyboard: scripts, editors and CI.
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "fmt/batch_run.h"
#include "fmt/fmt_options.h"
#include "fmt/messages.h"

namespace {

void WriteText(int fd, const std::string& text) {
  if (text.empty()) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kolvex;
  const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  WriteText(STDOUT_FILENO, commandLine.out);
  WriteText(STDERR_FILENO, commandLine.err);
  if (!commandLine.run) return commandLine.exitCode;
  try {
    return RunBatch(commandLine.options);
  } catch (const std::exception& error) {
    WriteText(STDERR_FILENO, "kolvexfmt: " + std::string(error.what()) + "\n");
    return kExitNotFormatted;
  }
}
