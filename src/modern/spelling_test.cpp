// The spellings of a text's words: the words list's, else that of the first occurrence, a
// reserved word that the list lacks in lowercase; and the tables lent to the texts of a run,
// which each get the list's words alone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "modern/keywords.h"
#include "modern/writer.h"

namespace kolvex::modern {
namespace {

std::string Spelt(Spelling& spelling, std::string_view word) {
  return std::string(spelling.Spell(word, KeywordOf(word)));
}

std::string InTheOtherCase(std::string word) {
  for (char& c : word) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
  }
  return word;
}

// Words of the sizes that are compared in different ways: up to three bytes, up to seven,
// eight, up to sixteen, more, and more than three times eight.
const std::vector<std::string> kWordsOfEverySize = {
    "a",        "Ab",        "aBc",
    "AbcD",     "abcDefg",   "AbcdEfgh",
    "abcdEfghX", "AbcdefghIjklmnoP", "AbcdefghijklmnoPq",
    "ABcdefghijklmnopqrstuvwxyZ", "ABcdefghijklmnopqrstuvwxyZ0123456789",
};

// Each listed word is found in any case; a word alike with one of them but in one byte, at
// any offset, is another word, which keeps the spelling it is first met in.
TEST(SpellingTest, TheListSpellsItsWordsInAnyCaseAndNoOthers) {
  const ListedSpellings listed(kWordsOfEverySize);
  // The words spelt, which the spellings view: each listed word in the other case, and each
  // word alike with one but in one byte, in both cases.
  std::vector<std::string> listedInTheOtherCase;
  std::vector<std::string> others;
  std::vector<std::string> othersInTheOtherCase;
  for (const std::string& word : kWordsOfEverySize) {
    listedInTheOtherCase.push_back(InTheOtherCase(word));
    for (size_t at = 0; at < word.size(); ++at) {
      std::string other = word;
      other[at] = '_';
      others.push_back(other);
      othersInTheOtherCase.push_back(InTheOtherCase(other));
    }
  }
  Spelling spelling(listed);
  for (size_t k = 0; k < kWordsOfEverySize.size(); ++k) {
    SCOPED_TRACE(kWordsOfEverySize[k]);
    EXPECT_EQ(Spelt(spelling, listedInTheOtherCase[k]), kWordsOfEverySize[k]);
  }
  for (size_t k = 0; k < others.size(); ++k) {
    SCOPED_TRACE(others[k]);
    EXPECT_EQ(Spelt(spelling, others[k]), others[k]);
    EXPECT_EQ(Spelt(spelling, othersInTheOtherCase[k]), others[k]);
  }
}

// Bytes that are no letters, digits or _ are alike with none of them in any case, though
// some differ from one only in the bit that tells a letter's cases apart: an entry that
// holds one spells no word. The first of two entries alike apart from case wins.
TEST(SpellingTest, AnEntryWithOtherBytesSpellsNoWord) {
  const std::vector<std::string> entries = {"a\x7f", "X\x11", "Abcdefgh\x15jklmnopqrstuvwxyz", "Foo", "FOO"};  // the list views them
  const ListedSpellings listed(entries);
  Spelling spelling(listed);
  EXPECT_EQ(Spelt(spelling, "a_"), "a_");
  EXPECT_EQ(Spelt(spelling, "x1"), "x1");
  EXPECT_EQ(Spelt(spelling, "ABCDEFGH5JKLMNOPQRSTUVWXYZ"), "ABCDEFGH5JKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(Spelt(spelling, "foo"), "Foo");
}

// A declared name stands as written, and spells the occurrences after it when it is the
// first; one met before keeps the spelling of that. A reserved word the list lacks is
// written in lowercase, one it holds as the list spells it.
TEST(SpellingTest, FirstOccurrencesDeclaredOrNotAndReservedWords) {
  const std::vector<std::string> entries = {"Begin", "Listed"};  // the list views them
  const ListedSpellings listed(entries);
  Spelling spelling(listed);
  EXPECT_EQ(spelling.Keep("DeclaredFirst", Kw::None), "DeclaredFirst");
  EXPECT_EQ(Spelt(spelling, "DECLAREDFIRST"), "DeclaredFirst");
  EXPECT_EQ(Spelt(spelling, "usedFirst"), "usedFirst");
  EXPECT_EQ(spelling.Keep("USEDFIRST", Kw::None), "USEDFIRST");
  EXPECT_EQ(Spelt(spelling, "UsedFirst"), "usedFirst");
  EXPECT_EQ(spelling.Keep("LISTED", Kw::None), "LISTED");
  EXPECT_EQ(Spelt(spelling, "listed"), "Listed");
  EXPECT_EQ(Spelt(spelling, "BEGIN"), "Begin");
  EXPECT_EQ(Spelt(spelling, "ProCedure"), "procedure");
  EXPECT_EQ(Spelt(spelling, "PROCEDURE"), "procedure");
  EXPECT_EQ(Spelt(spelling, "Xor"), "xor");
}

// A text of many words grows its table past the size it was lent at, and one of very many
// past the size kept for the next text; each text after it gets the list's words, spelt
// as the list spells them, and none of those of the texts before.
TEST(SpellingTest, EachTextGetsTheListsWordsAlone) {
  const std::vector<std::string> entries = {"Listed", "ABcdefghijklmnopqrstuvwxyZ"};  // the list views them
  const ListedSpellings listed(entries);
  for (const size_t count : {size_t{3}, size_t{1000}, size_t{40000}, size_t{5}}) {
    SCOPED_TRACE(count);
    std::vector<std::string> words;
    std::vector<std::string> others;  // in the other case; the spellings are views of them
    for (size_t k = 0; k < count; ++k) {
      words.push_back((k % 2 == 0 ? "Word" : "AFairlyLongName") + std::to_string(k));
      others.push_back(InTheOtherCase(words.back()));
    }
    {
      Spelling spelling(listed);
      for (const std::string& word : words) ASSERT_EQ(Spelt(spelling, word), word);
      for (size_t k = 0; k < count; ++k) ASSERT_EQ(Spelt(spelling, others[k]), words[k]);
      EXPECT_EQ(Spelt(spelling, "LISTED"), "Listed");
      EXPECT_EQ(Spelt(spelling, "abcdefghijklmnopqrstuvwxyz"), "ABcdefghijklmnopqrstuvwxyZ");
    }
    Spelling next(listed);
    for (const std::string& other : others) ASSERT_EQ(Spelt(next, other), other);
    EXPECT_EQ(Spelt(next, "listed"), "Listed");
  }
}

// Texts formatted at the same time each spell their words in a table of their own. (A
// spelling views the words it is given, which so stand in constants or vectors.)
TEST(SpellingTest, TextsAtTheSameTimeSpellApart) {
  const std::vector<std::string> entries = {"Listed"};  // the list views them
  const ListedSpellings listed(entries);
  Spelling first(listed);
  Spelling second(listed);
  EXPECT_EQ(Spelt(first, "Name"), "Name");
  EXPECT_EQ(Spelt(second, "NAME"), "NAME");
  EXPECT_EQ(Spelt(first, "name"), "Name");
  EXPECT_EQ(Spelt(second, "name"), "NAME");
  EXPECT_EQ(Spelt(second, "LISTED"), "Listed");
}

}  // namespace
}  // namespace kolvex::modern
