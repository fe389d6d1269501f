// The command line: the values each option takes, the defaults, and every refusal with
// exit code 2 and a message that names the problem.
#include "fmt/fmt_options.h"

#include <gtest/gtest.h>

namespace kolvex {
namespace {

TEST(ParseCommandLine, DefaultsAreThoseOfTheInteractiveProgram) {
  const CommandLine line = ParseCommandLine({});
  ASSERT_TRUE(line.run);
  EXPECT_TRUE(line.options.paths.empty());
  EXPECT_EQ(line.options.tabSize, 2);
  EXPECT_EQ(line.options.maxLineLength, 78);
  EXPECT_FALSE(line.options.hardSpaces);
  EXPECT_EQ(line.options.lineEnds, LineEnds::Keep);
  EXPECT_EQ(line.options.jobs, 0u);
  EXPECT_FALSE(line.options.backup);
  EXPECT_FALSE(line.options.wordsPath.has_value());
  EXPECT_FALSE(line.options.separatorsPath.has_value());
}

TEST(ParseCommandLine, EveryOptionReachesTheOptions) {
  const CommandLine line = ParseCommandLine({"-i", "--no-backup", "--line-ends", "lf", "-j", "8", "--tab-size", "0",
                                             "--max-line", "060", "--hard-spaces", "--words", "w.txt",
                                             "--separators", "", "a.pas", "dir"});
  ASSERT_TRUE(line.run) << line.err;
  const FmtOptions& o = line.options;
  EXPECT_EQ(o.paths, (std::vector<std::string>{"a.pas", "dir"}));
  EXPECT_TRUE(o.inPlace);
  EXPECT_TRUE(o.noBackup);
  EXPECT_EQ(o.lineEnds, LineEnds::Lf);
  EXPECT_EQ(o.jobs, 8u);
  EXPECT_EQ(o.tabSize, 0);
  EXPECT_EQ(o.maxLineLength, 60);  // decimal, as the interactive prompt reads 060
  EXPECT_TRUE(o.hardSpaces);
  EXPECT_EQ(o.wordsPath, "w.txt");
  EXPECT_EQ(o.separatorsPath, "");

  EXPECT_EQ(ParseCommandLine({"--check", "--diff", "--line-ends", "crlf", "x"}).options.lineEnds, LineEnds::CrLf);
  EXPECT_EQ(ParseCommandLine({"-o", "out.pas", "-"}).options.outputPath, "out.pas");
  EXPECT_TRUE(ParseCommandLine({"-i", "--backup", "a.pas"}).options.backup);
  const FmtOptions editor = ParseCommandLine({"--stdin-filepath", "src/u.pas", "--config", "k.toml", "-"}).options;
  EXPECT_EQ(editor.stdinFilepath, "src/u.pas");
  EXPECT_EQ(editor.configPath, "k.toml");
  EXPECT_EQ(ParseCommandLine({"--print-config", "x.pas"}).options.printConfigPath, "x.pas");
  EXPECT_EQ(ParseCommandLine({"--encoding", "cp852"}).options.encoding, Encoding::Cp852);
  EXPECT_FALSE(ParseCommandLine({}).options.encoding.has_value());
  // Only the settings given win over a configuration file.
  EXPECT_TRUE(o.given.tabSize && o.given.maxLineLength && o.given.hardSpaces && o.given.lineEnds);
  const GivenSettings none = ParseCommandLine({"a.pas"}).options.given;
  EXPECT_FALSE(none.tabSize || none.maxLineLength || none.hardSpaces || none.lineEnds);
}

TEST(ParseCommandLine, RefusesValuesOutOfRangeAndImpossibleCombinations) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // what the message must name
  };
  const Case cases[] = {
      {{"--tab-size", "6"}, "--tab-size: hodnota 6"},
      {{"--tab-size", "-1"}, "--tab-size"},
      {{"--tab-size", "x"}, "--tab-size: hodnota x"},
      {{"--max-line", "59"}, "--max-line: hodnota 59"},
      {{"--dialect", "classic", "--max-line", "138"}, "--max-line: hodnota 138"},
      {{"--max-line", "1000", "--dialect", "classic"}, "--max-line"},
      {{"--dialect", "modern", "--max-line", "1001"}, "--max-line: hodnota 1001"},
      {{"--dialect", "pascal"}, "--dialect: hodnota pascal"},
      {{"-j", "0"}, "--jobs: hodnota 0"},
      {{"--line-ends", "cr"}, "--line-ends: hodnota cr"},
      {{"--encoding", "cp1252"}, "--encoding: hodnota cp1252"},
      {{"--bogus"}, "--bogus: neznámá volba"},
      {{"a.pas", "-j"}, "--jobs: chybí hodnota"},
      {{"-i", "--check", "a.pas"}, "-i nelze spojit"},
      {{"-i", "-o", "b.pas", "a.pas"}, "-i nelze spojit"},
      {{"-o", "b.pas", "--diff", "a.pas"}, "-o nelze spojit"},
      {{"--no-backup", "a.pas"}, "--no-backup"},
      {{"--backup", "a.pas"}, "--backup platí jen s -i"},
      {{"-i", "--backup", "--no-backup", "a.pas"}, "--backup nelze spojit"},
      {{"--config", "k.toml", "--no-config"}, "--config nelze spojit s --no-config"},
      {{"--stdin-filepath", "x.pas", "a.pas"}, "--stdin-filepath platí jen pro standardní vstup"},
      {{"--print-config", "x.pas", "a.pas"}, "--print-config nic neformátuje"},
      {{"--print-config", "x.pas", "-i"}, "--print-config nic neformátuje"},
      {{"-i"}, "standardní vstup"},
      {{"-i", "a.pas", "-"}, "standardní vstup"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_FALSE(line.run) << c.args[0];
    EXPECT_EQ(line.exitCode, 2) << c.args[0];
    EXPECT_NE(line.err.find(std::string("kolvexfmt: ") + c.named), std::string::npos) << c.args[0] << ": " << line.err;
    EXPECT_EQ(line.out, "");
  }
}

TEST(ParseCommandLine, HelpAndVersionAnswerAtOnce) {
  const CommandLine help = ParseCommandLine({"--help"});
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--in-place", "--backup", "--no-backup", "--config", "--no-config", "--print-config",
                             "--stdin-filepath", "--encoding", "--output", "--check", "--diff", "--line-ends", "--jobs",
                             "--tab-size", "--max-line", "--hard-spaces", "--words", "--separators", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(help.out.find("Použití: kolvexfmt"), std::string::npos) << help.out;

  const CommandLine version = ParseCommandLine({"--version"});
  EXPECT_FALSE(version.run);
  EXPECT_EQ(version.out, VersionText() + "\n");
  EXPECT_EQ(version.out.rfind("kolvexfmt ", 0), 0u);
}

}  // namespace
}  // namespace kolvex
