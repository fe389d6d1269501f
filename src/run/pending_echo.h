// The echo of the line loop in the output window, held back while lines come faster than
// anyone can see them.
//
// Every line of a run is echoed: written to the console, whose output window scrolls by a
// row or more for it. Moving the window's rows for each line costs more than formatting the
// line, while the screen shows the cells only about thirty times a second. So the echo
// keeps lines back and writes them when the cells are to be seen: before the screen is
// shown (FlushIfDue, every few milliseconds), before any dialog, at the end of the loop
// (Flush). It writes only the lines that can still be seen: a line has left the window once
// the lines after it have scrolled the window by its height, and then the lines after it
// replace every row of the window. So the cells, the cursor and the window come out exactly
// as writing every line at once gives them.
//
// Lines are kept back only in the steady state of a run, the cursor at the left end of the
// window's bottom row (where writing a line leaves it again), and only lines without the
// control bytes that move the cursor or ring the bell; any other line is written at once,
// after what was kept back. Between an Add and the next Flush nothing else may touch the
// console.
#pragma once

#include <array>
#include <chrono>

#include "platform/console.h"
#include "util/counted_string.h"

namespace kolvex {

class PendingEcho {
 public:
  // How often FlushIfDue writes what is kept back: well within one showing of the screen.
  static constexpr std::chrono::milliseconds kFlushInterval{10};

  // Echoes a line: now, or kept back for the next Flush.
  void Add(Console& console, const CountedString& line);
  // Writes what is kept back.
  void Flush(Console& console);
  // Flush when kFlushInterval has passed since the last one.
  void FlushIfDue(Console& console);
  // Forgets what is kept back (a new run).
  void Clear();

 private:
  // The kept lines, oldest first from first_, in a ring: one more than the most lines that
  // a window's height can still show. rows_ holds the rows each scrolls the window by.
  static constexpr int kKept = Console::kRows + 1;
  std::array<CountedString, kKept> lines_;
  std::array<int, kKept> rows_{};
  int first_ = 0;
  int count_ = 0;
  int rowsAfterFirst_ = 0;  // the rows by which the lines after the oldest scroll the window
  std::chrono::steady_clock::time_point lastFlush_{};
};

}  // namespace kolvex
