// The words and separators lists read from the lines of their files. The programs open
// the files (by DOS path in the interactive program, by host or DOS path in the batch
// formatter) and give them here as line sources; a file that cannot be opened or read is
// theirs to report.
#pragma once

#include "engine/word_list.h"
#include "util/line_io.h"

namespace kolvex {

// Each non-comment line goes in front of the list (so the list holds the file's reverse
// order).
void LoadWordsFile(const LineSource& file, WordList& list);
// As LoadWordsFile, with every "_" of a line turned into a space.
void LoadSeparatorsFile(const LineSource& file, WordList& list);

}  // namespace kolvex
