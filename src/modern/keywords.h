// The words of Object Pascal that the modern engine tells apart: the reserved words (which
// the writer puts in lowercase when the words list does not spell them) and the words that
// only steer the structure where they stand (directives, visibility, unit parts).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// For each length of word and first letter (its low five bits), the last letters (theirs)
// that some keyword of that length and first letter has, as bits: most words of a text are
// no keyword, and most of those are told so here, where the lexer's tokens are read, by one
// look and without a call.
extern const std::array<std::array<uint32_t, 32>, kLongest + 1> kLastLetters;

// KeywordOf for a word that passed that (so of two to kLongest letters).
Kw Find(std::string_view word);

}  // namespace keyword_table

// The keyword a word (letters, digits and _, as the lexer cuts it) is, compared without
// regard to ASCII case, or Kw::None.
inline Kw KeywordOf(std::string_view word) {
  using namespace keyword_table;
  if (word.size() > kLongest) return Kw::None;
  const uint32_t lasts = kLastLetters[word.size()][word.front() & 31];  // a word is never empty
  if ((lasts >> (word.back() & 31) & 1) == 0) return Kw::None;
  return Find(word);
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
