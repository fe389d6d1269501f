// The diffs of --diff: their exact form in the cases GNU diff numbers specially, and that
// patch(1) turns the old text into the new one whatever the changes.
#include "fmt/unified_diff.h"

#include <gtest/gtest.h>

#include <random>

#include "fmt/fmt_test_support.h"

namespace kolvex {
namespace {

using fmt_test::ReadFile;
using fmt_test::TempDir;
using fmt_test::WriteFile;

TEST(SplitPatchLines, EachLineKeepsItsLineEndAndTheLastMayHaveNone) {
  EXPECT_EQ(SplitPatchLines(""), (std::vector<std::string_view>{}));
  EXPECT_EQ(SplitPatchLines("a\r\nb\n\nc"), (std::vector<std::string_view>{"a\r\n", "b\n", "\n", "c"}));
  EXPECT_EQ(SplitPatchLines("a\rb\n"), (std::vector<std::string_view>{"a\rb\n"}));
}

TEST(UnifiedDiff, EqualTextsGiveNoDiff) { EXPECT_EQ(UnifiedDiff("a\nb\n", "a\nb\n", "x", "x"), ""); }

TEST(UnifiedDiff, FormIsThatOfGnuDiff) {
  struct Case {
    const char* before;
    const char* after;
    const char* diff;
  };
  const Case cases[] = {
      {"", "a\n", "--- f\n+++ f\n@@ -0,0 +1,1 @@\n+a\n"},
      {"a\n", "", "--- f\n+++ f\n@@ -1,1 +0,0 @@\n-a\n"},
      {"a\nb", "a\nb\n", "--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"x\r\n", "x\n", "--- f\n+++ f\n@@ -1,1 +1,1 @@\n-x\r\n+x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnifiedDiff(c.before, c.after, "f", "f"), c.diff) << c.before;
}

// Random texts of few distinct lines give many small and overlapping hunks, line ends of
// every kind and last lines without one.
std::string RandomText(std::mt19937& random) {
  static const char* const kEnds[] = {"\n", "\n", "\r\n"};
  std::string text;
  const int lines = static_cast<int>(random() % 14);
  for (int i = 0; i < lines; ++i) text += "line" + std::to_string(random() % 4) + kEnds[random() % 3];
  if (!text.empty() && random() % 4 == 0) text.pop_back();
  return text;
}

// Applies the diff from before to after with patch(1) and gives what it made of before.
std::string Patched(const TempDir& dir, const std::string& before, const std::string& after) {
  WriteFile(dir / "f.pas", before);
  WriteFile(dir / "change.diff", UnifiedDiff(before, after, "f.pas", "f.pas"));
  const std::string command = "cd '" + dir.path.string() + "' && patch -s --binary -p0 <change.diff >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return ReadFile(dir / "f.pas");
}

TEST(UnifiedDiff, PatchTurnsTheOldTextIntoTheNew) {
  if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "patch(1) is not installed";
  TempDir dir;
  std::mt19937 random(20240601);
  for (int round = 0; round < 150; ++round) {
    const std::string before = RandomText(random);
    const std::string after = RandomText(random);
    if (before == after) continue;
    ASSERT_EQ(Patched(dir, before, after), after) << ReadFile(dir / "change.diff");
  }
}

// Two long texts of a few distinct lines in unrelated orders: far more differences than the
// search follows to the end, so most of the diff comes from its furthest points.
TEST(UnifiedDiff, AChangeTooLargeForTheShortestDiffIsStillRight) {
  if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "patch(1) is not installed";
  std::mt19937 random(7);
  const auto text = [&] {
    std::string lines;
    for (int i = 0; i < 12000; ++i) lines += "x" + std::to_string(random() % 400) + "\n";
    return lines;
  };
  const std::string before = text();
  const std::string after = text();
  TempDir dir;
  EXPECT_EQ(Patched(dir, before, after), after);
}

// Formatting changes nearly every line of a block, while a few lines (here the blank ones
// and "end;") stay: each of those is kept, and nothing more changes than must.
TEST(UnifiedDiff, LinesThatStayAreKeptBetweenChangedOnes) {
  const std::string diff = UnifiedDiff("begin\na;\n\nb;\nend;\n", "begin\n  a;\n\n  b;\nend;\n", "f", "f");
  EXPECT_EQ(diff, "--- f\n+++ f\n@@ -1,5 +1,5 @@\n begin\n-a;\n+  a;\n \n-b;\n+  b;\n end;\n");
}

}  // namespace
}  // namespace kolvex
