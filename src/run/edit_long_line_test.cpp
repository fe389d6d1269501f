// The manual split window on the scripted console: the result, the view and the cursor
// after each kind of key sequence, the window's layout, Esc at the quit question, and the
// screen put back as it was.
#include "run/edit_long_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/scripted_platform.h"
#include "run/run_control.h"
#include "util/kamenicky.h"

namespace kolvex {
namespace {

// A text whose every character tells its position: the view shows which part is visible.
CountedString Text(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('!' + i % 90);
  return CountedString(text);
}

// A key of a case: a plain byte, or an extended key given as its negated scan code.
using Keys = std::vector<int>;
Keys Repeat(int key, int times) { return Keys(static_cast<size_t>(times), key); }
Keys Join(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void Queue(ScriptedPlatform& p, const Keys& keys) {
  for (int key : keys) {
    if (key < 0) p.ExtendedKey(static_cast<uint8_t>(-key)); else p.Key(static_cast<uint8_t>(key));
  }
}

struct EditCase {
  const char* name;
  int length;
  Keys keys;           // before the final Enter
  int result;          // cursorPos - 1
  int firstVisible;    // the text position in column 3
  int cursorColumn;
};

class EditLongLineCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLongLineCases, ResultViewAndCursorFollowTheKeys) {
  const EditCase& c = GetParam();
  const CountedString text = Text(c.length);
  ScriptedPlatform p;
  Queue(p, c.keys);
  p.Then([&] {
    EXPECT_EQ(TheConsole().CursorColumn(), c.cursorColumn) << ScreenDump();
    EXPECT_EQ(TheConsole().CursorRow(), 12);
    EXPECT_EQ(CharAt(3, 12), text.At(c.firstVisible));
    const int lastShown = std::min(c.length, c.firstVisible + 75);
    EXPECT_EQ(CharAt(static_cast<uint8_t>(3 + lastShown - c.firstVisible), 12), text.At(lastShown));
    // Behind the end of the text the edit row stays black.
    for (int column = 3 + lastShown - c.firstVisible + 1; column <= 78; ++column) {
      EXPECT_EQ(AttributeAt(static_cast<uint8_t>(column), 12) & 0x0F, 0) << "column " << column;
    }
  });
  p.Key(kKeyEnter);
  EXPECT_EQ(EditLongLine(text), c.result);
  EXPECT_EQ(p.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditLongLineCases,
    ::testing::Values(
        EditCase{"EnterAtOnce", 61, {}, 0, 1, 3},
        EditCase{"RightStopsOnTheLastCharacter", 61, Repeat(-kScanRight, 70), 60, 1, 63},
        EditCase{"EndOfTheLongestText", 138, {-kScanEnd}, 137, 63, 78},
        EditCase{"HomeAfterEnd", 138, {-kScanEnd, -kScanHome}, 0, 1, 3},
        EditCase{"EndOf77Characters", 77, {-kScanEnd}, 76, 2, 78},
        EditCase{"RightScrollsOnceTheCursorIsInColumn78", 100, Repeat(-kScanRight, 76), 76, 2, 78},
        EditCase{"LeftGoesBackToColumn3BeforeScrolling", 100,
                 Join({Repeat(-kScanRight, 80), Repeat(-kScanLeft, 75)}), 5, 6, 3},
        EditCase{"LeftThenScrollsBack", 100, Join({Repeat(-kScanRight, 80), Repeat(-kScanLeft, 76)}), 4, 5, 3},
        EditCase{"LeftOnTheFirstCharacterChangesNothing", 61, {-kScanLeft}, 0, 1, 3},
        EditCase{"TypingAndOtherKeysChangeNothing", 61,
                 {-kScanRight, -kScanRight, 'a', '7', kKeyBackspace, kKeyTab, -kScanDel, -kScanUp}, 2, 1, 5}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(EditLongLine, WindowShowsTheLabelAndTheTextOnABlackRow) {
  ScriptedPlatform p;
  const CountedString text = Text(61);
  p.Then([&] {
    EXPECT_EQ(CharAt(2, 10), 0xDA) << ScreenDump();
    EXPECT_EQ(CharAt(79, 13), 0xD9);
    EXPECT_EQ(AttributeAt(2, 10), 0x4C);  // light red on red
    EXPECT_EQ(RowText(11, 8, 38), CountedString(kam("      Uprav délku tohoto řádku:")).Str());
    EXPECT_EQ(AttributeAt(14, 11), 0x4F);  // white on red
    EXPECT_EQ(RowText(12, 3, 63), text.Str());
    EXPECT_EQ(AttributeAt(3, 12), 0x0F);  // white on black
    EXPECT_EQ(AttributeAt(78, 12) & 0x0F, 0);
  });
  p.Key(kKeyEnter);
  EditLongLine(text);
}

TEST(EditLongLine, LeavesTheScreenWindowCursorAndColoursAsTheyWere) {
  ScriptedPlatform p;
  Console& console = TheConsole();
  for (int i = 0; i < Console::kColumns * Console::kRows; ++i) {
    console.screenCells[i] = Cell{static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 128)};
  }
  console.SetWindow(2, 2, 79, 24);
  console.GotoXY(5, 9);
  console.textAttribute = 0x1E;
  const auto cells = console.screenCells;
  p.ExtendedKey(kScanRight).Key(kKeyEnter);
  EXPECT_EQ(EditLongLine(Text(70)), 1);
  EXPECT_EQ(console.screenCells, cells);
  EXPECT_EQ(console.Window(), (WindowBounds{2, 2, 79, 24}));
  EXPECT_EQ(console.WhereX(), 5);
  EXPECT_EQ(console.WhereY(), 9);
  EXPECT_EQ(console.textAttribute, 0x1E);
}

TEST(EditLongLine, EscThenNeKeepsTheWindowAndTheCursor) {
  ScriptedPlatform p;
  p.ExtendedKey(kScanRight).ExtendedKey(kScanRight).Key(kKeyEsc);
  p.Then([] { EXPECT_NE(RowText(11).find(CountedString(kam("ukončit")).Str()), std::string::npos) << ScreenDump(); });
  p.Key(kKeyEnter);  // "Ne"
  p.Then([] {
    EXPECT_EQ(TheConsole().CursorColumn(), 5) << ScreenDump();
    EXPECT_EQ(RowText(11, 8, 38), CountedString(kam("      Uprav délku tohoto řádku:")).Str());
  });
  p.ExtendedKey(kScanRight).Key(kKeyEnter);
  EXPECT_EQ(EditLongLine(Text(61)), 3);
}

// The run is ended by the caller; the window is gone as after a choice.
TEST(EditLongLine, EscThenAnoGivesNoChoiceAndLeavesTheScreenAsItWas) {
  TheRun() = RunState();
  ScriptedPlatform p;
  const auto cells = TheConsole().screenCells;
  p.Key(kKeyEsc).ExtendedKey(kScanLeft).Key(kKeyEnter);
  EXPECT_EQ(EditLongLine(Text(61)), std::nullopt);
  EXPECT_EQ(TheConsole().screenCells, cells);
  EXPECT_EQ(p.KeysLeft(), 0u);
}

}  // namespace
}  // namespace kolvex
