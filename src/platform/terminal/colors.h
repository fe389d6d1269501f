// DOS text attributes as curses shows them. DOS colour n is the terminal colour of the same
// name (DOS numbers blue 1 and red 4, curses the other way round; DOS brown is curses
// yellow); 8 to 15 are the bright forms on a 16-colour terminal and bold on an 8-colour one;
// bit 7 blinks.
#pragma once

#include <cstdint>

namespace kolvex {

// What the terminal can show: 16 colours, 8 colours, or none (monochrome).
enum class ColorDepth { kMonochrome, kEight, kSixteen };

struct CursesStyle {
  short foreground = 0;  // curses colour numbers
  short background = 0;
  short pair = 0;  // the colour pair StartTerminal sets up for the two (0 is black on black)
  bool bold = false;
  bool blink = false;
  bool reverse = false;  // monochrome: a coloured background shows reversed
  friend bool operator==(const CursesStyle&, const CursesStyle&) = default;
};

// The curses colour of a DOS colour 0..15 at a depth (at 8 colours, its dark form).
short CursesColor(uint8_t dosColor, ColorDepth depth);
CursesStyle StyleForAttribute(uint8_t attribute, ColorDepth depth);
// The colour pairs a terminal of a depth needs, pair 0 included.
int PairsNeeded(ColorDepth depth);

}  // namespace kolvex
