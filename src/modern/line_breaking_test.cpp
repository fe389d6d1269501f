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

// Texts shorter than eight bytes, and the bytes past the last whole eight of a longer one,
// which are looked at together with some before them: those are not counted twice.
TEST(CharacterCountTest, CountsShortTextsAndTheLastBytesOnce) {
  EXPECT_EQ(CharacterCount("\xC3\xA9"), 1u);  // é
  EXPECT_EQ(CharacterCount("a\xC3\xA9"), 2u);
  EXPECT_EQ(CharacterCount("\xC3\x84\xC3\x96\xC3\x9C"), 3u);  // ÄÖÜ, six bytes
  EXPECT_EQ(CharacterCount("abcd\xE4\xB8\xAD"), 5u);  // seven bytes, 中 last
  EXPECT_EQ(CharacterCount("\xE4\xB8\xAD" "abcd"), 5u);  // 中 first
  EXPECT_EQ(CharacterCount("abcdefgh\xC3\xA9"), 9u);  // é past the first eight
  EXPECT_EQ(CharacterCount("abcdef\xC3\xA9" "x"), 8u);  // é inside the first eight
  EXPECT_EQ(CharacterCount("abcdef\xC3\xA9" "xyz"), 10u);  // and seen again in the last
  EXPECT_EQ(CharacterCount("abcdefghijklmno\xE4\xB8\xAD"), 16u);
}

}  // namespace
}  // namespace kolvex::modern
