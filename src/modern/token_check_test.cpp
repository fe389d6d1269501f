// The token check that stands between the modern engine and every file it writes: what it
// lets through (whitespace, the case of words, the ends of comment lines) and what it stops.
#include "modern/token_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modern/lexer.h"

namespace kolvex::modern {
namespace {

struct CheckCase {
  const char* name;
  const char* source;
  const char* formatted;
  std::optional<uint32_t> changedLine;  // none: the two read alike
};

const CheckCase kCases[] = {
    {"WhitespaceAndLineBreaks", "begin x:=1; end.", "begin\n  x := 1;\nend.\n", std::nullopt},
    {"CaseOfWords", "BEGIN WriteLn END.", "begin writeln end.", std::nullopt},
    {"CommentLineEnds", "{ a   \r\n b }\r\nx", "{ a\n b }\nx", std::nullopt},
    {"LineCommentTrailingBlanks", "x; // note   \n", "x; // note\n", std::nullopt},
    {"CaseInsideAString", "s := 'Abc';", "s := 'abc';", 1},
    {"EscapedWordIsExact", "&Begin := 1;", "&begin := 1;", 1},
    {"TokensJoined", "a\n: =\nb", "a\n:=\nb", 2},
    {"WordCutInTwo", "x := Counter;", "x := Coun ter;", 1},
    {"StringPiecesParted", "s := 'a'#13'b';", "s := 'a' #13'b';", 1},
    {"TextDropped", "a;\nb;\nc;", "a;\nb;", 3},
    {"TextAdded", "a;", "a; b;", 1},
    {"TextAddedAfterTheLastLine", "a;\nb;", "a;\nb;\nc;", 2},
    {"CommentTextChanged", "{ keep this }", "{ keep  this }", 1},
    {"CommentOverLines", "x; { a\n b }\ny;", "x;\n{ a\n b }\ny;", std::nullopt},
    {"CommentOverLinesChanged", "x; { a\n b }\ny;", "x;\n{ a\n c }\ny;", 1},
    {"NumberReadToItsEnd", "x := 1.5e3;\n", "x := 1.5e3;\n", std::nullopt},
    {"MultiLineString", "s := '''\n  a\n  ''';\n", "s := '''\n  a\n  ''';\n", std::nullopt},
    {"ModeWithoutNesting", "{$mode delphi}\n{ a { b }\nx;", "{$mode delphi}\n{ a { b }\n  x;", std::nullopt},
    {"ModeWithoutNestingBroken", "{$mode delphi}\n{ a { b }\nx;", "{$mode delphi}\n{ a { b }\n}\nx;", 3},
    // Lines written as they stand in the source, apart from their indentation and line
    // ends, are passed without being cut into tokens; these must still be told apart.
    {"LinesAsTheyStand", "begin\n  x := 1;\n  y := 2;\nend.\n", "begin\n  x := 1;\n    y := 2;\nend.\n",
     std::nullopt},
    {"ChangedLineAmongUnchangedOnes", "a;\nb;\nc := 1;\nd;\n", "a;\nb;\nc := 2;\nd;\n", 3},
    {"TokenChangedInsideALine", "x := Counter + 1; y := 2;\nz;\n", "x := Counter - 1; y := 2;\nz;\n", 1},
    {"LastTokenOfALineChanged", "a;\nx := 1;\nz;\n", "a;\nx := 12;\nz;\n", 2},
    {"LineEndsOfEitherForm", "a;\r\nb;\rc;\n", "a;\nb;\r\nc;\r\n", std::nullopt},
    {"BlanksAtTheEndOfASourceLine", "a;   \nb; \t\nc;\n", "a;\nb;\nc;\n", std::nullopt},
    {"LineBrokenBetweenTokens", "f(a, b);\ng;\n", "f(a,\n  b);\ng;\n", std::nullopt},
    {"LineBrokenInsideAWord", "abc;\nd;\n", "ab\nc;\nd;\n", 1},
    {"LineBrokenInsideAString", "s := 'a b';\nt;\n", "s := 'a\n b';\nt;\n", 1},
    {"LineBrokenInsideAComment", "x; { a b }\ny;\n", "x; { a\n b }\ny;\n", 1},
    {"CommentLineWithoutItsBlanks", "x; { a   \n b }\ny;\n", "x; { a\n b }\ny;\n", std::nullopt},
    {"CommentOverLinesChangedAfterItsFirstLine", "x; { a\n b }\ny;\n", "x; { a\n c }\ny;\n", 1},
    {"MultiLineStringChangedAfterItsFirstLine", "s := '''\n  a\n  ''';\n", "s := '''\n  b\n  ''';\n", 1},
    // A {$mode} on a line as it stands still changes how the next line's { } comments read.
    {"ModeOnAnUnchangedLine", "{$mode delphi}\nx:=1; { a { b }\ny; }\n", "{$mode delphi}\nx := 1; { a { b }\ny; }\n",
     std::nullopt},
    {"ModeWithBlanksOnAnUnchangedLine", "{$ MODE delphi}\nx:=1; { a { b }\ny; }\n",
     "{$ MODE delphi}\nx := 1; { a { b }\ny; }\n", std::nullopt},
    {"ModeBackToNestingOnAnUnchangedLine", "x:=1; {$mode delphi}\n{$mode objfpc}\ny:=1; { a { b } }\n",
     "x := 1; {$mode delphi}\n{$mode objfpc}\ny := 1; { a { b } }\n", std::nullopt},
    {"OtherDirectiveOnAnUnchangedLine", "{$ifdef a}\nx:=1;\n{$endif}\n", "{$ifdef a}\nx := 1;\n{$endif}\n",
     std::nullopt},
    {"NestedCommentOnAnUnchangedLine", "x; { a { b } }\ny:=1;\n", "x; { a { b } }\ny := 1;\n", std::nullopt},
    {"NestedCommentOnAnUnchangedLineWithoutNesting", "{$mode delphi}\nx; { a { b } }\ny:=1;\n",
     "{$mode delphi}\nx; { a { b } }\ny := 1;\n", std::nullopt},
    {"NestedCommentChanged", "x; { a { b } c }\ny;\n", "x; { a { b } d }\ny;\n", 1},
    {"NestedCommentChangedWithoutNesting", "{$mode delphi}\nx; { a { b } c }\ny;\n",
     "{$mode delphi}\nx; { a { b } d }\ny;\n", 2},
    // Within a changed line, what stands as in the source up to a blank is passed too.
    {"BlanksAddedBetweenTokens", "a:=b+1;\nc;\n", "a := b + 1;\nc;\n", std::nullopt},
    {"BlanksDroppedBetweenTokens", "f ( x ) ;\nc;\n", "f(x);\nc;\n", std::nullopt},
    {"LineBrokenBetweenTokensWithoutBlanks", "a;b;\nc;\n", "a;\nb;\nc;\n", std::nullopt},
    {"TokensJoinedByADroppedBlank", "a b;\n", "ab;\n", 1},
    {"OpenStringJoinedToTheNextLine", "s := 'abc\nx;\n", "s := 'abc x;\n", 1},
    {"LineCommentJoinedToTheNextLine", "x; // a\ny;\n", "x; // a y;\n", 1},
    {"StringWithBlanksInAChangedLine", "s:='a b';\n", "s := 'a b';\n", std::nullopt},
    {"BlanksOfAStringChanged", "s:='a  b';\n", "s := 'a b';\n", 1},
    {"NumberPartedAtAnExponent", "x:=1e+5;\n", "x := 1e+ 5;\n", 1},
    {"RangeSpaced", "a[1..5]:=0;\n", "a[1 .. 5] := 0;\n", std::nullopt},
    {"MultiLineStringOpenedAtABreak", "s := '''x';\n", "s := '''\nx';\n", 1},
    // Words respelt pass as the same, but only words, and only their letters.
    {"CaseOfWordsOnLinesThatStand", "Begin\n  WriteLn(X);\nEnd.\n", "begin\n  writeln(x);\nend.\n", std::nullopt},
    {"CaseOfAHexNumber", "x := $FF;\ny;\n", "x := $ff;\ny;\n", 1},
    {"CaseOfACommentOnALineThatStands", "x; { Note }\ny;\n", "x; { note }\ny;\n", 1},
    {"CaseBitOfADigitInAWord", "a1 := 0;\ny;\n", "a\x11 := 0;\ny;\n", 1},
    {"CaseBitOfAnUnderscoreInAWord", "a_b := 0;\ny;\n", "a\x7f" "b := 0;\ny;\n", 1},
    // Lines that stand as in the source with their indentation are passed together, up to
    // a place where the source's tokens end, and a token that depends on the reading stops them.
    {"IdenticalLinesThenAChange", "a;\n  b;\n  c := 1;\nd;\n", "a;\n  b;\n  c := 2;\nd;\n", 3},
    {"IdenticalLinesThenAChangedIndentation", "a;\n  b;\n    c;\nd;\n", "a;\n  b;\n  c;\nd;\n", std::nullopt},
    {"IdenticalLinesThenAJoinedLine", "a;\n  b;\n  c\n  d;\n", "a;\n  b;\n  c d;\n", std::nullopt},
    {"IdenticalLinesThenAJoinedLineComment", "a;\n  b; // x\n  d;\n", "a;\n  b; // x d;\n", 2},
    {"BlankAddedInsideAStringAfterABlank", "s := 'a b c';\nt;\n", "s := 'a b  c';\nt;\n", 1},
    {"BlankAddedInsideACommentAfterABlank", "x; { a b c }\ny;\n", "x; { a b  c }\ny;\n", 1},
    // (Each comment after them is cut, as the change follows it at once, so it must be read
    // as the source reads it: without nesting.)
    {"ModeInIdenticalLines", "x;\n{$mode delphi}\nw;\n{ a { b\n}v; }\n", "x;\n{$mode delphi}\nw;\n{ a { b\n}u; }\n", 5},
    {"ModeInParenthesesChangesNothing", "x;\n(*$mode delphi*)\nw;\n{ a { b\n}v; }\n",
     "x;\n(*$mode delphi*)\nw;\n{ a { b\n}u; }\n", 4},
    {"OpenCommentInIdenticalLines", "x;\n{ a { b }\nw;\n{ c { d\n}v; }\n", "x;\n{ a { b }\nw;\n{ c { d\n}u; }\n", 5},
    {"NestedCommentInIdenticalLines", "x;\n{ a { b } }\ny:=1;\n", "x;\n{ a { b } }\ny := 1;\n", std::nullopt},
    {"NestedCommentInIdenticalLinesChanged", "x;\n{ a { b } c }\ny:=1;\n", "x;\n{ a { b } d }\ny := 1;\n", 2},
    // Left open, the first comment ends at its first }, and what follows reads without nesting.
    {"OpenCommentOnAnUnchangedLine", "x; { a { b }\ny:=1; { c { d } }\n", "x; { a { b }\ny := 1; { c { d } }\n",
     std::nullopt},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class TokenCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TokenCheckTest, LetsThroughOnlyWhitespaceAndCase) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(FirstChangedLine(c.source, LexSource(c.source), c.formatted), c.changedLine);
}

// The formatted text in pieces cut at every place, as the writer hands it on, each piece
// compared as it comes: the answer does not depend on where a token, a line or a comment
// was cut.
TEST_P(TokenCheckTest, GivesTheSameAnswerWhereverThePiecesAreCut) {
  const CheckCase& c = GetParam();
  const std::string_view formatted = c.formatted;
  const std::vector<Token> tokens = LexSource(c.source);
  // The tokens in two runs, as the engine gives them a line at a time.
  const auto expectAll = [&tokens](TokenCheck& check) {
    const size_t half = tokens.size() / 2;
    check.Expect(tokens.data(), half);
    check.Expect(tokens.data() + half, tokens.size() - half);
  };
  for (size_t cut = 0; cut <= formatted.size(); ++cut) {
    TokenCheck check(c.source, 1);
    expectAll(check);
    check.Add(formatted.substr(0, cut));
    check.Add(formatted.substr(cut));
    EXPECT_EQ(check.Finish(), c.changedLine) << "cut at " << cut;
  }
  TokenCheck byteByByte(c.source, 1);
  expectAll(byteByByte);
  for (const char byte : formatted) byteByByte.Add(std::string_view(&byte, 1));
  EXPECT_EQ(byteByByte.Finish(), c.changedLine) << "one byte at a time";
}

// The text may come before the tokens it holds are expected: it waits for them, and a line
// of it that stands in the source is not passed before all of its tokens are expected.
TEST(TokenCheckTest, TextAheadOfTheExpectedTokensWaitsForThem) {
  const char* const source = "a; b;\nc;\n";
  const std::vector<Token> tokens = LexSource(source);
  TokenCheck check(source, 1);
  check.Expect(tokens.data(), 2);
  check.Add("a; b;\nc;\n");
  check.Expect(tokens.data() + 2, tokens.size() - 2);
  EXPECT_EQ(check.Finish(), std::nullopt);
}

// Texts longer than what is passed at once, that stand as in the source up to a change
// anywhere, or to their end: passing stops short of each change, wherever it falls.
TEST(TokenCheckTest, LongTextsAsTheyStandUpToAChange) {
  constexpr int kLines = 1000;  // of "  abc := d;\n", twelve bytes each
  struct LongCase {
    int changedLine;                       // 0: none; else its d becomes e
    std::optional<uint32_t> changedAfter;  // the answer
  };
  const LongCase cases[] = {{0, std::nullopt}, {1, 1}, {341, 341}, {342, 342}, {343, 343}, {kLines, kLines}};
  for (const LongCase& c : cases) {
    std::string source;
    std::string formatted;
    for (int line = 1; line <= kLines; ++line) {
      source += "  abc := d;\n";
      formatted += line == c.changedLine ? "  abc := e;\n" : "  abc := d;\n";
    }
    EXPECT_EQ(FirstChangedLine(source, LexSource(source), formatted), c.changedAfter) << "line " << c.changedLine;
    formatted.insert(8, " ");  // a blank more after the first :=, so that the passing starts at its d
    EXPECT_EQ(FirstChangedLine(source, LexSource(source), formatted), c.changedAfter) << "line " << c.changedLine;
  }
}

// A long word with one letter changed, at every place in its line: told wherever the
// bytes are compared at a look, and let through when only the letter's case changes.
TEST(TokenCheckTest, ALetterOfALongWordChangedAtEveryPlace) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
  const std::string source = "x := " + word + ";\ny;\n";
  struct Change {
    char (*of)(char);
    std::optional<uint32_t> changedLine;
  };
  const Change changes[] = {
      {[](char c) { return c == 'q' ? 'r' : 'q'; }, 1},
      {[](char c) { return static_cast<char>(c ^ 0x20); }, std::nullopt},
  };
  for (const Change& change : changes) {
    for (size_t at = 0; at < word.size(); ++at) {
      std::string formatted = source;
      formatted[5 + at] = change.of(formatted[5 + at]);
      EXPECT_EQ(FirstChangedLine(source, LexSource(source), formatted), change.changedLine) << formatted;
      formatted.insert(0, "   ");  // the same at other places of the formatted text's loads
      EXPECT_EQ(FirstChangedLine(source, LexSource(source), formatted), change.changedLine) << formatted;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex::modern
