// The depth the structure formats: nesting up to the deepest level is formatted like any
// other text, one level more is refused at the line that goes past it, whichever construct
// nests and in whichever branch of a conditional it stands.
#include "modern/structure.h"

#include <gtest/gtest.h>

#include <string>

#include "modern/lexer.h"

namespace kolvex::modern {
namespace {

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A program whose begin holds depth blocks more, each opened on a line of its own, and a
// statement at level depth + 1 inside the innermost, on line depth + 3; its semicolon
// continues it at level depth + 2.
std::string NestedBlocks(int depth, std::string_view opener, std::string_view closer) {
  return "program p;\nbegin\n" + Repeat(opener, depth) + "x;\n" + Repeat(closer, depth) + "end.\n";
}

Structure Analyze(const std::string& text) { return AnalyzeStructure(text, false); }

struct Nesting {
  const char* opener;
  const char* closer;
};

void PrintTo(const Nesting& n, std::ostream* os) { *os << n.opener; }

class DepthTest : public ::testing::TestWithParam<Nesting> {};

TEST_P(DepthTest, TheDeepestLevelFormatsAndOneMoreIsRefusedAtItsLine) {
  const Nesting n = GetParam();
  const Structure deepest = Analyze(NestedBlocks(kDeepestLevel - 2, n.opener, n.closer));
  EXPECT_FALSE(deepest.problem);
  EXPECT_TRUE(deepest.balanced);

  const Structure tooDeep = Analyze(NestedBlocks(kDeepestLevel - 1, n.opener, n.closer));
  ASSERT_TRUE(tooDeep.problem);
  EXPECT_EQ(tooDeep.problem->kind, ProblemKind::TooDeep);
  EXPECT_EQ(tooDeep.problem->line, static_cast<uint32_t>(kDeepestLevel + 2));
}

INSTANTIATE_TEST_SUITE_P(Blocks, DepthTest,
                         ::testing::Values(Nesting{"begin\n", "end;\n"}, Nesting{"repeat\n", "until a;\n"},
                                           Nesting{"try\n", "finally end;\n"}));

// A statement continued on lines of its own is refused at the first of its tokens past the
// deepest level, not where it ends: x at the deepest level, ":=" one past it.
TEST(DepthTest, AContinuationIsRefusedAtItsOwnLine) {
  const int depth = kDeepestLevel - 1;
  const std::string text = "program p;\nbegin\n" + Repeat("begin\n", depth) + "x\n:=\ny\n;\n" +
                           Repeat("end;\n", depth) + "end.\n";
  const Structure s = Analyze(text);
  ASSERT_TRUE(s.problem);
  EXPECT_EQ(s.problem->kind, ProblemKind::TooDeep);
  EXPECT_EQ(s.problem->line, static_cast<uint32_t>(depth + 4));
}

// A later branch of a conditional is passed over when it breaks the structure, but it is
// written at its depth all the same.
TEST(DepthTest, AlsoInALaterBranchOfAConditional) {
  const std::string text = "program p;\nbegin\n{$IFDEF A}\n{$ELSE}\n" + Repeat("begin\n", kDeepestLevel + 5) +
                           Repeat("end;\n", kDeepestLevel + 5) + "{$ENDIF}\nend.\n";
  const Structure s = Analyze(text);
  ASSERT_TRUE(s.problem);
  EXPECT_EQ(s.problem->kind, ProblemKind::TooDeep);
}

}  // namespace
}  // namespace kolvex::modern
