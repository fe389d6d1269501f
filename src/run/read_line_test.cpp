// ReadLine on the configuration file: lines cut to 255 characters with the rest consumed,
// the line ends, the last line without an end and the byte 0x1A that ends the text.
#include <gtest/gtest.h>

#include "run/read_line.h"

namespace kolvex {
namespace {

std::vector<std::string> ReadAll(std::string bytes, int calls) {
  TextReader file = TextReader::FromBytes(std::move(bytes));
  std::vector<std::string> lines;
  for (int i = 0; i < calls; ++i) lines.push_back(ReadLine(file).Str());
  return lines;
}

TEST(ReadLine, GivesEachLineAndEmptyTextsAtTheEnd) {
  struct Case { const char* name; std::string bytes; std::vector<std::string> lines; };
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two", ""}},
      {"CR alone", "one\rtwo\r", {"one", "two", ""}},
      {"LF alone", "one\ntwo\n", {"one", "two", ""}},
      {"CR LF LF is two line ends", "one\r\n\ntwo", {"one", "", "two"}},
      {"empty line", "\r\nnext\r\n", {"", "next", ""}},
      {"last line without end", "one\r\nlast", {"one", "last", ""}},
      {"0x1A ends the text", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw", ""}},
      {"empty file", "", {"", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes, static_cast<int>(c.lines.size())), c.lines) << c.name;
  }
}

TEST(ReadLine, KeepsTheFirst255CharactersAndConsumesTheRest) {
  std::string longLine;
  for (int i = 0; i < 300; ++i) longLine += static_cast<char>('a' + i % 26);
  const auto lines = ReadAll(longLine + "\r\nnext\r\n", 2);
  EXPECT_EQ(lines[0], longLine.substr(0, 255));
  EXPECT_EQ(lines[1], "next");
}

TEST(ReadLine, LeavesTheFileAtItsEndAfterTheLastLine) {
  TextReader file = TextReader::FromBytes("last");
  EXPECT_EQ(ReadLine(file).Str(), "last");
  EXPECT_TRUE(file.AtEnd());
  TextReader stopped = TextReader::FromBytes("before\x1A" "after");
  EXPECT_EQ(ReadLine(stopped).Str(), "before");
  EXPECT_TRUE(stopped.AtEnd());
}

}  // namespace
}  // namespace kolvex
