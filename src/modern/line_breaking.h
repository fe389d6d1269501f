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

#include "modern/layout.h"
#include "modern/lexer.h"
#include "modern/structure.h"

namespace kolvex::modern {

void BreakLongLines(std::string_view text, const std::vector<Token>& tokens, const std::vector<Place>& places,
                    std::vector<Gap>& gaps, int maxLine, int tabSize);

// The characters of a UTF-8 text: every byte that does not continue a sequence counts.
size_t CharacterCount(std::string_view text);

}  // namespace kolvex::modern
