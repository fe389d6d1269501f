// The writer: the gaps and tokens in order into one text.
#include "modern/writer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modern/keywords.h"
#include "util/bytes.h"

namespace kolvex::modern {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

namespace {

// The bytes p[0 .. n - 1] of a word shorter than eight bytes (and not empty) in one number,
// read without a byte outside them: a word ends where the text may end.
uint64_t ShortChunk(const char* p, size_t n) {
  if (n >= 4) return Load4(p) | static_cast<uint64_t>(Load4(p + n - 4)) << 32;
  return static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
}

bool SameLongBytes(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (Load8(a + i) != Load8(b + i)) return false;
  }
  return Load8(a + n - 8) == Load8(b + n - 8);
}

// The bit that tells an ASCII letter's cases apart, in every byte: set in a word's bytes,
// it leaves them told apart from each other in no other way than by case.
constexpr uint64_t kFold = 0x2020202020202020u;
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

// Whether the bytes of two words of n bytes (more than sixteen) past their first eight and
// before their last eight are alike apart from case.
bool SameFoldedMiddle(const char* a, const char* b, size_t n) {
  for (size_t i = 8; i + 8 < n; i += 8) {
    if ((Load8(a + i) | kFold) != (Load8(b + i) | kFold)) return false;
  }
  return true;
}

// Whether an entry of the words list is a word a text may hold: letters, digits and _.
// Another one is alike apart from case with none of them.
bool IsWordOfText(std::string_view entry) {
  return !entry.empty() && std::all_of(entry.begin(), entry.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

// The hash is made of the folded bytes that an entry holds, and of those in between for a
// word of more than sixteen: two words alike apart from case hash alike. An entry's hash is
// so made again from its spelling.
template <bool kLong>
inline uint64_t NoCaseTable::HashOf(const char* word, size_t size, uint64_t head, uint64_t tail) {
  uint64_t hash = ((head + size) * kMultiplier ^ tail) * kMultiplier;
  if (kLong) {
    for (size_t i = 8; i + 8 < size; i += 8) hash = (hash ^ (Load8(word + i) | kFold)) * kMultiplier;
  }
  return hash ^ (hash >> 29);
}

// The word is looked for and added in one call, its hash and folded bytes held in
// registers: most words looked for are met the first time. A word of more than sixteen
// bytes, which takes more of them, is looked for in a call of its own.
const char* NoCaseTable::FindOrAdd(const char* word, size_t size, const char* spelling) {
  return size <= 16 ? FindOrAddOf<false>(word, size, spelling) : FindOrAddLong(word, size, spelling);
}

[[gnu::noinline]] const char* NoCaseTable::FindOrAddLong(const char* word, size_t size, const char* spelling) {
  return FindOrAddOf<true>(word, size, spelling);
}

template <bool kLong>
inline const char* NoCaseTable::FindOrAddOf(const char* word, size_t size, const char* spelling) {
  uint64_t head = 0;
  uint64_t tail = 0;
  if (size < 8) {
    head = ShortChunk(word, size) | kFold;
  } else {
    head = Load8(word) | kFold;
    if (size > 8) tail = Load8(word + size - 8) | kFold;
  }
  const uint64_t hash = HashOf<kLong>(word, size, head, tail);
  const uint64_t* const slots = slots_.data();
  size_t k = hash & mask_;
  for (;; k = (k + 1) & mask_) {
    const uint64_t slot = slots[k];
    if (slot == 0) break;
    if (((slot ^ hash) & kHashPart) != 0) continue;
    const Entry& entry = entries_[(slot & ~kHashPart) - 1];
    if (entry.head == head && entry.tail == tail && entry.size == size &&
        (!kLong || SameFoldedMiddle(entry.spelling, word, size))) {
      return entry.spelling;
    }
  }
  // At most half full, so that probes stay short: the room for entries is full.
  if (2 * count_ >= mask_) return GrowAndAdd(Entry{head, tail, spelling, static_cast<uint32_t>(size), 0}, hash);
  Entry& added = entries_[count_++];
  added.head = head;
  added.tail = tail;
  added.spelling = spelling;
  added.size = static_cast<uint32_t>(size);
  added.slot = static_cast<uint32_t>(k);
  slots_[k] = (hash & kHashPart) | count_;
  return spelling;
}

// The entries are placed again in the order they were added, so that those of the words
// list stand where they would alone (Truncate leaves them so).
[[gnu::noinline]] const char* NoCaseTable::GrowAndAdd(const Entry& added, uint64_t hash) {
  slots_.assign(2 * slots_.size(), 0);
  mask_ = slots_.size() - 1;
  entries_.resize(slots_.size() / 2);
  entries_[count_++] = added;
  for (size_t index = 0; index < count_; ++index) {
    Entry& entry = entries_[index];
    const uint64_t entryHash = index + 1 == count_ ? hash : HashOf<true>(entry.spelling, entry.size, entry.head, entry.tail);
    entry.slot = static_cast<uint32_t>(FreeSlot(entryHash));
    slots_[entry.slot] = (entryHash & kHashPart) | (index + 1);
  }
  return added.spelling;
}

size_t NoCaseTable::FreeSlot(uint64_t hash) const {
  size_t k = hash & mask_;
  while (slots_[k] != 0) k = (k + 1) & mask_;
  return k;
}

// Every word added after the first n was placed in a slot free when it came, and so on no
// way to those before it: freeing their slots leaves the table as it was with those alone.
void NoCaseTable::Truncate(size_t n) {
  for (size_t index = n; index < count_; ++index) slots_[entries_[index].slot] = 0;
  count_ = n;
}

ListedSpellings::ListedSpellings(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    if (IsWordOfText(entry)) table_.FindOrAdd(entry.data(), entry.size(), entry.data());
  }
}

std::unique_ptr<NoCaseTable> ListedSpellings::Lend() const {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<NoCaseTable> table = std::move(spare_.back());
      spare_.pop_back();
      return table;
    }
  }
  return std::make_unique<NoCaseTable>(table_);
}

void ListedSpellings::TakeBack(std::unique_ptr<NoCaseTable> table) const {
  if (table->SlotCount() > kMostSlotsKept) return;
  table->Truncate(table_.size());
  const std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(table));
}

namespace {

// A word in one number, for a short word all of its bytes: those below eight bytes as
// ShortChunk gives them, and the first eight of a longer one.
uint64_t HeadOf(const char* p, size_t n) { return n < 8 ? ShortChunk(p, n) : Load8(p); }

}  // namespace

// The recent words start empty, by their sizes: a run makes one for every text, and the
// sizes are set eight in a step.
Spelling::Spelling(const ListedSpellings& listed) : listed_(listed), known_(listed.Lend()) {
#pragma GCC unroll 8
  for (Recent& recent : recent_) recent.size = 0;
}

Spelling::~Spelling() { listed_.TakeBack(std::move(known_)); }

// The slot of a word among the recent ones, from the number that holds its first bytes.
size_t Spelling::RecentSlot(uint64_t head, size_t size) {
  return static_cast<size_t>(((head + size) * kMultiplier) >> 56) & (kRecent - 1);
}

inline const char* Spelling::SpellingOf(const char* word, size_t size, Kw keyword) {
  if (const char* spelt = byKeyword_[static_cast<size_t>(keyword)]) return spelt;
  if (keyword != Kw::None) return SpellKeyword(word, size, keyword);
  const uint64_t head = HeadOf(word, size);
  const Recent& recent = recent_[RecentSlot(head, size)];
  if (recent.size == size && recent.head == head &&
      (size <= 8 || (Load8(word + size - 8) == recent.tail && (size <= 16 || SameLongBytes(recent.word, word, size))))) {
    return recent.spelling;
  }
  return SpellName(word, size, head);
}

const char* Spelling::SpellKeyword(const char* word, size_t size, Kw keyword) {
  const char* spelt = LookUp(word, size, keyword);
  if (keyword != Kw::Directive) byKeyword_[static_cast<size_t>(keyword)] = spelt;
  return spelt;
}

const char* Spelling::SpellName(const char* word, size_t size, uint64_t head) {
  const char* spelt = LookUp(word, size, Kw::None);
  const uint64_t tail = size > 8 ? Load8(word + size - 8) : 0;
  recent_[RecentSlot(head, size)] = Recent{head, tail, word, spelt, static_cast<uint32_t>(size)};
  return spelt;
}

std::string_view Spelling::Spell(std::string_view word, Kw keyword) {
  return std::string_view(SpellingOf(word.data(), word.size(), keyword), word.size());
}

// One look in the table tells a word of the list and one met before; a word found in
// neither is added where the look ended. A reserved word's lowercase form is made before:
// it is made once for a text, and is the same for every word of its keyword.
const char* Spelling::LookUp(const char* word, size_t size, Kw keyword) {
  const char* spelling = word;
  if (IsReserved(keyword)) {  // a reserved word is never longer than the longest keyword
    char* lower = lowercase_[static_cast<size_t>(keyword)];
    for (size_t k = 0; k < size; ++k) {
      lower[k] = word[k] >= 'A' && word[k] <= 'Z' ? static_cast<char>(word[k] - 'A' + 'a') : word[k];
    }
    spelling = lower;
  }
  return known_->FindOrAdd(word, size, spelling);
}

// A keyword with a spelling has been met, and so is known.
std::string_view Spelling::Keep(std::string_view word, Kw keyword) {
  if (byKeyword_[static_cast<size_t>(keyword)] == nullptr) KeepBy(word.data(), word.size());
  return word;
}

void Spelling::KeepBy(const char* word, size_t size) { known_->FindOrAdd(word, size, word); }

namespace {

// Out: a std::string or the WrittenText.
template <typename Out>
bool EndsInBlank(const Out& out) {
  return !out.empty() && (out.back() == ' ' || out.back() == '\t');
}

// The offset of the first CR or LF of text from `from` on, or text.size().
size_t LineEndFrom(std::string_view text, size_t from) {
  const char* const end = text.data() + text.size();
  return static_cast<size_t>(FirstLineEnd(text.data() + from, end) - text.data());
}

// Text with its line ends (CR LF, CR, LF) as lineEnd; trimmed: without blanks before them.
// The runs between line ends go in whole, found eight bytes at a time: comments and
// verbatim text are a large part of many sources.
template <typename Out>
void AppendWithLineEnds(Out& out, std::string_view text, std::string_view lineEnd, bool trimmed = false) {
  size_t start = 0;
  for (size_t i = LineEndFrom(text, 0); i < text.size(); i = LineEndFrom(text, start)) {
    out.append(text.substr(start, i - start));
    while (trimmed && EndsInBlank(out)) out.pop_back();
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += lineEnd;
    start = i + 1;
  }
  out.append(text.substr(start));
}

// Whether a comment is a // comment, told without a call.
bool IsLineComment(std::string_view comment) { return comment.size() >= 2 && comment[0] == '/' && comment[1] == '/'; }

template <typename Out>
void AppendCommentTo(Out& out, std::string_view comment, std::string_view lineEnd) {
  AppendWithLineEnds(out, comment, lineEnd, true);
  if (IsLineComment(comment)) {
    while (EndsInBlank(out)) out.pop_back();
  }
}

}  // namespace

void AppendComment(std::string& out, std::string_view comment, std::string_view lineEnd) {
  AppendCommentTo(out, comment, lineEnd);
}

void WrittenText::Grow(size_t n) {
  const size_t capacity = std::max(2 * capacity_, size_ + n);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void WrittenText::EraseFront(size_t n) {
  std::memmove(data_.get(), data_.get() + n, size_ - n);
  size_ -= n;
}

namespace {

// Hands on the written lines, up to the last LF; the line being written stays, since its
// blanks may still be taken back.
void HandOnLines(WrittenText& out, const TextPieces& handOn) {
  const size_t lastLf = out.View().rfind('\n');
  if (lastLf == std::string_view::npos) return;
  handOn(out.View().substr(0, lastLf + 1));
  out.EraseFront(lastLf + 1);
}

// Blanks enough for a gap between tokens on one line: a longer one is rare.
constexpr char kBlanks[WrittenText::kSpare + 1] = "                                ";

// A token's bytes at to: where they end. Most tokens are short, and copied so without a
// call, with two copies of fixed size that overlap; the room holds spare bytes past them.
[[gnu::always_inline]] inline char* PutShort(char* to, const char* from, size_t n) {
  if (n >= 8) {
    if (n <= 16) {
      const uint64_t head = Load8(from);
      const uint64_t tail = Load8(from + n - 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
    } else {
      std::memcpy(to, from, n);
    }
  } else if (n >= 4) {
    const uint32_t head = Load4(from);
    const uint32_t tail = Load4(from + n - 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n >= 2) {
    uint16_t head, tail;
    std::memcpy(&head, from, 2);
    std::memcpy(&tail, from + n - 2, 2);
    std::memcpy(to, &head, 2);
    std::memcpy(to + n - 2, &tail, 2);
  } else if (n == 1) {
    to[0] = from[0];
  }
  return to + n;
}

// A gap's fields, of the number it is read as once: the bit-fields are laid out from the
// lowest bit up (the constructor asserts it, since std::bit_cast of them is no constant).
constexpr uint32_t kSpacesBits = 0xFFFF;
constexpr uint32_t kNewlinesBits = 0xFF0000;
constexpr int kNewlinesShift = 16;
constexpr uint32_t kVerbatimBit = 1u << 24;
constexpr uint32_t kKeepSpellingBit = 1u << 26;

// Bytes of any number at to: where they end. Those past sixteen go in by copies of sixteen
// bytes, the last of them overlapping the one before, rather than by a call; the room and
// the text hold them all.
[[gnu::noinline]] char* PutLong(char* to, const char* from, size_t n) {
  if (n > 256) {
    std::memcpy(to, from, n);
    return to + n;
  }
  for (size_t k = 0; k + 16 < n; k += 16) std::memcpy(to + k, from + k, 16);
  std::memcpy(to + n - 16, from + n - 16, 16);
  return to + n;
}

[[gnu::always_inline]] inline char* PutBytes(char* to, const char* from, size_t n) {
  return n <= 16 ? PutShort(to, from, n) : PutLong(to, from, n);
}

bool IsCommentKind(TokenKind kind) { return kind == TokenKind::Comment || kind == TokenKind::Directive; }

}  // namespace

Writer::Writer(TokenWindow& tokens, Spelling& spelling, std::string_view lineEnd, TextPieces handOn)
    : tokens_(tokens), text_(tokens.text()), spelling_(spelling), lineEnd_(lineEnd),
      handOn_(std::move(handOn)) {
  size_t breaks = 0;  // the line ends that lineEnds_ holds
  if (!lineEnd.empty()) {
    for (; lineEndsHeld_ + lineEnd.size() <= kLineEndBytes; lineEndsHeld_ += lineEnd.size()) {
      std::memcpy(lineEnds_ + lineEndsHeld_, lineEnd.data(), lineEnd.size());
      ++breaks;
    }
  }
  // A gap is put apart when it has more blanks than the copy of fixed size holds, or more
  // line breaks than lineEnds_ holds (counted in powers of two, which its bits tell).
  unsigned fitting = 1;  // a power of two: gaps of fewer line breaks go in at once
  while (fitting < 256 && 2 * fitting - 1 <= breaks) fitting *= 2;
  const auto moreBreaks = static_cast<uint8_t>(~(fitting - 1));
  apartGaps_ = kMoreBlanks | static_cast<uint32_t>(moreBreaks) << kNewlinesShift | kVerbatimBit;
  assert(std::bit_cast<uint32_t>(Gap{.spaces = kMoreBlanks, .newlines = moreBreaks, .verbatim = true}) == apartGaps_);
  assert(std::bit_cast<uint32_t>(Gap{.spaces = 0xFFFF}) == kSpacesBits);
  assert(std::bit_cast<uint32_t>(Gap{.newlines = 0xFF}) == kNewlinesBits);
  assert(std::bit_cast<uint32_t>(Gap{.keepSpelling = true}) == kKeepSpellingBit);
  out_.Room(kPieceSize + kPieceSize / 4);
}

char* Writer::PutGap(char* to, Gap gap) const {
  if (gap.newlines > 0) {
    const size_t breaks = gap.newlines * lineEnd_.size();
    if (breaks <= lineEndsHeld_) {
      std::memcpy(to, lineEnds_, kLineEndBytes);  // the bytes past the breaks are spare room
      to += breaks;
    } else {
      for (int n = 0; n < gap.newlines; ++n) to = std::copy(lineEnd_.begin(), lineEnd_.end(), to);
    }
  }
  if (gap.spaces <= WrittenText::kSpare) {
    std::memcpy(to, kBlanks, WrittenText::kSpare);  // the bytes past the blanks are spare room
  } else {
    std::memset(to, ' ', gap.spaces);
  }
  return to + gap.spaces;
}

// Comments are written as they stand, apart from their line ends and the blanks before them.
// Most comments hold no line end, and go in whole, after their gap, in the room made for
// both.
void Writer::WriteComment(const Token& t, const Gap& gap) {
  const std::string_view comment(text_.data() + t.begin, t.end - t.begin);
  const size_t gapBytes = gap.newlines * lineEnd_.size() + gap.spaces;
  if (!t.spansLines) {
    char* to = PutBytes(PutGap(out_.Room(gapBytes + comment.size()), gap), comment.data(), comment.size());
    if (IsLineComment(comment)) {
      while (to[-1] == ' ' || to[-1] == '\t') --to;  // the comment's own // stop it
    }
    out_.EndAt(to);
  } else {
    char* to = PutGap(out_.Room(gapBytes + RoomWithLineEnds(comment.size())), gap);
    out_.EndAt(PutWithLineEnds(to, comment, true));  // a // comment ends at its line end
  }
  // A comment left open runs to the end of the text: it ends there without blank lines,
  // which the final line end would otherwise add to on every run.
  if (t.end == text_.size()) {
    while (!out_.empty() && (out_.back() == '\r' || out_.back() == '\n' || out_.back() == ' ' || out_.back() == '\t')) {
      out_.pop_back();
    }
  }
}

// A token holds a line end only when it spans lines (a comment, a directive or a string over
// lines, which alone of them keeps its line ends as they stand): any other goes in whole.
void Writer::WriteVerbatim(size_t i) {
  const Token& t = tokens_[i];
  const uint32_t from = i == 0 ? 0 : tokens_[i - 1].end;
  PutWhitespace(text_.substr(from, t.begin - from), !tokens_.GapAt(i).exact);
  const std::string_view word(text_.data() + t.begin, t.end - t.begin);
  if (t.spansLines && t.kind != TokenKind::String) {
    out_.EndAt(PutWithLineEnds(out_.Room(RoomWithLineEnds(word.size())), word, false));
  } else {
    out_.EndAt(PutBytes(out_.Room(word.size()), word.data(), word.size()));
  }
}

// The runs between line ends go in whole, found eight bytes at a time, and the line ends
// with a copy of fixed size: comments over lines and verbatim text are a large part of many
// sources.
char* Writer::PutWithLineEnds(char* to, std::string_view text, bool trimmed) const {
  const char* const start = out_.Begin();
  const bool lineEndsHeld = lineEndsHeld_ > 0;
  size_t from = 0;
  for (size_t i = LineEndFrom(text, 0); i < text.size(); i = LineEndFrom(text, from)) {
    to = PutRun(to, text.data() + from, i - from);
    if (trimmed) {
      while (to != start && (to[-1] == ' ' || to[-1] == '\t')) --to;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (lineEndsHeld) {
      std::memcpy(to, lineEnds_, kLineEndBytes);  // the bytes past the line end are spare room
    } else {
      std::memcpy(to, lineEnd_.data(), lineEnd_.size());
    }
    to += lineEnd_.size();
    from = i + 1;
  }
  return PutRun(to, text.data() + from, text.size() - from);
}

// A run of the text's bytes goes in sixteen at a time, past its end into the room to spare,
// when the text holds as many: most runs are a line of a comment, short and of any size.
char* Writer::PutRun(char* to, const char* from, size_t n) const {
  const size_t copied = (n + 15) & ~size_t{15};
  if (copied > static_cast<size_t>(text_.data() + text_.size() - from)) return PutBytes(to, from, n);
  for (size_t k = 0; k < copied; k += 16) std::memcpy(to + k, from + k, 16);
  return to + n;
}

// The whitespace between two tokens is short, and put a byte at a time in room made once:
// each of its bytes gives at most a line end.
void Writer::PutWhitespace(std::string_view whitespace, bool trimmed) {
  const size_t n = whitespace.size();
  char* to = out_.Room(RoomWithLineEnds(n));
  const char* const start = out_.Begin();
  for (size_t k = 0; k < n; ++k) {
    const char c = whitespace[k];
    if (c != '\r' && c != '\n') {
      *to++ = c;
      continue;
    }
    if (trimmed) {
      while (to != start && (to[-1] == ' ' || to[-1] == '\t')) --to;
    }
    if (c == '\r' && k + 1 < n && whitespace[k + 1] == '\n') ++k;
    std::memcpy(to, lineEnd_.data(), lineEnd_.size());
    to += lineEnd_.size();
  }
  out_.EndAt(to);
}

// The text is handed on whenever it grows past a piece, before the next token's gap.
void Writer::HandOnIfFull() {
  if (out_.size() >= handOnAt_) {
    HandOnLines(out_, handOn_);
    // A line longer than a piece is looked through again only when it has doubled.
    handOnAt_ = std::max(kPieceSize, 2 * out_.size());
  }
}

char* Writer::MakeRoom(char* to, size_t n) {
  out_.EndAt(to);
  HandOnIfFull();
  return out_.Room(n);
}

char* Writer::WriteApart(char* to, size_t i) {
  out_.EndAt(to);
  HandOnIfFull();
  const Token& t = tokens_[i];
  const Gap& gap = tokens_.GapAt(i);
  if (gap.verbatim) {
    WriteVerbatim(i);
  } else if (IsCommentKind(t.kind)) {
    WriteComment(t, gap);
  } else {
    const size_t size = t.end - t.begin;
    char* at = PutGap(out_.Room(gap.newlines * lineEnd_.size() + gap.spaces + size), gap);
    out_.EndAt(PutBytes(at, Spelt(t, gap.keepSpelling, tokens_.KeywordAt(i)), size));
  }
  return out_.End();
}

inline const char* Writer::Spelt(const Token& t, bool keepsSpelling, Kw keyword) {
  const char* word = text_.data() + t.begin;
  if (t.kind != TokenKind::Word) return word;
  return SpeltWord(word, t.end - t.begin, keepsSpelling, keyword);
}

inline const char* Writer::SpeltWord(const char* word, size_t size, bool keepsSpelling, Kw keyword) {
  if (keepsSpelling) {
    spelling_.Keep(std::string_view(word, size), keyword);
    return word;
  }
  return spelling_.SpellingOf(word, size, keyword);
}

// The tokens of a line are read through pointers kept over it, and their bytes put through
// one kept at the end of the text. A plain token's gap goes in with two copies of fixed size,
// of the line ends and of the blanks, each past the other's end, and the token after it.
// The room is looked at once for all the tokens up to the next one written apart: their
// bytes are at most those of the text they stand in, and each gap at most kMostGap. Only
// when the written text nears the end of the room, or the end of a piece, where it is
// handed on, is it looked at for each token, against an end that is also where a full
// piece is handed on.
void Writer::Write(size_t begin, size_t end) {
  if (begin == end) return;
  const Run run{&tokens_[begin], &tokens_.GapAt(begin), tokens_.KeywordsFrom(begin), end - begin};
  char* to = out_.End();
  size_t k = 0;
  while (k < run.count) {
    const char* const stop = out_.RoomEnd(handOnAt_);
    const size_t most = run.tokens[run.count - 1].end - run.tokens[k].begin + (run.count - k) * kMostGap;
    k = static_cast<std::ptrdiff_t>(most) < stop - to ? PutPlain<false>(run, k, to) : PutPlain<true>(run, k, to);
    if (k < run.count) to = WriteApart(to, begin + k++);
  }
  out_.EndAt(to);
  last_ = end - 1;
  wrote_ = true;
}

// The plain tokens of run from k on, up to one that is written apart (a comment, a token that
// passes through or a gap too large to be put at once), put at to; checked: the room is
// looked at for each. The token written apart, or run.count.
template <bool checked>
[[gnu::always_inline]] inline size_t Writer::PutPlain(const Run& run, size_t k, char*& to) {
  // Held apart from the members, which a byte put through to might be as far as the
  // compiler knows, and so read once.
  const uint32_t apart = apartGaps_;
  const size_t lineEndSize = lineEnd_.size();
  const char* const text = text_.data();
  // A token's bytes are copied sixteen at once when the text holds as many from its start.
  const uintptr_t copiedWhole = text_.size() >= 16 ? text_.size() - 15 : 0;
  const char* stop = checked ? out_.RoomEnd(handOnAt_) : nullptr;
  for (; k != run.count; ++k) {
    const Token& t = run.tokens[k];
    const uint32_t bits = std::bit_cast<uint32_t>(run.gaps[k]);
    const TokenKind kind = t.kind;
    if ((bits & apart) != 0 || IsCommentKind(kind)) break;
    const size_t size = t.end - t.begin;
    if (checked && static_cast<std::ptrdiff_t>(size + kMostGap) >= stop - to) {
      to = MakeRoom(to, size + kMostGap);
      stop = out_.RoomEnd(handOnAt_);
    }
    const char* from = text + t.begin;
    if (kind == TokenKind::Word) from = SpeltWord(from, size, (bits & kKeepSpellingBit) != 0, run.keywords[k]);
    if ((bits & kNewlinesBits) != 0) {  // most tokens go on the line of the one before
      std::memcpy(to, lineEnds_, kLineEndBytes);
      to += ((bits & kNewlinesBits) >> kNewlinesShift) * lineEndSize;
    }
    std::memcpy(to, kBlanks, kMostBlanks);
    to += bits & kSpacesBits;
    if (size <= 16 && reinterpret_cast<uintptr_t>(from) - reinterpret_cast<uintptr_t>(text) < copiedWhole) {
      std::memcpy(to, from, 16);  // the bytes past the token's are spare room
      to += size;
    } else {
      to = PutBytes(to, from, size);
    }
  }
  return k;
}

void Writer::Finish() {
  if (wrote_) {
    const Token& last = tokens_[last_];
    if (tokens_.GapAt(last_).verbatim) {
      // The text after "end." passes through to its end.
      const std::string_view rest = text_.substr(last.end);
      out_.EndAt(PutWithLineEnds(out_.Room(RoomWithLineEnds(rest.size())), rest, false));
    } else if (!(last.kind == TokenKind::String && last.end == text_.size() && last.spansLines)) {
      // (A multi-line string left open holds the end of the text itself.)
      out_ += lineEnd_;
    }
  }
  if (!out_.empty()) handOn_(out_.View());
  out_.clear();
}

}  // namespace kolvex::modern
