// The lexer of the modern engine: one pass over the bytes, each token told by its first
// byte or two, as the Free Pascal and Delphi compilers read them.
#include "modern/lexer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "modern/keywords.h"
#include "util/bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvex::modern {

namespace {

// The classes of a byte, from one table: the scanner asks them of nearly every byte of the text.
enum CharClass : uint8_t {
  kWordStart = 1,  // a letter or _
  kWordPart = 2,   // a letter, a digit or _
  kDigit = 4,
  kHexDigit = 8,
  kBlank = 16,     // whitespace between tokens (see IsBlank)
  kPlainSymbol = 32,  // a symbol that starts nothing else: ; , = + ) ...
  kPairStart = 64,    // a plain symbol that a second byte may join: := .. <> += ...
};

struct CharClasses {
  uint8_t of[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      const bool digit = c >= '0' && c <= '9';
      uint8_t classes = 0;
      if (letter || c == '_') classes |= kWordStart | kWordPart;
      if (digit) classes |= kWordPart | kDigit | kHexDigit;
      if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) classes |= kHexDigit;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') classes |= kBlank;
      const bool startsOther = c == '\'' || c == '{' || c == '(' || c == '/' || c == '#' || c == '$' || c == '%' ||
                               c == '&';  // a string, comment, character code or number may start there
      if (c > 0x20 && c < 0x7F && !letter && !digit && c != '_' && !startsOther) classes |= kPlainSymbol;
      of[c] = classes;
    }
    for (const char* pair : {":=", "+=", "-=", "*=", "/=", "<>", "<=", ">=", "><", "..", "**", "<<", ">>"}) {
      of[static_cast<unsigned char>(pair[0])] |= kPairStart;
    }
  }
};
constexpr CharClasses kClasses;

bool Is(unsigned char c, CharClass wanted) { return (kClasses.of[c] & wanted) != 0; }

// The end of the run of bytes of a class that starts at p, at most end. Eight bytes are
// looked at for each look at the end: most bytes of a text go through here, in runs of word
// bytes and blanks, and each then costs a load and a test.
template <CharClass part>
const char* RunEnd(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    for (int k = 0; k < 8; ++k) {
      if (!Is(static_cast<unsigned char>(p[k]), part)) return p + k;
    }
  }
  while (p < end && Is(static_cast<unsigned char>(*p), part)) ++p;
  return p;
}
}  // namespace

bool IsBlank(unsigned char c) { return Is(c, kBlank); }

namespace {

// The end of the run of word bytes (letters, digits, _) that starts at p, at most end:
// sixteen bytes are told at once where the machine compares them so and as many follow,
// the bytes of most words.
const char* WordEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is in a range when its distance above the range's first byte, taken without
    // sign, is no more than the range's width: then the smaller of the two is the distance.
    const auto within = [](__m128i distance, char width) {
      return _mm_cmpeq_epi8(_mm_min_epu8(distance, _mm_set1_epi8(width)), distance);
    };
    const __m128i letter = within(_mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
    const __m128i digit = within(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), 9);
    const __m128i part = letter | digit | _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
    const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(part)) & 0xFFFFu;  // bit k: byte k
    if (others != 0) return p + std::countr_zero(others);
  }
#endif
  return RunEnd<kWordPart>(p, end);
}

bool IsWordStart(unsigned char c) { return Is(c, kWordStart); }
bool IsWordPart(unsigned char c) { return Is(c, kWordPart); }
bool IsDigit(unsigned char c) { return Is(c, kDigit); }
bool IsHexDigit(unsigned char c) { return Is(c, kHexDigit); }
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }
// The character after ^ in a control character: the compiler takes its letter in either
// case, so ^m is ^M, #13.
bool IsCaretCharacter(unsigned char c) { return (c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'); }

// The symbols of two characters: := += -= *= /= <> <= >= >< .. ** << >>; every other
// symbol is one character. For each first byte, the second bytes that make one with it, as
// the bits of their values: all of them are below 64. Looked up, since a symbol is every
// other token or so.
struct PairSymbols {
  uint64_t secondsOf[256] = {};
  constexpr PairSymbols() {
    for (const char* pair : {":=", "+=", "-=", "*=", "/=", "<>", "<=", ">=", "><", "..", "**", "<<", ">>"}) {
      secondsOf[static_cast<unsigned char>(pair[0])] |= uint64_t{1} << pair[1];
    }
  }
};
constexpr PairSymbols kPairSymbols;

bool IsPairSymbol(char a, char b) {
  const auto second = static_cast<unsigned char>(b);
  return second < 64 && (kPairSymbols.secondsOf[static_cast<unsigned char>(a)] >> second & 1) != 0;
}

}  // namespace

class Scanner {
 public:
  Scanner(std::string_view text, bool nestBraces, bool wholeText)
      : text_(text), nested_(nestBraces), wholeText_(wholeText) {}

  bool NestsBraces() const { return nested_; }
  size_t Offset() const { return pos_; }

  bool Next(Token& token) { return Read(&token, 1) == 1; }

  size_t Read(Token* tokens, size_t count) { return ReadTokens<false, false>(tokens, nullptr, count, 0); }
  size_t Read(Token* tokens, Kw* keywords, size_t count) {
    return ReadTokens<false, true>(tokens, keywords, count, 0);
  }
  size_t Read(Token* tokens, size_t count, size_t limit) {
    return ReadTokens<true, false>(tokens, nullptr, count, limit);
  }

  void ResumeAt(size_t offset) {
    pos_ = offset;
    before_ = {};
  }

 private:
  // Up to count tokens, fewer only at the end of the text; when limited, only those that
  // end at or before limit: one that would not is taken back. The loop that every token
  // goes through: it keeps its place in a pointer, and leaves it only for the tokens that
  // are neither a word, a plain symbol nor a number.
  template <bool kLimited, bool kKeywords>
  size_t ReadTokens(Token* tokens, Kw* keywords, size_t count, size_t limit) {
    // The text's bounds are kept apart from the members, which a call to CutOther may
    // change for all the compiler knows.
    const char* const base = text_.data();
    const char* const end = End();
    const char* p = base + pos_;
    size_t n = 0;
    for (; n < count; ++n) {
      p = SkipBlanks(p, end);
      if (p == end) break;
      const char* const after = Cut<kKeywords>(p, base, end, tokens[n], kKeywords ? keywords + n : nullptr);
      if (kLimited && tokens[n].end > limit) {
        TakeBack(tokens[n]);
        break;
      }
      p = after;
    }
    pos_ = static_cast<size_t>(p - text_.data());
    return n;
  }

  const char* End() const { return text_.data() + text_.size(); }

  // The end of the blanks from p, at most the end: most tokens follow another at once or
  // after one blank, which the first two bytes tell.
  static const char* SkipBlanks(const char* p, const char* end) {
    if (p == end || !IsBlank(static_cast<unsigned char>(*p))) return p;
    ++p;
    if (p == end || !IsBlank(static_cast<unsigned char>(*p))) return p;
    return RunEnd<kBlank>(p + 1, end);
  }

  // The token that starts at p, which is no blank and not the end; where it ends. With
  // kKeywords, a word's keyword goes to keyword. Its first byte is read before the token is
  // written: a byte of the text read after a write would be read again. A token of the
  // loop is written whole once its end is known, its offsets in one store and its kind with
  // spansLines in another, rather than a member at a time.
  template <bool kKeywords>
  const char* Cut(const char* p, const char* base, const char* end, Token& token, Kw* keyword) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const auto begin = static_cast<uint32_t>(p - base);
    TokenKind kind;
    if (IsWordStart(c)) {
      const char* const word = p;
      p = WordEnd(p + 1, end);
      kind = TokenKind::Word;
      if constexpr (kKeywords) *keyword = KeywordOfWord(word, static_cast<size_t>(p - word), end);
    } else if (Is(c, kPlainSymbol)) {
      p += Is(c, kPairStart) && p + 1 < end && IsPairSymbol(p[0], p[1]) ? 2 : 1;
      kind = TokenKind::Symbol;
    } else if (const char* number = IsDigit(c) ? WholeNumberEnd(p, end) : nullptr) {
      p = number;
      kind = TokenKind::Number;
    } else if (c == '(' && !(p + 1 < end && p[1] == '*')) {  // an opening parenthesis, no (* comment
      ++p;
      kind = TokenKind::Symbol;
    } else if (c == '$' && p + 1 < end && IsHexDigit(static_cast<unsigned char>(p[1]))) {  // $FF
      p = RunEnd<kHexDigit>(p + 2, end);
      kind = TokenKind::Number;
    } else {
      token.begin = begin;
      token.spansLines = false;
      p = CutOther(token);
      token.end = static_cast<uint32_t>(p - base);
      return p;
    }
    token = Token{begin, static_cast<uint32_t>(p - base), kind, false};
    return p;
  }

  // Reads as if the token just cut had not been: only the tokens that CutOther scans may
  // change the reading of { } comments, so only theirs are kept to go back to.
  void TakeBack(const Token& token) {
    if (before_.begin != token.begin) return;
    nested_ = before_.nested;
  }

  // The end of the number whose first digit is at p, when it is a whole number, or null
  // when it may go on with a fraction or an exponent (which ScanDecimal reads).
  static const char* WholeNumberEnd(const char* p, const char* end) {
    p = RunEnd<kDigit>(p + 1, end);
    return p < end && (*p == '.' || (*p | 0x20) == 'e') ? nullptr : p;
  }

  // Any other token, and whether it holds a line break; where it ends.
  [[gnu::noinline]] const char* CutOther(Token& token) {
    const char* const begin = text_.data() + token.begin;
    if (const char* const end = PlainCommentEnd(begin, token.spansLines)) {
      token.kind = TokenKind::Comment;
      return end;
    }
    pos_ = token.begin;
    before_ = {token.begin, nested_};
    token.kind = ScanToken();
    if (token.kind == TokenKind::String || token.kind == TokenKind::CharCode) token.kind = ScanStringPieces(token.kind);
    if (token.kind == TokenKind::Directive) FollowMode(token.begin);
    const char* const end = text_.data() + pos_;
    token.spansLines = CanHoldLineBreak(token.kind) && HoldsLineBreak(begin, end);
    return end;
  }

  // The end of a comment at p that reads the same however { } comments read, and changes
  // nothing after it: a // comment, or a { } comment with no other { before its }. Null for
  // any other token. Comments are many in most texts, and long: they are looked at only for
  // their ends and their line breaks.
  const char* PlainCommentEnd(const char* p, bool& spansLines) const {
    const size_t rest = static_cast<size_t>(End() - p);
    if (rest < 2) return nullptr;
    if (p[0] == '/' && p[1] == '/') {
      spansLines = false;
      return text_.data() + LineEndFrom(static_cast<size_t>(p - text_.data()));
    }
    if (p[0] != '{' || p[1] == '$') return nullptr;
    const auto* const close = static_cast<const char*>(std::memchr(p + 1, '}', rest - 1));
    if (close == nullptr || (nested_ && std::memchr(p + 1, '{', static_cast<size_t>(close - p - 1)) != nullptr)) {
      return nullptr;
    }
    spansLines = HoldsLineBreak(p + 1, close);
    return close + 1;
  }

  // Only comments, directives and strings may hold a line break.
  static bool CanHoldLineBreak(TokenKind kind) {
    return kind == TokenKind::Comment || kind == TokenKind::Directive || kind == TokenKind::String;
  }
  static bool HoldsLineBreak(const char* from, const char* to) {
    const auto n = static_cast<size_t>(to - from);
    return std::memchr(from, '\n', n) != nullptr || std::memchr(from, '\r', n) != nullptr;
  }

 private:
  unsigned char At(size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }
  bool Has(size_t i) const { return i < text_.size(); }


  // Moves over the bytes of a class: the loop that most bytes of a text go through.
  template <CharClass part>
  void StepOver() {
    pos_ = static_cast<size_t>(RunEnd<part>(text_.data() + pos_, text_.data() + text_.size()) - text_.data());
  }
  template <typename Part>
  void StepWhile(Part part) {
    while (Has(pos_) && part(At(pos_))) ++pos_;
  }

  // The end of the line that from is on: its CR or LF, or the end of the text.
  size_t LineEndFrom(size_t from) const {
    return static_cast<size_t>(FirstLineEnd(text_.data() + from, End()) - text_.data());
  }

  TokenKind ScanToken() {
    const unsigned char c = At(pos_);
    const unsigned char next = At(pos_ + 1);
    if (IsWordStart(c)) {
      StepOver<kWordPart>();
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
          pos_ = LineEndFrom(pos_);
          return TokenKind::Comment;
        }
        break;
      case '#':
        if (IsDigit(next)) {
          ++pos_;
          StepOver<kDigit>();
          return TokenKind::CharCode;
        }
        if (next == '$' && IsHexDigit(At(pos_ + 2))) {
          pos_ += 2;
          StepOver<kHexDigit>();
          return TokenKind::CharCode;
        }
        break;
      case '$':
        if (IsHexDigit(next)) {
          ++pos_;
          StepOver<kHexDigit>();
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
          StepOver<kWordPart>();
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
  // Blanks and case do not count: {$ MODE Delphi} sets it too.
  void FollowMode(size_t begin) {
    if (!IsModeDirective(begin)) return;
    std::string body;
    for (size_t i = begin; i < pos_ && body.size() < 40; ++i) {
      const char c = text_[i];
      if (c != ' ' && c != '\t') body += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    if (!body.starts_with("{$MODE")) return;
    const std::string_view mode = std::string_view(body).substr(6);
    nested_ = mode.starts_with("FPC") || mode.starts_with("OBJFPC");
  }

  // Whether the directive at begin starts with {$ and then, after blanks, an M: most
  // directives are no {$mode} and are so told at once.
  bool IsModeDirective(size_t begin) const {
    if (At(begin) != '{') return false;
    size_t i = begin + 2;  // after the $
    while (i < pos_ && (At(i) == ' ' || At(i) == '\t')) ++i;
    return i < pos_ && (At(i) | 0x20) == 'm';
  }

  // 12, 1.5, 1.5e-3, 2e10; "1..5" is a number, a range and a number.
  TokenKind ScanDecimal() {
    StepOver<kDigit>();
    if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
      ++pos_;
      StepOver<kDigit>();
    }
    if (At(pos_) == 'e' || At(pos_) == 'E') {
      const size_t digits = (At(pos_ + 1) == '+' || At(pos_ + 1) == '-') ? pos_ + 2 : pos_ + 1;
      if (IsDigit(At(digits))) {
        pos_ = digits;
        StepOver<kDigit>();
      }
    }
    return TokenKind::Number;
  }

  // A comment or directive from its opener of openerLength bytes to its closer, or to the
  // end of the text. Comments do not nest.
  TokenKind ScanUntil(size_t openerLength, const char* closer, bool directive) {
    const size_t closerLength = std::strlen(closer);
    const size_t found = text_.find(closer, pos_ + openerLength);
    pos_ = found == std::string_view::npos ? text_.size() : found + closerLength;
    return directive ? TokenKind::Directive : TokenKind::Comment;
  }

  // A { } comment in which each { opens a level that its } closes, to the end of the text
  // when they do not match.
  TokenKind ScanNestedBraces() {
    int depth = 0;
    for (size_t i = pos_; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) {
        pos_ = (i + 1);
        return TokenKind::Comment;
      }
    }
    if (wholeText_) {
      // Left open at the end of a source: the text is read in a mode that does not nest them.
      nested_ = false;
      return ScanUntil(1, "}", false);
    }
    pos_ = text_.size();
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
      ++pos_;
    }
    return TokenKind::String;
  }

  std::string_view text_;
  bool nested_;  // fpc's default mode nests { } comments
  bool wholeText_;  // the text is a whole source (see LexSource)
  size_t pos_ = 0;
  struct {
    uint32_t begin = UINT32_MAX;  // the last token that CutOther scanned
    bool nested = true;           // nested_ before it
  } before_;
};

std::vector<Token> Lex(std::string_view text, bool nestBraces) {
  std::vector<Token> tokens;
  tokens.reserve(text.size() / 6 + 16);
  Scanner scanner(text, nestBraces, false);
  for (Token token; scanner.Next(token);) tokens.push_back(token);
  return tokens;
}

std::vector<Token> LexSource(std::string_view text) {
  std::vector<Token> tokens;
  TokenReader reader(text, true, true);
  for (Token token; reader.Next(token);) tokens.push_back(token);
  return tokens;
}

TokenReader::TokenReader(std::string_view text, bool nestBraces, bool wholeText)
    : scanner_(std::make_unique<Scanner>(text, nestBraces, wholeText)) {}
TokenReader::~TokenReader() = default;
bool TokenReader::Next(Token& token) { return scanner_->Next(token); }
size_t TokenReader::Read(Token* tokens, size_t count) { return scanner_->Read(tokens, count); }
size_t TokenReader::Read(Token* tokens, Kw* keywords, size_t count) { return scanner_->Read(tokens, keywords, count); }
size_t TokenReader::Read(Token* tokens, size_t count, size_t limit) { return scanner_->Read(tokens, count, limit); }
void TokenReader::MoveTo(size_t offset) { scanner_->ResumeAt(offset); }
bool TokenReader::NestsBraces() const { return scanner_->NestsBraces(); }
size_t TokenReader::Offset() const { return scanner_->Offset(); }

uint32_t LineAt(std::string_view text, size_t offset) {
  uint32_t line = 1;
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

}  // namespace kolvex::modern
