// The command line of kolvex: no arguments start the run, --help and --version answer in
// Czech with exit code 0, every other command line is refused in one line with exit code 2.
#include "run/program_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kolvex {
namespace {

TEST(ProgramArguments, NoArgumentsStartTheRun) {
  const ProgramArguments arguments = ReadProgramArguments({});
  EXPECT_TRUE(arguments.run);
  EXPECT_TRUE(arguments.out.empty());
  EXPECT_TRUE(arguments.err.empty());
}

TEST(ProgramArguments, HelpNamesWhatTheUserNeedsToKnow) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const ProgramArguments help = ReadProgramArguments({flag});
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.err.empty());
    EXPECT_EQ(help.out.rfind("kolvex - interaktivní formátovač zdrojových textů v Pascalu\n", 0), 0u) << help.out;
    for (const char* part : {"Použití: kolvex [--help | --version]", "80 x 25", "kolvex.cfg", "man kolvex", "--version"}) {
      EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    }
    EXPECT_EQ(help.out.back(), '\n');
  }
}

TEST(ProgramArguments, VersionIsOneLine) {
  const ProgramArguments version = ReadProgramArguments({"--version"});
  EXPECT_FALSE(version.run);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, KolvexVersionText() + "\n");
  EXPECT_EQ(version.out.rfind("kolvex 1.", 0), 0u) << version.out;
}

TEST(ProgramArguments, AnyOtherCommandLineIsRefusedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // the argument the refusal names
  };
  const Case cases[] = {
      {{"sample.pas"}, "'sample.pas'"},
      {{"--bogus"}, "'--bogus'"},
      {{"-"}, "'-'"},
      {{""}, "''"},
      {{"--help", "x"}, "'x'"},
      {{"--version", "--help"}, "'--help'"},
      {{"a\nb\x1b[2J"}, "'a?b?[2J'"},  // a line end or an escape sequence stays out of the terminal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ProgramArguments refused = ReadProgramArguments(c.args);
    EXPECT_FALSE(refused.run);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_EQ(refused.err.rfind("kolvex: ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find(c.named), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("použití: kolvex [--help | --version]"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(refused.err.back(), '\n');
  }
}

}  // namespace
}  // namespace kolvex
