// The terminal type check: the terminfo entry of TERM must exist and have cursor addressing
// (cup), with which every cell of the screen is reached. Kept apart from the presenter
// because term.h defines names such as "columns" and "lines" as macros.
#include "platform/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string_view>

#include "util/kamenicky.h"

namespace kolvex {

namespace {

// The type's name as it can stand in the message: a control byte would move the cursor or
// end the line, so printable ASCII only, and not without end.
std::string PrintableName(std::string_view term) {
  constexpr size_t kLongest = 40;
  std::string name;
  for (char c : term.substr(0, kLongest)) name += c > 0x20 && c < 0x7F ? c : '?';
  if (term.size() > kLongest) name += "...";
  return name;
}

// Whether terminfo has an entry for the type, and whether that entry can address the
// cursor. The entry is let go again: curses mode loads its own.
enum class Entry { kMissing, kWithoutCursorAddressing, kUsable };

Entry LookUp(const char* term) {
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) return Entry::kMissing;
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  const bool addressing = cursorAddress != nullptr && cursorAddress != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return addressing ? Entry::kUsable : Entry::kWithoutCursorAddressing;
}

}  // namespace

std::string TerminalTypeProblem(const char* term) {
  if (term == nullptr || *term == '\0') {
    return Utf8(kam("kolvex: není nastavena proměnná TERM, typ terminálu nelze zjistit."));
  }
  const std::string name = "TERM=" + PrintableName(term);
  switch (LookUp(term)) {
    case Entry::kMissing:
      return Utf8(kam("kolvex: typ terminálu ")) + name + Utf8(kam(" není v databázi terminfo."));
    case Entry::kWithoutCursorAddressing:
      return Utf8(kam("kolvex: terminál ")) + name +
             Utf8(kam(" neumí umístit kurzor (v terminfo chybí cup)."));
    case Entry::kUsable:
      break;
  }
  return {};
}

}  // namespace kolvex
