// Tests of the text files: the line-end rule (CR, CR LF, lone LF, 0x1A), 255-byte lines
// with the rest consumed, buffer boundaries, writing in whole lines, and every failure of a
// read, write or close raising its run-time error, also when the fault switch makes it fail.
#include "platform/text_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exit.h"
#include "platform/file_faults.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

struct LineRead {
  std::string text;
  bool tooLong = false;
  friend bool operator==(const LineRead&, const LineRead&) = default;
};

void PrintTo(const LineRead& line, std::ostream* out) {
  *out << ::testing::PrintToString(line.text) << (line.tooLong ? " (too long)" : "");
}

// Every line of a reader, as the line loop takes them: until AtEnd.
std::vector<LineRead> AllLines(TextReader& reader) {
  std::vector<LineRead> lines;
  while (!reader.AtEnd()) {
    const std::string_view text = reader.NextLine();
    lines.push_back({std::string(text), reader.LastLineTooLong()});
  }
  return lines;
}

TEST(TextReader, LineEndRule) {
  const std::string a300(300, 'a');
  const std::string a255(255, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<LineRead> lines;
    std::string firstLineEnd;
  };
  const Case cases[] = {
      {"CR", "one\rtwo\r", {{"one"}, {"two"}}, "\r"},
      {"CR LF", "one\r\ntwo\r\n", {{"one"}, {"two"}}, "\r\n"},
      {"lone LF", "one\ntwo\n", {{"one"}, {"two"}}, "\n"},
      {"mixed", "one\ntwo\r\nthree\rfour", {{"one"}, {"two"}, {"three"}, {"four"}}, "\n"},
      {"CR CR LF is a line end and an empty line", "one\r\r\ntwo", {{"one"}, {""}, {"two"}}, "\r"},
      {"LF CR is two line ends", "one\n\rtwo", {{"one"}, {""}, {"two"}}, "\n"},
      {"empty lines", "\r\n\r\nx\r\n\r\n", {{""}, {""}, {"x"}, {""}}, "\r\n"},
      {"last line without line end", "one\r\ntwo", {{"one"}, {"two"}}, "\r\n"},
      {"0x1A in the middle", "one\r\ntw\x1Ao\r\nthree\r\n", {{"one"}, {"tw"}}, "\r\n"},
      {"0x1A after a line end", "one\r\n\x1Atwo\r\n", {{"one"}}, "\r\n"},
      {"0x1A at the end", "one\r\ntwo\x1A", {{"one"}, {"two"}}, "\r\n"},
      {"0x1A first", "\x1Aone\r\n", {}, ""},
      {"empty file", "", {}, ""},
      {"NUL and high bytes are ordinary", std::string("a\0b\xFF\r\n", 6), {{std::string("a\0b\xFF", 4)}}, "\r\n"},
      {"300-byte line, then the next", a300 + "\r\nnext\r\n", {{a255, true}, {"next"}}, "\r\n"},
      {"255 bytes exactly", a255 + "\r\n", {{a255}}, "\r\n"},
      {"too long and ending at 0x1A", a300 + "\x1A" "after", {{a255, true}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader = TextReader::FromBytes(c.bytes);
    EXPECT_EQ(AllLines(reader), c.lines);
    EXPECT_EQ(reader.FirstLineEnd(), c.firstLineEnd);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.NextLine(), "");  // past the end: empty, and still at the end
    EXPECT_FALSE(reader.LastLineTooLong());
  }
}

// Lines of every length around the reader's steps of sixteen and eight bytes, made of bytes
// that differ from a CR, LF or 0x1A by one bit, each ended by each kind of line end and by
// a 0x1A.
TEST(TextReader, StopsAtEveryPositionAmongNearMisses) {
  const std::string nearMisses = "\x0C\x0E\x8D\x8A\x1B\x9A\x0B\x18\x2D";
  for (size_t length = 0; length <= 40; ++length) {
    std::string line;
    for (size_t i = 0; i < length; ++i) line += nearMisses[i % nearMisses.size()];
    for (const std::string lineEnd : {"\r", "\n", "\r\n"}) {
      SCOPED_TRACE("length " + std::to_string(length) + ", line end " + ::testing::PrintToString(lineEnd));
      TextReader reader = TextReader::FromBytes(line + lineEnd + line + "x\x1A" + line);
      EXPECT_EQ(AllLines(reader), (std::vector<LineRead>{{line}, {line + "x"}}));
    }
  }
}

// A host directory of its own for each test, removed afterwards.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kolvex-text-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    DisarmFileFaults();
    fs::remove_all(directory_);
  }

  std::string PathOf(const char* name) const { return (directory_ / name).string(); }
  void Put(const char* name, const std::string& content) const {
    std::ofstream(PathOf(name), std::ios::binary) << content;
  }
  std::string Get(const char* name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  TextReader Reader(const char* name) const {
    const int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return TextReader(fd, "C:\\IN.PAS");
  }
  TextWriter Writer(const char* name, std::string_view lineEnd = "\r\n") const {
    const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    EXPECT_GE(fd, 0);
    return TextWriter(fd, "C:\\OUT.PAS", lineEnd);
  }

  fs::path directory_;
};

// The code of the run-time error that an action raises; 0 when it raises none.
template <typename Action>
int RunTimeErrorOf(Action action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.code;
  }
  return 0;
}

TEST_F(TextFileTest, LineEndsAndLongLinesAcrossBufferBoundaries) {
  // The CR of the first line is the buffer's last byte and its LF the next buffer's first;
  // the second line runs over two buffers and stops at a 0x1A.
  const size_t size = TextReader::kBufferSize;
  const std::string first(size - 1, 'a');
  const std::string second(size + 10, 'b');
  Put("in.pas", first + "\r\n" + second + "\x1A" "after\r\n");
  TextReader reader = Reader("in.pas");
  EXPECT_EQ(AllLines(reader), (std::vector<LineRead>{{std::string(255, 'a'), true}, {std::string(255, 'b'), true}}));
  EXPECT_EQ(reader.FirstLineEnd(), "\r\n");
  reader.Close();
}

// A line is given where it lies in the buffer when it can be: a short line whose end falls
// on each position around the end of the first buffer reads as it does from memory, where
// there is no second buffer to refill over it.
TEST_F(TextFileTest, ALineEndingAtTheEndOfTheBufferReadsAsFromMemory) {
  const size_t size = TextReader::kBufferSize;
  for (const std::string lineEnd : {"\r", "\n", "\r\n", "\x1A"}) {
    for (size_t shift = 0; shift < 6; ++shift) {
      SCOPED_TRACE("line end " + ::testing::PrintToString(lineEnd) + ", shift " + std::to_string(shift));
      // Lines of 99 bytes and CR LF up to a few bytes before the end of the first buffer.
      std::string bytes;
      while (bytes.size() + 101 < size - 8) bytes += std::string(99, 'f') + "\r\n";
      bytes += std::string(size - 8 - bytes.size() + shift, 'g') + "\r\n";
      bytes += "short" + lineEnd;
      while (bytes.size() < 2 * size) bytes += std::string(200, 'n') + "\r\n";  // a refill overwrites all
      Put("in.pas", bytes);
      TextReader file = Reader("in.pas");
      TextReader memory = TextReader::FromView(bytes);
      const std::vector<LineRead> lines = AllLines(memory);
      EXPECT_EQ(AllLines(file), lines);
      EXPECT_EQ(lines.back().text, lineEnd == "\x1A" ? "short" : std::string(200, 'n'));
      file.Close();
    }
  }
}

TEST_F(TextFileTest, ManyLinesReadBackAsWritten) {
  std::vector<LineRead> lines;
  {
    TextWriter writer = Writer("out.pas");
    for (int i = 0; i < 20000; ++i) {
      lines.push_back({"line " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), ' ')});
      writer.WriteLine(lines.back().text);
    }
    writer.Close();
  }
  TextReader reader = Reader("out.pas");
  EXPECT_EQ(AllLines(reader), lines);
  reader.Close();
  EXPECT_GT(fs::file_size(PathOf("out.pas")), 2 * TextWriter::kBufferSize);
}

TEST_F(TextFileTest, WriterEndsEachLineAsToldAndFlushes) {
  TextWriter crlf = Writer("crlf.pas");
  crlf.WriteLine("begin");
  crlf.WriteLine("");
  crlf.WriteLine("end.");
  crlf.Flush();
  EXPECT_EQ(Get("crlf.pas"), "begin\r\n\r\nend.\r\n");
  crlf.Close();
  TextWriter lf = Writer("lf.pas", "\n");
  lf.WriteLine("begin");
  lf.Close();
  EXPECT_EQ(Get("lf.pas"), "begin\n");

  std::string memory = "kept ";
  TextWriter inMemory(memory, "\r");
  inMemory.WriteLine("begin");
  inMemory.WriteLine("end.");
  inMemory.Close();
  EXPECT_EQ(memory, "kept begin\rend.\r");
  EXPECT_EQ(RunTimeErrorOf([&] { inMemory.WriteLine("x"); }), kFileNotOpen);
}

TEST_F(TextFileTest, TheDestructorWritesOutWhatIsBuffered) {
  {
    TextWriter writer = Writer("out.pas");
    writer.WriteLine("kept");
    TextWriter moved = std::move(writer);
    moved.WriteLine("too");
  }
  EXPECT_EQ(Get("out.pas"), "kept\r\ntoo\r\n");
}

TEST_F(TextFileTest, AFileUsedAfterItsCloseRaisesFileNotOpen) {
  Put("in.pas", "x\r\n");
  TextReader reader = Reader("in.pas");
  reader.Close();
  reader.Close();  // a second Close does nothing
  EXPECT_EQ(RunTimeErrorOf([&] { reader.NextLine(); }), kFileNotOpen);
  EXPECT_EQ(RunTimeErrorOf([&] { reader.AtEnd(); }), kFileNotOpen);
  TextWriter writer = Writer("out.pas");
  writer.Close();
  EXPECT_EQ(RunTimeErrorOf([&] { writer.WriteLine("x"); }), kFileNotOpen);
}

TEST_F(TextFileTest, AFullDiskRaisesDiskWriteErrorOnCloseWithTheFileNamed) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  TextWriter writer(fd, "C:\\WORK\\test.pas");
  writer.WriteLine("program test;");
  try {
    writer.Close();
    FAIL() << "closing on a full disk raised nothing";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, kDiskWriteError);
    EXPECT_NE(error.message.find("C:\\WORK\\test.pas"), std::string::npos) << error.message;
  }
}

// The run-time error of flushing writer while the host takes only the first 1000 bytes of
// a file and refuses the rest.
int FlushWithinAThousandBytes(TextWriter& writer) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit saved{};
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 1000;
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int code = RunTimeErrorOf([&] { writer.Flush(); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  return code;
}

TEST_F(TextFileTest, AWriteThatBreaksOffInsideALineLeavesOnlyWholeLines) {
  // Ten lines of 99 bytes are whole within the 1000 bytes, the eleventh only begun.
  TextWriter writer = Writer("out.pas");
  const std::string line(97, 'x');
  for (int i = 0; i < 20; ++i) writer.WriteLine(line);
  EXPECT_EQ(FlushWithinAThousandBytes(writer), kDiskWriteError);
  EXPECT_EQ(Get("out.pas").size(), 990u);
  // A spent writer raises again rather than write after the gap.
  EXPECT_EQ(RunTimeErrorOf([&] { writer.WriteLine(line); }), kDiskWriteError);
}

// A run of LF lines written at once is cut back to its whole lines the same way.
TEST_F(TextFileTest, AWriteThatBreaksOffInsideARunOfLinesLeavesOnlyWholeLines) {
  TextWriter writer = Writer("out.pas", "\n");
  writer.WriteLine("first");
  std::string run;
  for (int i = 0; i < 20; ++i) run += std::string(97, 'x') + "\n";
  writer.WriteLfLines(run);
  EXPECT_EQ(FlushWithinAThousandBytes(writer), kDiskWriteError);
  EXPECT_EQ(Get("out.pas"), "first\n" + run.substr(0, 10 * 98));
}

// Lines of every length, a line longer than the buffer among them, written in runs of LF
// lines and one by one: the same file, and the same writes, so that a write that fails
// leaves the same whole lines either way.
TEST_F(TextFileTest, RunsOfLinesAreWrittenAsTheirLinesOneByOne) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < 6000; ++i) lines.push_back(std::string(i * 7919 % 131, static_cast<char>('a' + i % 26)));
  lines[3000] = std::string(TextWriter::kBufferSize + 5, 'L');
  for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
    for (uint32_t failing = 0; failing < 6; ++failing) {
      SCOPED_TRACE("line end " + ::testing::PrintToString(lineEnd) + ", write " + std::to_string(failing) + " fails");
      std::string files[2];
      std::string memory[2];
      for (int inRuns = 0; inRuns < 2; ++inRuns) {
        if (failing != 0) ArmFileFault({FileOperation::kWrite, failing, ENOSPC});
        TextWriter writer = Writer("out.pas", lineEnd);
        TextWriter inMemory(memory[inRuns], lineEnd);
        std::string run;
        int code = 0;
        for (size_t i = 0; i < lines.size() && code == 0; ++i) {
          if (inRuns == 0) {
            code = RunTimeErrorOf([&] { writer.WriteLine(lines[i]); });
            inMemory.WriteLine(lines[i]);
            continue;
          }
          run += lines[i] + "\n";
          if (i % 37 != 0 && i + 1 != lines.size()) continue;
          code = RunTimeErrorOf([&] { writer.WriteLfLines(run); });
          inMemory.WriteLfLines(run);
          run.clear();
        }
        if (code == 0) code = RunTimeErrorOf([&] { writer.Close(); });
        EXPECT_EQ(code, failing == 0 ? 0 : kDiskWriteError);
        DisarmFileFaults();
        files[inRuns] = Get("out.pas");
      }
      EXPECT_TRUE(files[0] == files[1]) << files[0].size() << " bytes one by one, " << files[1].size() << " in runs";
      if (failing == 0) {
        EXPECT_TRUE(memory[0] == memory[1] && memory[0] == files[0]);
      }
    }
  }
}

TEST_F(TextFileTest, InjectedFaultsRaiseTheRunTimeErrorOfTheirOperation) {
  const std::string big(TextReader::kBufferSize, 'a');
  Put("in.pas", "one\r\n" + big + "\r\n");
  {
    // The second read of the input fails: the first buffer's lines were read.
    ArmFileFault({FileOperation::kRead, 2, EIO});
    TextReader reader = Reader("in.pas");
    EXPECT_EQ(reader.NextLine(), "one");
    EXPECT_EQ(RunTimeErrorOf([&] { AllLines(reader); }), kDiskReadError);
    EXPECT_TRUE(FileFaultStruck());
  }
  {
    ArmFileFault({FileOperation::kClose, 1, EIO});
    TextReader reader = Reader("in.pas");
    EXPECT_EQ(RunTimeErrorOf([&] { reader.Close(); }), kDiskReadError);
  }
  {
    ArmFileFault({FileOperation::kClose, 1, EIO});
    TextWriter writer = Writer("out.pas");
    writer.WriteLine("one");
    EXPECT_EQ(RunTimeErrorOf([&] { writer.Close(); }), kDiskWriteError);
    EXPECT_EQ(Get("out.pas"), "one\r\n");  // written out before the close failed
  }
}

TEST_F(TextFileTest, AFailedWriteKeepsTheWholeLinesThatReachedTheDisk) {
  ArmFileFault({FileOperation::kWrite, 2, ENOSPC});
  TextWriter writer = Writer("out.pas");
  std::string expected;
  int code = 0;
  for (int i = 0; code == 0 && i < 100000; ++i) {
    const std::string line = "line " + std::to_string(i);
    code = RunTimeErrorOf([&] { writer.WriteLine(line); });
    if (code == 0 && !FileFaultStruck()) expected += line + "\r\n";
  }
  EXPECT_EQ(code, kDiskWriteError);
  const std::string written = Get("out.pas");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
  EXPECT_EQ(CountedFileOperations(), 2u);
}

}  // namespace
}  // namespace kolvex
