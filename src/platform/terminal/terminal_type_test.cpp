// The terminal type check against the terminfo entries that every system has (ncurses-base):
// a type with cursor addressing passes, dumb lacks it, an unknown type and an unset TERM are
// named as such, each in one line.
#include "platform/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kolvex {
namespace {

TEST(TerminalType, ATypeThatAddressesTheCursorCanShowTheScreen) {
  for (const char* term : {"xterm", "vt100", "linux", "screen"}) {
    EXPECT_EQ(TerminalTypeProblem(term), "") << term;
  }
}

TEST(TerminalType, EachProblemIsNamedInOneLine) {
  struct Case {
    const char* term;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"dumb", {"TERM=dumb", "neumí umístit kurzor", "cup"}},
      {"no-such-terminal-kolvex", {"TERM=no-such-terminal-kolvex", "není v databázi terminfo"}},
      {"", {"není nastavena proměnná TERM"}},
      {nullptr, {"není nastavena proměnná TERM"}},
      // A control byte in the name never reaches the user's terminal.
      {"x\x1b[2J\ny", {"TERM=x?[2J?y", "není v databázi terminfo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.front());
    const std::string problem = TerminalTypeProblem(c.term);
    EXPECT_EQ(problem.rfind("kolvex: ", 0), 0u) << problem;
    for (const std::string& part : c.named) EXPECT_NE(problem.find(part), std::string::npos) << problem;
    EXPECT_EQ(std::count_if(problem.begin(), problem.end(), [](char ch) { return ch == '\n' || ch == '\x1b'; }), 0)
        << problem;
  }
}

}  // namespace
}  // namespace kolvex
