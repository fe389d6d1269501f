// The settings of one run: the four files and the five options of the start-up dialog.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

enum UnknownWordPolicy : uint8_t {
  FirstOccurrence = 0,
  AskUser = 1,
};

struct Settings {
  CountedString inputPath;
  CountedString outputPath;
  CountedString wordsPath;
  CountedString separatorsPath;
  uint8_t tabSize = 2;                                 // 0..5 spaces per level
  UnknownWordPolicy unknownWordPolicy = FirstOccurrence;
  bool hardSpaces = false;                             // space symbols exactly as listed
  uint8_t maxLineLength = 78;                          // 60..137
  bool autoSplit = true;                               // false: the user picks each split
};

}  // namespace kolvex
