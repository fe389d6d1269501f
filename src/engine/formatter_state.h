// The state that the formatting engine carries from one line to the next, the block
// stack, the constant character sets and keyword lists by which it reads Pascal text, and
// the small scanning operations that its steps share.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "util/counted_string.h"

namespace kolvex {

// ---- Character sets ------------------------------------------------------------------

// A set of byte values.
class CharSet {
 public:
  constexpr explicit CharSet(std::string_view members) {
    for (char c : members) members_[static_cast<uint8_t>(c)] = true;
  }
  constexpr bool Contains(uint8_t c) const { return members_[c]; }

 private:
  std::array<bool, 256> members_{};
};

// A word ends before any of these: tab, space and ' ( ) * + , - . / : ; < = > [ ] ^ { }
inline constexpr CharSet delimiterChars{"\t '()*+,-./:;<=>[]^{}"};
// A word starts with a letter A-Z, a-z or the underscore; every other character, digits
// and the accented letters included, is handled as a symbol.
inline constexpr CharSet wordStartChars{"ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"};
// The symbols that the line formatter does more with than space them: the end of a
// statement, a routine heading's parentheses, comments and strings. A blank comes out as one
// space whatever the lists hold: the separators list is searched by texts without spaces, so
// neither the blank nor a pair that begins with it is found, and a space is never spaced.
inline constexpr CharSet symbolsWithRules{";(){'"};

// ---- Keyword lists -------------------------------------------------------------------

// A constant list of lowercase words; a word's position in it counts from 1. It knows the
// lengths and the first letters of its words, so that KeywordIndex turns most words away
// without comparing.
class KeywordList {
 public:
  KeywordList(std::initializer_list<CountedString> words) : words_(words) {
    for (const CountedString& word : words_) {
      lengths_.set(word.Length());
      firstBytes_.set(word.First());
    }
  }
  std::size_t size() const { return words_.size(); }
  const CountedString& operator[](std::size_t i) const { return words_[i]; }
  bool MayHold(std::string_view word) const {
    return !word.empty() && word.size() < lengths_.size() && lengths_[word.size()] &&
           firstBytes_[static_cast<uint8_t>(word[0])];
  }

 private:
  std::vector<CountedString> words_;
  std::bitset<256> lengths_;
  std::bitset<256> firstBytes_;
};

// case asm begin record object repeat | end until | then else do | uses const var type
extern const KeywordList blockKeywords;
// The words that open a block or a statement that a continuation level belongs to.
extern const KeywordList blockStartWords;
// The words that begin a routine heading.
extern const KeywordList routineWords;
// The words that close an open declaration section while no block is open.
extern const KeywordList sectionEndWords;
// After a semicolon, one of these keeps the rest of the line on the same line.
extern const KeywordList directiveWords;

// The position (from 1) of the entry equal to word byte for byte, case included; 0 when
// there is none.
uint8_t KeywordIndex(std::string_view word, const KeywordList& list);

// What the keyword lists say of a word that the line formatter meets, found by one lookup
// in place of one per list: its position in blockKeywords (0 for none), and whether
// routineWords and sectionEndWords hold it.
struct KeywordRoles {
  uint8_t blockKeyword = 0;
  bool routine = false;
  bool sectionEnd = false;
};
KeywordRoles RolesOf(std::string_view key);

// ---- Scanning ------------------------------------------------------------------------
//
// The text still to be read of a line is always the end part of it, so these work on
// views: moving on through a line copies nothing.

// The text without its leading spaces and tabs; blanks alone give the empty text.
std::string_view TrimLeadingBlanks(std::string_view text);
// Whether the text is empty or holds only spaces and tabs.
bool IsBlank(std::string_view text);
// Takes the longest run of characters outside delimiterChars off the front of text and
// returns it; text keeps what follows. A text that begins with a delimiter gives the empty
// word and stays as it was.
inline std::string_view TakeWord(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && !delimiterChars.Contains(static_cast<uint8_t>(text[length]))) ++length;
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}
// The word in lowercase, the key by which the lists and keyword lists know it.
inline CountedString LowerCaseWord(std::string_view word) { return CountedString::Mapped(word, LowerCaseChar); }

// Each byte's lowercase form, or -1 for the delimiters, which end a word.
inline constexpr std::array<int16_t, 256> wordKeyBytes = [] {
  std::array<int16_t, 256> bytes{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    bytes[byte] = delimiterChars.Contains(byte) ? int16_t{-1} : int16_t{LowerCaseChar(byte)};
  }
  return bytes;
}();

// TakeWord, and LowerCaseWord of the word taken into key, in one pass over its bytes.
inline std::string_view TakeWord(std::string_view& text, CountedString& key) {
  const std::size_t length = key.AssignWhile(text, [](uint8_t c) { return wordKeyBytes[c]; });
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}

// ---- Block stack ---------------------------------------------------------------------

// One open block: the keyword that opened it, in lowercase, and the continuation levels
// that were pending when it opened (closing the block takes them off again). A case that
// opens inside a record, or inside another variant part, is a record's variant part: it
// has no end of its own, and the record's end closes it with the record.
struct BlockEntry {
  CountedString keyword;
  uint8_t savedPendingIndent = 0;
  bool variantPart = false;
};

// The open blocks, last opened on top. Only the top entry is ever taken off.
struct BlockStack {
  std::vector<BlockEntry> entries;
};

// Thrown inside the engine when an end or until finds no open block, after the report;
// FormatLine catches it and its result says that the run ends there and the line being
// formatted is not written.
struct UnbalancedEndStop {};

void InitBlockStack(BlockStack& stack);
bool IsBlockStackEmpty(const BlockStack& stack);
// The entry on top, or none on an empty stack: a case looks at it to know whether it opens
// a variant part.
const BlockEntry* TopBlock(const BlockStack& stack);
void PushBlock(BlockStack& stack, const BlockEntry& entry);
// Takes the top entry off and gives it back. On an empty stack reportUnbalancedEnd (when
// set) is called, then UnbalancedEndStop ends the line.
BlockEntry PopBlock(BlockStack& stack, const std::function<void()>& reportUnbalancedEnd);
void FreeBlockStack(BlockStack& stack);

// ---- Formatter state -----------------------------------------------------------------

struct FormatterState {
  // Text pushed back to become the next line; setting it ends the line being formatted.
  // FormatLine hands it out in its result and leaves this empty: the next line is the
  // caller's.
  CountedString pendingLine;
  BlockStack blockStack;
  // A string is open at the end of the line: the next line begins inside it.
  bool inString = false;
  // 0 no comment open, 1 a brace comment, 2 a paren-star comment.
  uint8_t commentState = 0;
  // A declaration section (uses, const, var, type) is open; its level is in indentLevel.
  bool sectionOpen = false;
  // The levels of the next line: one per open block plus the continuation levels folded
  // into it, and one for an open section. Wider than a byte, so that a nesting deeper
  // than 127 levels never turns negative; the indentation it gives is kept to 255 spaces.
  int32_t indentLevel = 0;
  // Continuation levels added on top of indentLevel (after then, else, do).
  uint8_t pendingIndent = 0;
  // The word implementation was met with no block open: the text is the body of a unit,
  // whose final end. has no block of its own to close. Set once, kept for the whole run.
  bool unitBody = false;
  // -1 no routine heading followed; 0 in a heading outside its parentheses; n > 0 inside
  // n of them. A signed byte: a ")" outside a heading takes it below -1 (and on past -128
  // round to 127) until a semicolon sets -1 again.
  int8_t headerParenDepth = -1;
  // The line being formatted, or the text pushed back from it, needed more than 255
  // bytes, so some of it was dropped. Cleared when a line begins; the line loop refuses
  // to write such a line.
  bool lineOverflowed = false;
};

// indentLevel equals the sum over the block stack of 1 + savedPendingIndent, plus 1 while a
// section is open. Every step of the engine keeps this; tests check it after every line.
bool FormatterInvariantHolds(const FormatterState& state);

}  // namespace kolvex
