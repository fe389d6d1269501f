// The last stage of the modern engine: the text, from the tokens, their gaps and the words
// list. A name where it is declared (Place::keepSpelling) is written as it stands. Any
// other word gets the spelling of the words list; a word that the list does not hold keeps
// the spelling of its first occurrence in the text, a declaration included, and a reserved
// word that it does not hold is written in lowercase. Comments and directives are written
// as they stand, without blanks at the ends of their lines; strings and verbatim text
// exactly as they stand. Every line ends with the line end given, and no line ends in blanks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "modern/keywords.h"
#include "modern/lexer.h"
#include "modern/token_window.h"

namespace kolvex::modern {

// Words of a text told apart without regard to ASCII case, each with its spelling (of as
// many bytes): an open-addressed table whose slots keep part of each word's hash, so that
// an entry is read only when that part matches. An entry holds the word's first and last
// eight bytes folded, so that a word of up to sixteen bytes, as most are, is compared with
// it without reading its spelling. A word of a text is made of letters, digits and _, which
// the bit 0x20 set in every byte tells apart without regard to case, and from nothing else.
class NoCaseTable {
 public:
  // The spelling held for word (not empty); a word not held is added with spelling (of as
  // many bytes), which it is then given.
  const char* FindOrAdd(const char* word, size_t size, const char* spelling);
  size_t size() const { return count_; }
  size_t SlotCount() const { return slots_.size(); }
  // Takes away the words added after the first n: the table is as it was with those alone.
  void Truncate(size_t n);

 private:
  struct Entry {
    uint64_t head;  // the first eight bytes folded; a shorter word's bytes as ShortChunk reads them
    uint64_t tail;  // the last eight bytes folded, of a word of more than eight; else 0
    const char* spelling;
    uint32_t size;
    uint32_t slot;  // where it stands among the slots
  };
  // A slot: the upper half of an entry's hash and, below it, the entry's index + 1; 0 when
  // free. The lower bits of the hash give the slot.
  static constexpr uint64_t kHashPart = 0xFFFFFFFF00000000u;
  static constexpr size_t kFirstSlots = 256;
  // kLong: a word of more than sixteen bytes may be given (the others hash alike either way).
  template <bool kLong>
  static uint64_t HashOf(const char* word, size_t size, uint64_t head, uint64_t tail);
  template <bool kLong>
  const char* FindOrAddOf(const char* word, size_t size, const char* spelling);
  const char* FindOrAddLong(const char* word, size_t size, const char* spelling);
  // Adds entry once the table has grown, and places it: a call apart from the one that
  // finds, which so keeps few values in registers.
  const char* GrowAndAdd(const Entry& entry, uint64_t hash);
  size_t FreeSlot(uint64_t hash) const;
  std::vector<uint64_t> slots_ = std::vector<uint64_t>(kFirstSlots, 0);
  size_t mask_ = kFirstSlots - 1;  // slots_.size() - 1
  // Room for as many entries as the slots take (half their number), the first count_ held.
  std::vector<Entry> entries_ = std::vector<Entry>(kFirstSlots / 2);
  size_t count_ = 0;
};

// The words list's spellings, the entry that wins for a word first. Made once for all the
// texts of a run and only read then (by several threads at once); it keeps views of the
// entries, which must outlive it. A text's spellings go in a table that holds the list's
// words first, so that a word is looked for once in both: the tables are lent out one for
// a text and taken back with the text's words taken away again, so that one is made for
// each of the texts formatted at the same time, not for every text.
class ListedSpellings {
 public:
  explicit ListedSpellings(const std::vector<std::string>& entries);
  ListedSpellings(const ListedSpellings&) = delete;
  ListedSpellings& operator=(const ListedSpellings&) = delete;
  // A table that holds the list's words, and no other.
  std::unique_ptr<NoCaseTable> Lend() const;
  void TakeBack(std::unique_ptr<NoCaseTable> table) const;

 private:
  // A table grown past this for a text of very many words is not kept for the next.
  static constexpr size_t kMostSlotsKept = size_t{1} << 16;
  NoCaseTable table_;
  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<NoCaseTable>> spare_;
};

// The spellings of one text: the words list's, then the first occurrences. It keeps views,
// not copies: the list and the text whose words it spells must outlive it.
class Spelling {
 public:
  explicit Spelling(const ListedSpellings& listed);
  ~Spelling();
  Spelling(const Spelling&) = delete;
  Spelling& operator=(const Spelling&) = delete;
  // word: a word of the text, which stays its spelling when it is the first occurrence;
  // keyword: KeywordOf(word), which the token window holds for every word.
  std::string_view Spell(std::string_view word, Kw keyword);
  // word where it keeps its spelling (a declared name): as it stands, and the spelling of the
  // occurrences after it when it is the first and the list does not spell it.
  std::string_view Keep(std::string_view word, Kw keyword);

 private:
  friend class Writer;
  static constexpr size_t kKeywords = static_cast<size_t>(Kw::Directive) + 1;
  // Spell's answer, its bytes only: a keyword met before or a word spelt a short while
  // before is found without a call or a hash.
  const char* SpellingOf(const char* word, size_t size, Kw keyword);
  const char* SpellKeyword(const char* word, size_t size, Kw keyword);
  // A word that is no keyword, not among the recent ones; head: HeadOf(word).
  const char* SpellName(const char* word, size_t size, uint64_t head);
  const char* LookUp(const char* word, size_t size, Kw keyword);
  void KeepBy(const char* word, size_t size);

  const ListedSpellings& listed_;
  // The spelling given to each keyword but Kw::Directive (which stands for many words),
  // once it is met: a keyword is one word whatever its case, and so spelt without a hash.
  // Null until then, and for Kw::None and Kw::Directive.
  const char* byKeyword_[kKeywords] = {};
  // The words spelt last that are no keywords, by their first bytes: a word of a text is
  // most often one met a short while before, and is then found without a hash. A word is
  // compared with the numbers of its first and last eight bytes held here, and only a word
  // longer than sixteen bytes with its text.
  struct Recent {
    uint64_t head;  // HeadOf the word
    uint64_t tail;  // its last eight bytes, when it has more than eight
    const char* word;
    const char* spelling;
    uint32_t size;  // 0: no word
  };
  static constexpr size_t kRecent = 256;
  static size_t RecentSlot(uint64_t head, size_t size);
  Recent recent_[kRecent];
  // The words list's words, then those met in the text with the spelling they were given.
  std::unique_ptr<NoCaseTable> known_;
  // The spelling of each reserved word met that the list does not spell, which the text
  // lacks: its lowercase form, by its keyword.
  char lowercase_[kKeywords][keyword_table::kLongest];
};

// The lowercase form, of the ASCII letters only.
std::string AsciiLower(std::string_view text);

// A comment's text as written: line ends as lineEnd, and no blanks before them (nor at the
// end of a // comment).
void AppendComment(std::string& out, std::string_view comment, std::string_view lineEnd);

// The text written and not yet handed on. The writer makes room for a token once and puts
// its bytes in through a pointer: appending to a string piece by piece costs a check of its
// room and a call for every piece, several of them for every token. Room comes with some
// bytes to spare past it, so that a short run of blanks goes in with one copy of fixed size.
class WrittenText {
 public:
  static constexpr size_t kSpare = 32;

  // Room for n bytes (and kSpare more) at the end of the text: where they go.
  char* Room(size_t n) {
    if (capacity_ - size_ < n + kSpare) Grow(n + kSpare);
    return data_.get() + size_;
  }
  // Where bytes may be put up to with kSpare to spare past them, in the room made last;
  // at: the offset of the text to stop at when it is earlier.
  const char* RoomEnd(size_t at) const { return data_.get() + std::min(capacity_ - kSpare, at); }
  // The text now ends at end, in the room made last.
  void EndAt(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }

  // Where the text starts and ends.
  char* Begin() const { return data_.get(); }
  char* End() const { return data_.get() + size_; }
  std::string_view View() const { return std::string_view(data_.get(), size_); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char back() const { return data_[size_ - 1]; }
  void pop_back() { --size_; }
  void append(std::string_view s) {
    char* to = Room(s.size());
    if (!s.empty()) std::memcpy(to, s.data(), s.size());
    size_ += s.size();
  }
  void operator+=(std::string_view s) { append(s); }
  // Takes away the first n bytes.
  void EraseFront(size_t n);
  void clear() { size_ = 0; }

 private:
  void Grow(size_t n);
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Takes the written text in pieces, in order; each but the last ends just after an LF.
using TextPieces = std::function<void(std::string_view piece)>;

// The text written a token at a time, in order, and handed on a piece at a time, so that
// it is never kept whole.
class Writer {
 public:
  // The spelling and the text of the window's tokens must outlive the writer.
  Writer(TokenWindow& tokens, Spelling& spelling, std::string_view lineEnd, TextPieces handOn);
  // Tokens begin .. end - 1, after token begin - 1, with their gaps laid out and their
  // line broken; token begin - 1 must still be held.
  void Write(size_t begin, size_t end);
  // After the last token: the end of the text, and the rest handed on.
  void Finish();

 private:
  // The text is handed on once this much is written.
  static constexpr size_t kPieceSize = 64 * 1024;

  // The blanks of a gap between tokens go in with one copy of fixed size, of kMostBlanks
  // (the blanks that the room to spare holds):
  // a gap with any of the bits of kMoreBlanks is put apart. With its line breaks, a gap
  // put at once takes up to kMostGap bytes.
  static constexpr size_t kMostBlanks = WrittenText::kSpare;
  static constexpr uint16_t kMoreBlanks = static_cast<uint16_t>(~(kMostBlanks - 1));
  static constexpr size_t kLineEndBytes = 16;
  static constexpr size_t kMostGap = kLineEndBytes + kMostBlanks;

  // The tokens of a write, from the first on.
  struct Run {
    const Token* tokens;
    const Gap* gaps;
    const Kw* keywords;
    size_t count;
  };
  template <bool checked>
  size_t PutPlain(const Run& run, size_t k, char*& to);
  // The written text ends at to; token i, which is a comment, passes through or has a gap
  // too large to be put at once, goes after it, once the lines written are handed on if a
  // piece is full. Where the text ends then.
  char* WriteApart(char* to, size_t i);
  // The bytes that a token is written in: a word's spelling has as many as the word.
  const char* Spelt(const Token& t, bool keepsSpelling, Kw keyword);
  const char* SpeltWord(const char* word, size_t size, bool keepsSpelling, Kw keyword);
  void WriteComment(const Token& t, const Gap& gap);
  // Token i and the whitespace before it as they stand, apart from the line ends.
  void WriteVerbatim(size_t i);
  // Whitespace of the input with its line ends as lineEnd_; trimmed: without the blanks
  // before them.
  void PutWhitespace(std::string_view whitespace, bool trimmed);
  // The room for n bytes of the input with their line ends as lineEnd_: each byte gives at
  // most one.
  size_t RoomWithLineEnds(size_t n) const { return n * std::max<size_t>(1, lineEnd_.size()); }
  // Text with its line ends (CR LF, CR, LF) as lineEnd_, at to, in room made for
  // RoomWithLineEnds(text.size()) bytes; trimmed: without the blanks before them. Where it
  // ends.
  char* PutWithLineEnds(char* to, std::string_view text, bool trimmed) const;
  // n bytes of the text from `from` at to, with fifteen bytes to spare past them: where they
  // end.
  char* PutRun(char* to, const char* from, size_t n) const;
  // The written text ends at to: the lines written are handed on if a piece is full, and
  // room is made for n bytes; where they go.
  char* MakeRoom(char* to, size_t n);
  void HandOnIfFull();
  // The line breaks and blanks of gap, at to: where they end.
  char* PutGap(char* to, Gap gap) const;

  TokenWindow& tokens_;
  std::string_view text_;
  Spelling& spelling_;
  std::string_view lineEnd_;
  TextPieces handOn_;
  // The line end over and over: the line breaks of a gap (at most two) go in with one copy
  // of fixed size.
  char lineEnds_[kLineEndBytes] = {};
  size_t lineEndsHeld_ = 0;  // the bytes of the whole line ends in lineEnds_
  uint32_t apartGaps_ = 0;   // the bits of a gap (as a number) that put its token apart
  WrittenText out_;       // written, not yet handed on
  size_t handOnAt_ = kPieceSize;
  size_t last_ = 0;  // the token written last
  bool wrote_ = false;
};

}  // namespace kolvex::modern
