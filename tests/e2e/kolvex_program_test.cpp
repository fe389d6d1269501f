// The real kolvex in an 80 x 25 terminal (tmux), on a copy of the shipped example data:
// complete runs through the start-up dialog, formatting in place, quitting by a key and by
// a signal during a long run, and a fatal write error, each checked by the output file's
// bytes, the exit code and the screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kolvex_dialog_keys.h"
#include "tmux_session.h"

namespace kolvex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kFarewell[] = "  Thank you for using KOLVEX.....";
// Short lines, many of them, so that the run is still going when the key or signal comes.
constexpr int kLongRunLines = 1'000'000;

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class KolvexProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // A valid 8.3 name, so that no alias stands for it: an alias is numbered among the
    // names of /tmp, which other tests running at the same time add and remove.
    char pattern[] = "/tmp/KVXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"words.txt", "separators.txt", "sample.pas", "kolvex.cfg"}) {
      fs::copy_file(fs::path(KOLVEX_EXAMPLE_DIR) / name, dir_ / name);
    }
    source_ = ReadBytes(dir_ / "sample.pas");
    formatted_ = ReadBytes(KOLVEX_SAMPLE_FORMATTED);
    ASSERT_FALSE(formatted_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  TmuxOptions InExampleDirectory() const {
    TmuxOptions options;
    options.workingDirectory = dir_.string();
    return options;
  }

  // The options as they are offered, then "Ano" at "Je všechno OK?".
  static void KeepOptionsAndConfirm(TmuxSession& session) {
    KeepOptions(session);
    session.SendKeys({"Enter"});
  }
  static void AnswerWithConfigFile(TmuxSession& session, const std::string& input, const std::string& output) {
    AnswerUpToConfirmation(session, input, output);
    session.SendKeys({"Enter"});
  }
  static void FinishAtCompletion(TmuxSession& session) {
    AtText(session, "Doba zpracování:", {"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
    EXPECT_TRUE(session.WaitForText(kFarewell)) << session.ScreenText();
  }

  void WriteLongInput() const {
    std::ofstream file(dir_ / "big.pas", std::ios::binary);
    for (int i = 0; i < kLongRunLines; ++i) file << "x;\r\n";
  }
  // What a run stopped early left: whole lines "x;", fewer than the input had.
  void ExpectWholeLinesOfTheLongInput() const {
    const std::string output = ReadBytes(dir_ / "big.out");
    ASSERT_EQ(output.size() % 4, 0u);
    const size_t lines = output.size() / 4;
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, static_cast<size_t>(kLongRunLines)) << "the run ended before it was stopped";
    for (size_t i = 0; i < output.size(); i += 4) {
      ASSERT_EQ(output.compare(i, 4, "x;\r\n"), 0) << "at byte " << i;
    }
  }

  fs::path dir_;
  std::string source_;
  std::string formatted_;
};

TEST_F(KolvexProgramTest, CompleteRunOnTheExampleDataWithTheConfigFile) {
  TmuxSession session({KOLVEX_PROGRAM}, InExampleDirectory());
  AnswerWithConfigFile(session, "SAMPLE.PAS", "SAMPLE.OUT");
  ASSERT_TRUE(session.WaitForText("Doba zpracování:")) << session.ScreenText();
  const std::string screen = session.ScreenText();
  EXPECT_NE(screen.find("sample.out"), std::string::npos) << screen;
  EXPECT_NE(screen.find("║end."), std::string::npos) << "the last line echoed in the output window\n" << screen;
  FinishAtCompletion(session);
  EXPECT_EQ(ReadBytes(dir_ / "sample.out"), formatted_);
  EXPECT_EQ(ReadBytes(dir_ / "sample.pas"), source_);
}

TEST_F(KolvexProgramTest, DataFilesChosenInTheFilePromptByArrowKeys) {
  fs::remove(dir_ / "kolvex.cfg");
  TmuxSession session({KOLVEX_PROGRAM}, InExampleDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  // Each list: "..", sample.pas, separa_1.txt (separators.txt), words.txt.
  AtText(session, "sample  .pas", {"Down", "Enter"});
  TypeFileName(session, "Zadej výstupní soubor:", "SAMPLE.OUT");
  AtText(session, "spravne napsana", {});
  AtText(session, "words   .txt", {"Down", "Down", "Down", "Enter"});
  AtText(session, "odmezeřené znaky", {});
  AtText(session, "separa_1.txt", {"Down", "Down", "Enter"});
  KeepOptionsAndConfirm(session);
  FinishAtCompletion(session);
  EXPECT_EQ(ReadBytes(dir_ / "sample.out"), formatted_);
}

// Started in a directory with a long name holding a file with a long name: Tab gives the
// path field the directory in 8.3 form, which the field can take; the file's alias typed
// after it opens the file, and the output is written beside it.
TEST_F(KolvexProgramTest, APathWithLongNamesCanBeTypedInThePathField) {
  const fs::path project = dir_ / "Pascal projects";
  fs::create_directory(project);
  for (const char* name : {"words.txt", "separators.txt", "kolvex.cfg"}) fs::rename(dir_ / name, project / name);
  fs::rename(dir_ / "sample.pas", project / "very long name.pas");
  TmuxOptions options;
  options.workingDirectory = project.string();
  TmuxSession session({KOLVEX_PROGRAM}, options);
  const std::string directory = "C:\\TMP\\" + dir_.filename().string() + "\\PASCAL_1\\";
  std::string shown = directory;
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  AtText(session, "K O L V E X", {"Enter"});
  AtText(session, "Zadej vstupní soubor:", {});
  ASSERT_TRUE(session.WaitForText("verylo_1.pas")) << session.ScreenText();
  session.SendKeys({"Tab"});
  ASSERT_TRUE(session.WaitForText(shown)) << "the field starts with the directory\n" << session.ScreenText();
  session.SendText("VERYLO_1.PAS");
  session.SendKeys({"Enter"});
  TypeFileName(session, "Zadej výstupní soubor:", "OUT.PAS");
  AtText(session, "Použít jako datové soubory", {"Enter"});
  KeepOptionsAndConfirm(session);
  ASSERT_TRUE(session.WaitForText("Doba zpracování:")) << session.ScreenText();
  EXPECT_NE(session.ScreenText().find(shown + "out.pas"), std::string::npos) << session.ScreenText();
  FinishAtCompletion(session);
  EXPECT_EQ(ReadBytes(project / "out.pas"), formatted_);
  EXPECT_EQ(ReadBytes(project / "very long name.pas"), source_);
}

// The input picked from the list (a full path) and the output typed as a bare name: one
// file, so the input is kept as the backup and the formatted text takes its name.
TEST_F(KolvexProgramTest, FormattingAFileInPlaceKeepsTheBackup) {
  TmuxSession session({KOLVEX_PROGRAM}, InExampleDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  AtText(session, "sample  .pas", {"Down", "Down", "Enter"});
  TypeWholePath(session, "Zadej výstupní soubor:", "SAMPLE.PAS");
  AtText(session, "Použít jako datové soubory", {"Enter"});
  KeepOptionsAndConfirm(session);
  FinishAtCompletion(session);
  EXPECT_EQ(ReadBytes(dir_ / "sample.bak"), source_);
  EXPECT_EQ(ReadBytes(dir_ / "sample.pas"), formatted_);
}

TEST_F(KolvexProgramTest, QuittingByAKeyDuringALongRun) {
  WriteLongInput();
  TmuxSession session({KOLVEX_PROGRAM}, InExampleDirectory());
  AnswerWithConfigFile(session, "BIG.PAS", "BIG.OUT");
  AtText(session, "║x;", {"x"});
  AtText(session, "Opravdu chcete ukončit", {"Left", "Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_TRUE(session.WaitForText(kFarewell)) << session.ScreenText();
  ExpectWholeLinesOfTheLongInput();
}

TEST_F(KolvexProgramTest, SigtermDuringALongRunKeepsTheLinesWritten) {
  WriteLongInput();
  TmuxSession session({KOLVEX_PROGRAM}, InExampleDirectory());
  AnswerWithConfigFile(session, "BIG.PAS", "BIG.OUT");
  ASSERT_TRUE(session.WaitForText("║x;")) << session.ScreenText();
  session.Signal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM) << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find("║"), std::string::npos) << "curses mode left\n" << session.ScreenText();
  ExpectWholeLinesOfTheLongInput();
}

// The output is written out before the completion box: the write fails there, and the run
// ends with the run-time error instead of a report of success, curses mode left for the
// shell.
TEST_F(KolvexProgramTest, OutputOnAFullDiskIsRunTimeError101) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string script =
      "\"$0\"; code=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo; exit $code";
  TmuxSession session({"/bin/sh", "-c", script, KOLVEX_PROGRAM}, InExampleDirectory());
  AtText(session, "K O L V E X", {"Enter"});
  TypeFileName(session, "Zadej vstupní soubor:", "SAMPLE.PAS");
  TypeWholePath(session, "Zadej výstupní soubor:", "C:\\DEV\\FULL");
  AtText(session, "Použít jako datové soubory", {"Enter"});
  KeepOptionsAndConfirm(session);
  EXPECT_EQ(session.WaitForExit(), 101) << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find("Doba zpracování:"), std::string::npos);
  EXPECT_TRUE(session.WaitForText("Runtime error 101: disk write error on C:\\DEV\\full")) << session.ScreenText();
  EXPECT_TRUE(session.WaitForText("icanon echo")) << "the terminal is usable again\n" << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find(kFarewell), std::string::npos);
}

// Both programs share the engine and the line loop: for the same file and settings the
// batch formatter, told to end lines with CR LF, writes exactly what the interactive program
// writes. The input joins the sample and the golden cases' inputs (blocks, comments and
// strings, long lines and literals, tabs and LF line ends, a unit's final end, a record's
// variant parts).
TEST_F(KolvexProgramTest, BatchFormatterWritesTheBytesOfTheInteractiveProgram) {
  std::string input = source_;
  for (const char* name : {"blocks", "comments", "spelling", "splitting", "spacing", "declarations", "variants"}) {
    input += ReadBytes(fs::path(KOLVEX_GOLDEN_CASES) / name / "input.pas");
  }
  std::ofstream(dir_ / "mixed.pas", std::ios::binary) << input;

  TmuxSession session({KOLVEX_PROGRAM}, InExampleDirectory());
  AnswerWithConfigFile(session, "MIXED.PAS", "MIXED.OUT");
  FinishAtCompletion(session);
  const std::string interactive = ReadBytes(dir_ / "mixed.out");
  ASSERT_FALSE(interactive.empty());

  // kolvexfmt takes kolvex.cfg from its current directory, as kolvex does.
  const std::string command = "cd '" + dir_.string() + "' && " + KOLVEXFMT_PROGRAM +
                              " --dialect classic --line-ends crlf -o batch.out mixed.pas";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(dir_ / "batch.out"), interactive);
}

// A terminal that goes away without sending a hang-up (here: a pty that is not the
// program's controlling terminal, its other side closed) ends the program as a hang-up
// would, instead of leaving it spinning on reads that answer nothing.
TEST(KolvexLosingItsTerminal, EndsAsAfterAHangUp) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
    close(slave), close(master);
    setenv("TERM", "xterm-256color", 1);
    if (chdir(KOLVEX_EXAMPLE_DIR) != 0) _exit(99);
    execl(KOLVEX_PROGRAM, KOLVEX_PROGRAM, static_cast<char*>(nullptr));
    _exit(98);
  }
  close(slave);
  // The title screen is up once the program has drawn a good deal of the screen.
  std::string shown;
  char buffer[4096];
  while (shown.find("K O L V E X") == std::string::npos) {
    pollfd input{master, POLLIN, 0};
    ASSERT_GT(poll(&input, 1, 10'000), 0) << "the title screen never came";
    const ssize_t n = read(master, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    shown.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(50'000);
  }
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "still running 5 s after its terminal went away";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

// Without a terminal on standard input the program says so and ends before curses mode.
TEST(KolvexWithoutTerminal, RefusesToStartWithExitCode1) {
  char pattern[] = "/tmp/kolvex-e2e-stderr-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  const std::string command =
      std::string("timeout 10 ") + KOLVEX_PROGRAM + " < /dev/null > /dev/null 2> " + pattern;
  const int status = std::system(command.c_str());
  const std::string errors = ReadBytes(pattern);
  fs::remove(pattern);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(errors.find("terminál"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("\x1b"), std::string::npos) << "no terminal control sequences";
}

}  // namespace
}  // namespace kolvex::e2e
