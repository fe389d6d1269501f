// WordList: the words list (the correct spelling of every word) and the separators list
// (every symbol with the spaces that belong around it).
//
// The order of the entries is what a lookup sees: new entries go in front, every lookup
// takes the first match from the front, and a FindWord hit moves to the front. So of two
// entries for the same word, the one added or found last wins. A list is a value: copying
// it gives an independent list (one per file of a batch run).
//
// Lookups do not walk the list: entries are indexed by their lowercase text (FindWord,
// RespellWord) and by their text without spaces (FindSeparator), and the order is kept as
// a recency number per entry, the front entry having the largest. A copy shares the
// entries loaded before it was made and keeps only its own additions and its own order,
// so copying a large loaded list costs little.
#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "util/counted_string.h"

namespace kolvex {

class WordList {
 public:
  // An empty list (what making a list empty before loading gives).
  WordList();
  WordList(const WordList& other);
  WordList& operator=(const WordList& other);
  WordList(WordList&& other) noexcept;
  WordList& operator=(WordList&& other) noexcept;
  ~WordList();

  bool Empty() const { return Size() == 0; }
  std::size_t Size() const;
  // The entries, first entry first; for tests and diagnostics only.
  std::vector<CountedString> Entries() const;

 private:
  struct Layer;
  static constexpr uint32_t kNone = UINT32_MAX;

  friend void InitWordList(WordList& list);
  friend std::string_view AddWord(WordList& list, const CountedString& text);
  friend bool FindWord(WordList& list, const CountedString& key);
  friend std::optional<std::string_view> FindSpelling(WordList& list, const CountedString& key);
  friend bool MayBeginSeparator(const WordList& list, uint8_t c);
  friend void RespellWord(const WordList& list, CountedString& word);
  friend std::optional<std::string_view> FindSeparator(const WordList& list, std::string_view key);
  friend void FreeWordList(WordList& list);

  void Clear();
  uint32_t BaseSize() const;
  // One of the entries added since the loaded ones were shared: the own layer's, numbered
  // from its first. Told without asking the loaded layer its size, as every lookup asks.
  bool IsOwn(uint32_t entry) const;
  uint64_t Recency(uint32_t entry) const;
  void SetRecency(uint32_t entry, uint64_t recency);
  void TakeOwnBaseRecency();
  std::string_view Text(uint32_t entry) const;
  // The entry nearest the front whose lowercase text is key, or kNone.
  uint32_t FirstWithLowercase(const CountedString& key) const;
  // The entry nearest the front whose text without spaces is key, or kNone.
  uint32_t FirstWithoutSpaces(std::string_view key) const;

  // The entries loaded before the first copy was made; shared by the copies and, once
  // shared, never changed by any of them.
  std::shared_ptr<Layer> base_;
  mutable std::atomic<bool> baseShared_{false};
  // The entries added since then, this list's own.
  std::unique_ptr<Layer> own_;
  // How near the front each entry is: larger is nearer. A copy shares the recency of the
  // loaded entries with the list it was copied from, and notes its own moves of them to
  // the front in baseTouches_; only when it has made many does it take a recency array of
  // its own. So making a copy for a file costs nothing that grows with the list.
  std::shared_ptr<std::vector<uint64_t>> baseRecency_;
  mutable std::atomic<bool> baseRecencyShared_{false};
  std::vector<std::pair<uint32_t, uint64_t>> baseTouches_;  // entry and its new recency
  std::vector<uint64_t> ownRecency_;
  uint64_t clock_ = 0;
  // Base entries for whose lowercase text an own entry was added since: the own layer,
  // nearer the front, answers for them. Every other base entry answers without asking it.
  std::vector<bool> baseShadowed_;
  // The first and second bytes of the entries' texts without spaces (most symbols and
  // pairs are in no entry), and whether an entry is nothing but spaces.
  std::bitset<256> separatorFirstBytes_;
  std::bitset<256> separatorSecondBytes_;
  bool hasBlankEntry_ = false;
};

// Makes the list empty.
void InitWordList(WordList& list);
// A copy of text becomes the new first entry; the copy is returned, valid until the list
// next changes.
std::string_view AddWord(WordList& list, const CountedString& text);
// Whether an entry equals key (already lowercase) without regard to case; the first such
// entry moves to the front. A miss leaves the list as it was.
bool FindWord(WordList& list, const CountedString& key);
// FindWord, then the stored spelling of the entry found, as RespellWord gives it, in one
// lookup; valid until the list next changes. None, and the list unchanged, on a miss.
std::optional<std::string_view> FindSpelling(WordList& list, const CountedString& key);
// word becomes the stored spelling of the first entry equal to it without regard to case;
// without one it stays, in lowercase. The order is not changed.
void RespellWord(const WordList& list, CountedString& word);
// The text of the first entry whose text without its spaces equals key byte for byte, or
// none; the text stays valid until the list changes. A key holding a space never matches,
// nor (for any key but the empty one, which no caller passes) an entry of spaces only. The
// order is not changed.
std::optional<std::string_view> FindSeparator(const WordList& list, std::string_view key);
// Whether the text without spaces of some entry begins with c: FindSeparator finds nothing
// for a key that begins otherwise.
bool MayBeginSeparator(const WordList& list, uint8_t c);
// Frees every entry; the list is empty afterwards.
void FreeWordList(WordList& list);

}  // namespace kolvex
