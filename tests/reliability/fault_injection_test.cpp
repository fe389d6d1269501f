// Every fatal file operation of a run made to fail in turn, through the file view's fault
// switch, on whole runs of the program on the scripted console: opening the input, creating
// the output, each read, each write, each close and the rename to the backup. Each run must
// end with the run-time error of the operation as its exit code (a data file that cannot be
// opened is the red message and a regular end), and must keep the guarantees a user relies
// on: the input file is never lost or changed, a backup holds the input whole, and the
// output holds only whole lines, the first ones of the formatted text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/file_faults.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "run/run_test_support.h"

namespace kolvex {
namespace {

constexpr uint32_t kNoKeyDuringRun = 10'000'000;

// A source whose input takes several reads of the 64 KB buffer and whose output several
// writes, with blocks, comments, strings, words to respell and lines to split.
std::string LongSource() {
  std::string text = "program Faults;\r\nvar i: integer;\r\nbegin\r\n";
  for (int i = 0; i < 1800; ++i) {
    const std::string n = std::to_string(i);
    text += "if i > " + n + " then begin WRITELN('line " + n + "'); i := i + 1; end; { comment " + n + " }\r\n";
    if (i % 100 == 0) text += "  s := '" + std::string(90, 'a' + i % 26) + "' + s; x := 1 + 2 + 3 + 4 + 5;\r\n";
  }
  return text + "end.\r\n";
}

enum class Target { kSeparateOutput, kInPlace };

struct Walk {
  const char* name;
  FileOperation operation;
  int hostError;
};

// The kinds of fatal operation, each with the failures a disk or a file system gives.
const Walk kWalks[] = {
    {"OpenForReadingDenied", FileOperation::kOpenRead, EACCES},
    {"OpenForReadingTooManyFiles", FileOperation::kOpenRead, EMFILE},
    {"CreateDenied", FileOperation::kCreate, EACCES},
    {"CreateOnAFullDisk", FileOperation::kCreate, ENOSPC},
    {"ReadError", FileOperation::kRead, EIO},
    {"WriteOnAFullDisk", FileOperation::kWrite, ENOSPC},
    {"WriteError", FileOperation::kWrite, EIO},
    {"CloseError", FileOperation::kClose, EIO},
    {"RenameDenied", FileOperation::kRename, EACCES},
    {"RenameAcrossDevices", FileOperation::kRename, EXDEV},
};

class FaultInjectionTest : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    drive.Write("WORK/kolvex.cfg", "words.txt\r\nsep.txt\r\n");
    drive.Write("WORK/words.txt", "WriteLn\r\nInteger\r\nProgram\r\n");
    drive.Write("WORK/sep.txt", "_:=_\r\n_+_\r\n_>_\r\n");
  }
  ~FaultInjectionTest() override { DisarmFileFaults(); }

  bool InPlace() const { return GetParam() == Target::kInPlace; }
  std::string OutputFile() const { return InPlace() ? "WORK/test.pas" : "WORK/out.pas"; }

  // One whole run with the fault armed once the start-up dialog is answered, so that only
  // the run's own file operations are counted: loading the data files, the backup, the
  // input and output and their closing.
  // atConfirmation runs there too, after the test's own files are written.
  RunOutcome RunWithFault(const FileFault& fault, std::function<void()> atConfirmation = nullptr) {
    drive.Write("WORK/test.pas", source);
    std::filesystem::remove(drive.Host("WORK/out.pas"));
    std::filesystem::remove(drive.Host("WORK/test.bak"));
    ScriptedPlatform p;
    ProgramSettings s = TestSettings();
    if (InPlace()) s.outputPath = s.inputPath;
    p.Key(kKeyEnter);  // the title screen
    TypePath(p, s.inputPath);
    TypePath(p, s.outputPath);
    p.Key(kKeyEnter);  // the data files of the configuration file
    AnswerOptions(p, s.formatting);
    p.Then([fault, atConfirmation] {
      ArmFileFault(fault);
      if (atConfirmation) atConfirmation();
    });
    p.Key(kKeyEnter);  // "Je všechno OK?" "Ano"
    p.IdlePolls(kNoKeyDuringRun).Key(kKeyEnter);  // the completion box or a red one
    const RunOutcome outcome = RunKolvex();
    struck = FileFaultStruck();
    counted = CountedFileOperations();
    DisarmFileFaults();
    return outcome;
  }

  // What the user relies on after any end of a run, as the first guarantee broken, or
  // empty when every one held.
  std::string Loss() const {
    if (InPlace()) {
      if (!drive.Exists("WORK/test.bak")) {
        return drive.Read("WORK/test.pas") == source ? "" : "the input was changed before its backup was made";
      }
      if (drive.Read("WORK/test.bak") != source) return "the backup does not hold the input whole";
    } else {
      if (drive.Read("WORK/test.pas") != source) return "the input was changed";
      if (drive.Exists("WORK/test.bak")) return "a backup was made of an input that is not replaced";
    }
    const std::string output = drive.Exists(OutputFile()) ? drive.Read(OutputFile()) : "";
    if (!output.empty() && !output.ends_with("\r\n")) return "the output ends inside a line";
    if (!formatted.starts_with(output)) return "the output is not the first lines of the formatted text";
    return "";
  }

  MappedDrive drive;
  const std::string source = LongSource();
  std::string formatted;  // the output of the run without a fault
  bool struck = false;
  uint32_t counted = 0;
};

// The exit code a fault must give: the n-th of the count operations of its kind in a run.
int ExpectedExitCode(const Walk& walk, uint32_t n, uint32_t count) {
  switch (walk.operation) {
    case FileOperation::kOpenRead:
      // The words file, the separators file (the red message, a regular end), then the input.
      return n < count ? 0 : DosErrorFromErrno(walk.hostError);
    case FileOperation::kRead:
      return kDiskReadError;
    case FileOperation::kWrite:
      return kDiskWriteError;
    case FileOperation::kClose:
      // The two data files and the input are read, the output is written (closed last).
      return n < count ? kDiskReadError : kDiskWriteError;
    default:  // create, rename
      return DosErrorFromErrno(walk.hostError);
  }
}

TEST_P(FaultInjectionTest, EveryFatalOperationEndsTheRunWithItsErrorAndLosesNothing) {
  const RunOutcome clean = RunWithFault({FileOperation::kAny, 0, 0});
  ASSERT_EQ(clean.exitCode, 0) << clean.errorReport;
  formatted = drive.Read(OutputFile());
  ASSERT_GT(formatted.size(), 2 * TextWriter::kBufferSize) << "the output must take several writes";
  ASSERT_EQ(Loss(), "");

  uint32_t injected = 0;
  uint32_t survived = 0;
  std::map<FileOperation, uint32_t> counts;  // how many operations of each kind a run makes
  for (const Walk& walk : kWalks) {
    if (!counts.contains(walk.operation)) {
      RunWithFault({walk.operation, 0, 0});
      counts[walk.operation] = counted;
    }
    const uint32_t count = counts[walk.operation];
    if (walk.operation == FileOperation::kRename) {
      EXPECT_EQ(count, InPlace() ? 1u : 0u) << "only the backup renames";
    } else {
      EXPECT_GT(count, 0u) << walk.name;
    }
    for (uint32_t n = 1; n <= count; ++n) {
      const std::string fault = std::string(walk.name) + ", operation " + std::to_string(n) + " of " +
                                std::to_string(count);
      const RunOutcome outcome = RunWithFault({walk.operation, n, walk.hostError});
      ASSERT_TRUE(struck) << fault;
      ++injected;
      const int expected = ExpectedExitCode(walk, n, count);
      const std::string loss = Loss();
      EXPECT_EQ(outcome.exitCode, expected) << fault << ": " << outcome.errorReport;
      EXPECT_EQ(loss, "") << fault;
      if (expected != 0) {
        EXPECT_TRUE(outcome.errorReport.starts_with("Runtime error " + std::to_string(expected) + ": "))
            << fault << ": " << outcome.errorReport;
        EXPECT_FALSE(outcome.farewell) << fault;
      } else {
        EXPECT_TRUE(outcome.farewell) << fault;
      }
      if (outcome.exitCode == expected && loss.empty()) ++survived;
    }
  }
  std::cout << "faults injected: " << injected << ", survived with nothing lost: " << survived << "\n";
  RecordProperty("faultsInjected", static_cast<int>(injected));
  RecordProperty("faultsSurvived", static_cast<int>(survived));
}

// A real disk that fills up within a line: the host takes part of a buffer, then refuses
// the rest. The file size limit makes the host do exactly that at a byte chosen here, in
// the middle of a line of the second buffer.
TEST_P(FaultInjectionTest, OutputCutByTheDiskWithinALineKeepsOnlyWholeLines) {
  RunWithFault({FileOperation::kAny, 0, 0});
  formatted = drive.Read(OutputFile());
  constexpr rlim_t kLimit = TextWriter::kBufferSize + 40'000;
  ASSERT_GT(formatted.size(), kLimit);
  ASSERT_NE(formatted.substr(kLimit - 2, 2), "\r\n") << "the limit must fall within a line";

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = kLimit;
  const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  const RunOutcome outcome =
      RunWithFault({FileOperation::kAny, 0, 0}, [&limited] { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0); });
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, handler);

  EXPECT_EQ(outcome.exitCode, kDiskWriteError) << outcome.errorReport;
  EXPECT_EQ(Loss(), "");
  const std::string output = drive.Read(OutputFile());
  EXPECT_GE(output.size(), TextWriter::kBufferSize - 200) << "the first buffer reached the disk whole";
  EXPECT_LT(output.size(), kLimit);
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultInjectionTest, ::testing::Values(Target::kSeparateOutput, Target::kInPlace),
                         [](const auto& info) {
                           return info.param == Target::kInPlace ? std::string("InPlace") : std::string("SeparateOutput");
                         });

}  // namespace
}  // namespace kolvex
