// The unified diff that --diff prints: what formatting would change in one file, in the
// form patch(1) applies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolvex {

// The lines of a text as patch(1) sees them: each ends after its LF, and the last one may
// have no LF at all. A line keeps its line end, so a change of CR LF into LF is a change.
std::vector<std::string_view> SplitPatchLines(std::string_view text);

// The diff from before to after with three lines of context, headed "--- beforeLabel" and
// "+++ afterLabel"; empty when the two texts are equal. A last line without a line end is
// followed by the marker "\ No newline at end of file", as GNU diff writes it.
std::string UnifiedDiff(std::string_view before, std::string_view after,
                        const std::string& beforeLabel, const std::string& afterLabel);

}  // namespace kolvex
