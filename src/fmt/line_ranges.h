// --lines A:B: a source formatted only in the lines named, as an editor formats a
// selection. The whole text is formatted, so that the lines get the indentation their
// context gives them; then only the changes that touch the lines named are taken, and every
// other line of the source stays byte for byte. Nothing here knows the engine: it works on
// any formatted text whose changes are mostly of spaces, line breaks and capitals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvex {

// Lines first..last of a source, counted from 1, both included.
struct LineRange {
  uint32_t first = 1;
  uint32_t last = 1;
  bool Holds(uint64_t line) const { return first <= line && line <= last; }
};

// "A:B" with 1 <= A <= B; nullopt for anything else.
std::optional<LineRange> ParseLineRange(std::string_view text);

// The lines of a text as the engine counts them: each ends after CR LF, a lone LF or a lone
// CR, and keeps its line end; the last one may have none.
std::vector<std::string_view> SourceLines(std::string_view text);

// source with the changes of formatted that touch a line of ranges; ranges may overlap and
// reach past the end of the source.
std::string FormatOnlyLines(std::string_view source, std::string_view formatted,
                            const std::vector<LineRange>& ranges);

}  // namespace kolvex
