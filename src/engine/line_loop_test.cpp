// Tests of the line loop: reading by the line-end rule, pushed-back text, splitting, the
// stops at an unbalanced end and at a line that 255 bytes cannot hold, and the hooks.
#include "engine/line_loop.h"
#include "platform/text_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kolvex {
namespace {

struct LoopRun {
  LoopResult result;
  std::string output;                // the bytes that reached the output file
  std::vector<std::string> written;  // what lineWritten saw, in order
  uint32_t lineNumber = 0;
  int passesEnded = 0;               // afterLine calls
  int reports = 0;                   // reportUnbalancedEnd calls
};

// Runs the loop on input bytes into a temporary output file, checking the formatter's
// invariant after every line and that every split shortens the line.
LoopRun RunLoop(const std::string& input, Settings settings = {}, WordList separators = {}) {
  LoopRun run;
  char path[] = "/tmp/kolvex_loop_XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  EngineCallbacks callbacks;
  callbacks.reportUnbalancedEnd = [&] { ++run.reports; };
  Formatter formatter(settings, {}, std::move(separators), callbacks);
  LineLoopHooks hooks;
  hooks.lineWritten = [&](const CountedString& line) { run.written.push_back(line.Str()); };
  hooks.afterLine = [&] {
    ++run.passesEnded;
    EXPECT_TRUE(FormatterInvariantHolds(formatter.state())) << "after pass " << run.lineNumber;
  };
  hooks.lineSplit = [&](const CountedString& whole, const CountedString& piece, const CountedString& rest) {
    EXPECT_LT(rest.Length(), whole.Length()) << whole.Str();
    EXPECT_LE(piece.Length(), settings.maxLineLength + 1) << whole.Str();
  };
  {
    TextReader reader = TextReader::FromBytes(input);
    TextWriter writer(fd, "C:\\OUT.PAS");
    run.result = RunLineLoop(formatter, SourceOf(reader), SinkOf(writer), hooks, run.lineNumber);
    writer.Close();
  }
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  run.output = bytes.str();
  ::unlink(path);
  return run;
}

std::string Rep(int n, char c) { return std::string(n, c); }

struct FinishedCase {
  const char* name;
  std::string input;
  std::string output;
  uint32_t passes;     // lineNumber at the end
  uint32_t linesRead;  // the input lines that the loop read
};

void PrintTo(const FinishedCase& c, std::ostream* os) { *os << c.name; }

class FinishedLoopTest : public ::testing::TestWithParam<FinishedCase> {};

TEST_P(FinishedLoopTest, WritesEveryLineWithCrLf) {
  const FinishedCase& c = GetParam();
  const LoopRun run = RunLoop(c.input);
  EXPECT_EQ(run.result.end, LoopEnd::Finished);
  EXPECT_EQ(run.result.inputLine, c.linesRead);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.lineNumber, c.passes);
  EXPECT_EQ(run.passesEnded, static_cast<int>(c.passes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishedLoopTest,
    ::testing::Values(
        FinishedCase{"EmptyInput", "", "", 0, 0},
        FinishedCase{"LastLineWithoutLineEnd", "x := 1\r\ny := 2", "x := 1\r\ny := 2\r\n", 2, 2},
        FinishedCase{"EveryLineEnd", "a\rb\nc\r\n\r\nd\n", "a\r\nb\r\nc\r\n\r\nd\r\n", 5, 5},
        FinishedCase{"NothingAfterCtrlZ", "a\r\nb\x1A" "c\r\nd\r\n", "a\r\nb\r\n", 2, 2},
        // The second statement comes back as pushed-back text after the input has ended.
        FinishedCase{"PendingTextAfterTheLastLine", "x := 1; y := 2;", "x := 1;\r\ny := 2;\r\n", 2, 1},
        // 255 bytes are read whole and cut into pieces of at most 78.
        FinishedCase{"LineOf255Bytes", Rep(255, 'q') + "\r\n",
                     Rep(78, 'q') + "\r\n" + Rep(78, 'q') + "\r\n" + Rep(78, 'q') + "\r\n" + Rep(21, 'q') + "\r\n",
                     1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineLoopTest, LineOfMaxLineLengthStaysWholeOneMoreIsSplit) {
  Settings settings;
  settings.maxLineLength = 60;
  const LoopRun exact = RunLoop(Rep(60, 'a') + "\r\n", settings);
  EXPECT_EQ(exact.written, std::vector<std::string>{Rep(60, 'a')});
  const LoopRun longer = RunLoop(Rep(61, 'a') + "\r\n", settings);
  EXPECT_EQ(longer.written, (std::vector<std::string>{Rep(60, 'a'), "a"}));
  EXPECT_EQ(longer.output, Rep(60, 'a') + "\r\na\r\n");
  EXPECT_EQ(longer.passesEnded, 1);
}

// Source text is never cut: the loop stops at the line, with the lines before it written.
TEST(LineLoopTest, InputLineLongerThan255BytesStopsBeforeIt) {
  const LoopRun run = RunLoop("a\r\n" + Rep(300, 'b') + "\r\nc\r\n");
  EXPECT_EQ(run.result.end, LoopEnd::LineTooLong);
  EXPECT_EQ(run.result.inputLine, 2u);
  EXPECT_EQ(run.output, "a\r\n");

  const LoopRun oneTooMany = RunLoop(Rep(256, 'b'));
  EXPECT_EQ(oneTooMany.result.end, LoopEnd::LineTooLong);
  EXPECT_EQ(oneTooMany.result.inputLine, 1u);
  EXPECT_EQ(oneTooMany.output, "");
}

TEST(LineLoopTest, FormattedLineThatOutgrows255BytesStopsBeforeIt) {
  WordList separators;
  AddWord(separators, " := ");
  std::string growing = "x";
  while (growing.size() < 250) growing += ":=x";
  const LoopRun run = RunLoop("a\r\n" + growing + "\r\nb\r\n", Settings{}, std::move(separators));
  EXPECT_EQ(run.result.end, LoopEnd::LineTooLong);
  EXPECT_EQ(run.result.inputLine, 2u);
  EXPECT_EQ(run.output, "a\r\n");
}

TEST(LineLoopTest, UnbalancedEndStopsWithTheLinesBeforeItWritten) {
  const LoopRun run = RunLoop("begin\r\nx;\r\nend;\r\nend;\r\ny;\r\n");
  EXPECT_EQ(run.result.end, LoopEnd::UnbalancedEnd);
  EXPECT_EQ(run.result.inputLine, 4u);
  EXPECT_EQ(run.reports, 1);
  EXPECT_EQ(run.output, "begin\r\n  x;\r\nend;\r\n");
}

// The second end comes back as pushed-back text: it is reported as the line it came from.
TEST(LineLoopTest, UnbalancedEndInPushedBackTextNamesItsInputLine) {
  const LoopRun run = RunLoop("begin\r\nend; end;\r\nx;\r\n");
  EXPECT_EQ(run.result.end, LoopEnd::UnbalancedEnd);
  EXPECT_EQ(run.result.inputLine, 2u);
  EXPECT_EQ(run.reports, 1);
  EXPECT_EQ(run.output, "begin\r\nend;\r\n");
  EXPECT_EQ(run.lineNumber, 3u);
}

// A source of whole lines, as an engine without a line limit reads them: the loop takes a
// line of 255 bytes and refuses a longer one, which such a source gives uncut.
TEST(LineLoopTest, ASourceOfWholeLinesIsHeldToTheLimitOf255Bytes) {
  const std::vector<std::string> lines = {Rep(255, 'a'), "x; y;", Rep(256, 'b'), "end"};
  std::size_t next = 0;
  const LineSource source{[&] { return next == lines.size(); }, [&] { return SourceLine{lines[next++]}; }};
  std::vector<std::string> written;
  const LineSink sink{[&](std::string_view line) { written.emplace_back(line); }};
  Settings settings;
  settings.maxLineLength = 255;
  Formatter formatter(settings, {}, {}, {});
  uint32_t lineNumber = 0;
  const LoopResult result = RunLineLoop(formatter, source, sink, {}, lineNumber);
  EXPECT_EQ(result.end, LoopEnd::LineTooLong);
  EXPECT_EQ(result.inputLine, 3u);
  EXPECT_EQ(written, (std::vector<std::string>{Rep(255, 'a'), "x;", "y;"}));
  EXPECT_EQ(lineNumber, 4u);
}

TEST(LineLoopTest, WriterLineEndIsUsed) {
  char path[] = "/tmp/kolvex_loop_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  Formatter formatter(Settings{}, {}, {}, {});
  uint32_t lineNumber = 0;
  {
    TextReader reader = TextReader::FromBytes("a\r\nb\r\n");
    TextWriter writer(fd, "C:\\OUT.PAS", "\n");
    RunLineLoop(formatter, SourceOf(reader), SinkOf(writer), {}, lineNumber);
    writer.Close();
  }
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  ::unlink(path);
  EXPECT_EQ(bytes.str(), "a\nb\n");
}

}  // namespace
}  // namespace kolvex
