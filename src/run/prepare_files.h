// Preparing the files of a run: the words and separators files opened by their DOS paths
// and loaded into their lists by the engine, the formatter in its starting state, the
// backup of an input file that the output is to replace, and both files opened.
#pragma once

#include "util/counted_string.h"

namespace kolvex {

// Returns only when all of it succeeded. A data file that cannot be opened is reported in
// a red box and ends the run through Shutdown; a failed rename, open or create is fatal.
void PrepareFiles();

// Whether the two paths name one file: equal once completed against the current directory
// (the file prompt gives a name typed without its directory as it was typed), or two names
// of the same existing host file (an 8.3 alias and the long name, a link).
bool NameSameFile(const CountedString& a, const CountedString& b);

}  // namespace kolvex
