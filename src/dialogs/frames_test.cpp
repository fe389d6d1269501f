// Windows and frames: borders, titles, the bottom-right cell, and windows that put back
// exactly what they covered.
#include "dialogs/frames.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_test_support.h"
#include "platform/screen_helpers.h"

namespace kolvex {
namespace {

class FramesTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
};

TEST_F(FramesTest, DrawFrameFillsInsideAndDrawsBorderAndTitle) {
  SetColors(7, 0);
  DrawFrame(5, 3, 75, 8, 9, 1, "Options", 2);
  EXPECT_EQ(RowText(3, 5, 6), "\xC9\xCD");
  EXPECT_EQ(RowText(3, 16, 75), std::string(59, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(8, 5, 75), "\xC8" + std::string(69, '\xCD') + "\xBC");
  EXPECT_EQ(CharAt(5, 5), 0xBA);
  EXPECT_EQ(CharAt(75, 5), 0xBA);
  EXPECT_EQ(AttributeAt(75, 8), Attr(9, 1));
  // The title with one blank on each side from column 7 to 15, over the border.
  EXPECT_EQ(RowText(3, 6, 16), "\xCD Options \xCD");
  for (int column = 7; column <= 15; ++column) EXPECT_EQ(AttributeAt(static_cast<uint8_t>(column), 3), Attr(9, 1));
  for (int row = 4; row <= 7; ++row) {
    for (int column = 6; column <= 74; ++column) EXPECT_TRUE(ShowsColor(column, row, 1)) << column << "," << row;
  }
  // The cells around the box are untouched.
  EXPECT_EQ(CharAt(4, 3), ' ');
  EXPECT_EQ(CharAt(5, 9), ' ');
}

TEST_F(FramesTest, TitleIsCutToTheRoomOfTheTopBorder) {
  struct Case {
    const char* title;
    uint8_t right;
    std::string expectedTopRow;  // columns 10 to right
  };
  const Case cases[] = {
      // right - left - 5 = 5 characters of title fit, ending at column right - 2.
      {"Options", 20, "\xC9\xCD Optio \xCD\xBB"},
      {"Optio", 20, "\xC9\xCD Optio \xCD\xBB"},
      {"Opt", 20, "\xC9\xCD Opt \xCD\xCD\xCD\xBB"},
      {"", 20, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
  };
  for (const Case& c : cases) {
    TheConsole().Reset();
    DrawFrame(10, 5, c.right, 9, 15, 4, c.title, 2);
    EXPECT_EQ(RowText(5, 10, c.right), c.expectedTopRow) << "title " << c.title;
  }
}

TEST_F(FramesTest, EachStyleUsesItsSixCharactersAndStyleZeroOnlyTheTitle) {
  for (uint8_t style = 1; style <= 5; ++style) {
    TheConsole().Reset();
    DrawBorder(10, 5, 20, 9, 14, 2, CountedString(), style);
    const FrameStyle& s = frameStyles[style - 1];
    EXPECT_EQ(CharAt(15, 5), s.horizontal) << int(style);
    EXPECT_EQ(CharAt(15, 9), s.horizontal) << int(style);
    EXPECT_EQ(CharAt(10, 7), s.vertical) << int(style);
    EXPECT_EQ(CharAt(20, 7), s.vertical) << int(style);
    EXPECT_EQ(CharAt(10, 5), s.topLeft) << int(style);
    EXPECT_EQ(CharAt(20, 5), s.topRight) << int(style);
    EXPECT_EQ(CharAt(10, 9), s.bottomLeft) << int(style);
    EXPECT_EQ(CharAt(20, 9), s.bottomRight) << int(style);
    EXPECT_EQ(AttributeAt(20, 9), Attr(14, 2));
  }
  EXPECT_EQ(frameStyles[0].topLeft, 0xDA);
  EXPECT_EQ(frameStyles[1].topLeft, 0xC9);

  FillScreenWithPattern();
  const ScreenSnapshot before = TakeSnapshot();
  DrawBorder(10, 5, 30, 9, 14, 2, "Hi", 0);
  EXPECT_EQ(RowText(5, 12, 15), " Hi ");
  EXPECT_EQ(TheConsole().CellAt(10, 5), before.cells[4 * 80 + 9]);
  EXPECT_EQ(TheConsole().CellAt(30, 9), before.cells[8 * 80 + 29]);
}

TEST_F(FramesTest, DrawFrameRejectsRectanglesThatFailTheCheck) {
  struct Case {
    uint8_t left, top, right, bottom;
  };
  const Case rejected[] = {{10, 5, 14, 9}, {10, 5, 30, 5}, {10, 5, 81, 9}, {0, 5, 30, 9}, {10, 5, 30, 26}};
  for (const Case& c : rejected) {
    FillScreenWithPattern();
    const ScreenSnapshot before = TakeSnapshot();
    DrawFrame(c.left, c.top, c.right, c.bottom, 15, 4, "Title", 2);
    EXPECT_TRUE(TakeSnapshot() == before) << int(c.left) << "," << int(c.top) << "," << int(c.right) << ","
                                          << int(c.bottom);
  }
  TheConsole().Reset();
  DrawFrame(10, 5, 15, 6, 15, 4, CountedString(), 2);  // six columns, one inside row: drawn
  EXPECT_EQ(CharAt(15, 6), 0xBC);
}

TEST_F(FramesTest, TheBottomRightCellIsDrawnWithoutScrolling) {
  SetColors(3, 0);
  TheConsole().GotoXY(40, 12);
  DrawFrame(1, 1, 80, 25, 9, 1, CountedString(), 2);
  ExpectDoubleBox(1, 1, 80, 25, 1);
  EXPECT_EQ(TheConsole().CursorColumn(), 40);
  EXPECT_EQ(TheConsole().CursorRow(), 12);
  EXPECT_EQ(TheConsole().textAttribute, Attr(3, 0));

  TheConsole().Reset();
  FillBlock(70, 24, 80, 25, 12);
  EXPECT_EQ(CharAt(80, 25), 0xDB);
  EXPECT_EQ(AttributeAt(80, 25) & 0x0F, 12);
  EXPECT_EQ(CharAt(70, 24), 0xDB);
  EXPECT_EQ(CharAt(69, 24), ' ');
  EXPECT_EQ(CharAt(1, 1), ' ') << "the screen scrolled";
  EXPECT_EQ(CharAt(70, 23), ' ') << "the screen scrolled";
  EXPECT_EQ(TheConsole().CursorColumn(), 1);
  EXPECT_EQ(TheConsole().CursorRow(), 1);
}

TEST_F(FramesTest, CreatingAWindowMakesTheWholeScreenCurrentAndDrawsNothing) {
  TheConsole().SetWindow(2, 2, 79, 24);
  TheConsole().GotoXY(5, 5);
  FillScreenWithPattern();
  const ScreenSnapshot before = TakeSnapshot();
  TextWindow window(20, 5, 60, 15, 12, 4, "T", 2);
  EXPECT_EQ(TheConsole().Window(), (WindowBounds{1, 1, 80, 25}));
  EXPECT_EQ(TheConsole().CursorColumn(), 1);
  EXPECT_EQ(TheConsole().CursorRow(), 1);
  EXPECT_TRUE(TakeSnapshot().cells == before.cells);
  EXPECT_EQ(window.savedWindow, (WindowBounds{2, 2, 79, 24}));
  EXPECT_EQ(window.savedCells, nullptr);
}

TEST_F(FramesTest, NestedWindowsCloseBackToExactlyWhatWasBeneath) {
  TheConsole().SetWindow(2, 2, 79, 24);
  FillScreenWithPattern();
  TheConsole().GotoXY(7, 9);
  TheConsole().textAttribute = 0x1E;
  const ScreenSnapshot before = TakeSnapshot();

  TextWindow outer(10, 4, 70, 20, 12, 4, CountedString(), 2);
  outer.Open();
  ExpectDoubleBox(10, 4, 70, 20, 4);
  const ScreenSnapshot withOuter = TakeSnapshot();

  TextWindow inner(50, 15, 80, 25, 10, 2, CountedString(), 2);  // also touching the bottom-right cell
  inner.Open();
  ExpectDoubleBox(50, 15, 80, 25, 2);
  inner.Close();
  EXPECT_TRUE(TakeSnapshot().cells == withOuter.cells);
  EXPECT_EQ(TheConsole().Window(), (WindowBounds{1, 1, 80, 25}));

  TheConsole().GotoXY(33, 17);
  outer.Close();
  EXPECT_TRUE(TakeSnapshot().cells == before.cells);
  EXPECT_EQ(TheConsole().Window(), before.window);
  // Close leaves the cursor where it stood on the screen.
  EXPECT_EQ(TheConsole().CursorColumn(), 33);
  EXPECT_EQ(TheConsole().CursorRow(), 17);
  EXPECT_EQ(outer.savedCells, nullptr);
}

}  // namespace
}  // namespace kolvex
