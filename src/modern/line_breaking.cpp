// Line breaking: a greedy walk along each line that breaks before the last token at which
// the line still fits, and repeats on the rest.
#include "modern/line_breaking.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "util/bytes.h"

namespace kolvex::modern {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080u;

// The bytes of x that continue a UTF-8 sequence (10xxxxxx), in number.
size_t ContinuingBytes(uint64_t x) { return static_cast<size_t>(std::popcount(x & ~(x << 1) & kHighBits)); }

// A text of fewer than eight bytes, not empty: whether it is all ASCII, from loads that
// overlap rather than a loop over its bytes.
bool IsShortAscii(const char* p, size_t n) {
  const uint32_t any = n >= 4 ? Load4(p) | Load4(p + n - 4)
                              : static_cast<uint32_t>(static_cast<unsigned char>(p[0]) |
                                                      static_cast<unsigned char>(p[n / 2]) |
                                                      static_cast<unsigned char>(p[n - 1]));
  return (any & 0x80808080u) == 0;
}

}  // namespace

// Eight bytes at a time where they are all ASCII, as nearly all of a source is; the last
// eight of a longer text overlap those before them.
size_t CharacterCount(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  if (n < 8) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
      if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) ++count;
    }
    return count;
  }
  size_t count = n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t chunk = Load8(p + i);
    if ((chunk & kHighBits) != 0) count -= ContinuingBytes(chunk);
  }
  if (i < n) {
    // The bytes from i on, the last ones of the last eight, brought down to the lowest.
    const uint64_t rest = Load8(p + n - 8) >> (8 * (8 - (n - i)));
    if ((rest & kHighBits) != 0) count -= ContinuingBytes(rest);
  }
  return count;
}

namespace {

// CharacterCount, with a text shorter than eight bytes and all ASCII, as most tokens are,
// counted where it is asked for.
[[gnu::always_inline]] inline size_t Characters(std::string_view text) {
  const size_t n = text.size();
  if (n < 8 && (n == 0 || IsShortAscii(text.data(), n))) return n;
  return CharacterCount(text);
}

// The kinds of token whose bytes the lexer cuts from ASCII alone (letters, digits and the
// bytes of symbols), and so as wide as their bytes: the tokens of a line are nearly all of
// them, and are measured without a look at their bytes.
constexpr uint32_t kAsciiKinds = 1u << static_cast<unsigned>(TokenKind::Word) |
                                 1u << static_cast<unsigned>(TokenKind::EscapedWord) |
                                 1u << static_cast<unsigned>(TokenKind::Number) |
                                 1u << static_cast<unsigned>(TokenKind::CharCode) |
                                 1u << static_cast<unsigned>(TokenKind::Symbol);

bool IsAsciiKind(TokenKind kind) { return (kAsciiKinds >> static_cast<unsigned>(kind) & 1) != 0; }

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// A text up to its first line end, and from its last one: looked for a byte at a time,
// since the gaps and tokens over lines that a long line holds are short, and rare.
std::string_view FirstLine(std::string_view s) {
  size_t end = 0;
  while (end < s.size() && !IsLineEnd(s[end])) ++end;
  return s.substr(0, end);
}

std::string_view LastLine(std::string_view s) {
  size_t start = s.size();
  while (start > 0 && !IsLineEnd(s[start - 1])) --start;
  return s.substr(start);
}

// The line's tokens are read through the window's lists from its first token, by their
// place on the line (k, from 0), not through the window token by token: a long line is
// gone through once or twice for every token it holds.
class Breaker {
 public:
  Breaker(TokenWindow& window, size_t start, size_t end, int maxLine, int tabSize)
      : window_(window), text_(window.text().data()), start_(start), count_(end - start),
        tokens_(window.TokensFrom(start)), places_(window.PlacesFrom(start)), gaps_(window.GapsFrom(start)),
        max_(static_cast<size_t>(maxLine)), tabSize_(tabSize) {}

  // The line is long in bytes, as the layout measured it before asking for a break: its
  // first piece is not counted in bytes again. (Were it to fit, counted in characters it
  // would fit too, and be left whole the same.)
  void Run() {
    if (PassesThrough()) return;
    size_t k = BreakCountingCharacters(0);
    while (k < count_) k = BreakLine(k);
  }

 private:
  std::string_view Text(size_t k) const {
    return std::string_view(text_ + tokens_[k].begin, tokens_[k].end - tokens_[k].begin);
  }
  size_t Width(size_t k) const {
    const Token& t = tokens_[k];
    if (IsAsciiKind(t.kind)) return t.end - t.begin;
    return Characters(t.spansLines ? FirstLine(Text(k)) : Text(k));
  }
  // The column after the gap before token k, on the line where it starts.
  size_t GapWidth(size_t k, size_t column) const {
    const Gap& g = gaps_[k];
    if (g.verbatim) return VerbatimGapWidth(k, column);
    // (A gap laid out starts a line where it has a line break: StartsLine in short. The
    // text's first token has no column before it.)
    return (g.newlines > 0 ? 0 : column) + g.spaces;
  }
  // The input's whitespace, which is ASCII: from its last line end, or from column on.
  [[gnu::noinline]] size_t VerbatimGapWidth(size_t k, size_t column) const {
    const std::string_view raw =
        k == 0 ? window_.WhitespaceBefore(start_)
               : std::string_view(text_ + tokens_[k - 1].end, tokens_[k].begin - tokens_[k - 1].end);
    const std::string_view last = LastLine(raw);
    return last.size() < raw.size() ? last.size() : column + raw.size();
  }
  // The column after a token over lines: its last line's characters.
  size_t LastLineWidth(size_t k) const { return Characters(LastLine(Text(k))); }
  bool MayBreakBefore(size_t k) const {
    const Place& place = places_[k];
    return !place.noBreakBefore && !place.verbatim && !gaps_[k].verbatim && !tokens_[k - 1].spansLines;
  }

  // Whether all the line's tokens after its first pass through as they stand, as the lines
  // of an asm body do: no break may come before any of them, and the line stays whole.
  bool PassesThrough() const {
    for (size_t k = 1; k < count_; ++k) {
      if (!gaps_[k].verbatim) return false;
    }
    return true;
  }

  // The first token of the next line when the line that starts at token from fits even
  // counted in bytes, which are never fewer than its characters; 0 when it may not. Most
  // lines fit, and are passed over without counting their characters.
  size_t FitsInBytes(size_t from) const {
    size_t column = 0;
    size_t k = from;
    for (; k < count_; ++k) {
      const Gap& gap = gaps_[k];
      if (gap.verbatim || tokens_[k].spansLines) return 0;
      column += gap.spaces + (tokens_[k].end - tokens_[k].begin);
    }
    return column <= max_ ? k : 0;
  }

  // Lays out the line that starts at token from, breaking it where it is too long; the
  // first token of the next line.
  size_t BreakLine(size_t from) {
    if (const size_t next = FitsInBytes(from)) return next;
    return BreakCountingCharacters(from);
  }

  size_t BreakCountingCharacters(size_t from) {
    size_t column = tokens_[from].spansLines ? LastLineWidth(from) : GapWidth(from, 0) + Width(from);
    size_t candidate = 0;  // 0: none yet
    size_t k = from + 1;
    for (; k < count_; ++k) {
      if (MayBreakBefore(k)) {
        if (column > max_) {
          Break(k);
          return k;  // nothing before fits anyway: the long part stands alone
        }
        candidate = k;
      }
      const size_t end = GapWidth(k, column) + Width(k);
      // A comment that runs past the end is no reason to break the code before it.
      const TokenKind kind = tokens_[k].kind;
      const bool comment = kind == TokenKind::Comment || kind == TokenKind::Directive;
      if (end > max_ && candidate != 0 && !comment) {
        Break(candidate);
        return candidate;
      }
      column = end;
      if (tokens_[k].spansLines) {
        column = LastLineWidth(k);
        candidate = 0;
      }
    }
    return k;
  }

  void Break(size_t k) {
    Gap& gap = gaps_[k];
    gap.newlines = 1;
    gap.spaces = static_cast<uint16_t>(std::max(0, places_[k].level * tabSize_));
  }

  const TokenWindow& window_;
  const char* text_;
  size_t start_;  // the line's first token in the window
  size_t count_;  // the line's tokens
  const Token* tokens_;
  const Place* places_;
  Gap* gaps_;
  size_t max_;
  int tabSize_;
};

}  // namespace

bool StartsLine(const TokenWindow& tokens, size_t i) {
  if (i == 0) return true;
  const Gap& gap = tokens.GapAt(i);
  return gap.verbatim ? tokens.WhitespaceBefore(i).find_first_of("\r\n") != std::string_view::npos : gap.newlines > 0;
}

void BreakLongLine(TokenWindow& tokens, size_t start, size_t end, int maxLine, int tabSize) {
  if (start < end) Breaker(tokens, start, end, maxLine, tabSize).Run();
}

}  // namespace kolvex::modern
