// The screen helpers on the scripted console: colours, positioned writing, the saved
// cursor, the screen reset and the patterned background behind the dialogs.
#include "platform/screen_helpers.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/scripted_platform.h"

namespace kolvex {
namespace {

class ScreenHelpersTest : public ::testing::Test {
 protected:
  Console& console = TheConsole();
  ScriptedPlatform platform;
};

TEST_F(ScreenHelpersTest, SetColorsPutsBothColoursIntoTheAttribute) {
  struct Case { uint8_t before, text, background, after; };
  const Case cases[] = {
      {0x07, 14, 1, 0x1E}, {0x00, 15, 4, 0x4F}, {0x9E, 7, 0, 0x07},  // blink cleared
      {0x07, 0, 11, 0x30},                                           // background 11 is cyan
      {0x07, 16 + 2, 15, 0xF2},                                      // 16 and up: blinking
  };
  for (const Case& c : cases) {
    console.textAttribute = c.before;
    SetColors(c.text, c.background);
    EXPECT_EQ(console.textAttribute, c.after) << int(c.text) << " on " << int(c.background);
  }
}

TEST_F(ScreenHelpersTest, WriteAtWritesWindowRelativeWithoutALineBreak) {
  console.SetWindow(21, 6, 40, 10);
  SetColors(14, 1);
  WriteAt(3, 2, "abc");
  EXPECT_EQ(RowText(7, 22, 27), " abc  ");
  EXPECT_EQ(AttributeAt(23, 7), 0x1E);
  EXPECT_EQ(console.WhereX(), 6);
  EXPECT_EQ(console.WhereY(), 2);
  // Outside the window the move is ignored: the text follows the cursor.
  WriteAt(21, 1, "de");
  EXPECT_EQ(RowText(7, 22, 29), " abcde  ");
  EXPECT_EQ(RowText(6, 21, 40), std::string(20, ' '));
}

TEST_F(ScreenHelpersTest, RestoreCursorPutsBackPositionAndColoursOfSaveCursor) {
  console.SetWindow(11, 6, 50, 20);
  SetColors(14, 1);
  console.GotoXY(7, 3);
  CursorState saved;
  SaveCursor(saved);
  EXPECT_EQ(saved, (CursorState{7, 3, 0x1E}));

  SetColors(15, 4);
  WriteAt(1, 10, "elsewhere");
  RestoreCursor(saved);
  EXPECT_EQ(console.WhereX(), 7);
  EXPECT_EQ(console.WhereY(), 3);
  EXPECT_EQ(console.textAttribute, 0x1E);

  // Relative to the window current at the time of the restore.
  console.SetWindow(1, 1, 80, 25);
  RestoreCursor(saved);
  EXPECT_EQ(console.CursorColumn(), 7);
  EXPECT_EQ(console.CursorRow(), 3);
}

TEST_F(ScreenHelpersTest, ResetScreenClearsTheCurrentWindowInLightGreyOnBlack) {
  SetColors(14, 1);
  console.ClearWindow();
  console.SetWindow(2, 2, 79, 24);
  SetColors(15, 4);
  console.Write("text");
  ResetScreen();
  EXPECT_EQ(console.textAttribute, 0x07);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  EXPECT_EQ(RowText(2, 2, 79), std::string(78, ' '));
  EXPECT_EQ(AttributeAt(2, 2), 0x07);
  EXPECT_EQ(AttributeAt(79, 24), 0x07);
  EXPECT_EQ(AttributeAt(1, 2), 0x1E);  // outside the window: as it was
  EXPECT_EQ(AttributeAt(80, 25), 0x1E);
}

TEST_F(ScreenHelpersTest, FillBackgroundWithTheTitlePatternLeavesTheLastTwoCellsBlank) {
  const CountedString pattern = CountedString("  ") + 0xB0 + 0xB1 + 0xB2 + 0xDB + 0xB2 + 0xB1 + 0xB0;
  SetColors(14, 1);
  console.GotoXY(30, 12);
  FillBackground(pattern, 1);

  std::string expected;
  for (int i = 0; i < 222; ++i) expected += pattern.Str();
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += RowText(static_cast<uint8_t>(row));
  EXPECT_EQ(screen.substr(0, 1998), expected);  // not scrolled: the pattern starts top left
  EXPECT_EQ(screen.substr(1998), "  ");
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(AttributeAt(static_cast<uint8_t>(column), 25), 0x19);
  // Cursor and colours as before.
  EXPECT_EQ(console.CursorColumn(), 30);
  EXPECT_EQ(console.CursorRow(), 12);
  EXPECT_EQ(console.textAttribute, 0x1E);
}

TEST_F(ScreenHelpersTest, FillBackgroundWithOneCharacterFillsAllButTheBottomRightCell) {
  FillBackground(CountedString("\xB1"), 2);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool last = row == 25 && column == 80;
      ASSERT_EQ(CharAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row)), last ? ' ' : 0xB1) << column << "," << row;
      ASSERT_EQ(AttributeAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row)), 0x2A);
    }
  }
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.textAttribute, 0x07);
}

}  // namespace
}  // namespace kolvex
