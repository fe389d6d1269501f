// Formatting a file in place: the backup name of each kind of path, an existing backup
// that stops the run before anything is written, and the same file named two ways, which
// must never be emptied by creating the output over it.
#include "run/prepare_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_control.h"
#include "run/run_test_support.h"

namespace kolvex {
namespace {

constexpr uint32_t kNoKeyDuringRun = 1'000'000;
const std::string kSource = "begin\r\nx;\r\nend.\r\n";
const std::string kFormatted = "begin\r\n  x;\r\nend.\r\n";

class InPlaceTest : public ::testing::Test {
 protected:
  InPlaceTest() {
    drive.Write("WORK/kolvex.cfg", "C:\\WORK\\words.txt\r\nC:\\WORK\\sep.txt\r\n");
    drive.Write("WORK/words.txt", "");
    drive.Write("WORK/sep.txt", "");
  }

  // Runs the program with the input and the output typed as given.
  RunOutcome RunInPlace(const CountedString& inputTyped, const CountedString& outputTyped) {
    ProgramSettings s = TestSettings();
    s.inputPath = inputTyped;
    s.outputPath = outputTyped;
    AnswerDialog(p, s, true);
    p.IdlePolls(kNoKeyDuringRun).Key(kKeyEnter);
    return RunKolvex();
  }

  MappedDrive drive;
  ScriptedPlatform p;
};

struct BackupCase {
  const char* name;
  const char* hostFile;    // the file on the drive
  const char* typedPath;   // as typed into both file prompts
  const char* hostBackup;  // where its unformatted text must end up
};

class BackupTest : public InPlaceTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(BackupTest, InputIsKeptUnderTheBackupNameAndTheOutputTakesItsName) {
  const BackupCase& c = GetParam();
  drive.Write(c.hostFile, kSource);
  const RunOutcome outcome = RunInPlace(CountedString(c.typedPath), CountedString(c.typedPath));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorReport;
  EXPECT_EQ(drive.Read(c.hostBackup), kSource);
  EXPECT_EQ(drive.Read(c.hostFile), kFormatted);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BackupTest,
    ::testing::Values(BackupCase{"ExtensionReplaced", "WORK/test.pas", "C:\\WORK\\test.pas", "WORK/test.bak"},
                      BackupCase{"NoExtension", "WORK/readme", "C:\\WORK\\readme", "WORK/readme.bak"},
                      BackupCase{"FullStopInTheDirectoryOnly", "MY.DIR/readme", "C:\\MY.DIR\\readme",
                                 "MY.DIR/readme.bak"},
                      BackupCase{"LastExtensionReplaced", "WORK/a.b.pas", "C:\\WORK\\a.b.pas", "WORK/a.b.bak"}),
    [](const ::testing::TestParamInfo<BackupCase>& info) { return std::string(info.param.name); });

TEST_F(InPlaceTest, ExistingBackupIsFatalBeforeAnythingIsWritten) {
  drive.Write("WORK/test.pas", kSource);
  drive.Write("WORK/test.bak", "older backup\r\n");
  const RunOutcome outcome = RunInPlace(CountedString("C:\\WORK\\test.pas"), CountedString("C:\\WORK\\test.pas"));
  EXPECT_EQ(outcome.exitCode, kFileAccessDenied);
  EXPECT_FALSE(outcome.farewell);
  EXPECT_EQ(outcome.errorReport, "Runtime error 5: file access denied on C:\\WORK\\test.pas");
  EXPECT_EQ(drive.Read("WORK/test.pas"), kSource);
  EXPECT_EQ(drive.Read("WORK/test.bak"), "older backup\r\n");
}

// The file prompt gives a name typed without its directory as it was typed; the two names
// still name one file, so the input is backed up instead of being emptied.
TEST_F(InPlaceTest, RelativeAndFullPathOfOneFileMakeTheBackup) {
  drive.Write("WORK/test.pas", kSource);
  const RunOutcome outcome = RunInPlace(CountedString("test.pas"), CountedString("C:\\WORK\\test.pas"));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorReport;
  EXPECT_EQ(drive.Read("WORK/test.bak"), kSource);
  EXPECT_EQ(drive.Read("WORK/test.pas"), kFormatted);
}

TEST_F(InPlaceTest, DifferentOutputFileIsTruncatedAndRewritten) {
  drive.Write("WORK/test.pas", kSource);
  drive.Write("WORK/out.pas", std::string(1000, 'z'));
  const RunOutcome outcome = RunInPlace(CountedString("C:\\WORK\\test.pas"), CountedString("C:\\WORK\\out.pas"));
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(drive.Read("WORK/out.pas"), kFormatted);
  EXPECT_EQ(drive.Read("WORK/test.pas"), kSource);
  EXPECT_FALSE(drive.Exists("WORK/test.bak"));
}

// One host file under two names, input and output: whatever the shape, the original bytes
// must end whole under the backup name and the output be a new, formatted file.
struct SameFileCase {
  const char* name;
  void (*make)(const MappedDrive&);  // makes WORK/a.pas and its second name
  const char* outputTyped;
  const char* hostOutput;  // where the formatted text must be
};

void MakeHardLink(const MappedDrive& drive) {
  ASSERT_EQ(link(drive.Host("WORK/a.pas").c_str(), drive.Host("WORK/b.pas").c_str()), 0);
}

void MakeHardLinkInAnotherDirectory(const MappedDrive& drive) {
  drive.Write("OUT/keep.txt", "");
  ASSERT_EQ(link(drive.Host("WORK/a.pas").c_str(), drive.Host("OUT/b.pas").c_str()), 0);
}

// As "mv a.pas b.pas; ln -s b.pas a.pas": the input is a link to the output.
void MakeInputALinkToTheOutput(const MappedDrive& drive) {
  std::filesystem::rename(drive.Host("WORK/a.pas"), drive.Host("WORK/b.pas"));
  std::filesystem::create_symlink("b.pas", drive.Host("WORK/a.pas"));
}

void MakeInputALinkToTheOutputElsewhere(const MappedDrive& drive) {
  drive.Write("OUT/keep.txt", "");
  std::filesystem::rename(drive.Host("WORK/a.pas"), drive.Host("OUT/b.pas"));
  std::filesystem::create_symlink("../OUT/b.pas", drive.Host("WORK/a.pas"));
}

void MakeOutputALinkToTheInput(const MappedDrive& drive) {
  std::filesystem::create_symlink("a.pas", drive.Host("WORK/b.pas"));
}

void MakeSubdirectory(const MappedDrive& drive) { drive.Write("WORK/SUB/keep.txt", ""); }

class SameHostFileTest : public InPlaceTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameHostFileTest, TheBackupHoldsTheOriginalAndTheOutputIsANewFile) {
  const SameFileCase& c = GetParam();
  drive.Write("WORK/a.pas", kSource);
  c.make(drive);
  const RunOutcome outcome = RunInPlace(CountedString("C:\\WORK\\a.pas"), CountedString(c.outputTyped));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorReport;
  EXPECT_EQ(drive.Read("WORK/a.bak"), kSource);
  EXPECT_FALSE(std::filesystem::is_symlink(drive.Host("WORK/a.bak")));
  EXPECT_EQ(drive.Read(c.hostOutput), kFormatted);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SameHostFileTest,
    ::testing::Values(SameFileCase{"HardLink", MakeHardLink, "C:\\WORK\\b.pas", "WORK/b.pas"},
                      SameFileCase{"HardLinkInAnotherDirectory", MakeHardLinkInAnotherDirectory, "C:\\OUT\\b.pas",
                                   "OUT/b.pas"},
                      SameFileCase{"InputALinkToTheOutput", MakeInputALinkToTheOutput, "C:\\WORK\\b.pas", "WORK/b.pas"},
                      SameFileCase{"InputALinkToTheOutputElsewhere", MakeInputALinkToTheOutputElsewhere,
                                   "C:\\OUT\\b.pas", "OUT/b.pas"},
                      SameFileCase{"OutputALinkToTheInput", MakeOutputALinkToTheInput, "C:\\WORK\\b.pas", "WORK/b.pas"},
                      SameFileCase{"DotDotPath", MakeSubdirectory, "C:\\WORK\\SUB\\..\\a.pas", "WORK/a.pas"},
                      SameFileCase{"DotDotRelative", MakeSubdirectory, "SUB\\..\\a.pas", "WORK/a.pas"}),
    [](const ::testing::TestParamInfo<SameFileCase>& info) { return std::string(info.param.name); });

// The 8.3 alias (as a name picked in the file prompt's list gives it) and the long name:
// the alias cannot be typed, so the files are prepared with the two paths set directly.
TEST_F(InPlaceTest, AnAliasAndItsLongNameKeepTheOriginalInTheBackup) {
  drive.Write("WORK/longername.pas", kSource);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(Dos().FindEntries(CountedString("C:\\WORK"), entries), kDosOk);
  std::string alias;
  for (const DirectoryEntry& entry : entries) {
    if (entry.hostName == "longername.pas") alias = LowerCaseString(entry.name).Str();
  }
  ASSERT_FALSE(alias.empty() || alias == "longername.pas");
  RunState& run = TheRun();
  run = RunState();
  run.settings = TestSettings();
  run.settings.inputPath = CountedString("C:\\WORK\\" + alias);
  run.settings.outputPath = CountedString("C:\\WORK\\longername.pas");
  PrepareFiles();
  const std::string backup = alias.substr(0, alias.rfind('.')) + ".bak";
  EXPECT_EQ(run.settings.inputPath, CountedString("C:\\WORK\\" + backup));
  run.outputFile->WriteLine("formatted");
  run.outputFile->Close();
  run.inputFile->Close();
  EXPECT_EQ(drive.Read("WORK/" + backup), kSource);
  EXPECT_EQ(drive.Read("WORK/longername.pas"), "formatted\r\n");
  run = RunState();
}

TEST(NameSameFile, TellsOneFileByAnyOfItsNames) {
  MappedDrive drive;
  drive.Write("WORK/longername.pas", "x");
  drive.Write("WORK/other.pas", "y");
  ASSERT_EQ(link(drive.Host("WORK/other.pas").c_str(), drive.Host("WORK/linked.pas").c_str()), 0);
  EXPECT_TRUE(NameSameFile(CountedString("C:\\WORK\\test.pas"), CountedString("C:\\WORK\\test.pas")));
  EXPECT_TRUE(NameSameFile(CountedString("test.pas"), CountedString("C:\\WORK\\TEST.PAS")));
  EXPECT_TRUE(NameSameFile(CountedString("C:\\WORK\\LONGER_1.PAS"), CountedString("C:\\WORK\\longername.pas")));
  EXPECT_TRUE(NameSameFile(CountedString("C:\\WORK\\other.pas"), CountedString("linked.pas")));
  EXPECT_FALSE(NameSameFile(CountedString("C:\\WORK\\other.pas"), CountedString("C:\\WORK\\longername.pas")));
  EXPECT_FALSE(NameSameFile(CountedString("C:\\WORK\\new.pas"), CountedString("C:\\WORK\\other.pas")));
}

}  // namespace
}  // namespace kolvex
