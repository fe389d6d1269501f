// A whole kolvexfmt run: the sources found, the lists loaded once, every file formatted
// (by -j workers in parallel), the reports written in the order of the sources, and the
// exit code.
#pragma once

#include "fmt/fmt_options.h"

namespace kolvex {

inline constexpr int kExitFormatted = 0;     // every file formatted (or already so)
inline constexpr int kExitWouldChange = 1;   // --check found a file that formatting changes
inline constexpr int kExitNotFormatted = 2;  // a file could not be formatted, or a refusal

// Writes to standard output and standard error; returns the exit code.
int RunBatch(const FmtOptions& options);

}  // namespace kolvex
