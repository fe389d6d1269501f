// The line loop: the next line (pushed-back text first, else the next input line) through
// FormatLine, the long result cut into pieces by SplitLongLine, every piece and then the
// rest written to the output, and the caller's key poll between lines.
//
// Source text is never cut: an input line longer than 255 bytes, or a line that FormatLine
// could not hold in 255 bytes, stops the loop before anything of that line is written.
#include "engine/line_loop.h"

namespace kolvex {

namespace {

// Each line reaches the file before the screen echo sees it.
void WriteOutputLine(TextWriter& output, const LineLoopHooks& hooks, const CountedString& line) {
  output.WriteLine(line.View());
  if (hooks.lineWritten) hooks.lineWritten(line);
}

// Pieces go out while the rest is longer than maxLineLength; every call of SplitLongLine
// leaves a shorter rest, so this ends.
void WriteSplitLine(Formatter& formatter, TextWriter& output, const LineLoopHooks& hooks,
                    CountedString line) {
  const uint8_t maxLineLength = formatter.settings().maxLineLength;
  while (line.Length() > maxLineLength) {
    const CountedString whole = line;
    CountedString piece;
    formatter.SplitLongLine(line, piece);
    if (hooks.lineSplit) hooks.lineSplit(whole, piece, line);
    WriteOutputLine(output, hooks, piece);
  }
  WriteOutputLine(output, hooks, line);
}

}  // namespace

LoopResult RunLineLoop(Formatter& formatter, TextReader& input, TextWriter& output,
                       const LineLoopHooks& hooks, uint32_t& lineNumber) {
  FormatterState& state = formatter.state();
  uint32_t linesRead = 0;
  uint32_t pendingFrom = 0;  // the input line that the pushed-back text came from
  for (;;) {
    if (state.pendingLine.Empty() && input.AtEnd()) return {LoopEnd::Finished, linesRead};
    ++lineNumber;

    CountedString line;
    uint32_t lineFrom = 0;
    if (state.pendingLine.Empty()) {
      const std::string_view bytes = input.NextLine();
      lineFrom = ++linesRead;
      if (input.LastLineTooLong()) return {LoopEnd::LineTooLong, lineFrom};
      line = CountedString(bytes);
    } else {
      line = state.pendingLine;
      state.pendingLine.Clear();
      lineFrom = pendingFrom;
    }

    formatter.currentInputLine = lineFrom;
    try {
      line = formatter.FormatLine(line);
    } catch (const UnbalancedEndStop& stop) {
      return {LoopEnd::UnbalancedEnd, stop.inputLine};
    }
    if (state.lineOverflowed) return {LoopEnd::LineTooLong, lineFrom};
    pendingFrom = lineFrom;

    WriteSplitLine(formatter, output, hooks, line);
    if (hooks.afterLine) hooks.afterLine();
  }
}

}  // namespace kolvex
