// The three standard streams of a process that starts without some of them.
#pragma once

namespace kolvex {

// Gives a closed standard input, output or error the null device. A program started with
// one of them closed would otherwise hand that number to the next file it opens, and a
// message meant for the terminal would be written into that file: a temporary file that
// replaces a source, or the output of a run.
void OpenMissingStandardStreams();

}  // namespace kolvex
