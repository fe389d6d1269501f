// kolvexfmt as scripts, editors and CI run it: the built program with its exit codes,
// standard input to standard output, a directory tree checked, diffed and rewritten in
// place, kolvex.cfg, -j, and the progress bar on a terminal only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fmt/fmt_test_support.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;
using fmt_test::Exists;
using fmt_test::ReadFile;
using fmt_test::TempDir;
using fmt_test::WriteFile;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program in cwd with input on its standard input; standard output and error
// are collected through pipes (so neither is a terminal).
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& cwd, const std::string& input = "") {
  std::vector<std::string> args = {KOLVEXFMT_BINARY};
  args.insert(args.end(), arguments.begin(), arguments.end());
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (::chdir(cwd.c_str()) == 0) ::execv(args[0].c_str(), Argv(args).data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  size_t written = 0;
  if (input.empty()) ::close(in[1]);
  std::vector<pollfd> fds = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input.empty() ? -1 : in[1], POLLOUT, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    ::poll(fds.data(), fds.size(), -1);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(fds[2].fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n <= 0 || written == input.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  if (fds[2].fd >= 0) ::close(fds[2].fd);
  outcome.exitCode = ExitCodeOf(pid);
  return outcome;
}

constexpr char kMessy[] = "program p;\nbegin\nwriteln(x);x:=1;\nend.\n";
constexpr char kTidy[] = "program p;\nbegin\n  WriteLn(x);\n  x := 1;\nend.\n";

class KolvexfmtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "words.txt", "% words\r\nWriteLn\r\n");
    WriteFile(dir / "seps.txt", "_:=_\r\n");
  }
  Outcome Fmt(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--dialect", "classic", "--words", "words.txt", "--separators", "seps.txt"});
    return RunProgram(args, dir.path.string(), input);
  }
  // A tree of sources: two to format, one formatted already, one that is no source.
  void WriteTree() {
    WriteFile(dir / "src/main.dpr", kMessy);
    WriteFile(dir / "src/units/Tools.PAS", "unit tools;\ninterface\nimplementation\nbegin\nx:=1\nend.\n");
    WriteFile(dir / "src/units/tidy.pp", kTidy);
    WriteFile(dir / "src/notes.txt", kMessy);
  }

  TempDir dir;
};

TEST_F(KolvexfmtTest, StandardInputToStandardOutput) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
    const Outcome run = Fmt(args, kMessy);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kTidy);
    EXPECT_EQ(run.err, "");
  }
  // An editor gets nothing but the message for a text that cannot be formatted.
  const Outcome refused = Fmt({}, "begin\nend;\nend;\n");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "-:3: Někde chybí BEGIN nebo je navíc END; soubor zůstal beze změny\n");
}

TEST_F(KolvexfmtTest, HelpVersionAndRefusedCommandLines) {
  WriteFile(dir / "a.pas", kMessy);
  WriteFile(dir / "b.pas", kMessy);
  const Outcome help = Fmt({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--line-ends"), std::string::npos);
  const Outcome version = Fmt({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("kolvexfmt 1.", 0), 0u) << version.out;

  for (const std::vector<std::string>& args : {std::vector<std::string>{"-i", "--max-line", "200", "a.pas"},
                                               std::vector<std::string>{"a.pas", "b.pas"},
                                               std::vector<std::string>{"--lsp", "a.pas"}}) {
    const Outcome refused = Fmt(args);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("kolvexfmt: ", 0), 0u) << refused.err;
  }
  EXPECT_EQ(ReadFile(dir / "a.pas"), kMessy);
  EXPECT_EQ(fmt_test::Listing(dir.path), "a.pas b.pas seps.txt words.txt ");
}

TEST_F(KolvexfmtTest, ADirectoryTreeCheckedThenFormattedInPlace) {
  WriteTree();
  Outcome check = Fmt({"--check", "src"});
  EXPECT_EQ(check.exitCode, 1) << check.err;
  EXPECT_EQ(check.out, "src/main.dpr\nsrc/units/Tools.PAS\n");

  const Outcome inPlace = Fmt({"-i", "--backup", "src"});
  EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
  EXPECT_EQ(inPlace.out + inPlace.err, "");
  EXPECT_EQ(ReadFile(dir / "src/main.dpr"), kTidy);
  EXPECT_EQ(ReadFile(dir / "src/main.bak"), kMessy);
  EXPECT_TRUE(Exists(dir / "src/units/Tools.bak"));
  EXPECT_FALSE(Exists(dir / "src/units/tidy.bak"));
  EXPECT_EQ(ReadFile(dir / "src/notes.txt"), kMessy);

  check = Fmt({"--check", "src"});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "");
  // Formatted already, so nothing is rewritten and the existing backups are no obstacle.
  EXPECT_EQ(Fmt({"-i", "--backup", "src"}).exitCode, 0);
}

TEST_F(KolvexfmtTest, InPlaceKeepsNoBackupUnlessAsked) {
  WriteFile(dir / "a.pas", kMessy);
  const Outcome run = Fmt({"-i", "a.pas"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "a.pas"), kTidy);
  EXPECT_EQ(fmt_test::Listing(dir.path), "a.pas seps.txt words.txt ");
}

// foo.pas and foo.inc would both be kept as foo.bak: neither is touched, whatever the order
// of the run; the other sources are formatted.
TEST_F(KolvexfmtTest, SourcesThatWouldShareABackupAreBothRefusedBeforeAnythingIsWritten) {
  WriteFile(dir / "src/foo.pas", kMessy);
  WriteFile(dir / "src/foo.inc", kMessy);
  WriteFile(dir / "src/bar.pas", kMessy);
  WriteFile(dir / "link.pas", "");
  fs::remove(dir / "link.pas");
  fs::create_symlink("src/foo.pas", dir / "link.pas");
  for (const char* jobs : {"1", "8"}) {
    const Outcome run = Fmt({"-i", "--backup", "-j", jobs, "src"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "src/foo.inc: stejnou zálohu by měl i soubor src/foo.pas (foo.bak); soubor zůstal beze změny\n"
              "src/foo.pas: stejnou zálohu by měl i soubor src/foo.inc (foo.bak); soubor zůstal beze změny\n");
    EXPECT_EQ(ReadFile(dir / "src/foo.pas"), kMessy);
    EXPECT_EQ(ReadFile(dir / "src/foo.inc"), kMessy);
    EXPECT_EQ(ReadFile(dir / "src/bar.bak"), kMessy);
    EXPECT_EQ(ReadFile(dir / "src/bar.pas"), kTidy);
    fs::remove(dir / "src/bar.bak");
    WriteFile(dir / "src/bar.pas", kMessy);
  }
  EXPECT_EQ(fmt_test::Listing(dir / "src"), "bar.pas foo.inc foo.pas ");
  // A link and its file are one source; the backup of a link is made beside the file.
  EXPECT_EQ(Fmt({"-i", "--backup", "link.pas", "src/bar.pas"}).exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "src/foo.bak"), kMessy);
  // Without backups the names do not meet.
  EXPECT_EQ(Fmt({"-i", "src"}).exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "src/foo.inc"), kTidy);
}

TEST_F(KolvexfmtTest, AFileThatCannotBeFormattedLeavesTheOthersFormatted) {
  WriteFile(dir / "bad.pas", "begin\nend;\nend;\nx:=1;\n");
  WriteFile(dir / "good.pas", kMessy);
  WriteFile(dir / "good.bak", "kept");
  const Outcome run = Fmt({"-i", "--backup", "bad.pas", "missing.pas", "good.pas"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "missing.pas: soubor ani adresář neexistuje\n"
            "bad.pas:3: Někde chybí BEGIN nebo je navíc END; soubor zůstal beze změny\n"
            "good.pas: záloha už existuje: good.bak; soubor zůstal beze změny (bez zálohy: bez --backup)\n");
  const Outcome again = Fmt({"-i", "bad.pas", "good.pas"});
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_EQ(ReadFile(dir / "bad.pas"), "begin\nend;\nend;\nx:=1;\n");
  EXPECT_EQ(ReadFile(dir / "good.pas"), kTidy);
  EXPECT_EQ(ReadFile(dir / "good.bak"), "kept");
}

TEST_F(KolvexfmtTest, TheDiffIsAPatchToTheFormattedTree) {
  if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "patch(1) is not installed";
  WriteTree();
  const Outcome diff = Fmt({"--diff", "src"});
  EXPECT_EQ(diff.exitCode, 0) << diff.err;
  WriteFile(dir / "change.diff", diff.out);
  fs::create_directory(dir / "patched");
  fs::copy(dir / "src", dir / "patched/src", fs::copy_options::recursive);
  const std::string command = "cd '" + (dir / "patched") + "' && patch -s --binary -p0 <../change.diff";
  ASSERT_EQ(std::system(command.c_str()), 0) << diff.out;

  ASSERT_EQ(Fmt({"-i", "--no-backup", "src"}).exitCode, 0);
  for (const char* file : {"main.dpr", "units/Tools.PAS", "units/tidy.pp", "notes.txt"}) {
    EXPECT_EQ(ReadFile(dir / "patched/src/" + file), ReadFile(dir / "src/" + file)) << file;
  }
  EXPECT_EQ(Fmt({"--diff", "--check", "src"}).exitCode, 0);
}

TEST_F(KolvexfmtTest, LinesChangeOnlyTheLinesNamedWithTheIndentationOfTheirContext) {
  constexpr char kNested[] = "program p;\nbegin\nif a then\nbegin\nwriteln(x);x:=1;\nend;\ny:=2;\nend.\n";
  // Line 5 is split in two and indented as its block stands two levels deep; the block's
  // own lines stay as they were.
  Outcome run = Fmt({"--lines", "5:5"}, kNested);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "program p;\nbegin\nif a then\nbegin\n      WriteLn(x);\n      x := 1;\nend;\ny:=2;\nend.\n");
  run = Fmt({"--lines=4:4", "--lines", "7:7"}, kNested);
  EXPECT_EQ(run.out, "program p;\nbegin\nif a then\n    begin\nwriteln(x);x:=1;\nend;\n  y := 2;\nend.\n");

  // In place and --check see the same text; lines already formatted leave the file alone.
  WriteFile(dir / "a.pas", kNested);
  EXPECT_EQ(Fmt({"--check", "--lines", "1:2", "a.pas"}).exitCode, 0);
  EXPECT_EQ(Fmt({"--check", "--lines", "3:3", "a.pas"}).exitCode, 1);
  run = Fmt({"-i", "--no-backup", "--lines", "7:9", "a.pas"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "a.pas"), "program p;\nbegin\nif a then\nbegin\nwriteln(x);x:=1;\nend;\n  y := 2;\nend.\n");

  // The modern engine's formatting is cut back the same way: all lines give its whole
  // result, one line changes only what that line becomes.
  const auto modernRun = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--dialect", "modern"});
    return RunProgram(args, dir.path.string(), kNested);
  };
  const Outcome modern = modernRun({});
  ASSERT_EQ(modern.exitCode, 0) << modern.err;
  EXPECT_EQ(modernRun({"--lines", "1:8"}).out, modern.out);
  run = modernRun({"--lines", "7:7"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "program p;\nbegin\nif a then\nbegin\nwriteln(x);x:=1;\nend;\n" +
                         modern.out.substr(modern.out.find("  y")));

  // A text the engine cannot format is refused whatever the lines.
  run = Fmt({"--lines", "1:1"}, "begin\nend;\nend;\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");

  WriteFile(dir / "b.pas", kNested);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--lines", "3"}, std::vector<std::string>{"--lines", "5:2"},
        std::vector<std::string>{"--lines", "0:2"}, std::vector<std::string>{"--check", "--lines", "1:2", "a.pas", "b.pas"},
        std::vector<std::string>{"--check", "--lines", "1:2", "."}}) {
    const Outcome refused = Fmt(args, kNested);
    EXPECT_EQ(refused.exitCode, 2) << args[1];
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("--lines"), std::string::npos) << refused.err;
  }
}

// Files of every outcome, in a number that keeps eight workers busy.
void WriteManyFiles(const std::string& root) {
  const std::string kinds[] = {kMessy, kTidy, "begin\nend;\nend;\n", "begin\r\nx:=1;\r\n" + std::string(300, 'y'),
                               "{ comment\nstill } begin\nwriteln;\nend.\n"};
  for (int i = 0; i < 60; ++i) {
    WriteFile(root + "/d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".pas", kinds[i % 5]);
  }
}

TEST_F(KolvexfmtTest, EightWorkersGiveTheResultsOfOne) {
  WriteManyFiles(dir / "one");
  WriteManyFiles(dir / "eight");
  const Outcome diffOne = Fmt({"--diff", "-j", "1", "one"});
  const Outcome diffEight = Fmt({"--diff", "-j", "8", "one"});
  EXPECT_EQ(diffOne.exitCode, 2);
  EXPECT_EQ(diffEight.exitCode, diffOne.exitCode);
  EXPECT_EQ(diffEight.out, diffOne.out);
  EXPECT_EQ(diffEight.err, diffOne.err);

  const Outcome inPlaceOne = Fmt({"-i", "-j", "1", "one"});
  const Outcome inPlaceEight = Fmt({"-i", "-j", "8", "eight"});
  EXPECT_EQ(inPlaceEight.exitCode, inPlaceOne.exitCode);
  for (const auto& entry : fs::recursive_directory_iterator(dir / "one")) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), dir / "one").string();
    EXPECT_EQ(ReadFile(dir / "eight/" + relative), ReadFile(entry.path())) << relative;
  }
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir / "one"), fs::recursive_directory_iterator()),
            std::distance(fs::recursive_directory_iterator(dir / "eight"), fs::recursive_directory_iterator()));
}

TEST_F(KolvexfmtTest, DataFilesFromKolvexCfgAsTheInteractiveProgramNamesThem) {
  WriteFile(dir / "data/words.txt", "WriteLn\r\n");
  WriteFile(dir / "seps.txt", "_:=_\r\n");
  // A DOS path in capitals found through the DOS view, a host path as it stands.
  std::string dosDirectory = "C:";
  for (char c : dir.path.string()) dosDirectory += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  WriteFile(dir / "KOLVEX.CFG", dosDirectory + "\\DATA\\WORDS.TXT\r\nseps.txt\r\n");
  Outcome run = RunProgram({"--dialect", "classic"}, dir.path.string(), kMessy);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kTidy);

  // An option wins over the configuration file; a file that cannot be read stops the run.
  run = RunProgram({"--dialect", "classic", "--words", "seps.txt"}, dir.path.string(), kMessy);
  EXPECT_EQ(run.out, "program p;\nbegin\n  writeln(x);\n  x := 1;\nend.\n");
  WriteFile(dir / "KOLVEX.CFG", "DATA\\MISSING.TXT\r\n");
  run = RunProgram({"--dialect", "classic"}, dir.path.string(), kMessy);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kolvexfmt: kolvex.cfg: soubor se slovy DATA\\MISSING.TXT nelze otevřít: soubor nenalezen\n");

  // Without kolvex.cfg, no words and no separators.
  fs::remove(dir / "KOLVEX.CFG");
  run = RunProgram({"--dialect", "classic"}, dir.path.string(), kMessy);
  EXPECT_EQ(run.out, "program p;\nbegin\n  writeln(x);\n  x:=1;\nend.\n");
}

// A project with its kolvexfmt.toml, an inner project with one of its own, generated
// sources and include files that the walk leaves out.
void WriteProject(const std::string& root) {
  WriteFile(root + "/kolvexfmt.toml",
            "# the project's settings\n"
            "tab-size = 4\n"
            "words = \"data/words.txt\"\n"
            "separators = \"data/seps.txt\"\n"
            "exclude = [\"gen/\", \"*.inc\"]\n");
  WriteFile(root + "/data/words.txt", "WriteLn\r\n");
  WriteFile(root + "/data/seps.txt", "_:=_\r\n");
  WriteFile(root + "/src/main.pas", kMessy);
  WriteFile(root + "/src/gen/made.pas", kMessy);
  WriteFile(root + "/src/x.inc", kMessy);
  WriteFile(root + "/legacy/kolvexfmt.toml", "tab-size = 1\nline-ends = \"crlf\"\n");
  WriteFile(root + "/legacy/old.pas", kMessy);
}

constexpr char kTidyFour[] = "program p;\nbegin\n    WriteLn(x);\n    x := 1;\nend.\n";
constexpr char kTidyOneCrLf[] = "program p;\r\nbegin\r\n writeln(x);\r\n x:=1;\r\nend.\r\n";

TEST_F(KolvexfmtTest, AProjectIsFormattedByItsOwnSettingsFromAnyDirectory) {
  WriteProject(dir / "proj");
  // From above the project, and from inside another part of it: the same files, the same text.
  const Outcome check = RunProgram({"--dialect", "classic", "--check", "proj"}, dir.path.string());
  EXPECT_EQ(check.exitCode, 1) << check.err;
  EXPECT_EQ(check.out, "proj/legacy/old.pas\nproj/src/main.pas\n");
  const Outcome diffOne = RunProgram({"--dialect", "classic", "--diff", "-j", "1", "proj"}, dir.path.string());
  const Outcome diffEight = RunProgram({"--dialect", "classic", "--diff", "-j", "8", "proj"}, dir.path.string());
  EXPECT_EQ(diffEight.out, diffOne.out);

  const Outcome inPlace = RunProgram({"--dialect", "classic", "-i", "-j", "8", dir / "proj"}, dir / "proj/legacy");
  EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
  EXPECT_EQ(ReadFile(dir / "proj/src/main.pas"), kTidyFour);
  EXPECT_EQ(ReadFile(dir / "proj/legacy/old.pas"), kTidyOneCrLf);
  EXPECT_EQ(ReadFile(dir / "proj/src/gen/made.pas"), kMessy);
  EXPECT_EQ(ReadFile(dir / "proj/src/x.inc"), kMessy);

  // A file named on the command line is formatted though a pattern would leave it out; an
  // option of the command line wins over the file.
  const Outcome named = RunProgram({"--dialect", "classic", "-i", "--tab-size", "2", "proj/src/x.inc"}, dir.path.string());
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(ReadFile(dir / "proj/src/x.inc"), kTidy);

  // Without the project's file, its data files are not read: kolvex.cfg of the current
  // directory would name them, and --no-config reads neither.
  const Outcome none = RunProgram({"--dialect", "classic", "--no-config", "--check", "proj/src/gen/made.pas"}, dir.path.string());
  EXPECT_EQ(none.exitCode, 1);
  WriteFile(dir / "kolvex.cfg", "words.txt\r\nseps.txt\r\n");
  EXPECT_EQ(RunProgram({"--dialect", "classic"}, dir.path.string(), kMessy).out, kTidy);
  const Outcome standalone = RunProgram({"--dialect", "classic", "--no-config"}, dir.path.string(), kMessy);
  EXPECT_EQ(standalone.out, "program p;\nbegin\n  writeln(x);\n  x:=1;\nend.\n");
  // Where a project's file applies, kolvex.cfg names nothing.
  WriteFile(dir / "proj/legacy/kolvexfmt.toml", "");
  const Outcome project = RunProgram({"--dialect", "classic", "--stdin-filepath", "proj/legacy/new.pas"}, dir.path.string(), kMessy);
  EXPECT_EQ(project.out, "program p;\nbegin\n  writeln(x);\n  x:=1;\nend.\n");
}

TEST_F(KolvexfmtTest, ARefusedProjectFileStopsTheRunBeforeAnythingIsWritten) {
  WriteProject(dir / "proj");
  WriteFile(dir / "proj/legacy/kolvexfmt.toml", "tab-size = 1\nindent = 3\n");
  const Outcome run = RunProgram({"--dialect", "classic", "-i", "proj"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, dir / "proj/legacy/kolvexfmt.toml" + ":2: indent: neznámý klíč\n");
  EXPECT_EQ(ReadFile(dir / "proj/src/main.pas"), kMessy);
  EXPECT_EQ(ReadFile(dir / "proj/legacy/old.pas"), kMessy);

  WriteFile(dir / "proj/legacy/kolvexfmt.toml", "");
  WriteFile(dir / "proj/kolvexfmt.toml", "words = \"data/none.txt\"\n");
  const Outcome missing = RunProgram({"--dialect", "classic", "--check", "proj"}, dir.path.string());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err, "kolvexfmt: " + dir / "proj/kolvexfmt.toml" + ":1: soubor se slovy " +
                             dir / "proj/data/none.txt" + " nelze otevřít: soubor nenalezen\n");
}

TEST_F(KolvexfmtTest, PrintConfigShowsTheSettingsOfAPathAndTheirOrigins) {
  WriteProject(dir / "proj");
  const Outcome shown = RunProgram({"--dialect", "classic", "--max-line", "100", "--print-config", "proj/src/new.pas"}, dir.path.string());
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  const std::string file = dir / "proj/kolvexfmt.toml";
  EXPECT_NE(shown.out.find("# konfigurace: " + file + "\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("tab-size = 4                      # " + file + ":2\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("max-line = 100                    # příkazový řádek\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("words = \"" + dir / "proj/data/words.txt\""), std::string::npos) << shown.out;
  EXPECT_EQ(fmt_test::Listing(dir / "proj/src"), "gen main.pas x.inc ");  // nothing formatted
}

// An editor pipes its buffer through with the buffer's file name: the project's settings
// apply, messages name the file, and a refusal sends nothing to standard output.
TEST_F(KolvexfmtTest, StandardInputTakesTheSettingsAndNameOfItsFilePath) {
  WriteProject(dir / "proj");
  const Outcome run = RunProgram({"--dialect", "classic", "--stdin-filepath", "proj/src/unsaved.pas"}, dir.path.string(), kMessy);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kTidyFour);
  const Outcome refused =
      RunProgram({"--dialect", "classic", "--stdin-filepath", "proj/src/unsaved.pas", "-"}, dir.path.string(), "begin\nend;\nend;\n");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "proj/src/unsaved.pas:3: Někde chybí BEGIN nebo je navíc END; soubor zůstal beze změny\n");
  const Outcome misplaced = RunProgram({"--dialect", "classic", "--stdin-filepath", "x.pas", "proj/src/main.pas"}, dir.path.string());
  EXPECT_EQ(misplaced.exitCode, 2);
  EXPECT_EQ(misplaced.out, "");
  EXPECT_EQ(ReadFile(dir / "proj/src/main.pas"), kMessy);
}

// The project says its sources are in CP1250: Czech letters that Kamenický holds at other
// bytes come back at their own, and the width is counted in letters.
TEST_F(KolvexfmtTest, AProjectsEncodingIsReadAndWrittenBack) {
  WriteFile(dir / "proj/kolvexfmt.toml", "encoding = \"cp1250\"\nmax-line = 60\n");
  std::string letters;
  for (int i = 0; i < 55; ++i) letters += '\xF8';  // ř in CP1250
  WriteFile(dir / "proj/a.pas", "begin\nwriteln('" + letters + "');\nend.\n");
  const Outcome run = RunProgram({"--dialect", "classic", "-i", "proj"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "proj/a.pas"),
            "begin\n  writeln('" + letters.substr(0, 47) + "'+\n  '" + letters.substr(47) + "');\nend.\n");
}

// The program on a terminal: forkpty gives it one as standard input, output and error.
std::string RunOnTerminal(const std::vector<std::string>& arguments, const std::string& cwd) {
  std::vector<std::string> args = {KOLVEXFMT_BINARY};
  args.insert(args.end(), arguments.begin(), arguments.end());
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(cwd.c_str()) == 0) ::execv(args[0].c_str(), Argv(args).data());
    ::_exit(127);
  }
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<size_t>(n));
  ::close(master);
  ExitCodeOf(pid);
  return seen;
}

TEST_F(KolvexfmtTest, TheProgressBarAppearsOnlyOnATerminal) {
  WriteManyFiles(dir / "tree");
  const Outcome piped = Fmt({"--check", "tree"});
  EXPECT_EQ(piped.err.find("souborů"), std::string::npos);

  const std::string terminal =
      RunOnTerminal({"--words", "words.txt", "--separators", "seps.txt", "--check", "tree"}, dir.path.string());
  EXPECT_NE(terminal.find("60/60 souborů"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("\r\x1b[K"), std::string::npos);  // drawn in place and wiped
}

}  // namespace
}  // namespace kolvex

namespace kolvex {
namespace {

// Every refusal of the modern engine: the message at the line where the structure broke,
// naming the line of what was left open, exit code 2, and the file as it was.
struct ModernRefusal {
  const char* name;
  const char* source;
  const char* message;
};

// Blocks nested past the deepest level formatted; the first begin too deep opens line 1003.
std::string NestedBegins(int depth) {
  std::string text = "program p;\nbegin\n";
  for (int i = 0; i < depth; ++i) text += "begin\n";
  for (int i = 0; i < depth; ++i) text += "end;\n";
  return text + "end.\n";
}
const std::string kTooDeep = NestedBegins(1100);

const ModernRefusal kModernRefusals[] = {
    {"EndWithoutBlock", "program p;\nbegin\nend;\nend;\n", "p.pas:4: END bez otevřeného bloku"},
    {"UntilWithoutRepeat", "unit u;\ninterface\nimplementation\nuntil x;\nend.\n", "p.pas:4: UNTIL bez REPEAT"},
    {"ExceptWithoutTry", "unit u;\ninterface\nimplementation\nexcept\nend.\n", "p.pas:4: EXCEPT bez TRY"},
    {"EndWhileRepeatOpen", "program p;\nbegin\n  repeat\n    x := 1;\n  end;\nend.\n",
     "p.pas:5: END, ale REPEAT z řádku 3 není uzavřen"},
    {"UntilWhileBeginOpen", "program p;\nbegin\n  repeat\n    begin\n  until x;\nend.\n",
     "p.pas:5: UNTIL, ale BEGIN z řádku 4 není uzavřen"},
    {"FinallyWhileCaseOpen", "program p;\nbegin\n  try\n    case x of\n  finally\n  end;\nend.\n",
     "p.pas:5: FINALLY, ale CASE z řádku 4 není uzavřen"},
    {"UnitPartInsideAClass", "unit u;\ninterface\ntype\n  T = class\n    x: Integer;\nimplementation\nend.\n",
     "p.pas:6: IMPLEMENTATION, ale CLASS z řádku 4 není uzavřen"},
    {"NestedTooDeep", kTooDeep.c_str(), "p.pas:1003: bloky jsou vnořeny do více než 1000 úrovní"},
};

class ModernRefusalTest : public ::testing::TestWithParam<ModernRefusal> {};

TEST_P(ModernRefusalTest, TheFileStaysAsItWasWithTheLineAndTheOpener) {
  const ModernRefusal& c = GetParam();
  TempDir dir;
  WriteFile(dir / "p.pas", c.source);
  const Outcome run = RunProgram({"--dialect", "modern", "-i", "p.pas"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, std::string(c.message) + "; soubor zůstal beze změny\n");
  EXPECT_EQ(ReadFile(dir / "p.pas"), c.source);
  EXPECT_FALSE(Exists(dir / "p.bak"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, ModernRefusalTest, ::testing::ValuesIn(kModernRefusals),
                         [](const ::testing::TestParamInfo<ModernRefusal>& info) { return std::string(info.param.name); });

// An include file may start and end inside a block: it formats on its own, as a fragment.
TEST(ModernDialectTest, AnIncludeFileFormatsAsAFragment) {
  TempDir dir;
  WriteFile(dir / "part.inc", "x:=1;\nend;\nprocedure Q;\nbegin\ny;\n");
  const Outcome run = RunProgram({"--dialect", "modern", "--line-ends", "lf", "part.inc"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "x:=1;\nend;\nprocedure Q;\nbegin\n  y;\n");
}

// --max-line beyond the classic limit is the modern engine's alone.
TEST(ModernDialectTest, LongLinesUpToAThousandOnlyInModernMode) {
  TempDir dir;
  const std::string longCall = "program p;\nbegin\n  f(" + std::string(150, 'a') + ", b);\nend.\n";
  WriteFile(dir / "p.pas", longCall);
  const Outcome modern = RunProgram({"--dialect", "modern", "--max-line", "1000", "--line-ends", "lf", "p.pas"},
                                    dir.path.string());
  EXPECT_EQ(modern.exitCode, 0) << modern.err;
  EXPECT_EQ(modern.out, longCall);
  const Outcome classic = RunProgram({"--dialect", "classic", "--max-line", "200", "p.pas"}, dir.path.string());
  EXPECT_EQ(classic.exitCode, 2);
  EXPECT_NE(classic.err.find("umí jen --dialect modern"), std::string::npos) << classic.err;
  const Outcome unknown = RunProgram({"--dialect", "turbo", "p.pas"}, dir.path.string());
  EXPECT_EQ(unknown.exitCode, 2);
}

// A modern project: its file names the dialect, so lines up to a thousand are allowed, and
// its sources are UTF-8 unless it says otherwise; the command line's longer lines wait for
// the dialect that the file gives.
TEST(ModernDialectTest, AProjectFileChoosesTheDialectAndItsEncoding) {
  TempDir dir;
  WriteFile(dir / "m/kolvexfmt.toml", "dialect = \"modern\"\nmax-line = 300\n");
  const std::string source = "program p;\nbegin\n  s := '" + std::string(40, 'x') + "ř';\nend.\n";
  WriteFile(dir / "m/p.pas", source);
  const Outcome utf8 = RunProgram({"--line-ends", "lf", "m/p.pas"}, dir.path.string());
  EXPECT_EQ(utf8.exitCode, 0) << utf8.err;
  EXPECT_EQ(utf8.out, source);
  EXPECT_EQ(RunProgram({"--max-line", "500", "m/p.pas"}, dir.path.string()).exitCode, 0);
  WriteFile(dir / "p.pas", source);  // outside the project, in classic mode
  const Outcome classic = RunProgram({"--dialect", "classic", "--max-line", "500", "p.pas"}, dir.path.string());
  EXPECT_EQ(classic.exitCode, 2);
  EXPECT_TRUE(classic.err.starts_with("kolvexfmt: --max-line: hodnota 500 je nad 137, což umí jen --dialect modern\n"))
      << classic.err;

  // A byte that is not UTF-8 passes through the modern engine unchanged.
  WriteFile(dir / "m/bad.pas", "program p;\nbegin\n  s := '\xF8';\nend.\n");  // CP1250, not UTF-8
  const Outcome passedThrough = RunProgram({"--line-ends", "lf", "m/bad.pas"}, dir.path.string());
  EXPECT_EQ(passedThrough.exitCode, 0) << passedThrough.err;
  EXPECT_EQ(passedThrough.out, "program p;\nbegin\n  s := '\xF8';\nend.\n");
  const Outcome cp1250 = RunProgram({"--encoding", "cp1250", "--line-ends", "lf", "m/bad.pas"}, dir.path.string());
  EXPECT_EQ(cp1250.exitCode, 0) << cp1250.err;
  EXPECT_EQ(cp1250.out, "program p;\nbegin\n  s := '\xF8';\nend.\n");
}

}  // namespace
}  // namespace kolvex

namespace kolvex {
namespace {

// kolvexfmt.toml chooses the dialect too; a maximum over 137 is refused for the classic one,
// naming the line of the file that set it.
TEST(ModernDialectTest, TheProjectFileChoosesTheDialect) {
  TempDir dir;
  const std::string source = "program p;\nbegin\nx:=1; y:=2;\nend.\n";
  WriteFile(dir / "p.pas", source);
  WriteFile(dir / "kolvexfmt.toml", "dialect = \"modern\"\nmax-line = 200\nline-ends = \"lf\"\n");
  const Outcome modern = RunProgram({"p.pas"}, dir.path.string());
  EXPECT_EQ(modern.exitCode, 0) << modern.err;
  EXPECT_EQ(modern.out, "program p;\nbegin\n  x:=1;\n  y:=2;\nend.\n");

  WriteFile(dir / "kolvexfmt.toml", "dialect = \"classic\"\nmax-line = 200\n");
  const Outcome classic = RunProgram({"p.pas"}, dir.path.string());
  EXPECT_EQ(classic.exitCode, 2);
  EXPECT_NE(classic.err.find("kolvexfmt.toml:2: max-line: hodnota 200 je nad 137"), std::string::npos) << classic.err;
  EXPECT_EQ(classic.out, "");
}

}  // namespace
}  // namespace kolvex
