#include "modern/token_window.h"

namespace kolvex::modern {

namespace {

// Tokens are cut this many at a time: the lexer's loop then runs without a call per token.
constexpr size_t kCutAtOnce = 512;

// The room of tokens given back is reused once it is this large and at least half the room
// held: moving the held tokens down then costs no more than cutting them did.
constexpr size_t kReuseAt = 4096;

}  // namespace

TokenWindow::TokenWindow(std::string_view text) : text_(text), reader_(text, true, true) {}

TokenWindow::~TokenWindow() = default;

bool TokenWindow::Cut(size_t i) {
  if (i == kNone) return false;
  while (!readerDone_ && i >= end_) {
    const size_t at = tokens_.size();
    tokens_.resize(at + kCutAtOnce);
    const size_t n = reader_.Read(tokens_.data() + at, kCutAtOnce);
    if (n < kCutAtOnce) readerDone_ = true;
    tokens_.resize(at + n);
    keywords_.resize(at + n, Kw::None);
    for (size_t k = at; k < at + n; ++k) {
      const Token& token = tokens_[k];
      if (token.kind == TokenKind::Word) {
        keywords_[k] = KeywordOf(std::string_view(text_.data() + token.begin, token.end - token.begin));
      }
    }
    // Copied from blanks made once: bit fields set one token at a time are each read and
    // written back, which costs as much as the lexer's loop.
    static const Place kBlankPlaces[kCutAtOnce] = {};
    static const Gap kBlankGaps[kCutAtOnce] = {};
    places_.insert(places_.end(), kBlankPlaces, kBlankPlaces + n);
    gaps_.insert(gaps_.end(), kBlankGaps, kBlankGaps + n);
    end_ += n;
  }
  return i < end_;
}

void TokenWindow::Release(size_t i) {
  if (i > end_) i = end_;
  if (i <= released_) return;
  released_ = i;
  const size_t released = i - base_;
  if (released < kReuseAt || 2 * released < tokens_.size()) return;
  const auto drop = [released](auto& list) {
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(released));
  };
  drop(tokens_);
  drop(keywords_);
  drop(places_);
  drop(gaps_);
  base_ = i;
}

}  // namespace kolvex::modern
