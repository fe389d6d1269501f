// FormatLine as the driver calls it: the worked examples line by line with their exact
// bytes, the edge cases of indentation and continuation, text that would not fit in 255
// bytes, and the unbalanced end.
#include "engine/formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formatter_test_harness.h"

namespace kolvex {
namespace {

using test::Call;
using test::ExpectGolden;
using test::Golden;
using test::Lines;
using test::Options;

const Options kAssignSpaced{.separators = {"_:=_"}};

TEST(FormatLine, WorkedExamples) {
  const Golden cases[] = {
      {"one line on its road: a begin block open, := listed",
       kAssignSpaced,
       {"begin", "if a then x:=1; y:=2;"},
       {"begin", "  if a then x := 1;", "  y := 2;"}},
      {"block keywords: then, begin, end, else",
       {},
       {"if a then", "begin", "x := 1;", "end", "else", "y := 2;"},
       {"if a then", "  begin", "    x := 1;", "  end", "else", "  y := 2;"}},
      {"block keywords: heading, section, do begin",
       {},
       {"procedure P(var a: integer);", "var", "i: integer;", "begin", "for i := 1 to a do begin", "a := a - 1", "end",
        "end;"},
       {"procedure P(var a: integer);", "var", "  i: integer;", "begin", "  for i := 1 to a do", "    begin",
        "      a := a - 1", "    end", "end;"}},
      {"repeat and until line up",
       {},
       {"repeat x := x + 1;", "until x > 5;"},
       {"repeat", "  x := x + 1;", "until x > 5;"}},
      {"case keeps its line, else stays with its statement",
       {},
       {"case c of", "1: x;", "else y;", "end;"},
       {"case c of", "  1: x;", "  else y;", "end;"}},
      {"a record type keeps its line",
       {},
       {"type", "T = record", "a: integer;", "end;"},
       {"type", "  T = record", "    a: integer;", "  end;"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(FormatLine, CommentAcrossLinesWithThePendingLineOfEachCall) {
  Formatter formatter = test::MakeFormatter({});
  const std::vector<Call> calls =
      test::FormatCalls(formatter, {"begin x := 1; { first", "  second } y := 2;", "end."});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"begin", "x := 1; { first"},
      {"  x := 1;{ first", ""},
      {"  second }", " y := 2;"},
      {"  y := 2;", ""},
      {"end.", ""},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].line);
    EXPECT_EQ(calls[i].out, expected[i].first);
    EXPECT_EQ(calls[i].pending, expected[i].second);
  }
  EXPECT_EQ(formatter.state().commentState, 0);
}

TEST(FormatLine, IndentationAndContinuationLevels) {
  const Golden cases[] = {
      {"an empty line and a line of blanks give the indentation alone",
       {},
       {"begin", "", " \t ", "end"},
       {"begin", "  ", "  ", "end"}},
      {"an empty line takes the continuation level from the statement",
       {},
       {"if a then", "", "x;"},
       {"if a then", "  ", "x;"}},
      {"a line that begins with a digit or a symbol uses the level alone",
       {},
       {"if a then", "5;", "x;", "while b do", "(y);", "z;"},
       {"if a then", "  5;", "x;", "while b do", "  (y);", "z;"}},
      {"a block-start word in any case keeps the level at the start of a line",
       {},
       {"if a then", "IF b then", "x;", "y;"},
       {"if a then", "  if b then", "    x;", "y;"}},
      {"old indentation is thrown away",
       {},
       {"begin", "\t  \t x;", "          y;", "end"},
       {"begin", "  x;", "  y;", "end"}},
      {"tabSize 0: every line at the left margin",
       {.tabSize = 0},
       {"begin", "if a then", "begin", "x;", "end", "end"},
       {"begin", "if a then", "begin", "x;", "end", "end"}},
      {"tabSize 5",
       {.tabSize = 5},
       {"begin", "if a then", "x;", "end"},
       {"begin", "     if a then", "          x;", "end"}},
      {"a line inside a comment passes unchanged, leading blanks and all",
       {},
       {"begin", "{ open", "\t  still } x;", "end"},
       {"begin", "  { open", "\t  still }", "  x;", "end"}},
      {"a comment that ends its line gives no further line",
       {},
       {"(* a", "b *)", "c;"},
       {"(* a", "b *)", "c;"}},
      {"a string open across lines passes unchanged up to its end",
       {},
       {"begin", "s := 'abc", "   def' + x; y;", "end"},
       {"begin", "  s := 'abc", "   def'", "  + x;", "  y;", "end"}},
      {"a routine word inside a type section closes it",
       {},
       {"type", "P = procedure(x: integer);", "Q = integer;"},
       {"type", "P = procedure(x: integer);", "Q = integer;"}},
      {"implementation closes a section with no block open",
       {},
       {"uses", "crt;", "implementation"},
       {"uses", "  crt;", "implementation"}},
      {"a routine word inside an object type leaves the section open",
       {},
       {"type", "T = object", "procedure P;", "end;", "U = integer;"},
       {"type", "  T = object", "    procedure P;", "  end;", "  U = integer;"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(FormatLine, ThePendingLevelsOfAFormerLineAreGoneAfterALineThatUsedThem) {
  Formatter formatter = test::MakeFormatter({});
  test::FormatAll(formatter, {"if a then"});
  EXPECT_EQ(formatter.state().pendingIndent, 1);
  test::FormatAll(formatter, {""});
  EXPECT_EQ(formatter.state().pendingIndent, 0);
}

// ---- Text that does not fit in 255 bytes ------------------------------------------------

TEST(FormatLine, NotesEveryLineThatCannotHoldItsText) {
  struct Case {
    const char* name;
    Options setup;
    Lines before;      // formatted first, none of them too long
    std::string line;  // the line that is checked
    bool overflowed;
  };
  const std::string x253(253, 'x');
  const Case cases[] = {
      {"253 bytes indented one level fill 255", {}, {"begin"}, x253, false},
      {"254 bytes indented one level need 256", {}, {"begin"}, x253 + "x", true},
      {"a listed symbol's spaces push the line past 255", kAssignSpaced, {}, std::string(252, 'a') + ":=1", true},
      {"the same line without the list fits", {}, {}, std::string(252, 'a') + ":=1", false},
      {"a comment after the indentation", {}, {"begin"}, "{" + x253 + "}", true},
      {"a string after the indentation", {}, {"begin"}, "'" + x253 + "'", true},
      {"a line inside a comment is never re-indented", {}, {"begin", "{"}, std::string(255, 'c'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formatter formatter = test::MakeFormatter(c.setup);
    test::FormatAll(formatter, c.before);
    const FormattedLine out = formatter.FormatLine(CountedString(c.line));
    EXPECT_EQ(formatter.state().lineOverflowed, c.overflowed);
    EXPECT_EQ(out.stop, c.overflowed ? LineStop::Overflowed : LineStop::None);
    if (c.overflowed) {
      EXPECT_EQ(out.text.Length(), 255);
    }
  }
}

TEST(FormatLine, IndentationDeeperThan255SpacesKeeps255AndIsNoted) {
  for (const uint8_t tabSize : {1, 2, 5}) {
    SCOPED_TRACE(static_cast<int>(tabSize));
    Formatter formatter = test::MakeFormatter({.tabSize = tabSize});
    const int levels = 255 / tabSize + 1;
    for (int i = 0; i < levels; ++i) formatter.FormatLine(CountedString("begin"));
    EXPECT_TRUE(FormatterInvariantHolds(formatter.state()));
    EXPECT_EQ(formatter.state().indentLevel, levels);
    EXPECT_EQ(formatter.FormatLine(CountedString("")).text, Spaces(255));
    EXPECT_TRUE(formatter.state().lineOverflowed);
    // The flag belongs to one line: a line at a level that fits clears it.
    for (int i = 0; i < levels; ++i) formatter.FormatLine(CountedString("end"));
    EXPECT_EQ(formatter.FormatLine(CountedString("x")).text.Str(), "x");
    EXPECT_FALSE(formatter.state().lineOverflowed);
  }
}

TEST(FormatLine, NestingDeeperThan127LevelsStaysPositive) {
  Formatter formatter = test::MakeFormatter({.tabSize = 0});
  for (int i = 0; i < 10000; ++i) formatter.FormatLine(CountedString("begin"));
  EXPECT_EQ(formatter.state().indentLevel, 10000);
  EXPECT_TRUE(FormatterInvariantHolds(formatter.state()));
  EXPECT_EQ(formatter.FormatLine(CountedString("x;")).text.Str(), "x;");
  for (int i = 0; i < 10000; ++i) formatter.FormatLine(CountedString("end"));
  EXPECT_EQ(formatter.state().indentLevel, 0);
}

// ---- The unbalanced end -------------------------------------------------------------------

TEST(FormatLine, AnEndWithoutAnOpenBlockIsReportedWithItsInputLineAndEndsTheRun) {
  struct Case {
    const char* name;
    Lines input;
    uint32_t line;      // the input line reported
    std::size_t returned;  // FormatLine calls that returned before it
  };
  const Case cases[] = {
      {"two begins, three ends", {"begin", "begin", "end", "end", "end"}, 5, 4},
      {"until without repeat", {"x;", "until a;"}, 2, 1},
      {"a program's end. after its end.", {"program p;", "begin", "end.", "end."}, 4, 3},
      {"a unit's end without a full stop", {"unit u;", "interface", "implementation", "end;"}, 4, 3},
      {"a unit's end with a blank before the full stop", {"implementation", "end ."}, 2, 1},
      {"until. in a unit", {"implementation", "until a."}, 2, 1},
      {"implementation inside a block is no unit's", {"begin", "implementation", "end;", "end."}, 4, 3},
      {"an end pushed back from its line", {"begin", "x; end", "y; end; end"}, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reports = 0;
    EngineCallbacks callbacks;
    callbacks.reportUnbalancedEnd = [&] { ++reports; };
    Formatter formatter = test::MakeFormatter({}, callbacks);
    std::vector<Call> calls;
    const test::Stop stop = test::FormatInto(formatter, c.input, calls);
    EXPECT_EQ(stop.stop, LineStop::UnbalancedEnd);
    EXPECT_EQ(stop.inputLine, c.line);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(calls.size(), c.returned);
  }
}

TEST(Formatter, ResetStateGivesTheStartingValues) {
  Formatter formatter = test::MakeFormatter({});
  test::FormatAll(formatter, {"implementation", "var", "R = record", "x := f(y)", "if a then"});
  FormatterState& before = formatter.state();
  ASSERT_TRUE(before.sectionOpen && !IsBlockStackEmpty(before.blockStack) && before.pendingIndent == 1 &&
              before.headerParenDepth == -2 && before.unitBody);
  before.pendingLine = CountedString("x");
  before.inString = true;
  before.commentState = 2;
  before.lineOverflowed = true;
  formatter.ResetState();
  const FormatterState& s = formatter.state();
  EXPECT_TRUE(s.pendingLine.Empty());
  EXPECT_TRUE(IsBlockStackEmpty(s.blockStack));
  EXPECT_FALSE(s.inString);
  EXPECT_EQ(s.commentState, 0);
  EXPECT_FALSE(s.sectionOpen);
  EXPECT_EQ(s.indentLevel, 0);
  EXPECT_EQ(s.pendingIndent, 0);
  EXPECT_EQ(s.headerParenDepth, -1);
  EXPECT_FALSE(s.unitBody);
  EXPECT_FALSE(s.lineOverflowed);
}

}  // namespace
}  // namespace kolvex
