// The tmux driver itself: styled lines decoded into cells, and a server that is always
// killed with its session.
#include "tmux_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kolvex::e2e {
namespace {

TEST(ParseStyledLine, FollowsTheColourSequences) {
  const auto cells = ParseStyledLine("a\x1b[94m\x1b[44mb\x1b[1;5;31mc\x1b[0md\x1b[38;5;200;48;5;17mé\x1b[39;49;22;25m" "f");
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0].character, U'a');
  EXPECT_EQ(cells[0].foreground, "");
  EXPECT_EQ(cells[1].foreground, "94");
  EXPECT_EQ(cells[1].background, "44");
  EXPECT_EQ(cells[2].foreground, "31");
  EXPECT_EQ(cells[2].background, "44");
  EXPECT_TRUE(cells[2].bold);
  EXPECT_TRUE(cells[2].blink);
  EXPECT_EQ(cells[3].foreground, "");
  EXPECT_FALSE(cells[3].bold);
  EXPECT_EQ(cells[4].character, U'é');
  EXPECT_EQ(cells[4].foreground, "38;5;200");
  EXPECT_EQ(cells[4].background, "48;5;17");
  EXPECT_EQ(cells[5].foreground, "");
  EXPECT_EQ(cells[5].background, "");
  EXPECT_FALSE(cells[5].blink);
}

// capture-pane -e leaves a style in force across the line end.
TEST(ParseStyledLine, CarriesTheStyleIntoTheNextLine) {
  ScreenCell style;
  ParseStyledLine("a\x1b[33;41mb", style);
  const auto next = ParseStyledLine("c\x1b[0md", style);
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].foreground, "33");
  EXPECT_EQ(next[0].background, "41");
  EXPECT_EQ(next[1].foreground, "");
}

TEST(TmuxSession, KillsItsServerWhenDestroyed) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  std::string socket;
  {
    TmuxSession session({"sleep", "60"});
    socket = session.Socket();
    ASSERT_EQ(std::system(("tmux -L " + socket + " has-session 2>/dev/null").c_str()), 0);
  }
  EXPECT_NE(std::system(("tmux -L " + socket + " has-session 2>/dev/null").c_str()), 0);
}

TEST(TmuxSession, ReportsTheExitCodeOfTheProgram) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session({"sh", "-c", "echo done here; exit 7"});
  EXPECT_EQ(session.WaitForExit(), 7);
  EXPECT_TRUE(session.WaitForText("done here"));
  TmuxSession killed({"sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(killed.WaitForExit(), 128 + 15);
}

}  // namespace
}  // namespace kolvex::e2e
