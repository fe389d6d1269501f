// The tables of line splitting and the test that a split chosen by hand must pass.
// SplitLongLine itself is an operation of the Formatter (formatter.h).
#pragma once

#include <cstdint>

#include "engine/formatter_state.h"
#include "util/counted_string.h"

namespace kolvex {

// An automatic split is made after one of these: space ' ) * + , - / ; ] }
inline constexpr CharSet breakAfterChars{" ')*+,-/;]}"};
// A split chosen by hand may not fall between the two characters of one of these.
extern const KeywordList twoCharOperators;

// A split after position s of line, chosen by hand with maxLineLength m: line[s] or
// line[s + 1] must be a delimiter, and the two must not form a two-character operator.
// Position 0 (an empty piece) is refused like any other refused choice.
bool SplitChoiceAccepted(const CountedString& line, uint8_t s, uint8_t m);
// Whether the manual window offers any position that SplitChoiceAccepted takes.
bool AnySplitChoiceAccepted(const CountedString& line, uint8_t m);

}  // namespace kolvex
