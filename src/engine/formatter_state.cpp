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

// From the back, so that the first match is the last one; most words have the length or
// the first letter of no entry and are turned away before any comparison.
uint8_t KeywordIndex(std::string_view word, const KeywordList& list) {
  if (!list.MayHold(word)) return 0;
  for (std::size_t i = list.size(); i > 0; --i) {
    if (list[i - 1].View() == word) return static_cast<uint8_t>(i);
  }
  return 0;
}

namespace {

// The words of blockKeywords, routineWords and sectionEndWords with their roles, in a table
// of 64 slots with linear probing: at most 26 words, so a word that is none of them meets an
// empty slot after a probe or two.
class RoleTable {
 public:
  RoleTable() {
    for (const KeywordList* list : {&blockKeywords, &routineWords, &sectionEndWords}) {
      for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string_view word = (*list)[i].View();
        Slot& slot = SlotFor(word);
        slot.word = word;
        slot.roles = {KeywordIndex(word, blockKeywords), KeywordIndex(word, routineWords) != 0,
                      KeywordIndex(word, sectionEndWords) != 0};
      }
    }
  }

  KeywordRoles Find(std::string_view key) const {
    if (key.empty()) return {};
    for (std::size_t i = Home(key);; i = (i + 1) % kSlots) {
      const Slot& slot = slots_[i];
      if (slot.word.empty()) return {};
      if (SameWord(slot.word, key)) return slot.roles;
    }
  }

 private:
  static constexpr std::size_t kSlots = 64;
  struct Slot {
    std::string_view word;
    KeywordRoles roles;
  };

  // The words are a few letters long: not worth a call to memcmp.
  static bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  static std::size_t Home(std::string_view key) {
    return (key.size() * 37 + static_cast<uint8_t>(key.front()) * 11 + static_cast<uint8_t>(key.back())) % kSlots;
  }
  Slot& SlotFor(std::string_view word) {
    for (std::size_t i = Home(word);; i = (i + 1) % kSlots) {
      if (slots_[i].word.empty() || slots_[i].word == word) return slots_[i];
    }
  }

  std::array<Slot, kSlots> slots_{};
};

// After the keyword lists, which a translation unit initialises in order.
const RoleTable roleTable;

}  // namespace

KeywordRoles RolesOf(std::string_view key) { return roleTable.Find(key); }

std::string_view TrimLeadingBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  return text.substr(first);
}

bool IsBlank(std::string_view text) { return TrimLeadingBlanks(text).empty(); }

void InitBlockStack(BlockStack& stack) { stack.entries.clear(); }

bool IsBlockStackEmpty(const BlockStack& stack) { return stack.entries.empty(); }

const BlockEntry* TopBlock(const BlockStack& stack) {
  return stack.entries.empty() ? nullptr : &stack.entries.back();
}

void PushBlock(BlockStack& stack, const BlockEntry& entry) { stack.entries.push_back(entry); }

BlockEntry PopBlock(BlockStack& stack, const std::function<void()>& reportUnbalancedEnd) {
  if (stack.entries.empty()) {
    if (reportUnbalancedEnd) reportUnbalancedEnd();
    throw UnbalancedEndStop{};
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
