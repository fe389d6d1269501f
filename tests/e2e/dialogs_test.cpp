// The dialogs on a real terminal: kolvex_dialogs_demo in tmux at 80 x 25 shows the file
// prompt and the quit question with their Czech texts, box drawing, list marks and colours,
// and takes the arrow keys and Enter.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tmux_session.h"

namespace kolvex::e2e {
namespace {

namespace fs = std::filesystem;

// The character at a column and row of the terminal (both from 1).
char32_t CharAt(const TmuxSession& session, int column, int row) {
  const auto cells = session.ScreenCells();
  if (row > static_cast<int>(cells.size()) || column > static_cast<int>(cells[row - 1].size())) return 0;
  return cells[row - 1][column - 1].character;
}

// Polls until the character shows at the place; false after a bounded wait.
bool WaitForCharAt(const TmuxSession& session, int column, int row, char32_t character) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CharAt(session, column, row) != character) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class DialogsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/kolvex-dialogs-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "WORK" / "SUB");
    std::ofstream(root_ / "WORK" / "readme.txt") << "hello";
    std::ofstream(root_ / "WORK" / "Test.PAS") << "program test;";
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  // The line the program writes when it ends: the chosen path and button.
  std::string Result() const {
    std::ifstream in(root_ / "result.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::string> Command() const {
    return {KOLVEX_DIALOGS_DEMO, root_.string(), (root_ / "result.txt").string()};
  }

  fs::path root_;
};

TEST_F(DialogsEndToEndTest, FilePromptThenQuitQuestion) {
  TmuxSession session(Command());
  ASSERT_TRUE(session.WaitForText("Zadej vstupní soubor:")) << session.ScreenText();
  ASSERT_TRUE(session.WaitForText("readme  .txt")) << session.ScreenText();

  // The prompt's box: columns 26 to 55, rows 4 to 22, with a double border.
  auto cells = session.ScreenCells();
  ASSERT_GE(cells.size(), 25u) << session.ScreenText();
  EXPECT_EQ(cells[3][25].character, U'╔');
  EXPECT_EQ(cells[3][40].character, U'═');
  EXPECT_EQ(cells[3][54].character, U'╗');
  EXPECT_EQ(cells[12][25].character, U'║');
  EXPECT_EQ(cells[21][25].character, U'╚');
  EXPECT_EQ(cells[21][54].character, U'╝');
  // The prompt centred on row 5, its í where the code page puts it.
  EXPECT_EQ(cells[4][31 + 11].character, U'í') << session.ScreenText();
  EXPECT_EQ(cells[4][30].character, U'Z');
  // The listing from row 7: "..", the directory in capitals, the files in small letters.
  EXPECT_EQ(cells[6][34].character, U'.');
  EXPECT_EQ(cells[7][34].character, U'S');
  EXPECT_EQ(cells[8][34].character, U'r');
  EXPECT_EQ(cells[8][42].character, U'.');
  EXPECT_EQ(cells[9][42].character, U'.') << "the extensions line up";
  // Colours: the prompt white on blue, the current entry on cyan, the others light cyan.
  EXPECT_EQ(cells[4][30].foreground, "97");
  EXPECT_EQ(cells[4][30].background, "44");
  EXPECT_EQ(cells[4][54].foreground, "94");
  EXPECT_EQ(cells[4][54].background, "44");
  EXPECT_EQ(cells[6][34].background, "46");
  EXPECT_EQ(cells[8][34].foreground, "96");

  session.SendKeys({"Down", "Down", "Enter"});
  ASSERT_TRUE(session.WaitForText("Opravdu chcete ukončit")) << session.ScreenText();
  ASSERT_TRUE(WaitForCharAt(session, 41, 14, U'►')) << session.ScreenText();
  cells = session.ScreenCells();
  // The quit question: box 24 to 56 by 10 to 15, red; "Ne" (41 to 47) highlighted.
  EXPECT_EQ(cells[9][23].character, U'╔');
  EXPECT_EQ(cells[14][55].character, U'╝');
  EXPECT_EQ(cells[11][23].character, U'║');
  EXPECT_EQ(cells[9][23].foreground, "91");
  EXPECT_EQ(cells[10][27].background, "41");
  EXPECT_EQ(cells[13][46].character, U'◄');
  EXPECT_EQ(cells[13][33].character, U'A');
  EXPECT_EQ(cells[13][42].character, U'N');
  EXPECT_EQ(cells[13][33].foreground, "97");
  // The file prompt is gone: its cells are the background again.
  EXPECT_EQ(session.ScreenText().find("Zadej"), std::string::npos) << session.ScreenText();

  session.SendKeys({"Left"});
  ASSERT_TRUE(WaitForCharAt(session, 32, 14, U'►')) << session.ScreenText();
  EXPECT_EQ(CharAt(session, 38, 14), U'◄');
  EXPECT_NE(CharAt(session, 41, 14), U'►');
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(Result(), "C:\\WORK\\readme.txt 1\n");
}

TEST_F(DialogsEndToEndTest, EscInTheFilePromptGivesAnEmptyPathAndEscAtTheQuestionZero) {
  TmuxSession session(Command());
  ASSERT_TRUE(session.WaitForText("readme  .txt")) << session.ScreenText();
  session.SendKeys({"Tab"});
  ASSERT_TRUE(session.WaitForText("C:\\WORK\\")) << session.ScreenText();
  session.SendText("Test.PAS");
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Opravdu chcete ukončit")) << session.ScreenText();
  session.SendKeys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(Result(), " 0\n");
}

// Long names are listed by aliases that the path field can take: a directory typed by its
// alias is entered, and a file typed by its alias is accepted.
TEST_F(DialogsEndToEndTest, AliasesOfLongNamesCanBeTypedInThePathField) {
  fs::create_directories(root_ / "WORK" / "Pascal projects");
  std::ofstream(root_ / "WORK" / "Pascal projects" / "very long name.pas") << "program p;";
  TmuxSession session(Command());
  ASSERT_TRUE(session.WaitForText("PASCAL_1")) << session.ScreenText();
  session.SendKeys({"Tab"});
  ASSERT_TRUE(session.WaitForText("C:\\WORK\\")) << session.ScreenText();
  session.SendText("PASCAL_1\\");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("verylo_1.pas")) << "the directory's listing\n" << session.ScreenText();
  ASSERT_TRUE(session.WaitForText("C:\\WORK\\PASCAL_1\\")) << session.ScreenText();
  session.SendText("VERYLO_1.PAS");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Opravdu chcete ukončit")) << session.ScreenText();
  session.SendKeys({"Left", "Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(Result(), "C:\\WORK\\PASCAL_1\\verylo_1.pas 1\n");
}

}  // namespace
}  // namespace kolvex::e2e
