// The start-up dialog: the title screen, the configuration file, the questions for the four
// files and the five options, the summary and its confirmation, and the main screen with
// the output window that receives the echo of the run.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

// Fills TheRun().settings through the dialogs; returns only when the user confirmed them,
// with the main screen drawn and its output window (columns 2 to 79, rows 2 to 24) current.
void AskSettings();

// The path up to and including its last "\"; empty when it has none.
CountedString DirectoryPart(const CountedString& path);
// The value of a text of decimal digits (leading zeros allowed).
int16_t TextToNumber(const CountedString& text);
// startDirectory followed by "\kolvex.cfg".
CountedString ConfigFilePath(const CountedString& startDirectory);

// The two lines of the configuration file; ok when opening, reading and closing it all
// succeeded (missing lines read as empty).
struct ConfigFile {
  bool ok = false;
  CountedString wordsPath;
  CountedString separatorsPath;
};
ConfigFile ReadConfigFile(const CountedString& path);

// The summary box of every setting (its window is left again afterwards).
void ShowSummary();

}  // namespace kolvex
