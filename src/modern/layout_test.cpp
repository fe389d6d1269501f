// The layout over runs of tokens: whatever the runs the settled tokens come in, every token
// gets the gap it gets in one run, since what a gap needs of the token before it is carried
// from run to run; and the bytes told for each line are those of the line as laid out.
#include "modern/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/structure.h"
#include "modern/token_window.h"

namespace kolvex::modern {
namespace {

// Line comments at the ends of lines and alone, comments over lines alone and after code, blank
// lines in LF, CR LF and CR, runs of blanks and tabs, listed symbols side by side, symbols
// that would join without their blank, and an asm body passed through as it stands.
const std::string kText =
    "unit U; // the unit\n"
    "interface\r\n"
    "\r\n"
    "\r\n"
    "procedure P(a , b: Integer);\r"
    "implementation\n"
    "{ a comment\n"
    "  over lines }\n"
    "procedure P(a , b: Integer);\n"
    "var x : = 1;\n"
    "begin\n"
    "  x   :=   a+b;    // aligned\n"
    "  // alone\n"
    "  if x < > b then x := ''''\t+ 'two'; (* after it,\n"
    "  over lines *) x := 0;\n"
    "  x:=a-  -b; x := x . . x;\n"
    "  asm\n"
    "    mov eax , 1\n"
    "  end;\n"
    "end;\n"
    "end.\n";

struct Settings {
  const char* name;
  std::vector<std::string> separators;
  bool hardSpaces;
};

void PrintTo(const Settings& s, std::ostream* os) { *os << s.name; }

// What a layout gives the tokens of a text.
struct LaidOut {
  std::vector<Gap> gaps;
  std::vector<Layout::LineStart> starts;
  size_t openLine = 0;
};

// A text laid out in runs of at most run tokens, as a pipeline hands them on.
LaidOut LayOutInRuns(const std::string& text, const Settings& settings, size_t run) {
  const Structure structure = AnalyzeStructure(text, false);
  EXPECT_FALSE(structure.problem);
  TokenWindow tokens(text);
  const size_t count = structure.places.size();
  EXPECT_TRUE(tokens.Has(count - 1));
  EXPECT_FALSE(tokens.Has(count));
  for (size_t i = 0; i < count; ++i) tokens.PlaceAt(i) = structure.places[i];
  const Separators separators(settings.separators);
  Layout layout(tokens, separators, LayoutSettings{2, settings.hardSpaces});
  LaidOut laid;
  for (size_t from = 0; from < count; from += run) {
    for (const Layout::LineStart& start : layout.LayOut(from, std::min(from + run, count))) {
      laid.starts.push_back(start);
    }
  }
  for (size_t i = 0; i < count; ++i) laid.gaps.push_back(tokens.GapAt(i));
  laid.openLine = layout.OpenLineBytes();
  return laid;
}

LaidOut LayOutInRuns(const Settings& settings, size_t run) { return LayOutInRuns(kText, settings, run); }

std::string Describe(const Gap& gap) {
  return std::to_string(gap.newlines) + " breaks, " + std::to_string(gap.spaces) + " spaces" +
         (gap.verbatim ? ", verbatim" : "") + (gap.exact ? ", exact" : "") + (gap.keepSpelling ? ", kept" : "");
}

class LayoutRunsTest : public ::testing::TestWithParam<Settings> {};

TEST_P(LayoutRunsTest, RunsOfAnySizeGiveTheGapsAndLinesOfOneRun) {
  const LaidOut whole = LayOutInRuns(GetParam(), kText.size());
  for (const size_t run : {1, 2, 3, 5, 8}) {
    SCOPED_TRACE("runs of " + std::to_string(run));
    const LaidOut parts = LayOutInRuns(GetParam(), run);
    ASSERT_EQ(parts.gaps.size(), whole.gaps.size());
    for (size_t i = 0; i < whole.gaps.size(); ++i) {
      EXPECT_EQ(Describe(parts.gaps[i]), Describe(whole.gaps[i])) << "token " << i;
    }
    ASSERT_EQ(parts.starts.size(), whole.starts.size());
    for (size_t k = 0; k < whole.starts.size(); ++k) {
      EXPECT_EQ(parts.starts[k].token, whole.starts[k].token);
      EXPECT_EQ(parts.starts[k].endedBytes, whole.starts[k].endedBytes) << "line before token " << whole.starts[k].token;
    }
    EXPECT_EQ(parts.openLine, whole.openLine);
  }
}

// Each line's bytes counted from its gaps and tokens; unmeasured with a token that spans
// lines or passes through.
TEST_P(LayoutRunsTest, TheBytesToldForALineAreThoseOfItsGapsAndTokens) {
  const LaidOut laid = LayOutInRuns(GetParam(), 3);
  const std::vector<Token> tokens = LexSource(kText);
  ASSERT_EQ(tokens.size(), laid.gaps.size());
  std::vector<size_t> ends;  // the first token of each line after the first, then the end
  for (const Layout::LineStart& start : laid.starts) {
    if (start.token > 0) ends.push_back(start.token);
  }
  ends.push_back(tokens.size());
  ASSERT_EQ(laid.starts.front().token, 0u);
  size_t unmeasured = 0;
  for (size_t line = 0; line < ends.size(); ++line) {
    const size_t first = line == 0 ? 0 : ends[line - 1];
    size_t bytes = 0;
    for (size_t i = first; i < ends[line]; ++i) {
      if (laid.gaps[i].verbatim || tokens[i].spansLines) {
        bytes = Layout::kUnmeasured;
        break;
      }
      bytes += laid.gaps[i].spaces + (tokens[i].end - tokens[i].begin);
    }
    if (bytes == Layout::kUnmeasured) ++unmeasured;
    const size_t told = line + 1 < ends.size() ? laid.starts[line + 1].endedBytes : laid.openLine;
    EXPECT_EQ(told, bytes) << "the line of token " << first;
  }
  EXPECT_GE(unmeasured, 3u);  // those of the comments over lines and of the asm body
}

INSTANTIATE_TEST_SUITE_P(Spacing, LayoutRunsTest,
                         ::testing::Values(Settings{"Unlisted", {}, false},
                                           Settings{"Soft", {" := ", ", ", ": ", " + ", " - ", " < ", "."}, false},
                                           Settings{"Hard", {" := ", ", ", ":", " + ", "-", " <> ", "."}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tokens of an asm body pass through with the whitespace before them, and start a line
// where that holds a line end (LF, CR LF or a lone CR, among blanks and tabs or alone); the
// token after the body is spaced after the body's last token, in whatever runs they come.
TEST(LayoutTest, AnAsmBodyKeepsItsWhitespaceAndItsLastSymbolsSpacing) {
  struct Case {
    const char* name;
    Settings settings;
    uint16_t spacesBeforeEnd;  // of the end after "db 1,"
  };
  const std::string text =
      "procedure P;\nbegin\n  asm\n    mov eax , 1\r\n\tpush  ebx\r    pop ebx \t\n\n\t  nop\n"
      "  @x: db 1,end;\nend;\n";
  const std::vector<Token> read = LexSource(text);
  const Case cases[] = {{"unlisted", {"Unlisted", {}, false}, 0},
                        {"soft", {"Soft", {", "}, false}, 1},
                        {"soft, listed as longer", {"Soft", {"  ,   "}, false}, 3},
                        {"hard", {"Hard", {", "}, true}, 1},
                        {"hard, listed without spaces", {"Hard", {","}, true}, 0}};
  for (const Case& c : cases) {
    for (const size_t run : {1, 2, 3, 64}) {
      SCOPED_TRACE(std::string(c.name) + ", runs of " + std::to_string(run));
      const LaidOut laid = LayOutInRuns(text, c.settings, run);
      ASSERT_EQ(laid.gaps.size(), read.size());
      std::vector<size_t> verbatimStarts;
      std::vector<size_t> expectedStarts;
      for (size_t i = 0; i < read.size(); ++i) {
        if (!laid.gaps[i].verbatim) continue;
        EXPECT_EQ(Describe(laid.gaps[i]), "0 breaks, 0 spaces, verbatim") << "token " << i;
        const std::string_view gap(text.data() + read[i - 1].end, read[i].begin - read[i - 1].end);
        if (gap.find_first_of("\r\n") != std::string_view::npos) expectedStarts.push_back(i);
      }
      for (const Layout::LineStart& start : laid.starts) {
        if (laid.gaps[start.token].verbatim) verbatimStarts.push_back(start.token);
      }
      EXPECT_EQ(verbatimStarts.size(), 5u);
      EXPECT_EQ(verbatimStarts, expectedStarts);
      const size_t end = read.size() - 4;  // end; end;
      ASSERT_EQ(std::string_view(text.data() + read[end].begin, 3), "end");
      ASSERT_TRUE(laid.gaps[end - 1].verbatim);
      EXPECT_FALSE(laid.gaps[end].verbatim);
      EXPECT_EQ(laid.gaps[end].newlines, 0);
      EXPECT_EQ(laid.gaps[end].spaces, c.spacesBeforeEnd);
    }
  }
}

// A listed symbol wants no more spaces than a gap holds, under either spacing, however
// many its entry has.
TEST(LayoutTest, AListedSymbolsSpacesAreHeldUpToTheMostAGapHolds) {
  const std::string text = "x:=y;\n";
  const Separators separators({std::string(70000, ' ') + ":=" + std::string(70001, ' ')});
  for (const bool hardSpaces : {false, true}) {
    TokenWindow tokens(text);
    ASSERT_TRUE(tokens.Has(3));
    Layout layout(tokens, separators, LayoutSettings{2, hardSpaces});
    layout.LayOut(0, 4);
    for (const size_t i : {1, 2}) {
      EXPECT_EQ(Describe(tokens.GapAt(i)), "0 breaks, 65535 spaces") << tokens.Text(i) << (hardSpaces ? ", hard" : "");
    }
  }
}

// Under hard spacing a listed symbol gets exactly the spaces of its entry, but where no
// space would make two tokens read as one, the input's blank stays as one space.
TEST(LayoutTest, HardSpacingKeepsOneBlankWhereTokensWouldJoin) {
  const std::string text = "x : = a - -b . . c;\n";
  TokenWindow tokens(text);
  ASSERT_TRUE(tokens.Has(10));
  const Separators separators({":", "-", "."});
  Layout layout(tokens, separators, LayoutSettings{2, true});
  layout.LayOut(0, 11);
  // x: = a--b. .c;
  const std::vector<uint16_t> expected = {0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(tokens.GapAt(i).spaces, expected[i]) << tokens.Text(i);
}

// Under hard spacing with every symbol listed without spaces, the blank between two tokens
// goes unless they would then read as other tokens, as the lexer tells of them written
// together: a word and a symbol, a symbol and a word, two symbols, and numbers, strings and
// character codes beside them.
TEST(LayoutTest, HardSpacingJoinsTwoTokensWhereTheLexerReadsThemApart) {
  const std::vector<std::string> symbols = {",", ";", ":", "=", "+", "-", "*", "<", ">", ".", ")", "(", "[", "]",
                                            "^", "@", "/", ":=", "..", "<>", "<=", ">=", "**", "$", "&", "#", "%"};
  std::vector<std::string> tokens = {"x", "end", "_a1", "e", "F", "1", "$FF", "1.5", "'s'", "#13", "&x"};
  tokens.insert(tokens.end(), symbols.begin(), symbols.end());
  const Separators separators(symbols);
  for (const std::string& a : tokens) {
    for (const std::string& b : tokens) {
      const std::string text = a + " " + b + "\n";
      const std::vector<Token> read = Lex(text);
      if (read.size() != 2) continue;  // not two tokens even with the blank
      const bool listed = read[0].kind == TokenKind::Symbol || read[1].kind == TokenKind::Symbol;
      const std::vector<Token> joined = Lex(a + b);
      const bool join = joined.size() != 2 || joined[0].end != a.size();
      TokenWindow window(text);
      ASSERT_TRUE(window.Has(1));
      Layout layout(window, separators, LayoutSettings{2, true});
      layout.LayOut(0, 2);
      EXPECT_EQ(window.GapAt(1).spaces, listed && !join ? 0 : 1) << testing::PrintToString(text);
    }
  }
}

// The gap before y of "x;" + gap + "y", at the start of the text and further in, where
// a gap of up to 16 bytes is looked at whole: line ends in LF, CR LF and a lone CR, at
// either end of the gap and among its blanks, and gaps of blanks alone.
TEST(LayoutTest, ALineBreakBeforeBlanksOfAnyLengthIsOneBreak) {
  for (const std::string lead : {"", "{ further in }\n", "{ further in, past a long comment }\n"}) {
    for (size_t blanks = 0; blanks <= 20; ++blanks) {
      struct Case {
        std::string gap;
        uint8_t newlines;
      };
      const std::string indent(blanks, ' ');
      std::vector<Case> cases = {{"\n" + indent, 1},          {"\r\n" + indent, 1},       {"\n\n" + indent, 2},
                                 {"\r" + indent, 1},          {indent + "\r", 1},          {indent + "\r\n", 1},
                                 {"\r\r" + indent, 2},        {"\n\r\n" + indent, 2},     {"\r\n\r\n" + indent, 2},
                                 {indent + "\n\n\n", 2},     {" \t" + indent + "\f", 0}};
      if (blanks > 0) cases.push_back({indent, 0});
      for (size_t at = 0; at <= blanks; ++at) {
        const std::string before = indent.substr(0, at);
        const std::string after = indent.substr(at);
        cases.push_back({"\n" + before + "\t" + after, 1});
        cases.push_back({"\n" + before + "\n" + after, 2});
        cases.push_back({"\n" + before + "\r" + after, 2});
      }
      for (const Case& c : cases) {
        const std::string text = lead + "x;" + c.gap + "y";
        TokenWindow tokens(text);
        const size_t y = lead.empty() ? 2 : 3;
        ASSERT_TRUE(tokens.Has(y));
        const Separators separators;
        Layout layout(tokens, separators, LayoutSettings{});
        layout.LayOut(0, y + 1);
        EXPECT_EQ(tokens.GapAt(y).newlines, c.newlines) << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
}  // namespace kolvex::modern
