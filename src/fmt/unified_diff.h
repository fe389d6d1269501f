// The unified diff that --diff prints: what formatting would change in one file, in the
// form patch(1) applies.
#pragma once

#include <cstddef>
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

// A stretch of lines that differs between two texts: the lines [before, before +
// beforeCount) of the one stand where the other has [after, after + afterCount); one of the
// counts may be 0. Numbered from 0.
struct LineChange {
  std::size_t before = 0;
  std::size_t beforeCount = 0;
  std::size_t after = 0;
  std::size_t afterCount = 0;
};

// The stretches that differ, in order, between the lines that both texts keep (the same
// search as the diff's); what lies between them is equal in both.
std::vector<LineChange> LineChanges(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after);

}  // namespace kolvex
