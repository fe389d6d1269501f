// The modern engine's entries over the line sink, with texts larger than the pieces in
// which the written text is handed on and checked: the lines that reach the sink are the
// whole formatted text, whatever falls on the borders of the pieces, and a text in any
// line ends reads as its lines.
#include "modern/modern_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kolvex::modern {
namespace {

std::string Repeated(std::string_view part, size_t times) {
  std::string whole;
  for (size_t i = 0; i < times; ++i) whole += part;
  return whole;
}

// The lines that reach the sink, each ended by LF.
struct Collected {
  std::string text;
  LineSink Sink() {
    return LineSink{[this](std::string_view line) {
      text.append(line);
      text += '\n';
    }};
  }
};

ModernSettings Fragment() {
  ModernSettings settings;
  settings.fragment = true;
  settings.lineEnd = "\n";
  return settings;
}

const ModernLists kNoLists;

// A routine as the engine writes it, so that a text of many of them formats to itself.
const std::string kRoutine =
    "procedure Step(var Count: Integer);\n"
    "begin\n"
    "  { one more }\n"
    "  Count := Count + 1;\n"
    "  if Count > 10 then\n"
    "    Count := 0;\n"
    "end;\n";

TEST(ModernEngineTest, ATextOfManyPiecesReachesTheSinkWhole) {
  ASSERT_EQ(FormatModern(kRoutine, Fragment(), kNoLists).text, kRoutine);
  const std::string source = Repeated(kRoutine, 5000);  // some 600 KB
  Collected out;
  EXPECT_FALSE(FormatModernLfText(source, out.Sink(), Fragment(), PreparedLists(kNoLists)));
  EXPECT_TRUE(out.text == source);
  EXPECT_TRUE(FormatModern(source, Fragment(), kNoLists).text == source);
}

// A line longer than a piece is handed on whole, with what follows it.
TEST(ModernEngineTest, ALineLongerThanAPieceStaysWhole) {
  const std::string source = "x := 1; { " + std::string(300 * 1024, 'a') + " }\n" + Repeated(kRoutine, 6000);
  Collected out;
  EXPECT_FALSE(FormatModernLfText(source, out.Sink(), Fragment(), PreparedLists(kNoLists)));
  EXPECT_TRUE(out.text == source);
  EXPECT_TRUE(FormatModern(source, Fragment(), kNoLists).text == source);
}

// CR LF and a lone CR end lines as LF does, the last line without its line end too; a
// refusal names the line as the lines are counted.
TEST(ModernEngineTest, ATextInOtherLineEndsReadsAsItsLines) {
  struct Case {
    const char* name;
    std::string source;
    std::string formatted;  // empty: refused
    uint32_t line = 0;
  };
  const std::string crLf = [] {
    std::string text;
    for (const char c : Repeated(kRoutine, 2000)) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
  }();
  const Case cases[] = {
      {"CrLf", crLf, Repeated(kRoutine, 2000)},
      {"LoneCrAndNoLastLineEnd", "x := 1;\ry := 2;\r\nz := 3;", "x := 1;\ny := 2;\nz := 3;\n"},
      {"RefusedAtItsLine", "program p;\r\nbegin\rend;\r\nend;\r\n", "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModernSettings settings = Fragment();
    settings.fragment = c.line == 0;
    Collected out;
    const std::optional<Problem> problem = FormatModernText(c.source, out.Sink(), settings, PreparedLists(kNoLists));
    if (c.line != 0) {
      ASSERT_TRUE(problem);
      EXPECT_EQ(problem->line, c.line);
      continue;
    }
    EXPECT_FALSE(problem);
    EXPECT_TRUE(out.text == c.formatted);
  }
}

// A keyword is spelt alike in every case it is written in: as the words list spells it,
// else in lowercase when it is reserved, else as it is first met, a declaration included.
TEST(ModernEngineTest, AKeywordIsSpeltAlikeInEveryCase) {
  const std::string source =
      "procedure P;\nBEGIN\n  NAME := name;\n  begin\n    Name := 1;\n  End;\nEND;\n";
  const std::string formatted =
      "procedure P;\nBegin\n  NAME := NAME;\n  Begin\n    NAME := 1;\n  end;\nend;\n";
  EXPECT_EQ(FormatModern(source, Fragment(), ModernLists{{"Begin"}, {}}).text, formatted);
  const std::string declared = "type\n  T = record\n    name: Integer;\n  end;\nbegin\n  x.NAME := 1;\nend.\n";
  EXPECT_EQ(FormatModern(declared, Fragment(), kNoLists).text,
            "type\n  T = record\n    name: Integer;\n  end;\nbegin\n  x.name := 1;\nend.\n");
}

}  // namespace
}  // namespace kolvex::modern
