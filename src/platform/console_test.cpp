// The emulated console: windows, cursor, colours, and byte output with its wrapping and
// scrolling at a window's edges.
#include "platform/console.h"

#include <gtest/gtest.h>

namespace kolvex {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { console.Reset(); }

  // The characters of a row between two screen columns.
  std::string Row(uint8_t row, uint8_t first = 1, uint8_t last = 80) const {
    std::string text;
    for (int c = first; c <= last; ++c) text += static_cast<char>(console.CellAt(static_cast<uint8_t>(c), row).character);
    return text;
  }
  void Fill(char c) {
    for (Cell& cell : console.screenCells) cell = Cell{static_cast<uint8_t>(c), 0x1E};
  }

  Console console;
};

TEST_F(ConsoleTest, ResetGivesABlankGreyScreenWithTheCursorTopLeft) {
  Fill('x');
  console.SetWindow(10, 5, 20, 8);
  console.textAttribute = 0x4F;
  console.Reset();
  for (const Cell& cell : console.screenCells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(console.Window(), (WindowBounds{1, 1, 80, 25}));
  EXPECT_EQ(console.textAttribute, 0x07);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
}

TEST_F(ConsoleTest, SetWindowMovesTheCursorToItsTopLeftAndIgnoresBadBounds) {
  console.SetWindow(10, 5, 20, 8);
  EXPECT_EQ(console.Window(), (WindowBounds{10, 5, 20, 8}));
  EXPECT_EQ(console.CursorColumn(), 10);
  EXPECT_EQ(console.CursorRow(), 5);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);

  const WindowBounds rejected[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 10}, {1, 1, 10, 26}, {11, 1, 10, 10}, {1, 11, 10, 10}};
  for (WindowBounds b : rejected) {
    console.GotoXY(3, 2);
    console.SetWindow(b.left, b.top, b.right, b.bottom);
    EXPECT_EQ(console.Window(), (WindowBounds{10, 5, 20, 8})) << int(b.left) << "," << int(b.top) << "," << int(b.right) << "," << int(b.bottom);
    EXPECT_EQ(console.WhereX(), 3);
    EXPECT_EQ(console.WhereY(), 2);
  }
}

TEST_F(ConsoleTest, ChangingTheBoundsLeavesTheCursorWhereItStandsOnTheScreen) {
  console.SetWindow(30, 10, 50, 15);
  console.GotoXY(4, 3);  // screen 33, 12
  console.SetWindowBounds(WindowBounds{1, 1, 80, 25});
  EXPECT_EQ(console.CursorColumn(), 33);
  EXPECT_EQ(console.CursorRow(), 12);
  EXPECT_EQ(console.WhereX(), 33);
  EXPECT_EQ(console.WhereY(), 12);
  console.WriteByte('A');
  EXPECT_EQ(console.CellAt(33, 12).character, 'A');
  EXPECT_EQ(console.CursorColumn(), 34);
}

TEST_F(ConsoleTest, GotoXYIsWindowRelativeAndIgnoresPositionsOutsideTheWindow) {
  console.SetWindow(11, 6, 20, 9);  // 10 columns, 4 rows
  console.GotoXY(10, 4);
  EXPECT_EQ(console.CursorColumn(), 20);
  EXPECT_EQ(console.CursorRow(), 9);
  const std::pair<uint8_t, uint8_t> outside[] = {{0, 1}, {1, 0}, {11, 1}, {1, 5}, {255, 255}};
  for (auto [column, row] : outside) {
    console.GotoXY(column, row);
    EXPECT_EQ(console.WhereX(), 10) << int(column) << "," << int(row);
    EXPECT_EQ(console.WhereY(), 4) << int(column) << "," << int(row);
  }
}

TEST_F(ConsoleTest, ClearWindowFillsOnlyTheWindowInTheCurrentAttribute) {
  Fill('x');
  console.SetWindow(5, 3, 7, 4);
  console.GotoXY(2, 2);
  console.textAttribute = 0x4E;
  console.ClearWindow();
  EXPECT_EQ(Row(3, 4, 8), "x   x");
  EXPECT_EQ(Row(4, 4, 8), "x   x");
  EXPECT_EQ(Row(2, 4, 8), "xxxxx");
  EXPECT_EQ(Row(5, 4, 8), "xxxxx");
  EXPECT_EQ(console.CellAt(6, 4).attribute, 0x4E);
  EXPECT_EQ(console.CellAt(4, 4).attribute, 0x1E);
  EXPECT_EQ(console.CursorColumn(), 5);
  EXPECT_EQ(console.CursorRow(), 3);
}

TEST_F(ConsoleTest, ColoursGoIntoTheirBitsOfTheAttribute) {
  struct Case { uint8_t before; bool text; uint8_t color; uint8_t after; };
  const Case cases[] = {
      {0x07, true, 14, 0x0E},  {0x17, true, 0, 0x10},   {0x97, true, 3, 0x13},  // blink cleared
      {0x17, true, 16 + 4, 0x94},                                              // 16 and up blink
      {0x07, false, 1, 0x17},  {0x8E, false, 4, 0xCE},  {0x7F, false, 11, 0x3F},  // low 3 bits
  };
  for (const Case& c : cases) {
    console.textAttribute = c.before;
    if (c.text) {
      console.TextColor(c.color);
    } else {
      console.TextBackground(c.color);
    }
    EXPECT_EQ(console.textAttribute, c.after) << (c.text ? "TextColor " : "TextBackground ") << int(c.color) << " on " << int(c.before);
  }
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursorWithoutWriting) {
  console.SetWindow(11, 6, 30, 10);
  Fill('.');
  console.GotoXY(5, 2);  // screen 15, 7
  console.WriteByte(13);
  EXPECT_EQ(console.CursorColumn(), 11);
  console.WriteByte(8);  // not past column 1
  EXPECT_EQ(console.CursorColumn(), 11);
  console.GotoXY(5, 2);
  console.WriteByte(10);  // next row, same column
  EXPECT_EQ(console.CursorColumn(), 15);
  EXPECT_EQ(console.CursorRow(), 8);
  console.WriteByte(8);
  EXPECT_EQ(console.CursorColumn(), 14);
  const uint32_t bells = console.BellCount();
  console.WriteByte(7);
  EXPECT_EQ(console.BellCount(), bells + 1);
  EXPECT_EQ(console.CursorColumn(), 14);
  for (const Cell& cell : console.screenCells) ASSERT_EQ(cell.character, '.');
}

TEST_F(ConsoleTest, WritingPutsBytesInTheCurrentAttributeAndWrapsAtTheRightEdge) {
  console.SetWindow(11, 6, 14, 9);  // 4 columns, 4 rows
  console.textAttribute = 0x1E;
  console.Write("abcdef");
  EXPECT_EQ(Row(6, 10, 15), " abcd ");
  EXPECT_EQ(Row(7, 10, 15), " ef   ");
  EXPECT_EQ(console.CellAt(12, 7).attribute, 0x1E);
  EXPECT_EQ(console.WhereX(), 3);
  EXPECT_EQ(console.WhereY(), 2);
  // A row filled to its last cell puts the cursor on the next row at once.
  console.Write("gh");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 3);
}

TEST_F(ConsoleTest, PassingTheBottomRowScrollsOnlyTheWindowsRows) {
  Fill('x');
  console.SetWindow(11, 6, 13, 8);  // 3 columns, 3 rows
  console.textAttribute = 0x2F;
  console.ClearWindow();
  console.WriteLine("a");
  console.WriteLine("b");
  console.Write("c");
  EXPECT_EQ(Row(6, 11, 13), "a  ");
  EXPECT_EQ(Row(8, 11, 13), "c  ");
  console.textAttribute = 0x4F;
  console.WriteLine("");  // past the bottom row
  EXPECT_EQ(Row(5, 10, 14), "xxxxx");
  EXPECT_EQ(Row(6, 10, 14), "xb  x");
  EXPECT_EQ(Row(7, 10, 14), "xc  x");
  EXPECT_EQ(Row(8, 10, 14), "x   x");
  EXPECT_EQ(Row(9, 10, 14), "xxxxx");
  EXPECT_EQ(console.CellAt(11, 8).attribute, 0x4F);  // the new row in the current attribute
  EXPECT_EQ(console.CellAt(11, 7).attribute, 0x2F);  // moved rows keep theirs
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 3);
  // Wrapping at the bottom-right cell of the window scrolls as well.
  console.Write("def");
  EXPECT_EQ(Row(6, 11, 13), "c  ");
  EXPECT_EQ(Row(7, 11, 13), "def");
  EXPECT_EQ(Row(8, 11, 13), "   ");
}

// Every cell different, so that a cell moved in from elsewhere shows: a scroll moves the
// window's rows up by one and leaves every cell beside, above and below the window alone.
TEST_F(ConsoleTest, AScrollLeavesEveryCellOutsideTheWindowAsItWas) {
  const WindowBounds windows[] = {{2, 2, 79, 24}, {11, 6, 13, 8}, {1, 1, 80, 25}, {1, 3, 40, 5}, {41, 10, 80, 12},
                                  {5, 7, 5, 9},   {3, 4, 60, 4},  {1, 2, 79, 10}, {2, 1, 78, 25}, {3, 5, 78, 9},
                                  {1, 1, 75, 6},  {4, 20, 80, 25}};
  for (const WindowBounds& w : windows) {
    SCOPED_TRACE(::testing::Message() << "window " << int{w.left} << "," << int{w.top} << " to " << int{w.right}
                                      << "," << int{w.bottom});
    for (size_t i = 0; i < console.screenCells.size(); ++i) {
      console.screenCells[i] = Cell{static_cast<uint8_t>(i * 7 + 13), static_cast<uint8_t>(i / 256)};
    }
    const auto before = console.screenCells;
    console.SetWindow(w.left, w.top, w.right, w.bottom);
    console.GotoXY(1, static_cast<uint8_t>(w.bottom - w.top + 1));
    console.textAttribute = 0x4F;
    console.WriteLine("");  // past the bottom row
    for (int row = 1; row <= Console::kRows; ++row) {
      for (int column = 1; column <= Console::kColumns; ++column) {
        const bool inside = column >= w.left && column <= w.right && row >= w.top && row <= w.bottom;
        const Cell& cell = console.CellAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
        const auto at = [&](int c, int r) { return before[static_cast<size_t>((r - 1) * Console::kColumns + c - 1)]; };
        const Cell expected = !inside ? at(column, row) : row < w.bottom ? at(column, row + 1) : Cell{' ', 0x4F};
        ASSERT_EQ(cell, expected) << "column " << column << ", row " << row;
      }
    }
  }
}

TEST_F(ConsoleTest, TheBottomRightScreenCellScrollsWhenWrittenButNotWhenSetDirectly) {
  for (int row = 1; row <= 25; ++row) console.CellAt(1, static_cast<uint8_t>(row)).character = static_cast<uint8_t>('A' + row - 1);
  console.CellAt(80, 25) = Cell{'#', 0x70};
  EXPECT_EQ(console.CellAt(1, 1).character, 'A');
  EXPECT_EQ(console.CellAt(80, 25).character, '#');

  console.GotoXY(80, 25);
  console.WriteByte('Z');
  EXPECT_EQ(console.CellAt(80, 24).character, 'Z');
  EXPECT_EQ(console.CellAt(1, 1).character, 'B');
  EXPECT_EQ(console.CellAt(1, 24).character, 'Y');
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST_F(ConsoleTest, GenerationGrowsWithEveryChangeOfCellsOrCursor) {
  uint64_t before = console.Generation();
  console.WriteByte('a');
  EXPECT_GT(console.Generation(), before);
  before = console.Generation();
  console.GotoXY(5, 5);
  EXPECT_GT(console.Generation(), before);
  before = console.Generation();
  console.ClearWindow();
  EXPECT_GT(console.Generation(), before);
  before = console.Generation();
  console.SetWindow(2, 2, 9, 9);
  EXPECT_GT(console.Generation(), before);
}

}  // namespace
}  // namespace kolvex
