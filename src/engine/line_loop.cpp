// The line loop: the next line (pushed-back text first, else the next input line) through
// FormatLine, the long result cut into pieces by SplitLongLine, every piece and then the
// rest written to the output, and the caller's key poll between lines.
//
// Source text is never cut: an input line longer than 255 bytes (or one that the source
// gave cut), or a line that FormatLine could not hold in 255 bytes, stops the loop before
// anything of that line is written.
#include "engine/line_loop.h"

namespace kolvex {

namespace {

// Each line reaches the output before the screen echo sees it.
void WriteOutputLine(const LineSink& output, const LineLoopHooks& hooks, const CountedString& line) {
  output.writeLine(line.View());
  if (hooks.lineWritten) hooks.lineWritten(line);
}

// Pieces go out while the rest is longer than maxLineLength; every call of SplitLongLine
// leaves a shorter rest, so this ends. False when the user ended the run at a split.
bool WriteSplitLine(Formatter& formatter, const LineSink& output, const LineLoopHooks& hooks,
                    const CountedString& formatted) {
  const uint8_t maxLineLength = formatter.settings().maxLineLength;
  if (formatted.Length() <= maxLineLength) {
    WriteOutputLine(output, hooks, formatted);
    return true;
  }
  CountedString line = formatted;
  while (line.Length() > maxLineLength) {
    const CountedString whole = line;
    CountedString piece;
    if (!formatter.SplitLongLine(line, piece)) return false;
    if (hooks.lineSplit) hooks.lineSplit(whole, piece, line);
    WriteOutputLine(output, hooks, piece);
  }
  WriteOutputLine(output, hooks, line);
  return true;
}

LoopEnd EndOf(LineStop stop) {
  if (stop == LineStop::UnbalancedEnd) return LoopEnd::UnbalancedEnd;
  if (stop == LineStop::Quit) return LoopEnd::Quit;
  return LoopEnd::LineTooLong;
}

}  // namespace

LoopResult RunLineLoop(Formatter& formatter, const LineSource& input, const LineSink& output,
                       const LineLoopHooks& hooks, uint32_t& lineNumber) {
  uint32_t linesRead = 0;
  uint32_t lineFrom = 0;  // the input line of the line being handled
  bool pushedBack = false;  // line holds text that the last pass pushed back
  CountedString line;
  for (;;) {
    if (!pushedBack && input.atEnd()) return {LoopEnd::Finished, linesRead};
    ++lineNumber;

    if (!pushedBack) {
      const SourceLine next = input.nextLine();
      lineFrom = ++linesRead;
      if (next.cut || next.text.size() > CountedString::kMaxLength) return {LoopEnd::LineTooLong, lineFrom};
      line.Assign(next.text);
    }

    const FormattedLine result = formatter.FormatLine(line);
    if (result.stop != LineStop::None) return {EndOf(result.stop), lineFrom};
    if (hooks.lineFormatted) hooks.lineFormatted(line, result);

    if (!WriteSplitLine(formatter, output, hooks, result.text)) return {LoopEnd::Quit, lineFrom};
    pushedBack = !result.pushedBack.Empty();
    if (pushedBack) line.Assign(result.pushedBack.View());
    if (hooks.afterLine) hooks.afterLine();
  }
}

}  // namespace kolvex
