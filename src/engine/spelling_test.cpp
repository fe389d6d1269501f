// SpellWord under both policies: the words list's spelling, the first occurrence, and the
// prompt of the ask-the-user policy with a scripted user.
#include <gtest/gtest.h>

#include <deque>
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
  for (const std::string& word : words) spelled.push_back(formatter.SpellWord(CountedString(word)).Str());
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

// The user at the spelling prompt: each answer in turn; at the quit question, whether to go
// on. Records what each prompt showed.
struct ScriptedUser {
  struct Prompt {
    std::string answer;
    std::string allowedChars;
    int fieldWidth;
  };
  std::deque<std::string> answers{};
  std::deque<bool> goOn{};  // at each quit question: true is "Ne"
  std::vector<Prompt> prompts{};
  int quitQuestions = 0;

  EngineCallbacks Callbacks() {
    EngineCallbacks callbacks;
    callbacks.askSpelling = [this](const CountedString& answer, const CountedString& allowed, uint8_t width) {
      prompts.push_back({answer.Str(), allowed.Str(), width});
      if (answers.empty()) throw std::runtime_error("the prompt came once more than expected");
      const std::string next = answers.front();
      answers.pop_front();
      return CountedString(next);
    };
    callbacks.confirmQuit = [this] {
      ++quitQuestions;
      const bool next = !goOn.empty() && goOn.front();
      if (!goOn.empty()) goOn.pop_front();
      if (!next) throw QuitRun{};
    };
    return callbacks;
  }
  struct QuitRun {};
};

Formatter AskingFormatter(ScriptedUser& user, const Lines& words = {}) {
  return test::MakeFormatter({.words = words, .policy = AskUser}, user.Callbacks());
}

TEST(SpellWord, AskUserPromptsOnceForAnUnknownWord) {
  ScriptedUser user{.answers = {"Counter"}};
  Formatter formatter = AskingFormatter(user);
  EXPECT_EQ(Spell(formatter, {"counter", "COUNTER"}), (Lines{"Counter", "Counter"}));
  ASSERT_EQ(user.prompts.size(), 1u);
  EXPECT_EQ(user.prompts[0].answer, "counter");
  EXPECT_EQ(user.prompts[0].allowedChars, "counterCOUNTER");
  EXPECT_EQ(user.prompts[0].fieldWidth, 9);
}

TEST(SpellWord, AskUserAcceptingTheWordUnchangedKeepsItsSpelling) {
  ScriptedUser user{.answers = {"MyVar"}};
  Formatter formatter = AskingFormatter(user);
  EXPECT_EQ(Spell(formatter, {"MyVar", "myvar"}), (Lines{"MyVar", "MyVar"}));
  EXPECT_EQ(user.prompts.size(), 1u);
}

TEST(SpellWord, AskUserRefusesAnotherWordAndOffersItForCorrection) {
  ScriptedUser user{.answers = {"Abb", "ABA"}};
  Formatter formatter = AskingFormatter(user);
  EXPECT_EQ(Spell(formatter, {"aba"}), Lines{"ABA"});
  ASSERT_EQ(user.prompts.size(), 2u);
  EXPECT_EQ(user.prompts[1].answer, "Abb");
  EXPECT_EQ(user.quitQuestions, 0);
}

TEST(SpellWord, AskUserEmptyAnswerAsksWhetherToQuit) {
  ScriptedUser user{.answers = {"", "X1"}, .goOn = {true}};
  Formatter formatter = AskingFormatter(user);
  EXPECT_EQ(Spell(formatter, {"x1"}), Lines{"X1"});
  EXPECT_EQ(user.quitQuestions, 1);
  ASSERT_EQ(user.prompts.size(), 2u);
  EXPECT_EQ(user.prompts[1].answer, "x1");  // the word as written again
  EXPECT_EQ(user.prompts[1].allowedChars, "x1X1");
}

TEST(SpellWord, AskUserQuittingEndsTheRunWithoutRecordingTheWord) {
  ScriptedUser user{.answers = {""}, .goOn = {false}};
  Formatter formatter = AskingFormatter(user, {"Known"});
  EXPECT_THROW(formatter.SpellWord(CountedString("my_var")), ScriptedUser::QuitRun);
  EXPECT_EQ(user.quitQuestions, 1);
  EXPECT_EQ(formatter.wordList().Size(), 1u);
}

TEST(SpellWord, AskUserAllowsTheWordsCharactersInBothCases) {
  ScriptedUser user{.answers = {"My_Var2"}};
  Formatter formatter = AskingFormatter(user);
  EXPECT_EQ(Spell(formatter, {"my_VAR2"}), Lines{"My_Var2"});
  EXPECT_EQ(user.prompts[0].allowedChars, "my_var2MY_VAR2");
  EXPECT_EQ(user.prompts[0].fieldWidth, 9);
}

}  // namespace
}  // namespace kolvex
