// The first stage of the modern engine: the source text cut into the tokens of Object
// Pascal. Every byte of the text belongs either to exactly one token or to the whitespace
// between two tokens, so the text is the gaps and tokens in order, and a later stage that
// only rewrites gaps (and the case of words) cannot change what the compiler reads.
//
// Comments, directives and strings are single opaque tokens. { } comments nest, as in Free
// Pascal's own modes, except after {$mode delphi}, {$mode tp} and the like; an unterminated comment runs
// to the end of the text, an unterminated string to the end of its line. In a whole source,
// a { } comment that nesting would leave open to the end ends at its first }, and what
// follows is read without nesting: the file's mode, set by the unit that includes it, does
// not nest them. A byte that starts
// no token (a control byte, a byte from 128 up outside comments and strings) is a token of
// its own, so that it passes through unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kolvex::modern {

enum class Kw : uint8_t;  // modern/keywords.h

enum class TokenKind : uint8_t {
  Word,         // an identifier or keyword
  EscapedWord,  // &begin: an identifier spelt like a keyword, never respelt
  Number,       // 12, 1.5e-3, $FF, %101, &17
  String,       // 'it''s', 'a'#13#10'b' and 'a'^M (its pieces written together), Delphi's multi-line '''
  CharCode,     // #13, #$0A alone
  Symbol,       // operators and punctuation: ; := .. <> ( ...
  Comment,      // { }, (* *), // to the end of the line
  Directive,    // {$...} and (*$...*)
  Other,        // a byte that starts no token
};

// Twelve bytes, one for every token of the text, which makes it the engine's largest
// record. A token's line is not kept: only a message needs one, and LineAt counts it.
struct Token {
  uint32_t begin = 0;  // byte offsets into the text
  uint32_t end = 0;
  TokenKind kind = TokenKind::Other;
  bool spansLines = false;  // a comment, directive or string that holds a line break
};
static_assert(sizeof(Token) == 12);

// Whitespace between tokens: blanks, tabs, line ends (CR, CR LF, LF), form feeds.
bool IsBlank(unsigned char c);

// Whether a token is code for the compiler: not a comment, nor a directive.
inline bool IsCode(const Token& token) {
  return token.kind != TokenKind::Comment && token.kind != TokenKind::Directive;
}

// A symbol, one or two characters, as one number: the stages that read the structure
// compare symbols at nearly every token, and a number is compared at once.
constexpr uint16_t SymbolCode(std::string_view symbol) {
  const auto first = static_cast<unsigned char>(symbol[0]);
  return static_cast<uint16_t>(symbol.size() > 1 ? first | static_cast<unsigned char>(symbol[1]) << 8 : first);
}

// The tokens of text in order. The text must be shorter than 4 GiB. nestBraces: { } comments
// nest until a {$mode} says otherwise.
std::vector<Token> Lex(std::string_view text, bool nestBraces = true);

// The tokens of a whole source.
std::vector<Token> LexSource(std::string_view text);

class Scanner;

// The same tokens one at a time, for a reader that need not keep them.
class TokenReader {
 public:
  // wholeText: text is a whole source, not a piece of one, so its end is the source's.
  explicit TokenReader(std::string_view text, bool nestBraces = true, bool wholeText = false);
  ~TokenReader();
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;
  // The next token; false at the end of the text.
  bool Next(Token& token);
  // Up to count next tokens into tokens; how many, fewer only at the end of the text.
  size_t Read(Token* tokens, size_t count);
  // The same, with the keyword of each word (see KeywordOf) at its token's index in
  // keywords; the others are left as they stand. A word's keyword is so told while its
  // bytes are at hand.
  size_t Read(Token* tokens, Kw* keywords, size_t count);
  // The same, but only tokens that end at or before limit: a token that would end past it
  // is left unread, so that the next Read starts at it and NestsBraces answers as before it.
  size_t Read(Token* tokens, size_t count, size_t limit);
  // Goes on reading at offset, which must be a token's start or whitespace, with { } comments
  // read as they are at this point: a reader that skips text it need not read moves on
  // without being made anew.
  void MoveTo(size_t offset);
  // Where the text not yet read starts: after the last token read, or at one left unread.
  size_t Offset() const;
  // Whether { } comments nest at this point: a {$mode} read so far may have changed it.
  bool NestsBraces() const;

 private:
  std::unique_ptr<Scanner> scanner_;
};

// The line of text at a byte offset, counted from 1; at a token's begin, the token's line.
uint32_t LineAt(std::string_view text, size_t offset);

}  // namespace kolvex::modern
