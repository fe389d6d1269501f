// The line formatter: one line re-indented from the block structure and walked word by
// word and symbol by symbol, the block keywords, the symbols and the other words each
// handed to their step, and whatever must start a new line left in pendingLine.
#include "engine/formatter.h"

#include <utility>

namespace kolvex {

Formatter::Formatter(const Settings& settings, WordList words, WordList separators, EngineCallbacks callbacks)
    : settings_(settings),
      wordList_(std::move(words)),
      separatorList_(std::move(separators)),
      singleSeparators_(separatorList_),
      callbacks_(std::move(callbacks)) {
  ResetState();
}

// Every field, sectionOpen too: a state reset in the middle of a section would otherwise
// keep a section without its level.
void Formatter::ResetState() {
  InitBlockStack(state_.blockStack);
  state_.pendingLine.Clear();
  state_.inString = false;
  state_.commentState = 0;
  state_.sectionOpen = false;
  state_.indentLevel = 0;
  state_.pendingIndent = 0;
  state_.headerParenDepth = -1;
  state_.lineOverflowed = false;
}

void Formatter::Append(CountedString& target, std::string_view text) {
  if (target.Length() + text.size() > CountedString::kMaxLength) state_.lineOverflowed = true;
  target.Append(text);
}

void Formatter::AppendSpaces(CountedString& target, int count) {
  if (count <= 0) return;
  if (target.Length() + count > CountedString::kMaxLength) state_.lineOverflowed = true;
  target.AppendRepeated(' ', count);
}

// The length minus tabSize is a byte: an out shorter than one level wraps round to 255 and
// so keeps all of itself.
void Formatter::CutLastLevel(CountedString& out) const {
  out = CopyRange(out, 1, static_cast<uint8_t>(out.Length() - settings_.tabSize));
}

void Formatter::CutFirstLevel(CountedString& out) const {
  out = CopyRange(out, static_cast<uint8_t>(settings_.tabSize + 1), out.Length());
}

BlockEntry Formatter::PopBlock() {
  return kolvex::PopBlock(state_.blockStack, currentInputLine, callbacks_.reportUnbalancedEnd);
}

// The line is copied once, and the steps read it through rest, a view that moves on as
// they take words, symbols, comments and strings off its front.
CountedString Formatter::FormatLine(const CountedString& line) {
  FormatterState& s = state_;
  s.lineOverflowed = false;
  const CountedString text = line;  // rest must not see pendingLine change, should line be it
  std::string_view rest = text.View();
  CountedString out;

  // A line that begins inside a comment or a string passes unchanged up to its end; what
  // follows the end becomes the next line.
  if (s.commentState != 0 || s.inString) {
    if (s.commentState != 0) out = CountedString(TakeComment(rest));
    if (s.inString) out = CountedString(TakeString(rest));
    s.pendingLine = CountedString(rest);
    return out;
  }

  rest = TrimLeadingBlanks(rest);
  AppendSpaces(out, settings_.tabSize * s.indentLevel);

  // The continuation levels stay pending only for a line that begins with a block-start
  // word, whose block folds them in; any other line uses them for itself alone.
  if (s.pendingIndent > 0) {
    AppendSpaces(out, settings_.tabSize * s.pendingIndent);
    std::string_view copy = rest;
    if (KeywordIndex(LowerCaseWord(TakeWord(copy)).View(), blockStartWords) == 0) s.pendingIndent = 0;
  }

  while (s.pendingLine.Empty() && !rest.empty()) {
    const auto c = static_cast<uint8_t>(rest.front());
    if (!wordStartChars.Contains(c)) {
      HandleSymbol(c, rest, out);
      continue;
    }
    const std::string_view word = TakeWord(rest);
    const CountedString key = LowerCaseWord(word);
    const KeywordRoles roles = RolesOf(key.View());
    if (roles.sectionEnd && s.sectionOpen && IsBlockStackEmpty(s.blockStack)) {
      s.sectionOpen = false;
      s.indentLevel -= 1;
      CutFirstLevel(out);
    }
    if (roles.blockKeyword != 0) {
      HandleBlockKeyword(roles.blockKeyword, key, rest, out);
    } else {
      if (roles.routine) s.headerParenDepth = 0;
      Append(out, SpellWord(word, key));
    }
  }
  return out;
}

}  // namespace kolvex
