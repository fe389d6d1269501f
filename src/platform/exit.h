// The two ways a run ends early, as exceptions that unwind to the program's entry: the
// entry catches them, leaves the terminal usable and exits with the code they carry. So no
// code path calls exit() and the whole program stays testable in-process.
#pragma once

#include <cstdint>
#include <string>

#include "util/counted_string.h"

namespace kolvex {

// The regular end of a run (Shutdown) or the end forced by a signal (128 + signal).
struct ProgramExit {
  int code = 0;
};

// DOS run-time error numbers; the number is also the exit code.
enum DosError : int {
  kDosOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kFileAccessDenied = 5,
  kInvalidDrive = 15,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kHeapOverflow = 203,
};

// A fatal failed file operation: "Runtime error 101: disk write error on C:\WORK\test.pas".
struct RunTimeError {
  int code = 0;
  std::string message;  // UTF-8, one line, without the line end
};

// The DOS name of an error number ("disk write error").
const char* DosErrorText(int code);
// Throws RunTimeError for the operation on the file with the DOS path given.
[[noreturn]] void RaiseRunTimeError(int code, const CountedString& dosPath);

}  // namespace kolvex
