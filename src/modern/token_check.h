// The guarantee of the modern engine, checked on every text before it is handed out: the
// formatted text reads as the same tokens as the source, apart from whitespace, the case of
// words (an &-escaped identifier is compared exactly), and the blanks at the ends of the
// lines of comments and the form of their line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "modern/lexer.h"

namespace kolvex::modern {

// The line of the source at the first token that the formatted text does not have; none
// when the two read alike.
// nestBraces: how the source's tokens were read (see LexSource).
std::optional<uint32_t> FirstChangedLine(std::string_view source, const std::vector<Token>& sourceTokens,
                                         std::string_view formatted, bool nestBraces = true);

}  // namespace kolvex::modern
