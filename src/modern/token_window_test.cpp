// The token window: the tokens the lexer cuts, held while a stage may read them, whatever
// room was made for them first and however many are given back on the way.
#include "modern/token_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvex::modern {
namespace {

std::string Repeated(std::string_view piece, size_t times) {
  std::string text;
  for (size_t k = 0; k < times; ++k) text += piece;
  return text;
}

// Read in order and given back some way behind, as the pipeline does, the window holds each
// token and its keyword as the lexer cuts them: in texts with more tokens than the room
// made for a text of their size (one every two bytes), one that outgrows that room before
// any are given back, in one with fewer (long comments), and in one too short for its
// tokens to be given back.
TEST(TokenWindowTest, HoldsEveryTokenAsCutWhateverTheRoomMadeFirst) {
  const std::string kTexts[] = {
      Repeated("a;", 4000),
      Repeated("a;", 30000),
      Repeated("begin x := $1F + y; end { a comment of some length }\n", 2000),
      Repeated("// a line of a comment, with nothing else on it at all\n", 3000) + "end.",
      "unit u; interface implementation end.",
  };
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::vector<Token> expected = LexSource(text);
    TokenWindow window(text);
    size_t i = 0;
    for (; window.Has(i); ++i) {
      ASSERT_LT(i, expected.size());
      EXPECT_EQ(window[i].begin, expected[i].begin);
      EXPECT_EQ(window[i].end, expected[i].end);
      EXPECT_EQ(window[i].kind, expected[i].kind);
      const Kw keyword = expected[i].kind == TokenKind::Word ? KeywordOf(window.Text(i)) : Kw::None;
      EXPECT_EQ(window.KeywordAt(i), keyword);
      EXPECT_EQ(window.PlaceAt(i).level, 0);
      EXPECT_EQ(window.GapAt(i).spaces, 0);
      window.PlaceAt(i).level = 1;  // what a stage sets stays with its token
      if (i >= 300) {
        window.Release(i - 300);
        EXPECT_EQ(window.PlaceAt(i - 299).level, 1);
      }
    }
    EXPECT_EQ(i, expected.size());
  }
}

}  // namespace
}  // namespace kolvex::modern
