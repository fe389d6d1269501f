// The line loop: every line of the input through the formatter, each long result cut into
// pieces, every piece and every final line written to the output. The one loop of the
// system: the interactive program adds the echo and the key poll through its hooks, the
// batch formatter and the tests use it as it is. It reads and writes through the line
// source and sink of util/line_io.h, which the programs make of their files.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/formatter.h"
#include "util/line_io.h"

namespace kolvex {

struct LineLoopHooks {
  // After each written line (piece or final line) reached the output: the screen echo.
  std::function<void(const CountedString& line)> lineWritten;
  // After a line and all its pieces are written: the interactive program's key poll.
  std::function<void()> afterLine;
  // After each split, before the piece is written: the line as it was, the piece and the
  // rest (tests and fuzzing check that every split shortens the line).
  std::function<void(const CountedString& whole, const CountedString& piece,
                     const CountedString& rest)> lineSplit;
  // After FormatLine gave a line that is to be written, before any of it is: the line
  // handled and the result (tests and fuzzing check what was pushed back).
  std::function<void(const CountedString& line, const FormattedLine& result)> lineFormatted;
};

enum class LoopEnd {
  Finished,       // the input and the pushed-back text are used up
  UnbalancedEnd,  // an end or until without an open block; that line is not written
  LineTooLong,    // a line longer than 255 bytes as read or as formatted; not written
  Quit,           // the user chose to end the run at one of the engine's questions; the
                  // line asked about is not written (its pieces before the question are)
};

struct LoopResult {
  LoopEnd end = LoopEnd::Finished;
  uint32_t inputLine = 0;  // the input line in which the loop stopped (pushed-back text
                           // counts as the line it came from)
};

// The text pushed back by FormatLine and the count of input lines are the loop's own.
// lineNumber is the run's count of loop passes, pushed-back lines included; the caller
// owns it (Shutdown reads it to know whether the files are open).
LoopResult RunLineLoop(Formatter& formatter, const LineSource& input, const LineSink& output,
                       const LineLoopHooks& hooks, uint32_t& lineNumber);

}  // namespace kolvex
