// Real conditions around the real binaries: SIGTERM and SIGHUP during a long run, a words
// file that is a directory, a directory given as the input, an existing backup and an
// output directory that loses its write permission, for kolvex in an 80 x 25 terminal
// (tmux); a full disk, directories where files belong, a directory without write
// permission and a kill in the middle of a run, for kolvexfmt. Each ends as it must, the
// terminal left usable, and no file loses a byte.
//
// Permission bits do not stop root, so the cases that need them run the program as the
// user nobody (setpriv), or are skipped with a message where that cannot be done.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kolvex_dialog_keys.h"
#include "tmux_session.h"

namespace kolvex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kFarewell[] = "  Thank you for using KOLVEX.....";
constexpr uid_t kNobody = 65534;
constexpr int kLongRunLines = 1'000'000;

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Shell(const std::string& command, int* exitCode = nullptr) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return output;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command prefix that runs a program as a user whom permission bits stop; empty when
// this process is such a user already. Sets why when it cannot be done.
std::vector<std::string> AsUnprivilegedUser(std::string& why) {
  if (::geteuid() != 0) return {};
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) {
    why = "running as root, and setpriv is not there to drop the privileges that ignore permission bits";
    return {};
  }
  return {"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody), "--clear-groups"};
}

// A copy of the example data in a fresh directory that every user can read.
class ExampleDirectory {
 public:
  ExampleDirectory() {
    char pattern[] = "/tmp/kolvex-real-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* name : {"words.txt", "separators.txt", "sample.pas", "kolvex.cfg"}) {
      fs::copy_file(fs::path(KOLVEX_EXAMPLE_DIR) / name, dir_ / name);
    }
  }
  ~ExampleDirectory() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }
  ExampleDirectory(const ExampleDirectory&) = delete;
  ExampleDirectory& operator=(const ExampleDirectory&) = delete;

  const fs::path& Path() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

// ---- kolvex in a terminal ------------------------------------------------------------------

class KolvexRealConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    source = ReadBytes(dir / "sample.pas");
  }

  TmuxOptions InDirectory() const {
    TmuxOptions options;
    options.workingDirectory = dir.Path().string();
    return options;
  }

  // Whether the terminal the program ran in is back in its usual modes: lines edited and
  // echoed, as curses found them.
  static std::string TerminalModes(const TmuxSession& session) {
    const std::string tty = Shell("env -u TMUX tmux -L " + Quote(session.Socket()) + " display-message -p -t main " +
                                  "'#{pane_tty}' 2>/dev/null");
    std::istringstream modes(Shell("stty -a -F " + Quote(tty.substr(0, tty.find('\n'))) + " 2>&1"));
    std::set<std::string> settings;
    for (std::string word; modes >> word;) settings.insert(word.back() == ';' ? word.substr(0, word.size() - 1) : word);
    std::string found;
    for (const std::string mode : {"icanon", "echo", "icrnl", "opost"}) {
      found += (settings.contains(mode) ? mode : settings.contains("-" + mode) ? "-" + mode : "?" + mode) + " ";
    }
    return found;
  }
  static constexpr char kUsualModes[] = "icanon echo icrnl opost ";

  // A run that the error report ended: its exit code, the report on the screen, the
  // terminal usable, and no farewell.
  static void ExpectRunTimeError(TmuxSession& session, int code, const std::string& report) {
    EXPECT_EQ(session.WaitForExit(), code) << session.ScreenText();
    EXPECT_TRUE(session.WaitForText("Runtime error " + std::to_string(code) + ": " + report)) << session.ScreenText();
    EXPECT_EQ(TerminalModes(session), kUsualModes);
    EXPECT_EQ(session.ScreenText().find(kFarewell), std::string::npos);
  }

  ExampleDirectory dir;
  std::string source;
};

class SignalDuringALongRunTest : public KolvexRealConditionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringALongRunTest, EndsWithTheSignalsCodeTheTerminalRestoredAndWholeLinesWritten) {
  std::string big;
  for (int i = 0; i < kLongRunLines; ++i) big += "x;\r\n";
  WriteBytes(dir / "big.pas", big);
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AnswerUpToConfirmation(session, "BIG.PAS", "BIG.OUT");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("║x;")) << session.ScreenText();
  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam()) << session.ScreenText();
  EXPECT_EQ(TerminalModes(session), kUsualModes);
  EXPECT_EQ(session.ScreenText().find("║"), std::string::npos) << "curses mode left\n" << session.ScreenText();

  EXPECT_TRUE(ReadBytes(dir / "big.pas") == big) << "the input was changed";
  const std::string output = ReadBytes(dir / "big.out");
  ASSERT_EQ(output.size() % 4, 0u) << "the output ends inside a line";
  EXPECT_GT(output.size(), 0u);
  EXPECT_LT(output.size(), big.size()) << "the run ended before the signal came";
  EXPECT_TRUE(big.starts_with(output)) << "the output is not the first lines of the input";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringALongRunTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Sigterm" : "Sighup"); });

// A words file that is no regular file, named by kolvex.cfg: a directory, a FIFO (whose
// open would wait for a writer) or a device that gives bytes without end. Each is the
// data file that cannot be opened, at once.
struct DataFileCase {
  const char* name;
  const char* configLine;
};

class DataFileThatIsNoFileTest : public KolvexRealConditionsTest, public ::testing::WithParamInterface<DataFileCase> {};

TEST_P(DataFileThatIsNoFileTest, IsTheDataFileMessage) {
  fs::create_directory(dir / "WORDS");
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
  WriteBytes(dir / "kolvex.cfg", std::string(GetParam().configLine) + "\r\nseparators.txt\r\n");
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AnswerUpToConfirmation(session, "SAMPLE.PAS", "SAMPLE.OUT");
  session.SendKeys({"Enter"});
  AtText(session, "I/O Chyba - nejspíše", {"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_TRUE(session.WaitForText(kFarewell)) << session.ScreenText();
  EXPECT_FALSE(fs::exists(dir / "sample.out")) << "the output was created although the run could not start";
  EXPECT_TRUE(ReadBytes(dir / "sample.pas") == source);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataFileThatIsNoFileTest,
                         ::testing::Values(DataFileCase{"Directory", "WORDS"}, DataFileCase{"Fifo", "FIFO.TXT"},
                                           DataFileCase{"Device", "C:\\DEV\\ZERO"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The output one host file with the input under another name: the original must end whole
// in the backup and the output be formatted, never both emptied.
class SameFileUnderAnotherNameTest : public KolvexRealConditionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SameFileUnderAnotherNameTest, KeepsTheOriginalInTheBackup) {
  const bool symbolic = GetParam();
  if (symbolic) {  // as "mv sample.pas other.pas; ln -s other.pas sample.pas"
    fs::rename(dir / "sample.pas", dir / "other.pas");
    fs::create_symlink("other.pas", dir / "sample.pas");
  } else {
    fs::create_hard_link(dir / "sample.pas", dir / "other.pas");
  }
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AnswerUpToConfirmation(session, "SAMPLE.PAS", "OTHER.PAS");
  session.SendKeys({"Enter"});
  AtText(session, "Doba zpracování:", {"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_TRUE(ReadBytes(dir / "sample.bak") == source) << "the backup does not hold the original";
  EXPECT_TRUE(ReadBytes(dir / "other.pas") == ReadBytes(KOLVEX_SAMPLE_FORMATTED)) << "the output is not formatted";
}

INSTANTIATE_TEST_SUITE_P(Links, SameFileUnderAnotherNameTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Symbolic" : "Hard"); });

// Under a file size limit the write past it fails: the run-time error of a full disk, with
// the terminal restored, instead of SIGXFSZ ending the program in curses mode.
TEST_F(KolvexRealConditionsTest, FileSizeLimitIsRunTimeError101) {
  std::string big;
  for (int i = 0; i < 100'000; ++i) big += "x;\r\n";
  WriteBytes(dir / "big.pas", big);
  TmuxSession session({"sh", "-c", "ulimit -f 100 && exec " + Quote(KOLVEX_PROGRAM)}, InDirectory());
  AnswerUpToConfirmation(session, "BIG.PAS", "BIG.OUT");
  session.SendKeys({"Enter"});
  ExpectRunTimeError(session, 101, "disk write error on");
  EXPECT_TRUE(ReadBytes(dir / "big.pas") == big);
  const std::string output = ReadBytes(dir / "big.out");
  EXPECT_EQ(output.size() % 4, 0u) << "the output ends inside a line";
  EXPECT_TRUE(big.starts_with(output));
}

// The output's directory removed while the run waits at the spelling question: the run
// must end with the error of a failed close, not with the green box naming a file that is
// not there.
TEST_F(KolvexRealConditionsTest, OutputRemovedDuringTheRunIsAFailedClose) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "neznamy;\r\n";
  WriteBytes(dir / "input.pas", input);
  fs::create_directory(dir / "OUT");
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  TypeFileName(session, "Zadej vstupní soubor:", "INPUT.PAS");
  TypeFileName(session, "Zadej výstupní soubor:", "OUT\\INPUT.OUT");
  AtText(session, "Použít jako datové soubory", {"Enter"});
  AtText(session, "Zadej velikost tabelátoru", {"Enter"});
  AtText(session, "Pokud některé slovo", {"Right", "Enter"});  // "Ručně": the run asks
  for (const char* prompt : {"Odmezeřování znaku", "Zadej maximalní délku", "Jak provádět dělení", "Je všechno OK?"}) {
    AtText(session, prompt, {"Enter"});
  }
  ASSERT_TRUE(session.WaitForText("Zadejte správně")) << session.ScreenText();
  fs::remove_all(dir / "OUT");
  session.SendKeys({"Enter"});
  ExpectRunTimeError(session, 101, "disk write error on");
  EXPECT_EQ(session.ScreenText().find("Vše proběhlo v pořádku"), std::string::npos) << session.ScreenText();
  EXPECT_TRUE(ReadBytes(dir / "input.pas") == input);
}

// A FIFO typed into the file prompts: as the input it is no file to read and write, as the
// output no file that can be written without a reader at its other end; neither waits.
TEST_F(KolvexRealConditionsTest, FifoTypedIntoTheFilePromptsIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "fifo.pas").c_str(), 0644), 0);
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  TypeFileName(session, "Zadej vstupní soubor:", "FIFO.PAS");
  AtText(session, "Soubor neexistuje", {"Enter"});
  session.SendKeys({"Home"});
  for (int i = 0; i < 40; ++i) session.SendKeys({"DC"});
  session.SendText("SAMPLE.PAS");
  session.SendKeys({"Enter"});
  TypeFileName(session, "Zadej výstupní soubor:", "FIFO.PAS");
  AtText(session, "Spatna cesta nebo soubor nelze zapsat", {"Enter"});
  AtText(session, "Zadej výstupní soubor:", {"Escape"});
  AtText(session, "Opravdu chcete ukončit", {"Left", "Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(TerminalModes(session), kUsualModes);
}

// A directory typed into the file prompt that its user may not search fails as the
// host's change of directory would, with the message of any bad path.
TEST_F(KolvexRealConditionsTest, TypedDirectoryWithoutSearchPermissionIsABadPath) {
  std::string why;
  std::vector<std::string> command = AsUnprivilegedUser(why);
  if (!why.empty()) GTEST_SKIP() << why;
  command.push_back(KOLVEX_PROGRAM);
  fs::create_directory(dir / "LOCKED");
  WriteBytes(dir / "LOCKED/inside.pas", source);
  fs::permissions(dir / "LOCKED", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TmuxSession session(command, InDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  TypeFileName(session, "Zadej vstupní soubor:", "LOCKED\\");
  AtText(session, "Zadali jste spatnou cestu", {"Enter"});
  AtText(session, "Zadej vstupní soubor:", {"Escape"});
  AtText(session, "Opravdu chcete ukončit", {"Left", "Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(TerminalModes(session), kUsualModes);
}

// A directory typed as the input file is no file to read: the file prompt says so and
// waits for another answer (a directory is entered only when typed with its backslash).
TEST_F(KolvexRealConditionsTest, DirectoryGivenAsTheInputIsRefusedByTheFilePrompt) {
  fs::create_directory(dir / "INNER");
  WriteBytes(dir / "INNER/inner.pas", source);
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  TypeFileName(session, "Zadej vstupní soubor:", "INNER");
  AtText(session, "Soubor neexistuje", {"Enter"});
  AtText(session, "Zadej vstupní soubor:", {"Escape"});
  AtText(session, "Opravdu chcete ukončit", {"Left", "Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_TRUE(session.WaitForText(kFarewell)) << session.ScreenText();
  EXPECT_EQ(TerminalModes(session), kUsualModes);
  EXPECT_TRUE(ReadBytes(dir / "INNER/inner.pas") == source);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "INNER"), fs::directory_iterator()), 1);
}

TEST_F(KolvexRealConditionsTest, ExistingBackupStopsTheRunBeforeAnythingIsWritten) {
  WriteBytes(dir / "sample.bak", "an older backup\r\n");
  TmuxSession session({KOLVEX_PROGRAM}, InDirectory());
  AnswerUpToConfirmation(session, "SAMPLE.PAS", "SAMPLE.PAS");
  session.SendKeys({"Enter"});
  ExpectRunTimeError(session, 5, "file access denied on");
  EXPECT_TRUE(ReadBytes(dir / "sample.pas") == source) << "the input was changed";
  EXPECT_EQ(ReadBytes(dir / "sample.bak"), "an older backup\r\n") << "an existing backup was replaced";
}

// The output directory is writable while the dialog checks the output file, and loses its
// write permission before the run creates it.
TEST_F(KolvexRealConditionsTest, OutputDirectoryWithoutWritePermissionIsRunTimeError5) {
  std::string why;
  std::vector<std::string> command = AsUnprivilegedUser(why);
  if (!why.empty()) GTEST_SKIP() << why;
  command.push_back(KOLVEX_PROGRAM);
  // The input prompt wants a file that its user may read and write.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "sample.pas").c_str(), kNobody, kNobody), 0);
  }
  fs::create_directory(dir / "OUT");
  fs::permissions(dir / "OUT", fs::perms::all);
  TmuxSession session(command, InDirectory());
  AnswerUpToConfirmation(session, "SAMPLE.PAS", "OUT\\SAMPLE.OUT");
  fs::permissions(dir / "OUT", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  session.SendKeys({"Enter"});
  ExpectRunTimeError(session, 5, "file access denied on");
  EXPECT_TRUE(fs::is_empty(dir / "OUT"));
  EXPECT_TRUE(ReadBytes(dir / "sample.pas") == source);
}

// ---- kolvexfmt -----------------------------------------------------------------------------

class KolvexfmtRealConditionsTest : public ::testing::Test {
 protected:
  // kolvexfmt run in the example directory through the shell (redirections included): its
  // exit code, and standard error in messages.
  // around: what runs the program inside the time limit (prlimit, setpriv). These cases are
  // the classic engine's unless the arguments name a dialect.
  int Format(const std::string& arguments, const std::string& prefix = "", const std::string& around = "") {
    const std::string command = "cd " + Quote(dir.Path().string()) + " && " + prefix + " timeout " +
                                std::to_string(seconds) + " " + around + " " + Quote(KOLVEXFMT_PROGRAM) +
                                (arguments.find("--dialect") == std::string::npos ? " --dialect classic " : " ") +
                                arguments + " 2>" + Quote((dir / "err").string());
    const int status = std::system(command.c_str());
    messages = ReadBytes(dir / "err");
    fs::remove(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // kolvexfmt started in the example directory with its standard error in the file err;
  // the caller waits for it.
  pid_t Start(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(dir.Path().c_str()) != 0) ::_exit(127);
      std::freopen("err", "w", stderr);
      std::vector<char*> argv = {const_cast<char*>(KOLVEXFMT_PROGRAM), const_cast<char*>("--dialect"),
                                 const_cast<char*>("classic")};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(KOLVEXFMT_PROGRAM, argv.data());
      ::_exit(127);
    }
    return child;
  }

  // Its exit code (128 + n when a signal ended it), and standard error in messages.
  int Wait(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    messages = ReadBytes(dir / "err");
    fs::remove(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The staged files of kolvexfmt in the example directory.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      if (entry.path().filename().string().starts_with(".kolvexfmt-")) names.push_back(entry.path().filename());
    }
    return names;
  }

  // Polls until the run has staged its formatted text (it is then formatting) or ended.
  bool WaitForStaging(pid_t child) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!TemporaryFiles().empty()) return true;
      siginfo_t info {};
      if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child) {
        return false;
      }
    }
    return false;
  }

  // A source that takes a while to format: the attacks come while it runs.
  std::string WriteBigSource(const std::string& name) {
    std::string big;
    for (int i = 0; i < 500'000; ++i) big += "a:=b+c;\r\n";
    WriteBytes(dir / name, big);
    return big;
  }

  ExampleDirectory dir;
  std::string messages;
  int seconds = 300;
};

TEST_F(KolvexfmtRealConditionsTest, RefusesWhatItCannotUseAndChangesNothing) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  fs::create_directory(dir / "DIR");
  const std::string source = ReadBytes(dir / "sample.pas");
  struct Case {
    const char* what;
    std::string arguments;
    std::string messageFrom;  // what the message names first
  };
  const Case cases[] = {
      {"standard output on a full disk", "sample.pas >/dev/full", "kolvexfmt: "},
      {"the list of --check on a full disk", "--check sample.pas >/dev/full", "kolvexfmt: "},
      {"the patch of --diff on a full disk", "--diff sample.pas DIR >/dev/full", "kolvexfmt: "},
      {"an output file on a full disk", "-o /dev/full sample.pas", "/dev/full: "},
      {"a words file that is a directory", "-i --words DIR sample.pas", "kolvexfmt: "},
      {"a separators file that is a directory", "-i --separators DIR sample.pas", "kolvexfmt: "},
      {"standard input that is a directory", "<DIR", "kolvexfmt: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.arguments), 2) << c.what;
    EXPECT_TRUE(messages.starts_with(c.messageFrom) && messages.ends_with("\n")) << c.what << ": " << messages;
    EXPECT_TRUE(ReadBytes(dir / "sample.pas") == source) << c.what;
    EXPECT_FALSE(fs::exists(dir / "sample.bak")) << c.what;
  }
}

TEST_F(KolvexfmtRealConditionsTest, InPlaceInADirectoryWithoutWritePermissionLeavesTheFile) {
  std::string why;
  std::string prefix;
  for (const std::string& part : AsUnprivilegedUser(why)) prefix += Quote(part) + " ";
  if (!why.empty()) GTEST_SKIP() << why;
  fs::create_directory(dir / "RO");
  fs::copy_file(dir / "sample.pas", dir / "RO/sample.pas");
  fs::permissions(dir / "RO", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string source = ReadBytes(dir / "sample.pas");
  EXPECT_EQ(Format("-i RO/sample.pas", prefix), 2) << messages;
  EXPECT_NE(messages.find("RO/sample.pas"), std::string::npos) << messages;
  EXPECT_TRUE(ReadBytes(dir / "RO/sample.pas") == source);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "RO"), fs::directory_iterator()), 1) << "a file was left";
}

// Killed at any moment of an in-place run, the source is either as it was or formatted
// whole: the formatted text goes to a temporary file that takes the source's name only
// once it is complete.
TEST_F(KolvexfmtRealConditionsTest, KilledDuringAnInPlaceRunLeavesTheSourceWholeOrFormattedWhole) {
  std::string big;
  for (int i = 0; i < 500'000; ++i) big += "a:=b+c;\r\n";
  WriteBytes(dir / "big.pas", big);
  fs::copy_file(dir / "big.pas", dir / "whole.pas");
  ASSERT_EQ(Format("-i --no-backup --separators separators.txt whole.pas"), 0) << messages;
  const std::string formatted = ReadBytes(dir / "whole.pas");
  ASSERT_NE(formatted, big);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::chdir(dir.Path().c_str());
    ::execl(KOLVEXFMT_PROGRAM, KOLVEXFMT_PROGRAM, "--dialect", "classic", "-i", "--separators", "separators.txt",
            "big.pas",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // As soon as the temporary file is there, the formatted text is on its way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool staging = false;
  bool ended = false;
  while (!staging && !ended && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      staging = staging || entry.path().filename().string().starts_with(".kolvexfmt-");
    }
    ended = ::waitpid(child, nullptr, WNOHANG) == child;
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }

  const std::string after = ReadBytes(dir / "big.pas");
  EXPECT_TRUE(after == big || after == formatted) << "the source holds " << after.size() << " bytes, neither the "
                                                  << big.size() << " of the source nor the " << formatted.size()
                                                  << " of its formatted text";
  if (fs::exists(dir / "big.bak")) {
    EXPECT_TRUE(ReadBytes(dir / "big.bak") == big) << "the backup does not hold the source";
  }
}

// ---- kolvexfmt attacked ----------------------------------------------------------------------

// In a walk a symbolic link is passed over, to a file (of any name, anywhere) as to a
// directory; the same link named on the command line is formatted through.
TEST_F(KolvexfmtRealConditionsTest, AWalkFollowsNoSymbolicLinkOutOfTheTree) {
  const std::string text = "begin\nx;\nend.\n";
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "tree/src");
  WriteBytes(dir / "outside/bashrc", text);
  WriteBytes(dir / "outside/deep.pas", text);
  fs::create_symlink("../../outside/bashrc", dir / "tree/src/types.inc");
  fs::create_directory_symlink("../../outside", dir / "tree/src/lib");
  WriteBytes(dir / "tree/src/main.pas", text);

  EXPECT_EQ(Format("-i tree"), 0) << messages;
  EXPECT_NE(ReadBytes(dir / "tree/src/main.pas"), text) << "the tree's own source was not formatted";
  EXPECT_EQ(ReadBytes(dir / "outside/bashrc"), text);
  EXPECT_EQ(ReadBytes(dir / "outside/deep.pas"), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), fs::directory_iterator()), 2)
      << "a file was written outside the tree";
  EXPECT_TRUE(fs::is_symlink(dir / "tree/src/types.inc"));

  EXPECT_EQ(Format("-i --no-backup tree/src/types.inc"), 0) << messages;
  EXPECT_EQ(ReadBytes(dir / "outside/bashrc"), ReadBytes(dir / "tree/src/main.pas"));
  EXPECT_TRUE(fs::is_symlink(dir / "tree/src/types.inc")) << "the link was replaced by a file";
}

// Stopped while it formats, the source is edited (in place, or by a new file renamed over
// it as editors save); when it goes on, the edit must stay and no backup be left.
struct EditCase {
  const char* name;
  bool renamedOver;
  bool backup;
};

class EditedWhileFormattingTest : public KolvexfmtRealConditionsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditedWhileFormattingTest, TheEditStaysAndTheFileIsReported) {
  const EditCase& c = GetParam();
  const std::string edited = "begin\r\nedited;\r\nend.\r\n";
  bool attacked = false;
  for (int attempt = 0; attempt < 5 && !attacked; ++attempt) {
    WriteBigSource("big.pas");
    std::vector<std::string> arguments = {"-i", "--separators", "separators.txt", "big.pas"};
    arguments.insert(arguments.begin() + 1, c.backup ? "--backup" : "--no-backup");
    const pid_t child = Start(arguments);
    ASSERT_GT(child, 0);
    if (WaitForStaging(child)) {
      ::kill(child, SIGSTOP);
      int status = 0;
      ::waitpid(child, &status, WUNTRACED);
      attacked = WIFSTOPPED(status) && !TemporaryFiles().empty();  // not renamed over the source yet
      if (attacked && c.renamedOver) {
        WriteBytes(dir / "big.new", edited);
        fs::rename(dir / "big.new", dir / "big.pas");
      } else if (attacked) {
        WriteBytes(dir / "big.pas", edited);
      }
      ::kill(child, SIGCONT);
    }
    const int exitCode = Wait(child);
    if (!attacked) {
      fs::remove(dir / "big.bak");
      continue;
    }
    EXPECT_EQ(exitCode, 2) << messages;
    EXPECT_TRUE(messages.starts_with("big.pas: soubor se během formátování změnil")) << messages;
    EXPECT_EQ(ReadBytes(dir / "big.pas"), edited);
    EXPECT_FALSE(fs::exists(dir / "big.bak"));
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  if (!attacked) GTEST_SKIP() << "each run ended before it could be stopped";
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedWhileFormattingTest,
                         ::testing::Values(EditCase{"InPlace", false, true}, EditCase{"RenamedOver", true, true},
                                           EditCase{"InPlaceWithoutBackup", false, false},
                                           EditCase{"RenamedOverWithoutBackup", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where no thread can be started (the user's limit of processes reached), the run goes on
// in the main thread alone, with the output of the run with its threads.
TEST_F(KolvexfmtRealConditionsTest, ThreadsThatCannotStartLeaveTheResultAsItIs) {
  if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit is not installed";
  // The limit counts every process of the user. As root the limited runs get a user of
  // their own: nobody runs other programs of the suite at the same time, and a program
  // started past its user's limit is refused.
  std::string limitedUser;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
    limitedUser = "setpriv --reuid=47913 --regid=47913 --clear-groups ";
  }
  for (int i = 0; i < 4; ++i) fs::create_directories(dir / ("tree/d" + std::to_string(i)));
  for (int i = 0; i < 40; ++i) {
    WriteBytes(dir / ("tree/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".pas"),
               i % 3 == 0 ? "begin\r\n  x;\r\nend.\r\n" : "begin\r\nx;\r\nend.\r\n");
  }
  const std::string arguments = "--check -j 4 tree >out";
  const int free = Format(arguments);
  const std::string expected = ReadBytes(dir / "out");
  ASSERT_EQ(free, 1) << messages;
  ASSERT_FALSE(expected.empty());
  // The leak check of a sanitizer build runs on a thread of its own at the exit, which the
  // limit forbids as well.
  EXPECT_EQ(Format(arguments, "", "env ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=1 " + limitedUser), 1) << messages;
  EXPECT_EQ(ReadBytes(dir / "out"), expected);
  EXPECT_EQ(messages, "");
  // Some threads started and the others refused: the user of its own may run the program,
  // the thread that watches for signals and one worker.
  if (limitedUser.empty()) return;
  EXPECT_EQ(Format(arguments, "", "env ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=3 " + limitedUser), 1) << messages;
  EXPECT_EQ(ReadBytes(dir / "out"), expected);
  EXPECT_EQ(messages, "");
}

// Started with standard input and error closed, the program's first files would take their
// numbers, and the message on a refused file would be written into the next source's
// temporary file and renamed over that source.
TEST_F(KolvexfmtRealConditionsTest, ClosedStandardStreamsTakeNoFileNumber) {
  WriteBytes(dir / "a.pas", "begin\r\nx;\r\nend.\r\n");
  WriteBytes(dir / "b.pas", "begin\r\nx;\r\nend;\r\nend.\r\n");
  WriteBytes(dir / "c.pas", "begin\r\nx;\r\nend.\r\n");
  const std::string formatted = "begin\r\n  x;\r\nend.\r\n";
  const std::string closing = "sh -c 'exec \"$0\" \"$@\" 0<&- 2>&-'";
  EXPECT_EQ(Format("-j 1 -i a.pas b.pas c.pas", "", closing), 2);
  EXPECT_EQ(ReadBytes(dir / "a.pas"), formatted);
  EXPECT_EQ(ReadBytes(dir / "b.pas"), "begin\r\nx;\r\nend;\r\nend.\r\n");
  EXPECT_EQ(ReadBytes(dir / "c.pas"), formatted);
}

// Past the file size limit a write fails instead of ending the program: the file is
// reported, the temporary file removed, nothing else written.
TEST_F(KolvexfmtRealConditionsTest, TheFileSizeLimitIsAFailedWrite) {
  const std::string big = WriteBigSource("big.pas");
  for (const char* arguments : {"-i --separators separators.txt big.pas", "-o out.pas --separators separators.txt big.pas"}) {
    EXPECT_EQ(Format(arguments, "ulimit -f 100 &&"), 2) << arguments << ": " << messages;
    EXPECT_EQ(messages, "big.pas: chyba zápisu na disk; soubor zůstal beze změny\n") << arguments;
    EXPECT_TRUE(ReadBytes(dir / "big.pas") == big) << arguments;
    EXPECT_TRUE(TemporaryFiles().empty()) << arguments;
    EXPECT_FALSE(fs::exists(dir / "big.bak")) << arguments;
    EXPECT_FALSE(fs::exists(dir / "out.pas")) << arguments;
  }
}

// A device or a FIFO where a source or a data file belongs is refused at once: nothing
// waits for a writer that never comes or reads without end.
TEST_F(KolvexfmtRealConditionsTest, DevicesAndFifosAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "fifo.pas").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
  fs::create_directories(dir / "tree");
  ASSERT_EQ(::mkfifo((dir / "tree/pipe.pas").c_str(), 0644), 0);
  WriteBytes(dir / "tree/a.pas", "begin\r\n  x;\r\nend.\r\n");
  seconds = 20;  // a hang ends as a failure, not as a stuck suite
  struct Case {
    const char* arguments;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"--check /dev/zero", 2, "/dev/zero: není obyčejný soubor"},
      {"-i fifo.pas", 2, "fifo.pas: není obyčejný soubor"},
      {"<sample.pas --words fifo.txt", 2, "kolvexfmt: "},
      {"<sample.pas --separators /dev/zero", 2, "kolvexfmt: "},
      {"--check tree", 0, ""},  // a FIFO met in a walk is no source
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(std::string(c.arguments) + " >/dev/null"), c.exitCode) << c.arguments << ": " << messages;
    EXPECT_TRUE(messages.starts_with(c.message)) << c.arguments << ": " << messages;
  }
  WriteBytes(dir / "kolvex.cfg", "fifo.txt\r\nseparators.txt\r\n");
  EXPECT_EQ(Format("<sample.pas >/dev/null"), 2) << messages;
  EXPECT_NE(messages.find("fifo.txt"), std::string::npos) << messages;
}

// SIGTERM, SIGINT and SIGHUP end an in-place run by that signal, its temporary file
// removed first; the source is whole, as it was or formatted.
class SignalDuringAnInPlaceRunTest : public KolvexfmtRealConditionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringAnInPlaceRunTest, RemovesItsTemporaryFileAndEndsByTheSignal) {
  const std::string big = WriteBigSource("big.pas");
  const pid_t child = Start({"-i", "--backup", "--separators", "separators.txt", "big.pas"});
  ASSERT_GT(child, 0);
  const bool staging = WaitForStaging(child);
  ::kill(child, GetParam());
  const int exitCode = Wait(child);
  if (!staging || exitCode == 0) GTEST_SKIP() << "the run ended before the signal came";
  EXPECT_EQ(exitCode, 128 + GetParam()) << messages;
  EXPECT_TRUE(TemporaryFiles().empty()) << TemporaryFiles().front();
  const std::string after = ReadBytes(dir / "big.pas");
  if (after != big) {
    EXPECT_TRUE(ReadBytes(dir / "big.bak") == big) << "formatted, but the backup does not hold the source";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAnInPlaceRunTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : info.param == SIGINT ? "Sigint" : "Sighup");
                         });

}  // namespace
}  // namespace kolvex::e2e
