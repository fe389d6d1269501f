// The held-back echo of the line loop: which lines can still be seen in the output window,
// and writing them.
#include "run/pending_echo.h"

#include <time.h>

#include <algorithm>

namespace kolvex {

namespace {

// The bytes that the console does not put into a cell: CR, LF, BS and BEL.
bool HasControlByte(const CountedString& line) {
  return std::any_of(line.View().begin(), line.View().end(),
                     [](char c) { return c == 13 || c == 10 || c == 8 || c == 7; });
}

bool AtBottomLeft(const Console& console) {
  const WindowBounds window = console.Window();
  return console.CursorColumn() == window.left && console.CursorRow() == window.bottom;
}

// The rows by which writing the line from the left end of the bottom row scrolls the
// window: one each time the cursor passes the right edge, and one for the line end.
int RowsScrolled(const CountedString& line, const WindowBounds& window) {
  const int width = window.right - window.left + 1;
  return line.Length() / width + 1;
}

// The coarse monotonic clock is fine enough for the interval and costs a third of a precise
// reading, which the loop would otherwise take for every line.
std::chrono::steady_clock::time_point Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                               std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace

void PendingEcho::Add(Console& console, const CountedString& line) {
  if (HasControlByte(line) || (count_ == 0 && !AtBottomLeft(console))) {
    Flush(console);
    console.WriteLine(line);
    return;
  }
  const WindowBounds window = console.Window();
  const int slot = (first_ + count_) % kKept;
  lines_[slot] = line;
  rows_[slot] = RowsScrolled(line, window);
  if (count_ > 0) rowsAfterFirst_ += rows_[slot];
  ++count_;
  // The oldest line has left the window once the lines after it scroll it by its height.
  const int height = window.bottom - window.top + 1;
  while (rowsAfterFirst_ >= height) {
    first_ = (first_ + 1) % kKept;
    --count_;
    rowsAfterFirst_ -= rows_[first_];
  }
}

void PendingEcho::Flush(Console& console) {
  for (int i = 0; i < count_; ++i) console.WriteLine(lines_[(first_ + i) % kKept]);
  Clear();
  lastFlush_ = Now();
}

void PendingEcho::FlushIfDue(Console& console) {
  if (count_ > 0 && Now() - lastFlush_ >= kFlushInterval) Flush(console);
}

void PendingEcho::Clear() {
  first_ = 0;
  count_ = 0;
  rowsAfterFirst_ = 0;
}

}  // namespace kolvex
