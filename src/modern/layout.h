// The third stage of the modern engine: the whitespace before every token. A token that
// starts a line gets a line break and its level's indentation: where the structure puts a
// line start, and wherever the input had a line break (a run of blank lines becomes one).
// Between tokens on one line the separators list decides, as in the classic engine: under
// soft spacing the input's blanks stay and the missing ones are added; under hard spacing
// a listed symbol gets exactly the spaces of its entry. Two tokens are never put together
// where they would read as one. Verbatim tokens keep the whitespace they had.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modern/lexer.h"
#include "modern/token_window.h"

namespace kolvex::modern {

// The separators list: each entry is a symbol with the spaces that belong around it
// ("_:=_" in the file, " := " here). Of two entries for the same symbol the first counts.
// Made once for all the texts of a run and only read then (by several threads at once).
class Separators {
 public:
  struct Spacing {
    int before = 0;
    int after = 0;
  };
  Separators() = default;
  explicit Separators(const std::vector<std::string>& entries);
  // Whether the list holds no entry, as it does unless one is given.
  bool empty() const { return empty_; }
  // Asked for nearly every symbol of a text, all of one character or two: those are
  // answered here, without a call.
  const Spacing* Find(std::string_view symbol) const {
    if (symbol.size() == 1) return FindSingle(symbol[0]);
    if (symbol.size() == 2) return FindPair(symbol[0], symbol[1]);
    return FindLonger(symbol);
  }
  const Spacing* FindSingle(char symbol) const {
    const Listed& entry = single_[static_cast<unsigned char>(symbol)];
    return entry.listed ? &entry.spacing : nullptr;
  }
  const Spacing* FindPair(char first, char second) const {
    for (const Pair& pair : pairs_) {
      if (pair.first == first && pair.second == second) return &pair.spacing;
    }
    return nullptr;
  }

  // A symbol's spacing as one number, which the layout carries from a token to the next in
  // a register and reads without a test of whether the symbol is listed: 0 for a symbol
  // that the list does not hold, else kListed with the spaces after the symbol from bit 32
  // and those before it in the low bits.
  using Listing = uint64_t;
  static constexpr Listing kListed = Listing{1} << 63;
  // The spaces are held up to the most that a gap holds, which are as many as any more.
  static constexpr Listing ListingOf(const Spacing* spacing) {
    if (spacing == nullptr) return 0;
    return kListed | Listing{Held(spacing->after)} << 32 | Held(spacing->before);
  }
  static constexpr size_t Before(Listing listing) { return listing & 0xFFFFFFFF; }
  static constexpr size_t After(Listing listing) { return (listing >> 32) & 0x7FFFFFFF; }
  static constexpr uint32_t kMostHeld = UINT16_MAX;
  static constexpr uint32_t Held(int spaces) { return std::min(static_cast<uint32_t>(spaces), kMostHeld); }
  // Of a symbol of one character: read from a table, as for nearly every symbol of a text.
  Listing ListingOfSingle(char symbol) const { return singleListings_[static_cast<unsigned char>(symbol)]; }
  Listing ListingOfPair(char first, char second) const { return ListingOf(FindPair(first, second)); }
  Listing ListingOfSymbol(std::string_view symbol) const { return ListingOf(Find(symbol)); }

 private:
  // A symbol of the text is one or two characters: those of one are answered from a table,
  // those of two from a short list, without hashing a view for every token.
  struct Listed {
    bool listed = false;
    Spacing spacing;
  };
  struct Pair {
    char first = 0;
    char second = 0;
    Spacing spacing;
  };
  // Looked up by the symbol's view, without making a string of it.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  const Spacing* FindLonger(std::string_view symbol) const;
  bool empty_ = true;
  Listed single_[256];
  Listing singleListings_[256] = {};  // those of single_
  std::vector<Pair> pairs_;
  std::unordered_map<std::string, Spacing, Hash, std::equal_to<>> longer_;
};

struct LayoutSettings {
  int tabSize = 2;
  bool hardSpaces = false;
};

// The gaps of the tokens in order, a run of them at a time: token i's once its place is
// settled.
class Layout {
 public:
  Layout(TokenWindow& tokens, const Separators& separators, const LayoutSettings& settings)
      : tokens_(tokens), separators_(separators), settings_(settings) {}
  // A token that starts a line of the written text, and the bytes of the line that it ends
  // (see OpenLineBytes).
  struct LineStart {
    size_t token = 0;
    size_t endedBytes = 0;
  };
  // Gives tokens from to end - 1 their gaps, which must be held, as must token from - 1;
  // from must be the token after the last laid out. The tokens of them that start a line,
  // in order: good until the next call.
  std::span<const LineStart> LayOut(size_t from, size_t end);

  // The bytes of a line as laid out: its indentation, its tokens and the blanks between
  // them (the line breaks not counted). A line that fits so fits in characters too, and
  // the line breaking need not look at it. OpenLine: the line of the token laid out last.
  // kUnmeasured when a token of the line spans lines or passes through as it stands.
  static constexpr size_t kUnmeasured = SIZE_MAX;
  size_t OpenLineBytes() const { return carried_.LineBytes(); }

  // What the layout of the next token needs of the tokens before it, carried on from one
  // token to the next rather than read again.
  struct Carried {
    // Where the token before ends. (A // comment needs no mark of its own: the lexer ends it
    // before its line end, so that the gap of the token after it holds a line break.)
    uint32_t end = 0;
    Separators::Listing listed = 0;  // its spacing in the separators list
    // The bytes of the open line, counted without a step for most tokens: they are those
    // of the text from its first token up to end, and adjust, which takes the indentation
    // and every gap laid out to other blanks than the input's. (Counted modulo 2^64.)
    size_t adjust = 0;
    bool unmeasured = false;
    size_t LineBytes() const { return unmeasured ? kUnmeasured : end + adjust; }
  };

 private:
  TokenWindow& tokens_;
  const Separators& separators_;
  LayoutSettings settings_;
  Carried carried_;  // to the token after the last laid out
  // Room for those of a call, made without giving the records a value: a call writes those
  // it hands back.
  Records<LineStart> lineStarts_;
};

}  // namespace kolvex::modern
