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

// Formats input as the line loop does, without splitting, appending each call to calls (so
// the calls before a throw are kept); currentInputLine counts the input lines, pushed-back
// text belonging to the line it came from.
inline void FormatInto(Formatter& formatter, const Lines& input, std::vector<Call>& calls) {
  FormatterState& state = formatter.state();
  std::size_t next = 0;
  while (!state.pendingLine.Empty() || next < input.size()) {
    CountedString line;
    if (state.pendingLine.Empty()) {
      line = CountedString(input[next++]);
      formatter.currentInputLine = static_cast<uint32_t>(next);
    } else {
      line = state.pendingLine;
      state.pendingLine.Clear();
    }
    const CountedString out = formatter.FormatLine(line);
    calls.push_back({line.Str(), out.Str(), state.pendingLine.Str()});
    EXPECT_TRUE(FormatterInvariantHolds(state)) << "after the line \"" << line.Str() << "\"";
    EXPECT_FALSE(state.lineOverflowed) << "after the line \"" << line.Str() << "\"";
  }
}

inline std::vector<Call> FormatCalls(Formatter& formatter, const Lines& input) {
  std::vector<Call> calls;
  FormatInto(formatter, input, calls);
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
