// Run control: the entry of the program, the line loop with its echo and key poll, the
// completion report, the quit question and Shutdown.
#include "run/run_control.h"

#include <new>
#include <utility>

#include "dialogs/choice_dialog.h"
#include "dialogs/input_line.h"
#include "dialogs/message_box.h"
#include "engine/line_loop.h"
#include "engine/line_splitting.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"
#include "run/edit_long_line.h"
#include "run/pending_echo.h"
#include "run/prepare_files.h"
#include "run/run_hooks.h"
#include "run/settings_dialog.h"
#include "util/kamenicky.h"

namespace kolvex {

RunState& TheRun() {
  static RunState run;
  return run;
}

// ---- The way out ---------------------------------------------------------------------

namespace {

// An output that no longer exists (its directory removed during the run) holds the text
// nowhere: its close has failed, which is the fatal error of a failed close, never success.
void CheckOutputStillThere(const RunState& run) {
  if (run.outputFile && !run.outputFile->StillNamed()) RaiseRunTimeError(kDiskWriteError, run.settings.outputPath);
}

}  // namespace

void Shutdown() {
  RunState& run = TheRun();
  run.formatter.reset();
  run.wordList = WordList();
  run.separatorList = WordList();
  if (run.lineNumber > 0) {
    CheckOutputStillThere(run);
    if (run.inputFile) run.inputFile->Close();
    if (run.outputFile) run.outputFile->Close();
    run.inputFile.reset();
    run.outputFile.reset();
  }
  Console& console = TheConsole();
  console.SetWindow(1, 1, Console::kColumns, Console::kRows);
  ResetScreen();
  console.WriteLine(CountedString(kFarewellLine));
  run.farewellShown = true;
  throw ProgramExit{0};
}

bool QuitChosen() {
  uint8_t choice = 2;  // "Ne" preselected
  AskChoice(kam("Opravdu chcete ukončit program?"), choice, kRed, kButtonsInRow, kam("Ano|Ne|"));
  return choice < 2;
}

void ConfirmQuit() {
  if (QuitChosen()) Shutdown();
}

// ---- The echo ------------------------------------------------------------------------

namespace {

// The lines of the loop reach the output window through the held-back echo; whatever shows
// the screen or opens a dialog writes out what it holds first.
PendingEcho& TheEcho() {
  static PendingEcho echo;
  return echo;
}

void FlushEcho() { TheEcho().Flush(TheConsole()); }

}  // namespace

// ---- The engine's questions ----------------------------------------------------------

std::optional<CountedString> AskSpelling(const CountedString& word) {
  const CountedString key = LowerCaseString(word);
  const CountedString allowedChars = key + UpperCaseString(key);
  const uint8_t fieldWidth = static_cast<uint8_t>(word.Length() + 2);
  CountedString answer;
  for (;;) {
    if (answer.Empty()) answer = word;
    AskText(kam("Zadejte správně (velké/malé písmena):"), answer, allowedChars, kRed, fieldWidth);
    if (answer.Empty()) {
      if (QuitChosen()) return std::nullopt;
      continue;
    }
    if (LowerCaseString(answer) == key) return answer;
  }
}

namespace {

// The manual split, opened again on every choice that the engine would refuse.
std::optional<uint8_t> AskSplit(const CountedString& text) {
  const auto maxLineLength = static_cast<uint8_t>(text.Length() - 1);
  for (;;) {
    const std::optional<uint8_t> choice = EditLongLine(text);
    if (!choice || SplitChoiceAccepted(text, *choice, maxLineLength)) return choice;
  }
}

}  // namespace

// Every question shows the lines echoed so far first. After the unbalanced end's message
// the loop ends and the run with it.
EngineCallbacks InteractiveCallbacks() {
  EngineCallbacks callbacks;
  callbacks.askSpelling = [](const CountedString& word) {
    FlushEcho();
    return AskSpelling(word);
  };
  callbacks.editLongLine = [](const CountedString& text) {
    FlushEcho();
    return AskSplit(text);
  };
  callbacks.reportUnbalancedEnd = [] {
    FlushEcho();
    ShowMessage(kam("Někde chybí BEGIN nebo je navíc END"), kRed);
  };
  return callbacks;
}

// ---- Time ----------------------------------------------------------------------------

int32_t SecondsOfDay(const TimeOfDay& time) { return time.hour * 3600 + time.minute * 60 + time.second; }

int32_t ElapsedSeconds(int32_t startSeconds, int32_t endSeconds) {
  if (endSeconds - startSeconds < 0) return endSeconds + 86400 - startSeconds;
  return endSeconds - startSeconds;
}

CountedString CompletionMessage(const CountedString& outputPath, int32_t elapsedSeconds) {
  const int32_t h = elapsedSeconds / 3600;
  const int32_t m = (elapsedSeconds % 3600) / 60;
  const int32_t s = (elapsedSeconds % 3600) % 60;
  CountedString message = kam("Vše proběhlo v pořádku, výstup byl zapsán do tohoto souboru: ");
  message += kLineBreak;
  message += outputPath;
  message += kLineBreak;
  message += kam("Doba zpracování:");
  message += kLineBreak;
  message += NumberToText(h) + CountedString(" hod ") + NumberToText(m) + CountedString(" min ") +
             NumberToText(s) + CountedString(" sec");
  return message;
}

CountedString LineTooLongMessage(uint32_t inputLine) {
  return kam("Řádek ") + NumberToText(static_cast<int32_t>(inputLine)) +
         kam(" je delší než 255 znaků a nelze ho zpracovat bez ztráty textu.");
}

// ---- The line loop -------------------------------------------------------------------

namespace {

// A key between two lines is read and thrown away (an extended key whole) and asks
// whether to quit; a signal that arrived meanwhile ends the run with what was written.
void PollBetweenLines() {
  RaisePendingSignal();
  TheEcho().FlushIfDue(TheConsole());
  RefreshScreenLazily();
  if (KeyPressed()) {
    FlushEcho();
    if (ReadKey() == 0) ReadKey();
    ConfirmQuit();
  }
}

// The output is written out before the green box says that all went well: a full disk
// must end the run with its error, never after a report of success.
[[noreturn]] void ReportCompletion() {
  RunState& run = TheRun();
  run.outputFile->Flush();
  CheckOutputStillThere(run);
  const int32_t endSeconds = SecondsOfDay(GetTime());
  ShowMessage(CompletionMessage(run.settings.outputPath, ElapsedSeconds(run.startSeconds, endSeconds)), kGreen);
  Shutdown();
}

[[noreturn]] void RunTheLoop() {
  RunState& run = TheRun();
  LineLoopHooks hooks;
  TheEcho().Clear();
  hooks.lineWritten = [](const CountedString& line) { TheEcho().Add(TheConsole(), line); };
  hooks.afterLine = PollBetweenLines;
  const LoopResult result =
      RunLineLoop(*run.formatter, SourceOf(*run.inputFile), SinkOf(*run.outputFile), hooks, run.lineNumber);
  FlushEcho();
  switch (result.end) {
    case LoopEnd::Finished:
      ReportCompletion();
    case LoopEnd::UnbalancedEnd:  // the engine's report showed the message
    case LoopEnd::Quit:           // the user answered "Ano" at the quit question
      break;
    case LoopEnd::LineTooLong:
      ShowMessage(LineTooLongMessage(result.inputLine), kRed);
      break;
  }
  Shutdown();
}

void RunProgram() {
  RunState& run = TheRun();
  TheConsole().Reset();
  run.startDirectory = Dos().CurrentDirectory();
  AskSettings();
  PrepareFiles();
  run.startSeconds = SecondsOfDay(GetTime());
  RunTheLoop();
}

// After a signal the output still holds every line written before it (after Shutdown the
// files are closed already, or were never used when no line was handled); a failure to
// write them out now changes nothing of the outcome.
void CloseFilesQuietly() {
  RunState& run = TheRun();
  try {
    if (run.outputFile) run.outputFile->Flush();
  } catch (const RunTimeError&) {
  }
  run.inputFile.reset();
  run.outputFile.reset();
}

}  // namespace

RunOutcome RunKolvex() {
  TheRun() = RunState();
  RunOutcome outcome;
  try {
    RunProgram();
  } catch (const ProgramExit& exit) {
    outcome.exitCode = exit.code;
    outcome.farewell = TheRun().farewellShown;
    CloseFilesQuietly();
  } catch (const RunTimeError& error) {
    outcome.exitCode = error.code;
    outcome.errorReport = error.message;
    TheRun().inputFile.reset();
    TheRun().outputFile.reset();
  } catch (const std::bad_alloc&) {
    outcome.exitCode = kHeapOverflow;
    outcome.errorReport = std::string("Runtime error 203: ") + DosErrorText(kHeapOverflow);
    TheRun().inputFile.reset();
    TheRun().outputFile.reset();
  }
  TheRun().formatter.reset();
  return outcome;
}

}  // namespace kolvex
