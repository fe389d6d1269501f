// The words and separators lists as a linked list that keeps the order rules: insertion
// in front, lookups from the front, a FindWord hit moved to the front.
#include "engine/word_list.h"

#include <algorithm>

namespace kolvex {

namespace {

// Equal without regard to the case of the ASCII letters; key is already lowercase.
bool EqualsLowercaseKey(const CountedString& entry, const CountedString& key) {
  if (entry.Length() != key.Length()) return false;
  for (int i = 1; i <= key.Length(); ++i) {
    if (LowerCaseChar(entry.At(i)) != key.At(i)) return false;
  }
  return true;
}

}  // namespace

void InitWordList(WordList& list) { list.entries_.clear(); }

void AddWord(WordList& list, const CountedString& text) { list.entries_.push_front(text); }

bool FindWord(WordList& list, const CountedString& key) {
  auto& entries = list.entries_;
  const auto hit = std::find_if(entries.begin(), entries.end(),
                                [&](const CountedString& entry) { return EqualsLowercaseKey(entry, key); });
  if (hit == entries.end()) return false;
  entries.splice(entries.begin(), entries, hit);
  return true;
}

void RespellWord(const WordList& list, CountedString& word) {
  word = LowerCaseString(word);
  for (const CountedString& entry : list.entries_) {
    if (EqualsLowercaseKey(entry, word)) {
      word = entry;
      return;
    }
  }
}

const CountedString* FindSeparator(const WordList& list, const CountedString& key) {
  for (const CountedString& entry : list.entries_) {
    if (RemoveSpaces(entry) == key) return &entry;
  }
  return nullptr;
}

void FreeWordList(WordList& list) { list.entries_.clear(); }

}  // namespace kolvex
