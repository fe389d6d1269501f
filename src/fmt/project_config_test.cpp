// The settings of a source: the nearest kolvexfmt.toml above it, the command line over it,
// --config and --no-config, the exclude patterns, and every refused file named with its line.
#include "fmt/project_config.h"

#include <gtest/gtest.h>

#include "fmt/fmt_test_support.h"

namespace kolvex {
namespace {

using fmt_test::TempDir;
using fmt_test::WriteFile;

class ProjectConfigTest : public ::testing::Test {
 protected:
  std::string Toml(const std::string& directory) const { return dir / (directory + "/kolvexfmt.toml"); }

  TempDir dir;
};

TEST_F(ProjectConfigTest, TheNearestFileAboveASourceApplies) {
  WriteFile(Toml("p"), "tab-size = 4\nline-ends = \"lf\"\nwords = \"data/words.txt\"\n");
  WriteFile(Toml("p/lib/inner"), "# an inner project\nmax-line = 100\n");
  ProjectSettings project{FmtOptions{}};
  std::string problem;

  const SourceSettings* top = project.For(dir / "p/a.pas", problem);
  ASSERT_NE(top, nullptr) << problem;
  EXPECT_EQ(top->configFile, Toml("p"));
  EXPECT_EQ(top->tabSize.value, 4);
  EXPECT_EQ(top->tabSize.from.line, 1u);
  EXPECT_EQ(top->lineEnds.value, LineEnds::Lf);
  EXPECT_EQ(top->maxLineLength.value, 78);
  EXPECT_EQ(top->maxLineLength.from.kind, Origin::Default);
  ASSERT_TRUE(top->words.value.has_value());
  EXPECT_EQ(top->words.value->path, dir / "p/data/words.txt");  // relative to the file, not to the run
  EXPECT_FALSE(top->separators.value.has_value());

  // Below a directory of its own the inner file applies alone: the outer one's keys do not
  // reach through it.
  const SourceSettings* inner = project.For(dir / "p/lib/inner/deep/er/b.pas", problem);
  ASSERT_NE(inner, nullptr) << problem;
  EXPECT_EQ(inner->configFile, Toml("p/lib/inner"));
  EXPECT_EQ(inner->maxLineLength.value, 100);
  EXPECT_EQ(inner->maxLineLength.from.line, 2u);
  EXPECT_EQ(inner->tabSize.value, 2);
  EXPECT_FALSE(inner->words.value.has_value());

  // Sources of one file share its settings, however their paths are written.
  EXPECT_EQ(project.For(dir / "p/lib/c.pas", problem), top);
  EXPECT_EQ(project.For(dir / "p/lib/inner/../d.pas", problem), top);
  EXPECT_EQ(project.For(dir / "p/lib/inner/x/../e.pas", problem), inner);
}

TEST_F(ProjectConfigTest, TheCommandLineWinsAndConfigOrNoConfigChooseTheFile) {
  WriteFile(Toml("p"), "tab-size = 4\nhard-spaces = true\nseparators = \"s.txt\"\n");
  WriteFile(dir / "elsewhere/one.toml", "tab-size = 0\n");
  FmtOptions options;
  options.tabSize = 5;
  options.given.tabSize = true;
  options.separatorsPath = "mine.txt";
  std::string problem;

  ProjectSettings project(options);
  const SourceSettings* over = project.For(dir / "p/a.pas", problem);
  ASSERT_NE(over, nullptr) << problem;
  EXPECT_EQ(over->tabSize.value, 5);
  EXPECT_EQ(over->tabSize.from.kind, Origin::CommandLine);
  EXPECT_TRUE(over->hardSpaces.value);
  EXPECT_EQ(over->hardSpaces.from.kind, Origin::ConfigFile);
  EXPECT_EQ(over->separators.value->path, "mine.txt");  // as the command line wrote it

  FmtOptions named;
  named.configPath = dir / "elsewhere/one.toml";
  ProjectSettings one(named);
  const SourceSettings* chosen = one.For(dir / "p/a.pas", problem);
  ASSERT_NE(chosen, nullptr) << problem;
  EXPECT_EQ(chosen->configFile, dir / "elsewhere/one.toml");
  EXPECT_EQ(chosen->tabSize.value, 0);
  EXPECT_EQ(one.For("/somewhere/else.pas", problem), chosen);

  FmtOptions none;
  none.noConfig = true;
  ProjectSettings withoutFiles(none);
  const SourceSettings* defaults = withoutFiles.For(dir / "p/a.pas", problem);
  ASSERT_NE(defaults, nullptr) << problem;
  EXPECT_EQ(defaults->configFile, "");
  EXPECT_EQ(defaults->tabSize.value, 2);
  EXPECT_FALSE(defaults->separators.value.has_value());
}

TEST_F(ProjectConfigTest, StandardInputIsLookedUpForItsFilePath) {
  WriteFile(Toml("p"), "tab-size = 3\n");
  FmtOptions options;
  options.stdinFilepath = dir / "p/src/unsaved.pas";  // need not exist
  std::string problem;
  ProjectSettings project(options);
  const SourceSettings* settings = project.For("-", problem);
  ASSERT_NE(settings, nullptr) << problem;
  EXPECT_EQ(settings->tabSize.value, 3);
}

TEST_F(ProjectConfigTest, ARefusedFileNamesEveryFaultWithItsLine) {
  struct Case {
    std::string toml;
    std::string messages;  // after "FILE:"
  };
  const Case cases[] = {
      {"tab-size = 6\n", "1: tab-size: hodnota 6 není celé číslo z rozsahu 0..5\n"},
      {"max-line = 59\n", "1: max-line: hodnota 59 není celé číslo z rozsahu 60..1000\n"},
      {"\n\nmax-line = \"80\"\n", "3: max-line: hodnota není celé číslo z rozsahu 60..1000\n"},
      {"dialect = \"classic\"\nmax-line = 138\n", "2: max-line: hodnota 138 je nad 137, což umí jen dialect = \"modern\"\n"},
      {"max-line = 200\ndialect = \"classic\"\n", "1: max-line: hodnota 200 je nad 137, což umí jen dialect = \"modern\"\n"},
      {"tab-size = 2.0\n", "1: tab-size: hodnota není celé číslo z rozsahu 0..5\n"},
      {"hard-spaces = 1\n", "1: hard-spaces: hodnota není true ani false\n"},
      {"line-ends = \"cr\"\n", "1: line-ends: hodnota cr není keep, crlf ani lf\n"},
      {"dialect = \"turbo\"\n", "1: dialect: hodnota turbo není classic ani modern\n"},
      {"encoding = \"utf8\"\n", "1: encoding: hodnota utf8 není utf-8, kamenicky, cp1250, cp852 ani latin1\n"},
      {"words = 3\n", "1: words: hodnota není cesta k souboru v uvozovkách\n"},
      {"exclude = \"gen\"\n", "1: exclude: hodnota není seznam vzorů v uvozovkách\n"},
      {"exclude = [\"gen\", 1]\n", "1: exclude: hodnota není seznam vzorů v uvozovkách\n"},
      {"tab_size = 2\n", "1: tab_size: neznámý klíč\n"},
      {"[format]\ntab-size = 2\n", "1: format: neznámý klíč\n"},
      // Every fault from the top down, though the table keeps its keys sorted.
      {"tab-size = 9\nzzz = 1\naaa = 2\n", "1: tab-size: hodnota 9 není celé číslo z rozsahu 0..5\n"
                                          "FILE:2: zzz: neznámý klíč\nFILE:3: aaa: neznámý klíč\n"},
      {"tab-size = 2\ntab-size = 3\n", "2: chybný zápis TOML"},
      {"tab-size = \n", "1: chybný zápis TOML"},
  };
  for (const Case& c : cases) {
    WriteFile(Toml("p"), c.toml);
    ProjectSettings project{FmtOptions{}};
    std::string problem;
    EXPECT_EQ(project.For(dir / "p/a.pas", problem), nullptr) << c.toml;
    std::string expected = Toml("p") + ":" + c.messages;
    for (size_t at; (at = expected.find("FILE:")) != std::string::npos;) expected.replace(at, 4, Toml("p"));
    EXPECT_EQ(problem.substr(0, expected.size()), expected) << c.toml;
    // Asked again, the same refusal, without reading the file anew.
    std::string again;
    EXPECT_EQ(project.For(dir / "p/b.pas", again), nullptr);
    EXPECT_EQ(again, problem);
  }
  FmtOptions missing;
  missing.configPath = dir / "none.toml";
  std::string problem;
  EXPECT_EQ(ProjectSettings(missing).For("a.pas", problem), nullptr);
  EXPECT_EQ(problem, dir / "none.toml" + ": nelze otevřít: soubor nenalezen\n");
}

TEST(MatchesExclude, PatternsOfNamesAndOfPaths) {
  struct Case {
    const char* pattern;
    const char* path;
    bool directory;
    bool matches;
  };
  const Case cases[] = {
      {"*.inc", "a.inc", false, true},
      {"*.inc", "src/deep/a.inc", false, true},  // a name at any depth
      {"*.inc", "src/a.pas", false, false},
      {"gen", "src/gen", true, true},
      {"gen/", "src/gen", true, true},
      {"gen/", "src/gen", false, false},  // directories only
      {"src/gen", "src/gen", true, true},
      {"src/gen", "lib/src/gen", true, false},  // a path from the configuration file's directory
      {"src/*.pas", "src/a.pas", false, true},
      {"src/*.pas", "src/x/a.pas", false, false},  // "*" stays within one name
      {"src/**/*.pas", "src/a.pas", false, true},
      {"src/**/*.pas", "src/x/y/a.pas", false, true},
      {"**/old", "a/b/old", true, true},
      {"/vendor", "vendor", true, true},
      {"unit?.pas", "unit1.pas", false, true},
      {"unit?.pas", "unit10.pas", false, false},
      {"[ab]*.pp", "b1.pp", false, true},
      {"[!ab]*.pp", "b1.pp", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesExclude(c.pattern, c.path, c.directory), c.matches) << c.pattern << " " << c.path;
  }
}

TEST_F(ProjectConfigTest, ExcludePatternsApplyBelowTheirFilesDirectory) {
  WriteFile(Toml("p"), "exclude = [\"gen/\", \"*.inc\", \"src/old/*.pas\"]\n");
  WriteFile(Toml("p/lib"), "exclude = []\n");
  ProjectSettings project{FmtOptions{}};
  EXPECT_TRUE(project.Excluded(dir / "p/src/gen", true));
  EXPECT_TRUE(project.Excluded(dir / "p/x.inc", false));
  EXPECT_TRUE(project.Excluded(dir / "p/src/old/a.pas", false));
  EXPECT_FALSE(project.Excluded(dir / "p/src/old/a.pp", false));
  EXPECT_FALSE(project.Excluded(dir / "p/src/a.pas", false));
  EXPECT_FALSE(project.Excluded(dir / "p/lib/x.inc", false));  // the inner file has its own list
  EXPECT_FALSE(project.Excluded(dir / "q/x.inc", false));
}

TEST_F(ProjectConfigTest, PrintedSettingsSayWhereEachCameFrom) {
  WriteFile(Toml("p"), "tab-size = 4\nencoding = \"cp852\"\nexclude = [\"gen/\"]\n");
  FmtOptions options;
  options.lineEnds = LineEnds::CrLf;
  options.given.lineEnds = true;
  std::string problem;
  ProjectSettings project(options);
  const SourceSettings* settings = project.For(dir / "p/a.pas", problem);
  ASSERT_NE(settings, nullptr) << problem;
  EXPECT_EQ(DescribeSettings(*settings),
            "# konfigurace: " + Toml("p") + "\n"
            "dialect = \"modern\"                # výchozí\n"
            "tab-size = 4                      # " + Toml("p") + ":1\n"
            "max-line = 78                     # výchozí\n"
            "hard-spaces = false               # výchozí\n"
            "line-ends = \"crlf\"                # příkazový řádek\n"
            "encoding = \"cp852\"                # " + Toml("p") + ":2\n"
            "# words: žádný soubor  # výchozí\n"
            "# separators: žádný soubor  # výchozí\n"
            "exclude = [\"gen/\"]                # " + Toml("p") + ":3\n");
}

}  // namespace
}  // namespace kolvex
