// The fatal run-time error report: its number and its one line for standard error.
#include "platform/exit.h"

#include <gtest/gtest.h>

#include "util/kamenicky.h"

namespace kolvex {
namespace {

RunTimeError Raised(int code, const CountedString& path) {
  try {
    RaiseRunTimeError(code, path);
  } catch (const RunTimeError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing raised";
  return {};
}

TEST(RunTimeError, ReportsTheNumberTheDosTextAndThePath) {
  struct Case { int code; CountedString path; const char* message; };
  const Case cases[] = {
      {101, "C:\\WORK\\test.pas", "Runtime error 101: disk write error on C:\\WORK\\test.pas"},
      {2, "C:\\A.PAS", "Runtime error 2: file not found on C:\\A.PAS"},
      {3, "C:\\X\\Y", "Runtime error 3: path not found on C:\\X\\Y"},
      {5, "C:\\R.BAK", "Runtime error 5: file access denied on C:\\R.BAK"},
      {100, "C:\\IN", "Runtime error 100: disk read error on C:\\IN"},
      {103, "C:\\OUT", "Runtime error 103: file not open on C:\\OUT"},
      {4, "C:\\F", "Runtime error 4: too many open files on C:\\F"},
      {203, "", "Runtime error 203: heap overflow"},
  };
  for (const Case& c : cases) {
    const RunTimeError error = Raised(c.code, c.path);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
  }
  // A Czech name reaches standard error in UTF-8.
  EXPECT_EQ(Raised(101, kam("C:\\PRÁCE\\úloha.pas")).message, "Runtime error 101: disk write error on C:\\PRÁCE\\úloha.pas");
}

}  // namespace
}  // namespace kolvex
