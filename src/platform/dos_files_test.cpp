// Tests of the DOS view on a temporary host tree mapped as drive C:: name lookup by exact
// name, case and 8.3 alias, the directory search, the current directory, full paths, the
// file operations with their DOS error numbers, and the fault switch on them.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_faults.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

// A host directory of its own for each test, removed afterwards, mapped as C:.
class DosTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kolvex-dos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "WORK" / "SUB");
    Put("WORK/Test.PAS", "program test;");
    Put("WORK/averylongname.pascal", "long");
    Put("WORK/SUB/inner.txt", "inner");
    Put("readme", "read me");
    dos_.MapDriveC(root_.string());
  }
  void TearDown() override { fs::remove_all(root_); }

  void Put(const std::string& relative, const std::string& content) {
    std::ofstream(root_ / relative, std::ios::binary) << content;
  }
  std::string Get(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }
  // What a file opened through the view holds.
  std::string ReadThrough(int fd) const {
    std::string content;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return content;
  }

  fs::path root_;
  DosFileSystem dos_;
};

TEST_F(DosTree, ResolvesPathsByExactNameCaseAndAlias) {
  struct Case {
    const char* path;
    int result;
    const char* host;  // relative to the tree; "" for the root
  };
  const Case cases[] = {
      {"C:\\WORK\\test.pas", kDosOk, "WORK/Test.PAS"},
      {"c:/work/TEST.PAS", kDosOk, "WORK/Test.PAS"},
      {"\\WORK\\Test.PAS", kDosOk, "WORK/Test.PAS"},
      {"C:\\\\WORK\\\\test.pas", kDosOk, "WORK/Test.PAS"},
      {"C:\\WORK\\.\\SUB\\..\\test.pas", kDosOk, "WORK/Test.PAS"},
      {"C:\\WORK\\AVERYL_1.PAS", kDosOk, "WORK/averylongname.pascal"},
      {"C:\\work\\averyl_1.pas", kDosOk, "WORK/averylongname.pascal"},
      {"C:\\WORK\\averylongname.pascal", kDosOk, "WORK/averylongname.pascal"},
      {"C:\\..\\..\\README", kDosOk, "readme"},
      {"C:\\", kDosOk, ""},
      {"C:\\WORK\\missing.pas", kFileNotFound, nullptr},
      {"C:\\NOWHERE\\test.pas", kPathNotFound, nullptr},
      {"C:\\WORK\\missing\\", kPathNotFound, nullptr},
      {"C:\\WORK\\test.pas\\inner.txt", kPathNotFound, nullptr},
      {"D:\\WORK\\test.pas", kInvalidDrive, nullptr},
      {"a:test.pas", kInvalidDrive, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string hostPath;
    ASSERT_EQ(dos_.Resolve(c.path, hostPath), c.result);
    if (c.result == kDosOk) {
      EXPECT_EQ(fs::path(hostPath), c.host[0] ? root_ / c.host : root_);
    }
  }
}

TEST_F(DosTree, RelativePathsStartAtTheCurrentDirectory) {
  ASSERT_EQ(dos_.ChangeDirectory("C:\\work"), kDosOk);
  struct Case {
    const char* path;
    const char* host;
  };
  const Case cases[] = {
      {"test.pas", "WORK/Test.PAS"},
      {"C:test.pas", "WORK/Test.PAS"},
      {"sub\\INNER.TXT", "WORK/SUB/inner.txt"},
      {"..\\readme", "readme"},
      {"\\readme", "readme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string hostPath;
    ASSERT_EQ(dos_.Resolve(c.path, hostPath), kDosOk);
    EXPECT_EQ(fs::path(hostPath), root_ / c.host);
  }
}

TEST_F(DosTree, ResolveForCreateKeepsTheNameAsGivenOrFindsTheExistingFile) {
  std::string hostPath;
  ASSERT_EQ(dos_.ResolveForCreate("C:\\WORK\\NewFile.Pas", hostPath), kDosOk);
  EXPECT_EQ(fs::path(hostPath), root_ / "WORK/NewFile.Pas");
  ASSERT_EQ(dos_.ResolveForCreate("C:\\WORK\\TEST.pas", hostPath), kDosOk);
  EXPECT_EQ(fs::path(hostPath), root_ / "WORK/Test.PAS");
  EXPECT_EQ(dos_.ResolveForCreate("C:\\NOWHERE\\new.pas", hostPath), kPathNotFound);
  EXPECT_EQ(dos_.ResolveForCreate("C:\\WORK\\NEWDIR\\", hostPath), kPathNotFound);
  EXPECT_EQ(dos_.ResolveForCreate(CountedString(std::string_view("C:\\WORK\\a\0b", 11)), hostPath), kPathNotFound);
}

TEST(ShortNames, ValidNamesStayAndOthersGetNumberedAliases) {
  struct Case {
    std::vector<std::string> sortedHostNames;
    std::vector<std::string> dosNames;
  };
  const Case cases[] = {
      {{"README.TXT", "a", "prog.pas"}, {"README.TXT", "A", "PROG.PAS"}},
      {{"averylongname.pascal", "averylongother.pas"}, {"AVERYL_1.PAS", "AVERYL_2.PAS"}},
      {{".bashrc", "a.b.pas", "my file.txt", "x.tar.gz"}, {"BASHRC_1", "AB_1.PAS", "MYFILE_1.TXT", "XTAR_1.GZ"}},
      {{"+++.txt", "a+b", "name.", "\xC4\x8C" "esky.txt"}, {"_1.TXT", "AB_1", "NAME_1", "ESKY_1.TXT"}},
      // Only characters that the path field of the file prompt accepts: no "~", no "!#$%&'()@^`{}".
      {{"a!b#c$d%e.t~x{t}", "file-name_2.pas", "my~project (old)"}, {"ABCDE_1.TXT", "FILE-N_1.PAS", "MYPROJ_1"}},
      // A valid name keeps its name; an alias that would take it moves on to the next number,
      // also when the valid name follows the long one or differs from it in case.
      {{"LONGER_1.PAS", "longername.pas"}, {"LONGER_1.PAS", "LONGER_2.PAS"}},
      {{"PROJECTS-2024", "projec_1", "projec_2"}, {"PROJEC_3", "PROJEC_1", "PROJEC_2"}},
      // Two host names that differ only in case: the first in byte order keeps the 8.3 name.
      {{"TEST.PAS", "test.pas"}, {"TEST.PAS", "TEST_1.PAS"}},
      {{"TEST.PAS", "TEST_1.PAS", "test.pas"}, {"TEST.PAS", "TEST_1.PAS", "TEST_2.PAS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sortedHostNames.front());
    EXPECT_EQ(ShortNames(c.sortedHostNames), c.dosNames);
  }
}

TEST(ShortNames, TheTenthAliasOfAStemShortensTheBase) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("averylongname" + std::to_string(i) + ".pas");
  const std::vector<std::string> aliases = ShortNames(names);
  EXPECT_EQ(aliases[0], "AVERYL_1.PAS");
  EXPECT_EQ(aliases[8], "AVERYL_9.PAS");
  EXPECT_EQ(aliases[9], "AVERY_10.PAS");
}

TEST(ShortNames, ValidityOfAnEightThreeName) {
  for (const char* name : {"A", "PROG.PAS", "prog.pas", "12345678.123", "A~1.B", "$-_!#.%"}) {
    EXPECT_TRUE(IsValidShortName(name)) << name;
  }
  for (const char* name : {"", ".pas", "123456789", "prog.pasx", "a.b.c", "a b", "a+b", "a=b", "name.", "a;b",
                           "\xC4\x8C"}) {
    EXPECT_FALSE(IsValidShortName(name)) << name;
  }
}

TEST_F(DosTree, DirectorySearchGivesEightThreeNamesAndAttributes) {
  Put("WORK/Zeta.txt", "z");
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(dos_.FindEntries("C:\\WORK\\", entries), kDosOk);
  std::vector<std::string> names, hostNames;
  std::vector<int> attributes;
  for (const DirectoryEntry& entry : entries) {
    names.push_back(entry.name.Str());
    hostNames.push_back(entry.hostName);
    attributes.push_back(entry.attribute);
  }
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "SUB", "TEST.PAS", "ZETA.TXT", "AVERYL_1.PAS"}));
  EXPECT_EQ(hostNames, (std::vector<std::string>{".", "..", "SUB", "Test.PAS", "Zeta.txt", "averylongname.pascal"}));
  EXPECT_EQ(attributes, (std::vector<int>{0x10, 0x10, 0x10, 0x20, 0x20, 0x20}));

  ASSERT_EQ(dos_.FindEntries("C:\\", entries), kDosOk);
  ASSERT_EQ(entries.size(), 2u);  // no "." and ".." in the root
  EXPECT_EQ(entries[0].name, CountedString("WORK"));
  EXPECT_EQ(entries[1].name, CountedString("README"));

  EXPECT_EQ(dos_.FindEntries("C:\\NOWHERE\\", entries), kPathNotFound);
  EXPECT_EQ(dos_.FindEntries("C:\\WORK\\test.pas", entries), kPathNotFound);
  EXPECT_EQ(dos_.FindEntries("D:\\", entries), kInvalidDrive);
}

TEST_F(DosTree, AFileTheUserCannotWriteIsListedReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser can write every file";
  fs::permissions(root_ / "readme", fs::perms::owner_read);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(dos_.FindEntries("C:\\", entries), kDosOk);
  EXPECT_EQ(entries[1].attribute, kAttrArchive | kAttrReadOnly);
  int fd = -1;
  EXPECT_EQ(dos_.OpenReadWrite("C:\\README", fd), kFileAccessDenied);
}

TEST_F(DosTree, ALongNameIsListedAsAnAliasAndOpenedThroughIt) {
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(dos_.FindEntries("C:\\WORK", entries), kDosOk);
  ASSERT_EQ(entries.back().name, CountedString("AVERYL_1.PAS"));
  int fd = -1;
  ASSERT_EQ(dos_.OpenRead(CountedString("C:\\WORK\\") + entries.back().name, fd), kDosOk);
  EXPECT_EQ(ReadThrough(fd), "long");
}

// A new name that sorts before an old one does not take its alias: a path given out with
// the alias still names the same file. A drive mapped anew numbers afresh.
TEST_F(DosTree, AnAliasOnceGivenKeepsNamingItsFile) {
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(dos_.FindEntries("C:\\WORK", entries), kDosOk);
  Put("WORK/averylongaaa.pascal", "newer");
  int fd = -1;
  ASSERT_EQ(dos_.OpenRead("C:\\WORK\\AVERYL_1.PAS", fd), kDosOk);
  EXPECT_EQ(ReadThrough(fd), "long");
  ASSERT_EQ(dos_.OpenRead("C:\\WORK\\AVERYL_2.PAS", fd), kDosOk);
  EXPECT_EQ(ReadThrough(fd), "newer");

  dos_.MapDriveC(root_.string());
  ASSERT_EQ(dos_.OpenRead("C:\\WORK\\AVERYL_1.PAS", fd), kDosOk);
  EXPECT_EQ(ReadThrough(fd), "newer");
}

TEST_F(DosTree, CurrentDirectoryIsReportedInCapitalsWithAliases) {
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\"));
  ASSERT_EQ(dos_.ChangeDirectory("c:/work/sub/"), kDosOk);
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\WORK\\SUB"));
  ASSERT_EQ(dos_.ChangeDirectory(".."), kDosOk);
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\WORK"));
  ASSERT_EQ(dos_.ChangeDirectory("C:"), kDosOk);
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\WORK"));

  fs::create_directories(root_ / "Long Directory Name" / "deeper");
  ASSERT_EQ(dos_.ChangeDirectory("\\long directory name\\DEEPER"), kDosOk);
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\LONGDI_1\\DEEPER"));
  ASSERT_EQ(dos_.ChangeDirectory("\\..\\.."), kDosOk);
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\"));
}

TEST_F(DosTree, AFailedChangeOfDirectoryKeepsTheCurrentOne) {
  ASSERT_EQ(dos_.ChangeDirectory("C:\\WORK"), kDosOk);
  EXPECT_EQ(dos_.ChangeDirectory("D:\\"), kInvalidDrive);
  EXPECT_EQ(dos_.ChangeDirectory("C:\\NOWHERE"), kPathNotFound);
  EXPECT_EQ(dos_.ChangeDirectory("C:\\WORK\\test.pas"), kPathNotFound);
  EXPECT_EQ(dos_.CurrentDirectory(), CountedString("C:\\WORK"));
}

TEST_F(DosTree, FullPathCompletesAndNormalisesSoOneFileHasOneName) {
  ASSERT_EQ(dos_.ChangeDirectory("C:\\WORK"), kDosOk);
  struct Case {
    const char* path;
    const char* full;
  };
  const Case cases[] = {
      {"test.pas", "C:\\WORK\\TEST.PAS"},
      {"C:\\work\\Test.PAS", "C:\\WORK\\TEST.PAS"},
      {"..\\WORK\\.\\test.pas", "C:\\WORK\\TEST.PAS"},
      {"C:test.pas", "C:\\WORK\\TEST.PAS"},
      {"averylongname.pascal", "C:\\WORK\\AVERYL_1.PAS"},
      {"C:\\WORK\\averyl_1.pas", "C:\\WORK\\AVERYL_1.PAS"},
      {"new.pas", "C:\\WORK\\NEW.PAS"},
      {"nowhere\\..\\new.pas", "C:\\WORK\\NEW.PAS"},
      {"\\nowhere\\..\\readme", "C:\\README"},
      {"", "C:\\WORK"},
      {"\\", "C:\\"},
      {"d:\\x\\..\\y", "D:\\Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dos_.FullPath(c.path), CountedString(c.full));
  }
}

TEST_F(DosTree, RenameOntoAnExistingFileFailsAndLeavesBothUnchanged) {
  Put("WORK/test.bak", "old backup");
  EXPECT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\test.bak"), kFileAccessDenied);
  EXPECT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\TEST.BAK"), kFileAccessDenied);
  EXPECT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\test.pas"), kFileAccessDenied);
  EXPECT_EQ(Get("WORK/Test.PAS"), "program test;");
  EXPECT_EQ(Get("WORK/test.bak"), "old backup");
}

TEST_F(DosTree, RenameMovesTheFileToTheNewName) {
  ASSERT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\test.bak"), kDosOk);
  EXPECT_FALSE(fs::exists(root_ / "WORK/Test.PAS"));
  EXPECT_EQ(Get("WORK/test.bak"), "program test;");
  EXPECT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\other.pas"), kFileNotFound);
  EXPECT_EQ(dos_.Rename("C:\\WORK\\test.bak", "C:\\NOWHERE\\test.pas"), kPathNotFound);
}

TEST_F(DosTree, OpeningCreatingAndDeletingFiles) {
  int fd = -1;
  ASSERT_EQ(dos_.Create("C:\\WORK\\NewFile.Pas", fd), kDosOk);
  ASSERT_EQ(::write(fd, "new", 3), 3);
  ::close(fd);
  EXPECT_EQ(Get("WORK/NewFile.Pas"), "new");

  ASSERT_EQ(dos_.OpenWriteNoTruncate("C:\\WORK\\newfile.pas", fd), kDosOk);
  ::close(fd);
  EXPECT_EQ(Get("WORK/NewFile.Pas"), "new");
  ASSERT_EQ(dos_.OpenReadWrite("C:\\WORK\\newfile.pas", fd), kDosOk);
  EXPECT_EQ(ReadThrough(fd), "new");
  ASSERT_EQ(dos_.Create("C:\\WORK\\NEWFILE.PAS", fd), kDosOk);  // truncates the file found
  ::close(fd);
  EXPECT_EQ(Get("WORK/NewFile.Pas"), "");
  ASSERT_EQ(dos_.Delete("C:\\WORK\\newfile.pas"), kDosOk);
  EXPECT_FALSE(fs::exists(root_ / "WORK/NewFile.Pas"));

  EXPECT_EQ(dos_.OpenWriteNoTruncate("C:\\WORK\\missing.pas", fd), kFileNotFound);
  EXPECT_EQ(dos_.Delete("C:\\WORK\\missing.pas"), kFileNotFound);
  EXPECT_EQ(dos_.Create("C:\\NOWHERE\\new.pas", fd), kPathNotFound);
  EXPECT_EQ(dos_.OpenRead("", fd), kFileNotFound);
  EXPECT_EQ(dos_.OpenRead("E:\\readme", fd), kInvalidDrive);
  EXPECT_EQ(fd, -1);
}

TEST_F(DosTree, ADirectoryCannotBeOpenedCreatedOrDeletedAsAFile) {
  int fd = -1;
  EXPECT_EQ(dos_.OpenRead("C:\\WORK", fd), kFileAccessDenied);
  EXPECT_EQ(dos_.OpenReadWrite("C:\\WORK\\", fd), kFileAccessDenied);
  EXPECT_EQ(dos_.OpenWriteNoTruncate("C:\\WORK\\SUB", fd), kFileAccessDenied);
  EXPECT_EQ(dos_.Create("C:\\WORK\\SUB", fd), kFileAccessDenied);
  EXPECT_EQ(dos_.Delete("C:\\WORK\\SUB"), kFileAccessDenied);
  EXPECT_EQ(fd, -1);
  EXPECT_TRUE(fs::is_directory(root_ / "WORK/SUB"));
}

TEST(DosErrors, HostErrorsMapToDosNumbers) {
  const std::pair<int, int> cases[] = {
      {0, kDosOk},
      {ENOENT, kFileNotFound},
      {ENOTDIR, kPathNotFound},
      {EACCES, kFileAccessDenied},
      {EPERM, kFileAccessDenied},
      {EISDIR, kFileAccessDenied},
      {EEXIST, kFileAccessDenied},
      {EROFS, kFileAccessDenied},
      {EMFILE, kTooManyOpenFiles},
      {ENFILE, kTooManyOpenFiles},
      {EIO, kDiskReadError},
      {ENOSPC, kDiskWriteError},
      {EBADF, kFileNotOpen},
  };
  for (const auto& [hostError, dosError] : cases) EXPECT_EQ(DosErrorFromErrno(hostError), dosError) << hostError;
}

TEST_F(DosTree, AnArmedFaultFailsTheNthOperationOfItsKindOnly) {
  {
    ScopedFileFault fault({FileOperation::kRename, 1, EACCES});
    int fd = -1;
    ASSERT_EQ(dos_.OpenRead("C:\\WORK\\test.pas", fd), kDosOk);  // another kind: not counted
    ::close(fd);
    EXPECT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\test.bak"), kFileAccessDenied);
    EXPECT_TRUE(FileFaultStruck());
    EXPECT_EQ(CountedFileOperations(), 1u);
    EXPECT_EQ(Get("WORK/Test.PAS"), "program test;");
    EXPECT_FALSE(fs::exists(root_ / "WORK/test.bak"));
    // One fault: the next rename reaches the host.
    EXPECT_EQ(dos_.Rename("C:\\WORK\\test.pas", "C:\\WORK\\test.bak"), kDosOk);
  }
  {
    ScopedFileFault fault({FileOperation::kAny, 2, EMFILE});
    int fd = -1;
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(dos_.FindEntries("C:\\", entries), kDosOk);
    EXPECT_EQ(dos_.OpenRead("C:\\readme", fd), kTooManyOpenFiles);
    EXPECT_EQ(fd, -1);
  }
  int fd = -1;
  ASSERT_EQ(dos_.Create("C:\\new.pas", fd), kDosOk);  // disarmed on leaving the scope
  ::close(fd);
}

TEST_F(DosTree, AFaultArmedToCountOnlyCountsEveryOperation) {
  ScopedFileFault fault({FileOperation::kAny, 0, EIO});
  int fd = -1;
  ASSERT_EQ(dos_.Create("C:\\new.pas", fd), kDosOk);
  ::close(fd);
  ASSERT_EQ(dos_.OpenRead("C:\\new.pas", fd), kDosOk);
  ::close(fd);
  ASSERT_EQ(dos_.ChangeDirectory("C:\\WORK"), kDosOk);
  ASSERT_EQ(dos_.Delete("C:\\new.pas"), kDosOk);
  EXPECT_EQ(CountedFileOperations(), 4u);
  EXPECT_FALSE(FileFaultStruck());
}

TEST(BackupPathTest, ReplacesTheExtensionOrAddsOne) {
  const struct {
    const char* input;
    const char* backup;
  } cases[] = {
      {"C:\\WORK\\test.pas", "C:\\WORK\\test.bak"},
      {"C:\\WORK\\readme", "C:\\WORK\\readme.bak"},
      {"C:\\MY.DIR\\readme", "C:\\MY.DIR\\readme.bak"},
      {"C:\\WORK\\a.b.pas", "C:\\WORK\\a.b.bak"},
      {"readme", "readme.bak"},
      {"test.", "test.bak"},
      {"../src/readme", "../src/readme.bak"},  // "/" separates directories as "\" does
      {"./a.b/x.inc", "./a.b/x.bak"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackupPath(c.input).Str(), c.backup) << c.input;
  }
}

}  // namespace
}  // namespace kolvex
