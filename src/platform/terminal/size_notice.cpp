// Laying out the notice of a small terminal: greedy wrapping at blanks, then centring.
#include "platform/terminal/size_notice.h"

#include <algorithm>

namespace kolvex {

namespace {

constexpr char kNoBreakBlank = '\xFF';

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Each line as wide as the columns allow; a word wider than that fills lines of its own.
std::vector<std::string> Wrap(std::string_view text, size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string_view word : Words(text)) {
    if (!line.empty() && line.size() + 1 + word.size() <= columns) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    while (word.size() > columns) {
      lines.emplace_back(word.substr(0, columns));
      word.remove_prefix(columns);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::vector<NoticeLine> LayOutSizeNotice(std::string_view notice, int columns, int rows) {
  std::vector<NoticeLine> laidOut;
  if (columns <= 0 || rows <= 0) return laidOut;
  std::vector<std::string> lines = Wrap(notice, static_cast<size_t>(columns));
  if (lines.size() > static_cast<size_t>(rows)) lines.resize(static_cast<size_t>(rows));
  const int top = (rows - static_cast<int>(lines.size())) / 2;
  for (std::string& line : lines) {
    std::replace(line.begin(), line.end(), kNoBreakBlank, ' ');
    const int column = (columns - static_cast<int>(line.size())) / 2;
    laidOut.push_back({top + static_cast<int>(laidOut.size()), column, std::move(line)});
  }
  return laidOut;
}

}  // namespace kolvex
