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

// Words that share a keyword's first eight bytes, or all of its bytes but one, in each case
// and at each length around it.
TEST(KeywordOfTest, TellsKeywordsFromWordsThatShareTheirBytes) {
  const struct {
    const char* word;
    Kw kw;
  } kCases[] = {
      {"implementation", Kw::Implementation}, {"IMPLEMENTATION", Kw::Implementation},
      {"implementatio", Kw::None},            {"implementations", Kw::None},
      {"implementatioN", Kw::Implementation}, {"implementa_ion", Kw::None},
      {"implemen", Kw::None},                 {"objcprotocol", Kw::Objcprotocol},
      {"objccategory", Kw::Objccategory},     {"objccategorz", Kw::None},
      {"sysv_abi_cdecl", Kw::Directive},      {"sysv_abi_cdecm", Kw::None},
      {"sysv_abi_defaulT", Kw::Directive},    {"sysv_abi_defaul", Kw::None},
      {"far16", Kw::Directive},               {"far1", Kw::None},
      {"far166", Kw::None},                   {"fa", Kw::None},
      {"internproc", Kw::Directive},          {"internconst", Kw::Directive},
      {"as", Kw::As},                         {"a", Kw::None},
      {"As_", Kw::None},                      {"_as", Kw::None},
  };
  for (const auto& c : kCases) EXPECT_EQ(KeywordOf(c.word), c.kw) << c.word;
}

// The lexer's words are read where they stand when sixteen bytes follow their start, and
// copied out near the end of the text: the bytes after a word count for nothing either way.
TEST(KeywordOfTest, ReadsAWordOfTheTextUpToItsEndAlone) {
  const struct {
    std::string_view text;
    size_t at, length;
    Kw kw;
  } kCases[] = {
      {"beginning; end; x := 1234567890", 0, 5, Kw::Begin},
      {"beginning; end; x := 1234567890", 0, 9, Kw::None},
      {"beginning; end; x := 1234567890", 11, 3, Kw::End},
      {"ab; x := y and z; end.", 11, 3, Kw::And},
      {"x and", 2, 3, Kw::And},
      {"x andy", 2, 3, Kw::And},
      {"x andy", 2, 4, Kw::None},
      {"  Initialization", 2, 14, Kw::Initialization},
      {"  Initialization1234567890", 2, 14, Kw::Initialization},
      {"  Initialization1234567890", 2, 15, Kw::None},
      {"sysv_abi_default", 0, 16, Kw::Directive},
      {"sysv_abi_defaults and more bytes after", 0, 17, Kw::None},
      {"sysv_abi_defaults and more bytes after", 0, 16, Kw::Directive},
  };
  for (const auto& c : kCases) {
    const char* const word = c.text.data() + c.at;
    EXPECT_EQ(KeywordOfWord(word, c.length, c.text.data() + c.text.size()), c.kw) << c.text << " at " << c.at;
  }
}

}  // namespace
}  // namespace kolvex::modern
