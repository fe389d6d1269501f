// UTF-8 encoding of code points, for the texts that leave the Kamenický world: the terminal,
// standard error, test messages.
#pragma once

#include <string>
#include <string_view>

namespace kolvex {

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane or above.
void AppendUtf8(std::string& out, char32_t code);

// Kamenický bytes as the text screen shows them (control bytes as their glyphs, 0x00 as a
// blank), in UTF-8.
std::string ScreenGlyphsToUtf8(std::string_view bytes);

}  // namespace kolvex
