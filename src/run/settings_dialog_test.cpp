// The start-up dialog on the scripted console: the order of its questions with and without
// a configuration file, the checks of the two number prompts, Esc and "Ne" at the quit
// question, the summary and the main screen.
#include "run/settings_dialog.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/exit.h"
#include "run/run_control.h"
#include "run/run_test_support.h"

namespace kolvex {
namespace {

class SettingsDialogTest : public ::testing::Test {
 protected:
  SettingsDialogTest() {
    TheRun() = RunState();
    TheRun().startDirectory = Dos().CurrentDirectory();
    drive.Write("WORK/test.pas", "begin end.\r\n");
    drive.Write("WORK/words.txt", "WriteLn\r\n");
    drive.Write("WORK/sep.txt", "_:=_\r\n");
  }

  // Runs the dialog; the script must be used up exactly.
  void RunDialog() {
    AskSettings();
    EXPECT_EQ(p.KeysLeft(), 0u);
  }

  // A check of the screen at the moment the program asks for its next key.
  void ExpectOnScreen(const CountedString& text) {
    p.Then([text] { EXPECT_TRUE(ScreenShows(text)) << ScreenDump(); });
  }
  void ExpectNotOnScreen(const CountedString& text) {
    p.Then([text] { EXPECT_FALSE(ScreenShows(text)) << ScreenDump(); });
  }

  MappedDrive drive;
  ScriptedPlatform p;
  const ProgramSettings s = TestSettings();
};

// The words prompt wraps at 27 columns; its second row is its own.
const CountedString kWordsPrompt = CountedString("spravne napsana");
const CountedString kConfigQuestion = kam("Použít jako datové soubory");

TEST_F(SettingsDialogTest, WithoutConfigFileTheDataFilesAreAskedRightAfterTheOutput) {
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  ExpectOnScreen(kWordsPrompt);
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);
  AnswerOptions(p, s.formatting);
  p.Key(kKeyEnter);
  RunDialog();

  const ProgramSettings& got = TheRun().settings;
  EXPECT_EQ(got.inputPath, s.inputPath);
  EXPECT_EQ(got.outputPath, s.outputPath);
  EXPECT_EQ(got.wordsPath, s.wordsPath);
  EXPECT_EQ(got.separatorsPath, s.separatorsPath);
  EXPECT_EQ(got.formatting.tabSize, 2);
  EXPECT_EQ(got.formatting.unknownWordPolicy, FirstOccurrence);
  EXPECT_FALSE(got.formatting.hardSpaces);
  EXPECT_EQ(got.formatting.maxLineLength, 78);
  EXPECT_TRUE(got.formatting.autoSplit);
}

TEST_F(SettingsDialogTest, AcceptedConfigFileGivesItsTwoLinesAsTheDataFiles) {
  drive.Write("WORK/kolvex.cfg", "words.txt\r\nsep.txt\r\nignored\r\n");
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  ExpectOnScreen(kConfigQuestion);
  ExpectOnScreen(CountedString("words.txt"));
  ExpectOnScreen(CountedString("sep.txt"));
  p.Key(kKeyEnter);
  AnswerOptions(p, s.formatting);
  p.Key(kKeyEnter);
  RunDialog();

  EXPECT_EQ(TheRun().settings.wordsPath, CountedString("words.txt"));
  EXPECT_EQ(TheRun().settings.separatorsPath, CountedString("sep.txt"));
}

TEST_F(SettingsDialogTest, OneLineConfigFileOffersAnEmptySeparatorsPath) {
  drive.Write("WORK/kolvex.cfg", "words.txt");
  AnswerDialog(p, s, true);
  RunDialog();
  EXPECT_EQ(TheRun().settings.wordsPath, CountedString("words.txt"));
  EXPECT_TRUE(TheRun().settings.separatorsPath.Empty());
}

TEST_F(SettingsDialogTest, AConfigFileThatCannotBeReadIsPassedOverSilently) {
  std::filesystem::create_directory(drive.Host("WORK/kolvex.cfg"));
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  ExpectNotOnScreen(kConfigQuestion);
  ExpectOnScreen(kWordsPrompt);
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);
  AnswerOptions(p, s.formatting);
  p.Key(kKeyEnter);
  RunDialog();
  EXPECT_EQ(TheRun().settings.wordsPath, s.wordsPath);
}

TEST_F(SettingsDialogTest, NeAtTheConfigQuestionThenNeAtTheConfirmationAsksForTheDataFilesAtOnce) {
  drive.Write("WORK/kolvex.cfg", "words.txt\r\nsep.txt\r\n");
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  p.ExtendedKey(kScanRight).Key(kKeyEnter);  // "Ne": the files are asked for
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);
  AnswerOptions(p, s.formatting);
  p.ExtendedKey(kScanRight).Key(kKeyEnter);  // "Je všechno OK?" "Ne"

  // The second pass: input and output again, then the data files without the question.
  TypePath(p, CountedString("C:\\WORK\\words.txt"));
  TypePath(p, CountedString("C:\\WORK\\second.pas"));
  ExpectNotOnScreen(kConfigQuestion);
  ExpectOnScreen(kWordsPrompt);
  TypePath(p, CountedString("C:\\WORK\\sep.txt"));
  TypePath(p, CountedString("C:\\WORK\\words.txt"));
  AnswerOptions(p, s.formatting);
  p.Key(kKeyEnter);
  RunDialog();

  const ProgramSettings& got = TheRun().settings;
  EXPECT_EQ(got.inputPath, CountedString("C:\\WORK\\words.txt"));
  EXPECT_EQ(got.outputPath, CountedString("C:\\WORK\\second.pas"));
  EXPECT_EQ(got.wordsPath, CountedString("C:\\WORK\\sep.txt"));
  EXPECT_EQ(got.separatorsPath, CountedString("C:\\WORK\\words.txt"));
}

TEST_F(SettingsDialogTest, TheSecondPassShowsTheOptionsOfTheFirstAsDefaults) {
  ProgramSettings changed = s;
  changed.formatting.tabSize = 4;
  changed.formatting.unknownWordPolicy = AskUser;
  changed.formatting.hardSpaces = true;
  changed.formatting.maxLineLength = 100;
  changed.formatting.autoSplit = false;
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);
  AnswerOptions(p, changed.formatting);
  p.ExtendedKey(kScanRight).Key(kKeyEnter);  // "Ne"
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);
  for (int i = 0; i < 5; ++i) p.Key(kKeyEnter);  // every preset kept
  p.Key(kKeyEnter);
  RunDialog();

  const ProgramSettings& got = TheRun().settings;
  EXPECT_EQ(got.formatting.tabSize, 4);
  EXPECT_EQ(got.formatting.unknownWordPolicy, AskUser);
  EXPECT_TRUE(got.formatting.hardSpaces);
  EXPECT_EQ(got.formatting.maxLineLength, 100);
  EXPECT_FALSE(got.formatting.autoSplit);
}

// Every rejected answer brings the same prompt back; the script would run into the next
// question otherwise and leave keys over or run out.
TEST_F(SettingsDialogTest, NumberPromptsRejectValuesOutOfRangeAndTakeLeadingZeros) {
  p.Key(kKeyEnter);
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);
  TypeAnswer(p, CountedString("55"));
  ExpectOnScreen(kam("Zadej velikost tabelátoru (0..5):"));
  p.Text(CountedString("abc"));  // letters cannot be typed
  TypeAnswer(p, CountedString("5"));
  p.Key(kKeyEnter).Key(kKeyEnter);
  for (const char* rejected : {"59", "138", "0", "1000"}) {
    TypeAnswer(p, CountedString(rejected));
    ExpectOnScreen(kam("Zadej maximalní délku řádku (60..137):"));
  }
  TypeAnswer(p, CountedString("060"));
  p.Key(kKeyEnter);
  p.Key(kKeyEnter);
  RunDialog();

  EXPECT_EQ(TheRun().settings.formatting.tabSize, 5);
  EXPECT_EQ(TheRun().settings.formatting.maxLineLength, 60);
}

TEST_F(SettingsDialogTest, LineLengthLimitsAreAccepted) {
  for (const uint8_t accepted : {60, 137}) {
    ProgramSettings wanted = s;
    wanted.formatting.maxLineLength = accepted;
    AnswerDialog(p, wanted, false);
    RunDialog();
    EXPECT_EQ(TheRun().settings.formatting.maxLineLength, accepted);
  }
}

// Esc (or an empty answer) and then "Ne" at the quit question: the same question comes
// back with the same preset.
TEST_F(SettingsDialogTest, EscThenNeAsksTheSameQuestionWithTheSamePreset) {
  const CountedString quitQuestion = kam("Opravdu chcete ukončit");
  const auto escThenNe = [&](const CountedString& promptShown) {
    p.Key(kKeyEsc);
    ExpectOnScreen(quitQuestion);
    p.Key(kKeyEnter);  // "Ne" is preselected
    ExpectOnScreen(promptShown);
  };
  p.Key(kKeyEnter);
  escThenNe(kam("Zadej vstupní soubor:"));
  TypePath(p, s.inputPath);
  escThenNe(kam("Zadej výstupní soubor:"));
  TypePath(p, s.outputPath);
  escThenNe(kWordsPrompt);
  TypePath(p, s.wordsPath);
  TypePath(p, s.separatorsPath);

  // The tab size field emptied by hand counts as Esc; its preset comes back.
  p.Key(kKeyBackspace).Key(kKeyEnter);
  ExpectOnScreen(quitQuestion);
  p.Key(kKeyEnter);
  p.Then([] {
    EXPECT_EQ(CharAt(55, 12), '2') << ScreenDump();
    EXPECT_EQ(CharAt(56, 12), ' ');
  });
  p.Key(kKeyEnter);
  escThenNe(kam("Pokud některé slovo"));
  p.ExtendedKey(kScanRight).Key(kKeyEnter);  // "Ručně"
  escThenNe(kam("Odmezeřování znaku"));
  p.Key(kKeyEnter);
  escThenNe(kam("Zadej maximalní délku"));
  p.Then([] { EXPECT_TRUE(ScreenShows(CountedString("78"))) << ScreenDump(); });
  p.Key(kKeyEnter);
  escThenNe(kam("Jak provádět dělení"));
  p.Key(kKeyEnter);
  escThenNe(kam("Je všechno OK?"));
  p.Key(kKeyEnter);
  RunDialog();
  EXPECT_EQ(TheRun().settings.formatting.unknownWordPolicy, AskUser);
}

TEST_F(SettingsDialogTest, EscThenAnoAtTheFirstPromptEndsTheRunWithNothingOpen) {
  p.Key(kKeyEnter);
  p.Key(kKeyEsc).ExtendedKey(kScanLeft).Key(kKeyEnter);
  const RunOutcome outcome = RunKolvex();
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.farewell);
  EXPECT_TRUE(outcome.errorReport.empty());
  EXPECT_EQ(RowText(1, 1, 33), kFarewellLine);
  EXPECT_EQ(AttributeAt(1, 1), 0x07);
}

TEST_F(SettingsDialogTest, ConfirmedDialogLeavesTheMainScreenWithItsOutputWindow) {
  AnswerDialog(p, s, false);
  RunDialog();
  const Console& console = TheConsole();
  EXPECT_EQ(console.Window(), (WindowBounds{2, 2, 79, 24}));
  EXPECT_EQ(console.CursorColumn(), 2);
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.textAttribute, 0x1E);  // yellow on blue
  EXPECT_EQ(CharAt(1, 1), 0xC9);
  EXPECT_EQ(CharAt(80, 25), 0xBC);
  EXPECT_EQ(AttributeAt(80, 25), 0x1F);  // white on blue
  EXPECT_EQ(RowText(1, 3, 10), " Kolvex ");
  EXPECT_EQ(CharAt(40, 12), 0xDB);
  EXPECT_EQ(AttributeAt(40, 12) & 0x0F, 1);
  EXPECT_EQ(TheRun().lineNumber, 0u);
}

TEST_F(SettingsDialogTest, TitleScreenShowsTheBannerInABlueBoxOverTheBackground) {
  p.Then([] {
    EXPECT_EQ(RowText(10, 14, 65).find("K O L V E X"), 20u) << ScreenDump();
    EXPECT_EQ(RowText(11, 14, 65), std::string(52, ' '));
    EXPECT_NE(RowText(12, 14, 65).find(CountedString(kam("verse 1.3     13. října 1996")).Str()), std::string::npos);
    EXPECT_EQ(CharAt(12, 9), 0xC9);
    EXPECT_EQ(CharAt(67, 14), 0xBC);
    EXPECT_EQ(AttributeAt(12, 9), 0x19);  // light blue on blue
    // The background pattern around it: light cyan on cyan.
    EXPECT_EQ(RowText(1, 1, 9), CountedString(kam("  ░▒▓█▓▒░")).Str());
    EXPECT_EQ(AttributeAt(1, 1), 0x3B);
  });
  p.Key(kKeyEsc);  // leaves the title; then Esc and "Ano" at the input prompt
  p.Key(kKeyEsc).ExtendedKey(kScanLeft).Key(kKeyEnter);
  EXPECT_THROW(AskSettings(), ProgramExit);
}

// ---- The summary -----------------------------------------------------------------------

TEST_F(SettingsDialogTest, SummaryLinesUpItsLabelsAndWrapsLongPaths) {
  ProgramSettings& settings = TheRun().settings;
  settings = s;
  settings.inputPath = CountedString("C:\\") + CountedString(std::string(60, 'A'));
  settings.formatting.tabSize = 3;
  settings.formatting.unknownWordPolicy = AskUser;
  settings.formatting.hardSpaces = true;
  settings.formatting.maxLineLength = 90;
  settings.formatting.autoSplit = false;
  ShowSummary();

  EXPECT_EQ(RowText(4, 7, 15), " Options ");
  EXPECT_EQ(CharAt(5, 4), 0xDA);
  EXPECT_EQ(CharAt(75, 22), 0xD9);
  // A 63-character path: 49 columns after the label, the rest on the next row.
  const auto expectRowStarts = [](uint8_t row, const CountedString& text) {
    EXPECT_EQ(RowText(row, 7, static_cast<uint8_t>(6 + text.Length())), text.Str()) << ScreenDump();
  };
  // A 63-character path: 49 columns after the label, the rest on the next row.
  expectRowStarts(5, kam("Vstupní soubor   : C:\\") + CountedString(std::string(46, 'A')));
  expectRowStarts(6, CountedString(std::string(14, 'A')));
  expectRowStarts(7, kam("Výstupní soubor  : C:\\WORK\\out.pas"));
  expectRowStarts(8, kam("Soubor se slovy  : C:\\WORK\\words.txt"));
  expectRowStarts(9, kam("Soubor se znaky  : C:\\WORK\\sep.txt"));
  // The options start at row 12 of the window whatever the paths took.
  expectRowStarts(16, kam("Velikost tabelátoru   : 3"));
  expectRowStarts(17, kam("Úprava neznámých slov : Ručně"));
  expectRowStarts(18, kam("Mezery                : Tvrdá"));
  expectRowStarts(19, kam("Max. délka řádku      : 90"));
  expectRowStarts(20, kam("Dělení řádku          : Ručně"));
  EXPECT_EQ(AttributeAt(7, 5), 0x2F);  // white on green
  EXPECT_EQ(TheConsole().Window(), (WindowBounds{1, 1, 80, 25}));
}

// ---- Small helpers ---------------------------------------------------------------------

TEST(SettingsHelpers, DirectoryPartAndTextToNumber) {
  EXPECT_EQ(DirectoryPart(CountedString("C:\\WORK\\test.pas")), CountedString("C:\\WORK\\"));
  EXPECT_EQ(DirectoryPart(CountedString("test.pas")), CountedString());
  EXPECT_EQ(DirectoryPart(CountedString("C:\\")), CountedString("C:\\"));
  EXPECT_EQ(TextToNumber(CountedString("060")), 60);
  EXPECT_EQ(TextToNumber(CountedString("137")), 137);
  EXPECT_EQ(TextToNumber(CountedString("0")), 0);
}

TEST(SettingsHelpers, ConfigFileOfARootDirectoryIsFoundDespiteTheDoubledBackslash) {
  MappedDrive drive;
  drive.Write("kolvex.cfg", "a.txt\r\nb.txt\r\n");
  EXPECT_EQ(ConfigFilePath(CountedString("C:\\")), CountedString("C:\\\\kolvex.cfg"));
  EXPECT_EQ(ConfigFilePath(CountedString("C:\\WORK")), CountedString("C:\\WORK\\kolvex.cfg"));
  const ConfigFile config = ReadConfigFile(ConfigFilePath(CountedString("C:\\")));
  EXPECT_TRUE(config.ok);
  EXPECT_EQ(config.wordsPath, CountedString("a.txt"));
  EXPECT_EQ(config.separatorsPath, CountedString("b.txt"));
  EXPECT_FALSE(ReadConfigFile(ConfigFilePath(CountedString("C:\\WORK"))).ok);
}

}  // namespace
}  // namespace kolvex
