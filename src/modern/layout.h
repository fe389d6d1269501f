// The third stage of the modern engine: the whitespace before every token. A token that
// starts a line gets a line break and its level's indentation: where the structure puts a
// line start, and wherever the input had a line break (a run of blank lines becomes one).
// Between tokens on one line the separators list decides, as in the classic engine: under
// soft spacing the input's blanks stay and the missing ones are added; under hard spacing
// a listed symbol gets exactly the spaces of its entry. Two tokens are never put together
// where they would read as one. Verbatim tokens keep the whitespace they had.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Whether the list holds no entry, as it does unless one is given: then no symbol is
  // looked up at all.
  bool empty() const { return empty_; }
  // Asked for nearly every symbol of a text: a symbol of one character is answered here.
  const Spacing* Find(std::string_view symbol) const {
    if (symbol.size() != 1) return FindLonger(symbol);
    const Listed& entry = single_[static_cast<unsigned char>(symbol[0])];
    return entry.listed ? &entry.spacing : nullptr;
  }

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
  std::vector<Pair> pairs_;
  std::unordered_map<std::string, Spacing, Hash, std::equal_to<>> longer_;
};

struct LayoutSettings {
  int tabSize = 2;
  bool hardSpaces = false;
};

// The gaps one token at a time, in order: token i's once its place is settled.
class Layout {
 public:
  Layout(TokenWindow& tokens, const Separators& separators, const LayoutSettings& settings)
      : tokens_(tokens), separators_(separators), settings_(settings) {}
  // Gives token i its gap; token i - 1 must still be held. Whether token i starts a line of
  // the written text (as StartsLine tells), which the pipeline asks of every token.
  bool LayOut(size_t i);

  // The bytes of a line as laid out: its indentation, its tokens and the blanks between
  // them (the line breaks not counted). A line that fits so fits in characters too, and
  // the line breaking need not look at it. EndedLine: the line that token i ended when
  // LayOut(i) told that it starts the next; OpenLine: the line of the token laid out last.
  // kUnmeasured when a token of the line spans lines or passes through as it stands.
  static constexpr size_t kUnmeasured = SIZE_MAX;
  size_t EndedLineBytes() const { return endedLine_; }
  size_t OpenLineBytes() const { return openLine_; }

 private:
  std::string_view Text(size_t i) const { return tokens_.Text(i); }
  uint16_t Indent(size_t i) const;
  bool IsLineComment(size_t i) const;
  Gap GapBefore(size_t i, const Separators::Spacing* after, const Separators::Spacing* before) const;
  const Separators::Spacing* Listed(size_t i) const;
  size_t Between(size_t a, size_t b, size_t blanks, const Separators::Spacing* after,
                 const Separators::Spacing* before) const;
  bool WouldJoin(size_t a, size_t b) const;
  void Measure(size_t i, const Gap& gap, bool startsLine);

  TokenWindow& tokens_;
  const Separators& separators_;
  LayoutSettings settings_;
  // The spacing of each symbol is looked up once, for the gaps on both sides of it.
  const Separators::Spacing* listedBefore_ = nullptr;  // of the token before the next
  size_t openLine_ = 0;
  size_t endedLine_ = 0;
};

}  // namespace kolvex::modern
