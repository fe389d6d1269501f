// Unified diffs through dtl: dtl finds the shortest edit script and groups it into hunks;
// the hunks are printed here, because each line carries its own line end (dtl's printer
// would add another) and an empty range is numbered as GNU diff numbers it.
#include "fmt/unified_diff.h"

#include <dtl/dtl.hpp>

namespace kolvex {

namespace {

using LineDiff = dtl::Diff<std::string_view>;
using HunkLine = std::pair<std::string_view, dtl::elemInfo>;

// "-a,b": an empty range starts at the line before it, so an empty old file is "-0,0".
void AppendRange(std::string& out, char mark, long long start, long long count) {
  out += mark;
  out += std::to_string(count == 0 ? start - 1 : start);
  out += ',';
  out += std::to_string(count);
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

void AppendHunkLines(std::string& out, const std::vector<HunkLine>& lines) {
  for (const HunkLine& line : lines) {
    const char mark = line.second.type == dtl::SES_ADD ? '+' : line.second.type == dtl::SES_DELETE ? '-' : ' ';
    AppendLine(out, mark, line.first);
  }
}

}  // namespace

std::vector<std::string_view> SplitPatchLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string UnifiedDiff(std::string_view before, std::string_view after,
                        const std::string& beforeLabel, const std::string& afterLabel) {
  if (before == after) return {};
  LineDiff diff(SplitPatchLines(before), SplitPatchLines(after));
  diff.compose();
  diff.composeUnifiedHunks();

  std::string out = "--- " + beforeLabel + "\n+++ " + afterLabel + "\n";
  for (const auto& hunk : diff.getUniHunks()) {
    out += "@@ ";
    AppendRange(out, '-', hunk.a, hunk.b);
    out += ' ';
    AppendRange(out, '+', hunk.c, hunk.d);
    out += " @@\n";
    AppendHunkLines(out, hunk.common[0]);
    AppendHunkLines(out, hunk.change);
    AppendHunkLines(out, hunk.common[1]);
  }
  return out;
}

}  // namespace kolvex
