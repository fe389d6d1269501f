// ReadLine: a line of the configuration file as a CountedString.
#include "run/read_line.h"

namespace kolvex {

CountedString ReadLine(TextReader& file) {
  // The reader gives at most 255 bytes of a line, has consumed the rest of it, and raises
  // the run-time error itself when a read fails.
  return CountedString(file.NextLine());
}

}  // namespace kolvex
