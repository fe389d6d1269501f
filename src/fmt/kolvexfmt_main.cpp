// kolvexfmt: the batch formatter's entry. The interactive program's engine where nobody
// sits at a keyboard: scripts, editors and CI.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <vector>

#include "fmt/batch_run.h"
#include "fmt/fmt_options.h"
#include "fmt/lsp_server.h"
#include "fmt/messages.h"
#include "fmt/temp_files.h"
#include "platform/standard_streams.h"

namespace {

void WriteText(int fd, const std::string& text) {
  if (text.empty()) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

// Standard output is closed before the exit, so that a failure that the file system
// reports only at the close (a full disk over the network) is not taken for success.
int ClosedStandardOutput(int exitCode) {
  using namespace kolvex;
  if (::close(STDOUT_FILENO) == 0 || errno == EBADF || errno == EINTR) return exitCode;
  WriteText(STDERR_FILENO, "kolvexfmt: " + Utf8(kCannotWriteOutputText) + " " + HostErrorName(errno) + "\n");
  return kExitNotFormatted;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kolvex;
  OpenMissingStandardStreams();
  // A file grown past the size limit fails its write, which is reported, instead of
  // ending the program with its temporary file left.
  ::signal(SIGXFSZ, SIG_IGN);
  const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Only -i and -o put temporary files beside sources; a run to standard output, --check,
  // --diff and the language server make none, and start without the watching thread (an
  // editor starts the program at every save). No other thread has started yet.
  if (commandLine.run && (commandLine.options.inPlace || !commandLine.options.outputPath.empty())) {
    WatchEndingSignals();
  }
  WriteText(STDOUT_FILENO, commandLine.out);
  WriteText(STDERR_FILENO, commandLine.err);
  if (!commandLine.run) return ClosedStandardOutput(commandLine.exitCode);
  try {
    if (commandLine.options.lsp) return RunLanguageServer(commandLine.options, STDIN_FILENO, STDOUT_FILENO);
    return ClosedStandardOutput(RunBatch(commandLine.options));
  } catch (const std::exception& error) {
    WriteText(STDERR_FILENO, "kolvexfmt: " + std::string(error.what()) + "\n");
    return kExitNotFormatted;
  }
}
