// The token check: both texts cut by the same lexer, then compared token by token.
#include "modern/token_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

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

// The formatted text is cut this many tokens at a time: the lexer's loop then runs without
// a call per token.
constexpr size_t kReadAtOnce = 512;

}  // namespace

HeldTokens::~HeldTokens() { std::allocator<Token>().deallocate(tokens_, room_); }

// Room for a few thousand tokens at first, the tokens of most sources, which are held until
// their text is compared.
void HeldTokens::Grow(size_t atLeast) {
  const size_t room = std::max({atLeast, 2 * room_, size_t{4096}});
  Token* const tokens = std::allocator<Token>().allocate(room);
  if (size_ > 0) std::memcpy(tokens, tokens_, size_ * sizeof(Token));
  std::allocator<Token>().deallocate(tokens_, room_);
  tokens_ = tokens;
  room_ = room;
}

void HeldTokens::DropFront(size_t n) {
  if (n == 0) return;
  std::memmove(tokens_, tokens_ + n, (size_ - n) * sizeof(Token));
  size_ -= n;
}

std::optional<uint32_t> FirstChangedLine(std::string_view source, const std::vector<Token>& sourceTokens,
                                         std::string_view formatted) {
  TokenCheck check(source);
  check.Expect(sourceTokens.data(), sourceTokens.size());
  check.Add(formatted);
  return check.Finish();
}

TokenCheck::TokenCheck(std::string_view source, size_t comparedAtOnce)
    : source_(source), comparedAtOnce_(comparedAtOnce), compareAt_(comparedAtOnce) {}

// A piece as large as is compared at once, with nothing waiting before it (the writer's
// pieces end in a line break), is read where it stands: only what follows its last line
// break is kept.
void TokenCheck::Add(std::string_view piece) {
  if (changed_) return;
  if (pending_.empty() && piece.size() >= compareAt_) {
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
size_t TokenCheck::Compare(std::string_view formatted, bool atEnd) {
  const size_t lastBreak = formatted.find_last_of("\r\n");
  if (!atEnd && lastBreak == std::string::npos) return 0;
  compareAt_ = comparedAtOnce_;
  const size_t limit = atEnd ? formatted.size() : lastBreak;
  TokenReader reader(formatted, nestBraces_, atEnd);
  Token cut[kReadAtOnce];
  for (;;) {
    // At the end, one token more than expected tells that the formatted text goes on.
    const size_t waiting = expected_.size() - next_ + (atEnd ? 1 : 0);
    const size_t want = std::min(kReadAtOnce, waiting);
    const size_t n = reader.Read(cut, want, limit);
    if (!CompareCut(formatted, cut, n)) return formatted.size();
    if (n < want || n == 0) break;
  }
  nestBraces_ = reader.NestsBraces();
  // Only the tokens not yet compared are kept, a few, since the written text comes a little
  // after the tokens that it is written from, and the last compared: a formatted text that
  // goes on past the source is told at the source's last token.
  const size_t dropped = next_ == 0 ? 0 : next_ - 1;
  expected_.DropFront(dropped);
  next_ -= dropped;
  return atEnd ? formatted.size() : reader.Offset();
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
