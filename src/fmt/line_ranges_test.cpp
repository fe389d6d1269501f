// --lines: the ranges as written on the command line, the lines as the engine counts them,
// and which changes of a formatted text reach the result.
#include "fmt/line_ranges.h"

#include <gtest/gtest.h>

namespace kolvex {
namespace {

TEST(ParseLineRange, TakesOnlyAnOrderedPairOfLineNumbers) {
  ASSERT_TRUE(ParseLineRange("3:7"));
  EXPECT_EQ(ParseLineRange("3:7")->first, 3u);
  EXPECT_EQ(ParseLineRange("3:7")->last, 7u);
  EXPECT_TRUE(ParseLineRange("5:5"));
  for (const char* bad : {"", "3", "3:", ":7", "0:2", "7:3", "-1:2", "a:b", "3:7:9", " 3:7", "1:99999999999"}) {
    EXPECT_FALSE(ParseLineRange(bad)) << bad;
  }
}

TEST(SourceLines, EachLineEndsAsTheEngineSeesIt) {
  const std::vector<std::string_view> lines = SourceLines("a\r\nb\nc\rd");
  EXPECT_EQ(lines, (std::vector<std::string_view>{"a\r\n", "b\n", "c\r", "d"}));
  EXPECT_TRUE(SourceLines("").empty());
}

// The source, its formatting, and what each set of ranges leaves. Line numbers are those of
// the source.
struct RangeCase {
  const char* name;
  const char* source;
  const char* formatted;
  std::vector<LineRange> ranges;
  const char* expected;
};

class FormatOnlyLinesTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FormatOnlyLinesTest, TakesTheChangesOfTheNamedLinesOnly) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(FormatOnlyLines(c.source, c.formatted, c.ranges), c.expected);
}

constexpr char kBlock[] = "begin\nif a then\nbegin\nx:=1;y:=2;\nend;\nz:=3\nend.\n";
constexpr char kBlockFormatted[] =
    "begin\n  if a then\n    begin\n      x := 1;\n      y := 2;\n    end;\n  z := 3\nend.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatOnlyLinesTest,
    ::testing::Values(
        RangeCase{"OneLineOfABlockGetsTheBlocksIndentation", kBlock, kBlockFormatted, {{5, 5}},
                  "begin\nif a then\nbegin\nx:=1;y:=2;\n    end;\nz:=3\nend.\n"},
        RangeCase{"ALineSplitInTwoIsTakenWhole", kBlock, kBlockFormatted, {{4, 4}},
                  "begin\nif a then\nbegin\n      x := 1;\n      y := 2;\nend;\nz:=3\nend.\n"},
        RangeCase{"RangesAddUp", kBlock, kBlockFormatted, {{2, 2}, {6, 6}},
                  "begin\n  if a then\nbegin\nx:=1;y:=2;\nend;\n  z := 3\nend.\n"},
        RangeCase{"ARangePastTheEndReachesTheLastLine", kBlock, kBlockFormatted, {{6, 900}},
                  "begin\nif a then\nbegin\nx:=1;y:=2;\nend;\n  z := 3\nend.\n"},
        RangeCase{"AllLinesGiveTheWholeFormatting", kBlock, kBlockFormatted, {{1, 7}}, kBlockFormatted},
        RangeCase{"AnUnchangedLineChangesNothing", kBlock, kBlockFormatted, {{1, 1}, {7, 7}}, kBlock},
        RangeCase{"CapitalsAndLineEndsAreFormattingToo", "a\r\nwriteln(x)\r\nb\r\n", "a\nWriteLn(x)\nb\n",
                  {{2, 2}}, "a\r\nWriteLn(x)\nb\r\n"},
        RangeCase{"ABlankLineDroppedBelongsToItsOwnLine", "a\n\n\nb\n", "a\n\nb\n", {{3, 3}}, "a\n\nb\n"},
        RangeCase{"ABlankLineDroppedOutsideTheRangeStays", "x\n\n\ny\n", "  x\n\n  y\n", {{4, 4}},
                  "x\n\n\n  y\n"},
        RangeCase{"AnAddedLineFollowsTheLineBeforeIt", "a\nb\n", "a\n\nb\n", {{1, 1}}, "a\n\nb\n"},
        RangeCase{"AnAddedLineIsNotTakenForTheLineAfterIt", "a\nb\n", "a\n\nb\n", {{2, 2}}, "a\nb\n"},
        // A string split with a new quote and a plus no longer holds the same text: the rest
        // of the stretch goes together.
        RangeCase{"TextsThatPartAreOneGroupFromThere", "a\ns:='abcdef';\nt\n", "  a\ns := 'abc' +\n  'def';\n  t\n",
                  {{3, 3}}, "a\ns := 'abc' +\n  'def';\n  t\n"},
        RangeCase{"LinesBeforeTheTextsPartAreGroupsStill", "a\ns:='abcdef';\nt\n",
                  "  a\ns := 'abc' +\n  'def';\n  t\n", {{1, 1}}, "  a\ns:='abcdef';\nt\n"},
        RangeCase{"ALastLineWithoutLineEnd", "a\nb", "  a\n  b\n", {{2, 2}}, "a\n  b\n"},
        // A formatted last line without its line end, followed by lines of the source.
        RangeCase{"TwoLinesNeverRunIntoOne", "a\r\nb\r\nc\r\n", "  a", {{1, 1}}, "  a\r\nb\r\nc\r\n"},
        // The blank line 2 taken as formatted ("\n") after line 1 kept ("a\r") would make one
        // line "a\r\n" of the two.
        RangeCase{"AnLfLineAfterACrLineStaysALine", "a\r\rb\r", "a\r\n\n  b\n", {{2, 2}}, "a\r\rb\r"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex
