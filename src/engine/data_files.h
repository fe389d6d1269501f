// Loading the words and separators files into their lists, and the backup path of an input
// file that the output is to replace.
#pragma once

#include "engine/word_list.h"
#include "util/counted_string.h"

namespace kolvex {

// Each non-comment line goes in front of the list (so the list holds the file's reverse
// order). Returns kDosOk, or the DOS error of the open: a file that cannot be opened is
// the caller's to report. A failed read or close is fatal.
int LoadWordsFile(const CountedString& dosPath, WordList& list);
// As LoadWordsFile, with every "_" of a line turned into a space.
int LoadSeparatorsFile(const CountedString& dosPath, WordList& list);

// The path scanned back from its end to the first "." or "\": a "." is followed by "bak"
// (the extension replaced), a "\" by the path and ".bak".
CountedString BackupPath(const CountedString& inputPath);

}  // namespace kolvex
