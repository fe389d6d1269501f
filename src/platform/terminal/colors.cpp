// The mapping of DOS attributes to curses colours, pairs and attributes.
#include "platform/terminal/colors.h"

#include <curses.h>

namespace kolvex {

namespace {

// DOS colours 0..7 by their curses names.
constexpr short kCursesOfDos[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

short CursesColor(uint8_t dosColor, ColorDepth depth) {
  const short base = kCursesOfDos[dosColor & 7];
  return depth == ColorDepth::kSixteen && (dosColor & 8) ? static_cast<short>(base + 8) : base;
}

CursesStyle StyleForAttribute(uint8_t attribute, ColorDepth depth) {
  const uint8_t text = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  CursesStyle style;
  style.blink = (attribute & 0x80) != 0;
  if (depth == ColorDepth::kMonochrome) {
    style.bold = (text & 8) != 0;
    style.reverse = background != 0;
    return style;
  }
  style.foreground = CursesColor(text, depth);
  style.background = CursesColor(background, depth);
  style.bold = depth == ColorDepth::kEight && (text & 8);
  // Pairs by DOS numbers: text * 8 + background, the text colour without its bright bit
  // when the terminal shows brightness as bold. Pair 0, black on black, is the terminal's
  // default pair, which StartTerminal sets to those colours: so an 8-colour terminal's 64
  // pairs suffice.
  const int textIndex = depth == ColorDepth::kSixteen ? text : (text & 7);
  style.pair = static_cast<short>(textIndex * 8 + background);
  return style;
}

int PairsNeeded(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::kSixteen: return 16 * 8;
    case ColorDepth::kEight: return 8 * 8;
    default: return 0;
  }
}

}  // namespace kolvex
