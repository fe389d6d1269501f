// SpellWord under both policies: the words list's spelling, the first occurrence, and the
// one question of the ask-the-user policy, answered by a scripted caller.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/formatter_test_harness.h"

namespace kolvex {
namespace {

using test::Lines;
using test::Options;

std::vector<std::string> Spell(Formatter& formatter, const Lines& words) {
  std::vector<std::string> spelled;
  for (const std::string& word : words) spelled.push_back(formatter.SpellWord(CountedString(word)).value().Str());
  return spelled;
}

TEST(SpellWord, KnownWordsTakeTheListsSpelling) {
  Formatter formatter = test::MakeFormatter({.words = {"Integer", "WriteLn"}, .policy = AskUser});
  // No prompt callback: asking would throw.
  EXPECT_EQ(Spell(formatter, {"writeln", "WRITELN", "WriteLN", "INTEGER"}),
            (Lines{"WriteLn", "WriteLn", "WriteLn", "Integer"}));
  EXPECT_EQ(formatter.wordList().Size(), 2u);
  EXPECT_EQ(formatter.wordList().Entries().front().Str(), "Integer");  // the last found moved to the front
}

TEST(SpellWord, FirstOccurrenceFixesTheSpellingForTheRun) {
  Formatter formatter = test::MakeFormatter({});
  EXPECT_EQ(Spell(formatter, {"Counter", "COUNTER", "counter"}), (Lines{"Counter", "Counter", "Counter"}));
  EXPECT_EQ(formatter.wordList().Size(), 1u);
}

TEST(SpellWord, OnlyAsciiLettersAreMatchedWithoutRegardToCase) {
  // 0xA0 small a with acute, 0x8F capital A with acute: different words.
  Formatter formatter = test::MakeFormatter({.words = {"M\xA0j"}});
  EXPECT_EQ(Spell(formatter, {"m\xA0J", "M\x8Fj", "m\x8FJ"}), (Lines{"M\xA0j", "M\x8Fj", "M\x8Fj"}));
}

TEST(SpellWord, ANearerDuplicateWins) {
  Formatter formatter = test::MakeFormatter({.words = {"Writeln", "WRITELN"}});
  EXPECT_EQ(Spell(formatter, {"writeln"}), Lines{"WRITELN"});
}

TEST(SpellWord, BlockKeywordsAreOfferedInLowercase) {
  Formatter formatter = test::MakeFormatter({});
  EXPECT_EQ(test::FormatAll(formatter, {"Begin", "END"}), (Lines{"begin", "end"}));
  EXPECT_EQ(formatter.wordList().Entries().size(), 2u);
}

TEST(SpellWord, WordsInCommentsAndStringsAreNeverSpelled) {
  Formatter formatter = test::MakeFormatter({.words = {"WriteLn"}});
  EXPECT_EQ(test::FormatAll(formatter, {"writeln('writeln'); { writeln }"}), (Lines{"WriteLn('writeln');{ writeln }"}));
  EXPECT_EQ(formatter.wordList().Size(), 1u);
}

// The caller of the spelling prompt: each answer in turn (nothing: the user ends the run).
// Records the word of each question.
struct ScriptedUser {
  std::deque<std::optional<std::string>> answers{};
  std::vector<std::string> asked{};

  EngineCallbacks Callbacks() {
    EngineCallbacks callbacks;
    callbacks.askSpelling = [this](const CountedString& word) -> std::optional<CountedString> {
      asked.push_back(word.Str());
      if (answers.empty()) throw std::runtime_error("the prompt came once more than expected");
      const std::optional<std::string> next = answers.front();
      answers.pop_front();
      if (!next) return std::nullopt;
      return CountedString(*next);
    };
    return callbacks;
  }
};

Formatter AskingFormatter(ScriptedUser& user, const Lines& words = {}) {
  return test::MakeFormatter({.words = words, .policy = AskUser}, user.Callbacks());
}

TEST(SpellWord, AskUserAsksOnceForAnUnknownWordAsWritten) {
  ScriptedUser user{.answers = {"Counter"}};
  Formatter formatter = AskingFormatter(user, {"Known"});
  EXPECT_EQ(Spell(formatter, {"counter", "COUNTER", "KNOWN"}), (Lines{"Counter", "Counter", "Known"}));
  EXPECT_EQ(user.asked, Lines{"counter"});
}

TEST(SpellWord, AskUserAcceptingTheWordUnchangedKeepsItsSpelling) {
  ScriptedUser user{.answers = {"MyVar"}};
  Formatter formatter = AskingFormatter(user);
  EXPECT_EQ(Spell(formatter, {"MyVar", "myvar"}), (Lines{"MyVar", "MyVar"}));
  EXPECT_EQ(user.asked.size(), 1u);
}

TEST(SpellWord, AskUserEndingTheRunRecordsNoSpelling) {
  ScriptedUser user{.answers = {std::nullopt}};
  Formatter formatter = AskingFormatter(user, {"Known"});
  EXPECT_EQ(formatter.SpellWord(CountedString("my_var")), std::nullopt);
  EXPECT_EQ(formatter.wordList().Size(), 1u);
}

// The line asked about is not written and nothing of it is pushed back; no later word of
// it is asked about.
TEST(SpellWord, AskUserEndingTheRunStopsTheLine) {
  ScriptedUser user{.answers = {"Alpha", std::nullopt}};
  Formatter formatter = AskingFormatter(user);
  const FormattedLine result = formatter.FormatLine(CountedString("alpha; beta gamma"));
  EXPECT_EQ(result.stop, LineStop::None);
  EXPECT_EQ(result.pushedBack.Str(), "beta gamma");
  const FormattedLine stopped = formatter.FormatLine(result.pushedBack);
  EXPECT_EQ(stopped.stop, LineStop::Quit);
  EXPECT_TRUE(stopped.pushedBack.Empty());
  EXPECT_EQ(user.asked, (Lines{"alpha", "beta"}));
}

}  // namespace
}  // namespace kolvex
