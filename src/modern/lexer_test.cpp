// The lexer's reader of tokens in batches, as the token window and the token check use it:
// a batch ends where it is asked to, and the reading goes on from there as if it had not.
#include "modern/lexer.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kolvex::modern {
namespace {

std::vector<std::string_view> TextsOf(std::string_view text, const Token* tokens, size_t n) {
  std::vector<std::string_view> texts;
  for (size_t k = 0; k < n; ++k) texts.push_back(text.substr(tokens[k].begin, tokens[k].end - tokens[k].begin));
  return texts;
}

TEST(TokenReaderTest, BatchesReadAsOneTokenAtATime) {
  constexpr std::string_view kText = "x := 'a'#13; { c { d } }\n(* e *) y";
  TokenReader whole(kText, true, true);
  std::vector<Token> one;
  for (Token token; whole.Next(token);) one.push_back(token);
  TokenReader batches(kText, true, true);
  Token cut[3];
  std::vector<Token> read;
  for (size_t n; (n = batches.Read(cut, 3)) > 0;) read.insert(read.end(), cut, cut + n);
  ASSERT_EQ(read.size(), one.size());
  EXPECT_EQ(TextsOf(kText, read.data(), read.size()), TextsOf(kText, one.data(), one.size()));
}

// A {$mode} that ends past the limit is left unread: the reading of { } comments stays as it
// was before it, and the next batch starts with it.
TEST(TokenReaderTest, TokenPastTheLimitIsLeftUnread) {
  constexpr std::string_view kText = "x {$mode delphi} { a { b } y";
  TokenReader reader(kText);
  Token cut[8];
  ASSERT_EQ(reader.Read(cut, 8, 5), 1u);
  EXPECT_EQ(kText.substr(cut[0].begin, cut[0].end - cut[0].begin), "x");
  EXPECT_TRUE(reader.NestsBraces());
  EXPECT_EQ(reader.Offset(), 2u);
  const size_t n = reader.Read(cut, 8, kText.size());
  EXPECT_EQ(TextsOf(kText, cut, n), (std::vector<std::string_view>{"{$mode delphi}", "{ a { b }", "y"}));
  EXPECT_FALSE(reader.NestsBraces());
}

// A count reached ends the batch after the last token read, wherever the limit is.
TEST(TokenReaderTest, CountEndsTheBatch) {
  constexpr std::string_view kText = "a b c";
  TokenReader reader(kText);
  Token cut[2];
  ASSERT_EQ(reader.Read(cut, 2, kText.size()), 2u);
  EXPECT_EQ(reader.Offset(), 3u);
  ASSERT_EQ(reader.Read(cut, 2, kText.size()), 1u);
  EXPECT_EQ(kText.substr(cut[0].begin, cut[0].end - cut[0].begin), "c");
}

}  // namespace
}  // namespace kolvex::modern
