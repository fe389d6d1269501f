// The tokens of a text as the stages of the modern engine share them: cut by the lexer as
// a stage first asks for them, each with its keyword, its place (from the structure) and
// its gap (from the layout and the line breaking), and given back once every stage is past
// them. A text of any size is so formatted in the room of the few thousand tokens around
// the point where the stages stand, not of all its tokens.
//
// Tokens are numbered from 0 over the whole text. A stage reads only tokens it has been
// told exist (Has) and that have not been given back (Release).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "modern/keywords.h"
#include "modern/lexer.h"

namespace kolvex::modern {

// What the structure gives a token. Four bytes.
struct Place {
  int16_t level = 0;  // the indentation level of a line that starts with this token
  bool startsLine : 1 = false;     // the conventions put a line break before it
  bool verbatim : 1 = false;       // it and the whitespace before it pass through as they stand
  bool noBreakBefore : 1 = false;  // a line break here would part what belongs together: f(, a.b, x;
  bool unlisted : 1 = false;       // a generic's angle bracket: not spaced by the separators list
  bool exact : 1 = false;          // verbatim to the byte (an ignore region, the text after "end.");
                                   // an asm body only loses the blanks at the ends of its lines
  bool keepSpelling : 1 = false;   // a declared name, a name in an exports list: spelt as written
  // The rest, named so that a place is read whole, as the layout reads it.
  uint8_t unused : 2 = 0;
  uint8_t unusedByte = 0;
};
static_assert(sizeof(Place) == 4);

// The whitespace before a token, and what the writer needs of its place. Four bytes.
struct Gap {
  uint16_t spaces = 0;   // after the line breaks: the indentation, or the blanks between tokens
  uint8_t newlines = 0;  // 0: on the line of the token before; 2: one blank line between
  bool verbatim : 1 = false;      // the token and the input's whitespace before it as they stand
  bool exact : 1 = false;         // Place::exact
  bool keepSpelling : 1 = false;  // Place::keepSpelling
  // The rest of the byte, named so that a gap is stored whole: the bits of a byte left out
  // would be read back from where it goes and kept.
  uint8_t unused : 5 = 0;
};
static_assert(sizeof(Gap) == 4);

// A list of records that grows without giving the records it adds a value: the lexer
// writes every token and keyword as it cuts them, and a list that gave them a value first
// would write each twice.
template <typename T>
class Records {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  Records() = default;
  ~Records() { ::operator delete(data_); }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  size_t size() const { return size_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t k) { return data_[k]; }
  const T& operator[](size_t k) const { return data_[k]; }

  // Makes room for n records in all, so that the list does not grow, nor copy its records,
  // until it holds more.
  void Reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  // Adds n records, their values left to the caller; where they start.
  T* Extend(size_t n) {
    if (n > capacity_ - size_) Grow(size_ + n);
    T* const added = data_ + size_;
    size_ += n;
    return added;
  }
  // Keeps only the first n records.
  void Truncate(size_t n) { size_ = std::min(size_, n); }
  // Drops the first n records.
  void DropFront(size_t n) {
    std::memmove(data_, data_ + n, (size_ - n) * sizeof(T));
    size_ -= n;
  }

 private:
  void Grow(size_t least) {
    const size_t capacity = std::max(2 * capacity_, least);
    T* const data = static_cast<T*>(::operator new(capacity * sizeof(T)));
    if (size_ > 0) std::memcpy(data, data_, size_ * sizeof(T));
    ::operator delete(data_);
    data_ = data;
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class TokenWindow {
 public:
  // No token: what NextCode answers at the end of the text.
  static constexpr size_t kNone = SIZE_MAX;

  // The text must outlive the window. It is read as a source is (see LexSource).
  explicit TokenWindow(std::string_view text);
  ~TokenWindow();
  TokenWindow(const TokenWindow&) = delete;
  TokenWindow& operator=(const TokenWindow&) = delete;

  std::string_view text() const { return text_; }

  // Whether the text has a token i; cuts the tokens up to it when it does.
  bool Has(size_t i) { return i < end_ || Cut(i); }
  // The tokens cut so far, all of the text's once Has has answered false.
  size_t Cut() const { return end_; }
  // Whether token i is held: cut and not given back.
  bool Holds(size_t i) const { return i >= released_ && i < end_; }

  const Token& operator[](size_t i) const { return tokens_[Slot(i)]; }
  Kw KeywordAt(size_t i) const { return keywords_[Slot(i)]; }
  // The keywords from token i on, for a stage that reads a run of the tokens cut at once:
  // they follow each other up to Cut(), as the tokens and their places do.
  const Kw* KeywordsFrom(size_t i) const { return &keywords_[Slot(i)]; }
  Place& PlaceAt(size_t i) { return places_[Slot(i)]; }
  const Place& PlaceAt(size_t i) const { return places_[Slot(i)]; }
  Gap& GapAt(size_t i) { return gaps_[Slot(i)]; }
  const Gap& GapAt(size_t i) const { return gaps_[Slot(i)]; }

  // The lists from token i on, for a stage that runs over many tokens in order: tokens i
  // to Cut() - 1 lie beside it. Good until the window next cuts or gives back tokens.
  const Token* TokensFrom(size_t i) const { return tokens_.data() + Slot(i); }
  const Place* PlacesFrom(size_t i) const { return places_.data() + Slot(i); }
  Gap* GapsFrom(size_t i) { return gaps_.data() + Slot(i); }

  std::string_view Text(size_t i) const {
    const Token& t = tokens_[Slot(i)];
    return std::string_view(text_.data() + t.begin, t.end - t.begin);
  }
  // The whitespace of the text before token i: from the end of token i - 1, which must be held.
  std::string_view WhitespaceBefore(size_t i) const {
    const uint32_t from = i == 0 ? 0 : tokens_[Slot(i - 1)].end;
    return std::string_view(text_.data() + from, tokens_[Slot(i)].begin - from);
  }
  // The first code token after i, or kNone.
  size_t NextCode(size_t i) {
    if (i == kNone) return kNone;
    for (size_t j = i + 1; Has(j); ++j) {
      if (IsCode(tokens_[Slot(j)])) return j;
    }
    return kNone;
  }

  // Gives back the tokens before i: no stage reads them again.
  void Release(size_t i);

 private:
  // Where token i is held in the lists below.
  size_t Slot(size_t i) const {
    assert(Holds(i));
    return i - base_;
  }
  bool Cut(size_t i);

  std::string_view text_;
  TokenReader reader_;
  bool readerDone_ = false;
  // Tokens base_ .. end_ - 1, each list for what a stage asks of them: the lexer cuts its
  // tokens into their own list in place, and a stage that asks for one thing of a token
  // finds the same of the next tokens beside it.
  Records<Token> tokens_;
  Records<Kw> keywords_;
  Records<Place> places_;
  Records<Gap> gaps_;
  size_t base_ = 0;      // the token in slot 0
  size_t released_ = 0;  // the first token not given back
  size_t end_ = 0;
};

}  // namespace kolvex::modern
