// Hostile sources through kolvexfmt's modern dialect, as its binary, with -i: deep nesting
// of every construct, lines of 10 MB, comments, strings and directives left open at the
// end, NUL and 0x1A bytes, invalid UTF-8, CR-only and mixed line ends, empty and blank
// files, tokens longer than the longest line. Each must give one of the two results a user
// may get: the file formatted (and formatting it again changes nothing), or the file
// refused, left byte for byte as it was, with one "FILE:LINE: text" line and exit code 2.
// Never a signal, never a hang (a time limit turns a hang into a failure), and never a
// temporary file left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "modern/structure.h"
#include "reliability_support.h"

namespace kolvex {
namespace {

using namespace reliability;
using namespace std::string_literals;
namespace fs = std::filesystem;

struct ModernCase {
  const char* name;
  std::function<std::string()> source;
  const char* options;  // more options for kolvexfmt
  int exit;             // 0 formatted, 2 refused
  uint32_t line;        // refused: the line the message names (0: any)
};

void PrintTo(const ModernCase& c, std::ostream* os) { *os << c.name; }

const std::string kHead = "program p;\n";

// A statement of a program nested depth times in opener ... closer.
std::string NestedStatements(std::string_view opener, std::string_view closer, int depth) {
  return kHead + "begin\n" + Repeat(opener, depth) + "x;\n" + Repeat(closer, depth) + "end.\n";
}

std::string NestedExpression(std::string_view opener, std::string_view closer, int depth) {
  return kHead + "begin\nx := " + Repeat(opener, depth) + "1" + Repeat(closer, depth) + ";\nend.\n";
}

std::string NestedRecords(int depth) {
  return kHead + "type t = " + Repeat("record a: record\n", depth) + Repeat("end;\n", depth) + "end;\nbegin end.\n";
}

std::string NestedConditionals(int depth) {
  return kHead + Repeat("{$IFDEF A}\nbegin\n{$ELSE}\n", depth) + "begin end.\n" + Repeat("{$ENDIF}\n", depth);
}

// The text of the program, then an opener never closed.
std::string OpenAtTheEnd(std::string_view rest) { return kHead + "begin\nend.\n" + std::string(rest); }
std::string OpenInTheBody(std::string_view rest) { return kHead + "begin\n  x := 1;\n" + std::string(rest); }

const std::string kPlain = "program p;\nbegin\n  x:=1; if x>0 then y:=2;\nend.\n";

std::string WithLineEnds(std::string_view lf, std::string_view end) {
  std::string text;
  for (char c : lf) {
    if (c == '\n') {
      text += end;
    } else {
      text += c;
    }
  }
  return text;
}

// The deepest nesting formatted: a first line (program), a begin at level 0, and the levels
// of the blocks inside; the block that reaches past kDeepestLevel opens on this line.
constexpr uint32_t kFirstTooDeepBegin = 2 + modern::kDeepestLevel + 1;

const ModernCase kCases[] = {
    // Nesting: each construct far deeper than any real program.
    {"TenThousandNestedBegins", [] { return NestedStatements("begin\n", "end;\n", 10'000); }, "", 2,
     kFirstTooDeepBegin},
    {"HundredThousandNestedBegins", [] { return NestedStatements("begin\n", "end;\n", 100'000); }, "", 2,
     kFirstTooDeepBegin},
    {"NestedBeginsWithinTheLimit", [] { return NestedStatements("begin\n", "end;\n", modern::kDeepestLevel - 10); },
     "", 0, 0},
    {"HundredThousandNestedTries", [] { return NestedStatements("try\n", "finally end;\n", 100'000); }, "", 2, 0},
    {"HundredThousandNestedRepeats", [] { return NestedStatements("repeat\n", "until a;\n", 100'000); }, "", 2, 0},
    {"HundredThousandNestedCases", [] { return NestedStatements("case a of 1:\n", "end;\n", 100'000); }, "", 2, 0},
    {"HundredThousandNestedIfs", [] { return NestedStatements("if a then\n", "", 100'000); }, "", 2, 0},
    {"HundredThousandNestedRecords", [] { return NestedRecords(100'000); }, "", 2, 0},
    {"HundredThousandNestedAnonymousMethods",
     [] { return NestedExpression("procedure begin y := ", " end", 100'000); }, "", 2, 3},
    {"HundredThousandNestedParentheses", [] { return NestedExpression("(", ")", 100'000); }, "", 0, 0},
    {"HundredThousandNestedBrackets", [] { return NestedExpression("[", "]", 100'000); }, "", 0, 0},
    {"HundredThousandNestedGenerics",
     [] { return kHead + "type t = specialize " + Repeat("A<", 100'000) + "B" + Repeat(">", 100'000) + ";\nbegin end.\n"; },
     "", 0, 0},
    {"HundredThousandNestedIfdefs",
     [] { return kHead + Repeat("{$IFDEF A}\n", 100'000) + "begin end.\n" + Repeat("{$ENDIF}\n", 100'000); }, "", 0, 0},
    {"HundredThousandNestedIfdefBranches", [] { return NestedConditionals(100'000); }, "", 0, 0},
    {"HundredThousandNestedComments", [] { return kHead + Repeat("{ ", 100'000) + Repeat("}", 100'000) + "\nbegin end.\n"; },
     "", 0, 0},
    {"HundredThousandNestedCommentsLeftOpen", [] { return OpenAtTheEnd(Repeat("{ ", 100'000)); }, "", 0, 0},
    {"HundredThousandUnclosedClassHeadings", [] { return kHead + "type t = " + Repeat("class(", 100'000) + "\nbegin end.\n"; },
     "", 0, 0},
    // Size: no line length limit, a file of any size.
    {"TenMegabytesWithoutLineEnd", [] { return std::string(kTenMegabytes, 'x'); }, "", 0, 0},
    {"TenMegabyteString", [] { return kHead + "begin\n  s := '" + std::string(kTenMegabytes, 'a') + "';\nend.\n"; }, "", 0, 0},
    {"TenMegabyteComment", [] { return kHead + "{" + std::string(kTenMegabytes, 'a') + "}\nbegin end.\n"; }, "", 0, 0},
    {"LongTokensOnTheLongestLine",
     [] { return kHead + "begin\n  x := " + Repeat(std::string(3000, 'x') + " + ", 1000) + "1;\nend.\n"; },
     "--max-line 1000", 0, 0},
    // Texts that end inside a token.
    {"UnterminatedBraceComment", [] { return OpenAtTheEnd("{ never closed"); }, "", 0, 0},
    {"UnterminatedParenComment", [] { return OpenInTheBody("(* never closed\n  y := 2;\n"); }, "", 0, 0},
    {"UnterminatedString", [] { return OpenInTheBody("  s := 'never closed"); }, "", 0, 0},
    {"UnterminatedMultiLineString", [] { return OpenInTheBody("  s := '''\n  never closed\n"); }, "", 0, 0},
    {"UnterminatedDirective", [] { return OpenInTheBody("{$IFDEF never closed"); }, "", 0, 0},
    // Bytes and line ends.
    {"NulBytes", [] { return kHead + "begin\n  x\0y := 1; { \0 }\n  s := '\0';\nend.\n"s; }, "", 0, 0},
    {"CtrlZ", [] { return kHead + "begin\x1a\n  x := 1;\x1a\nend.\n\x1a"; }, "", 0, 0},
    {"InvalidUtf8",
     [] { return kHead + "begin\n  s := '\xc3\x28 \xff\xfe'; x\xe2\x82 := 1; {\xf0\x9f}\n  \xc0\xaf\nend.\n" + EveryHighByte(); },
     "", 0, 0},
    {"CrOnly", [] { return WithLineEnds(kPlain, "\r"); }, "", 0, 0},
    {"MixedLineEnds", [] { return "program p;\nbegin\r  x:=1;\r\n y:=2;\n\rend.\r\n"s; }, "", 0, 0},
    {"Empty", [] { return std::string(); }, "", 0, 0},
    {"OnlyBlanks", [] { return " \n\t\n  \r\n\n\f  "s; }, "", 0, 0},
    {"RandomBinary", [] { return RandomBytes(64 * 1024, 1); }, "", -1, 0},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every byte but blanks (form feeds too), letters without their case: what the modern
// dialect never changes.
CharCounts AllChars(const std::string& text) {
  std::string printed = text;
  std::erase_if(printed, [](char c) { return c == '\f' || c == '\v'; });
  CharCounts counts{};
  CountChars(printed, counts);
  return counts;
}

const fs::path kExample = KOLVEX_EXAMPLE_DIR;

class ModernHostileTest : public ::testing::TestWithParam<ModernCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kolvex-modern-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directory(dir / "src");
  }
  void TearDown() override { fs::remove_all(dir); }

  // kolvexfmt --dialect modern with the example lists and options on src/hostile.pas; its
  // exit code (128 + the signal when one ended it; 124 when the time ran out), standard
  // error in dir/err.
  int Run(const std::string& options) const {
    const std::string command = "cd '" + (dir / "src").string() + "' && timeout 120 '" KOLVEXFMT_PROGRAM
                                "' --no-config --dialect modern --words '" + (kExample / "words.txt").string() +
                                "' --separators '" + (kExample / "separators.txt").string() + "' " + options +
                                " hostile.pas >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  size_t FilesBesideTheSource() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir / "src"), fs::directory_iterator()));
  }

  fs::path dir;
};

TEST_P(ModernHostileTest, FormatsOrRefusesLeavingTheFileAsItWas) {
  const ModernCase& c = GetParam();
  const std::string source = c.source();
  WriteFile(dir / "src/hostile.pas", source);
  const int exit = Run("-i "s + c.options);
  const std::string messages = ReadFile(dir / "err");

  ASSERT_TRUE(exit == 0 || exit == 2) << "exit " << exit << "\n" << messages.substr(0, 2000);
  if (c.exit >= 0) {
    EXPECT_EQ(exit, c.exit) << messages.substr(0, 2000);
  }
  EXPECT_EQ(FilesBesideTheSource(), 1u) << "a temporary file was left beside the source";
  const std::string result = ReadFile(dir / "src/hostile.pas");
  if (exit == 2) {
    EXPECT_TRUE(result == source) << "a refused file was changed";
    const std::string where = "hostile.pas:" + (c.line != 0 ? std::to_string(c.line) + ":" : "");
    EXPECT_TRUE(messages.starts_with(where)) << messages;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    return;
  }
  EXPECT_EQ(messages, "");
  EXPECT_TRUE(AllChars(result) == AllChars(source)) << "formatting changed more than blanks and case";
  // Formatting the result again changes nothing.
  EXPECT_EQ(Run("--check "s + c.options), 0) << ReadFile(dir / "out") << ReadFile(dir / "err");
}

INSTANTIATE_TEST_SUITE_P(Sources, ModernHostileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex
