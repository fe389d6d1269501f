// Line breaking: a greedy walk along each line that breaks before the last token at which
// the line still fits, and repeats on the rest.
#include "modern/line_breaking.h"

#include <algorithm>

namespace kolvex::modern {

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

namespace {

class Breaker {
 public:
  Breaker(std::string_view text, const std::vector<Token>& tokens, const std::vector<Place>& places,
          std::vector<Gap>& gaps, int maxLine, int tabSize)
      : text_(text), tokens_(tokens), places_(places), gaps_(gaps), max_(static_cast<size_t>(maxLine)),
        tabSize_(tabSize) {}

  void Run() {
    size_t i = 0;
    while (i < tokens_.size()) i = BreakLine(i);
  }

 private:
  std::string_view Text(size_t i) const { return TokenText(text_, tokens_, i); }
  std::string_view RawGap(size_t i) const { return WhitespaceBefore(text_, tokens_, i); }
  size_t Width(size_t i) const {
    return CharacterCount(tokens_[i].spansLines ? FirstLine(Text(i)) : Text(i));
  }
  static std::string_view FirstLine(std::string_view s) {
    const size_t end = s.find_first_of("\r\n");
    return end == std::string_view::npos ? s : s.substr(0, end);
  }
  static std::string_view LastLine(std::string_view s) {
    const size_t end = s.find_last_of("\r\n");
    return end == std::string_view::npos ? s : s.substr(end + 1);
  }
  bool StartsLine(size_t i) const {
    const Gap& g = gaps_[i];
    if (i == 0) return true;
    return g.verbatim ? RawGap(i).find_first_of("\r\n") != std::string_view::npos : g.newlines > 0;
  }
  // The column after the gap before i, on the line where i starts.
  size_t GapWidth(size_t i, size_t column) const {
    const Gap& g = gaps_[i];
    if (g.verbatim) {
      const std::string_view raw = RawGap(i);
      return StartsLine(i) ? CharacterCount(LastLine(raw)) : column + CharacterCount(raw);
    }
    return (StartsLine(i) ? 0 : column) + g.spaces;
  }
  bool MayBreakBefore(size_t i) const {
    return !places_[i].noBreakBefore && !places_[i].verbatim && !gaps_[i].verbatim && !tokens_[i - 1].spansLines;
  }

  // The first token of the next line when the line that starts at token start fits even
  // counted in bytes, which are never fewer than its characters; 0 when it may not. Most
  // lines fit, and are passed over without counting their characters.
  size_t FitsInBytes(size_t start) const {
    if (gaps_[start].verbatim || tokens_[start].spansLines) return 0;
    size_t column = gaps_[start].spaces + (tokens_[start].end - tokens_[start].begin);
    size_t i = start + 1;
    for (; i < tokens_.size() && !StartsLine(i); ++i) {
      if (gaps_[i].verbatim || tokens_[i].spansLines) return 0;
      column += gaps_[i].spaces + (tokens_[i].end - tokens_[i].begin);
    }
    return column <= max_ ? i : 0;
  }

  // Lays out the line that starts at token start, breaking it where it is too long; the
  // first token of the next line.
  size_t BreakLine(size_t start) {
    if (const size_t next = FitsInBytes(start)) return next;
    size_t column = GapWidth(start, 0) + Width(start);
    if (tokens_[start].spansLines) column = CharacterCount(LastLine(Text(start)));
    size_t candidate = 0;  // 0: none yet
    size_t i = start + 1;
    for (; i < tokens_.size() && !StartsLine(i); ++i) {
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
      column = tokens_[i].spansLines ? CharacterCount(LastLine(Text(i))) : end;
      if (tokens_[i].spansLines) candidate = 0;
    }
    return i;
  }

  void Break(size_t i) {
    gaps_[i].newlines = 1;
    gaps_[i].spaces = static_cast<uint16_t>(std::max(0, places_[i].level * tabSize_));
  }

  std::string_view text_;
  const std::vector<Token>& tokens_;
  const std::vector<Place>& places_;
  std::vector<Gap>& gaps_;
  size_t max_;
  int tabSize_;
};

}  // namespace

void BreakLongLines(std::string_view text, const std::vector<Token>& tokens, const std::vector<Place>& places,
                    std::vector<Gap>& gaps, int maxLine, int tabSize) {
  Breaker(text, tokens, places, gaps, maxLine, tabSize).Run();
}

}  // namespace kolvex::modern
