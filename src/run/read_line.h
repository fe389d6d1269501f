// ReadLine: a line of the configuration file as a CountedString, for the start-up dialog.
#pragma once

#include "platform/text_files.h"
#include "util/counted_string.h"

namespace kolvex {

// The next line of the file, at most 255 characters; the rest of a longer line is
// consumed, so the file is left at the start of the following line. At the end of the
// file: the empty string. A failed read is fatal.
CountedString ReadLine(TextReader& file);

}  // namespace kolvex
