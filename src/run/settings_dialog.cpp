// The start-up dialog, question by question. Every question can be left with Esc or an
// empty answer, which asks whether to quit; going on asks the same question again.
#include "run/settings_dialog.h"

#include "dialogs/choice_dialog.h"
#include "dialogs/file_prompt.h"
#include "dialogs/frames.h"
#include "dialogs/input_line.h"
#include "dialogs/message_box.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/screen_helpers.h"
#include "platform/text_files.h"
#include "run/read_line.h"
#include "run/run_control.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

constexpr CountedString BackgroundPattern() { return kam("  ░▒▓█▓▒░"); }
constexpr uint8_t kBackgroundColor = kCyan;
constexpr uint8_t kQuestionColor = kBlue;
constexpr uint8_t kAlertColor = kRed;

CountedString Lines(std::initializer_list<CountedString> lines) {
  CountedString text;
  bool first = true;
  for (const CountedString& line : lines) {
    if (!first) text += kLineBreak;
    text += line;
    first = false;
  }
  return text;
}

void ShowTitleScreen() {
  ShowMessage(Lines({kam("K O L V E X"), CountedString(), kam("verse 1.3     13. října 1996"),
                     kam("Formátovač zdrojových textů Pascalu")}),
              kQuestionColor);
}

// A file prompt asked until it gives a path.
CountedString AskFileUntilGiven(const CountedString& prompt, const CountedString& initialDirectory, bool mustExist) {
  for (;;) {
    const CountedString path = AskFileName(prompt, initialDirectory, mustExist);
    if (!path.Empty()) return path;
    ConfirmQuit();
  }
}

// An either/or question asked until it is answered with a button; gives 1 or 2.
uint8_t AskChoiceUntilGiven(const CountedString& question, uint8_t preselected, uint8_t color,
                            const CountedString& buttons) {
  for (;;) {
    uint8_t choice = preselected;
    AskChoice(question, choice, color, kButtonsInRow, buttons);
    if (choice != 0) return choice;
    ConfirmQuit();
  }
}

void AskTabSize(Settings& settings) {
  CountedString text;
  do {
    text = NumberToText(settings.tabSize);
    AskText(kam("Zadej velikost tabelátoru (0..5):"), text, CountedString("012345"), kQuestionColor, 4);
    if (text.Empty()) {
      ConfirmQuit();
    } else if (text.Length() > 1) {
      text.Clear();
    } else {
      settings.tabSize = static_cast<uint8_t>(TextToNumber(text));
    }
  } while (text.Empty());
}

void AskMaxLineLength(Settings& settings) {
  int16_t value = 0;
  do {
    value = 0;
    CountedString text = NumberToText(settings.maxLineLength);
    AskText(kam("Zadej maximalní délku řádku (60..137):"), text, CountedString("1234567890"), kQuestionColor, 6);
    if (text.Empty()) {
      ConfirmQuit();
    } else if (text.Length() <= 3) {
      value = TextToNumber(text);
      if (value >= 60 && value <= 137) {
        settings.maxLineLength = static_cast<uint8_t>(value);
      } else {
        value = 0;
      }
    }
  } while (value == 0);
}

// One pass through the questions; true when the user confirmed the settings.
bool AskOnePass(ProgramSettings& settings, const ConfigFile& config, bool& useConfigFiles) {
  settings.inputPath = AskFileUntilGiven(kam("Zadej vstupní soubor:"), CountedString(), true);
  settings.outputPath = AskFileUntilGiven(kam("Zadej výstupní soubor:"), DirectoryPart(settings.inputPath), false);

  if (useConfigFiles) {
    const CountedString question =
        Lines({kam("Použít jako datové soubory tyto soubory "), config.wordsPath, config.separatorsPath,
               kam("zadané v konfiguračním souboru?")});
    if (AskChoiceUntilGiven(question, 1, kQuestionColor, kam("Ano|Ne|")) == 2) useConfigFiles = false;
  }
  if (useConfigFiles) {
    settings.wordsPath = config.wordsPath;
    settings.separatorsPath = config.separatorsPath;
  } else {
    settings.wordsPath = AskFileUntilGiven(kam("Zadej soubor obsahující spravne napsana (velká/malá písmena) slova"),
                                           DirectoryPart(settings.outputPath), true);
    settings.separatorsPath = AskFileUntilGiven(kam("Zadej soubor obsahující správně odmezeřené znaky"),
                                                DirectoryPart(settings.wordsPath), true);
  }

  Settings& options = settings.formatting;
  AskTabSize(options);
  options.unknownWordPolicy = static_cast<UnknownWordPolicy>(
      AskChoiceUntilGiven(kam("Pokud některé slovo není v seznamu jak se má upravit - podle prvního výskytu nebo ručně?"),
                          static_cast<uint8_t>(options.unknownWordPolicy + 1), kQuestionColor,
                          kam("První výskyt|Ručně|")) -
      1);
  options.hardSpaces =
      AskChoiceUntilGiven(kam("Odmezeřování znaku - nechat stávající mezery a případně přidat nebo tvrdé mezery "
                              "(přesně podle vzoru uvedených v souboru)?"),
                          options.hardSpaces ? 2 : 1, kQuestionColor, kam("Nechat Stávající|Tvrdé mezery|")) == 2;
  AskMaxLineLength(options);
  options.autoSplit =
      AskChoiceUntilGiven(kam("Jak provádět dělení dlouhých řádků - ručně nebo automaticky dle uvážení počítače?"),
                          options.autoSplit ? 2 : 1, kQuestionColor, kam("Ručně|Automaticky|")) == 2;

  ShowSummary();
  const bool confirmed = AskChoiceUntilGiven(kam("Je všechno OK?"), 1, kAlertColor, kam("Ano|Ne|")) == 1;
  FillBackground(BackgroundPattern(), kBackgroundColor);
  return confirmed;
}

void DrawMainScreen() {
  DrawFrame(1, 1, 80, 25, kWhite, kBlue, CountedString("Kolvex"), 2);
  SetColors(kYellow, kBlue);
  TheConsole().SetWindow(2, 2, 79, 24);
}

}  // namespace

CountedString DirectoryPart(const CountedString& path) {
  for (int i = path.Length(); i >= 1; --i) {
    if (path.At(i) == '\\') return CopyRange(path, 1, static_cast<uint8_t>(i));
  }
  return CountedString();
}

int16_t TextToNumber(const CountedString& text) {
  int16_t value = 0;
  for (int i = 1; i <= text.Length(); ++i) value = static_cast<int16_t>(value * 10 + (text.At(i) - '0'));
  return value;
}

// In a root directory startDirectory already ends in "\", so the name holds "\\" there; the
// DOS file view skips empty components, so that name finds C:\kolvex.cfg.
CountedString ConfigFilePath(const CountedString& startDirectory) {
  return startDirectory + CountedString("\\kolvex.cfg");
}

// Silent on every failure: a missing or unreadable file only means the data files are
// asked for. A read that fails is no fatal error here, unlike everywhere else.
ConfigFile ReadConfigFile(const CountedString& path) {
  ConfigFile config;
  int fd = -1;
  if (Dos().OpenRead(path, fd) != kDosOk) return config;
  try {
    TextReader file(fd, path);
    config.wordsPath = ReadLine(file);
    config.separatorsPath = ReadLine(file);
    file.Close();
    config.ok = true;
  } catch (const RunTimeError&) {
    config = ConfigFile();
  }
  return config;
}

void ShowSummary() {
  const ProgramSettings& files = TheRun().settings;
  const Settings& settings = files.formatting;
  Console& console = TheConsole();
  DrawFrame(5, 4, 75, 22, kLightGreen, kGreen, CountedString("Options"), 1);
  console.SetWindow(7, 5, 74, 21);
  SetColors(kWhite, kGreen);
  // Label and path are written one after the other, so a long path wraps onto the next
  // row of the window instead of being cut with the label at 255 characters.
  const auto pathLine = [&console](const CountedString& label, const CountedString& path) {
    console.Write(label);
    console.WriteLine(path);
  };
  pathLine(kam("Vstupní soubor   : "), files.inputPath);
  pathLine(kam("Výstupní soubor  : "), files.outputPath);
  pathLine(kam("Soubor se slovy  : "), files.wordsPath);
  pathLine(kam("Soubor se znaky  : "), files.separatorsPath);
  console.GotoXY(1, 12);
  console.WriteLine(kam("Velikost tabelátoru   : ") + NumberToText(settings.tabSize));
  console.WriteLine(kam("Úprava neznámých slov : ") +
                    (settings.unknownWordPolicy == FirstOccurrence ? CountedString(kam("První výskyt")) : kam("Ručně")));
  console.WriteLine(kam("Mezery                : ") + (settings.hardSpaces ? CountedString(kam("Tvrdá")) : kam("Nechat stávající")));
  console.WriteLine(kam("Max. délka řádku      : ") + NumberToText(settings.maxLineLength));
  console.WriteLine(kam("Dělení řádku          : ") + (settings.autoSplit ? CountedString(kam("Automaticky")) : kam("Ručně")));
  console.SetWindow(1, 1, 80, 25);
}

void AskSettings() {
  RunState& run = TheRun();
  ProgramSettings& settings = run.settings;
  settings.formatting = Settings();
  run.lineNumber = 0;

  FillBackground(BackgroundPattern(), kBackgroundColor);
  ShowTitleScreen();
  const ConfigFile config = ReadConfigFile(ConfigFilePath(run.startDirectory));
  bool useConfigFiles = config.ok;
  while (!AskOnePass(settings, config, useConfigFiles)) {
  }
  DrawMainScreen();
}

}  // namespace kolvex
