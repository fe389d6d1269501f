// The words and separators lists, indexed: the order rules of a list walked from the front
// (insertion in front, the first match wins, a FindWord hit moves to the front) kept
// without walking it.
//
// Among the entries of one lowercase text the order never changes: a FindWord hit moves the
// first of them, which stays the first, and a new entry goes in front of all of them. So the
// first entry for a lowercase text is always the one of them added last, and that is all the
// lowercase index holds. Entries with the same text without spaces can change places among
// themselves (their lowercase texts may differ, "a b" and "ab"), so that index chains all
// of them and FindSeparator takes the one nearest the front by its recency.
#include "engine/word_list.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>

namespace kolvex {

namespace {

uint64_t Load64(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

uint64_t Load32(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

uint64_t Mix(uint64_t hash, uint64_t word) {
  constexpr uint64_t kMix = 0xBF58476D1CE4E5B9u;
  hash = (hash ^ word) * kMix;
  return hash ^ (hash >> 31);
}

// A hash of a key's bytes, mixed by multiplication: eight at a time, the last eight (or,
// for a key of four to seven, the first and the last four) read as one word, so that no
// byte is handled alone but in keys of one to three bytes. The length is mixed in first,
// so overlapping reads cannot make two keys of different lengths alike.
uint32_t KeyHash(std::string_view key) {
  const char* bytes = key.data();
  const std::size_t n = key.size();
  uint64_t hash = 0x9E3779B97F4A7C15u ^ n;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) hash = Mix(hash, Load64(bytes + i));
    hash = Mix(hash, Load64(bytes + n - 8));
  } else if (n >= 4) {
    hash = Mix(hash, Load32(bytes) << 32 | Load32(bytes + n - 4));
  } else if (n > 0) {
    const auto byte = [&](std::size_t i) { return uint64_t{static_cast<uint8_t>(bytes[i])}; };
    hash = Mix(hash, byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// Byte for byte, in words of eight or four bytes (the last one overlapping the one before)
// as the hash reads them: the keys are a few bytes long, too short to be worth a call to
// memcmp.
bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (Load64(x + i) != Load64(y + i)) return false;
    }
    return Load64(x + n - 8) == Load64(y + n - 8);
  }
  if (n >= 4) return Load32(x) == Load32(y) && Load32(x + n - 4) == Load32(y + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace

// A run of entries in the order they were added, with their texts one after another and
// the two indexes. Entries are numbered across the whole list: a layer's entries follow
// those of the layers before it.
//
// The index by text without spaces serves FindSeparator alone, which the formatter never
// asks of its words list, whose entries are the many: a layer makes that index when it is
// first needed. A shared layer may then be asked from several threads at once, so making it
// is done under a lock, once.
struct WordList::Layer {
  // Each entry keeps in texts its text as added, then its lowercase text and its text
  // without spaces (what FindWord and RespellWord, and FindSeparator, compare with), each
  // only where it differs from the text: a word has no spaces, and many have no capitals.
  struct Entry {
    uint32_t offset;  // of the text in texts; the lowercase and the bare text follow
    uint8_t length;
    uint8_t bareLength;
    bool ownLowercase;  // the lowercase text follows the text
    bool ownBare;       // the bare text follows them
  };

  // Entry numbers by the hash of the key that their texts give; linear probing in a table
  // of a power-of-two size. A lookup that misses probes until an empty slot: a table of a
  // words file, asked mostly for words it lacks, is kept at most half full; a table past
  // 16,384 slots three quarters, for its memory.
  struct KeyIndex {
    struct Slot {
      uint32_t hash = 0;
      uint32_t entry = kNone;
    };
    static constexpr size_t kSmallTable = 16384;
    std::vector<Slot> slots;
    size_t used = 0;

    template <class Matches>
    uint32_t Find(uint32_t hash, const Matches& matches) const {
      if (slots.empty()) return kNone;
      const size_t mask = slots.size() - 1;
      for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.entry == kNone) return kNone;
        if (slot.hash == hash && matches(slot.entry)) return slot.entry;
      }
    }

    // The key now finds entry; returns the entry it found before, or kNone.
    template <class Matches>
    uint32_t Put(uint32_t hash, uint32_t entry, const Matches& matches) {
      const size_t limit = slots.size() <= kSmallTable ? slots.size() / 2 : slots.size() / 4 * 3;
      if (used + 1 > limit) Grow();
      const size_t mask = slots.size() - 1;
      for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.entry == kNone) {
          slot = Slot{hash, entry};
          ++used;
          return kNone;
        }
        if (slot.hash == hash && matches(slot.entry)) return std::exchange(slot.entry, entry);
      }
    }

    void Grow() {
      std::vector<Slot> old = std::move(slots);
      slots.assign(std::max<size_t>(16, old.size() * 2), Slot{});
      const size_t mask = slots.size() - 1;
      for (const Slot& slot : old) {
        if (slot.entry == kNone) continue;
        size_t i = slot.hash & mask;
        while (slots[i].entry != kNone) i = (i + 1) & mask;
        slots[i] = slot;
      }
    }
  };

  explicit Layer(uint32_t firstNumber) : first(firstNumber) {}
  Layer(const Layer& other)
      : first(other.first), texts(other.texts), entries(other.entries), byLowercase(other.byLowercase) {
    if (other.bareIndexed) {
      byWithoutSpaces = other.byWithoutSpaces;
      sameKeyBefore = other.sameKeyBefore;
      bareIndexed = true;
    }
  }
  Layer& operator=(const Layer&) = delete;

  uint32_t End() const { return first + static_cast<uint32_t>(entries.size()); }

  std::string_view Text(uint32_t number) const {
    const Entry& entry = entries[number - first];
    return std::string_view(texts.data() + entry.offset, entry.length);
  }
  std::string_view LowercaseText(uint32_t number) const {
    const Entry& entry = entries[number - first];
    return std::string_view(texts.data() + entry.offset + (entry.ownLowercase ? entry.length : 0), entry.length);
  }
  std::string_view BareText(uint32_t number) const {
    const Entry& entry = entries[number - first];
    if (!entry.ownBare) return std::string_view(texts.data() + entry.offset, entry.length);
    const size_t after = entry.length * (entry.ownLowercase ? 2u : 1u);
    return std::string_view(texts.data() + entry.offset + after, entry.bareLength);
  }

  // After FindBare.
  uint32_t SameKeyBefore(uint32_t number) const { return sameKeyBefore[number - first]; }

  uint32_t FindLowercase(std::string_view key, uint32_t hash) const {
    return byLowercase.Find(hash, [&](uint32_t candidate) { return SameText(LowercaseText(candidate), key); });
  }
  uint32_t FindBare(std::string_view key, uint32_t hash) const {
    if (!bareIndexed.load(std::memory_order_acquire)) IndexBare();
    return byWithoutSpaces.Find(hash, [&](uint32_t candidate) { return SameText(BareText(candidate), key); });
  }

  // The entry becomes the head of the chain of its text without spaces.
  void PutBare(uint32_t number) const {
    const std::string_view bare = BareText(number);
    sameKeyBefore.push_back(
        byWithoutSpaces.Put(KeyHash(bare), number, [&](uint32_t other) { return BareText(other) == bare; }));
  }

  void IndexBare() const {
    std::lock_guard<std::mutex> lock(bareIndexing);
    if (bareIndexed.load(std::memory_order_relaxed)) return;
    sameKeyBefore.reserve(entries.size());
    for (uint32_t number = first; number < End(); ++number) PutBare(number);
    bareIndexed.store(true, std::memory_order_release);
  }

  // The new entry becomes the one that its lowercase text finds, and, once that index is
  // made, the head of the chain of its text without spaces.
  uint32_t Add(std::string_view text) {
    const uint32_t number = End();
    char lowerBytes[CountedString::kMaxLength];
    char bareBytes[CountedString::kMaxLength];
    std::size_t bareLength = 0;
    bool ownLowercase = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      lowerBytes[i] = static_cast<char>(LowerCaseChar(c));
      ownLowercase |= lowerBytes[i] != text[i];
      if (c != ' ') bareBytes[bareLength++] = text[i];
    }
    const bool ownBare = bareLength != text.size();
    const auto offset = static_cast<uint32_t>(texts.size());
    texts.append(text);
    if (ownLowercase) texts.append(lowerBytes, text.size());
    if (ownBare) texts.append(bareBytes, bareLength);
    entries.push_back(Entry{offset, static_cast<uint8_t>(text.size()), static_cast<uint8_t>(bareLength),
                            ownLowercase, ownBare});
    const std::string_view lower = LowercaseText(number);
    byLowercase.Put(KeyHash(lower), number, [&](uint32_t other) { return LowercaseText(other) == lower; });
    if (bareIndexed.load(std::memory_order_relaxed)) PutBare(number);
    return number;
  }

  uint32_t first;
  std::string texts;
  std::vector<Entry> entries;
  KeyIndex byLowercase;  // lowercase text -> the entry of it added last
  // Made when first needed: text without spaces -> the entry of it added last, and for
  // each entry the one added before it with the same text without spaces.
  mutable KeyIndex byWithoutSpaces;
  mutable std::vector<uint32_t> sameKeyBefore;
  mutable std::atomic<bool> bareIndexed{false};
  mutable std::mutex bareIndexing;
};

WordList::WordList() = default;
WordList::~WordList() = default;

// The copy shares the loaded entries; from now on both lists add to layers of their own.
WordList::WordList(const WordList& other)
    : base_(other.base_),
      own_(other.own_ ? std::make_unique<Layer>(*other.own_) : nullptr),
      baseRecency_(other.baseRecency_),
      baseTouches_(other.baseTouches_),
      ownRecency_(other.ownRecency_),
      clock_(other.clock_),
      baseShadowed_(other.baseShadowed_),
      separatorFirstBytes_(other.separatorFirstBytes_),
      separatorSecondBytes_(other.separatorSecondBytes_),
      hasBlankEntry_(other.hasBlankEntry_) {
  if (base_) {
    other.baseShared_ = true;
    baseShared_ = true;
    other.baseRecencyShared_ = true;
    baseRecencyShared_ = true;
  }
}

WordList& WordList::operator=(const WordList& other) {
  if (this != &other) *this = WordList(other);
  return *this;
}

WordList::WordList(WordList&& other) noexcept
    : base_(std::move(other.base_)),
      baseShared_(other.baseShared_.load()),
      own_(std::move(other.own_)),
      baseRecency_(std::move(other.baseRecency_)),
      baseRecencyShared_(other.baseRecencyShared_.load()),
      baseTouches_(std::move(other.baseTouches_)),
      ownRecency_(std::move(other.ownRecency_)),
      clock_(other.clock_),
      baseShadowed_(std::move(other.baseShadowed_)),
      separatorFirstBytes_(other.separatorFirstBytes_),
      separatorSecondBytes_(other.separatorSecondBytes_),
      hasBlankEntry_(other.hasBlankEntry_) {
  other.Clear();
}

WordList& WordList::operator=(WordList&& other) noexcept {
  if (this == &other) return *this;
  base_ = std::move(other.base_);
  baseShared_ = other.baseShared_.load();
  own_ = std::move(other.own_);
  baseRecency_ = std::move(other.baseRecency_);
  baseRecencyShared_ = other.baseRecencyShared_.load();
  baseTouches_ = std::move(other.baseTouches_);
  ownRecency_ = std::move(other.ownRecency_);
  clock_ = other.clock_;
  baseShadowed_ = std::move(other.baseShadowed_);
  separatorFirstBytes_ = other.separatorFirstBytes_;
  separatorSecondBytes_ = other.separatorSecondBytes_;
  hasBlankEntry_ = other.hasBlankEntry_;
  other.Clear();
  return *this;
}

void WordList::Clear() {
  base_.reset();
  baseShared_ = false;
  own_.reset();
  baseRecency_.reset();
  baseRecencyShared_ = false;
  baseTouches_.clear();
  ownRecency_.clear();
  clock_ = 0;
  baseShadowed_.clear();
  separatorFirstBytes_.reset();
  separatorSecondBytes_.reset();
  hasBlankEntry_ = false;
}

std::size_t WordList::Size() const { return BaseSize() + ownRecency_.size(); }

uint32_t WordList::BaseSize() const { return base_ ? base_->End() : 0; }

bool WordList::IsOwn(uint32_t entry) const { return own_ && entry >= own_->first; }

std::string_view WordList::Text(uint32_t entry) const {
  return IsOwn(entry) ? own_->Text(entry) : base_->Text(entry);
}

// The last move to the front that a copy noted for a loaded entry is its recency.
uint64_t WordList::Recency(uint32_t entry) const {
  if (IsOwn(entry)) return ownRecency_[entry - own_->first];
  for (auto touch = baseTouches_.rbegin(); touch != baseTouches_.rend(); ++touch) {
    if (touch->first == entry) return touch->second;
  }
  return (*baseRecency_)[entry];
}

// The recency of the loaded entries is written in place only while no copy shares it:
// once shared it never changes, so copies in other threads may read it. A list that shares
// it notes its moves until they are many enough to be worth an array of its own, which
// also keeps Recency's walk through the notes short.
void WordList::SetRecency(uint32_t entry, uint64_t recency) {
  if (IsOwn(entry)) {
    ownRecency_[entry - own_->first] = recency;
  } else if (!baseRecencyShared_) {
    (*baseRecency_)[entry] = recency;
  } else {
    baseTouches_.emplace_back(entry, recency);
    if (baseTouches_.size() > std::max<std::size_t>(64, BaseSize() / 16)) TakeOwnBaseRecency();
  }
}

void WordList::TakeOwnBaseRecency() {
  auto own = std::make_shared<std::vector<uint64_t>>(*baseRecency_);
  for (const auto& [entry, recency] : baseTouches_) (*own)[entry] = recency;
  baseTouches_.clear();
  baseRecency_ = std::move(own);
  baseRecencyShared_ = false;
}

std::vector<CountedString> WordList::Entries() const {
  std::vector<uint64_t> recency(Size());
  for (uint32_t entry = 0; entry < recency.size(); ++entry) {
    recency[entry] = IsOwn(entry) ? ownRecency_[entry - own_->first] : (*baseRecency_)[entry];
  }
  for (const auto& [entry, touched] : baseTouches_) recency[entry] = touched;
  std::vector<uint32_t> order(recency.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return recency[a] > recency[b]; });
  std::vector<CountedString> entries;
  entries.reserve(order.size());
  for (uint32_t entry : order) entries.emplace_back(Text(entry));
  return entries;
}

// Every own entry is nearer the front than every base entry of the same lowercase text, so
// the base answers for a text only while no own entry shadows its entry for it. Most words
// a run looks up are loaded ones, found so with one probe of the smaller table.
uint32_t WordList::FirstWithLowercase(const CountedString& key) const {
  const std::string_view text = key.View();
  const uint32_t hash = KeyHash(text);
  if (base_) {
    const uint32_t entry = base_->FindLowercase(text, hash);
    if (entry != kNone && !(entry < baseShadowed_.size() && baseShadowed_[entry])) return entry;
  }
  return own_ ? own_->FindLowercase(text, hash) : kNone;
}

uint32_t WordList::FirstWithoutSpaces(std::string_view text) const {
  if (text.empty() ? !hasBlankEntry_ : !separatorFirstBytes_[static_cast<uint8_t>(text[0])]) return kNone;
  if (text.size() >= 2 && !separatorSecondBytes_[static_cast<uint8_t>(text[1])]) return kNone;
  const uint32_t hash = KeyHash(text);
  uint32_t first = kNone;
  for (const Layer* layer : {base_.get(), own_.get()}) {
    if (layer == nullptr) continue;
    for (uint32_t entry = layer->FindBare(text, hash); entry != kNone; entry = layer->SameKeyBefore(entry)) {
      if (first == kNone || Recency(entry) > Recency(first)) first = entry;
    }
  }
  return first;
}

void InitWordList(WordList& list) { list.Clear(); }

// Into the loaded entries while no copy shares them, else into the list's own.
std::string_view AddWord(WordList& list, const CountedString& text) {
  const bool intoBase = !list.baseShared_;
  if (intoBase && !list.base_) list.base_ = std::make_shared<WordList::Layer>(0);
  if (!intoBase && !list.own_) list.own_ = std::make_unique<WordList::Layer>(list.BaseSize());
  WordList::Layer* layer = intoBase ? list.base_.get() : list.own_.get();
  const uint32_t entry = layer->Add(text.View());
  if (!intoBase && list.base_) {
    const std::string_view lower = layer->LowercaseText(entry);
    if (const uint32_t shadowed = list.base_->FindLowercase(lower, KeyHash(lower)); shadowed != WordList::kNone) {
      list.baseShadowed_.resize(list.BaseSize());
      list.baseShadowed_[shadowed] = true;
    }
  }
  if (intoBase) {
    if (!list.baseRecency_) list.baseRecency_ = std::make_shared<std::vector<uint64_t>>();
    list.baseRecency_->push_back(++list.clock_);
  } else {
    list.ownRecency_.push_back(++list.clock_);
  }
  const std::string_view bare = layer->BareText(entry);
  if (bare.empty()) list.hasBlankEntry_ = true;
  if (bare.size() >= 1) list.separatorFirstBytes_.set(static_cast<uint8_t>(bare[0]));
  if (bare.size() >= 2) list.separatorSecondBytes_.set(static_cast<uint8_t>(bare[1]));
  return layer->Text(entry);
}

bool FindWord(WordList& list, const CountedString& key) { return FindSpelling(list, key).has_value(); }

std::optional<std::string_view> FindSpelling(WordList& list, const CountedString& key) {
  const uint32_t hit = list.FirstWithLowercase(key);
  if (hit == WordList::kNone) return std::nullopt;
  list.SetRecency(hit, ++list.clock_);
  return list.Text(hit);
}

void RespellWord(const WordList& list, CountedString& word) {
  for (int i = 1; i <= word.Length(); ++i) word.Set(i, LowerCaseChar(word.At(i)));
  const uint32_t entry = list.FirstWithLowercase(word);
  if (entry == WordList::kNone) return;
  word.Clear();
  word.Append(list.Text(entry));
}

std::optional<std::string_view> FindSeparator(const WordList& list, std::string_view key) {
  const uint32_t entry = list.FirstWithoutSpaces(key);
  if (entry == WordList::kNone) return std::nullopt;
  return list.Text(entry);
}

bool MayBeginSeparator(const WordList& list, uint8_t c) { return list.separatorFirstBytes_[c]; }

void FreeWordList(WordList& list) { list.Clear(); }

}  // namespace kolvex
