// The terminal presenter in a real terminal: the glyphs of all 256 bytes against the code
// page table, frames, the sixteen colours at 16 and at 8 colours, the keys as the terminal
// sends them, the size notice and resizes, and leaving curses mode at the end and on
// SIGTERM and SIGHUP.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "tmux_session.h"

namespace kolvex::e2e {
namespace {

// byte -> code point, from the code page table kept beside the tests.
std::vector<char32_t> CodePageTable() {
  std::vector<char32_t> table(256, 0);
  std::ifstream in(KOLVEX_CODE_PAGE_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0x", 0) != 0) continue;
    std::istringstream fields(line);
    std::string byte, code;
    fields >> byte >> code;
    table[std::stoi(byte, nullptr, 16)] = static_cast<char32_t>(std::stol(code.substr(2), nullptr, 16));
  }
  return table;
}

std::string Utf8(std::u32string_view codes) {
  std::string out;
  for (char32_t c : codes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u32string Row(const std::vector<std::vector<ScreenCell>>& cells, int row, int first, int last) {
  std::u32string text;
  for (int column = first; column <= last; ++column) {
    const auto& line = cells.at(row - 1);
    text += column <= static_cast<int>(line.size()) ? line[column - 1].character : U' ';
  }
  return text;
}

// The SGR number of a DOS colour as text or background colour on a 16-colour terminal.
std::string Sgr(int dos, bool background) {
  static const int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return std::to_string((background ? 40 : 30) + kAnsiOfDos[dos & 7] + (dos & 8 ? 60 : 0));
}

class GlyphsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed (tools/ensure-packages installs it)";
  }
  // Starts the glyph program and waits for its screen.
  std::unique_ptr<TmuxSession> Start(TmuxOptions options = {}) {
    auto session = std::make_unique<TmuxSession>(std::vector<std::string>{KOLVEX_GLYPHS}, options);
    EXPECT_TRUE(session->WaitForText("KOLVEX-GLYPHS")) << session->ScreenText();
    return session;
  }
};

TEST_F(GlyphsTest, EveryByteShowsItsCodePageCharacter) {
  const auto table = CodePageTable();
  auto session = Start();
  const auto cells = session->ScreenCells();
  ASSERT_GE(cells.size(), 25u) << session->ScreenText();
  for (int b = 0; b < 256; ++b) {
    const int row = 1 + b / 64, column = 1 + b % 64;
    ASSERT_GE(static_cast<int>(cells[row - 1].size()), column) << session->ScreenText();
    EXPECT_EQ(static_cast<long>(cells[row - 1][column - 1].character), static_cast<long>(table[b]))
        << "byte 0x" << std::hex << b << " at column " << std::dec << column << ", row " << row;
  }
  EXPECT_EQ(Utf8(Row(cells, 25, 1, 24)), "KOLVEX-GLYPHS připraven ");
  EXPECT_EQ(Utf8(Row(cells, 25, 80, 80)), "█");  // the bottom-right cell, set directly
}

TEST_F(GlyphsTest, FramesAreDrawnWithBoxCharacters) {
  auto session = Start();
  const auto lines = session->ScreenLines();
  ASSERT_GE(lines.size(), 9u);
  const auto cells = session->ScreenCells();
  EXPECT_EQ(Utf8(Row(cells, 6, 1, 21)), "╔════════╗ ┌────────┐");
  EXPECT_EQ(Utf8(Row(cells, 7, 1, 21)), "║        ║ │        │");
  EXPECT_EQ(Utf8(Row(cells, 9, 1, 21)), "╚════════╝ └────────┘");
}

TEST_F(GlyphsTest, SixteenColoursOnA256ColourTerminal) {
  auto session = Start();
  const auto cells = session->ScreenCells();
  ASSERT_GE(cells.size(), 13u);
  for (int n = 1; n < 16; ++n) {
    const ScreenCell& cell = cells[10][n];
    EXPECT_EQ(cell.character, U'X');
    EXPECT_EQ(cell.foreground, Sgr(n, false)) << "text colour " << n;
    EXPECT_FALSE(cell.bold) << "text colour " << n;
  }
  for (int n = 1; n < 8; ++n) EXPECT_EQ(cells[11][n].background, Sgr(n, true)) << "background " << n;
  EXPECT_TRUE(cells[12][0].blink);
  EXPECT_EQ(cells[12][0].foreground, Sgr(14, false));
  EXPECT_EQ(cells[12][0].background, Sgr(1, true));
}

TEST_F(GlyphsTest, BrightColoursAreBoldOnAnEightColourTerminal) {
  TmuxOptions options;
  options.term = "xterm";
  auto session = Start(options);
  const auto cells = session->ScreenCells();
  ASSERT_GE(cells.size(), 11u);
  for (int n : {1, 4, 6, 9, 12, 14}) {
    const ScreenCell& cell = cells[10][n];
    EXPECT_EQ(cell.foreground, Sgr(n & 7, false)) << "text colour " << n;
    EXPECT_EQ(cell.bold, n >= 8) << "text colour " << n;
  }
}

// The key bytes the program has listed in rows 14 to 20, as one text.
std::string KeysRead(const TmuxSession& session) {
  const auto cells = session.ScreenCells();
  std::u32string text;
  for (int row = 14; row <= 20 && row <= static_cast<int>(cells.size()); ++row) text += Row(cells, row, 1, 80);
  text.erase(text.find_last_not_of(U' ') + 1);
  return Utf8(text);
}

TEST_F(GlyphsTest, KeysArriveAsDosBytes) {
  auto session = Start();
  std::string expected = "Klávesy: 0 72 0 80 0 75 0 77 0 71 0 79 0 73 0 81 0 82 0 83";
  const auto read = [&] { return KeysRead(*session) == expected; };
  // The cursor stands where the console has it: after the text written last.
  EXPECT_EQ(session->CursorPosition(), std::make_pair(9, 14));
  session->SendKeys({"Up", "Down", "Left", "Right", "Home", "End", "PPage", "NPage", "IC", "DC"});
  ASSERT_TRUE(session->WaitUntil(read)) << KeysRead(*session);
  const int characters = static_cast<int>(expected.size()) - 1;  // "á" takes two bytes
  EXPECT_EQ(session->CursorPosition(), std::make_pair(characters + 1, 14));
  expected += " 0 59 0 63 0 68 13 9 8 27";
  session->SendKeys({"F1", "F5", "F10", "Enter", "Tab", "BSpace", "C-c"});
  ASSERT_TRUE(session->WaitUntil(read)) << KeysRead(*session);
  expected += " 135 158 97";
  session->SendText("čŘ€a");  // € is not in the code page
  ASSERT_TRUE(session->WaitUntil(read)) << KeysRead(*session);
  expected += " 27";
  session->SendKeys({"Escape"});  // alone: answered after the escape delay
  ASSERT_TRUE(session->WaitUntil(read)) << KeysRead(*session);
  session->SendKeys({"q"});
  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_TRUE(session->WaitForText("kolvex_glyphs: konec 0")) << session->ScreenText();
}

TEST_F(GlyphsTest, ASmallTerminalShowsTheNoticeUntilItIsResized) {
  TmuxOptions options;
  options.columns = 60;
  options.rows = 20;
  TmuxSession session({KOLVEX_GLYPHS}, options);
  ASSERT_TRUE(session.WaitForText("Okno terminálu je příliš malé.")) << session.ScreenText();
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForText("KOLVEX-GLYPHS")) << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find("Okno terminálu"), std::string::npos) << session.ScreenText();
  session.Resize(100, 30);  // larger: the screen stays at the top left, the rest blank
  ASSERT_TRUE(session.WaitForText("KOLVEX-GLYPHS")) << session.ScreenText();
  const auto cells = session.ScreenCells();
  ASSERT_GE(cells.size(), 30u) << session.ScreenText();
  EXPECT_EQ(Utf8(Row(cells, 25, 1, 13)), "KOLVEX-GLYPHS");
  EXPECT_EQ(Utf8(Row(cells, 6, 1, 1)), "╔");
  EXPECT_EQ(Utf8(Row(cells, 1, 81, 100)), std::string(20, ' '));
  EXPECT_EQ(Utf8(Row(cells, 30, 1, 100)), std::string(100, ' '));
}

// The notice's rows as the terminal shows them: the text of each row that holds any, with
// the blanks in front of it, and the first such row (from 1).
struct NoticeOnScreen {
  int firstRow = 0;
  std::vector<std::pair<int, std::u32string>> rows;  // blanks in front, text
  std::u32string joined;  // the rows' texts with one blank between them
};

NoticeOnScreen ReadNotice(const TmuxSession& session) {
  NoticeOnScreen notice;
  const auto cells = session.ScreenCells();
  for (int row = 1; row <= static_cast<int>(cells.size()); ++row) {
    std::u32string text;
    for (const ScreenCell& cell : cells[row - 1]) text += cell.character;
    const size_t first = text.find_first_not_of(U' ');
    if (first == std::u32string::npos) continue;
    text.erase(text.find_last_not_of(U' ') + 1);
    if (notice.firstRow == 0) notice.firstRow = row;
    notice.rows.emplace_back(static_cast<int>(first), text.substr(first));
    notice.joined += (notice.joined.empty() ? U"" : U" ") + text.substr(first);
  }
  return notice;
}

// At each width the notice reads whole, broken only at blanks, each row centred and the
// rows centred in the terminal's height; resizes lay it out anew.
TEST_F(GlyphsTest, TheSmallTerminalNoticeWrapsAtBlanksAndStaysCentred) {
  const std::u32string notice = U"Okno terminálu je příliš malé. Zvětšete ho prosím alespoň na 80 x 25 znaků.";
  TmuxOptions options;
  options.columns = 70;
  options.rows = 20;
  TmuxSession session({KOLVEX_GLYPHS}, options);
  for (int columns : {70, 60, 40, 20}) {
    SCOPED_TRACE(columns);
    if (columns != options.columns) session.Resize(columns, options.rows);
    NoticeOnScreen shown;
    const bool whole = session.WaitUntil([&] {
      shown = ReadNotice(session);
      return shown.joined == notice && static_cast<int>(shown.rows.front().second.size()) <= columns;
    });
    ASSERT_TRUE(whole) << session.ScreenText();
    for (const auto& [blanks, text] : shown.rows) {
      const int width = static_cast<int>(text.size());
      EXPECT_LE(width, columns) << Utf8(text);
      EXPECT_EQ(blanks, (columns - width) / 2) << Utf8(text);
    }
    const int lines = static_cast<int>(shown.rows.size());
    EXPECT_EQ(shown.firstRow, 1 + (options.rows - lines) / 2) << session.ScreenText();
    for (const auto& row : shown.rows) EXPECT_EQ(row.second.find(U"80 x"), row.second.rfind(U"80 x 25")) << Utf8(row.second);
  }
  session.Resize(80, 25);
  EXPECT_TRUE(session.WaitForText("KOLVEX-GLYPHS")) << session.ScreenText();
}

TEST_F(GlyphsTest, TermAndHupLeaveCursesAndExitWith128PlusTheSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    auto session = Start();
    session->Signal(signal);
    EXPECT_EQ(session->WaitForExit(), 128 + signal) << "signal " << signal;
    // The line written after curses mode ended is on the user's ordinary screen.
    EXPECT_TRUE(session->WaitForText("kolvex_glyphs: konec " + std::to_string(128 + signal))) << session->ScreenText();
    EXPECT_EQ(session->ScreenText().find("KOLVEX-GLYPHS"), std::string::npos) << session->ScreenText();
  }
}

TEST(TerminalCheck, RefusesToRunWithoutATerminal) {
  FILE* pipe = popen((std::string(KOLVEX_GLYPHS) + " </dev/null 2>&1 >/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string message;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) message.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(message, "kolvex: standardní vstup i výstup musí být terminál.\n");
}

}  // namespace
}  // namespace kolvex::e2e
