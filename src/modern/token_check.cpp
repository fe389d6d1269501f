// The token check: both texts cut by the same lexer, then compared token by token.
#include "modern/token_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "modern/writer.h"

namespace kolvex::modern {

namespace {

// Two words, apart from case. A word holds letters, digits and _ alone, and of those only
// the letters change when the bit 0x20 is set (to lowercase), so eight bytes at a time
// are compared with that bit set.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  constexpr uint64_t kLowercaseBits = 0x2020202020202020u;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if ((x | kLowercaseBits) != (y | kLowercaseBits)) return false;
  }
  for (; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

// A comment left open at the end of the text ends without the blank lines after it.
std::string NormalComment(std::string_view comment) {
  std::string out;
  AppendComment(out, comment, "\n");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

bool SameToken(std::string_view a, std::string_view b, TokenKind kind) {
  switch (kind) {
    case TokenKind::Word: return SameWord(a, b);
    case TokenKind::Comment:
    case TokenKind::Directive:
      return a == b || NormalComment(a) == NormalComment(b);
    default: return a == b;
  }
}

}  // namespace

std::optional<uint32_t> FirstChangedLine(std::string_view source, const std::vector<Token>& sourceTokens,
                                         std::string_view formatted) {
  TokenCheck check(source);
  for (const Token& token : sourceTokens) check.Expect(token);
  check.Add(formatted);
  return check.Finish();
}

TokenCheck::TokenCheck(std::string_view source, size_t comparedAtOnce)
    : source_(source), comparedAtOnce_(comparedAtOnce), compareAt_(comparedAtOnce) {}

void TokenCheck::Expect(const Token& token) {
  // The tokens compared are dropped once they are as many as those waiting: the queue
  // holds about what the formatted text not yet compared holds.
  if (next_ >= 4096 && 2 * next_ >= expected_.size()) {
    expected_.erase(expected_.begin(), expected_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
  }
  expected_.push_back(token);
}

void TokenCheck::Add(std::string_view piece) {
  if (changed_) return;
  pending_.append(piece);
  if (pending_.size() >= compareAt_) Compare(false);
}

std::optional<uint32_t> TokenCheck::Finish() {
  if (!changed_) Compare(true);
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
void TokenCheck::Compare(bool atEnd) {
  const size_t lastBreak = pending_.find_last_of("\r\n");
  if (!atEnd && lastBreak == std::string::npos) {
    compareAt_ = std::max(compareAt_, 2 * pending_.size());
    return;
  }
  const size_t limit = atEnd ? pending_.size() : lastBreak;
  TokenReader reader(pending_, nestBraces_, atEnd);
  size_t kept = atEnd ? pending_.size() : limit;  // where the text not yet compared starts
  for (Token b; !changed_;) {
    const bool nestBefore = reader.NestsBraces();
    if (!reader.Next(b)) break;
    if (b.end > limit || (!atEnd && next_ >= expected_.size())) {
      kept = b.begin;
      nestBraces_ = nestBefore;
      break;
    }
    nestBraces_ = reader.NestsBraces();
    if (next_ >= expected_.size()) {  // the formatted text goes on
      changed_ = expected_.empty() ? 1 : LineOf(expected_.back());
      break;
    }
    const Token& a = expected_[next_];
    if (a.kind != b.kind ||
        !SameToken(std::string_view(source_.data() + a.begin, a.end - a.begin),
                   std::string_view(pending_.data() + b.begin, b.end - b.begin), a.kind)) {
      changed_ = LineOf(a);
      break;
    }
    ++next_;
  }
  pending_.erase(0, kept);
  compareAt_ = std::max(comparedAtOnce_, 2 * pending_.size());
}

}  // namespace kolvex::modern
