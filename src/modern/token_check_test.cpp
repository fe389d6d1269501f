// The token check that stands between the modern engine and every file it writes: what it
// lets through (whitespace, the case of words, the ends of comment lines) and what it stops.
#include "modern/token_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    {"CommentTextChanged", "{ keep this }", "{ keep  this }", 1},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class TokenCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TokenCheckTest, LetsThroughOnlyWhitespaceAndCase) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(FirstChangedLine(c.source, Lex(c.source), c.formatted), c.changedLine);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex::modern
