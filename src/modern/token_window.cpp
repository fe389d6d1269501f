#include "modern/token_window.h"

namespace kolvex::modern {

namespace {

// Tokens are cut this many at a time: the lexer's loop then runs without a call per token.
constexpr size_t kCutAtOnce = 512;

// The room of tokens given back is reused once it is this large and at least half the room
// held: moving the held tokens down then costs no more than cutting them did.
constexpr size_t kReuseAt = 4096;

// The tokens a window holds at most, but for a stage that keeps old tokens: the room given
// back is reused once it is kReuseAt tokens, and a window then holds about as many more,
// with a batch cut beyond them.
constexpr size_t kMostHeld = 2 * kReuseAt + kCutAtOnce;

// The room for the tokens of a text of some bytes: a source has a token every seven bytes
// or so, and seldom one every four; a larger text gives back its tokens before it holds
// more than kMostHeld. A batch is always made room for in full.
size_t RoomFor(size_t bytes) { return std::min(bytes / 4, kMostHeld) + kCutAtOnce; }

}  // namespace

// The lists are made room for at once: grown from nothing, they would copy their tokens at
// each doubling, for every text.
TokenWindow::TokenWindow(std::string_view text) : text_(text), reader_(text, true, true) {
  const size_t room = RoomFor(text.size());
  tokens_.Reserve(room);
  keywords_.Reserve(room);
  places_.Reserve(room);
  gaps_.Reserve(room);
}

TokenWindow::~TokenWindow() = default;

bool TokenWindow::Cut(size_t i) {
  if (i == kNone) return false;
  while (!readerDone_ && i >= end_) {
    const size_t at = tokens_.size();
    Kw* const keywords = keywords_.Extend(kCutAtOnce);
    std::fill_n(keywords, kCutAtOnce, Kw::None);  // the reader sets those of the words
    const size_t n = reader_.Read(tokens_.Extend(kCutAtOnce), keywords, kCutAtOnce);
    if (n < kCutAtOnce) readerDone_ = true;
    tokens_.Truncate(at + n);
    keywords_.Truncate(at + n);
    // Copied from blanks made once: bit fields set one token at a time are each read and
    // written back, which costs as much as the lexer's loop.
    static const Place kBlankPlaces[kCutAtOnce] = {};
    static const Gap kBlankGaps[kCutAtOnce] = {};
    std::copy_n(kBlankPlaces, n, places_.Extend(n));
    std::copy_n(kBlankGaps, n, gaps_.Extend(n));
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
  tokens_.DropFront(released);
  keywords_.DropFront(released);
  places_.DropFront(released);
  gaps_.DropFront(released);
  base_ = i;
}

}  // namespace kolvex::modern
