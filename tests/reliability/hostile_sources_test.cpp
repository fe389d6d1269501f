// Hostile sources through both programs: NUL bytes, 0x1A, CR-only, LF-only and mixed line
// ends, the bytes 0x80 to 0xFF, 10 MB without a line end, 10,000 nested begin blocks, an
// unterminated comment and string, random binary data. The interactive program runs
// in-process on the scripted console, the batch formatter as its binary; each source must
// give its defined result: a complete run or the red box that names the line, a formatted
// file or a refusal that leaves the file byte for byte as it was, and never a lost character.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "reliability_support.h"
#include "run/run_control.h"
#include "run/run_test_support.h"

namespace kolvex {
namespace {

using namespace reliability;
using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr uint32_t kNoKeyDuringRun = 100'000'000;

// How a run of the interactive program ends, as its last box shows it.
enum class End { kComplete, kLineTooLong, kUnbalancedEnd, kAny };

struct HostileCase {
  const char* name;
  std::function<std::string()> source;
  uint8_t tabSize;
  End end;
  uint32_t line;  // the input line the red box names (kLineTooLong)
  // A plain source whose formatted output must be the same, when there is one.
  std::function<std::string()> sameAs;
  int fmtExit;  // kolvexfmt -i: 0 formatted, 2 refused, -1 either
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const std::string kPlain = "program p;\r\nbegin\r\n  x:=1; if x>0 then y:=2;\r\nend.\r\n";

std::string WithLineEnds(std::string_view crLf, std::initializer_list<std::string_view> ends) {
  std::string text;
  size_t i = 0;
  for (size_t at = crLf.find("\r\n"), start = 0; at != std::string_view::npos; at = crLf.find("\r\n", start)) {
    text += crLf.substr(start, at - start);
    text += *(ends.begin() + i++ % ends.size());
    start = at + 2;
  }
  return text;
}

std::string Nested(int depth) { return Repeat("begin\r\n", depth) + Repeat("end;\r\n", depth); }

// Random bytes cut into lines of 1 to 80 bytes, with no 0x1A to end the text early.
std::string RandomLines(size_t size, uint32_t seed) {
  std::string text;
  const std::string bytes = RandomBytes(size, seed);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != 0x1A && c != '\r' && c != '\n') text += c;
    if (static_cast<uint8_t>(bytes[(i * 7919) % bytes.size()]) % 40 == 0) text += "\r\n";
  }
  return text;
}

const HostileCase kCases[] = {
    {"NulBytes", [] { return "begin\r\n  x\0y := 1; { \0 }\r\n  s := '\0';\r\nend;\r\n"s; }, 2,
     End::kComplete, 0, nullptr, 0},
    {"CtrlZInTheMiddle", [] { return kPlain.substr(0, 20) + "\x1a" + "end; end; end;\r\n"; }, 2, End::kComplete, 0,
     [] { return kPlain.substr(0, 20); }, 2},
    {"CrOnly", [] { return WithLineEnds(kPlain, {"\r"}); }, 2, End::kComplete, 0, [] { return kPlain; }, 0},
    {"LfOnly", [] { return WithLineEnds(kPlain, {"\n"}); }, 2, End::kComplete, 0, [] { return kPlain; }, 0},
    {"MixedLineEnds", [] { return WithLineEnds(kPlain, {"\n", "\r", "\r\n"}); }, 2, End::kComplete, 0,
     [] { return kPlain; }, 0},
    {"HighBytes",
     [] {
       const std::string high = EveryHighByte();
       return "{ " + high + " }\r\nbegin\r\n  s := '" + high + "';\r\n  x := " + high.substr(0, 60) + ";\r\nend;\r\n";
     },
     2, End::kComplete, 0, nullptr, 0},
    {"TenMegabytesWithoutLineEnd", [] { return std::string(kTenMegabytes, 'x'); }, 2, End::kLineTooLong, 1, nullptr, 2},
    // 126 levels of two spaces and "begin" still fit in 255 bytes, the 127th does not.
    {"TenThousandNestedBegins", [] { return Nested(kNestedBlocks); }, 2, End::kLineTooLong, 127, nullptr, 2},
    {"TenThousandNestedBeginsUnindented", [] { return Nested(kNestedBlocks); }, 0, End::kComplete, 0, nullptr, 0},
    {"UnterminatedComment", [] { return std::string("begin { never closed\r\nx := 1;\r\n(* nor this\r\nend;\r\n"); },
     2, End::kComplete, 0, nullptr, 0},
    {"UnterminatedString", [] { return std::string("begin s := 'never closed\r\nx := 1;\r\nend;\r\n"); }, 2,
     End::kComplete, 0, nullptr, 0},
    {"RandomBinary", [] { return RandomBytes(64 * 1024, 1); }, 2, End::kAny, 0, nullptr, -1},
    {"RandomBytesInShortLines", [] { return RandomLines(64 * 1024, 2); }, 2, End::kAny, 0, nullptr, -1},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

const fs::path kExample = KOLVEX_EXAMPLE_DIR;

// ---- The interactive program -------------------------------------------------------------

class InteractiveHostileTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  InteractiveHostileTest() {
    drive.Write("WORK/kolvex.cfg", "words.txt\r\nsep.txt\r\n");
    drive.Write("WORK/words.txt", ReadFile(kExample / "words.txt"));
    drive.Write("WORK/sep.txt", ReadFile(kExample / "separators.txt"));
  }

  struct Run {
    RunOutcome outcome;
    std::string box;  // what the last box showed: "complete", "line N", "unbalanced" or the screen
    std::string output;
  };

  Run RunOn(const std::string& source, uint8_t tabSize) {
    drive.Write("WORK/test.pas", source);
    std::filesystem::remove(drive.Host("WORK/out.pas"));
    ScriptedPlatform p;
    ProgramSettings s = TestSettings();
    s.formatting.tabSize = tabSize;
    AnswerDialog(p, s, true);
    Run run;
    p.IdlePolls(kNoKeyDuringRun).Then([&run] { run.box = LastBox(); }).Key(kKeyEnter);
    run.outcome = RunKolvex();
    EXPECT_EQ(p.KeysLeft(), 0u);
    run.output = drive.Read("WORK/out.pas");
    return run;
  }

  static std::string LastBox() {
    if (ScreenShows(kam("Doba zpracování:"))) return "complete";
    if (ScreenShows(kam("Někde chybí BEGIN nebo je navíc END"))) return "unbalanced";
    const std::string prefix = CountedString(kam("Řádek ")).Str();
    for (uint8_t row = 1; row <= Console::kRows; ++row) {
      const std::string text = RowText(row);
      const size_t at = text.find(prefix);
      if (at == std::string::npos) continue;
      const size_t digits = at + prefix.size();
      const size_t end = text.find_first_not_of("0123456789", digits);
      if (end > digits && text.compare(end, 9, CountedString(kam(" je delší")).Str()) == 0) {
        return "line " + text.substr(digits, end - digits);
      }
    }
    return ScreenDump();
  }

  MappedDrive drive;
};

TEST_P(InteractiveHostileTest, GivesItsDefinedEndAndLosesNothing) {
  const HostileCase& c = GetParam();
  const std::string source = c.source();
  const Run run = RunOn(source, c.tabSize);

  EXPECT_EQ(run.outcome.exitCode, 0) << run.outcome.errorReport;
  EXPECT_TRUE(run.outcome.farewell);
  EXPECT_TRUE(drive.Read("WORK/test.pas") == source) << "the input was changed";
  EXPECT_TRUE(run.output.empty() || run.output.ends_with("\r\n")) << "the output ends inside a line";
  switch (c.end) {
    case End::kComplete: EXPECT_EQ(run.box, "complete"); break;
    case End::kLineTooLong: EXPECT_EQ(run.box, "line " + std::to_string(c.line)); break;
    case End::kUnbalancedEnd: EXPECT_EQ(run.box, "unbalanced"); break;
    case End::kAny:
      EXPECT_TRUE(run.box == "complete" || run.box == "unbalanced" || run.box.starts_with("line ")) << run.box;
      break;
  }
  EXPECT_EQ(LostCharacter(source, run.output, run.box == "complete"), "");
  if (c.sameAs) {
    EXPECT_EQ(run.output, RunOn(c.sameAs(), c.tabSize).output);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, InteractiveHostileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The batch formatter ------------------------------------------------------------------

class BatchHostileTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kolvex-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directory(dir / "src");
  }
  void TearDown() override { fs::remove_all(dir); }

  // kolvexfmt -i on src/hostile.pas with the example data; its exit code, standard error in
  // dir/err.
  int FormatInPlace(uint8_t tabSize) const {
    const std::string command = "cd '" + (dir / "src").string() + "' && timeout 300 '" KOLVEXFMT_PROGRAM "' --dialect classic -i --backup" +
                                " --tab-size " + std::to_string(tabSize) + " --words '" +
                                (kExample / "words.txt").string() + "' --separators '" +
                                (kExample / "separators.txt").string() + "' hostile.pas 2>'" +
                                (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  fs::path dir;
};

TEST_P(BatchHostileTest, FormatsOrRefusesLeavingTheFileAsItWas) {
  const HostileCase& c = GetParam();
  const std::string source = c.source();
  WriteFile(dir / "src/hostile.pas", source);
  const int exit = FormatInPlace(c.tabSize);
  const std::string messages = ReadFile(dir / "err");

  ASSERT_TRUE(exit == 0 || exit == 2) << "exit " << exit << "\n" << messages;
  if (c.fmtExit >= 0) {
    EXPECT_EQ(exit, c.fmtExit) << messages;
  }
  if (exit == 2) {
    EXPECT_TRUE(ReadFile(dir / "src/hostile.pas") == source) << "a refused file was changed";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "src"), fs::directory_iterator()), 1)
        << "a backup or a temporary file was left beside a refused file";
    const std::string where = c.end == End::kLineTooLong ? "hostile.pas:" + std::to_string(c.line) + ":" : "hostile.pas:";
    EXPECT_TRUE(messages.starts_with(where)) << messages;
  } else {
    // A file that formatting leaves as it is is not touched, so it needs no backup.
    const std::string formatted = ReadFile(dir / "src/hostile.pas");
    if (formatted != source || fs::exists(dir / "src/hostile.bak")) {
      EXPECT_TRUE(ReadFile(dir / "src/hostile.bak") == source) << "the backup does not hold the source";
    }
    EXPECT_EQ(LostCharacter(source, formatted, true), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, BatchHostileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex
