// The fatal run-time error: its DOS name and the one-line report that the program's entry
// writes to standard error before it exits with the error number.
#include "platform/exit.h"

#include "util/kamenicky.h"

namespace kolvex {

const char* DosErrorText(int code) {
  switch (code) {
    case 1: return "invalid function number";
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kFileAccessDenied: return "file access denied";
    case 6: return "invalid file handle";
    case 12: return "invalid file access code";
    case kInvalidDrive: return "invalid drive number";
    case 16: return "cannot remove current directory";
    case 17: return "cannot rename across drives";
    case 18: return "no more files";
    case kDiskReadError: return "disk read error";
    case kDiskWriteError: return "disk write error";
    case 102: return "file not assigned";
    case kFileNotOpen: return "file not open";
    case 104: return "file not open for input";
    case 105: return "file not open for output";
    case 150: return "disk is write-protected";
    case 152: return "drive not ready";
    case 154: return "CRC error in data";
    case 156: return "disk seek error";
    case 162: return "hardware failure";
    case kHeapOverflow: return "heap overflow";
    default: return "unknown error";
  }
}

void RaiseRunTimeError(int code, const CountedString& dosPath) {
  std::string message = "Runtime error " + std::to_string(code) + ": " + DosErrorText(code);
  if (!dosPath.Empty()) message += " on " + KamenickyToUtf8(dosPath.View());
  throw RunTimeError{code, message};
}

}  // namespace kolvex
