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

class Breaker {
 public:
  Breaker(TokenWindow& tokens, size_t end, int maxLine, int tabSize)
      : tokens_(tokens), end_(end), max_(static_cast<size_t>(maxLine)), tabSize_(tabSize) {}

  // The line is long in bytes, as the layout measured it before asking for a break: its
  // first piece is not counted in bytes again. (Were it to fit, counted in characters it
  // would fit too, and be left whole the same.)
  void Run(size_t start) {
    start = BreakCountingCharacters(start);
    while (start < end_) start = BreakLine(start);
  }

 private:
  std::string_view Text(size_t i) const { return tokens_.Text(i); }
  std::string_view RawGap(size_t i) const { return tokens_.WhitespaceBefore(i); }
  size_t Width(size_t i) const {
    return Characters(tokens_[i].spansLines ? FirstLine(Text(i)) : Text(i));
  }
  static std::string_view FirstLine(std::string_view s) {
    const size_t end = s.find_first_of("\r\n");
    return end == std::string_view::npos ? s : s.substr(0, end);
  }
  static std::string_view LastLine(std::string_view s) {
    const size_t end = s.find_last_of("\r\n");
    return end == std::string_view::npos ? s : s.substr(end + 1);
  }
  bool StartsLine(size_t i) const { return modern::StartsLine(tokens_, i); }
  // The column after the gap before i, on the line where i starts.
  size_t GapWidth(size_t i, size_t column) const {
    const Gap& g = tokens_.GapAt(i);
    if (g.verbatim) {
      const std::string_view raw = RawGap(i);
      return StartsLine(i) ? Characters(LastLine(raw)) : column + Characters(raw);
    }
    // (A gap laid out starts a line where it has a line break: StartsLine in short.)
    return (i == 0 || g.newlines > 0 ? 0 : column) + g.spaces;
  }
  bool MayBreakBefore(size_t i) const {
    const Place& place = tokens_.PlaceAt(i);
    return !place.noBreakBefore && !place.verbatim && !tokens_.GapAt(i).verbatim && !tokens_[i - 1].spansLines;
  }

  // The first token of the next line when the line that starts at token start fits even
  // counted in bytes, which are never fewer than its characters; 0 when it may not. Most
  // lines fit, and are passed over without counting their characters.
  size_t FitsInBytes(size_t start) const {
    const Gap& first = tokens_.GapAt(start);
    if (first.verbatim || tokens_[start].spansLines) return 0;
    size_t column = first.spaces + (tokens_[start].end - tokens_[start].begin);
    size_t i = start + 1;
    for (; i < end_; ++i) {
      const Gap& gap = tokens_.GapAt(i);
      if (gap.verbatim || tokens_[i].spansLines) return 0;
      column += gap.spaces + (tokens_[i].end - tokens_[i].begin);
    }
    return column <= max_ ? i : 0;
  }

  // Lays out the line that starts at token start, breaking it where it is too long; the
  // first token of the next line.
  size_t BreakLine(size_t start) {
    if (const size_t next = FitsInBytes(start)) return next;
    return BreakCountingCharacters(start);
  }

  size_t BreakCountingCharacters(size_t start) {
    size_t column = GapWidth(start, 0) + Width(start);
    if (tokens_[start].spansLines) column = Characters(LastLine(Text(start)));
    size_t candidate = 0;  // 0: none yet
    size_t i = start + 1;
    for (; i < end_; ++i) {
      if (MayBreakBefore(i)) {
        if (column > max_) {
          Break(i);
          return i;  // nothing before fits anyway: the long part stands alone
        }
        candidate = i;
      }
      const size_t end = GapWidth(i, column) + Width(i);
      // A comment that runs past the end is no reason to break the code before it.
      const bool comment = tokens_[i].kind == TokenKind::Comment || tokens_[i].kind == TokenKind::Directive;
      if (end > max_ && candidate != 0 && !comment) {
        Break(candidate);
        return candidate;
      }
      column = tokens_[i].spansLines ? Characters(LastLine(Text(i))) : end;
      if (tokens_[i].spansLines) candidate = 0;
    }
    return i;
  }

  void Break(size_t i) {
    Gap& gap = tokens_.GapAt(i);
    gap.newlines = 1;
    gap.spaces = static_cast<uint16_t>(std::max(0, tokens_.PlaceAt(i).level * tabSize_));
  }

  TokenWindow& tokens_;
  size_t end_;  // the first token of the next line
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
  Breaker(tokens, end, maxLine, tabSize).Run(start);
}

}  // namespace kolvex::modern
