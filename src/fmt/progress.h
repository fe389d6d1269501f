// The progress bar of a batch run over many files: files done of all, throughput and the
// time left, redrawn in place on standard error, and only when that is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kolvex {

struct ProgressFigures {
  uint64_t filesDone = 0;
  uint64_t filesTotal = 0;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
  double seconds = 0;  // since the run began
};

// One line of at most width columns (UTF-8, one column per character), for example
// "[██████░░░░░░░░░░░░░░]  30/100 souborů  12,5 MB/s  zbývá 0:07".
std::string ProgressLine(const ProgressFigures& figures, int width);

// Draws ProgressLine over itself at most ten times a second, on the descriptor given.
struct ProgressBar {
  int fd = 2;
  bool shown = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDrawn{};

  // force: draw now whatever the time since the last drawing (the last figures of a run).
  void Update(ProgressFigures figures, bool force = false);
  // Wipes the bar, so that a message can take its line; the next Update draws it again.
  void Clear();
};

// The width of the terminal on fd, 80 when it does not tell.
int TerminalWidth(int fd);

}  // namespace kolvex
