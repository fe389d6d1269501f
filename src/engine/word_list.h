// WordList: the words list (the correct spelling of every word) and the separators list
// (every symbol with the spaces that belong around it).
//
// The order of the entries is what a lookup sees: new entries go in front, every lookup
// walks from the front and takes the first match, and a FindWord hit moves to the front.
// So of two entries for the same word, the one added or found last wins. A list is a
// value: copying it gives an independent list (one per file of a batch run).
#pragma once

#include <cstddef>
#include <list>
#include <vector>

#include "util/counted_string.h"

namespace kolvex {

class WordList {
 public:
  // An empty list (what making a list empty before loading gives).
  WordList() = default;

  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  // The entries, first entry first; for tests and diagnostics only.
  std::vector<CountedString> Entries() const { return {entries_.begin(), entries_.end()}; }

 private:
  friend void InitWordList(WordList& list);
  friend void AddWord(WordList& list, const CountedString& text);
  friend bool FindWord(WordList& list, const CountedString& key);
  friend void RespellWord(const WordList& list, CountedString& word);
  friend const CountedString* FindSeparator(const WordList& list, const CountedString& key);
  friend void FreeWordList(WordList& list);

  std::list<CountedString> entries_;
};

// Makes the list empty.
void InitWordList(WordList& list);
// A copy of text becomes the new first entry.
void AddWord(WordList& list, const CountedString& text);
// Whether an entry equals key (already lowercase) without regard to case; the first such
// entry moves to the front. A miss leaves the list as it was.
bool FindWord(WordList& list, const CountedString& key);
// word becomes the stored spelling of the first entry equal to it without regard to case;
// without one it stays, in lowercase. The order is not changed.
void RespellWord(const WordList& list, CountedString& word);
// The first entry whose text without its spaces equals key byte for byte, or nullptr. A key
// holding a space never matches, nor (for any key but the empty one, which no caller
// passes) an entry of spaces only. The order is not changed.
const CountedString* FindSeparator(const WordList& list, const CountedString& key);
// Frees every entry; the list is empty afterwards.
void FreeWordList(WordList& list);

}  // namespace kolvex
