// The list box: its items and scroll bar on the screen, movement with and without the bar,
// the flash on Enter, and the other exit keys.
#include "dialogs/list_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "dialogs/dialog_test_support.h"

namespace kolvex {
namespace {

std::vector<CountedString> Entries(int n) {
  std::vector<CountedString> entries;
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "e%03d", i);
    entries.emplace_back(name);
  }
  return entries;
}

// The file prompt's list: outer rectangle 32..49 by 6..19, so the entries take columns 33
// to 48 and rows 7 to 18.
ListBox PromptList(const std::vector<CountedString>& entries) {
  return ListBox(32, 6, 49, 19, 11, 1, 0, "\x1b\t\r", entries);
}

// The entry name shown on a row of the list.
std::string NameOnRow(int row) { return RowText(static_cast<uint8_t>(row), 34, 37); }

class ListBoxTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
};

TEST_F(ListBoxTest, MoreEntriesThanRowsShowTheScrollBarInTheLastColumn) {
  const auto entries = Entries(30);
  ListBox list = PromptList(entries);
  list.Draw();
  EXPECT_TRUE(list.hasScrollBar);
  EXPECT_EQ(CharAt(48, 7), 0x1E);
  EXPECT_EQ(CharAt(48, 18), 0x1F);
  for (int row = 8; row <= 17; ++row) EXPECT_EQ(CharAt(48, static_cast<uint8_t>(row)), 0xB1) << row;
  EXPECT_EQ(AttributeAt(48, 7), Attr(1, 0));
  EXPECT_EQ(AttributeAt(48, 12), Attr(1, 0));
  // Items are 15 columns wide (33 to 47); the current one black on cyan.
  EXPECT_EQ(RowText(7, 33, 47), " e001          ");
  EXPECT_EQ(AttributeAt(33, 7), Attr(0, 11));
  EXPECT_EQ(AttributeAt(47, 7), Attr(0, 11));
  EXPECT_EQ(RowText(18, 33, 47), " e012          ");
  EXPECT_EQ(AttributeAt(40, 18), Attr(11, 0));
  EXPECT_EQ(CharAt(32, 7), ' ') << "the outer ring is not drawn";
  EXPECT_EQ(CharAt(33, 19), ' ') << "the outer ring is not drawn";
}

TEST_F(ListBoxTest, TwelveEntriesFillTheRectangleWithoutABar) {
  const auto entries = Entries(12);
  ListBox list = PromptList(entries);
  list.Draw();
  EXPECT_FALSE(list.hasScrollBar);
  EXPECT_EQ(RowText(7, 33, 48), " e001           ");
  EXPECT_EQ(AttributeAt(48, 7), Attr(0, 11));
  EXPECT_EQ(RowText(18, 33, 48), " e012           ");
}

TEST_F(ListBoxTest, EntriesLongerThanTheItemAreCut) {
  std::vector<CountedString> entries = {"abcdefghijklmnopqrst"};
  ListBox list = PromptList(entries);
  list.Draw();
  EXPECT_EQ(RowText(7, 33, 48), " abcdefghijklmn ");
}

struct MoveCase {
  const char* name;
  int count;
  std::vector<uint8_t> scanCodes;
  int current, topItem;
};

class ListBoxMovementTest : public ::testing::TestWithParam<MoveCase> {
 protected:
  ScriptedPlatform platform;
};

TEST_P(ListBoxMovementTest, MovesTheCurrentEntryAndScrolls) {
  const MoveCase& c = GetParam();
  for (uint8_t scan : c.scanCodes) platform.ExtendedKey(scan);
  platform.Key(kKeyTab);
  const auto entries = Entries(c.count);
  ListBox list = PromptList(entries);
  uint8_t key = 0, index = 0;
  list.Run(key, index);
  EXPECT_EQ(key, kKeyTab);
  EXPECT_EQ(index, c.current);
  EXPECT_EQ(list.topItem, c.topItem);
  EXPECT_TRUE(platform.Waits().empty()) << "only Enter flashes";
  // The screen shows it: topItem on the first row, the current entry highlighted.
  char name[16];
  std::snprintf(name, sizeof name, "e%03d", c.topItem);
  EXPECT_EQ(NameOnRow(7), name);
  const int currentRow = 7 + c.current - c.topItem;
  std::snprintf(name, sizeof name, "e%03d", c.current);
  EXPECT_EQ(NameOnRow(currentRow), name);
  EXPECT_EQ(AttributeAt(34, static_cast<uint8_t>(currentRow)), Attr(0, 11));
}

std::vector<uint8_t> Repeat(uint8_t scan, int n) { return std::vector<uint8_t>(n, scan); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutBar, ListBoxMovementTest,
    ::testing::Values(
        MoveCase{"bar_down_from_the_bottom_row_scrolls", 30, Repeat(kScanDown, 12), 13, 2},
        MoveCase{"bar_down_within_the_rows", 30, Repeat(kScanDown, 11), 12, 1},
        MoveCase{"bar_end_shows_the_last_rows", 30, {kScanEnd}, 30, 19},
        MoveCase{"bar_right_acts_as_end", 30, {kScanRight}, 30, 19},
        MoveCase{"bar_down_at_the_last_does_nothing", 30, {kScanEnd, kScanDown}, 30, 19},
        MoveCase{"bar_pgup_from_the_last_puts_it_on_top", 30, {kScanEnd, kScanPgUp}, 19, 19},
        MoveCase{"bar_pgup_near_the_start", 30, Repeat(kScanDown, 5) + std::vector<uint8_t>{kScanPgUp}, 1, 1},
        MoveCase{"bar_up_on_the_top_row_scrolls_back", 30, {kScanEnd, kScanPgUp, kScanUp}, 18, 18},
        MoveCase{"bar_pgdn_from_the_first", 30, {kScanPgDn}, 12, 1},
        MoveCase{"bar_pgdn_near_the_end", 30, Repeat(kScanDown, 20) + std::vector<uint8_t>{kScanPgDn}, 30, 19},
        MoveCase{"bar_home_after_end", 30, {kScanEnd, kScanHome}, 1, 1},
        MoveCase{"bar_left_acts_as_home", 30, {kScanEnd, kScanLeft}, 1, 1},
        MoveCase{"bar_up_at_the_first_does_nothing", 30, {kScanUp}, 1, 1},
        // 245 + 11 does not fit a byte: the page step must still stop at the last entry.
        MoveCase{"bar_pgdn_near_entry_255", 255, std::vector<uint8_t>{kScanEnd} + Repeat(kScanUp, 10) +
                                                     std::vector<uint8_t>{kScanPgDn},
                 255, 244},
        MoveCase{"no_bar_up_at_the_first_does_nothing", 12, {kScanUp}, 1, 1},
        MoveCase{"no_bar_down_at_the_last_does_nothing", 12, Repeat(kScanDown, 12), 12, 1},
        MoveCase{"no_bar_pgdn_goes_to_the_last", 5, {kScanPgDn}, 5, 1},
        MoveCase{"no_bar_pgup_goes_to_the_first", 12, {kScanEnd, kScanPgUp}, 1, 1},
        MoveCase{"no_bar_end_and_up", 12, {kScanRight, kScanUp}, 11, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ListBoxTest, EnterFlashesTheCurrentEntryOnce) {
  ScreensAtWaits shown;
  platform.ExtendedKey(kScanDown).Key(kKeyEnter);
  const auto entries = Entries(30);
  ListBox list = PromptList(entries);
  uint8_t key = 0, index = 0;
  list.Run(key, index);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(platform.Waits(), (std::vector<uint16_t>{150, 150}));
  ASSERT_EQ(shown.screens.size(), 2u);
  EXPECT_EQ(ScreensAtWaits::CellOf(shown.screens[0], 34, 8).attribute, Attr(11, 0));
  EXPECT_EQ(ScreensAtWaits::CellOf(shown.screens[1], 34, 8).attribute, Attr(0, 11));
  EXPECT_EQ(AttributeAt(34, 8), Attr(0, 11));
}

TEST_F(ListBoxTest, EscReturnsAtOnceAndThePositionSurvivesToTheNextRun) {
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEsc).Key('x').Key(kKeyTab);
  const auto entries = Entries(30);
  ListBox list = PromptList(entries);
  uint8_t key = 0, index = 0;
  list.Run(key, index);
  EXPECT_EQ(key, kKeyEsc);
  EXPECT_EQ(index, 3);
  list.Run(key, index);
  EXPECT_EQ(key, kKeyTab);
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(platform.Waits().empty());
}

TEST_F(ListBoxTest, SetItemsMakesTheFirstNewEntryCurrentOnTheTopRow) {
  platform.ExtendedKey(kScanEnd).Key(kKeyTab);
  const auto many = Entries(30);
  ListBox list = PromptList(many);
  uint8_t key = 0, index = 0;
  list.Run(key, index);
  const std::vector<CountedString> few = {"x1", "x2"};
  list.SetItems(few);
  list.Draw();
  EXPECT_EQ(list.current, 1);
  EXPECT_EQ(list.topItem, 1);
  EXPECT_FALSE(list.hasScrollBar);
  EXPECT_EQ(RowText(7, 33, 48), " x1             ");
  EXPECT_EQ(AttributeAt(33, 7), Attr(0, 11));
  EXPECT_EQ(VisibleText(9, 33, 48, 0), std::string(16, ' '));
  EXPECT_EQ(VisibleText(18, 33, 48, 0), std::string(16, ' ')) << "the old bar is gone";
}

TEST_F(ListBoxTest, AnEmptyListShowsNothingAndReturnsIndexZero) {
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanEnd).ExtendedKey(kScanPgDn).Key(kKeyEnter);
  ListBox list = PromptList({});
  uint8_t key = 0, index = 9;
  list.Run(key, index);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.current, 1);
  EXPECT_TRUE(platform.Waits().empty());
  for (int row = 7; row <= 18; ++row) {
    EXPECT_EQ(VisibleText(row, 33, 48, 0), std::string(16, ' ')) << row;
  }
}

}  // namespace
}  // namespace kolvex
