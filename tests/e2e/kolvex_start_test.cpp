// The real kolvex at its start in a terminal (tmux): the command line answered without
// touching the terminal, on the stream where each answer belongs, with its exit code.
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

}  // namespace
}  // namespace kolvex::e2e
