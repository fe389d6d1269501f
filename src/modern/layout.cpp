// The layout: one decision per gap, from the places of the structure and the separators list.
#include "modern/layout.h"

#include <algorithm>

namespace kolvex::modern {

Separators::Separators(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    std::string key;
    for (char c : entry) {
      if (c != ' ') key += c;
    }
    if (key.empty() || Find(key) != nullptr) continue;  // the first entry for a symbol counts
    const size_t first = entry.find_first_not_of(' ');
    const size_t last = entry.find_last_not_of(' ');
    const Spacing spacing{static_cast<int>(first), static_cast<int>(entry.size() - 1 - last)};
    empty_ = false;
    if (key.size() == 1) {
      single_[static_cast<unsigned char>(key[0])] = Listed{true, spacing};
    } else if (key.size() == 2) {
      pairs_.push_back(Pair{key[0], key[1], spacing});
    } else {
      longer_.emplace(key, spacing);
    }
  }
}

const Separators::Spacing* Separators::FindLonger(std::string_view symbol) const {
  if (symbol.size() == 2) {
    for (const Pair& pair : pairs_) {
      if (pair.first == symbol[0] && pair.second == symbol[1]) return &pair.spacing;
    }
    return nullptr;
  }
  if (longer_.empty()) return nullptr;
  const auto found = longer_.find(symbol);
  return found == longer_.end() ? nullptr : &found->second;
}

bool Layout::LayOut(size_t i) {
  const Place& place = tokens_.PlaceAt(i);
  const Separators::Spacing* listed = Listed(i);
  Gap gap = GapBefore(i, listedBefore_, listed);
  listedBefore_ = listed;
  gap.exact = place.exact;
  gap.keepSpelling = place.keepSpelling;
  const bool startsLine =
      i == 0 || (gap.verbatim ? tokens_.WhitespaceBefore(i).find_first_of("\r\n") != std::string_view::npos
                              : gap.newlines > 0);
  Measure(i, gap, startsLine);
  // Stored last: a store of bytes may change anything for all the compiler knows, and the
  // token read after it would be looked up in the window anew.
  tokens_.GapAt(i) = gap;
  return startsLine;
}

void Layout::Measure(size_t i, const Gap& gap, bool startsLine) {
  const Token& t = tokens_[i];
  const size_t bytes = gap.verbatim || t.spansLines ? kUnmeasured : gap.spaces + (t.end - t.begin);
  if (startsLine) {
    endedLine_ = openLine_;
    openLine_ = bytes;
  } else if (openLine_ != kUnmeasured) {
    openLine_ = bytes == kUnmeasured ? kUnmeasured : openLine_ + bytes;
  }
}

uint16_t Layout::Indent(size_t i) const {
  return static_cast<uint16_t>(std::max(0, tokens_.PlaceAt(i).level * settings_.tabSize));
}

bool Layout::IsLineComment(size_t i) const {
  return tokens_[i].kind == TokenKind::Comment && Text(i).starts_with("//");
}

namespace {

// The line breaks of a gap that the layout keeps: none, one, or two for any run of blank
// lines (CR LF counts once). Most gaps are a blank or a line break and an indentation.
int BreaksUpToTwo(std::string_view gap) {
  // No whitespace, or a single blank or line break: the gap of most tokens.
  if (gap.size() <= 1) return gap.empty() ? 0 : int{gap[0] == '\n' || gap[0] == '\r'};
  int breaks = 0;
  for (size_t k = 0; k < gap.size(); ++k) {
    const char c = gap[k];
    // A blank, the most of any gap, is past both line ends: one comparison tells it.
    if (static_cast<unsigned char>(c) > '\r' || (c != '\n' && c != '\r')) continue;
    if (c == '\n' || k + 1 == gap.size() || gap[k + 1] != '\n') {
      if (++breaks == 2) break;
    }
  }
  return breaks;
}

}  // namespace

// after: the spacing of token i - 1, before: of token i (see Listed).
Gap Layout::GapBefore(size_t i, const Separators::Spacing* after, const Separators::Spacing* before) const {
  Gap gap;
  const Place& place = tokens_.PlaceAt(i);
  if (place.verbatim) {
    gap.verbatim = true;
    return gap;
  }
  if (i == 0) {
    gap.spaces = Indent(i);
    return gap;
  }
  const std::string_view raw = tokens_.WhitespaceBefore(i);
  const int breaks = BreaksUpToTwo(raw);
  if (breaks > 0 || place.startsLine || IsLineComment(i - 1)) {
    gap.newlines = static_cast<uint8_t>(std::max(breaks, 1));
    gap.spaces = Indent(i);
    return gap;
  }
  gap.spaces = static_cast<uint16_t>(std::min<size_t>(Between(i - 1, i, raw.size(), after, before), UINT16_MAX));
  return gap;
}

const Separators::Spacing* Layout::Listed(size_t i) const {
  if (separators_.empty() || tokens_[i].kind != TokenKind::Symbol || tokens_.PlaceAt(i).unlisted) return nullptr;
  return separators_.Find(Text(i));
}

// The blanks between a and b on one line, listed with after and before; the input had
// blanks of them.
size_t Layout::Between(size_t a, size_t b, size_t blanks, const Separators::Spacing* after,
                       const Separators::Spacing* before) const {
  if (after == nullptr && before == nullptr) return blanks;
  const size_t wanted = static_cast<size_t>(std::max(after ? after->after : 0, before ? before->before : 0));
  const size_t spaces = settings_.hardSpaces ? wanted : std::max(blanks, wanted);
  if (spaces == 0 && blanks > 0 && WouldJoin(a, b)) return 1;
  return spaces;
}

// Whether a and b written together would read as other tokens (": =" as ":=").
bool Layout::WouldJoin(size_t a, size_t b) const {
  const std::string joined = std::string(Text(a)) + std::string(Text(b));
  const std::vector<Token> read = Lex(joined);
  return read.size() != 2 || read[0].end != Text(a).size();
}

}  // namespace kolvex::modern
