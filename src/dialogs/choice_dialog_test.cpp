// The choice dialog: its layout, the buttons' looks, movement in both layouts, Enter with
// the press effect and its waits, and Esc.
#include "dialogs/choice_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialog_test_support.h"
#include "dialogs/frames.h"
#include "platform/screen_helpers.h"

namespace kolvex {
namespace {

class ChoiceTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
};

const CountedString kQuitQuestion = kam("Opravdu chcete ukončit program?");

TEST_F(ChoiceTest, QuitQuestionLayout) {
  platform.Then([] {
    ExpectDoubleBox(24, 10, 56, 15, 4);
    EXPECT_EQ(RowText(11, 27, 54), Bytes(CenterText(kam("Opravdu chcete ukončit"), 28)));
    EXPECT_EQ(RowText(12, 27, 54), Bytes(CenterText("program?", 28)));
    EXPECT_EQ(AttributeAt(27, 11), Attr(15, 4));
    // "Ano" from 32 to 38, "Ne" from 41 to 47, white on black; "Ne" highlighted.
    EXPECT_EQ(RowText(14, 33, 37), " Ano ");
    EXPECT_EQ(RowText(14, 42, 45), " Ne ");
    EXPECT_EQ(CharAt(41, 14), kMarkRight);
    EXPECT_EQ(CharAt(47, 14), kMarkLeft);
    EXPECT_NE(CharAt(32, 14), kMarkRight);
    EXPECT_NE(CharAt(38, 14), kMarkLeft);
    for (int column = 32; column <= 47; ++column) {
      const bool inButton = column <= 38 || column >= 41;
      EXPECT_EQ(ShowsColor(column, 14, 0), inButton) << column;
    }
    EXPECT_EQ(AttributeAt(41, 14), Attr(15, 0));
    EXPECT_EQ(AttributeAt(35, 14), Attr(15, 0));
    // The rows between question and buttons and below them are the box's inside.
    EXPECT_TRUE(ShowsColor(40, 13, 4));
    EXPECT_TRUE(ShowsColor(31, 14, 4));
    EXPECT_TRUE(ShowsColor(48, 14, 4));
  }).Key(kKeyEsc);
  uint8_t choice = 2;
  AskChoice(kQuitQuestion, choice, 4, kButtonsInRow, "Ano|Ne|");
  EXPECT_EQ(choice, 0);
  EXPECT_TRUE(platform.Waits().empty()) << "Esc shows no press effect";
}

struct MoveCase {
  const char* name;
  uint8_t layout;
  uint8_t start;
  std::vector<uint8_t> scanCodes;  // 0 stands for a plain letter key
  uint8_t expected;
};

class ChoiceMovementTest : public ::testing::TestWithParam<MoveCase> {
 protected:
  ScriptedPlatform platform;
};

TEST_P(ChoiceMovementTest, EnterConfirmsTheHighlightedButton) {
  const MoveCase& c = GetParam();
  for (uint8_t scan : c.scanCodes) {
    if (scan == 0) {
      platform.Key('n');
    } else {
      platform.ExtendedKey(scan);
    }
  }
  platform.Then([&] {
    // Exactly one button carries the marks, the one about to be confirmed.
    int marked = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) marked += CharAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row)) == kMarkRight;
    }
    EXPECT_EQ(marked, 1);
  });
  platform.Key(kKeyEnter);
  uint8_t choice = c.start;
  AskChoice("Welche?", choice, 1, c.layout, "Eins|Zwei|Drei|");
  EXPECT_EQ(choice, c.expected);
  EXPECT_EQ(platform.Waits(), (std::vector<uint16_t>{110, 150}));
}

INSTANTIATE_TEST_SUITE_P(
    BothLayouts, ChoiceMovementTest,
    ::testing::Values(MoveCase{"row_preselected", kButtonsInRow, 2, {}, 2},
                      MoveCase{"row_zero_preselects_first", kButtonsInRow, 0, {}, 1},
                      MoveCase{"row_right", kButtonsInRow, 1, {kScanRight}, 2},
                      MoveCase{"row_right_from_last_wraps", kButtonsInRow, 3, {kScanRight}, 1},
                      MoveCase{"row_left_from_first_wraps", kButtonsInRow, 1, {kScanLeft}, 3},
                      MoveCase{"row_up_down_and_letters_do_nothing", kButtonsInRow, 2, {kScanUp, kScanDown, 0}, 2},
                      MoveCase{"column_down", kButtonsInColumn, 1, {kScanDown}, 2},
                      MoveCase{"column_down_from_last_wraps", kButtonsInColumn, 3, {kScanDown}, 1},
                      MoveCase{"column_up_from_first_wraps", kButtonsInColumn, 1, {kScanUp}, 3},
                      MoveCase{"column_right_goes_to_last", kButtonsInColumn, 1, {kScanRight}, 3},
                      MoveCase{"column_left_goes_to_first", kButtonsInColumn, 3, {kScanLeft}, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ChoiceTest, EnterShowsThePressEffectThenClosesTheBox) {
  TheConsole().SetWindow(2, 2, 79, 24);
  FillScreenWithPattern();
  TheConsole().GotoXY(5, 7);
  SetColors(14, 1);
  const ScreenSnapshot before = TakeSnapshot();
  ScreensAtWaits shown;
  platform.Key(kKeyEnter);
  uint8_t choice = 1;
  AskChoice(kQuitQuestion, choice, 4, kButtonsInRow, "Ano|Ne|");
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(platform.Waits(), (std::vector<uint16_t>{110, 150}));
  ASSERT_EQ(shown.screens.size(), 2u);
  // During the first wait the marks are replaced by the window's inside, so the button
  // looks two columns narrower; during the second it is the plain button.
  const auto& pressed = shown.screens[0];
  EXPECT_EQ(ScreensAtWaits::CellOf(pressed, 32, 14).character, kFullBlock);
  EXPECT_EQ(ScreensAtWaits::CellOf(pressed, 32, 14).attribute & 0x0F, 4);
  EXPECT_EQ(ScreensAtWaits::CellOf(pressed, 38, 14).attribute & 0x0F, 4);
  EXPECT_EQ(ScreensAtWaits::CellOf(pressed, 35, 14).character, 'n');
  const auto& released = shown.screens[1];
  EXPECT_EQ(ScreensAtWaits::CellOf(released, 32, 14).character, kFullBlock);
  EXPECT_EQ(ScreensAtWaits::CellOf(released, 32, 14).attribute & 0x0F, 0);
  EXPECT_EQ(ScreensAtWaits::CellOf(released, 38, 14).attribute & 0x0F, 0);
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST_F(ChoiceTest, QuestionWithoutTextGivesATwoRowBoxWithTheButtonsInside) {
  platform.Then([] {
    // count 2, m 4: W = 32, H = 2, so the box is 24..56 by 11..13.
    ExpectDoubleBox(24, 11, 56, 13, 1);
    EXPECT_EQ(RowText(12, 33, 37), " Ano ");
    EXPECT_EQ(CharAt(32, 12), kMarkRight);
  }).Key(kKeyEsc);
  uint8_t choice = 1;
  AskChoice(CountedString(), choice, 1, kButtonsInRow, "Ano|Ne|");
  EXPECT_EQ(choice, 0);
}

TEST_F(ChoiceTest, ColumnLayoutStacksTheButtonsWithABlankRowBetween) {
  platform.Then([] {
    // m = 5 ("Eins" + 1): W = 22, e = 5, n = 1, H = 9: box 29..51 by 8..17.
    ExpectDoubleBox(29, 8, 51, 17, 1);
    EXPECT_EQ(CharAt(36, 11), kMarkRight);  // first button, width 8, centred
    EXPECT_EQ(RowText(11, 37, 42), " Eins ");
    EXPECT_EQ(RowText(13, 37, 42), " Zwei ");
    EXPECT_EQ(RowText(15, 37, 42), " Drei ");
  }).Key(kKeyEsc);
  uint8_t choice = 1;
  AskChoice("Welche?", choice, 1, kButtonsInColumn, "Eins|Zwei|Drei|");
}

TEST_F(ChoiceTest, CaptionsArePaddedByBlankPairsAndCutToTheButton) {
  struct Case {
    uint8_t width;
    const char* caption;
    const char* shown;  // from column left + 1
  };
  const Case cases[] = {
      {7, "Ne", " Ne "},        // 2 < 4: one pair of blanks, then 4 is enough
      {8, "Ne", "  Ne  "},      // 2 < 5, 4 < 5: two pairs
      {7, "Ano", " Ano "},
      {6, "Abbrechen", "Abbr"},  // cut to width - 2
  };
  for (const Case& c : cases) {
    TheConsole().Reset();
    Button button(10, 5, c.width, 15, 0, c.caption);
    button.Draw();
    const std::string expected = c.shown;
    EXPECT_EQ(RowText(5, 11, static_cast<uint8_t>(10 + expected.size())), expected) << c.caption;
    EXPECT_EQ(CharAt(static_cast<uint8_t>(10 + c.width), 5), ' ') << "the button is " << int(c.width) << " wide";
    EXPECT_EQ(CharAt(static_cast<uint8_t>(9 + c.width), 5), kFullBlock);
    // A second Draw finds the caption padded and keeps it.
    const CountedString padded = button.caption;
    button.Draw();
    EXPECT_EQ(button.caption, padded);
  }
}

}  // namespace
}  // namespace kolvex
