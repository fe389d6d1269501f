// Finding the sources: the Pascal extensions in any case, the recursive walk in a fixed
// order, named files taken whatever their name, and each file once.
#include "fmt/source_files.h"

#include <gtest/gtest.h>

#include "fmt/fmt_test_support.h"

namespace kolvex {
namespace {

using fmt_test::TempDir;
using fmt_test::WriteFile;

TEST(IsPascalSource, TheSixExtensionsWithoutRegardToCase) {
  for (const char* name : {"a.pas", "A.PAS", "b.pp", "c.Inc", "d.dpr", "e.LPR", "f.dpk", "x.y.pas", ".pas"}) {
    EXPECT_TRUE(IsPascalSource(name)) << name;
  }
  for (const char* name : {"a.bak", "pas", "a.pas~", "a.p", "a.pass", "a.txt", "inc"}) {
    EXPECT_FALSE(IsPascalSource(name)) << name;
  }
}

std::vector<std::string> Paths(const std::vector<SourceFile>& sources, const TempDir& dir) {
  std::vector<std::string> paths;
  for (const SourceFile& s : sources) {
    paths.push_back(s.path.rfind(dir.path.string(), 0) == 0 ? s.path.substr(dir.path.string().size() + 1) : s.path);
  }
  return paths;
}

TEST(FindSources, WalksDirectoriesInPathOrderAndTakesNamedFilesAsTheyAre) {
  TempDir dir;
  WriteFile(dir / "src/b.pas", "x");
  WriteFile(dir / "src/A.PP", "xy");
  WriteFile(dir / "src/notes.txt", "");
  WriteFile(dir / "src/z/deep.inc", "");
  WriteFile(dir / "src/c/main.Dpr", "");
  WriteFile(dir / "readme", "");
  std::filesystem::create_directory_symlink(dir / "src/z", dir / "src/loop");
  std::filesystem::create_symlink(dir / "readme", dir / "src/types.inc");

  std::vector<std::string> problems;
  const std::vector<SourceFile> sources =
      FindSources({dir / "readme", dir / "src", dir / "src/b.pas", "-"}, problems);
  EXPECT_TRUE(problems.empty());
  // Each directory's files first, then its subdirectories; neither the link to z nor the
  // link to readme is followed; b.pas, named a second time, is taken once.
  EXPECT_EQ(Paths(sources, dir),
            (std::vector<std::string>{"readme", "src/A.PP", "src/b.pas", "src/c/main.Dpr", "src/z/deep.inc", "-"}));
  EXPECT_EQ(sources[1].size, 2u);
  EXPECT_TRUE(sources[5].IsStandardInput());
}

TEST(FindSources, AFileReachedByTwoRoutesIsTakenOnce) {
  TempDir dir;
  WriteFile(dir / "src/a.pas", "");
  WriteFile(dir / "src/sub/b.pas", "");
  std::filesystem::create_symlink(dir / "src/a.pas", dir / "src/sub/link.pas");
  std::filesystem::create_directory_symlink(dir / "src", dir / "alias");

  std::vector<std::string> problems;
  const std::vector<SourceFile> sources = FindSources({dir / "alias", dir / "src/../src/sub/", dir / "src/a.pas",
                                                       dir / "alias/sub/../a.pas", dir / "src/sub/link.pas"},
                                                      problems);
  EXPECT_TRUE(problems.empty());
  // The tree named through a link and again by another spelling of its path, a link to a
  // file in it, and a file of it named alone, by other spellings and through the link:
  // each file once, by the first route.
  EXPECT_EQ(Paths(sources, dir), (std::vector<std::string>{"alias/a.pas", "alias/sub/b.pas"}));
}

// Many paths are looked up by several threads at once; the sources and the problems keep
// the order of the paths, and each source its own size.
TEST(FindSources, ManyPathsKeepTheirOrderAndSizes) {
  TempDir dir;
  constexpr int kFiles = 600;
  std::vector<std::string> paths;
  for (int i = kFiles - 1; i >= 0; --i) {
    const std::string name = "many/f" + std::to_string(1000 + i) + ".pas";
    WriteFile(dir / name, std::string(static_cast<size_t>(i), 'x'));
    paths.push_back(dir / name);
    if (i == kFiles / 2) paths.push_back(dir / "missing.pas");
  }
  paths.push_back(dir / "many");  // every file of it named already

  std::vector<std::string> problems;
  const std::vector<SourceFile> named = FindSources(paths, problems);
  EXPECT_EQ(problems, std::vector<std::string>{dir / "missing.pas" + ": soubor ani adresář neexistuje\n"});
  ASSERT_EQ(named.size(), static_cast<size_t>(kFiles));
  problems.clear();
  const std::vector<SourceFile> walked = FindSources({dir / "many"}, problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(walked.size(), static_cast<size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "many/f" + std::to_string(1000 + i) + ".pas";
    EXPECT_EQ(named[static_cast<size_t>(kFiles - 1 - i)].path, dir / name);
    EXPECT_EQ(named[static_cast<size_t>(kFiles - 1 - i)].size, static_cast<uint64_t>(i));
    EXPECT_EQ(walked[static_cast<size_t>(i)].path, dir / name);
    EXPECT_EQ(walked[static_cast<size_t>(i)].size, static_cast<uint64_t>(i));
  }
}

// A tree of many directories is read on several threads; the sources still come in the
// order of a depth-first walk, each directory's files before its subdirectories.
TEST(FindSources, AWideDeepTreeIsWalkedDepthFirst) {
  TempDir dir;
  std::vector<std::string> expected;
  for (int a = 0; a < 6; ++a) {
    const std::string top = "tree/d" + std::to_string(a);
    expected.push_back(top + "/f.pas");
    WriteFile(dir / expected.back(), std::string(static_cast<size_t>(a), 'x'));
    for (int b = 0; b < 5; ++b) {
      const std::string middle = top + "/e" + std::to_string(b);
      for (int c = 0; c < 3; ++c) {
        const std::string leaf = middle + "/g" + std::to_string(c) + "/h.inc";
        WriteFile(dir / leaf, "");
        expected.push_back(leaf);
      }
    }
  }
  std::vector<std::string> problems;
  const std::vector<SourceFile> sources = FindSources({dir / "tree"}, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Paths(sources, dir), expected);
  EXPECT_EQ(sources[expected.size() - 16].size, 5u);  // tree/d5/f.pas
}

TEST(FindSources, AMissingPathIsReportedAndTheOthersStillCount) {
  TempDir dir;
  WriteFile(dir / "a.pas", "");
  std::vector<std::string> problems;
  const std::vector<SourceFile> sources = FindSources({dir / "missing.pas", dir / "a.pas"}, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], dir / "missing.pas" + ": soubor ani adresář neexistuje\n");
  EXPECT_EQ(Paths(sources, dir), (std::vector<std::string>{"a.pas"}));
}

}  // namespace
}  // namespace kolvex
