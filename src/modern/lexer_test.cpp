// The lexer's reader of tokens in batches, as the token window and the token check use it:
// a batch ends where it is asked to, and the reading goes on from there as if it had not.
#include "modern/lexer.h"

#include "modern/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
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

// Comments are cut at their ends, found apart from the general scan: nested or not, with or
// without a line break, and open at the end of the text.
TEST(LexerTest, CommentsEndAndSpanLinesAsTheyRead) {
  struct Case {
    std::string_view text;
    bool nestBraces;
    std::string_view first;  // the first token's text
    TokenKind kind;
    bool spansLines;
  };
  const Case kCases[] = {
      {"// a { b\r\nx", true, "// a { b", TokenKind::Comment, false},
      {"//\nx", true, "//", TokenKind::Comment, false},
      {"// a", true, "// a", TokenKind::Comment, false},
      {"{ a } b }", true, "{ a }", TokenKind::Comment, false},
      {"{ a { b } c } d", true, "{ a { b } c }", TokenKind::Comment, false},
      {"{ a { b } c } d", false, "{ a { b }", TokenKind::Comment, false},
      {"{}x", true, "{}", TokenKind::Comment, false},
      {"{ a\n b }", true, "{ a\n b }", TokenKind::Comment, true},
      {"{ a\r b }", true, "{ a\r b }", TokenKind::Comment, true},
      {"{ a\r\n{ b }\n}", true, "{ a\r\n{ b }\n}", TokenKind::Comment, true},
      {"{ a", true, "{ a", TokenKind::Comment, false},
      {"{", true, "{", TokenKind::Comment, false},
      {"{ a\n", true, "{ a\n", TokenKind::Comment, true},
      {"{$i a\n}", true, "{$i a\n}", TokenKind::Directive, true},
      {"(* a\n*)", true, "(* a\n*)", TokenKind::Comment, true},
      {"'a'#13'b' c", true, "'a'#13'b'", TokenKind::String, false},
      {"'''\n a\n ''' c", true, "'''\n a\n '''", TokenKind::String, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::vector<Token> tokens = Lex(c.text, c.nestBraces);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(c.text.substr(tokens[0].begin, tokens[0].end - tokens[0].begin), c.first);
    EXPECT_EQ(tokens[0].kind, c.kind);
    EXPECT_EQ(tokens[0].spansLines, c.spansLines);
  }
}

// A // comment ends at its line's CR or LF wherever that stands, in the bytes compared at
// once or in the last bytes of the text, and at the end of the text without one.
TEST(LexerTest, LineCommentsEndAtTheirLineEnd) {
  for (size_t length = 2; length < 40; ++length) {
    for (const std::string_view after : {"\n", "\r\n", "\r", ""}) {
      const std::string comment = "//" + std::string(length - 2, 'c');
      const std::string text = comment + std::string(after) + (after.empty() ? "" : "x // {\n");
      SCOPED_TRACE(text);
      const std::vector<Token> tokens = Lex(text);
      ASSERT_FALSE(tokens.empty());
      EXPECT_EQ(tokens[0].begin, 0u);
      EXPECT_EQ(tokens[0].end, comment.size());
      EXPECT_EQ(tokens[0].kind, TokenKind::Comment);
      EXPECT_EQ(tokens.size(), after.empty() ? 1u : 3u);
    }
  }
}

// A word ends at the first byte that is no letter, digit or _, however long it is and
// however near the end of the text: the bytes tried are those beside the ranges of word
// bytes and those that fall in them with the case bit set.
TEST(LexerTest, WordsEndAtTheirFirstOtherByte) {
  constexpr std::string_view kWordBytes = "aZz_09Az9_mM0";
  const std::string kAfter[] = {"/", ":", "@", "[", "^", "`", "{", "\x7F", "\x80", "\xC1", "\xDA",
                                "\xDF", "\xFA", "\xFF", " ", "\t", "\n", "(", ";", std::string(1, '\0'), ""};
  for (size_t length = 1; length <= 40; ++length) {
    std::string word;
    for (size_t k = 0; k < length; ++k) word += kWordBytes[(k * 7 + length) % kWordBytes.size()];
    if (word[0] >= '0' && word[0] <= '9') word[0] = 'w';  // a word starts with a letter or _
    for (const std::string& after : kAfter) {
      for (const std::string_view tail : {"", " x", " and some more bytes"}) {
        const std::string text = word + after + std::string(after.empty() ? "" : tail);
        SCOPED_TRACE(text);
        const std::vector<Token> tokens = Lex(text);
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens[0].kind, TokenKind::Word);
        EXPECT_EQ(tokens[0].end, word.size());
      }
    }
  }
}

// Symbols of two bytes are cut whole, and two symbols side by side that make none apart.
TEST(LexerTest, SymbolsOfTwoBytesAreCutWhole) {
  const struct {
    std::string_view text;
    std::vector<std::string_view> symbols;
  } kCases[] = {
      {":=", {":="}},       {"..", {".."}},         {"<>", {"<>"}},       {"><", {"><"}},
      {"<=>=", {"<=", ">="}}, {"**", {"**"}},       {"<<>>", {"<<", ">>"}}, {"+=-=*=", {"+=", "-=", "*="}},
      {";=", {";", "="}},   {"=:", {"=", ":"}},     {",.", {",", "."}},   {").", {")", "."}},
      {"^.", {"^", "."}},   {"[..]", {"[", "..", "]"}}, {"...", {"..", "."}}, {":", {":"}},
      {"a:", {":"}},   {"@<", {"@", "<"}},     {"=>", {"=", ">"}},   {"-", {"-"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::vector<Token> tokens = Lex(c.text);
    std::vector<std::string_view> texts;
    for (const Token& t : tokens) {
      if (t.kind == TokenKind::Symbol) texts.push_back(c.text.substr(t.begin, t.end - t.begin));
    }
    EXPECT_EQ(texts, c.symbols);
  }
}

// A $ followed by a hexadecimal digit starts a number, any other $ is a symbol.
TEST(LexerTest, DollarStartsANumberOnlyBeforeAHexDigit) {
  constexpr std::string_view kText = "$FFx $0 $G $";
  const std::vector<Token> tokens = Lex(kText);
  std::vector<std::string_view> texts;
  std::vector<TokenKind> kinds;
  for (const Token& t : tokens) {
    texts.push_back(kText.substr(t.begin, t.end - t.begin));
    kinds.push_back(t.kind);
  }
  EXPECT_EQ(texts, (std::vector<std::string_view>{"$FF", "x", "$0", "$", "G", "$"}));
  EXPECT_EQ(kinds, (std::vector<TokenKind>{TokenKind::Number, TokenKind::Word, TokenKind::Number, TokenKind::Symbol,
                                           TokenKind::Word, TokenKind::Symbol}));
}

// {$mode} changes how { } comments read after it, however it is spaced or spelt; other
// directives, and one that only starts like it, do not.
TEST(LexerTest, ModeDirectivesSetTheNesting) {
  struct Case {
    std::string_view directive;
    bool nests;
  };
  const Case kCases[] = {
      {"{$mode delphi}", false}, {"{$MODE TP}", false},   {"{$ mode\tdelphi}", false}, {"{$mode objfpc}", true},
      {"{$Mode FPC}", true},     {"{$i mode.inc}", true}, {"{$modeswitch x}", false},  {"(*$mode delphi*)", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directive);
    const std::string text = "{$mode fpc}" + std::string(c.directive) + " { a { b } c } d";
    const std::vector<Token> tokens = LexSource(text);
    ASSERT_GE(tokens.size(), 3u);
    const std::string_view comment = std::string_view(text).substr(tokens[2].begin, tokens[2].end - tokens[2].begin);
    EXPECT_EQ(comment, c.nests ? "{ a { b } c }" : "{ a { b }");
  }
}

// The window's reading tells each word's keyword at its token and leaves the others as set.
TEST(TokenReaderTest, KeywordsOfWordsAreToldAsCut) {
  constexpr std::string_view kText = "begin x := 'end' {end} End; Strict_ &begin";
  TokenReader reader(kText, true, true);
  Token cut[16];
  Kw keywords[16];
  std::fill(std::begin(keywords), std::end(keywords), Kw::Directive);
  ASSERT_EQ(reader.Read(cut, keywords, 16), 9u);
  const std::vector<Kw> expected = {Kw::Begin, Kw::None, Kw::Directive, Kw::Directive, Kw::Directive,
                                    Kw::End, Kw::Directive, Kw::None, Kw::Directive};
  EXPECT_EQ(std::vector<Kw>(keywords, keywords + 9), expected);
}

// Moved past text it does not read, the reader reads { } comments as it did where it stood.
TEST(TokenReaderTest, MovedOnTheReadingOfCommentsStays) {
  constexpr std::string_view kText = "x {$mode delphi}\n{ a { b } }\n{ c { d } }";
  TokenReader reader(kText);
  Token cut[8];
  ASSERT_EQ(reader.Read(cut, 2), 2u);
  EXPECT_FALSE(reader.NestsBraces());
  reader.MoveTo(kText.rfind('\n') + 1);
  const size_t n = reader.Read(cut, 8, kText.size());
  EXPECT_EQ(TextsOf(kText, cut, n), (std::vector<std::string_view>{"{ c { d }", "}"}));
}

}  // namespace
}  // namespace kolvex::modern
