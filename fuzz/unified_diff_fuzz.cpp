// Fuzz target: the unified diffs of --diff. The input is two texts; their diff is applied
// to the first here, line by line as patch(1) reads it, and must give the second.
//
// Checks: the diff is empty exactly when the texts are equal; it has the two header lines;
// every hunk's ranges match the lines it holds and begin where the text so far ends; every
// context and removed line is the line of the old text at that place; a line without its
// line end, and only such a line, is followed by the "\ No newline at end of file" marker;
// and the old text with the hunks applied is the new text.
//
// Input layout (fuzz/corpus/unified_diff_fuzz holds seeds in it): the old text, a 0xFF
// byte, the new text (without a 0xFF, the two halves of the input). Few distinct lines make
// many hunks, so the seeds use short lines from a small alphabet.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fmt/unified_diff.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view diff) {
  std::fprintf(stderr, "unified_diff_fuzz: %s\n%.*s\n", what, static_cast<int>(diff.size()), diff.data());
  std::abort();
}

// The next line of the diff, without its LF; the diff must have one.
std::string_view NextDiffLine(std::string_view diff, size_t& at) {
  const size_t lf = diff.find('\n', at);
  if (lf == std::string_view::npos) Fail("a diff line without its LF", diff);
  const std::string_view line = diff.substr(at, lf - at);
  at = lf + 1;
  return line;
}

// "-a,b" or "+c,d" as the diff writes it.
bool ParseRange(std::string_view text, char mark, long& start, long& count) {
  if (text.empty() || text[0] != mark) return false;
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  start = std::strtol(std::string(text.substr(1, comma - 1)).c_str(), nullptr, 10);
  count = std::strtol(std::string(text.substr(comma + 1)).c_str(), nullptr, 10);
  return true;
}

std::string Apply(std::string_view before, std::string_view diff) {
  const std::vector<std::string_view> old = kolvex::SplitPatchLines(before);
  size_t at = 0;
  if (NextDiffLine(diff, at) != "--- a" || NextDiffLine(diff, at) != "+++ b") Fail("wrong header", diff);
  std::string result;
  long used = 0;  // old lines copied or passed so far
  long newLines = 0;
  while (at < diff.size()) {
    const std::string_view header = NextDiffLine(diff, at);
    if (header.size() < 9 || header.substr(0, 3) != "@@ " || header.substr(header.size() - 3) != " @@") {
      Fail("not a hunk header", diff);
    }
    const std::string_view ranges = header.substr(3, header.size() - 6);
    const size_t space = ranges.find(' ');
    long oldStart = 0, oldCount = 0, newStart = 0, newCount = 0;
    if (space == std::string_view::npos || !ParseRange(ranges.substr(0, space), '-', oldStart, oldCount) ||
        !ParseRange(ranges.substr(space + 1), '+', newStart, newCount)) {
      Fail("hunk ranges unreadable", diff);
    }
    // An empty range is numbered by the line before it.
    const long firstOld = oldCount == 0 ? oldStart : oldStart - 1;
    const long firstNew = newCount == 0 ? newStart : newStart - 1;
    if (firstOld < used || firstOld > static_cast<long>(old.size())) Fail("hunk out of place", diff);
    for (; used < firstOld; ++used, ++newLines) result += old[static_cast<size_t>(used)];
    if (firstNew != newLines) Fail("new range does not begin where the new text is", diff);
    long oldSeen = 0, newSeen = 0;
    while (at < diff.size() && diff[at] != '@') {
      const std::string_view line = NextDiffLine(diff, at);
      if (line.empty() || (line[0] != ' ' && line[0] != '-' && line[0] != '+')) Fail("not a hunk line", diff);
      std::string text(line.substr(1));
      if (at < diff.size() && diff[at] == '\\') {
        if (NextDiffLine(diff, at) != "\\ No newline at end of file") Fail("wrong marker", diff);
      } else {
        text += '\n';
      }
      if (line[0] != '+') {
        if (used >= static_cast<long>(old.size()) || old[static_cast<size_t>(used)] != text) {
          Fail("context or removed line is not the old line", diff);
        }
        ++used, ++oldSeen;
      }
      if (line[0] != '-') result += text, ++newSeen, ++newLines;
    }
    if (oldSeen != oldCount || newSeen != newCount) Fail("hunk counts differ from its lines", diff);
  }
  for (; used < static_cast<long>(old.size()); ++used) result += old[static_cast<size_t>(used)];
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\xFF');
  const std::string_view before = input.substr(0, split == std::string_view::npos ? size / 2 : split);
  const std::string_view after = input.substr(split == std::string_view::npos ? size / 2 : split + 1);
  const std::string diff = kolvex::UnifiedDiff(before, after, "a", "b");
  if (diff.empty() != (before == after)) Fail("empty diff for different texts, or the reverse", diff);
  if (diff.empty()) return 0;
  if (Apply(before, diff) != after) Fail("the diff applied does not give the new text", diff);
  return 0;
}
