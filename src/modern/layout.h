// The third stage of the modern engine: the whitespace before every token. A token that
// starts a line gets a line break and its level's indentation: where the structure puts a
// line start, and wherever the input had a line break (a run of blank lines becomes one).
// Between tokens on one line the separators list decides, as in the classic engine: under
// soft spacing the input's blanks stay and the missing ones are added; under hard spacing
// a listed symbol gets exactly the spaces of its entry. Two tokens are never put together
// where they would read as one. Verbatim tokens keep the whitespace they had.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modern/lexer.h"
#include "modern/structure.h"

namespace kolvex::modern {

// The whitespace before one token, and the rest of its place that the writer needs, so
// that the places need not be kept while the text is written. Four bytes, one for every
// token of the text.
struct Gap {
  uint16_t spaces = 0;   // after the line breaks: the indentation, or the blanks between tokens
  uint8_t newlines = 0;  // 0: on the line of the token before; 2: one blank line between
  bool verbatim : 1 = false;      // the token and the input's whitespace before it as they stand
  bool exact : 1 = false;         // Place::exact
  bool keepSpelling : 1 = false;  // Place::keepSpelling
};
static_assert(sizeof(Gap) == 4);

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
  Listed single_[256];
  std::vector<Pair> pairs_;
  std::unordered_map<std::string, Spacing, Hash, std::equal_to<>> longer_;
};

struct LayoutSettings {
  int tabSize = 2;
  bool hardSpaces = false;
};

std::vector<Gap> LayOut(std::string_view text, const std::vector<Token>& tokens, const std::vector<Place>& places,
                        const Separators& separators, const LayoutSettings& settings);

}  // namespace kolvex::modern
