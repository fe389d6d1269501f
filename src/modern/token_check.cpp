// The token check: both texts cut by the same lexer, then compared token by token.
#include "modern/token_check.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "modern/writer.h"
#include "util/bytes.h"

namespace kolvex::modern {

namespace {


// The n bytes at a and b, with the bits of mask set on both sides. Most tokens are a few
// bytes long, so they are compared as one or two overlapping numbers, reading no byte
// outside them.
bool SameBytes(const char* a, const char* b, size_t n, uint8_t mask) {
  if (n < 4) {  // bytes 0, n / 2 and n - 1 cover all of them
    return n == 0 || (((a[0] ^ b[0]) | (a[n / 2] ^ b[n / 2]) | (a[n - 1] ^ b[n - 1])) & ~mask) == 0;
  }
  if (n <= 8) {
    const uint32_t m = mask * 0x01010101u;
    return ((Load4(a) ^ Load4(b)) & ~m) == 0 && ((Load4(a + n - 4) ^ Load4(b + n - 4)) & ~m) == 0;
  }
  const uint64_t m = mask * 0x0101010101010101u;
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (((Load8(a + i) ^ Load8(b + i)) & ~m) != 0) return false;
  }
  return ((Load8(a + n - 8) ^ Load8(b + n - 8)) & ~m) == 0;
}

// A word holds letters, digits and _ alone, and of those only the letters change when the
// bit 0x20 is set (to lowercase), so two words are compared apart from case with that bit
// taken out of the comparison.
constexpr uint8_t kCaseBit = 0x20;

// A comment left open at the end of the text ends without the blank lines after it.
std::string NormalComment(std::string_view comment) {
  std::string out;
  AppendComment(out, comment, "\n");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

// Both sides of a comparison: the text a token was cut from, and the last place from which
// sixteen bytes can be read in it.
struct Side {
  explicit Side(std::string_view text)
      : text(text.data()), last16(text.size() < 16 ? nullptr : text.data() + text.size() - 16) {}
  const char* text;
  const char* last16;
};

// The bytes of a token of n bytes (at most sixteen) in little-endian loads of its first
// eight bytes and of the eight after, as the bits of masks: looked up, not worked out,
// since every token asks them.
struct ByteMasks {
  uint64_t first[17] = {};
  uint64_t second[17] = {};
  constexpr ByteMasks() {
    const auto bytes = [](size_t k) { return k >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1; };
    for (size_t n = 0; n <= 16; ++n) {
      first[n] = bytes(n);
      second[n] = n > 8 ? bytes(n - 8) : 0;
    }
  }
};
constexpr ByteMasks kByteMasks;

// The bits taken out of the comparison of a token of each kind: the case of a word's letters.
constexpr uint8_t MaskOf(TokenKind kind) { return kind == TokenKind::Word ? kCaseBit : 0; }

// Whether the formatted token b reads as the source token a, when either is longer than
// sixteen bytes, or too near the end of its text to be read as sixteen, or when they differ.
[[gnu::noinline]] bool SameLongToken(Side source, const Token& a, Side formatted, const Token& b) {
  if (a.kind != b.kind) return false;
  const size_t n = a.end - a.begin;
  const char* const x = source.text + a.begin;
  const char* const y = formatted.text + b.begin;
  if (n == b.end - b.begin && SameBytes(x, y, n, MaskOf(a.kind))) return true;
  // Comments of other bytes may differ only in their line ends and the blanks before them.
  return (a.kind == TokenKind::Comment || a.kind == TokenKind::Directive) &&
         NormalComment(std::string_view(x, n)) == NormalComment(std::string_view(y, b.end - b.begin));
}

// Whether the formatted token b reads as the source token a. Most tokens are no longer
// than sixteen bytes: of the same kind and length, they are compared as two numbers,
// without a choice that depends on their length.
bool SameToken(Side source, const Token& a, Side formatted, const Token& b) {
  const uint32_t n = a.end - a.begin;
  const char* const x = source.text + a.begin;
  const char* const y = formatted.text + b.begin;
  if (a.kind == b.kind && n == b.end - b.begin && n <= 16 && x <= source.last16 && y <= formatted.last16) {
    const uint64_t differ = ((Load8(x) ^ Load8(y)) & kByteMasks.first[n]) |
                            ((Load8(x + 8) ^ Load8(y + 8)) & kByteMasks.second[n]);
    return (differ & ~(MaskOf(a.kind) * 0x0101010101010101u)) == 0;
  }
  return SameLongToken(source, a, formatted, b);
}

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The lexer's whitespace (see IsBlank): a blank, or a byte from tab to CR.
bool IsWhite(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

// The first byte at or after from that is no whitespace, or the end of the text. Most
// tokens on a line follow a single blank, which the passing passes: the byte after it is
// told first. Most of what stands between two lines is an indentation of blanks, passed
// eight at a time.
size_t FirstNonWhite(std::string_view text, size_t from) {
  if (from < text.size() && static_cast<unsigned char>(text[from]) > ' ') return from;
  const char* p = text.data() + from;
  const char* const end = text.data() + text.size();
  for (; end - p >= 8; p += 8) {
    const uint64_t notBlank = Load8(p) ^ 0x2020202020202020u;
    if (notBlank != 0) {
      p += std::countr_zero(notBlank) / 8;  // the loads are little-endian: the first byte is the lowest
      break;
    }
  }
  // A byte above the blank is no whitespace: most lines start with one after the blanks.
  while (p != end && static_cast<unsigned char>(*p) <= ' ' && IsWhite(*p)) ++p;
  return static_cast<size_t>(p - text.data());
}

// How many of the first n bytes at a and b are the same, sixteen at a look where the
// machine compares them at once, else eight: the first that differs is the lowest byte set
// in their difference, as the loads are little-endian. Most of a line and the next one's
// indentation are compared before a byte differs.
size_t SamePrefix(const char* a, const char* b, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const unsigned differ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFu;  // bit k: byte k
    if (differ != 0) return i + std::countr_zero(differ);
  }
#endif
  for (; i + 8 <= n; i += 8) {
    const uint64_t differ = Load8(a + i) ^ Load8(b + i);
    if (differ != 0) return i + std::countr_zero(differ) / 8;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return i;
  }
  return n;
}

// Whether a comment or directive reads apart from the reader's state, and leaves it as it
// was: not a directive that may be a {$mode} (one whose name, after any blanks, starts with
// an M), nor a { } comment that holds another {. Only tokens that start with a { may so
// depend on it: the lexer follows a {$mode} alone, not a (*$mode*), and (* *) comments do
// not nest.
[[gnu::noinline]] bool DependsOnTheReading(std::string_view text, const Token& token) {
  if (text[token.begin] != '{') return false;
  if (token.kind == TokenKind::Directive) {
    size_t at = token.begin + 2;  // past {$
    while (at < token.end && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at >= token.end || (text[at] | 0x20) == 'm';
  }
  return std::memchr(text.data() + token.begin + 1, '{', token.end - token.begin - 1) != nullptr;
}

}  // namespace

HeldTokens::~HeldTokens() { std::allocator<Token>().deallocate(tokens_, room_); }

// Room for a few thousand tokens at first, the tokens of most sources, which are held until
// their text is compared.
void HeldTokens::Grow(size_t atLeast) {
  const size_t room = std::max({atLeast, 2 * room_, size_t{4096}});
  Token* const tokens = std::allocator<Token>().allocate(room);
  if (size_ > 0) std::memcpy(tokens, tokens_, size_ * sizeof(Token));
  tokens[size_] = kPastTheText;
  std::allocator<Token>().deallocate(tokens_, room_);
  tokens_ = tokens;
  room_ = room;
}

void HeldTokens::DropFront(size_t n) {
  if (n == 0) return;
  std::memmove(tokens_, tokens_ + n, (size_ - n + 1) * sizeof(Token));
  size_ -= n;
}

std::optional<uint32_t> FirstChangedLine(std::string_view source, const std::vector<Token>& sourceTokens,
                                         std::string_view formatted) {
  TokenCheck check(source);
  check.Expect(sourceTokens.data(), sourceTokens.size());
  check.Add(formatted);
  return check.Finish();
}

// The source's tokens are held until the text written from them is compared: all of a
// source's that is written in one piece, and a piece's of a larger one, whose text is
// compared once comparedAtOnce bytes of it have come. Room for as many as a source has, at
// a token every four bytes or less (most have one every seven), is made at once, so that
// the tokens are not copied as the room grows.
TokenCheck::TokenCheck(std::string_view source, size_t comparedAtOnce)
    : source_(source), brace_(Find('{', 0)), comparedAtOnce_(comparedAtOnce),
      compareAt_(comparedAtOnce) {
  expected_.Reserve(std::min(source.size(), comparedAtOnce) / 4 + 1);
}

// A piece with nothing waiting before it (the writer's pieces end in a line break) is read
// where it stands, whatever its size: only what follows its last line break is kept, so
// that the text of a small source, handed on in one piece, is not copied first.
void TokenCheck::Add(std::string_view piece) {
  if (changed_) return;
  if (pending_.empty()) {
    pending_.assign(piece.substr(Compare(piece, false)));
  } else {
    pending_.append(piece);
    if (pending_.size() < compareAt_) return;
    pending_.erase(0, Compare(pending_, false));
  }
  compareAt_ = std::max(compareAt_, 2 * pending_.size());
}

std::optional<uint32_t> TokenCheck::Finish() {
  if (!changed_) Compare(pending_, true);
  if (changed_) return changed_;
  if (next_ < expected_.size()) return LineOf(expected_[next_]);  // the formatted text ends early
  return std::nullopt;
}

uint32_t TokenCheck::LineOf(const Token& sourceToken) const { return LineAt(source_, sourceToken.begin); }

// A token that ends before a line break reads the same whatever follows the break: no
// token but a comment, a directive or a string holds a line break, and those end at their
// closers. So the tokens up to the last line break of pending_ are final, and the rest
// is kept for the next piece, with the reading of { } comments as it stands there; so is
// a token whose source token is not expected yet.
// Most of the text stands in the source as it is written, apart from the whitespace: what
// does is passed without being cut into tokens (see PassUnchanged), up to whitespace that
// ends the bytes that stand so. A token that cannot be passed is cut alone.
size_t TokenCheck::Compare(std::string_view formatted, bool atEnd) {
  const size_t lastBreak = formatted.find_last_of("\r\n");
  if (!atEnd && lastBreak == std::string::npos) return 0;
  compareAt_ = comparedAtOnce_;
  const size_t limit = atEnd ? formatted.size() : lastBreak;
  TokenReader reader(formatted, nestBraces_, atEnd);
  size_t at = 0;         // where the reading goes on: a token's start, or whitespace
  bool readerAt = true;  // whether the reader stands there, or behind text passed
  for (;;) {
    size_t first = FirstNonWhite(formatted, at);
    if (first >= limit) break;
    const size_t stopped = PassUnchanged(formatted, first, limit);
    if (stopped != first) {
      at = first = stopped;
      readerAt = false;
      if (stopped >= limit) break;
    }
    // At the end, one token more than expected tells that the formatted text goes on.
    if (!atEnd && next_ == expected_.size()) break;
    if (!readerAt) reader.MoveTo(first);
    readerAt = true;
    Token cut;
    const size_t n = reader.Read(&cut, 1, limit);
    if (!CompareCut(formatted, &cut, n)) return formatted.size();
    at = reader.Offset();
    if (n == 0) break;  // the end of the text, or a token that ends past the limit
  }
  // Text passed holds nothing that changes the reading of { } comments.
  nestBraces_ = reader.NestsBraces();
  // Only the tokens not yet compared are kept, a few, since the written text comes a little
  // after the tokens that it is written from, and the last compared: a formatted text that
  // goes on past the source is told at the source's last token.
  const size_t dropped = next_ == 0 ? 0 : next_ - 1;
  expected_.DropFront(dropped);
  next_ -= dropped;
  return atEnd ? formatted.size() : at;
}

// Passes the formatted text from first, where the reader would cut a token, when it is the
// source's text from the next expected token on, byte for byte, up to a place where the
// source's tokens end too (the next one starts there or after it) and the formatted text
// has whitespace. The lexer then cuts the same bytes into the same tokens, which are
// passed uncut and uncompared. The bytes compared run on over the ends of lines: most
// lines differ from the source only after their line break, in the next one's
// indentation, so a line is passed with no look for where it ends, and lines that stand
// as in the source with their indentation are passed together; at most kPassedAtOnce
// bytes, since what cannot be passed is compared again after the token cut before it.
// The passing goes on from each place it reaches, as long as it can.
// Where it stops: the start of a token that it cannot pass (first when nothing is
// passed), or a place past limit, up to which the bytes it passes are whitespace.
size_t TokenCheck::PassUnchanged(std::string_view formatted, size_t first, size_t limit) {
  for (;;) {
    if (next_ >= expected_.size()) return first;
    const size_t from = expected_[next_].begin;
    const size_t n = std::min({limit - first, source_.size() - from, kPassedAtOnce});
    size_t same = SamePrefix(formatted.data() + first, source_.data() + from, n);
    // A word respelt differs in the case of its letters alone, which the lexer cuts alike:
    // the comparison goes on past them.
    for (const Token* word = expected_.data() + next_;
         same < n && IsRespeltLetter(formatted[first + same], from + same, word);) {
      ++same;
      same += SamePrefix(formatted.data() + first + same, source_.data() + from + same, n - same);
    }
    const size_t passed = PassTokens(formatted, first, same);
    if (passed == first) return first;
    first = FirstNonWhite(formatted, passed);
    if (first >= limit) return std::min(first, limit + 1);
  }
}

// Passes the expected tokens that lie in the same bytes, the first same bytes of the
// formatted text from first, up to the furthest of two places: the byte that differs
// (or the one past them), when it is whitespace and the source's tokens end before it,
// and whitespace that ends a token in the same bytes. At either, whitespace ends every
// token that the source's next byte ends: a token that it does not end goes on past the
// place in the source too. But for a line break at the source's place: an open string,
// or a // comment, ends there, and would go on past a blank; so other whitespace that
// differs passes only up to a place that is no line break.
// Not passed, nor anything after them: a token that depends on the reader's state, a
// {$mode} (it changes how { } comments read) or a { } comment that holds another { (it
// ends where the nesting says, and where a source that leaves it open says); and a token
// not yet expected, which the same bytes may hold.
size_t TokenCheck::PassTokens(std::string_view formatted, size_t first, size_t same) {
  // Walked as pointers, a token a step, and turned into a place in expected_ once at the
  // end. The one past the last expected starts past any text, which ends each walk.
  const Token* const tokens = expected_.data();
  const Token* const start = tokens + next_;
  const size_t from = start->begin;
  const size_t differs = from + same;  // in the source
  const Token* t = start;
  if (differs <= BraceFrom(from)) {
    while (t->begin < differs) ++t;
  } else {
    while (t->begin < differs && (IsCode(*t) || !DependsOnTheReading(source_, *t))) ++t;
  }
  if (t == start) return first;
  const size_t at = first + same;  // in the formatted text
  if (t != tokens + expected_.size() && t->begin >= differs && t[-1].end <= differs && at < formatted.size() &&
      IsWhite(formatted[at]) && (IsLineBreak(formatted[at]) || !IsLineBreak(source_[differs]))) {
    next_ = static_cast<size_t>(t - tokens);
    return at + 1;
  }
  // Else the last whitespace in the same bytes before a token expected, not after t.
  size_t j = std::min(static_cast<size_t>(t - tokens), expected_.size() - 1);
  while (j > next_ && !(tokens[j - 1].end < differs && tokens[j - 1].end < tokens[j].begin)) --j;
  if (j == next_) return first;
  next_ = j;
  return first + (tokens[j - 1].end - from) + 1;
}

// Whether the written byte is the source's byte at a, a letter of a word, in the other
// case; word: the first expected token that may hold a, moved on to the one that does.
bool TokenCheck::IsRespeltLetter(char written, size_t at, const Token*& word) const {
  const char c = source_[at];
  if ((c ^ written) != kCaseBit || static_cast<unsigned char>((c | kCaseBit) - 'a') > 'z' - 'a') return false;
  while (word->end <= at) ++word;  // the one past the last ends past any text
  return word->begin <= at && word->kind == TokenKind::Word;
}

// The first { at or after from, where a token that depends on the reading may start. It is
// looked for again only once the passing has gone past the last found, so that a source is
// looked through about once.
size_t TokenCheck::BraceFrom(size_t from) {
  if (brace_ < from) brace_ = Find('{', from);
  return brace_;
}

// The first c at or after from in the source; the source's size when there is none.
size_t TokenCheck::Find(char c, size_t from) const {
  const void* const found = std::memchr(source_.data() + from, c, source_.size() - from);
  return found == nullptr ? source_.size() : static_cast<size_t>(static_cast<const char*>(found) - source_.data());
}

// Compares n tokens cut from formatted with those expected next; false at the first that
// differs, or that the source does not have.
// Not inlined into Compare, so that its loop keeps its values in registers, apart from the
// lexer's loop.
[[gnu::noinline]] bool TokenCheck::CompareCut(std::string_view formattedText, const Token* cut, size_t n) {
  const Side source(source_);
  const Side formatted(formattedText);
  const Token* const expected = expected_.data() + next_;
  const size_t comparable = std::min(n, expected_.size() - next_);
  for (size_t k = 0; k < comparable; ++k) {
    if (!SameToken(source, expected[k], formatted, cut[k])) {
      next_ += k;
      changed_ = LineOf(expected[k]);
      return false;
    }
  }
  next_ += comparable;
  if (comparable < n) {  // the formatted text goes on
    changed_ = expected_.size() == 0 ? 1 : LineOf(expected_[expected_.size() - 1]);
    return false;
  }
  return true;
}

}  // namespace kolvex::modern
