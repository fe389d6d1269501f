// The keyword lists, the scanning operations, the block stack and the state invariant.
#include "engine/formatter_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvex {
namespace {

TEST(KeywordIndex, GivesThePositionOfTheExactWord) {
  struct Case {
    const char* word;
    const KeywordList* list;
    int index;
  };
  const Case cases[] = {
      {"case", &blockKeywords, 1},      {"begin", &blockKeywords, 3},    {"end", &blockKeywords, 7},
      {"until", &blockKeywords, 8},     {"then", &blockKeywords, 9},     {"do", &blockKeywords, 11},
      {"uses", &blockKeywords, 12},     {"type", &blockKeywords, 15},    {"Begin", &blockKeywords, 0},
      {"BEGIN", &blockKeywords, 0},     {"begins", &blockKeywords, 0},   {"", &blockKeywords, 0},
      {"begin", &blockStartWords, 1},   {"record", &blockStartWords, 7}, {"begin", &sectionEndWords, 7},
      {"implementation", &sectionEndWords, 6}, {"destructor", &routineWords, 4},
      {"near", &directiveWords, 6},     {"inline", &directiveWords, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(KeywordIndex(c.word, *c.list), c.index);
  }
}

TEST(Scanning, TrimLeadingBlanksDropsSpacesAndTabs) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"\t x ", "x "}, {"\t\t\t", ""}, {"", ""}, {"x\t", "x\t"}, {"  \t  a b", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimLeadingBlanks(c.text), c.trimmed);
    EXPECT_EQ(IsBlank(c.text), std::string(c.trimmed).empty());
  }
}

TEST(Scanning, TakeWordTakesTheRunBeforeTheFirstDelimiter) {
  struct Case {
    const char* text;
    const char* word;
    const char* rest;
  };
  const Case cases[] = {
      {"x1+y", "x1", "+y"},     {"_a.b", "_a", ".b"},         {" x", "", " x"},
      {"abc", "abc", ""},       {"2nd;", "2nd", ";"},         {"a\\b@c#$d{", "a\\b@c#$d", "{"},
      {"\x82t\xA0'", "\x82t\xA0", "'"}, {"w\tx", "w", "\tx"}, {"'s'", "", "'s'"},
      {"a[1]^", "a", "[1]^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text(c.text);
    EXPECT_EQ(TakeWord(text), c.word);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(CharacterSets, HoldExactlyTheirMembers) {
  const std::string delimiters = "\t '()*+,-./:;<=>[]^{}";
  const std::string wordStarts = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(delimiterChars.Contains(static_cast<uint8_t>(c)), delimiters.find(static_cast<char>(c)) != std::string::npos);
    EXPECT_EQ(wordStartChars.Contains(static_cast<uint8_t>(c)), wordStarts.find(static_cast<char>(c)) != std::string::npos);
  }
}

TEST(BlockStack, PopsInReverseOrderOfPushes) {
  BlockStack stack;
  InitBlockStack(stack);
  EXPECT_TRUE(IsBlockStackEmpty(stack));
  PushBlock(stack, {CountedString("begin"), 0});
  PushBlock(stack, {CountedString("case"), 2});
  EXPECT_FALSE(IsBlockStackEmpty(stack));
  const BlockEntry top = PopBlock(stack, nullptr);
  EXPECT_EQ(top.keyword.Str(), "case");
  EXPECT_EQ(top.savedPendingIndent, 2);
  EXPECT_EQ(PopBlock(stack, nullptr).keyword.Str(), "begin");
  EXPECT_TRUE(IsBlockStackEmpty(stack));
}

TEST(BlockStack, PopOnAnEmptyStackReportsOnceAndEndsTheLine) {
  BlockStack stack;
  PushBlock(stack, {CountedString("begin"), 0});
  PushBlock(stack, {CountedString("repeat"), 1});
  int reports = 0;
  const auto report = [&] { ++reports; };
  EXPECT_EQ(PopBlock(stack, report).keyword, CountedString("repeat"));
  EXPECT_EQ(PopBlock(stack, report).keyword, CountedString("begin"));
  EXPECT_EQ(reports, 0);
  EXPECT_THROW(PopBlock(stack, report), UnbalancedEndStop);
  EXPECT_EQ(reports, 1);
  EXPECT_THROW(PopBlock(stack, nullptr), UnbalancedEndStop);
}

TEST(BlockStack, FreeEmptiesIt) {
  BlockStack stack;
  for (int i = 0; i < 3; ++i) PushBlock(stack, {CountedString("repeat"), 1});
  FreeBlockStack(stack);
  EXPECT_TRUE(IsBlockStackEmpty(stack));
}

TEST(FormatterInvariant, CountsEveryBlockWithItsSavedLevelsAndTheSection) {
  FormatterState state;
  EXPECT_TRUE(FormatterInvariantHolds(state));
  PushBlock(state.blockStack, {CountedString("begin"), 0});
  PushBlock(state.blockStack, {CountedString("begin"), 2});
  state.indentLevel = 4;
  EXPECT_TRUE(FormatterInvariantHolds(state));
  state.sectionOpen = true;
  EXPECT_FALSE(FormatterInvariantHolds(state));
  state.indentLevel = 5;
  EXPECT_TRUE(FormatterInvariantHolds(state));
  state.pendingIndent = 3;  // continuation levels are not part of indentLevel
  EXPECT_TRUE(FormatterInvariantHolds(state));
}

}  // namespace
}  // namespace kolvex
