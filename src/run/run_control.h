// Run control: the state of the one run of the program with its settings, its entry
// (RunKolvex) and its single way out (Shutdown), the quit question, the engine's questions
// asked until they are answered, the line loop with its echo and key poll, and the
// completion report.
//
// Every end of a run unwinds to RunKolvex as an exception: Shutdown and a signal throw
// ProgramExit, a fatal file error throws RunTimeError. RunKolvex turns them into a
// RunOutcome, so the whole program runs in-process under the scripted platform of the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/formatter.h"
#include "engine/settings.h"
#include "engine/word_list.h"
#include "platform/clock.h"
#include "platform/text_files.h"
#include "util/counted_string.h"

namespace kolvex {

// The settings of the run as the start-up dialog fills them: the four files, and the five
// options, which are all the engine reads of them.
struct ProgramSettings {
  CountedString inputPath;
  CountedString outputPath;
  CountedString wordsPath;
  CountedString separatorsPath;
  Settings formatting;
};

// The run's global state; it starts zeroed (RunKolvex resets it) and lives for the whole run.
struct RunState {
  ProgramSettings settings;
  CountedString startDirectory;
  // The count of loop passes, pushed-back lines included. Above 0 the two files are open.
  uint32_t lineNumber = 0;
  // Loaded by PrepareFiles, then handed to the formatter, which owns them for the loop.
  WordList wordList;
  WordList separatorList;
  std::optional<Formatter> formatter;
  std::optional<TextReader> inputFile;
  std::optional<TextWriter> outputFile;
  int32_t startSeconds = 0;
  // Shutdown has reset the screen and written the farewell line.
  bool farewellShown = false;
};

RunState& TheRun();

// How the run ended, for the program's entry to pass on to the terminal and the exit code.
struct RunOutcome {
  int exitCode = 0;
  bool farewell = false;     // a regular Shutdown: the farewell line belongs on standard output
  std::string errorReport;   // a fatal error: "Runtime error N: ..." for standard error
};

inline constexpr char kFarewellLine[] = "  Thank you for using KOLVEX.....";

// The whole program: start-up, the start-up dialog, the files, the line loop, the end.
RunOutcome RunKolvex();

// Frees the lists, closes the files once the loop has handled a line, resets the screen,
// writes the farewell line and ends the run (throws ProgramExit{0}).
[[noreturn]] void Shutdown();
// "Opravdu chcete ukončit program?": whether the user wants to end the run ("Ano" or Esc).
bool QuitChosen();
// The quit question; returns only when the user wants to go on, else Shutdown.
void ConfirmQuit();

// The engine's questions to the user, answered by the dialogs of this program: each asked
// again until the answer will do, and an empty answer offering to end the run.
EngineCallbacks InteractiveCallbacks();
// The spelling prompt for a word the words list lacks, asked until the answer is the same
// word: the field takes only the word's own characters in either case; an empty answer
// asks whether to quit and, when the run goes on, offers the word as written again, while
// a different word comes back for correction. Nothing when the user ends the run.
std::optional<CountedString> AskSpelling(const CountedString& word);

// Hour x 3600 + minute x 60 + second.
int32_t SecondsOfDay(const TimeOfDay& time);
// Whole seconds from start to end; a run across midnight counts on past it.
int32_t ElapsedSeconds(int32_t startSeconds, int32_t endSeconds);
// The text of the green completion box: the output file and the time the run took.
CountedString CompletionMessage(const CountedString& outputPath, int32_t elapsedSeconds);
// The red box of a source line that cannot be kept whole in 255 bytes.
CountedString LineTooLongMessage(uint32_t inputLine);

}  // namespace kolvex
