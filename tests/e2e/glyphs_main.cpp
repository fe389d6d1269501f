// kolvex_glyphs: a test-only program that shows, through the terminal presenter, every glyph
// of the code page, the frame characters and the sixteen colours, and then lists the key
// bytes it reads, so that an end-to-end test can compare the real terminal with the tables.
//
// Screen (screen coordinates):
//   rows 1-4     bytes 0..255, 64 to a row, in light grey on black
//   rows 6-9     a double frame (columns 1-10) and a single frame (columns 12-21)
//   row 11       "X" in text colour n at column n + 1 (n = 0..15), on black
//   row 12       a blank in background colour n at column n + 1 (n = 0..7), white text
//   row 13       "B" blinking yellow on blue at column 1
//   rows 14-20   the key bytes read, in decimal, in a window of their own
//   row 25       the ready line; its last cell, column 80, a full block set directly
// "q" ends the program (exit code 0); a signal ends it with 128 + its number.
#include <cstdio>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/terminal/terminal.h"
#include "util/kamenicky.h"

namespace kolvex {
namespace {

void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, const uint8_t (&glyphs)[6]) {
  // glyphs: top left, horizontal, top right, vertical, bottom left, bottom right
  Console& console = TheConsole();
  for (int c = left + 1; c < right; ++c) {
    console.CellAt(static_cast<uint8_t>(c), top).character = glyphs[1];
    console.CellAt(static_cast<uint8_t>(c), bottom).character = glyphs[1];
  }
  for (int r = top + 1; r < bottom; ++r) {
    console.CellAt(left, static_cast<uint8_t>(r)).character = glyphs[3];
    console.CellAt(right, static_cast<uint8_t>(r)).character = glyphs[3];
  }
  console.CellAt(left, top).character = glyphs[0];
  console.CellAt(right, top).character = glyphs[2];
  console.CellAt(left, bottom).character = glyphs[4];
  console.CellAt(right, bottom).character = glyphs[5];
}

void DrawTestScreen() {
  Console& console = TheConsole();
  console.Reset();
  for (int b = 0; b < 256; ++b) console.CellAt(static_cast<uint8_t>(1 + b % 64), static_cast<uint8_t>(1 + b / 64)).character = static_cast<uint8_t>(b);
  DrawFrame(1, 6, 10, 9, {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC});
  DrawFrame(12, 6, 21, 9, {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9});
  for (int n = 0; n < 16; ++n) console.CellAt(static_cast<uint8_t>(n + 1), 11) = Cell{'X', static_cast<uint8_t>(n)};
  for (int n = 0; n < 8; ++n) console.CellAt(static_cast<uint8_t>(n + 1), 12) = Cell{' ', static_cast<uint8_t>(n << 4 | 15)};
  console.CellAt(1, 13) = Cell{'B', 0x9E};
  console.GotoXY(1, 25);
  console.Write(kam("KOLVEX-GLYPHS připraven"));
  console.CellAt(80, 25) = Cell{0xDB, 0x07};
  console.SetWindow(1, 14, 80, 20);
  console.Write(kam("Klávesy:"));
  console.Touch();
}

int Run() {
  DrawTestScreen();
  for (;;) {
    const uint8_t key = ReadKey();
    if (key == 'q') return 0;
    TheConsole().Write(CountedString(" ") + NumberToText(key));
  }
}

}  // namespace
}  // namespace kolvex

int main() {
  using namespace kolvex;
  if (const std::string problem = TerminalProblem(); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  if (const std::string problem = StartTerminal(); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  int code = 0;
  try {
    code = Run();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  StopTerminal();
  std::printf("kolvex_glyphs: konec %d\n", code);
  return code;
}
