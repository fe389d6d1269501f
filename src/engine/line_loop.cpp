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
                    const CountedString& formatted) {
  const uint8_t maxLineLength = formatter.settings().maxLineLength;
  if (formatted.Length() <= maxLineLength) {
    WriteOutputLine(output, hooks, formatted);
    return;
  }
  CountedString line = formatted;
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

// An unbalanced end ends the loop from inside FormatLine; the line it was in is not written.
LoopResult RunLineLoop(Formatter& formatter, TextReader& input, TextWriter& output,
                       const LineLoopHooks& hooks, uint32_t& lineNumber) {
  FormatterState& state = formatter.state();
  uint32_t linesRead = 0;
  uint32_t pendingFrom = 0;  // the input line that the pushed-back text came from
  CountedString line;
  try {
    for (;;) {
      if (state.pendingLine.Empty() && input.AtEnd()) return {LoopEnd::Finished, linesRead};
      ++lineNumber;

      uint32_t lineFrom = 0;
      if (state.pendingLine.Empty()) {
        const std::string_view bytes = input.NextLine();
        lineFrom = ++linesRead;
        if (input.LastLineTooLong()) return {LoopEnd::LineTooLong, lineFrom};
        line.Assign(bytes);
      } else {
        line = state.pendingLine;
        state.pendingLine.Clear();
        lineFrom = pendingFrom;
      }

      formatter.currentInputLine = lineFrom;
      const CountedString formatted = formatter.FormatLine(line);
      if (state.lineOverflowed) return {LoopEnd::LineTooLong, lineFrom};
      pendingFrom = lineFrom;

      WriteSplitLine(formatter, output, hooks, formatted);
      if (hooks.afterLine) hooks.afterLine();
    }
  } catch (const UnbalancedEndStop& stop) {
    return {LoopEnd::UnbalancedEnd, stop.inputLine};
  }
}

}  // namespace kolvex
