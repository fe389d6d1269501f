// Whole runs of the program on the scripted console, from the title screen to the farewell:
// the worked examples and the line loop's edge cases end to end, the messages that end a
// run early, a key or a signal during the run, the completion report and its time, and the
// fatal errors with their exit codes.
#include "run/run_control.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exit.h"
#include "platform/file_faults.h"
#include "run/run_hooks.h"
#include "run/run_test_support.h"

namespace kolvex {
namespace {

// Enough idle polls that no key is seen between the lines of any run here.
constexpr uint32_t kNoKeyDuringRun = 1'000'000;

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    drive.Write("WORK/kolvex.cfg", "words.txt\r\nsep.txt\r\n");
    drive.Write("WORK/words.txt", "");
    drive.Write("WORK/sep.txt", "");
  }
  ~RunTest() override { SetTerminalHooks({}); }

  // The dialog answered with settings, the input file holding input.
  void StartRun(const std::string& input, const ProgramSettings& s = TestSettings()) {
    drive.Write("WORK/test.pas", input);
    AnswerDialog(p, s, true);
  }
  // No key during the run, then a key for the completion box.
  void FinishRun() { p.IdlePolls(kNoKeyDuringRun).Key(kKeyEnter); }
  // The red box of a run that ends early, checked when it waits for its key.
  void ExpectRedMessage(const CountedString& text) {
    p.IdlePolls(kNoKeyDuringRun);
    p.Then([text] {
      EXPECT_TRUE(ScreenShows(text)) << ScreenDump();
      EXPECT_EQ(CharAt(12, 12), 0xBA);
      EXPECT_EQ(AttributeAt(12, 12), 0x4C);  // light red on red
    });
    p.Key(kKeyEnter);
  }
  RunOutcome Run() {
    const RunOutcome outcome = RunKolvex();
    EXPECT_EQ(p.KeysLeft(), 0u);
    return outcome;
  }
  void ExpectRegularEnd(const RunOutcome& outcome) {
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.farewell);
    EXPECT_TRUE(outcome.errorReport.empty()) << outcome.errorReport;
    EXPECT_EQ(RowText(1, 1, 33), kFarewellLine);
  }
  std::string Output() const { return drive.Read("WORK/out.pas"); }

  MappedDrive drive;
  ScriptedPlatform p;
};

// ---- Formatting end to end -----------------------------------------------------------

struct GoldenRun {
  const char* name;
  std::string separators;
  bool hardSpaces;
  std::string input;
  std::string expected;
};

class GoldenRunTest : public RunTest, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(GoldenRunTest, OutputFileHoldsExactlyTheFormattedLines) {
  const GoldenRun& c = GetParam();
  drive.Write("WORK/sep.txt", c.separators);
  ProgramSettings s = TestSettings();
  s.formatting.hardSpaces = c.hardSpaces;
  StartRun(c.input, s);
  FinishRun();
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), c.expected);
}

const std::string k78(78, 'a');

INSTANTIATE_TEST_SUITE_P(
    Runs, GoldenRunTest,
    ::testing::Values(
        GoldenRun{"RoadOfOneLine", "_:=_\r\n", false, "begin\r\nif a then x:=1; y:=2;\r\nend.\r\n",
                  "begin\r\n  if a then x := 1;\r\n  y := 2;\r\nend.\r\n"},
        GoldenRun{"CommentAcrossLines", "", false, "begin x := 1; { first\r\n  second } y := 2;\r\nend.\r\n",
                  "begin\r\n  x := 1;{ first\r\n  second }\r\n  y := 2;\r\nend.\r\n"},
        GoldenRun{"ThenElseBlocks", "", false, "if a then\r\nbegin\r\nx := 1;\r\nend\r\nelse\r\ny := 2;\r\n",
                  "if a then\r\n  begin\r\n    x := 1;\r\n  end\r\nelse\r\n  y := 2;\r\n"},
        GoldenRun{"RoutineWithSection", "", false,
                  "procedure P(var a: integer);\r\nvar\r\ni: integer;\r\nbegin\r\nfor i := 1 to a do begin\r\n"
                  "a := a - 1\r\nend\r\nend;\r\n",
                  "procedure P(var a: integer);\r\nvar\r\n  i: integer;\r\nbegin\r\n  for i := 1 to a do\r\n"
                  "    begin\r\n      a := a - 1\r\n    end\r\nend;\r\n"},
        GoldenRun{"SoftSpacing", "_:=_\r\n_+_\r\n,_\r\n", false, "a:=b+ c ,d;\r\n", "a := b + c , d;\r\n"},
        GoldenRun{"HardSpacing", "_:=_\r\n_+_\r\n,_\r\n", true, "a:=b+ c ,d;\r\n", "a := b + c, d;\r\n"},
        GoldenRun{"EmptyInput", "", false, "", ""},
        GoldenRun{"LastLineWithoutLineEnd", "", false, "a;\r\nb;", "a;\r\nb;\r\n"},
        GoldenRun{"CtrlZEndsTheText", "", false, "a;\r\nb;\x1A" "c;\r\nd;\r\n", "a;\r\nb;\r\n"},
        GoldenRun{"PendingTextAfterTheLastLine", "", false, "x := 1; y := 2;", "x := 1;\r\ny := 2;\r\n"},
        GoldenRun{"EveryLineEndBecomesCrLf", "", false, "a;\nb;\rc;\r\n", "a;\r\nb;\r\nc;\r\n"},
        GoldenRun{"LineOfExactlyMaxLineLength", "", false, k78 + "\r\n", k78 + "\r\n"},
        GoldenRun{"LineOneLongerIsSplit", "", false, k78 + "b\r\n", k78 + "\r\nb\r\n"}),
    [](const ::testing::TestParamInfo<GoldenRun>& info) { return std::string(info.param.name); });

// The screen during the run: every written line echoed in the output window, yellow on
// blue; the green completion box names the output file and the time across midnight.
TEST_F(RunTest, CompletionReportsTheOutputFileAndTheTimeAcrossMidnight) {
  StartRun("begin\r\nx;\r\nend.\r\n");
  p.QueueTimes({{23, 59, 50, 0}, {0, 0, 10, 0}});
  p.IdlePolls(kNoKeyDuringRun);
  p.Then([] {
    EXPECT_EQ(RowText(2, 2, 6), "begin") << ScreenDump();
    EXPECT_EQ(RowText(3, 2, 5), "  x;");
    EXPECT_EQ(RowText(4, 2, 5), "end.");
    EXPECT_EQ(AttributeAt(2, 2), 0x1E);
    EXPECT_TRUE(ScreenShows(kam("Vše proběhlo v pořádku")));
    EXPECT_TRUE(ScreenShows(CountedString("C:\\WORK\\out.pas")));
    EXPECT_TRUE(ScreenShows(kam("Doba zpracování:")));
    EXPECT_TRUE(ScreenShows(CountedString("0 hod 0 min 20 sec")));
    EXPECT_EQ(AttributeAt(12, 9) & 0x7F, 0x2A);  // light green on green
  });
  p.Key(kKeyEnter);
  ExpectRegularEnd(Run());
}

TEST(CompletionMessage, CountsHoursMinutesAndSecondsAndCrossesMidnight) {
  EXPECT_EQ(ElapsedSeconds(SecondsOfDay({23, 59, 50, 0}), SecondsOfDay({0, 0, 10, 0})), 20);
  EXPECT_EQ(ElapsedSeconds(SecondsOfDay({10, 0, 0, 99}), SecondsOfDay({11, 2, 5, 0})), 3725);
  const CountedString message = CompletionMessage(CountedString("C:\\OUT.PAS"), 3725);
  EXPECT_EQ(message.Str().substr(message.Length() - 17), "1 hod 2 min 5 sec");
}

TEST(CompletionMessage, AVeryLongOutputPathCutsTheEndOfTheMessage) {
  const CountedString path = CountedString("C:\\") + CountedString(std::string(170, 'A'));
  const CountedString message = CompletionMessage(path, 20);
  EXPECT_EQ(message.Length(), 255);
  EXPECT_NE(message.Str().find(path.Str()), std::string::npos);
  EXPECT_EQ(message.Str().find(" sec"), std::string::npos);
}

// ---- Runs that end early ---------------------------------------------------------------

TEST_F(RunTest, LineLongerThan255BytesIsReportedAndNothingOfItWritten) {
  StartRun("a;\r\n" + std::string(300, 'b') + "\r\nc;\r\n");
  ExpectRedMessage(kam("Řádek 2 je delší než 255 znaků a nelze"));
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "a;\r\n");
}

// 150 pairs "a=" grow to "a = " under the separators list: 600 bytes, which a line of 255
// cannot hold.
TEST_F(RunTest, LineThatFormattingWouldGrowPast255BytesIsReported) {
  drive.Write("WORK/sep.txt", "_=_\r\n");
  std::string grows;
  for (int i = 0; i < 150; ++i) grows += "a=";
  StartRun("a;\r\nb;\r\n" + grows + "\r\nc;\r\n");
  ExpectRedMessage(kam("Řádek 3 je delší než 255 znaků a nelze"));
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "a;\r\nb;\r\n");
}

TEST_F(RunTest, UnbalancedEndIsReportedAndTheLinesBeforeItKept) {
  StartRun("begin\r\nend;\r\nend;\r\nx;\r\n");
  ExpectRedMessage(kam("Někde chybí BEGIN nebo je navíc END"));
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "begin\r\nend;\r\n");
}

TEST_F(RunTest, MissingWordsFileIsReportedAndTheSeparatorsFileNeverOpened) {
  drive.Write("WORK/kolvex.cfg", "nowords.txt\r\nsep.txt\r\n");
  drive.Write("WORK/test.pas", "x;\r\n");
  const ProgramSettings s = TestSettings();
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  p.Key(kKeyEnter);
  AnswerOptions(p, s.formatting);
  // From the confirmation on, the opens for reading are counted: the words file's only.
  p.Then([] { ArmFileFault({FileOperation::kOpenRead, 0, 0}); });
  p.Key(kKeyEnter);
  p.Then([] { EXPECT_EQ(CountedFileOperations(), 1u); });
  ExpectRedMessage(kam("I/O Chyba - nejspíše špatně zadaný soubor"));
  const RunOutcome outcome = Run();
  DisarmFileFaults();
  ExpectRegularEnd(outcome);
  EXPECT_FALSE(drive.Exists("WORK/out.pas"));
}

// ---- A key during the run ------------------------------------------------------------

constexpr int kLines = 10;

std::string NumberedLines() {
  std::string text;
  for (int i = 1; i <= kLines; ++i) text += "x" + std::to_string(i) + ";\r\n";
  return text;
}

TEST_F(RunTest, KeyDuringTheRunAnsweredNeGoesOnWithoutLosingOrDoublingALine) {
  StartRun(NumberedLines());
  // An extended key whose second byte would be Esc at the quit question, had it been left.
  p.IdlePolls(3).ExtendedKey(kKeyEsc);
  p.Then([] { EXPECT_TRUE(ScreenShows(kam("Opravdu chcete ukončit"))) << ScreenDump(); });
  p.Key(kKeyEnter);  // "Ne"
  FinishRun();
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), NumberedLines());
}

TEST_F(RunTest, KeyDuringTheRunAnsweredAnoClosesBothFilesWithEveryLineSoFar) {
  StartRun(NumberedLines());
  p.IdlePolls(3).Key('x');
  p.ExtendedKey(kScanLeft).Key(kKeyEnter);  // "Ano"
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "x1;\r\nx2;\r\nx3;\r\nx4;\r\n");
}

TEST_F(RunTest, SignalDuringTheRunEndsItWithTheLinesWrittenSoFar) {
  static int linesBeforeSignal;
  linesBeforeSignal = 5;
  SetTerminalHooks({nullptr, [] { return --linesBeforeSignal > 0 ? 0 : 15; }});
  StartRun(NumberedLines());
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.exitCode, 128 + 15);
  EXPECT_FALSE(outcome.farewell);
  EXPECT_EQ(Output(), "x1;\r\nx2;\r\nx3;\r\nx4;\r\nx5;\r\n");
}

// ---- Fatal errors --------------------------------------------------------------------

// The output is small enough to stay in the buffer until the end of the loop: the failure
// comes before the completion box, which never asks for its key.
TEST_F(RunTest, FailedWriteOfTheOutputIsFatalWithErrorNumber101) {
  StartRun(NumberedLines());
  ScopedFileFault full({FileOperation::kWrite, 1, ENOSPC});
  p.IdlePolls(kNoKeyDuringRun);
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.exitCode, 101);
  EXPECT_FALSE(outcome.farewell);
  EXPECT_EQ(outcome.errorReport, "Runtime error 101: disk write error on C:\\WORK\\out.pas");
}

// ---- The manual split and the spelling prompt ----------------------------------------

// Every refused choice opens the window again with the cursor on the first character:
// position 0, a cut inside a word, a cut inside ":=", then a blank is accepted.
TEST_F(RunTest, ManualSplitAsksAgainUntilTheChoiceIsAccepted) {
  const std::string rest = "abcdefghij abcdefghij abcdefghij abcdefghij abc;";
  ProgramSettings s = TestSettings();
  s.formatting.autoSplit = false;
  s.formatting.maxLineLength = 60;
  StartRun("abcdefghi:=bcdefghij " + rest + "\r\n", s);
  p.IdlePolls(kNoKeyDuringRun);
  const auto choose = [&](int rights) {
    p.IdlePolls(kNoKeyDuringRun);
    p.Then([] { EXPECT_TRUE(ScreenShows(kam("Uprav délku tohoto řádku:"))) << ScreenDump(); });
    for (int i = 0; i < rights; ++i) p.ExtendedKey(kScanRight);
    p.Key(kKeyEnter);
  };
  choose(0);
  choose(3);
  choose(10);
  choose(20);
  FinishRun();
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "abcdefghi:=bcdefghij\r\n" + rest + "\r\n");
}

class SpellingPromptTest : public RunTest {
 protected:
  void StartAskingRun() {
    ProgramSettings s = TestSettings();
    s.formatting.unknownWordPolicy = AskUser;
    StartRun("Counter := COUNTER;\r\nx;\r\n", s);
    p.IdlePolls(kNoKeyDuringRun);
  }
  // The red prompt box with the field holding text.
  void ExpectPrompt(const std::string& text) {
    p.Then([text] {
      EXPECT_TRUE(ScreenShows(kam("Zadejte správně (velké/malé písmena):"))) << ScreenDump();
      EXPECT_TRUE(ScreenShows(CountedString(text + " "))) << ScreenDump();
    });
  }
  // An answer that ends a prompt; reading it passes over the idle polls queued before, so
  // the polls between the following lines are queued again.
  void Answer(uint8_t key) { p.Key(key).IdlePolls(kNoKeyDuringRun); }
  // The prompt for the single-letter x of the second line: accepted as it stands.
  void AcceptX() { Answer(kKeyEnter); }
};

// The field is two columns wider than the word: its cells are those on the field's
// background from the word's first letter on.
TEST_F(SpellingPromptTest, TheFieldIsTwoColumnsWiderThanTheWord) {
  StartAskingRun();
  p.Then([] {
    for (uint8_t row = 1; row <= Console::kRows; ++row) {
      const size_t at = RowText(row).find("Counter");
      if (at == std::string::npos) continue;
      const auto first = static_cast<uint8_t>(at + 1);
      const auto background = [row](int column) { return TheConsole().CellAt(column, row).attribute & 0x70; };
      uint8_t width = 0;
      while (first + width <= Console::kColumns && background(first + width) == background(first)) {
        ++width;
      }
      EXPECT_EQ(width, 9) << ScreenDump();
      return;
    }
    ADD_FAILURE() << "no prompt on the screen\n" << ScreenDump();
  });
  Answer(kKeyEnter);
  AcceptX();
  p.Key(kKeyEnter);
  ExpectRegularEnd(Run());
}

TEST_F(SpellingPromptTest, AcceptedSpellingIsUsedForEveryLaterOccurrence) {
  StartAskingRun();
  ExpectPrompt("Counter");
  Answer(kKeyEnter);
  AcceptX();
  p.Key(kKeyEnter);
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "Counter := Counter;\r\nx;\r\n");
}

TEST_F(SpellingPromptTest, AnotherWordIsRefusedAndComesBackInTheField) {
  StartAskingRun();
  for (int i = 0; i < 7; ++i) p.Key(kKeyBackspace);
  p.Text(CountedString("COUNTEn")).Key(kKeyEnter);
  ExpectPrompt("COUNTEn");
  p.Key(kKeyBackspace).Text(CountedString("R"));
  Answer(kKeyEnter);
  AcceptX();
  p.Key(kKeyEnter);
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "COUNTER := COUNTER;\r\nx;\r\n");
}

// A letter that the word does not hold is not taken, so the answer is the word at once.
TEST_F(SpellingPromptTest, TheFieldTakesOnlyTheWordsOwnLettersInEitherCase) {
  StartAskingRun();
  for (int i = 0; i < 7; ++i) p.Key(kKeyBackspace);
  p.Text(CountedString("COUNqxTER"));
  Answer(kKeyEnter);
  AcceptX();
  p.Key(kKeyEnter);
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "COUNTER := COUNTER;\r\nx;\r\n");
}

TEST_F(SpellingPromptTest, EscThenNeAsksAgainWithTheWordAsWritten) {
  StartAskingRun();
  p.Key(kKeyBackspace).Key(kKeyEsc);
  p.Key(kKeyEnter);  // "Ne"
  ExpectPrompt("Counter");
  Answer(kKeyEnter);
  AcceptX();
  p.Key(kKeyEnter);
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "Counter := Counter;\r\nx;\r\n");
}

TEST_F(SpellingPromptTest, EscThenAnoEndsTheRunWithTheLinesWrittenSoFar) {
  ProgramSettings s = TestSettings();
  s.formatting.unknownWordPolicy = AskUser;
  StartRun("begin\r\nCounter;\r\n", s);
  p.IdlePolls(kNoKeyDuringRun);
  Answer(kKeyEnter);  // begin, as the prompt offers it
  p.Key(kKeyEsc).ExtendedKey(kScanLeft).Key(kKeyEnter);
  ExpectRegularEnd(Run());
  EXPECT_EQ(Output(), "begin\r\n");
}

}  // namespace
}  // namespace kolvex
