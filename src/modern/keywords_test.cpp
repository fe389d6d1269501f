// The keyword table as the lexer's words meet it: in any case, at any length, and words
// that share a keyword's length and ends without being it.
#include "modern/keywords.h"

#include <gtest/gtest.h>

namespace kolvex::modern {
namespace {

TEST(KeywordOfTest, FindsKeywordsInAnyCase) {
  EXPECT_EQ(KeywordOf("begin"), Kw::Begin);
  EXPECT_EQ(KeywordOf("BEGIN"), Kw::Begin);
  EXPECT_EQ(KeywordOf("Of"), Kw::Of);
  EXPECT_EQ(KeywordOf("ResourceString"), Kw::Resourcestring);
  EXPECT_EQ(KeywordOf("SYSV_ABI_DEFAULT"), Kw::Directive);  // the longest
  EXPECT_EQ(KeywordOf("far16"), Kw::Directive);             // a digit at its end
  EXPECT_EQ(KeywordOf("ms_abi_cdecl"), Kw::Directive);
}

TEST(KeywordOfTest, TellsOtherWordsApart) {
  EXPECT_EQ(KeywordOf("b"), Kw::None);
  EXPECT_EQ(KeywordOf("_"), Kw::None);
  EXPECT_EQ(KeywordOf("bin"), Kw::None);
  EXPECT_EQ(KeywordOf("bogin"), Kw::None);   // begin's length and ends
  EXPECT_EQ(KeywordOf("dn"), Kw::None);      // do's first letter, in's last
  EXPECT_EQ(KeywordOf("Ts"), Kw::None);      // to's first letter, is's last
  EXPECT_EQ(KeywordOf("beginx"), Kw::None);
  EXPECT_EQ(KeywordOf("sysv_abi_defaults"), Kw::None);  // longer than any keyword
  EXPECT_EQ(KeywordOf("unicode"), Kw::None);
}

}  // namespace
}  // namespace kolvex::modern
