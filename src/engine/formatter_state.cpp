// The keyword lists, the scanning operations, the block stack and the invariant of the
// formatter state.
#include "engine/formatter_state.h"

namespace kolvex {

const KeywordList blockKeywords = {"case", "asm",   "begin", "record", "object", "repeat", "end",  "until",
                                   "then", "else",  "do",    "uses",   "const",  "var",    "type"};
const KeywordList blockStartWords = {"begin", "if", "while", "repeat", "for", "case", "record"};
const KeywordList routineWords = {"procedure", "function", "constructor", "destructor"};
const KeywordList sectionEndWords = {"procedure", "function",       "constructor", "destructor",
                                     "interface", "implementation", "begin"};
const KeywordList directiveWords = {"forward", "virtual", "external", "export", "far", "near"};

// From the back, so that the first match is the last one; lengths first, since most words
// have the length of no entry.
uint8_t KeywordIndex(const CountedString& word, const KeywordList& list) {
  if (!list.HasLength(word.Length())) return 0;
  for (std::size_t i = list.size(); i > 0; --i) {
    const CountedString& entry = list[i - 1];
    if (entry.Length() != word.Length()) continue;
    int same = 1;
    while (same <= word.Length() && entry.At(same) == word.At(same)) ++same;
    if (same > word.Length()) return static_cast<uint8_t>(i);
  }
  return 0;
}

CountedString TrimLeadingBlanks(const CountedString& text) {
  int first = 1;
  while (first <= text.Length() && (text.At(first) == ' ' || text.At(first) == '\t')) ++first;
  return CountedString(text.View().substr(first - 1));
}

bool IsBlank(const CountedString& text) {
  for (char c : text.View()) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

CountedString TakeWord(CountedString& text) {
  int length = 0;
  while (length < text.Length() && !delimiterChars.Contains(text.At(length + 1))) ++length;
  const CountedString word(text.View().substr(0, length));
  text.DropFront(length);
  return word;
}

void InitBlockStack(BlockStack& stack) { stack.entries.clear(); }

bool IsBlockStackEmpty(const BlockStack& stack) { return stack.entries.empty(); }

void PushBlock(BlockStack& stack, const BlockEntry& entry) { stack.entries.push_back(entry); }

BlockEntry PopBlock(BlockStack& stack, uint32_t inputLine,
                    const std::function<void(uint32_t inputLine)>& reportUnbalancedEnd) {
  if (stack.entries.empty()) {
    if (reportUnbalancedEnd) reportUnbalancedEnd(inputLine);
    throw UnbalancedEndStop{inputLine};
  }
  BlockEntry top = stack.entries.back();
  stack.entries.pop_back();
  return top;
}

void FreeBlockStack(BlockStack& stack) {
  stack.entries.clear();
  stack.entries.shrink_to_fit();
}

bool FormatterInvariantHolds(const FormatterState& state) {
  int64_t levels = state.sectionOpen ? 1 : 0;
  for (const BlockEntry& entry : state.blockStack.entries) levels += 1 + entry.savedPendingIndent;
  return levels == state.indentLevel;
}

}  // namespace kolvex
