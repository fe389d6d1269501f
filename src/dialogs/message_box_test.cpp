// WrapText's layout rules and the message box's place, colours and key handling.
#include "dialogs/message_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialog_test_support.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"

namespace kolvex {
namespace {

std::vector<std::string> Wrap(const CountedString& text, uint8_t width, uint8_t alignment) {
  TextLines lines;
  uint8_t count = 99;
  WrapText(text, width, alignment, lines, count);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.push_back(lines[i].Str());
  return result;
}

TEST(WrapTextTest, LaysOutLinesAsTheRulesSay) {
  struct Case {
    const char* name;
    CountedString text;
    uint8_t width, alignment;
    std::vector<std::string> lines;
  };
  const std::string k52(52, 'k');
  const Case cases[] = {
      {"centred at blanks", kam("Opravdu chcete ukončit program?"), 28, kAlignCenter,
       {Bytes(kam("   Opravdu chcete ukončit   ")), "          program?          "}},
      {"a word longer than the width is cut hard", CountedString(k52 + "z"), 52, kAlignCenter,
       {k52, std::string(25, ' ') + "z" + std::string(26, ' ')}},
      {"a tab is shown as a blank", "a\tb", 5, 99, {"a b"}},
      {"a tab is also a break position", "ab\tcd", 3, 99, {"ab", "cd"}},
      {"0xF7 starts a line; two give an empty one", "ab\xF7\xF7" "cd", 4, kAlignCenter, {" ab ", "    ", " cd "}},
      {"a text ending with 0xF7 ends with an empty line", "ab\xF7", 4, 99, {"ab", ""}},
      {"blanks after the break start the next line", "abcd  ef", 5, 99, {"abcd", " ef"}},
      {"a blank just past the width is no break", "abcde fg", 5, 99, {"abcde", " fg"}},
      {"justified, except the last line", "aa b cc dd", 7, kAlignJustify, {"aa    b", "cc dd"}},
      {"right-aligned", "ab cd", 4, kAlignRight, {"  ab", "  cd"}},
      {"an empty text has no lines", "", 10, kAlignCenter, {}},
      {"more than eight lines keep the first eight", "1 2 3 4 5 6 7 8 9 10", 2, 99,
       {"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.text, c.width, c.alignment), c.lines) << c.name;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
};

TEST_F(MessageBoxTest, OneLineErrorIsARedBoxOnRowsElevenToThirteen) {
  std::vector<std::string> rows;
  platform.Then([&] {
    ExpectDoubleBox(12, 11, 67, 13, 4);
    EXPECT_EQ(RowText(12, 14, 65), Bytes(CenterText(kam("Soubor neexistuje"), 52)));
    for (int column = 14; column <= 65; ++column) EXPECT_EQ(AttributeAt(static_cast<uint8_t>(column), 12), Attr(15, 4));
    EXPECT_TRUE(ShowsColor(13, 12, 4));
    EXPECT_TRUE(ShowsColor(66, 12, 4));
    EXPECT_EQ(CharAt(12, 10), ' ');
    EXPECT_EQ(CharAt(12, 14), ' ');
  }).Key(kKeyEnter);
  ShowMessage(kam("Soubor neexistuje"), 4);
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(MessageBoxTest, TitleBannerHasFourLinesInABoxFromRowNineToFourteen) {
  const CountedString banner = CountedString("K O L V E X") + kLineBreak + kLineBreak + CountedString("Verze 1.3") +
                               kLineBreak + CountedString("Autor");
  platform.Then([&] {
    ExpectDoubleBox(12, 9, 67, 14, 1);
    EXPECT_EQ(RowText(10, 14, 65), Bytes(CenterText("K O L V E X", 52)));
    EXPECT_EQ(RowText(11, 14, 65), std::string(52, ' '));
    EXPECT_EQ(RowText(12, 14, 65), Bytes(CenterText("Verze 1.3", 52)));
    EXPECT_EQ(RowText(13, 14, 65), Bytes(CenterText("Autor", 52)));
  }).Key('x');
  ShowMessage(banner, 1);
}

TEST_F(MessageBoxTest, EmptyTextGivesABorderOnlyBoxOnRowsElevenAndTwelve) {
  platform.Then([] { ExpectDoubleBox(12, 11, 67, 12, 2); }).Key('x');
  ShowMessage(CountedString(), 2);
}

TEST_F(MessageBoxTest, AnExtendedKeyClosesTheBoxAndIsConsumedWhole) {
  platform.ExtendedKey(kScanUp).Key('n');
  TheConsole().SetWindow(3, 3, 60, 20);
  FillScreenWithPattern();
  TheConsole().GotoXY(4, 6);
  SetColors(14, 1);
  const ScreenSnapshot before = TakeSnapshot();
  ShowMessage(kam("Soubor neexistuje"), 4);
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(ReadKey(), 'n');
}

TEST_F(MessageBoxTest, LinesThatDoNotFitTheBoxAreLeftOut) {
  FillScreenWithPattern();
  const ScreenSnapshot before = TakeSnapshot();
  platform.Then([&] {
    ExpectDoubleBox(10, 5, 30, 7, 4);
    EXPECT_EQ(RowText(6, 12, 28), Bytes(CenterText("one", 17)));
    EXPECT_TRUE(TheConsole().CellAt(12, 8) == before.cells[7 * 80 + 11]);
  }).Key('x');
  ShowMessageAt(10, 5, 30, 7, 15, 12, 4, CountedString(), "one\xF7two\xF7three", 2, kAlignCenter);
  EXPECT_TRUE(TakeSnapshot() == before);
}

}  // namespace
}  // namespace kolvex
