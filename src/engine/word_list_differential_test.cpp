// The indexed WordList against a plain list that does what the order rules say, step by
// step: a vector walked from the front. Random sequences of AddWord, FindWord, RespellWord,
// FindSeparator, copies, moves and emptying run on both, over texts from a small alphabet
// (so that keys collide: letters in both cases, spaces, accented letters of the code page),
// and every result and the whole order are compared after every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/word_list.h"

namespace kolvex {
namespace {

// The rules as written: entries first entry first, every lookup a walk from the front.
struct PlainList {
  std::vector<CountedString> entries;

  void Add(const CountedString& text) { entries.insert(entries.begin(), text); }

  bool Find(const CountedString& key) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (LowerCaseString(entries[i]) == key) {
        const CountedString hit = entries[i];
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        entries.insert(entries.begin(), hit);
        return true;
      }
    }
    return false;
  }

  void Respell(CountedString& word) const {
    word = LowerCaseString(word);
    for (const CountedString& entry : entries) {
      if (LowerCaseString(entry) == word) {
        word = entry;
        return;
      }
    }
  }

  std::optional<std::string_view> Separator(const CountedString& key) const {
    for (const CountedString& entry : entries) {
      if (RemoveSpaces(entry) == key) return entry.View();
    }
    return std::nullopt;
  }
};

struct Pair {
  WordList indexed;
  PlainList plain;
};

class RandomOperations {
 public:
  explicit RandomOperations(uint32_t seed) : random_(seed) {}

  // 0 to maxLength bytes of an alphabet in which many texts share a key.
  CountedString Text(int maxLength) {
    static const char alphabet[] = {'a', 'A', 'b', 'B', ' ', '_', '1', '\x80', '\x87', ':', '='};
    const int length = Below(maxLength + 1);
    CountedString text;
    for (int i = 0; i < length; ++i) text.Append(static_cast<uint8_t>(alphabet[Below(sizeof alphabet)]));
    return text;
  }
  // Mostly lowercase, as the callers pass it; sometimes not, which never finds anything.
  CountedString Key(int maxLength) {
    const CountedString text = Text(maxLength);
    return Below(4) == 0 ? text : LowerCaseString(text);
  }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  std::mt19937 random_;
};

std::string Describe(const std::vector<CountedString>& entries) {
  std::string text;
  for (const CountedString& entry : entries) text += "[" + entry.Str() + "]";
  return text;
}

void ExpectSameOrder(const Pair& pair) {
  ASSERT_EQ(pair.indexed.Entries(), pair.plain.entries)
      << "indexed " << Describe(pair.indexed.Entries()) << "\nplain   " << Describe(pair.plain.entries);
  ASSERT_EQ(pair.indexed.Size(), pair.plain.entries.size());
  ASSERT_EQ(pair.indexed.Empty(), pair.plain.entries.empty());
}

// One step on one of the lists: an operation of the list, or a copy, move or emptying that
// makes, replaces or resets a list.
void Step(RandomOperations& r, std::vector<Pair>& lists, std::string& trace) {
  Pair& pair = lists[static_cast<size_t>(r.Below(static_cast<int>(lists.size())))];
  const int what = r.Below(100);
  if (what < 35) {
    const CountedString text = r.Text(4);
    trace += "Add(" + text.Str() + ") ";
    ASSERT_EQ(AddWord(pair.indexed, text), text.View()) << trace;
    pair.plain.Add(text);
  } else if (what < 48) {
    const CountedString key = r.Key(3);
    trace += "Find(" + key.Str() + ") ";
    ASSERT_EQ(FindWord(pair.indexed, key), pair.plain.Find(key)) << trace;
  } else if (what < 60) {
    // FindWord and RespellWord as one lookup.
    const CountedString key = r.Key(3);
    trace += "FindSpelling(" + key.Str() + ") ";
    const std::optional<std::string_view> spelling = FindSpelling(pair.indexed, key);
    CountedString expected = key;
    const bool found = pair.plain.Find(key);
    if (found) pair.plain.Respell(expected);
    ASSERT_EQ(spelling.has_value(), found) << trace;
    if (found) {
      ASSERT_EQ(*spelling, expected.View()) << trace;
    }
  } else if (what < 72) {
    CountedString indexedWord = r.Text(3);
    CountedString plainWord = indexedWord;
    trace += "Respell(" + indexedWord.Str() + ") ";
    RespellWord(pair.indexed, indexedWord);
    pair.plain.Respell(plainWord);
    ASSERT_EQ(indexedWord, plainWord) << trace;
  } else if (what < 87) {
    const CountedString key = r.Below(3) == 0 ? r.Text(4) : RemoveSpaces(r.Text(4));
    trace += "Separator(" + key.Str() + ") ";
    ASSERT_EQ(FindSeparator(pair.indexed, key.View()), pair.plain.Separator(key)) << trace;
  } else if (what < 93) {
    trace += "Copy ";
    if (lists.size() < 6) {
      lists.push_back(Pair{pair.indexed, pair.plain});  // invalidates pair
    } else {
      Pair& target = lists[static_cast<size_t>(r.Below(static_cast<int>(lists.size())))];
      target.indexed = pair.indexed;
      target.plain = pair.plain;
    }
  } else if (what < 97) {
    trace += "Move ";
    Pair& target = lists[static_cast<size_t>(r.Below(static_cast<int>(lists.size())))];
    if (&target != &pair) {
      target.indexed = std::move(pair.indexed);
      target.plain = std::move(pair.plain);
      pair.plain.entries.clear();  // a moved-from list is empty
    }
  } else {
    trace += "Free ";
    if (r.Below(2) == 0) {
      FreeWordList(pair.indexed);
    } else {
      InitWordList(pair.indexed);
    }
    pair.plain.entries.clear();
  }
  for (const Pair& each : lists) ExpectSameOrder(each);
}

TEST(WordListDifferential, RandomSequencesGiveWhatAPlainListGives) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomOperations r(seed);
    std::vector<Pair> lists(1);
    std::string trace;
    for (int step = 0; step < 200; ++step) {
      Step(r, lists, trace);
      if (HasFatalFailure()) return;
    }
  }
}

// Thousands of entries (the indexes grow many times) in a loaded list and in copies that
// go their own ways, as a batch run's files do.
TEST(WordListDifferential, LargeLoadedListAndItsCopies) {
  RandomOperations r(2024);
  Pair loaded;
  for (int i = 0; i < 5000; ++i) {
    const CountedString text = r.Text(6);
    AddWord(loaded.indexed, text);
    loaded.plain.Add(text);
  }
  ExpectSameOrder(loaded);
  for (int copy = 0; copy < 3; ++copy) {
    Pair file{loaded.indexed, loaded.plain};
    for (int i = 0; i < 2000; ++i) {
      const CountedString key = r.Key(5);
      ASSERT_EQ(FindWord(file.indexed, key), file.plain.Find(key));
      if (i % 3 == 0) {
        const CountedString text = r.Text(6);
        AddWord(file.indexed, text);
        file.plain.Add(text);
      }
      const CountedString bare = RemoveSpaces(r.Text(6));
      ASSERT_EQ(FindSeparator(file.indexed, bare.View()), file.plain.Separator(bare));
    }
    ExpectSameOrder(file);
    ExpectSameOrder(loaded);  // the copies left the loaded list as it was
  }
}

}  // namespace
}  // namespace kolvex
