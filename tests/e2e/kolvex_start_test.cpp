// The real kolvex at its start in a terminal (tmux): the command line answered without
// touching the terminal, on the stream where each answer belongs, with its exit code; and a
// terminal that cannot show the screen refused in one line, left as it was.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

namespace kolvex::e2e {
namespace {

// kolvex with the arguments, one of its output streams thrown away, so that the screen
// shows what went to the other one.
std::vector<std::string> KolvexShowing(const char* stream, const std::string& arguments) {
  const std::string dropped = std::string(stream) == "stdout" ? "2>/dev/null" : ">/dev/null";
  return {"/bin/sh", "-c", "\"$0\" " + arguments + " " + dropped, KOLVEX_PROGRAM};
}

class KolvexStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(KolvexStartTest, HelpAndVersionAnswerOnStandardOutputInCzech) {
  {
    TmuxSession session(KolvexShowing("stdout", "--help"));
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
    ASSERT_TRUE(session.WaitForText("man kolvex")) << session.ScreenText();
    const std::vector<std::string> lines = session.ScreenLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("kolvex - interaktivní formátovač zdrojových textů v Pascalu", 0), 0u)
        << session.ScreenText();
    for (const char* part : {"80 x 25", "kolvex.cfg", "--version"}) {
      EXPECT_NE(session.ScreenText().find(part), std::string::npos) << part << "\n" << session.ScreenText();
    }
  }
  {
    TmuxSession session(KolvexShowing("stdout", "--version"));
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
    ASSERT_TRUE(session.WaitForText("kolvex 1.")) << session.ScreenText();
    EXPECT_EQ(session.ScreenLines().at(0).rfind("kolvex 1.", 0), 0u) << session.ScreenText();
  }
}

TEST_F(KolvexStartTest, AnyOtherArgumentGetsTheUsageLineOnStandardErrorAndExitCode2) {
  for (const char* arguments : {"sample.pas", "--bogus", "--help extra"}) {
    SCOPED_TRACE(arguments);
    TmuxSession session(KolvexShowing("stderr", arguments));
    EXPECT_EQ(session.WaitForExit(), 2) << session.ScreenText();
    ASSERT_TRUE(session.WaitForText("použití: kolvex [--help | --version]")) << session.ScreenText();
    const std::vector<std::string> lines = session.ScreenLines();
    EXPECT_EQ(lines.at(0).rfind("kolvex: ", 0), 0u) << session.ScreenText();
    EXPECT_EQ(lines.at(1).find_first_not_of(' '), std::string::npos) << "one line\n" << session.ScreenText();
  }
}

// kolvex under a shell that sets TERM as given (unsets it for "") and, after kolvex has
// ended, prints the line discipline's icanon and echo settings: the terminal as the user's
// shell gets it back.
std::vector<std::string> KolvexUnderTerm(const std::string& term) {
  const std::string setTerm = term.empty() ? "unset TERM" : "TERM='" + term + "'; export TERM";
  const std::string script = setTerm + "; \"$0\"; code=$?; " +
                             "stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo; exit $code";
  return {"/bin/sh", "-c", script, KOLVEX_PROGRAM};
}

TEST_F(KolvexStartTest, ATerminalThatCannotShowTheScreenIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* term;
    const char* message;
  };
  const Case cases[] = {
      {"dumb", "kolvex: terminál TERM=dumb neumí umístit kurzor (v terminfo chybí cup)."},
      {"no-such-terminal", "kolvex: typ terminálu TERM=no-such-terminal není v databázi terminfo."},
      {"", "kolvex: není nastavena proměnná TERM, typ terminálu nelze zjistit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxSession session(KolvexUnderTerm(c.term));
    EXPECT_EQ(session.WaitForExit(), 1) << session.ScreenText();
    ASSERT_TRUE(session.WaitForText("icanon echo")) << "the terminal is as it was\n" << session.ScreenText();
    // Nothing but the message and the shell's line: no row of the screen was drawn.
    const std::vector<std::string> lines = session.ScreenLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find_last_not_of(' ') + 1), c.message) << session.ScreenText();
    EXPECT_EQ(lines[1].rfind("icanon echo", 0), 0u) << session.ScreenText();
    for (size_t row = 2; row < lines.size(); ++row) {
      EXPECT_EQ(lines[row].find_first_not_of(' '), std::string::npos) << "row " << row + 1 << "\n" << session.ScreenText();
    }
  }
}

}  // namespace
}  // namespace kolvex::e2e
