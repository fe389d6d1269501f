// The fourth stage of the modern engine: a line longer than the maximum is broken between
// tokens, never inside one (an identifier, number, comment, directive or string stays
// whole), and not where a break would part what belongs together (before ; , ) or a
// comment, after ( . @). The piece after a break starts with the level the structure gave its first
// token, which is the continuation level of its statement: the same level a second run
// gives it when it finds the break in its input. A line that cannot be broken stays whole.
// Widths count characters (UTF-8), not bytes.
#pragma once

#include <string_view>
#include <vector>

#include "modern/token_window.h"

namespace kolvex::modern {

// Whether token i, with its gap laid out, starts a line of the written text.
bool StartsLine(const TokenWindow& tokens, size_t i);

// Breaks the line of the tokens from start, which starts a line, up to end, which starts
// the next (or ends the text); their gaps are laid out. Meant for a line longer than maxLine
// in bytes: a shorter one is left whole too, only counted more slowly.
void BreakLongLine(TokenWindow& tokens, size_t start, size_t end, int maxLine, int tabSize);

// The characters of a UTF-8 text: every byte that does not continue a sequence counts.
size_t CharacterCount(std::string_view text);

}  // namespace kolvex::modern
