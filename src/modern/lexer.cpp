// The lexer of the modern engine: one pass over the bytes, each token told by its first
// byte or two, as the Free Pascal and Delphi compilers read them.
#include "modern/lexer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace kolvex::modern {

namespace {

bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordPart(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }
// The character after ^ in a control character: the compiler takes its letter in either
// case, so ^m is ^M, #13.
bool IsCaretCharacter(unsigned char c) { return (c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'); }

// The symbols of two characters; every other symbol is one character.
bool IsPairSymbol(char a, char b) {
  static constexpr const char* kPairs[] = {":=", "+=", "-=", "*=", "/=", "<>", "<=", ">=",
                                           "><", "..", "**", "<<", ">>"};
  for (const char* pair : kPairs) {
    if (pair[0] == a && pair[1] == b) return true;
  }
  return false;
}

}  // namespace

class Scanner {
 public:
  Scanner(std::string_view text, bool nestBraces) : text_(text), nested_(nestBraces) {}

  // A { } comment read with nesting ran to the end of the text.
  bool NestedCommentLeftOpen() const { return nestedLeftOpen_; }

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    tokens.reserve(text_.size() / 6 + 16);
    for (Token token; Next(token);) tokens.push_back(token);
    return tokens;
  }

  bool Next(Token& token) {
    if (!SkipBlanks()) return false;
    token.begin = static_cast<uint32_t>(pos_);
    const uint32_t firstLine = line_;
    token.kind = ScanToken();
    if (token.kind == TokenKind::String || token.kind == TokenKind::CharCode) token.kind = ScanStringPieces(token.kind);
    if (token.kind == TokenKind::Directive) FollowMode(token.begin);
    token.end = static_cast<uint32_t>(pos_);
    token.spansLines = line_ != firstLine;
    return true;
  }

 private:
  unsigned char At(size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }
  bool Has(size_t i) const { return i < text_.size(); }

  // Moves over one byte, counting the lines (CR LF is one line end).
  void Step() {
    const unsigned char c = At(pos_);
    if (c == '\n' || (c == '\r' && At(pos_ + 1) != '\n')) ++line_;
    ++pos_;
  }

  // Whether a token follows.
  bool SkipBlanks() {
    while (Has(pos_) && IsBlank(At(pos_))) Step();
    return Has(pos_);
  }

  void StepWhile(bool (*part)(unsigned char)) {
    while (Has(pos_) && part(At(pos_))) ++pos_;
  }

  TokenKind ScanToken() {
    const unsigned char c = At(pos_);
    const unsigned char next = At(pos_ + 1);
    if (IsWordStart(c)) {
      StepWhile(IsWordPart);
      return TokenKind::Word;
    }
    if (IsDigit(c)) return ScanDecimal();
    switch (c) {
      case '\'': return ScanString();
      case '{': return next == '$' || !nested_ ? ScanUntil(1, "}", next == '$') : ScanNestedBraces();
      case '(':
        if (next == '*') return ScanUntil(2, "*)", At(pos_ + 2) == '$');
        break;
      case '/':
        if (next == '/') {
          while (Has(pos_) && !IsLineEnd(At(pos_))) ++pos_;
          return TokenKind::Comment;
        }
        break;
      case '#':
        if (IsDigit(next)) {
          ++pos_;
          StepWhile(IsDigit);
          return TokenKind::CharCode;
        }
        if (next == '$' && IsHexDigit(At(pos_ + 2))) {
          pos_ += 2;
          StepWhile(IsHexDigit);
          return TokenKind::CharCode;
        }
        break;
      case '$':
        if (IsHexDigit(next)) {
          ++pos_;
          StepWhile(IsHexDigit);
          return TokenKind::Number;
        }
        break;
      case '%':
        if (next == '0' || next == '1') {
          ++pos_;
          StepWhile([](unsigned char b) { return b == '0' || b == '1'; });
          return TokenKind::Number;
        }
        break;
      case '&':
        if (IsWordStart(next)) {
          ++pos_;
          StepWhile(IsWordPart);
          return TokenKind::EscapedWord;
        }
        if (next >= '0' && next <= '7') {
          ++pos_;
          StepWhile([](unsigned char b) { return b >= '0' && b <= '7'; });
          return TokenKind::Number;
        }
        break;
      default: break;
    }
    if (c < 0x20 || c >= 0x7F) {
      ++pos_;
      return TokenKind::Other;
    }
    pos_ += IsPairSymbol(static_cast<char>(c), static_cast<char>(next)) ? 2 : 1;
    return TokenKind::Symbol;
  }

  // 'a'#13#10'b' written together is one string constant: nothing may come between its pieces.
  TokenKind ScanStringPieces(TokenKind first) {
    TokenKind kind = first;
    for (;;) {
      const unsigned char c = At(pos_);
      const unsigned char next = At(pos_ + 1);
      if (c == '\'') {
        ScanString();
      } else if (c == '#' && (IsDigit(next) || (next == '$' && IsHexDigit(At(pos_ + 2))))) {
        ScanToken();
      } else if (c == '^' && IsCaretCharacter(next) && !IsWordPart(At(pos_ + 2))) {
        pos_ += 2;  // ^M or ^m: a control character, as #13
      } else {
        return kind;
      }
      kind = TokenKind::String;
    }
  }

  // {$mode delphi} and {$mode tp} read { } comments without nesting; fpc's own modes nest them.
  void FollowMode(size_t begin) {
    std::string body;
    for (size_t i = begin; i < pos_ && body.size() < 40; ++i) {
      const char c = text_[i];
      if (c != ' ' && c != '\t') body += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    if (!body.starts_with("{$MODE")) return;
    const std::string_view mode = std::string_view(body).substr(6);
    nested_ = mode.starts_with("FPC") || mode.starts_with("OBJFPC");
  }

  // 12, 1.5, 1.5e-3, 2e10; "1..5" is a number, a range and a number.
  TokenKind ScanDecimal() {
    StepWhile(IsDigit);
    if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
      ++pos_;
      StepWhile(IsDigit);
    }
    if (At(pos_) == 'e' || At(pos_) == 'E') {
      const size_t digits = (At(pos_ + 1) == '+' || At(pos_ + 1) == '-') ? pos_ + 2 : pos_ + 1;
      if (IsDigit(At(digits))) {
        pos_ = digits;
        StepWhile(IsDigit);
      }
    }
    return TokenKind::Number;
  }

  // A comment or directive from its opener of openerLength bytes to its closer, or to the
  // end of the text. Comments do not nest.
  TokenKind ScanUntil(size_t openerLength, const char* closer, bool directive) {
    const size_t closerLength = std::strlen(closer);
    const size_t found = text_.find(closer, pos_ + openerLength);
    const size_t stop = found == std::string_view::npos ? text_.size() : found + closerLength;
    while (pos_ < stop) Step();
    return directive ? TokenKind::Directive : TokenKind::Comment;
  }

  // A { } comment in which each { opens a level that its } closes, to the end of the text
  // when they do not match.
  TokenKind ScanNestedBraces() {
    int depth = 0;
    while (Has(pos_)) {
      const unsigned char c = At(pos_);
      Step();
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) return TokenKind::Comment;
    }
    nestedLeftOpen_ = true;
    return TokenKind::Comment;
  }

  // 'text' with '' for an apostrophe, ending before the line end when it is not closed;
  // ''' at the end of a line opens a multi-line string closed by ''' at the start of a
  // later line (after blanks).
  TokenKind ScanString() {
    if (At(pos_ + 1) == '\'' && At(pos_ + 2) == '\'' && RestOfLineIsBlank(pos_ + 3)) return ScanMultiLineString();
    ++pos_;
    while (Has(pos_) && !IsLineEnd(At(pos_))) {
      if (At(pos_) == '\'') {
        if (At(pos_ + 1) != '\'') {
          ++pos_;
          return TokenKind::String;
        }
        pos_ += 2;
        continue;
      }
      ++pos_;
    }
    return TokenKind::String;
  }

  bool RestOfLineIsBlank(size_t from) const {
    for (size_t i = from; Has(i) && !IsLineEnd(At(i)); ++i) {
      if (At(i) != ' ' && At(i) != '\t') return false;
    }
    return true;
  }

  TokenKind ScanMultiLineString() {
    pos_ += 3;
    bool lineStart = false;
    while (Has(pos_)) {
      const unsigned char c = At(pos_);
      if (IsLineEnd(c)) {
        lineStart = true;
      } else if (lineStart && c == '\'' && At(pos_ + 1) == '\'' && At(pos_ + 2) == '\'') {
        pos_ += 3;
        return TokenKind::String;
      } else if (c != ' ' && c != '\t') {
        lineStart = false;
      }
      Step();
    }
    return TokenKind::String;
  }

  std::string_view text_;
  bool nested_;  // fpc's default mode nests { } comments
  bool nestedLeftOpen_ = false;
  size_t pos_ = 0;
  uint32_t line_ = 1;
};

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::vector<Token> Lex(std::string_view text, bool nestBraces) { return Scanner(text, nestBraces).Run(); }

std::vector<Token> LexSource(std::string_view text, bool& nestBraces) {
  Scanner nested(text, true);
  std::vector<Token> tokens = nested.Run();
  nestBraces = !nested.NestedCommentLeftOpen();
  if (nestBraces) return tokens;
  return Lex(text, false);
}

TokenReader::TokenReader(std::string_view text, bool nestBraces)
    : scanner_(std::make_unique<Scanner>(text, nestBraces)) {}
TokenReader::~TokenReader() = default;
bool TokenReader::Next(Token& token) { return scanner_->Next(token); }

uint32_t LineAt(std::string_view text, size_t offset) {
  uint32_t line = 1;
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

int LineBreaks(std::string_view gap) {
  int breaks = 0;
  for (size_t i = 0; i < gap.size(); ++i) {
    if (gap[i] == '\n' || (gap[i] == '\r' && (i + 1 >= gap.size() || gap[i + 1] != '\n'))) ++breaks;
  }
  return breaks;
}

}  // namespace kolvex::modern
