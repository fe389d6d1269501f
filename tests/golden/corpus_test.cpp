// The corpus run: every .pp, .pas and .inc file of the Free Pascal run-time library sources
// (Debian's fpc-source-3.2.2) through the line loop with small lists, under two sets of
// settings. Each file must finish, or stop at an unbalanced end or at a line that 255 bytes
// cannot hold; every split must shorten the line and the state's invariant must hold after
// every line. The test prints how many files ended each way.
//
// The whole output, with the way and the line each file ended, must also be byte for byte
// what it was when the digests below were taken: the engine is tuned for speed, and no
// tuning may change a byte it writes. A change of the formatting that is meant changes the
// digests; the failing test prints the new ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/line_loop.h"
#include "platform/text_files.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultRtlDirectory = "/usr/share/fpcsrc/3.2.2/rtl";

// Under the sanitizers the run is several times slower: every third file keeps it short.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSampleEvery = 3;
#else
constexpr size_t kSampleEvery = 1;
#endif

bool IsPascalSource(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pp" || extension == ".pas" || extension == ".inc";
}

std::vector<fs::path> PascalSourcesUnder(const fs::path& directory) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file() && IsPascalSource(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<fs::path> sample;
  for (size_t i = 0; i < files.size(); i += kSampleEvery) sample.push_back(files[i]);
  return sample;
}

std::string ReadHostFile(const fs::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

WordList CorpusWords() {
  WordList words;
  for (const char* word : {"WriteLn", "ReadLn", "Integer", "LongInt", "Boolean", "SizeOf", "Pointer",
                           "Exit", "Inc", "Dec", "Result", "True", "False", "nil", "String"}) {
    AddWord(words, word);
  }
  return words;
}

WordList CorpusSeparators() {
  WordList separators;
  for (const char* symbol : {" := ", " + ", " - ", " = ", ", ", " <> ", " <= ", " >= ", "; "}) {
    AddWord(separators, symbol);
  }
  return separators;
}

// FNV-1a, 64 bits: enough to tell two outputs of megabytes apart.
struct Digest {
  uint64_t value = 0xCBF29CE484222325u;
  void Add(std::string_view bytes) {
    for (const char c : bytes) value = (value ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
  }
};

struct Tally {
  Digest digest;
  int finished = 0;
  int unbalancedEnd = 0;
  int lineTooLong = 0;
  int faults = 0;  // files with a split that did not shorten or a broken invariant
};

// One file as one run: a fresh formatter with its own copy of the lists.
LoopResult FormatCorpusFile(const fs::path& path, const Settings& settings, int outputFd, bool& faulty) {
  Formatter formatter(settings, CorpusWords(), CorpusSeparators(), {});
  LineLoopHooks hooks;
  hooks.lineSplit = [&](const CountedString& whole, const CountedString& piece, const CountedString& rest) {
    if (rest.Length() < whole.Length() && piece.Length() <= settings.maxLineLength + 1) return;
    if (!faulty) ADD_FAILURE() << path << ": a split did not shorten the line: " << whole.Str();
    faulty = true;
  };
  uint32_t lineNumber = 0;
  hooks.afterLine = [&] {
    if (FormatterInvariantHolds(formatter.state()) || faulty) return;
    ADD_FAILURE() << path << ": the invariant is broken after pass " << lineNumber;
    faulty = true;
  };
  TextReader input = TextReader::FromBytes(ReadHostFile(path));
  TextWriter output(::dup(outputFd), "NUL");
  const LoopResult result = RunLineLoop(formatter, SourceOf(input), SinkOf(output), hooks, lineNumber);
  output.Close();
  return result;
}

// What the file descriptor's file holds, from its start; the file is emptied for the next.
std::string TakeOutput(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  EXPECT_EQ(::ftruncate(fd, 0), 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  return bytes;
}

Tally FormatCorpus(const std::vector<fs::path>& files, const Settings& settings) {
  char name[] = "/tmp/kolvex-corpus-XXXXXX";
  const int outputFd = ::mkstemp(name);
  EXPECT_GE(outputFd, 0);
  ::unlink(name);
  Tally tally;
  for (const fs::path& path : files) {
    bool faulty = false;
    const LoopResult result = FormatCorpusFile(path, settings, outputFd, faulty);
    switch (result.end) {
      case LoopEnd::Finished: ++tally.finished; break;
      case LoopEnd::UnbalancedEnd: ++tally.unbalancedEnd; break;
      case LoopEnd::LineTooLong: ++tally.lineTooLong; break;
      case LoopEnd::Quit: ADD_FAILURE() << path << ": the run was ended as if by the user"; break;
    }
    tally.faults += faulty;
    tally.digest.Add(TakeOutput(outputFd));
    tally.digest.Add(std::to_string(static_cast<int>(result.end)) + ":" + std::to_string(result.inputLine) + "\n");
  }
  ::close(outputFd);
  return tally;
}

class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* configured = std::getenv("KOLVEX_FPC_RTL");
    directory_ = configured ? configured : kDefaultRtlDirectory;
    if (!fs::is_directory(directory_)) {
      GTEST_SKIP() << "no Free Pascal run-time library sources at " << directory_
                   << " (install Debian's fpc-source-3.2.2, or set KOLVEX_FPC_RTL)";
    }
    files_ = PascalSourcesUnder(directory_);
    ASSERT_FALSE(files_.empty()) << "no .pp, .pas or .inc file under " << directory_;
  }

  void RunAndReport(const char* label, const Settings& settings, uint64_t expectedDigest) {
    const Tally tally = FormatCorpus(files_, settings);
    std::cout << "[ corpus   ] " << label << ": " << files_.size() << " files (every " << kSampleEvery
              << "), " << tally.finished << " finished, " << tally.unbalancedEnd << " stopped at an unbalanced end, "
              << tally.lineTooLong << " stopped at a line over 255 bytes\n";
    EXPECT_EQ(tally.finished + tally.unbalancedEnd + tally.lineTooLong, static_cast<int>(files_.size()));
    EXPECT_EQ(tally.faults, 0);
    // Include files hold statements without a unit's final end: most of them finish.
    EXPECT_GT(tally.finished, 0);
    // Only the whole corpus of the package as Debian ships it has the digest.
    if (kSampleEvery == 1 && directory_ == kDefaultRtlDirectory) {
      EXPECT_EQ(tally.digest.value, expectedDigest) << std::hex << "the output's digest is 0x" << tally.digest.value;
    }
  }

  fs::path directory_;
  std::vector<fs::path> files_;
};

TEST_F(CorpusTest, DefaultSettingsSoftSpacing) {
  RunAndReport("tab 2, 78 columns, soft spacing", Settings{}, 0xD7E8EA8B1B97C607u);
}

TEST_F(CorpusTest, NarrowLinesDeepIndentHardSpacing) {
  Settings settings;
  settings.tabSize = 5;
  settings.maxLineLength = 60;
  settings.hardSpaces = true;
  RunAndReport("tab 5, 60 columns, hard spacing", settings, 0x2895D24FAF08FC41u);
}

}  // namespace
}  // namespace kolvex
