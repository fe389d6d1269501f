// The input line: a one-row text field with its own editing loop. The text scrolls
// sideways when it is wider than the field, only the allowed characters can be typed
// (always inserted; there is no overwrite mode), and editing ends on one of the exit keys.
// AskText puts a prompt and such a field into a framed box.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

inline constexpr uint8_t kMaxInputLength = 254;

struct InputLine {
  uint8_t left, top;  // the field's first cell
  uint8_t width;      // visible columns
  uint8_t length;     // characters of the text, 0 to 254
  uint8_t firstShown;  // position of the text character in the field's first column
  uint8_t textColor, backColor;
  CountedString exitKeys;      // codes that end editing and hand the text back
  CountedString allowedChars;  // characters that can be typed
  // The text followed by one blank, so that the cursor can stand behind the last character.
  CountedString text;

  // Stores the fields; draws nothing. A field reaching past the screen's column 78 is
  // narrowed to end at column 77 (R - 3 for the current window's right column R).
  InputLine(uint8_t left, uint8_t top, uint8_t width, uint8_t textColor, uint8_t backColor,
            const CountedString& initialText, const CountedString& allowedChars, const CountedString& exitKeys);

  // The visible part of the text; cursor and attribute unchanged.
  void Draw() const;
  // The editing loop. It starts with the given text (empty when it holds a character that
  // cannot be typed) and the cursor behind it. On a key of exitKeys, text becomes the
  // field's text without trailing blanks and key that code.
  void Edit(uint8_t& key, CountedString& text);
};

// Asks for a text in a box drawn in color: the prompt beside the field, or above it when
// the two together are wider than 60. text goes in as the field's start and comes back as
// the edited text without trailing blanks after Enter, or empty after Esc.
void AskText(const CountedString& prompt, CountedString& text, const CountedString& allowedChars, uint8_t color,
             uint8_t fieldWidth);

}  // namespace kolvex
