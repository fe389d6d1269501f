// Fuzz target: --lines, the changes of a formatted text taken only for the lines named. The
// input is a source, a formatted text and the ranges; the formatted text need not come from
// the engine, since the cutting into groups must hold for any two texts.
//
// Checks: no range that reaches a line gives the source byte for byte; a range over every
// line gives the formatted text; and whatever the ranges, the result is made of whole lines
// of the two texts, the source's in their order and the formatted text's in theirs, so no
// line is invented, cut or moved.
//
// Input layout (fuzz/corpus/line_ranges_fuzz holds seeds in it): the source, a 0xFF byte,
// the formatted text, a 0xFF byte, then the ranges, two bytes each (first line, count).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fmt/line_ranges.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "line_ranges_fuzz: %s\n", what);
  std::abort();
}

// A text's line as the result holds it: the same; for a last line without its line end
// that other lines follow in the result, with a line end added; or, for an empty line ended
// by LF after a line ended by a lone CR, ended by CR.
bool SameLine(std::string_view line, std::string_view inResult) {
  if (line == inResult || (line == "\n" && inResult == "\r")) return true;
  const bool ended = !line.empty() && (line.back() == '\n' || line.back() == '\r');
  if (ended || inResult.substr(0, line.size()) != line) return false;
  const std::string_view added = inResult.substr(line.size());
  return added == "\n" || added == "\r\n" || added == "\r";
}

// Whether result's lines are each the next line of source or the next of formatted, in
// order: a merge of the two texts' lines.
bool MadeOfTheirLines(std::string_view result, std::string_view source, std::string_view formatted) {
  const std::vector<std::string_view> out = kolvex::SourceLines(result);
  const std::vector<std::string_view> a = kolvex::SourceLines(source);
  const std::vector<std::string_view> b = kolvex::SourceLines(formatted);
  // Greedy matching can miss a merge where both texts hold the same line; try both orders
  // with a small table of reachable (i, j) for each line of the result.
  std::vector<std::vector<bool>> reach(a.size() + 1, std::vector<bool>(b.size() + 1, false));
  reach[0][0] = true;
  for (std::string_view line : out) {
    std::vector<std::vector<bool>> next(a.size() + 1, std::vector<bool>(b.size() + 1, false));
    bool any = false;
    for (size_t i = 0; i <= a.size(); ++i) {
      for (size_t j = 0; j <= b.size(); ++j) {
        if (!reach[i][j]) continue;
        // Lines of either text may be passed over (a group not taken is skipped in the other).
        for (size_t k = i; k < a.size(); ++k) {
          if (SameLine(a[k], line)) next[k + 1][j] = any = true;
        }
        for (size_t k = j; k < b.size(); ++k) {
          if (SameLine(b[k], line)) next[i][k + 1] = any = true;
        }
      }
    }
    if (!any) return false;
    reach = std::move(next);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\xFF');
  if (first == std::string_view::npos) return 0;
  const size_t second = input.find('\xFF', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string_view source = input.substr(0, first);
  const std::string_view formatted = input.substr(first + 1, second - first - 1);
  const std::string_view rangeBytes = input.substr(second + 1);
  if (kolvex::SourceLines(source).size() > 24 || kolvex::SourceLines(formatted).size() > 24) return 0;

  const uint32_t lines = static_cast<uint32_t>(kolvex::SourceLines(source).size());
  if (kolvex::FormatOnlyLines(source, formatted, {{lines + 2, lines + 9}}) != source) Fail("no line named, yet changed");
  if (kolvex::FormatOnlyLines(source, formatted, {{1, UINT32_MAX}}) != formatted) Fail("every line named, yet not all");

  std::vector<kolvex::LineRange> ranges;
  for (size_t i = 0; i + 1 < rangeBytes.size(); i += 2) {
    const uint32_t from = 1 + static_cast<uint8_t>(rangeBytes[i]) % 64;
    ranges.push_back({from, from + static_cast<uint8_t>(rangeBytes[i + 1]) % 16});
  }
  const std::string result = kolvex::FormatOnlyLines(source, formatted, ranges);
  if (!MadeOfTheirLines(result, source, formatted)) Fail("a line that neither text holds in that order");
  return 0;
}
