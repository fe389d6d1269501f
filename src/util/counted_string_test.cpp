// The counted string and its helpers: the 255-byte limit, positions from 1, and the string
// operations with the edge cases on which the formatter and the dialogs rely.
#include "util/counted_string.h"

#include <gtest/gtest.h>

namespace kolvex {
namespace {

using CS = CountedString;

std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(CountedString, KeepsTheFirst255BytesOfEveryLongerResult) {
  const std::string long300 = Letters(300);
  EXPECT_EQ(CS(long300).Str(), long300.substr(0, 255));
  CS full(Letters(255));
  EXPECT_TRUE(full.Full());
  full.Append('!').Append("more");
  EXPECT_EQ(full.Str(), Letters(255));
  EXPECT_EQ((CS(Letters(200)) + CS(Letters(100))).Length(), 255);
  EXPECT_EQ(Spaces(200).Append(Spaces(200)).Length(), 255);
}

TEST(CountedString, CountsPositionsFromOneAndHoldsAnyByte) {
  CS s(std::string_view("a\0\xFF", 3));
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.At(1), 'a');
  EXPECT_EQ(s.At(2), 0);
  EXPECT_EQ(s.At(3), 0xFF);
  EXPECT_EQ(s.Last(), 0xFF);
  s.Set(2, 'b');
  EXPECT_EQ(s.Str(), "ab\xFF");
  s.DropFront(1);
  EXPECT_EQ(s.Str(), "b\xFF");
  s.DropFront(5);
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.First(), 0);
}

TEST(CopyRange, CopiesPositionsFirstToLastSkippingThosePastTheEnd) {
  struct Case { const char* s; uint8_t first, last; const char* result; };
  const Case cases[] = {
      {"abc", 2, 10, "bc"}, {"abc", 4, 5, ""}, {"abc", 3, 2, ""},  {"abc", 1, 255, "abc"},
      {"abc", 2, 2, "b"},   {"", 1, 255, ""},  {"abc", 255, 255, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyRange(c.s, c.first, c.last).Str(), c.result) << c.s << " " << int(c.first) << ".." << int(c.last);
  EXPECT_EQ(CopyRange(CS(Letters(255)), 1, 255).Str(), Letters(255));
  EXPECT_EQ(CopyRange(CS(Letters(255)), 255, 255).Str(), Letters(255).substr(254));
}

TEST(PosFrom, FindsTheFirstMatchAtOrAfterStart) {
  struct Case { const char* text; const char* pattern; uint8_t start; uint8_t result; };
  const Case cases[] = {
      {"abcxabx", "x", 1, 4}, {"abcxabx", "x", 5, 7}, {"abcxabx", "x", 8, 0},
      {"abcxabx", "ab", 2, 5}, {"abcxabx", "abx", 1, 5}, {"ab", "abc", 1, 0},
      {"aaa", "aa", 2, 2},     {"aaa", "aa", 3, 0},       {"Ab", "ab", 1, 0},  // case matters
      {"abc", "", 2, 2},       {"abc", "", 4, 4},          {"abc", "", 5, 0},   // empty pattern
  };
  for (const Case& c : cases) EXPECT_EQ(PosFrom(c.text, c.pattern, c.start), c.result) << c.text << " / " << c.pattern << " from " << int(c.start);
  EXPECT_EQ(PosFrom(CS(std::string(255, 'a')), "b", 1), 0);
  EXPECT_EQ(PosFrom(CS(std::string(254, 'a').append(1, 'b')), "b", 1), 255);
}

TEST(CaseConversion, ChangesTheAsciiLettersOnly) {
  std::string all;
  for (int b = 0; b < 255; ++b) all += static_cast<char>(b + 1);  // 1..255
  const std::string lower = LowerCaseString(CS(all)).Str();
  const std::string upper = UpperCaseString(CS(all)).Str();
  ASSERT_EQ(lower.size(), 255u);
  ASSERT_EQ(upper.size(), 255u);
  for (int i = 0; i < 255; ++i) {
    const int b = i + 1;
    const int expectLower = b >= 'A' && b <= 'Z' ? b + 32 : b;
    const int expectUpper = b >= 'a' && b <= 'z' ? b - 32 : b;
    ASSERT_EQ(static_cast<uint8_t>(lower[i]), expectLower) << b;
    ASSERT_EQ(static_cast<uint8_t>(upper[i]), expectUpper) << b;
    ASSERT_EQ(LowerCaseChar(static_cast<uint8_t>(b)), expectLower) << b;
  }
}

TEST(Alignment, SpacesCenterAlignAndJustify) {
  struct Case { const char* what; CS result; const char* expected; };
  const Case cases[] = {
      {"Spaces 0", Spaces(0), ""},
      {"Spaces 3", Spaces(3), "   "},
      {"Center odd", CenterText("ab", 7), "  ab   "},
      {"Center exact", CenterText("ab", 2), "ab"},
      {"Center even", CenterText("ab", 6), "  ab  "},
      {"Right", AlignRight("ab", 5), "   ab"},
      {"Right exact", AlignRight("ab", 2), "ab"},
      {"Justify even", JustifyText("a b c", 9), "a   b   c"},
      {"Justify odd", JustifyText("a b c", 10), "a    b   c"},
      {"Justify no space", JustifyText("abc", 10), "abc"},
      {"Justify leading", JustifyText(" ab", 5), "   ab"},
      {"Justify doubled", JustifyText("a  b", 7), "a     b"},
      {"Justify exact", JustifyText("a b", 3), "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result.Str(), c.expected) << c.what;
  EXPECT_EQ(Spaces(255).Str(), std::string(255, ' '));
}

TEST(Trimming, TrimRightEmptiesBlanksButTrimLeftKeepsOne) {
  struct Case { const char* s; const char* right; const char* left; };
  const Case cases[] = {
      {"  ab  ", "  ab", "ab  "}, {"   ", "", " "}, {"", "", ""}, {" ", "", " "},
      {"\tab\t", "\tab\t", "\tab\t"},  // a tab is no space
      {"ab", "ab", "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimRight(c.s).Str(), c.right) << "[" << c.s << "]";
    EXPECT_EQ(TrimLeft(c.s).Str(), c.left) << "[" << c.s << "]";
  }
}

TEST(StringHelpers, RemoveSpacesContainsCharAndDeleteCharAt) {
  EXPECT_EQ(RemoveSpaces(" a b c ").Str(), "abc");
  EXPECT_EQ(RemoveSpaces("\ta").Str(), "\ta");
  EXPECT_TRUE(ContainsChar('b', "abc"));
  EXPECT_FALSE(ContainsChar('d', "abc"));
  EXPECT_FALSE(ContainsChar(' ', ""));
  EXPECT_TRUE(ContainsChar(0x87, CS("x\x87")));

  const std::pair<uint8_t, const char*> deletions[] = {{1, "bc"}, {2, "ac"}, {3, "ab"}, {4, "abc"}, {255, "abc"}};
  for (auto [pos, expected] : deletions) {
    CS s("abc");
    DeleteCharAt(s, pos);
    EXPECT_EQ(s.Str(), expected) << int(pos);
  }
  CS full(Letters(255));
  DeleteCharAt(full, 255);
  EXPECT_EQ(full.Str(), Letters(254));
}

TEST(NumberToText, WritesPlainDecimals) {
  const std::pair<int32_t, const char*> cases[] = {{0, "0"}, {7, "7"}, {1234, "1234"}, {-56, "-56"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (auto [n, text] : cases) EXPECT_EQ(NumberToText(n).Str(), text) << n;
}

}  // namespace
}  // namespace kolvex
