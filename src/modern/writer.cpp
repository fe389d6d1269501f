// The writer: the gaps and tokens in order into one text.
#include "modern/writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "modern/keywords.h"

namespace kolvex::modern {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

namespace {

char AsciiLowerOf(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Eight bytes at a time, each with the bit 0x20 set: two words alike apart from ASCII case
// are alike so, whatever else they hold, and so hash alike.
uint64_t NoCaseTable::Hash(std::string_view word) {
  constexpr uint64_t kLowercaseBits = 0x2020202020202020u;
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  uint64_t hash = word.size() * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= word.size(); i += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, word.data() + i, 8);
    hash = (hash ^ (chunk | kLowercaseBits)) * kMultiplier;
  }
  if (i < word.size()) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, word.data() + i, word.size() - i);
    hash = (hash ^ (chunk | kLowercaseBits)) * kMultiplier;
  }
  return hash ^ (hash >> 29);
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLowerOf(a[i]) != AsciiLowerOf(b[i])) return false;
  }
  return true;
}

}  // namespace

const std::string_view* NoCaseTable::Find(std::string_view word, uint64_t hash) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t k = hash & mask;; k = (k + 1) & mask) {
    const Slot& slot = slots_[k];
    if (slot.word.empty()) return nullptr;
    if (slot.hash == hash && (slot.word == word || SameIgnoringCase(slot.word, word))) return &slot.spelling;
  }
}

void NoCaseTable::Add(std::string_view word, uint64_t hash, std::string_view spelling) {
  if (2 * (used_ + 1) > slots_.size()) Grow();  // at most half full: probes stay short
  const size_t mask = slots_.size() - 1;
  size_t k = hash & mask;
  while (!slots_[k].word.empty()) k = (k + 1) & mask;
  slots_[k] = Slot{hash, word, spelling};
  ++used_;
}

void NoCaseTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 256 : 2 * old.size(), Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.word.empty()) continue;
    size_t k = slot.hash & mask;
    while (!slots_[k].word.empty()) k = (k + 1) & mask;
    slots_[k] = slot;
  }
}

ListedSpellings::ListedSpellings(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    const uint64_t hash = NoCaseTable::Hash(entry);
    if (!entry.empty() && table_.Find(entry, hash) == nullptr) table_.Add(entry, hash, entry);
  }
}

// A word met before is answered by the text's own table alone, which holds the words list's
// spelling of it too.
std::string_view Spelling::Spell(std::string_view word) {
  const uint64_t hash = NoCaseTable::Hash(word);
  if (const std::string_view* known = known_.Find(word, hash)) return *known;
  std::string_view spelling = word;
  if (const std::string_view* listed = listed_.Find(word, hash)) {
    spelling = *listed;
  } else if (IsReserved(KeywordOf(word))) {
    spelling = lowercase_.emplace_back(AsciiLower(word));
  }
  known_.Add(word, hash, spelling);
  return spelling;
}

std::string_view Spelling::Keep(std::string_view word) {
  const uint64_t hash = NoCaseTable::Hash(word);
  if (known_.Find(word, hash) == nullptr) {
    const std::string_view* listed = listed_.Find(word, hash);
    known_.Add(word, hash, listed != nullptr ? *listed : word);
  }
  return word;
}

namespace {

bool EndsInBlank(const std::string& out) { return !out.empty() && (out.back() == ' ' || out.back() == '\t'); }

// Text with its line ends (CR LF, CR, LF) as lineEnd; trimmed: without blanks before them.
// The runs between line ends go in whole: comments and verbatim text are a large part of
// many sources.
void AppendWithLineEnds(std::string& out, std::string_view text, std::string_view lineEnd, bool trimmed = false) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    out.append(text.substr(start, i - start));
    while (trimmed && EndsInBlank(out)) out.pop_back();
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += lineEnd;
    start = i + 1;
  }
  out.append(text.substr(start));
}

}  // namespace

void AppendComment(std::string& out, std::string_view comment, std::string_view lineEnd) {
  AppendWithLineEnds(out, comment, lineEnd, true);
  if (comment.starts_with("//")) {
    while (EndsInBlank(out)) out.pop_back();
  }
}

namespace {

// Hands on the written lines, up to the last LF; the line being written stays, since its
// blanks may still be taken back.
void HandOnLines(std::string& out, const TextPieces& handOn) {
  const size_t lastLf = out.rfind('\n');
  if (lastLf == std::string::npos) return;
  handOn(std::string_view(out).substr(0, lastLf + 1));
  out.erase(0, lastLf + 1);
}

}  // namespace

Writer::Writer(TokenWindow& tokens, Spelling& spelling, std::string_view lineEnd, TextPieces handOn)
    : tokens_(tokens), text_(tokens.text()), spelling_(spelling), lineEnd_(lineEnd), handOn_(std::move(handOn)) {
  out_.reserve(kPieceSize + kPieceSize / 4);
}

// The text is handed on whenever it grows past a piece, before the next token's gap.
void Writer::Write(size_t i) {
  if (out_.size() >= handOnAt_) {
    HandOnLines(out_, handOn_);
    // A line longer than a piece is looked through again only when it has doubled.
    handOnAt_ = std::max(kPieceSize, 2 * out_.size());
  }
  const Token& t = tokens_[i];
  const Gap& gap = tokens_.GapAt(i);
  const uint32_t from = i == 0 ? 0 : tokens_[i - 1].end;
  if (gap.verbatim) {
    AppendWithLineEnds(out_, text_.substr(from, t.begin - from), lineEnd_, !gap.exact);
  } else {
    for (int n = 0; n < gap.newlines; ++n) out_ += lineEnd_;
    out_.append(gap.spaces, ' ');
  }
  const std::string_view word(text_.data() + t.begin, t.end - t.begin);
  if (gap.verbatim) {
    if (t.kind == TokenKind::String) {
      out_ += word;
    } else {
      AppendWithLineEnds(out_, word, lineEnd_);
    }
  } else if (t.kind == TokenKind::Word) {
    out_ += gap.keepSpelling ? spelling_.Keep(word) : spelling_.Spell(word);
  } else if (t.kind == TokenKind::Comment || t.kind == TokenKind::Directive) {
    AppendComment(out_, word, lineEnd_);
    // A comment left open runs to the end of the text: it ends there without blank lines,
    // which the final line end would otherwise add to on every run.
    if (t.end == text_.size()) {
      while (!out_.empty() && (out_.back() == '\r' || out_.back() == '\n' || out_.back() == ' ' || out_.back() == '\t')) {
        out_.pop_back();
      }
    }
  } else {
    out_ += word;
  }
  last_ = i;
  wrote_ = true;
}

void Writer::Finish() {
  if (wrote_) {
    const Token& last = tokens_[last_];
    if (tokens_.GapAt(last_).verbatim) {
      // The text after "end." passes through to its end.
      AppendWithLineEnds(out_, text_.substr(last.end), lineEnd_);
    } else if (!(last.kind == TokenKind::String && last.end == text_.size() && last.spansLines)) {
      // (A multi-line string left open holds the end of the text itself.)
      out_ += lineEnd_;
    }
  }
  if (!out_.empty()) handOn_(out_);
  out_.clear();
}

}  // namespace kolvex::modern
