// Unified diffs: the lines both texts keep are found as a longest common subsequence, by
// Myers' O(ND) search for the middle snake in linear space, and the changes between them
// are printed in hunks with three lines of context, numbered as GNU diff numbers them.
//
// Formatting changes most lines of a file it changes at all (a new indentation changes
// every line of a block), and a changed line seldom occurs anywhere in the other text. A
// line without an equal in the other text can be in no common subsequence, so such lines
// are set aside first, and the search runs on the few lines that could still be kept. The
// search is bounded: past kCostLimit differences in one part it splits the part where it
// has got furthest, so that time stays in proportion to the size of a huge change; the diff
// is still right, if not always the shortest. Memory is a few words per line.
#include "fmt/unified_diff.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace kolvex {

namespace {

constexpr std::size_t kContext = 3;
constexpr long kCostLimit = 1 << 13;

enum class Edit : uint8_t { Keep, Delete, Insert };

// Each line as a number, equal lines with equal numbers (0 to distinct - 1): the search
// compares numbers.
struct NumberedLines {
  std::vector<uint32_t> before;
  std::vector<uint32_t> after;
  uint32_t distinct = 0;
};

NumberedLines NumberLines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
  std::unordered_map<std::string_view, uint32_t> numbers;
  numbers.reserve(before.size() + after.size());
  const auto number = [&](std::string_view line) {
    return numbers.try_emplace(line, static_cast<uint32_t>(numbers.size())).first->second;
  };
  NumberedLines numbered;
  for (std::string_view line : before) numbered.before.push_back(number(line));
  for (std::string_view line : after) numbered.after.push_back(number(line));
  numbered.distinct = static_cast<uint32_t>(numbers.size());
  return numbered;
}

// A longest common subsequence of two sequences of line numbers, as a mark on each
// element kept.
class CommonLines {
 public:
  CommonLines(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y)
      : keptX(x.size(), false), keptY(y.size(), false), x_(x), y_(y), offset_(static_cast<long>(y.size()) + 1) {
    forward_.resize(x.size() + y.size() + 3);
    backward_.resize(x.size() + y.size() + 3);
    // Each range is compared alone, so the order in which they are taken does not matter.
    std::vector<Range> ranges{{0, static_cast<long>(x.size()), 0, static_cast<long>(y.size())}};
    while (!ranges.empty()) {
      Range range = ranges.back();
      ranges.pop_back();
      KeepEqualEnds(range);
      if (range.xlo == range.xhi || range.ylo == range.yhi) continue;
      const Point split = Split(range);
      ranges.push_back({range.xlo, split.x, range.ylo, split.y});
      ranges.push_back({split.x, range.xhi, split.y, range.yhi});
    }
  }

  std::vector<bool> keptX;
  std::vector<bool> keptY;

 private:
  struct Range {
    long xlo, xhi, ylo, yhi;
  };
  struct Point {
    long x, y;
  };

  void KeepEqualEnds(Range& r) {
    while (r.xlo < r.xhi && r.ylo < r.yhi && x_[r.xlo] == y_[r.ylo]) Keep(r.xlo++, r.ylo++);
    while (r.xlo < r.xhi && r.ylo < r.yhi && x_[r.xhi - 1] == y_[r.yhi - 1]) Keep(--r.xhi, --r.yhi);
  }
  void Keep(long x, long y) {
    keptX[static_cast<std::size_t>(x)] = true;
    keptY[static_cast<std::size_t>(y)] = true;
  }

  // A point on a shortest edit path through the range, found where the paths searched
  // from its start and from its end meet; diagonals are numbered k = x - y. The range
  // differs at both ends, so its paths take at least two steps and the point lies
  // strictly inside: both parts are smaller than the range.
  Point Split(const Range& r) {
    long* forward = forward_.data() + offset_;    // per diagonal, the furthest x from the start
    long* backward = backward_.data() + offset_;  // per diagonal, the least x from the end
    const long lowest = r.xlo - r.yhi;
    const long highest = r.xhi - r.ylo;
    const long forwardMid = r.xlo - r.ylo;
    const long backwardMid = r.xhi - r.yhi;
    const bool odd = ((forwardMid - backwardMid) & 1) != 0;
    long fmin = forwardMid, fmax = forwardMid, bmin = backwardMid, bmax = backwardMid;
    forward[forwardMid] = r.xlo;
    backward[backwardMid] = r.xhi;
    // Inside the range on diagonal k: x in [xlo, xhi] and y = x - k in [ylo, yhi].
    const auto clamp = [&](long x, long k) {
      return std::clamp(x, std::max(r.xlo, r.ylo + k), std::min(r.xhi, r.yhi + k));
    };

    for (long cost = 1;; ++cost) {
      // One step more on every diagonal in reach; a diagonal past the range's corner is
      // not taken, and the one beyond the ends gets a value that is never chosen.
      if (fmin > lowest) forward[--fmin - 1] = -1; else ++fmin;
      if (fmax < highest) forward[++fmax + 1] = -1; else --fmax;
      for (long k = fmax; k >= fmin; k -= 2) {
        long x = clamp(forward[k - 1] >= forward[k + 1] ? forward[k - 1] + 1 : forward[k + 1], k);
        while (x < r.xhi && x - k < r.yhi && x_[x] == y_[x - k]) ++x;
        forward[k] = x;
        if (odd && bmin <= k && k <= bmax && backward[k] <= x) return Inside(r, {x, x - k});
      }
      if (bmin > lowest) backward[--bmin - 1] = LONG_MAX; else ++bmin;
      if (bmax < highest) backward[++bmax + 1] = LONG_MAX; else --bmax;
      for (long k = bmax; k >= bmin; k -= 2) {
        long x = clamp(backward[k - 1] < backward[k + 1] ? backward[k - 1] : backward[k + 1] - 1, k);
        while (x > r.xlo && x - k > r.ylo && x_[x - 1] == y_[x - k - 1]) --x;
        backward[k] = x;
        if (!odd && fmin <= k && k <= fmax && x <= forward[k]) return Inside(r, {x, x - k});
      }
      if (cost >= kCostLimit) return Inside(r, FurthestForward(fmin, fmax));
    }
  }

  // Where the search from the start has got nearest the end, for a range whose shortest
  // path is too long to be worth finding.
  Point FurthestForward(long fmin, long fmax) const {
    const long* forward = forward_.data() + offset_;
    Point best{forward[fmax], forward[fmax] - fmax};
    for (long k = fmax; k >= fmin; k -= 2) {
      if (2 * forward[k] - k > best.x + best.y) best = {forward[k], forward[k] - k};
    }
    return best;
  }

  // A split at either corner would give the range back unchanged; one line in from the
  // corner is a split too.
  static Point Inside(const Range& r, Point p) {
    if (p.x == r.xlo && p.y == r.ylo) return {r.xlo + 1, r.ylo};
    if (p.x == r.xhi && p.y == r.yhi) return {r.xhi - 1, r.yhi};
    return p;
  }

  const std::vector<uint32_t>& x_;
  const std::vector<uint32_t>& y_;
  const long offset_;  // diagonals run from -y.size() - 1 to x.size() + 1
  std::vector<long> forward_;
  std::vector<long> backward_;
};

// The edit script from before to after: every line of both, in the order a patch meets
// them, the deleted lines of a change before the inserted ones.
std::vector<Edit> EditScript(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
  const NumberedLines numbered = NumberLines(before, after);
  std::vector<bool> inBefore(numbered.distinct, false);
  std::vector<bool> inAfter(numbered.distinct, false);
  for (uint32_t line : numbered.before) inBefore[line] = true;
  for (uint32_t line : numbered.after) inAfter[line] = true;

  // The lines that could be kept, and where each stands in its whole text.
  std::vector<uint32_t> x;
  std::vector<uint32_t> y;
  std::vector<std::size_t> xAt;
  std::vector<std::size_t> yAt;
  for (std::size_t i = 0; i < numbered.before.size(); ++i) {
    if (inAfter[numbered.before[i]]) x.push_back(numbered.before[i]), xAt.push_back(i);
  }
  for (std::size_t j = 0; j < numbered.after.size(); ++j) {
    if (inBefore[numbered.after[j]]) y.push_back(numbered.after[j]), yAt.push_back(j);
  }
  const CommonLines common(x, y);

  std::vector<bool> keptBefore(before.size(), false);
  std::vector<bool> keptAfter(after.size(), false);
  for (std::size_t i = 0; i < x.size(); ++i) keptBefore[xAt[i]] = common.keptX[i];
  for (std::size_t j = 0; j < y.size(); ++j) keptAfter[yAt[j]] = common.keptY[j];

  std::vector<Edit> script;
  script.reserve(before.size() + after.size());
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < before.size() || j < after.size()) {
    while (i < before.size() && !keptBefore[i]) script.push_back(Edit::Delete), ++i;
    while (j < after.size() && !keptAfter[j]) script.push_back(Edit::Insert), ++j;
    if (i < before.size() && j < after.size()) script.push_back(Edit::Keep), ++i, ++j;
  }
  return script;
}

// "-a,b": an empty range starts at the line before it, so an empty old file is "-0,0".
void AppendRange(std::string& out, char mark, std::size_t start, std::size_t count) {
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

// Where a hunk ends: past its last change and the context after it. Changes no more than
// twice the context apart share one hunk, as their contexts would meet.
std::size_t HunkEnd(const std::vector<Edit>& script, std::size_t change) {
  std::size_t end = change;
  for (;;) {
    while (end < script.size() && script[end] != Edit::Keep) ++end;
    std::size_t next = end;
    while (next < script.size() && script[next] == Edit::Keep && next - end <= 2 * kContext) ++next;
    if (next == script.size() || next - end > 2 * kContext) break;
    end = next;
  }
  return std::min(script.size(), end + kContext);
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

std::vector<LineChange> LineChanges(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after) {
  const std::vector<Edit> script = EditScript(before, after);
  std::vector<LineChange> changes;
  std::size_t i = 0;
  std::size_t j = 0;
  for (std::size_t step = 0; step < script.size();) {
    if (script[step] == Edit::Keep) {
      ++step, ++i, ++j;
      continue;
    }
    LineChange change{i, 0, j, 0};
    for (; step < script.size() && script[step] == Edit::Delete; ++step) ++change.beforeCount;
    for (; step < script.size() && script[step] == Edit::Insert; ++step) ++change.afterCount;
    i += change.beforeCount;
    j += change.afterCount;
    changes.push_back(change);
  }
  return changes;
}

std::string UnifiedDiff(std::string_view before, std::string_view after,
                        const std::string& beforeLabel, const std::string& afterLabel) {
  if (before == after) return {};
  const std::vector<std::string_view> oldLines = SplitPatchLines(before);
  const std::vector<std::string_view> newLines = SplitPatchLines(after);
  const std::vector<Edit> script = EditScript(oldLines, newLines);

  std::string out = "--- " + beforeLabel + "\n+++ " + afterLabel + "\n";
  std::size_t step = 0;
  std::size_t oldLine = 0;  // the lines of each text before script[step]
  std::size_t newLine = 0;
  std::size_t keptRun = 0;  // the kept lines right before script[step] that no hunk holds
  while (step < script.size()) {
    if (script[step] == Edit::Keep) {
      ++step, ++oldLine, ++newLine, ++keptRun;
      continue;
    }
    const std::size_t back = std::min(kContext, keptRun);
    std::size_t first = step - back;
    std::size_t oldAt = oldLine - back;
    std::size_t newAt = newLine - back;
    const std::size_t end = HunkEnd(script, step);
    // The lines of the hunk that one text holds: all but those only the other one has.
    const auto count = [&](Edit onlyInOther) {
      const auto from = script.begin() + static_cast<std::ptrdiff_t>(first);
      const auto to = script.begin() + static_cast<std::ptrdiff_t>(end);
      return static_cast<std::size_t>(std::count_if(from, to, [&](Edit edit) { return edit != onlyInOther; }));
    };
    out += "@@ ";
    AppendRange(out, '-', oldAt + 1, count(Edit::Insert));
    out += ' ';
    AppendRange(out, '+', newAt + 1, count(Edit::Delete));
    out += " @@\n";
    for (; first < end; ++first) {
      switch (script[first]) {
        case Edit::Keep:
          AppendLine(out, ' ', oldLines[oldAt++]);
          ++newAt;
          break;
        case Edit::Delete:
          AppendLine(out, '-', oldLines[oldAt++]);
          break;
        case Edit::Insert:
          AppendLine(out, '+', newLines[newAt++]);
          break;
      }
    }
    step = end;
    oldLine = oldAt;
    newLine = newAt;
    keptRun = 0;
  }
  return out;
}

}  // namespace kolvex
