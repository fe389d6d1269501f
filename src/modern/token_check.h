// The guarantee of the modern engine, checked on every text before it is handed out: the
// formatted text reads as the same tokens as the source, apart from whitespace, the case of
// words (an &-escaped identifier is compared exactly), and the blanks at the ends of the
// lines of comments and the form of their line ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modern/lexer.h"

namespace kolvex::modern {

// The line of the source at the first token that the formatted text does not have; none
// when the two read alike.
std::optional<uint32_t> FirstChangedLine(std::string_view source, const std::vector<Token>& sourceTokens,
                                         std::string_view formatted);

// Tokens held in plain room, copied in a run at a time and dropped from the front: a
// vector would build every token it takes in one by one, since a token's members start
// with values of their own. One token more stands past the last, starting past any text,
// so that a walk over the tokens up to a place in the text ends without a look for their
// end.
class HeldTokens {
 public:
  HeldTokens() = default;
  ~HeldTokens();
  HeldTokens(const HeldTokens&) = delete;
  HeldTokens& operator=(const HeldTokens&) = delete;

  void Append(const Token* first, size_t n) {
    if (size_ + n >= room_) Grow(size_ + n + 1);
    if (n > 0) std::memcpy(tokens_ + size_, first, n * sizeof(Token));
    size_ += n;
    tokens_[size_] = kPastTheText;
  }
  // Makes room for n tokens in all.
  void Reserve(size_t n) {
    if (n >= room_) Grow(n + 1);
  }
  // Drops the first n tokens.
  void DropFront(size_t n);
  size_t size() const { return size_; }
  const Token* data() const { return tokens_; }
  const Token& operator[](size_t i) const { return tokens_[i]; }  // i up to size(): the one past the last

 private:
  static constexpr Token kPastTheText{UINT32_MAX, UINT32_MAX, TokenKind::Other, false};
  void Grow(size_t atLeast);

  Token* tokens_ = nullptr;
  size_t size_ = 0;
  size_t room_ = 0;
};

// The same check over a formatted text that comes in pieces, cut anywhere, so that the
// text need not be kept whole, against the source's tokens as they come, so that they need
// not be kept either. A token is cut from the formatted text only once a line break follows
// it, since the bytes after it may still belong to it; the rest waits for the next piece.
// The source must outlive the check.
class TokenCheck {
 public:
  // The formatted text waits until this much of it has come, or twice what waited the
  // last time, before it is cut into tokens: a long comment that waits for its end is read
  // again only as often as its text doubles.
  static constexpr size_t kComparedAtOnce = 64 * 1024;
  // The most bytes passed at once as they stand in the source.
  static constexpr size_t kPassedAtOnce = 4096;

  explicit TokenCheck(std::string_view source, size_t comparedAtOnce = kComparedAtOnce);
  // The next n tokens of the source, given before the piece of the formatted text that
  // holds them. Asked for every line of the source, so it only stores the tokens, at once:
  // those compared are dropped after each comparison.
  void Expect(const Token* first, size_t n) { expected_.Append(first, n); }
  // The next piece of the formatted text.
  void Add(std::string_view piece);
  // After the last piece: FirstChangedLine's answer.
  std::optional<uint32_t> Finish();

 private:
  // Compares the tokens of formatted, the text not yet compared, up to its last line break
  // (all of them at the end); how many of its bytes are done with.
  size_t Compare(std::string_view formatted, bool atEnd);
  size_t PassUnchanged(std::string_view formatted, size_t first, size_t limit);
  size_t PassTokens(std::string_view formatted, size_t first, size_t same);
  bool IsRespeltLetter(char written, size_t at, const Token*& word) const;
  size_t BraceFrom(size_t from);
  size_t Find(char c, size_t from) const;
  bool CompareCut(std::string_view formatted, const Token* cut, size_t n);
  uint32_t LineOf(const Token& sourceToken) const;

  std::string_view source_;
  size_t brace_;  // the first { in the source at or after the last place looked from
  HeldTokens expected_;          // the source's tokens from the first not yet compared, and some before
  size_t next_ = 0;              // in expected_: the token that the next formatted token must match
  bool nestBraces_ = true;       // how { } comments read at the start of pending_ ({$mode} changes it)
  std::string pending_;          // the formatted text not yet compared
  size_t comparedAtOnce_;
  size_t compareAt_;             // the size of pending_ at which Add compares again
  std::optional<uint32_t> changed_;
};

}  // namespace kolvex::modern
