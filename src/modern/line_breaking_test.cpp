// The width of text as the line breaking counts it: characters of UTF-8, not bytes.
#include "modern/line_breaking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "modern/modern_engine.h"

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

// A line longer than the maximum in bytes but not in characters stays whole, at the
// maximum and below it; one character more and it is broken.
TEST(BreakLongLineTest, ALineIsMeasuredInCharactersNotBytes) {
  ModernSettings settings;
  settings.fragment = true;
  settings.maxLineLength = 40;
  settings.lineEnd = "\n";
  const ModernLists noLists;
  const std::string umlauts = "\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C";  // six characters, twelve bytes
  for (const size_t width : {39u, 40u}) {
    SCOPED_TRACE(width);
    // x := 'ÄÖÜÄÖÜ' + 'a...';: 19 characters and the second string's letters.
    const std::string line = "x := '" + umlauts + "' + '" + std::string(width - 19, 'a') + "';\n";
    EXPECT_EQ(FormatModern(line, settings, noLists).text, line);
  }
  const std::string longer = "x := '" + umlauts + "' + '" + std::string(22, 'a') + "';\n";
  const std::string formatted = FormatModern(longer, settings, noLists).text;
  EXPECT_NE(formatted, longer);
  EXPECT_EQ(std::count(formatted.begin(), formatted.end(), '\n'), 2);
}

// The characters of a text's last line.
size_t LastLineCharacters(std::string_view text) {
  const size_t lineEnd = text.rfind('\n');
  return CharacterCount(lineEnd == std::string_view::npos ? text : text.substr(lineEnd + 1));
}

// Every kind of token that may hold bytes above 127 is measured in characters, a comment
// over lines from its last line: a line as wide as the maximum stays whole, one character
// wider is broken before its last string.
TEST(BreakLongLineTest, TokensThatMayHoldUtf8AreMeasuredInCharacters) {
  ModernSettings settings;
  settings.fragment = true;
  settings.maxLineLength = 40;
  settings.lineEnd = "\n";
  const ModernLists noLists;
  const std::string umlauts = "\xC3\x84\xC3\x96\xC3\x9C";  // three characters, six bytes
  struct Case {
    const char* name;
    std::string head;  // the line up to its last string
  };
  const Case cases[] = {
      {"String", "x := '" + umlauts + "' + "},
      {"Comment", "x := a {" + umlauts + "} + "},
      {"Directive", "x := a {$I " + umlauts + "} + "},
      {"CommentOverLines", "x := a + {ab\n" + umlauts + "} b + "},
      {"BytesThatStartNoToken", "x := " + umlauts + " + "},
  };
  for (const Case& c : cases) {
    for (const size_t width : {39u, 40u, 41u}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
      const size_t letters = width - LastLineCharacters(c.head) - 3;  // the string's quotes and the ;
      const std::string source = c.head + "'" + std::string(letters, 'a') + "';\n";
      const std::string formatted = FormatModern(source, settings, noLists).text;
      if (width <= 40) {
        EXPECT_EQ(formatted, source);
      } else {
        EXPECT_EQ(formatted.substr(formatted.rfind('\n', formatted.size() - 2) + 1),
                  "  '" + std::string(letters, 'a') + "';\n");
      }
    }
  }
}

// The blanks and tabs between tokens that pass through as they stand count one column each,
// as the bytes that they are.
TEST(BreakLongLineTest, WhitespaceThatPassesThroughCountsItsBytes) {
  ModernSettings settings;
  settings.maxLineLength = 60;
  settings.lineEnd = "\n";
  const ModernLists noLists;
  struct Case {
    const char* gap;
    bool whole;  // the line, 60 or 62 columns, stays so
  };
  const Case cases[] = {{"   ", true}, {"\t \t", true}, {"    ", false}, {"\t\t\t\t", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    const std::string source = std::string("begin\n  x := 1 + 2 + 3 + 4 + 5 {kolvexfmt off}") + c.gap + "y := 2;" +
                               c.gap + "z := 1; {kolvexfmt on}\nend.\n";
    const std::string formatted = FormatModern(source, settings, noLists).text;
    if (c.whole) {
      EXPECT_EQ(formatted, source);
    } else {
      EXPECT_EQ(formatted, std::string("begin\n  x := 1 + 2 + 3 + 4 +\n    5 {kolvexfmt off}") + c.gap + "y := 2;" +
                               c.gap + "z := 1; {kolvexfmt on}\nend.\n");
    }
  }
}

// A line of an asm body longer than the maximum, whose tokens all pass through as they
// stand, stays whole, in an asm body of lines short and long.
TEST(BreakLongLineTest, ALineThatPassesThroughStaysWhole) {
  ModernSettings settings;
  settings.maxLineLength = 60;
  settings.lineEnd = "\n";
  const ModernLists noLists;
  std::string longLine = "    mov eax, ebx";
  while (longLine.size() <= 100) longLine += "; mov eax, ebx";
  const std::string source = "begin\n  asm\n    nop\n" + longLine + "\n" + longLine + " { a comment }\n    nop\n  end;\nend.\n";
  EXPECT_EQ(FormatModern(source, settings, noLists).text, source);
}

}  // namespace
}  // namespace kolvex::modern
