// Range formatting on top of the whole text's formatting. The diff's search finds the
// stretches where the formatted text differs from the source. A stretch covers all the lines
// of a block whose indentation changes, far more than the lines named, so each is cut into
// small groups: the fewest source lines and formatted lines that hold the same text once
// spaces, line ends and capitals are left out (a line split in two is one group, a line
// only re-indented another). A group is taken from the formatted text when one of its
// source lines is named. Where the texts part in more than that (a string split with a
// quote and a plus), the rest of the stretch is one group.
#include "fmt/line_ranges.h"

#include <charconv>

#include "fmt/unified_diff.h"

namespace kolvex {

namespace {

// A line's text as formatting leaves it: without spaces, tabs and line ends, in small
// letters (ASCII only; the other bytes are not respelled).
std::string Essence(std::string_view line) {
  std::string essence;
  essence.reserve(line.size());
  for (const char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    essence += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return essence;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Cuts a stretch of differing lines into groups, each a LineChange of its own.
class GroupCutter {
 public:
  GroupCutter(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after)
      : before_(before), after_(after) {}

  std::vector<LineChange> Cut(const LineChange& stretch) {
    std::vector<LineChange> groups;
    std::size_t i = stretch.before;
    std::size_t j = stretch.after;
    const std::size_t iEnd = stretch.before + stretch.beforeCount;
    const std::size_t jEnd = stretch.after + stretch.afterCount;
    while (i < iEnd || j < jEnd) {
      LineChange group{i, 0, j, 0};
      if (!NextGroup(i, iEnd, j, jEnd, group)) {
        groups.push_back({i, iEnd - i, j, jEnd - j});
        break;
      }
      groups.push_back(group);
      i += group.beforeCount;
      j += group.afterCount;
    }
    return groups;
  }

 private:
  // The group that starts at lines i and j; false where the texts part.
  bool NextGroup(std::size_t i, std::size_t iEnd, std::size_t j, std::size_t jEnd, LineChange& group) const {
    if (i == iEnd || j == jEnd) return false;
    std::string left = Essence(before_[i]);
    std::string right = Essence(after_[j]);
    group.beforeCount = group.afterCount = 1;
    // A blank line that formatting drops or adds is a group alone.
    if (left.empty() != right.empty()) {
      (left.empty() ? group.afterCount : group.beforeCount) = 0;
      return true;
    }
    while (left != right) {
      if (left.size() < right.size()) {
        if (!StartsWith(right, left) || i + group.beforeCount == iEnd) return false;
        left += Essence(before_[i + group.beforeCount++]);
      } else {
        if (!StartsWith(left, right) || j + group.afterCount == jEnd) return false;
        right += Essence(after_[j + group.afterCount++]);
      }
    }
    return true;
  }

  const std::vector<std::string_view>& before_;
  const std::vector<std::string_view>& after_;
};

// Whether a group's change is wanted: one of its source lines is named, or, for lines that
// formatting only adds, the source line they follow (the first line, at the very start).
bool Wanted(const LineChange& group, const std::vector<LineRange>& ranges) {
  const uint64_t first = group.beforeCount == 0 ? std::max<uint64_t>(group.before, 1) : group.before + 1;
  const uint64_t last = group.beforeCount == 0 ? first : group.before + group.beforeCount;
  for (const LineRange& range : ranges) {
    if (range.first <= last && first <= range.last) return true;
  }
  return false;
}

bool EndsLine(std::string_view text) { return !text.empty() && (text.back() == '\n' || text.back() == '\r'); }

// The line end of a text's first line; none for a text of one line without one.
std::string_view FirstLineEnd(const std::vector<std::string_view>& lines) {
  if (lines.empty() || !EndsLine(lines.front())) return {};
  const std::string_view line = lines.front();
  return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n" ? line.substr(line.size() - 2)
                                                                  : line.substr(line.size() - 1);
}

// Puts lines after what out holds, so that two lines never run into one where lines of the
// two texts meet: only the last line of a text may lack its line end, and it gets the line
// end given where other lines follow it; and an empty line ended by LF after a line ended by
// a lone CR would make that CR LF one line end, so it is ended by CR as well.
void AppendLines(std::string& out, const std::vector<std::string_view>& lines, std::size_t from, std::size_t count,
                 std::string_view lineEnd) {
  if (count > 0 && !out.empty() && !EndsLine(out)) out += lineEnd;
  for (std::size_t k = from; k < from + count; ++k) {
    out += !out.empty() && out.back() == '\r' && lines[k] == "\n" ? std::string_view("\r") : lines[k];
  }
}

}  // namespace

std::optional<LineRange> ParseLineRange(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits, uint32_t& value) {
    if (digits.empty() || digits.size() > 9) return false;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return true;
  };
  LineRange range;
  if (!number(text.substr(0, colon), range.first) || !number(text.substr(colon + 1), range.last)) return std::nullopt;
  if (range.first < 1 || range.last < range.first) return std::nullopt;
  return range;
}

std::vector<std::string_view> SourceLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    }
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string FormatOnlyLines(std::string_view source, std::string_view formatted,
                            const std::vector<LineRange>& ranges) {
  const std::vector<std::string_view> before = SourceLines(source);
  const std::vector<std::string_view> after = SourceLines(formatted);
  GroupCutter cutter(before, after);
  std::string out;
  out.reserve(source.size() + source.size() / 8);
  std::string_view lineEnd = FirstLineEnd(after);
  if (lineEnd.empty()) lineEnd = FirstLineEnd(before);
  if (lineEnd.empty()) lineEnd = "\n";
  std::size_t kept = 0;  // the source lines written so far
  for (const LineChange& stretch : LineChanges(before, after)) {
    AppendLines(out, before, kept, stretch.before - kept, lineEnd);
    for (const LineChange& group : cutter.Cut(stretch)) {
      if (Wanted(group, ranges)) {
        AppendLines(out, after, group.after, group.afterCount, lineEnd);
      } else {
        AppendLines(out, before, group.before, group.beforeCount, lineEnd);
      }
    }
    kept = stretch.before + stretch.beforeCount;
  }
  AppendLines(out, before, kept, before.size() - kept, lineEnd);
  return out;
}

}  // namespace kolvex
