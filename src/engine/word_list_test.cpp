// The order rules of the words and separators lists: front insertion, first match from the
// front, move to front on a FindWord hit.
#include "engine/word_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kolvex {
namespace {

// A list holding the given entries, first entry first.
WordList ListOf(std::initializer_list<const char*> frontFirst) {
  std::vector<const char*> entries(frontFirst);
  WordList list;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) AddWord(list, CountedString(*it));
  return list;
}

std::vector<std::string> Texts(const WordList& list) {
  std::vector<std::string> texts;
  for (const CountedString& entry : list.Entries()) texts.push_back(entry.Str());
  return texts;
}

using Strings = std::vector<std::string>;

TEST(WordList, AddWordGoesInFront) {
  WordList list = ListOf({"a", "b"});
  AddWord(list, CountedString("x"));
  EXPECT_EQ(Texts(list), (Strings{"x", "a", "b"}));
}

TEST(WordList, FindWordMovesTheFirstHitToTheFront) {
  struct Case {
    const char* key;
    bool found;
    Strings after;
  };
  const Case cases[] = {
      {"c", true, {"C", "A", "b", "d"}},
      {"a", true, {"A", "b", "C", "d"}},
      {"d", true, {"d", "A", "b", "C"}},
      {"e", false, {"A", "b", "C", "d"}},
      {"", false, {"A", "b", "C", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WordList list = ListOf({"A", "b", "C", "d"});
    EXPECT_EQ(FindWord(list, CountedString(c.key)), c.found);
    EXPECT_EQ(Texts(list), c.after);
  }
}

TEST(WordList, FindWordMatchesOnlyAsciiLettersWithoutRegardToCase) {
  // 0x87 and 0x80 are the small and capital c with caron: different words.
  WordList list = ListOf({"\x80" "ap", "x_1"});
  EXPECT_FALSE(FindWord(list, CountedString("\x87" "ap")));
  EXPECT_TRUE(FindWord(list, CountedString("\x80" "ap")));
  EXPECT_TRUE(FindWord(list, CountedString("x_1")));
  EXPECT_FALSE(FindWord(list, CountedString("x_1 ")));
}

TEST(WordList, FindThenRespellGivesTheSpellingNearestTheFront) {
  for (const auto& order : {Strings{"WriteLn", "writeln"}, Strings{"writeln", "WriteLn"}}) {
    WordList list = ListOf({"Integer", order[0].c_str(), order[1].c_str()});
    CountedString word("WRITELN");
    ASSERT_TRUE(FindWord(list, LowerCaseString(word)));
    RespellWord(list, word);
    EXPECT_EQ(word.Str(), order[0]);
    EXPECT_EQ(Texts(list), (Strings{order[0], "Integer", order[1]}));
  }
}

TEST(WordList, RespellWordWithoutAMatchLeavesTheWordInLowercase) {
  const WordList list = ListOf({"Alpha", "Beta"});
  CountedString word("GaMMa");
  RespellWord(list, word);
  EXPECT_EQ(word.Str(), "gamma");
  CountedString known("BETA");
  RespellWord(list, known);
  EXPECT_EQ(known.Str(), "Beta");
  EXPECT_EQ(Texts(list), (Strings{"Alpha", "Beta"}));
}

TEST(WordList, FindSeparatorComparesWithoutTheEntrysSpaces) {
  const WordList list = ListOf({" := ", ", ", "  ", " + ", "+"});
  struct Case {
    const char* key;
    const char* entry;  // nullptr: none
  };
  const Case cases[] = {
      {":=", " := "}, {",", ", "}, {"=", nullptr},  {": =", nullptr},
      {" ", nullptr}, {"+", " + "}, {":=x", nullptr}, {"::", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<std::string_view> found = FindSeparator(list, c.key);
    if (c.entry == nullptr) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, c.entry);
    }
  }
  EXPECT_EQ(Texts(list), (Strings{" := ", ", ", "  ", " + ", "+"}));
}

TEST(WordList, FindSeparatorIsCaseSensitive) {
  const WordList list = ListOf({" div "});
  EXPECT_TRUE(FindSeparator(list, "div").has_value());
  EXPECT_FALSE(FindSeparator(list, "DIV").has_value());
}

TEST(WordList, ACopyIsIndependent) {
  const WordList loaded = ListOf({"a", "B"});
  WordList copy = loaded;
  AddWord(copy, CountedString("c"));
  ASSERT_TRUE(FindWord(copy, CountedString("b")));
  EXPECT_EQ(Texts(copy), (Strings{"B", "c", "a"}));
  EXPECT_EQ(Texts(loaded), (Strings{"a", "B"}));
}

// The copies of a batch run's workers share the loaded entries, and the first separator
// lookups in each of them may come at once: each copy, in its own thread, finds what the
// loaded list finds and moves its own entries without touching the others.
TEST(WordList, CopiesInSeveralThreadsAnswerAsTheLoadedList) {
  WordList loaded;
  for (int i = 0; i < 2000; ++i) AddWord(loaded, CountedString("w" + std::to_string(i) + " _"));
  const WordList reference = loaded;  // shares the entries; the loaded list's index is not made yet
  std::vector<WordList> copies(8, loaded);
  std::vector<int> wrong(copies.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < copies.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const std::string bare = "w" + std::to_string((i * 7 + static_cast<int>(t)) % 2000) + "_";
        const std::optional<std::string_view> found = FindSeparator(copies[t], bare);
        if (!found || RemoveSpaces(CountedString(*found)).Str() != bare) ++wrong[t];
        if (!FindWord(copies[t], CountedString("w" + std::to_string(i) + " _"))) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(copies.size(), 0));
  EXPECT_EQ(Texts(loaded), Texts(reference));  // the copies' moves stayed their own
  EXPECT_EQ(Texts(copies[0]).front(), "w1999 _");
}

TEST(WordList, InitAndFreeEmptyTheList) {
  WordList list = ListOf({"a", "b"});
  FreeWordList(list);
  EXPECT_TRUE(list.Empty());
  AddWord(list, CountedString("c"));
  InitWordList(list);
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(FindWord(list, CountedString("c")));
}

}  // namespace
}  // namespace kolvex
