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
  Token cut[kCutAtOnce];
  while (!readerDone_ && i >= end_) {
    const size_t n = reader_.Read(cut, kCutAtOnce);
    if (n < kCutAtOnce) readerDone_ = true;
    const size_t at = slots_.size();
    slots_.resize(at + n);
    for (size_t k = 0; k < n; ++k) {
      Slot& slot = slots_[at + k];
      slot.token = cut[k];
      if (cut[k].kind == TokenKind::Word) {
        slot.keyword = KeywordOf(std::string_view(text_.data() + cut[k].begin, cut[k].end - cut[k].begin));
      }
    }
    end_ += n;
  }
  return i < end_;
}

void TokenWindow::Release(size_t i) {
  if (i > end_) i = end_;
  if (i <= released_) return;
  released_ = i;
  const size_t released = i - base_;
  if (released < kReuseAt || 2 * released < slots_.size()) return;
  slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(released));
  base_ = i;
}

}  // namespace kolvex::modern
