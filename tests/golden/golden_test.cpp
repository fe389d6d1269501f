// Whole-file golden tests: each case folder under cases/ holds input files, a words file
// and a separators file; the table below gives each case's input, settings and expected
// output file. The data files are loaded as a run loads them, the input goes through the
// line loop, and the output must equal the expected file byte for byte (CR LF line ends).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/data_files.h"
#include "engine/line_loop.h"
#include "platform/text_files.h"
#include "platform/dos_files.h"
#include "platform/exit.h"

namespace kolvex {
namespace {

struct GoldenCase {
  const char* name;
  const char* folder;    // under cases/, mapped as C:\<folder>
  const char* input;     // the input file in that folder
  const char* expected;  // the expected output file in that folder
  uint8_t tabSize;
  bool hardSpaces;
  uint8_t maxLineLength;
  LoopEnd end;
  uint32_t endLine;  // the input line at which the loop stopped
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase kCases[] = {
    {"Blocks", "blocks", "input.pas", "expected.pas", 2, false, 78, LoopEnd::Finished, 21},
    {"Spelling", "spelling", "input.pas", "expected.pas", 2, false, 78, LoopEnd::Finished, 9},
    {"SoftSpacing", "spacing", "input.pas", "expected-soft.pas", 2, false, 78, LoopEnd::Finished, 8},
    {"HardSpacing", "spacing", "input.pas", "expected-hard.pas", 2, true, 78, LoopEnd::Finished, 8},
    {"CommentsAndStrings", "comments", "input.pas", "expected.pas", 2, false, 78, LoopEnd::Finished, 11},
    {"SplittingAt60", "splitting", "input.pas", "expected.pas", 2, false, 60, LoopEnd::Finished, 8},
    {"Declarations", "declarations", "input.pas", "expected.pas", 3, false, 78, LoopEnd::Finished, 14},
    // A unit's final end. closes the unit, and the text after it is formatted as well.
    {"UnitWithoutInitialisation", "units", "input-plain.pas", "expected-plain.pas", 2, false, 78, LoopEnd::Finished,
     11},
    // Here end. closes the initialisation's begin block like any other end.
    {"UnitWithInitialisation", "units", "input-with-begin.pas", "expected-with-begin.pas", 2, false, 78,
     LoopEnd::Finished, 11},
    {"UnitEndingInASection", "units", "input-open-section.pas", "expected-open-section.pas", 2, false, 78,
     LoopEnd::Finished, 8},
    // No implementation word, only one in a string: the end. after the program's end. stops.
    {"ProgramWithASurplusEnd", "units", "input-program-surplus.pas", "expected-program-surplus.pas", 2, false, 78,
     LoopEnd::UnbalancedEnd, 9},
    // Variant parts, nested ones and records inside them, each closed by its record's end.
    {"RecordVariantParts", "variants", "input.pas", "expected.pas", 2, false, 78, LoopEnd::Finished, 34},
};

std::string ReadHostFile(const std::string& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// A data file of the case's folder, opened through the DOS view as the programs open it.
void LoadCaseFile(const CountedString& dosPath, void (*load)(const LineSource&, WordList&), WordList& list) {
  int fd = -1;
  ASSERT_EQ(Dos().OpenRead(dosPath, fd), kDosOk) << dosPath.Str();
  TextReader file(fd, dosPath);
  load(SourceOf(file), list);
  file.Close();
}

class GoldenFileTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFileTest, OutputMatchesTheExpectedFile) {
  const GoldenCase& c = GetParam();
  const std::string folder = std::string(KOLVEX_GOLDEN_DIR) + "/" + c.folder;
  Dos().MapDriveC(KOLVEX_GOLDEN_DIR);
  const CountedString dosFolder = CountedString("C:\\") + CountedString(c.folder) + CountedString("\\");

  WordList words;
  WordList separators;
  LoadCaseFile(dosFolder + CountedString("words.txt"), LoadWordsFile, words);
  LoadCaseFile(dosFolder + CountedString("separators.txt"), LoadSeparatorsFile, separators);
  Settings settings;
  settings.tabSize = c.tabSize;
  settings.hardSpaces = c.hardSpaces;
  settings.maxLineLength = c.maxLineLength;
  Formatter formatter(settings, std::move(words), std::move(separators), {});

  int inputFd = -1;
  const CountedString inputPath = dosFolder + CountedString(c.input);
  ASSERT_EQ(Dos().OpenRead(inputPath, inputFd), kDosOk);
  char outputPath[] = "/tmp/kolvex_golden_XXXXXX";
  const int outputFd = ::mkstemp(outputPath);
  ASSERT_GE(outputFd, 0);

  LineLoopHooks hooks;
  hooks.afterLine = [&] { EXPECT_TRUE(FormatterInvariantHolds(formatter.state())); };
  uint32_t lineNumber = 0;
  LoopResult result;
  {
    TextReader input(inputFd, inputPath);
    TextWriter output(outputFd, "C:\\OUTPUT.PAS");
    result = RunLineLoop(formatter, SourceOf(input), SinkOf(output), hooks, lineNumber);
    output.Close();
  }
  const std::string written = ReadHostFile(outputPath);
  ::unlink(outputPath);

  EXPECT_EQ(result.end, c.end);
  EXPECT_EQ(result.inputLine, c.endLine);
  EXPECT_EQ(written, ReadHostFile(folder + "/" + c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex
