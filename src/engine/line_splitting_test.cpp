// Tests of SplitLongLine at maxLineLength 60: the automatic break, the hard cut, string
// literals moved or broken with "'+", the continuation indent, the cuts that keep a
// degenerate line shrinking, and the refusals of a split chosen by hand.
#include "engine/line_splitting.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/formatter.h"

namespace kolvex {
namespace {

constexpr uint8_t kMax = 60;

std::string Rep(int n, char c) { return std::string(n, c); }

struct SplitResult {
  std::string piece;
  std::string rest;
};

Settings SplitSettings(bool autoSplit) {
  Settings settings;
  settings.maxLineLength = kMax;
  settings.autoSplit = autoSplit;
  return settings;
}

SplitResult SplitOnce(Formatter& formatter, const std::string& text) {
  CountedString line(text);
  CountedString piece;
  formatter.SplitLongLine(line, piece);
  return {piece.Str(), line.Str()};
}

SplitResult AutoSplit(const std::string& text) {
  Formatter formatter(SplitSettings(true), {}, {}, {});
  return SplitOnce(formatter, text);
}

struct AutoCase {
  const char* name;
  std::string line;
  std::string piece;
  std::string rest;
};

void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.name; }

class AutomaticSplitTest : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutomaticSplitTest, CutsAsExpected) {
  const AutoCase& c = GetParam();
  ASSERT_GT(c.line.size(), kMax);
  const SplitResult result = AutoSplit(c.line);
  EXPECT_EQ(result.piece, c.piece);
  EXPECT_EQ(result.rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticSplitTest,
    ::testing::Values(
        // The space at the limit ends the piece; the 61st character goes on alone.
        AutoCase{"SpaceAtTheLimit", Rep(59, 'a') + " b", Rep(59, 'a') + " ", "b"},
        AutoCase{"LastBreakCharacterBeforeTheLimit", "  " + Rep(40, 'a') + "," + Rep(30, 'b'),
                 "  " + Rep(40, 'a') + ",", "  " + Rep(30, 'b')},
        // ( . : = < > ^ [ and the tab are no break characters: the space before them wins.
        AutoCase{"NoBreakAfterOpeningOrOperatorCharacters",
                 Rep(20, 'a') + " " + Rep(18, 'b') + "(.:=<>^[\t" + Rep(30, 'c'), Rep(20, 'a') + " ",
                 Rep(18, 'b') + "(.:=<>^[\t" + Rep(30, 'c')},
        AutoCase{"HardCutWithoutBreakCharacter", Rep(70, 'a'), Rep(60, 'a'), Rep(10, 'a')},
        AutoCase{"AfterAClosingApostrophe", Rep(50, 'a') + "'bc'" + Rep(16, 'd'), Rep(50, 'a') + "'bc'",
                 Rep(16, 'd')},
        // A literal opened well before the limit is closed after m - 2 and reopened.
        AutoCase{"LiteralBrokenAtMMinus2", "  " + Rep(37, 'a') + "'" + Rep(40, 'b') + "';",
                 "  " + Rep(37, 'a') + "'" + Rep(18, 'b') + "'+", "  '" + Rep(22, 'b') + "';"},
        // Opened at m - 5 after a space: the whole literal moves to the next line.
        AutoCase{"LiteralMovedWhole", Rep(53, 'a') + " '" + Rep(20, 'c') + "'", Rep(53, 'a') + " ",
                 "'" + Rep(20, 'c') + "'"},
        // A doubled apostrophe at m - 2, m - 1 stays whole: the piece is m + 1 long.
        AutoCase{"DoubledApostropheStaysWhole", Rep(10, 'a') + "'" + Rep(46, 'b') + "''" + Rep(20, 'c') + "'",
                 Rep(10, 'a') + "'" + Rep(46, 'b') + "'''+", "'" + Rep(20, 'c') + "'"},
        // An apostrophe in a comment counts like any other: the text after it is a literal.
        AutoCase{"ApostropheInACommentOpensALiteral", "  { it's " + Rep(70, 'x') + " }",
                 "  { it's " + Rep(49, 'x') + "'+", "  '" + Rep(21, 'x') + " }"},
        // The continuation takes the piece's eight spaces, whatever blanks followed the cut.
        AutoCase{"ContinuationIndentedLikeThePiece", Rep(8, ' ') + Rep(51, 'a') + ", \t \t" + Rep(6, 'b'),
                 Rep(8, ' ') + Rep(51, 'a') + ",", Rep(8, ' ') + Rep(6, 'b')},
        // Only the indentation holds a break character: a piece of spaces would make no
        // progress, so the cut is made hard after m.
        AutoCase{"IndentedWordWithoutBreakCutHard", Rep(8, ' ') + Rep(70, 'a'), Rep(8, ' ') + Rep(52, 'a'),
                 Rep(8, ' ') + Rep(18, 'a')},
        AutoCase{"LiteralRightAfterIndentationCutHard", Rep(52, ' ') + "'" + Rep(30, 'x') + "'",
                 Rep(52, ' ') + "'" + Rep(7, 'x'), Rep(52, ' ') + Rep(23, 'x') + "'"},
        // m - 3 leading spaces: the broken literal would be as long as the line.
        AutoCase{"BrokenLiteralBehindDeepIndentationCutHard", Rep(57, ' ') + "xy''" + Rep(20, 'z'),
                 Rep(57, ' ') + "xy'", Rep(57, ' ') + "'" + Rep(20, 'z')},
        // Positions 1 to m all blanks: the rest goes on without indentation.
        AutoCase{"BlankUpToTheLimitLosesIndentation", Rep(60, ' ') + "abcdef", Rep(60, ' '), "abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

// A split chosen by hand: the fake window answers the given positions in turn.
struct ManualCase {
  const char* name;
  std::string line;
  std::vector<uint8_t> choices;
  std::string piece;
  std::string rest;
};

void PrintTo(const ManualCase& c, std::ostream* os) { *os << c.name; }

class ManualSplitTest : public ::testing::TestWithParam<ManualCase> {};

// The engine asks once; the caller asks again until SplitChoiceAccepted takes the choice,
// and the text it was given is enough to tell.
TEST_P(ManualSplitTest, AsksOnceWithTheTextThatTellsWhichChoiceIsAccepted) {
  const ManualCase& c = GetParam();
  size_t asked = 0;
  int questions = 0;
  EngineCallbacks callbacks;
  callbacks.editLongLine = [&](const CountedString& text) -> std::optional<uint8_t> {
    ++questions;
    EXPECT_EQ(text.Str(), c.line.substr(0, kMax + 1));
    for (;;) {
      if (asked >= c.choices.size()) throw std::runtime_error("asked once more than the answers given");
      const uint8_t choice = c.choices[asked++];
      if (SplitChoiceAccepted(text, choice, kMax)) return choice;
    }
  };
  Formatter formatter(SplitSettings(false), {}, {}, callbacks);
  const SplitResult result = SplitOnce(formatter, c.line);
  EXPECT_EQ(asked, c.choices.size());
  EXPECT_EQ(questions, c.choices.empty() ? 0 : 1);
  EXPECT_EQ(result.piece, c.piece);
  EXPECT_EQ(result.rest, c.rest);
}

const std::string kStatement = "  x := alpha + beta(gamma, delta) <> epsilon; " + Rep(30, 'z');

INSTANTIATE_TEST_SUITE_P(
    Cases, ManualSplitTest,
    ::testing::Values(
        // 9 falls between the l and the p of alpha, 5 between ":" and "=", 35 between "<"
        // and ">"; 0 would give an empty piece.
        ManualCase{"InsideAWordRefusedThenSpaceAccepted", kStatement, {9, 13}, "  x := alpha ",
                   "  + beta(gamma, delta) <> epsilon; " + Rep(30, 'z')},
        ManualCase{"InsideAssignmentRefused", kStatement, {5, 4}, "  x ",
                   "  := alpha + beta(gamma, delta) <> epsilon; " + Rep(30, 'z')},
        ManualCase{"PositionZeroRefused", kStatement, {0, 26}, "  x := alpha + beta(gamma,",
                   "  delta) <> epsilon; " + Rep(30, 'z')},
        ManualCase{"InsideNotEqualRefused", kStatement, {35, 34}, "  x := alpha + beta(gamma, delta) ",
                   "  <> epsilon; " + Rep(30, 'z')},
        // A letter followed by "(" is accepted: the delimiter may stand after the cut.
        ManualCase{"BeforeADelimiterAccepted", kStatement, {19}, "  x := alpha + beta",
                   "  (gamma, delta) <> epsilon; " + Rep(30, 'z')},
        // No position the window offers could be accepted (no delimiter in the first m + 1
        // characters): the line is cut hard after m without asking.
        ManualCase{"NoAcceptablePositionCutHardWithoutAsking", Rep(70, 'w') + " x;", {}, Rep(60, 'w'),
                   Rep(10, 'w') + " x;"},
        // Inside a literal the break is made at m - 2 whatever position was chosen.
        ManualCase{"InsideALiteralBrokenAtMMinus2", "  s := 'ab " + Rep(66, 'q') + "';", {13, 11},
                   "  s := 'ab " + Rep(47, 'q') + "'+", "  '" + Rep(19, 'q') + "';"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManualSplitTest, NoAnswerLeavesTheLineAsItWasForTheRunToEnd) {
  EngineCallbacks callbacks;
  callbacks.editLongLine = [](const CountedString&) -> std::optional<uint8_t> { return std::nullopt; };
  Formatter formatter(SplitSettings(false), {}, {}, callbacks);
  CountedString line(kStatement);
  CountedString piece("before");
  EXPECT_FALSE(formatter.SplitLongLine(line, piece));
  EXPECT_EQ(line.Str(), kStatement);
  EXPECT_EQ(piece.Str(), "before");
}

TEST(SplitChoiceTest, AcceptanceFollowsDelimitersAndTwoCharacterOperators) {
  const CountedString line("a:=b<=c>=d<>e f,g" + Rep(50, 'h'));
  const struct {
    uint8_t s;
    bool accepted;
  } cases[] = {
      {0, false},  {1, true},   {2, false}, {3, true}, {5, false}, {8, false}, {11, false},
      {13, true},  {14, true},  {16, true}, {19, false}, {kMax + 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitChoiceAccepted(line, c.s, kMax), c.accepted) << int(c.s);
}

// Whatever the line, every automatic split leaves a shorter line and a piece of at most
// m + 1 characters, so the line loop always ends.
TEST(SplitProgressTest, EverySplitShortensRandomLines) {
  std::mt19937 generator(1234);
  const std::string alphabet = "  \t\t''''ab;(:=)+,.{}";
  Formatter formatter(SplitSettings(true), {}, {}, {});
  for (int round = 0; round < 20000; ++round) {
    std::string text(std::uniform_int_distribution<int>(kMax + 1, 255)(generator), 'x');
    const int indent = std::uniform_int_distribution<int>(0, kMax + 5)(generator);
    for (size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<int>(i) < indent ? ' ' : alphabet[generator() % alphabet.size()];
    }
    CountedString line(text);
    while (line.Length() > kMax) {
      const uint8_t before = line.Length();
      CountedString piece;
      formatter.SplitLongLine(line, piece);
      ASSERT_LT(line.Length(), before) << text;
      ASSERT_LE(piece.Length(), kMax + 1) << text;
    }
  }
}

}  // namespace
}  // namespace kolvex
