// The writer through the engine: tokens and words of every size, the gaps that go in at
// once and those too large for it, and comments with their line ends at any offset.
#include "modern/writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modern/modern_engine.h"

namespace kolvex::modern {
namespace {

ModernSettings Fragment(std::string_view lineEnd = "\n") {
  ModernSettings settings;
  settings.fragment = true;
  settings.lineEnd = std::string(lineEnd);
  return settings;
}

const ModernLists kNoLists;

std::string Format(std::string_view source, std::string_view lineEnd = "\n") {
  return FormatModern(source, Fragment(lineEnd), kNoLists).text;
}

// Names alike in their first bytes, their last or both, of the sizes that are compared in
// different ways (up to three bytes, up to seven, eight, up to sixteen, more), each spelt
// as it is first met and told apart from the others.
TEST(WriterTest, EachWordKeepsTheSpellingItIsFirstMetIn) {
  const char* const names[] = {
      "a",  "Ab", "aBc", "AbcD", "abcDefg", "AbcdEfgh", "abcdEfghX", "AbcdefghIjklmnoP", "abcdefghIjklmnoQ",
      "AbcdefghijklmnoPq", "AbcdefghijklmnoQq", "ABcdefghijklmnopqrstuvwxyZ", "ABcdefghijkXmnopqrstuvwxyZ",
  };
  std::string source;
  std::string formatted;
  for (const char* name : names) {
    source += std::string(name) + " := 1;\n";
    formatted += std::string(name) + " := 1;\n";
  }
  for (int round = 0; round < 2; ++round) {
    for (const char* name : names) {
      std::string other(name);
      for (char& c : other) c = static_cast<char>(c ^ 0x20);  // every letter in the other case
      source += other + " := " + other + ";\n";
      formatted += std::string(name) + " := " + name + ";\n";
    }
  }
  EXPECT_EQ(Format(source), formatted);
}

// Strings of every size up to past two copies of sixteen bytes pass through as they stand.
TEST(WriterTest, TokensOfEverySizeAreWrittenWhole) {
  std::string source;
  for (size_t n = 0; n <= 40; ++n) source += "s := '" + std::string(n, 'x') + "';\n";
  EXPECT_EQ(Format(source), source);
}

// Indentation deeper than the blanks copied at once, and blank lines in line ends of two
// bytes; the words after such gaps are spelt as any others.
TEST(WriterTest, GapsOfManyBlanksAndLineBreaks) {
  std::string source = "Xy := 1;\n";
  std::string formatted = source;
  const int depth = 24;  // 48 blanks at the deepest
  for (int level = 0; level < depth; ++level) {
    source += std::string(2 * level, ' ') + (level % 2 == 0 ? "BEGIN\n" : "begin\n");
    formatted += std::string(2 * level, ' ') + "begin\n";
  }
  source += std::string(2 * depth, ' ') + "xY := 1;\n\n" + std::string(2 * depth, ' ') + "y := 2;\n";
  formatted += std::string(2 * depth, ' ') + "Xy := 1;\n\n" + std::string(2 * depth, ' ') + "y := 2;\n";
  for (int level = depth - 1; level >= 0; --level) {
    source += std::string(2 * level, ' ') + "end;\n";
    formatted += std::string(2 * level, ' ') + "end;\n";
  }
  EXPECT_EQ(Format(source), formatted);

  std::string crLf;
  for (const char c : formatted) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Format(formatted, "\r\n"), crLf);
}

// A comment's line ends, of every form and in every kind of comment, before, inside and
// after runs of eight bytes and at its end, become the line end given, without the blanks before them; a comment without
// them, of any size, stands as it is, a // comment without the blanks at its end.
TEST(WriterTest, ACommentsLineEndsAtAnyOffset) {
  struct Case {
    const char* name;
    std::string comment;
    std::string lf;    // as written with LF line ends
    std::string crLf;  // with CR LF
  };
  const Case cases[] = {
      {"NoLineEnd", "{ abcdefghijklmnopq }", "{ abcdefghijklmnopq }", "{ abcdefghijklmnopq }"},
      {"LfFirst", "{\nabcdefghij }", "{\nabcdefghij }", "{\r\nabcdefghij }"},
      {"CrLfInTheFirstEight", "{ ab  \r\ncd }", "{ ab\ncd }", "{ ab\r\ncd }"},
      {"CrLfAcrossEight", "{ abcde\r\nfghijk }", "{ abcde\nfghijk }", "{ abcde\r\nfghijk }"},
      {"InTheLastEight", "{ abcdefghijklmn \nop }", "{ abcdefghijklmn\nop }", "{ abcdefghijklmn\r\nop }"},
      {"InAShortComment", "{a\nb}", "{a\nb}", "{a\r\nb}"},
      {"LineCommentEndsInBlanks", "// abc \t ", "// abc", "// abc"},
      {"LineCommentOfBlanks", "//  ", "//", "//"},
      {"LongLineComment", "// " + std::string(300, 'a') + "  ", "// " + std::string(300, 'a'),
       "// " + std::string(300, 'a')},
      {"CommentOfSomeSixteens", "{ " + std::string(45, 'b') + " }", "{ " + std::string(45, 'b') + " }",
       "{ " + std::string(45, 'b') + " }"},
      {"LoneCrAfterATab", "{ a\t\rb }", "{ a\nb }", "{ a\r\nb }"},
      {"LoneCrPastSixteen", "{ abcdefghijklmnopqrs\rt }", "{ abcdefghijklmnopqrs\nt }", "{ abcdefghijklmnopqrs\r\nt }"},
      {"ParenStarComment", "(* a \n b *)", "(* a\n b *)", "(* a\r\n b *)"},
      {"DirectiveOverLines", "{$define x \r\n}", "{$define x\n}", "{$define x\r\n}"},
      {"Several", "{ a\n\nbcdefghijkl\r\rmn \r\n}", "{ a\n\nbcdefghijkl\n\nmn\n}",
       "{ a\r\n\r\nbcdefghijkl\r\n\r\nmn\r\n}"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  Case sizes{"LinesOfEverySize", "{", "{", "{"};  // past sixteen bytes, and past 256
  for (const size_t n : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 255u, 256u, 257u, 300u}) {
    const std::string line(n, static_cast<char>('a' + n % 26));
    sizes.comment += line + " \r\n";
    sizes.lf += line + "\n";
    sizes.crLf += line + "\r\n";
  }
  sizes.comment += "}";
  sizes.lf += "}";
  sizes.crLf += "}";
  all.push_back(sizes);
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format("x := 1; " + c.comment + "\n"), "x := 1; " + c.lf + "\n");
    EXPECT_EQ(Format("x := 1; " + c.comment + "\n", "\r\n"), "x := 1; " + c.crLf + "\r\n");
  }
}

// The last tokens of a text, of every size up to past sixteen bytes, are read within its
// bytes: the text stands in room of its own size, past which nothing may be read.
TEST(WriterTest, ATextsLastTokensAreReadWithinIt) {
  for (size_t n = 1; n <= 20; ++n) {
    for (const std::string& last : {std::string(n, 'w'), "'" + std::string(n - 1, 's') + "'"}) {
      SCOPED_TRACE(last);
      const std::string source = "x := " + last;
      const std::unique_ptr<char[]> room(new char[source.size()]);
      std::memcpy(room.get(), source.data(), source.size());
      EXPECT_EQ(Format(std::string_view(room.get(), source.size())), source + "\n");
    }
  }
}

// A text of many pieces, of lines of plain tokens and comments with a word respelt in each,
// is written whole across the ends of its pieces.
TEST(WriterTest, ATextOfManyPiecesIsWrittenWhole) {
  std::string source = "CountOfItems := 0;\n";
  std::string formatted = source;
  for (int line = 0; line < 12000; ++line) {
    const std::string number = std::to_string(line);
    source += "COUNTOFITEMS := countofitems + " + number + "; { " + number + " }\n";
    formatted += "CountOfItems := CountOfItems + " + number + "; { " + number + " }\n";
  }
  EXPECT_EQ(Format(source), formatted);
}

std::string FormatWhole(std::string_view source, std::string_view lineEnd) {
  ModernSettings settings;
  settings.lineEnd = std::string(lineEnd);
  return FormatModern(source, settings, kNoLists).text;
}

std::string WithCrLf(std::string_view lf) {
  std::string crLf;
  for (const char c : lf) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crLf;
}

// The whitespace before a token that passes through keeps its bytes but its line ends (CR
// LF, a lone CR, LF), which become the line end given; in an asm body the blanks and tabs
// before a line end go too, but not a form feed. A region kept from formatting keeps its
// blanks.
TEST(WriterTest, WhitespaceThatPassesThroughEndsItsLinesAsGiven) {
  struct Case {
    const char* name;
    std::string whitespace;  // between two tokens
    std::string inAsm;       // as written in an asm body, with LF line ends
    std::string ignored;     // between kolvexfmt off and on
  };
  const Case cases[] = {
      {"OneBlank", " ", " ", " "},
      {"BlanksBeforeLf", "  \n    ", "\n    ", "  \n    "},
      {"TabsAndCrLf", " \t\r\n\t", "\n\t", " \t\n\t"},
      {"LoneCr", "\r", "\n", "\n"},
      {"CrBeforeCrLf", " \r\r\n ", "\n\n ", " \n\n "},
      {"FormFeed", "\f\n", "\f\n", "\f\n"},
      {"BlankLines", "\t \n\n   ", "\n\n   ", "\t \n\n   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string inAsm = "begin\n  asm\n    nop" + c.whitespace + "nop\n  end;\nend.\n";
    const std::string inAsmWritten = "begin\n  asm\n    nop" + c.inAsm + "nop\n  end;\nend.\n";
    const std::string ignored = "begin\n  {kolvexfmt off}x" + c.whitespace + "y{kolvexfmt on}\nend.\n";
    const std::string ignoredWritten = "begin\n  {kolvexfmt off}x" + c.ignored + "y{kolvexfmt on}\nend.\n";
    EXPECT_EQ(FormatWhole(inAsm, "\n"), inAsmWritten);
    EXPECT_EQ(FormatWhole(inAsm, "\r\n"), WithCrLf(inAsmWritten));
    EXPECT_EQ(FormatWhole(ignored, "\n"), ignoredWritten);
    EXPECT_EQ(FormatWhole(ignored, "\r\n"), WithCrLf(ignoredWritten));
  }
}

// A comment over lines that passes through has its line ends as given and keeps its blanks;
// a token of one line, of any size, goes in whole.
TEST(WriterTest, TokensThatPassThroughAreWrittenWhole) {
  const std::string longName(40, 'q');
  const std::string source = "begin\n  {kolvexfmt off}x { a  \r\n b }  " + longName + "  {kolvexfmt on}\nend.\n";
  const std::string written = "begin\n  {kolvexfmt off}x { a  \n b }  " + longName + "  {kolvexfmt on}\nend.\n";
  EXPECT_EQ(FormatWhole(source, "\n"), written);
  EXPECT_EQ(FormatWhole(source, "\r\n"), WithCrLf(written));
}

}  // namespace
}  // namespace kolvex::modern
