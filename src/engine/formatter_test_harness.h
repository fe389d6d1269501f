// For the engine's tests: a formatter set up from small word and separator lists, and the
// driver's loop in miniature (the pushed-back line first, else the next input line), which
// checks the state invariant after every line.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/formatter.h"

namespace kolvex::test {

using Lines = std::vector<std::string>;

// The settings the worked examples use unless a case says otherwise.
struct Options {
  uint8_t tabSize = 2;
  bool hardSpaces = false;
  Lines words{};       // lines of a words file, in file order
  Lines separators{};  // lines of a separators file, "_" for a space, in file order
  UnknownWordPolicy policy = FirstOccurrence;
};

// A list loaded as the data files are: each line in front, underscores to spaces for the
// separators.
inline WordList ListFromFileLines(const Lines& lines, bool underscoresAreSpaces) {
  WordList list;
  for (std::string line : lines) {
    if (underscoresAreSpaces) {
      for (char& c : line) c = c == '_' ? ' ' : c;
    }
    AddWord(list, CountedString(line));
  }
  return list;
}

inline Formatter MakeFormatter(const Options& setup, EngineCallbacks callbacks = {}) {
  Settings settings;
  settings.tabSize = setup.tabSize;
  settings.hardSpaces = setup.hardSpaces;
  settings.unknownWordPolicy = setup.policy;
  return Formatter(settings, ListFromFileLines(setup.words, false), ListFromFileLines(setup.separators, true),
                   std::move(callbacks));
}

// One FormatLine call as the driver makes it: what went in, what came out, what was left.
struct Call {
  std::string line;
  std::string out;
  std::string pending;
};

// Where FormatInto stopped: a line with a stop, and its input line; LineStop::None when
// the input was used up.
struct Stop {
  LineStop stop = LineStop::None;
  uint32_t inputLine = 0;
};

// Formats input as the line loop does, without splitting, appending each call that gave a
// line to be written to calls; the text pushed back belongs to the input line it came from.
inline Stop FormatInto(Formatter& formatter, const Lines& input, std::vector<Call>& calls) {
  std::size_t next = 0;
  uint32_t inputLine = 0;
  CountedString pushedBack;
  while (!pushedBack.Empty() || next < input.size()) {
    CountedString line = pushedBack;
    if (pushedBack.Empty()) {
      line = CountedString(input[next++]);
      inputLine = static_cast<uint32_t>(next);
    }
    const FormattedLine result = formatter.FormatLine(line);
    if (result.stop != LineStop::None) return {result.stop, inputLine};
    calls.push_back({line.Str(), result.text.Str(), result.pushedBack.Str()});
    pushedBack = result.pushedBack;
    EXPECT_TRUE(FormatterInvariantHolds(formatter.state())) << "after the line \"" << line.Str() << "\"";
    EXPECT_TRUE(formatter.state().pendingLine.Empty()) << "after the line \"" << line.Str() << "\"";
  }
  return {};
}

inline std::vector<Call> FormatCalls(Formatter& formatter, const Lines& input) {
  std::vector<Call> calls;
  const Stop stop = FormatInto(formatter, input, calls);
  EXPECT_EQ(stop.stop, LineStop::None) << "in the input line " << stop.inputLine;
  return calls;
}

inline Lines FormatAll(Formatter& formatter, const Lines& input) {
  Lines out;
  for (const Call& call : FormatCalls(formatter, input)) out.push_back(call.out);
  return out;
}

inline Lines FormatAll(const Options& setup, const Lines& input) {
  Formatter formatter = MakeFormatter(setup);
  return FormatAll(formatter, input);
}

// A table case: input lines through a fresh formatter give exactly these output lines.
struct Golden {
  const char* name;
  Options setup;
  Lines input;
  Lines expected;
};

inline void ExpectGolden(const Golden& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(FormatAll(c.setup, c.input), c.expected);
}

}  // namespace kolvex::test
