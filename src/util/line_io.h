// The line source and the line sink: what a formatting engine reads its text from and
// writes its lines to, so that an engine knows no file, no DOS path and no run-time error.
// The programs adapt their files to them (platform/text_files.h for the buffered text
// files); the tests and the batch formatter may use any bytes.
#pragma once

#include <functional>
#include <string_view>

namespace kolvex {

// One line as the source gives it: its bytes without the line end, of any length, and
// whether the source left some of them out (a reader that keeps a bounded part of a very
// long line says so here). An engine with a limit of its own refuses a line that is over
// the limit or cut; it never cuts source text itself.
struct SourceLine {
  std::string_view text;
  bool cut = false;
};

struct LineSource {
  // The text is used up: at its end, or at the byte that ends the text (0x1A).
  std::function<bool()> atEnd;
  // The next line; its bytes stay valid until the next call of atEnd or nextLine. At the
  // end: the empty line.
  std::function<SourceLine()> nextLine;
};

struct LineSink {
  // One output line, its line end added by the sink.
  std::function<void(std::string_view line)> writeLine;
  // Optional: a run of whole output lines, each ended by one LF, the last one too, which
  // the sink gives its own line end as writeLine would; an engine that writes many lines
  // at once saves a call and a look for each. Without it, the lines go to writeLine.
  std::function<void(std::string_view lfLines)> writeLfLines = nullptr;
};

}  // namespace kolvex
