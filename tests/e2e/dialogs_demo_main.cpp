// kolvex_dialogs_demo: a test-only program for the end-to-end test of the dialogs. Over the
// patterned blue background it opens the file prompt on C: mapped to the host directory
// given as its first argument (C:\WORK current), then the quit question with "Ne"
// preselected; after leaving the terminal it writes the chosen path (UTF-8) and the chosen
// button as one line into the file named by its second argument:
//   C:\WORK\readme.txt 1
// (A file, not the terminal: tmux may drop what a program writes just before it ends.)
// A signal ends it with 128 + its number.
#include <cstdio>
#include <fstream>

#include "dialogs/choice_dialog.h"
#include "dialogs/file_prompt.h"
#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/screen_helpers.h"
#include "platform/terminal/terminal.h"
#include "util/kamenicky.h"

int main(int argc, char** argv) {
  using namespace kolvex;
  if (argc != 3) {
    std::fprintf(stderr, "usage: kolvex_dialogs_demo HOST-DIRECTORY RESULT-FILE\n");
    return 2;
  }
  Dos().MapDriveC(argv[1]);
  if (Dos().ChangeDirectory("C:\\WORK") != kDosOk) {
    std::fprintf(stderr, "kolvex_dialogs_demo: %s has no WORK directory\n", argv[1]);
    return 2;
  }
  if (const std::string problem = StartTerminal(); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  CountedString file;
  uint8_t choice = 2;
  int code = 0;
  try {
    TheConsole().Reset();
    FillBackground(CountedString("  \xB0\xB1\xB2\xDB\xB2\xB1\xB0"), 1);
    file = AskFileName(kam("Zadej vstupní soubor:"), CountedString(), true);
    AskChoice(kam("Opravdu chcete ukončit program?"), choice, 4, kButtonsInRow, "Ano|Ne|");
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  StopTerminal();
  if (code == 0) std::ofstream(argv[2]) << KamenickyToUtf8(file.View()) << ' ' << int(choice) << '\n';
  return code;
}
