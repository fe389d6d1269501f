// The words of Object Pascal that the modern engine tells apart: the reserved words (which
// the writer puts in lowercase when the words list does not spell them) and the words that
// only steer the structure where they stand (directives, visibility, unit parts).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/bytes.h"

namespace kolvex::modern {

enum class Kw : uint8_t {
  None,
  // reserved words
  And, Array, As, Asm, Begin, Bitpacked, Case, Class, Const, Constructor, Destructor, Dispinterface, Div, Do,
  Downto, Else, End, Except, Exports, File, Finalization, Finally, For, Function, Generic, Goto, If,
  Implementation, In, Inherited, Initialization, Inline, Interface, Is, Label, Library, Mod, Nil, Not, Object,
  Of, Operator, Or, Packed, Procedure, Program, Property, Raise, Record, Repeat, Resourcestring, Set, Shl, Shr,
  Specialize, String, Then, Threadvar, To, Try, Type, Unit, Until, Uses, Var, While, With, Xor,
  // words that mean something only in their place
  Objcclass, Objcprotocol, Objccategory, Helper, Private, Protected, Public, Published, Strict, Automated,
  Otherwise, Forward, External, Package, Requires, Contains, Abstract, Sealed, On, Name, Default, Directive,
};

namespace keyword_table {

constexpr size_t kLongest = 16;  // sysv_abi_default

// Eight bytes of a word as one number, its first byte lowest on a machine of either byte
// order, as the table's names are built.
inline uint64_t LoadLittle8(const char* p) {
  const uint64_t x = Load8(p);
  return std::endian::native == std::endian::little ? x : __builtin_bswap64(x);
}

// The masks of a word's first and second eight bytes for each length: they leave out the
// case bit (0x20) of its bytes and every byte past it. A word holds letters, digits and _
// alone, of which only the letters differ in that bit between their cases, and none is 0
// once masked: a word is a name when its bytes so masked are the name's, and its length
// is then the name's too.
struct Masks {
  uint64_t low[kLongest + 1] = {};
  uint64_t high[kLongest + 1] = {};
  constexpr Masks() {
    constexpr uint64_t kCase = 0xDFDFDFDFDFDFDFDFu;
    for (size_t n = 1; n <= kLongest; ++n) {
      low[n] = n >= 8 ? kCase : kCase >> (8 * (8 - n));
      high[n] = n <= 8 ? 0 : kCase >> (8 * (16 - n));
    }
  }
};
inline constexpr Masks kMasks;

// A name of the table: its bytes masked as a word's of its length.
struct Name {
  uint64_t low = 0;   // 0: no name, which no word is
  uint64_t high = 0;
  Kw kw = Kw::None;
};

// The names in slots, one name or none in each: a word's slot is told by its first eight
// bytes, masked, and its length, under a multiplier chosen so that no two names share a
// slot. A slot holds the index of its name, 0 for none: names[0] is no name.
constexpr int kSlotBits = 11;
constexpr size_t kMostNames = 160;
struct Table {
  uint64_t multiplier = 0;
  uint8_t slotNames[size_t{1} << kSlotBits] = {};
  Name names[kMostNames] = {};
};
extern const Table kTable;

// The slot of a word of n bytes whose first eight bytes, masked, are low.
constexpr size_t SlotOf(uint64_t low, size_t n, uint64_t multiplier) {
  return static_cast<size_t>(((low + n) * multiplier) >> (64 - kSlotBits));
}

// The keyword of a word of n bytes, one to kLongest, with sixteen bytes that may be read
// from its start (the bytes past the word count for nothing): one slot looked at, its name
// compared eight bytes at a time.
inline Kw KeywordIn(const char* word, size_t n) {
  const uint64_t low = LoadLittle8(word) & kMasks.low[n];
  const Name& name = kTable.names[kTable.slotNames[SlotOf(low, n, kTable.multiplier)]];
  if (low != name.low) return Kw::None;
  const uint64_t high = LoadLittle8(word + 8) & kMasks.high[n];
  return high == name.high ? name.kw : Kw::None;
}

// KeywordOf for a word of one to kLongest bytes that may end the text it is read from.
Kw KeywordInCopy(std::string_view word);

}  // namespace keyword_table

// The keyword a word (letters, digits and _, as the lexer cuts it) is, compared without
// regard to ASCII case, or Kw::None.
inline Kw KeywordOf(std::string_view word) {
  if (word.empty() || word.size() > keyword_table::kLongest) return Kw::None;
  return keyword_table::KeywordInCopy(word);
}

// The same for a word the lexer has just cut, with the end of its text: where sixteen
// bytes lie from the word's start, they are read where they stand.
inline Kw KeywordOfWord(const char* word, size_t n, const char* textEnd) {
  if (n > keyword_table::kLongest) return Kw::None;
  if (textEnd - word < static_cast<ptrdiff_t>(keyword_table::kLongest)) {
    return keyword_table::KeywordInCopy(std::string_view(word, n));
  }
  return keyword_table::KeywordIn(word, n);
}

// Whether the keyword is one of the reserved words.
bool IsReserved(Kw kw);

// Whether text is lower (lowercase ASCII) without regard to ASCII case.
inline bool IsLowercaseOf(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[k]) return false;
  }
  return true;
}

}  // namespace kolvex::modern
