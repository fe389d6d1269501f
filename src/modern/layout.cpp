// The layout: one decision per gap, from the places of the structure and the separators list.
#include "modern/layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
      singleListings_[static_cast<unsigned char>(key[0])] = ListingOf(&spacing);
    } else if (key.size() == 2) {
      pairs_.push_back(Pair{key[0], key[1], spacing});
    } else {
      longer_.emplace(key, spacing);
    }
  }
}

const Separators::Spacing* Separators::FindLonger(std::string_view symbol) const {
  if (longer_.empty()) return nullptr;
  const auto found = longer_.find(symbol);
  return found == longer_.end() ? nullptr : &found->second;
}

namespace {

using Listing = Separators::Listing;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The line breaks of the gap of size bytes at gap that the layout keeps: none, one, or two
// for any run of blank lines (CR LF counts once).
int BreaksUpToTwo(const char* gap, uint32_t size) {
  // No whitespace, or a single blank or line break: the gap of most tokens.
  if (size <= 1) return size == 0 ? 0 : int{IsLineEnd(gap[0])};
  int breaks = 0;
  for (uint32_t k = 0; k < size; ++k) {
    const char c = gap[k];
    // A blank, the most of any gap, is past both line ends: one comparison tells it.
    if (static_cast<unsigned char>(c) > '\r' || !IsLineEnd(c)) continue;
    if (c == '\n' || k + 1 == size || gap[k + 1] != '\n') {
      if (++breaks == 2) break;
    }
  }
  return breaks;
}

// Whether the gap of size bytes at gap holds a line end.
bool HasLineEnd(const char* gap, uint32_t size) {
  for (uint32_t k = 0; k < size; ++k) {
    // A blank, the most of any gap, is past both line ends: one comparison tells it.
    if (static_cast<unsigned char>(gap[k]) <= '\r' && IsLineEnd(gap[k])) return true;
  }
  return false;
}

// The line breaks that the layout keeps of the gap of blanks bytes, 1 to 16, before begin:
// told at one look at the 16 bytes before begin, which must be in the text, where the
// machine compares them at once. (Bit k of a mask: byte k.)
int BreaksOfShortGap(const char* text, uint32_t begin, uint32_t blanks) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + begin - 16));
  const auto lf = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  const auto cr = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
  // A CR is a line break unless an LF follows it; of the bytes, the last blanks are the gap.
  const uint32_t breaks = (lf | (cr & ~(lf >> 1))) & (0xFFFFu << (16 - blanks));
  return int{breaks != 0} + int{(breaks & (breaks - 1)) != 0};  // up to two
#else
  return BreaksUpToTwo(text + begin - blanks, blanks);
#endif
}

// The line breaks that the layout keeps of the gap from end to begin of the text.
[[gnu::noinline]] int BreaksOfGap(const char* text, uint32_t end, uint32_t begin) {
  const uint32_t blanks = begin - end;
  if (blanks == 0) return 0;
  return blanks <= 16 && begin >= 16 ? BreaksOfShortGap(text, begin, blanks) : BreaksUpToTwo(text + end, blanks);
}

// Whether a and b written together would read as other tokens (": =" as ":=").
bool WouldJoin(std::string_view a, std::string_view b) {
  const std::string joined = std::string(a) + std::string(b);
  const std::vector<Token> read = Lex(joined);
  return read.size() != 2 || read[0].end != a.size();
}

// Whether a symbol that starts with c starts no other token, a number, a comment or an
// escaped word: written before a word, it is read as it stands.
bool IsPlainSymbolStart(char c) {
  switch (c) {
    case ',': case ';': case ':': case '=': case '+': case '-': case '*': case '<': case '>':
    case '.': case ')': case '[': case ']': case '^': case '@': return true;
    default: return false;
  }
}

// Whether a and b written together may read as other tokens: not a word and a symbol after
// it, nor a plain symbol and a word after it, which under hard spacing meet at most listed
// symbols. Only the others are written together and read.
bool MayJoin(const char* text, const Token& a, const Token& b) {
  if (a.kind == TokenKind::Word && b.kind == TokenKind::Symbol) return false;
  return !(a.kind == TokenKind::Symbol && b.kind == TokenKind::Word && IsPlainSymbolStart(text[a.begin]));
}

// The spaces that the separators list wants between a token listed with after and the
// next, listed with before; either may be unlisted (0), which wants none.
size_t Wanted(Listing after, Listing before) {
  return std::max(Separators::After(after), Separators::Before(before));
}

// A gap as the number that holds its bits, made in registers and stored at once rather than
// a field at a time.
constexpr uint32_t kVerbatimBit = 1u << 24;
constexpr uint32_t kExactBit = 1u << 25;
constexpr uint32_t kKeepSpellingBit = 1u << 26;

// A place as the number that holds its bits, read at once rather than a field at a time.
constexpr uint32_t kStartsLinePlaceBit = 1u << 16;
constexpr uint32_t kVerbatimPlaceBit = 1u << 17;
constexpr uint32_t kUnlistedPlaceBit = 1u << 19;
constexpr uint32_t kExactPlaceBit = 1u << 20;
constexpr uint32_t kKeepSpellingPlaceBit = 1u << 21;
// A place's exact and keepSpelling bits stand five below the gap's.
static_assert(kExactPlaceBit << 5 == kExactBit && kKeepSpellingPlaceBit << 5 == kKeepSpellingBit);

// The bits where the numbers above say, checked where the compiler reads bit-fields at
// compile time (clang 14 does not yet); both compilers lay them out alike, by the ABI.
#if !defined(__clang__)
constexpr Gap ExampleGap(bool verbatim) {
  Gap gap;
  gap.spaces = 0x1234;
  gap.newlines = 2;
  gap.verbatim = verbatim;
  gap.exact = !verbatim;
  gap.keepSpelling = !verbatim;
  return gap;
}
static_assert(std::bit_cast<uint32_t>(ExampleGap(false)) == (0x1234u | 2u << 16 | kExactBit | kKeepSpellingBit));
static_assert(std::bit_cast<uint32_t>(ExampleGap(true)) == (0x1234u | 2u << 16 | kVerbatimBit));

constexpr Place ExamplePlace(bool exact) {
  Place place;
  place.level = -2;
  place.startsLine = exact;
  place.verbatim = !exact;
  place.unlisted = exact;
  place.exact = exact;
  place.keepSpelling = !exact;
  return place;
}
static_assert(std::bit_cast<uint32_t>(ExamplePlace(true)) ==
              (0xFFFEu | kStartsLinePlaceBit | kUnlistedPlaceBit | kExactPlaceBit));
static_assert(std::bit_cast<uint32_t>(ExamplePlace(false)) == (0xFFFEu | kVerbatimPlaceBit | kKeepSpellingPlaceBit));
#endif

int Level(uint32_t place) { return static_cast<int16_t>(place & 0xFFFF); }

uint32_t GapBits(uint32_t spaces, uint32_t newlines, uint32_t place) {
  return spaces | newlines << 16 | ((place << 5) & (kExactBit | kKeepSpellingBit));
}

// The gaps of tokens from to from + count - 1, and the lines that they start.
//
// Most tokens take a short path, in a loop that calls nothing, so that what it reads stays
// where it stands: a gap is stored as bytes, and a store of bytes may change anything
// reached through a pointer for all the compiler knows, so that the window's lists, the text
// and the settings would otherwise be read anew for every token. The first token of the
// text, a verbatim token, a token over lines, a symbol of more than two bytes, a gap of more
// blanks than a gap holds and one that may have to look at its tokens written together
// leave the loop for the long path, one token, and the loop goes on after it.
class GapRun {
 public:
  GapRun(const TokenWindow& tokens, size_t from, size_t count, Gap* gaps, const Separators& separators,
         const LayoutSettings& settings, const Layout::Carried& carried, Layout::LineStart* started)
      : window_(tokens), text_(tokens.text().data()), tokens_(tokens.TokensFrom(from)),
        places_(tokens.PlacesFrom(from)), gaps_(gaps), from_(from), count_(count),
        separators_(separators), settings_(settings), carried_(carried),
        started_(started) {}

  void LayOutAll() {
    size_t k = 0;
    if (from_ == 0) LayOutAny(k++);
    while (k < count_) {
      k = settings_.hardSpaces ? LayOutShort<true>(k) : LayOutShort<false>(k);
      if (k == count_) break;
      if (places_[k].verbatim) {
        k = LayOutVerbatim(k);
      } else {
        LayOutAny(k++);
      }
    }
  }

  const Layout::Carried& carried() const { return carried_; }
  Layout::LineStart* started() const { return started_; }

 private:
  // Tokens k, k + 1, ... on the short path; the first that needs the long path, or count_.
  // A function of its own, so that the compiler gives the loop its registers, not those
  // left over by the paths around it.
  template <bool hardSpaces>
  [[gnu::noinline]] size_t LayOutShort(size_t k) {
    // Read by the number of the token in the run, which also numbers its place and gap and,
    // added to from, its line start: no pointer's difference to turn into a number.
    const char* const text = text_;
    const Token* const tokens = tokens_;
    const Place* const places = places_;
    Gap* const gaps = gaps_;
    const size_t count = count_;
    const Separators& separators = separators_;
    Layout::Carried carried = carried_;
    for (; k != count; ++k) {
      const uint32_t placed = std::bit_cast<uint32_t>(places[k]);
      const Token& token = tokens[k];
      // A token over lines leaves its line unmeasured: few do, and they take the long path,
      // so that the loop only clears that mark at a line start.
      if ((placed & kVerbatimPlaceBit) != 0 || token.spansLines) break;
      Listing listed = 0;
      if (token.kind == TokenKind::Symbol && !ListingOf(text, token, placed, separators, listed)) break;
      const uint32_t blanks = token.begin - carried.end;
      uint32_t spaces = blanks;
      // Most tokens follow the one before with no whitespace or one blank between: the
      // compiler is told so, and lays their path out straight.
      if ((placed & kStartsLinePlaceBit) == 0 && (blanks == 0 || (blanks == 1 && text[carried.end] == ' '))) [[likely]] {
        if ((carried.listed | listed) != 0 && !Spaced<hardSpaces>(k, carried, listed, blanks, spaces)) break;
      } else {
        const int breaks = BreaksOfGap(text, carried.end, token.begin);
        if (breaks > 0 || (placed & kStartsLinePlaceBit) != 0) {
          StartLine(k, carried, static_cast<uint32_t>(std::max(breaks, 1)), placed, token.begin);
          carried.end = token.end;
          carried.listed = listed;
          continue;
        }
        if (blanks > UINT16_MAX) break;  // more blanks than a gap holds
        if ((carried.listed | listed) != 0 && !Spaced<hardSpaces>(k, carried, listed, blanks, spaces)) break;
      }
      carried.end = token.end;
      carried.listed = listed;
      gaps[k] = std::bit_cast<Gap>(GapBits(spaces, 0, placed));
    }
    carried_ = carried;
    return k;
  }

  // The line break of breaks before token k, placed so, which begins at begin, and its
  // indentation.
  void StartLine(size_t k, Layout::Carried& carried, uint32_t breaks, uint32_t placed, uint32_t begin) {
    const uint32_t indent = static_cast<uint32_t>(std::max(0, Level(placed) * settings_.tabSize)) & 0xFFFF;
    gaps_[k] = std::bit_cast<Gap>(GapBits(indent, breaks, placed));
    *started_++ = Layout::LineStart{from_ + k, carried.LineBytes()};
    carried.adjust = indent - size_t{begin};
    carried.unmeasured = false;
  }

  // The spacing in the separators list of a symbol placed so: into listed, which holds 0.
  // False for a symbol of more than two bytes, which takes the long path.
  static bool ListingOf(const char* text, const Token& token, uint32_t placed, const Separators& separators,
                        Listing& listed) {
    if ((placed & kUnlistedPlaceBit) != 0) return true;
    const uint32_t size = token.end - token.begin;
    if (size > 2) return false;
    listed = size == 1 ? separators.ListingOfSingle(text[token.begin])
                       : separators.ListingOfPair(text[token.begin], text[token.begin + 1]);
    return true;
  }

  // The spaces between the token before, as carried, and token k, listed with listed, on
  // one line where the input had blanks, when one of them is listed: into spaces, which
  // holds blanks, counted in the line's bytes. False where the long path must decide.
  template <bool hardSpaces>
  bool Spaced(size_t k, Layout::Carried& carried, Listing listed, uint32_t blanks, uint32_t& spaces) const {
    const auto wanted = static_cast<uint32_t>(Wanted(carried.listed, listed));
    const uint32_t spaced = hardSpaces ? wanted : std::max(blanks, wanted);
    // Under hard spacing, no space where there was one may join the two tokens.
    // (The token before the run is looked at on the long path.)
    if (hardSpaces && spaced == 0 && blanks > 0 && (k == 0 || MayJoin(text_, tokens_[k - 1], tokens_[k]))) {
      return false;
    }
    carried.adjust += size_t{spaced} - blanks;
    spaces = spaced;
    return true;
  }

  // Tokens k, k + 1, ... that pass through as they stand, as the tokens of an asm body do,
  // up to the first that does not, or count_; token k must be one, and not the text's
  // first. Their gaps keep the input's whitespace and their lines go unmeasured, so that
  // only whether a gap holds a line end is looked at, and only the last token's spacing in
  // the separators list, which is all that the token after them needs.
  size_t LayOutVerbatim(size_t k) {
    const char* const text = text_;
    Layout::Carried carried = carried_;
    Layout::LineStart* started = started_;
    for (; k != count_; ++k) {
      const uint32_t placed = std::bit_cast<uint32_t>(places_[k]);
      if ((placed & kVerbatimPlaceBit) == 0) break;
      const Token& token = tokens_[k];
      if (HasLineEnd(text + carried.end, token.begin - carried.end)) {
        *started++ = Layout::LineStart{from_ + k, carried.LineBytes()};
      }
      carried.unmeasured = true;  // and so the line's bytes need no adjusting
      carried.end = token.end;
      gaps_[k] = std::bit_cast<Gap>(kVerbatimBit | ((placed << 5) & (kExactBit | kKeepSpellingBit)));
    }
    carried.listed = ListingAt(k - 1);
    carried_ = carried;
    started_ = started;
    return k;
  }

  // The spacing of token k in the separators list.
  Listing ListingAt(size_t k) const {
    const Token& token = tokens_[k];
    if (token.kind != TokenKind::Symbol || places_[k].unlisted) return 0;
    return separators_.ListingOfSymbol(Text(token.begin, token.end));
  }

  // Token k on the long path, which takes any token.
  [[gnu::noinline]] void LayOutAny(size_t k) {
    const Token& token = tokens_[k];
    const Place& place = places_[k];
    const size_t i = from_ + k;
    const Listing listed = ListingAt(k);
    const uint32_t blanks = token.begin - carried_.end;
    bool startsLine = true;
    Gap gap;
    if (place.verbatim) {
      gap.verbatim = true;
      startsLine = i == 0 || Text(carried_.end, token.begin).find_first_of("\r\n") != std::string_view::npos;
    } else if (i == 0) {
      gap.spaces = Indent(place);  // the whitespace before the first token goes
    } else {
      const int breaks = BreaksUpToTwo(text_ + carried_.end, blanks);
      startsLine = breaks > 0 || place.startsLine;
      if (startsLine) {
        gap.newlines = static_cast<uint8_t>(std::max(breaks, 1));
        gap.spaces = Indent(place);
      } else {
        gap.spaces = static_cast<uint16_t>(std::min<size_t>(Between(i, blanks, listed), UINT16_MAX));
      }
    }
    gap.exact = place.exact;
    gap.keepSpelling = place.keepSpelling;
    if (startsLine) {
      *started_++ = Layout::LineStart{i, carried_.LineBytes()};
      carried_.adjust = size_t{gap.spaces} - token.begin;
      carried_.unmeasured = false;
    } else {
      carried_.adjust += size_t{gap.spaces} - blanks;
    }
    carried_.unmeasured |= gap.verbatim || token.spansLines;
    carried_.end = token.end;
    carried_.listed = listed;
    gaps_[k] = gap;
  }

  std::string_view Text(uint32_t begin, uint32_t end) const { return std::string_view(text_ + begin, end - begin); }
  uint16_t Indent(const Place& place) const {
    return static_cast<uint16_t>(std::max(0, place.level * settings_.tabSize));
  }

  // The blanks between token i - 1 and token i on one line, listed with carried_.listed and
  // listed; the input had blanks of them.
  size_t Between(size_t i, size_t blanks, Listing listed) const {
    if ((carried_.listed | listed) == 0) return blanks;
    const size_t wanted = Wanted(carried_.listed, listed);
    const size_t spaces = settings_.hardSpaces ? wanted : std::max(blanks, wanted);
    if (spaces == 0 && blanks > 0 && MayJoin(text_, window_[i - 1], window_[i]) &&
        WouldJoin(window_.Text(i - 1), window_.Text(i))) {
      return 1;
    }
    return spaces;
  }

  const TokenWindow& window_;
  const char* text_;
  const Token* tokens_;
  const Place* places_;
  Gap* gaps_;
  size_t from_;
  size_t count_;
  const Separators& separators_;  // an empty list holds no symbol: all are read as unlisted
  const LayoutSettings& settings_;
  Layout::Carried carried_;
  Layout::LineStart* started_;
};

}  // namespace

std::span<const Layout::LineStart> Layout::LayOut(size_t from, size_t end) {
  if (from >= end) return {};
  const size_t count = end - from;
  lineStarts_.Reserve(count);
  GapRun run(tokens_, from, count, tokens_.GapsFrom(from), separators_, settings_, carried_, lineStarts_.data());
  run.LayOutAll();
  carried_ = run.carried();
  return std::span<const LineStart>(lineStarts_.data(), run.started());
}

}  // namespace kolvex::modern
