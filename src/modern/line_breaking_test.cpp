// The width of text as the line breaking counts it: characters of UTF-8, not bytes.
#include "modern/line_breaking.h"

#include <gtest/gtest.h>

namespace kolvex::modern {
namespace {

// Texts of ASCII and of letters of two and three bytes, before, across and after runs of
// eight bytes.
TEST(CharacterCountTest, CountsTheCharactersOfUtf8Text) {
  EXPECT_EQ(CharacterCount(""), 0u);
  EXPECT_EQ(CharacterCount("abc"), 3u);
  EXPECT_EQ(CharacterCount("abcdefgh"), 8u);
  EXPECT_EQ(CharacterCount("{ Größe }"), 9u);
  EXPECT_EQ(CharacterCount("x := 'Ärger über Öl'; // naïve"), 30u);
  EXPECT_EQ(CharacterCount("// 中文注释 in a long comment, ascii after it"), 41u);
}

}  // namespace
}  // namespace kolvex::modern
