// What formatting reads of the settings of one run: the five options of the start-up
// dialog (or of the batch formatter's command line). The files of the run are the
// programs' own (ProgramSettings in run/run_control.h, the options in fmt/fmt_options.h).
#pragma once

#include <cstdint>

namespace kolvex {

enum UnknownWordPolicy : uint8_t {
  FirstOccurrence = 0,
  AskUser = 1,
};

struct Settings {
  uint8_t tabSize = 2;                                 // 0..5 spaces per level
  UnknownWordPolicy unknownWordPolicy = FirstOccurrence;
  bool hardSpaces = false;                             // space symbols exactly as listed
  uint8_t maxLineLength = 78;                          // 60..137
  bool autoSplit = true;                               // false: the user picks each split
};

}  // namespace kolvex
