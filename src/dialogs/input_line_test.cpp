// The input line's editing keys and sideways scrolling, and AskText's two layouts.
#include "dialogs/input_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialog_test_support.h"
#include "platform/screen_helpers.h"

namespace kolvex {
namespace {

// A key of a script: a typed byte, or an extended key (0 and its scan code).
struct ScriptKey {
  uint8_t code;
  bool extended = false;
};
ScriptKey Ext(uint8_t scan) { return ScriptKey{scan, true}; }

std::vector<ScriptKey> Typed(const std::string& text) {
  std::vector<ScriptKey> keys;
  for (char c : text) keys.push_back(ScriptKey{static_cast<uint8_t>(c)});
  return keys;
}

std::vector<ScriptKey> operator+(std::vector<ScriptKey> a, const std::vector<ScriptKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Queue(ScriptedPlatform& platform, const std::vector<ScriptKey>& keys) {
  for (const ScriptKey& k : keys) {
    if (k.extended) {
      platform.ExtendedKey(k.code);
    } else {
      platform.Key(k.code);
    }
  }
}

const ScriptKey kBackspace{kKeyBackspace};
const ScriptKey kHome = Ext(kScanHome), kEnd = Ext(kScanEnd), kLeft = Ext(kScanLeft), kRight = Ext(kScanRight),
                kDel = Ext(kScanDel);

struct EditCase {
  const char* name;
  const char* start;
  std::vector<ScriptKey> keys;  // Enter follows them
  const char* result;
  const char* shown;  // the field's four columns just before Enter
  int cursorColumn;   // the field starts at column 10
};

class InputLineEditTest : public ::testing::TestWithParam<EditCase> {
 protected:
  ScriptedPlatform platform;
};

TEST_P(InputLineEditTest, KeysEditTheText) {
  const EditCase& c = GetParam();
  Queue(platform, c.keys);
  std::string shown;
  int cursorColumn = 0;
  platform.Then([&] {
    shown = VisibleText(5, 10, 13, 0);
    cursorColumn = TheConsole().CursorColumn();
  });
  platform.Key(kKeyEnter);
  InputLine field(10, 5, 4, 15, 0, CountedString(), "0123456789 ", "\r\x1b");
  CountedString text = c.start;
  uint8_t key = 0;
  field.Edit(key, text);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(text.Str(), c.result);
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(cursorColumn, c.cursorColumn);
  EXPECT_EQ(CharAt(14, 5), ' ') << "the field is four columns wide";
  EXPECT_EQ(AttributeAt(10, 5), Attr(15, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InputLineEditTest,
    ::testing::Values(
        EditCase{"typing_inserts", "", Typed("12"), "12", "12  ", 12},
        EditCase{"fourth_character_scrolls_left", "", Typed("1234"), "1234", "234 ", 13},
        EditCase{"home_shows_the_start", "", Typed("1234") + std::vector{kHome}, "1234", "1234", 10},
        EditCase{"end_shows_the_end", "", Typed("1234") + std::vector{kHome, kEnd}, "1234", "234 ", 13},
        EditCase{"start_as_long_as_the_field_is_scrolled", "1234", {}, "1234", "234 ", 13},
        EditCase{"insert_in_the_middle", "13", std::vector{kLeft} + Typed("2"), "123", "123 ", 12},
        EditCase{"backspace_deletes_before_the_cursor", "123", {kBackspace}, "12", "12  ", 12},
        EditCase{"backspace_at_position_one_does_nothing", "12", {kHome, kBackspace}, "12", "12  ", 10},
        EditCase{"del_deletes_at_the_cursor", "123", {kHome, kDel}, "23", "23  ", 10},
        EditCase{"del_behind_the_text_does_nothing", "12", {kDel}, "12", "12  ", 12},
        EditCase{"right_at_end_left_at_start_do_nothing", "12", {kRight, kHome, kLeft}, "12", "12  ", 10},
        EditCase{"left_past_the_first_column_scrolls_back", "123456", {kLeft, kLeft, kLeft, kLeft}, "123456",
                 "3456", 10},
        EditCase{"right_past_the_last_column_scrolls_on", "123456", {kHome, kRight, kRight, kRight, kRight},
                 "123456", "2345", 13},
        EditCase{"backspace_in_the_first_column_scrolls_back", "123456", {kLeft, kLeft, kLeft, kBackspace},
                 "12456", "456 ", 10},
        EditCase{"characters_not_allowed_are_ignored", "", Typed("1a-2"), "12", "12  ", 12},
        EditCase{"start_with_a_character_not_allowed_is_empty", "1a", {}, "", "    ", 10},
        EditCase{"trailing_blanks_are_dropped", "", Typed(" 1  "), " 1", "1   ", 13}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

class InputLineTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
};

TEST_F(InputLineTest, TheTextStopsAt254Characters) {
  platform.Text(CountedString(std::string(200, '7'))).Text(CountedString(std::string(60, '8')));
  int cursorColumn = 0;
  platform.Then([&] { cursorColumn = TheConsole().CursorColumn(); }).Key(kKeyEnter);
  InputLine field(10, 5, 26, 15, 0, CountedString(), "0123456789", "\r");
  CountedString text;
  uint8_t key = 0;
  field.Edit(key, text);
  EXPECT_EQ(text.Str(), std::string(200, '7') + std::string(54, '8'));
  EXPECT_EQ(cursorColumn, 35) << "the cursor stays in the field's last column";
}

TEST_F(InputLineTest, AStartOf255CharactersKeepsItsFirst254) {
  // The blank behind the text must fit in the field's 255 bytes; the field is then full,
  // so nothing more can be typed, at its end or at its start.
  platform.Text("9").ExtendedKey(kScanHome).Text("1").Key(kKeyEnter);
  InputLine field(10, 5, 26, 15, 0, CountedString(), "0123456789", "\r");
  CountedString text = CountedString(std::string(255, '5'));
  uint8_t key = 0;
  field.Edit(key, text);
  EXPECT_EQ(text.Str(), std::string(254, '5'));
}

TEST_F(InputLineTest, OnlyAnExitKeyHandsTheTextBack) {
  platform.Text("12").Key(kKeyTab);
  InputLine field(10, 5, 6, 15, 0, CountedString(), "0123456789", "\t\r");
  CountedString text = "9";
  uint8_t key = 0;
  field.Edit(key, text);
  EXPECT_EQ(key, kKeyTab);
  EXPECT_EQ(text.Str(), "912");
}

TEST_F(InputLineTest, AFieldReachingPastColumn78IsNarrowed) {
  InputLine field(70, 5, 20, 15, 0, CountedString(), "0123456789", "\r");
  EXPECT_EQ(field.width, 8);  // columns 70 to 77
  InputLine fits(60, 5, 19, 15, 0, CountedString(), "0123456789", "\r");
  EXPECT_EQ(fits.width, 19);  // ends at column 78
}

TEST_F(InputLineTest, TabSizePromptLayout) {
  const CountedString prompt = kam("Zadej velikost tabelátoru (0..5):");
  int cursorColumn = 0;
  platform.Then([&] {
    ExpectDoubleBox(19, 11, 60, 13, 1);
    EXPECT_EQ(RowText(12, 21, 53), Bytes(prompt));
    EXPECT_EQ(AttributeAt(21, 12), Attr(15, 1));
    EXPECT_EQ(VisibleText(12, 55, 58, 0), "2   ");
    for (int column = 55; column <= 58; ++column) EXPECT_TRUE(ShowsColor(column, 12, 0)) << column;
    EXPECT_EQ(AttributeAt(55, 12), Attr(15, 0));
    EXPECT_TRUE(ShowsColor(54, 12, 1));
    EXPECT_TRUE(ShowsColor(59, 12, 1));
    cursorColumn = TheConsole().CursorColumn();
  });
  platform.Text("x3").Key(kKeyEnter);
  CountedString text = "2";
  AskText(prompt, text, "012345", 1, 4);
  EXPECT_EQ(cursorColumn, 56);
  EXPECT_EQ(text.Str(), "23");
}

TEST_F(InputLineTest, EscGivesAnEmptyTextAndTheScreenIsPutBack) {
  TheConsole().SetWindow(2, 2, 79, 24);
  FillScreenWithPattern();
  TheConsole().GotoXY(30, 20);
  SetColors(14, 1);
  const ScreenSnapshot before = TakeSnapshot();
  platform.Text("12").Key(kKeyEsc);
  CountedString text = "5";
  AskText(kam("Zadej maximalní délku řádku (60..137):"), text, "1234567890", 1, 6);
  EXPECT_TRUE(text.Empty());
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST_F(InputLineTest, PromptAndFieldWiderThan60PutTheFieldBelowThePrompt) {
  const CountedString prompt = "abcdefghij abcdefghij abcdefghij abcdefg";  // 40 characters
  platform.Then([&] {
    // W = 60, x = 10; one prompt line, H = 3, y = 11.
    ExpectDoubleBox(10, 11, 70, 14, 4);
    EXPECT_EQ(RowText(12, 12, 69), Bytes(CenterText(prompt, 58)));
    EXPECT_TRUE(ShowsColor(28, 13, 4));
    for (int column = 29; column <= 50; ++column) EXPECT_TRUE(ShowsColor(column, 13, 0)) << column;
    EXPECT_TRUE(ShowsColor(51, 13, 4));
  }).Key(kKeyEnter);
  CountedString text;
  AskText(prompt, text, "abc", 4, 22);
}

}  // namespace
}  // namespace kolvex
