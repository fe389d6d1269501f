// What fuzzing found, kept as cases of the normal suite: each input that broke a promise of
// the line loop (fuzz/line_loop_fuzz.cpp), made small and readable, with the output it must
// give now.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/formatter.h"
#include "engine/line_loop.h"
#include "platform/text_files.h"
#include "reliability_support.h"

namespace kolvex {
namespace {

struct Finding {
  const char* name;
  uint8_t tabSize;
  bool hardSpaces;
  std::vector<std::string> separators;  // lines of a separators file, "_" for a space
  std::string source;
  std::string output;
};

void PrintTo(const Finding& f, std::ostream* os) { *os << f.name; }

// The line loop over the source with first-occurrence spelling and automatic splitting at
// 78 columns; the bytes of the output file.
std::string Format(const Finding& f) {
  Settings settings;
  settings.tabSize = f.tabSize;
  settings.hardSpaces = f.hardSpaces;
  WordList separators;
  for (std::string line : f.separators) {
    for (char& c : line) c = c == '_' ? ' ' : c;
    AddWord(separators, CountedString(line));
  }
  Formatter formatter(settings, {}, std::move(separators), {});
  formatter.ResetState();
  char path[] = "/tmp/kolvex-finding-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  uint32_t lineNumber = 0;
  {
    TextReader input = TextReader::FromBytes(f.source);
    TextWriter output(fd, CountedString("C:\\OUT.PAS"));
    EXPECT_EQ(RunLineLoop(formatter, SourceOf(input), SinkOf(output), {}, lineNumber).end, LoopEnd::Finished);
    output.Close();
  }
  std::string bytes;
  {
    TextReader back(::open(path, O_RDONLY), CountedString("C:\\OUT.PAS"));
    while (!back.AtEnd()) bytes.append(back.NextLine()).append("\r\n");
  }
  ::unlink(path);
  return bytes;
}

const Finding kFindings[] = {
    // A listed pair made of a symbol and the first character of the text that the symbol
    // had already moved on to the next line (after a semicolon) or put behind a comment or
    // string: the character was written twice, or moved in front of the comment or string.
    {"PairAfterASemicolonThatEndsTheLine", 1, true, {";e"}, ";e", ";\r\ne\r\n"},
    {"PairAfterACommentThatEndsTheLine", 2, false, {"{x"}, "{c}x", "{c}\r\nx\r\n"},
    {"PairAfterAString", 2, false, {"'+"}, "s := 'a'+ 'b';", "s := 'a'+ 'b';\r\n"},
};

class FuzzFindingTest : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzFindingTest, GivesTheSoundOutput) {
  const Finding& f = GetParam();
  const std::string output = Format(f);
  EXPECT_EQ(output, f.output);
  EXPECT_EQ(reliability::LostCharacter(f.source, output, true), "");
}

INSTANTIATE_TEST_SUITE_P(Fuzzing, FuzzFindingTest, ::testing::ValuesIn(kFindings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex
