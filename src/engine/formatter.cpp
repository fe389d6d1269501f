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
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    if (wordStartChars.Contains(byte)) {
      charKinds_[byte] = CharKind::WordStart;
    } else if (byte == ' ' || byte == '\t') {
      charKinds_[byte] = CharKind::Blank;
    } else if (symbolsWithRules.Contains(byte) || MayBeginSeparator(separatorList_, byte)) {
      charKinds_[byte] = CharKind::Symbol;
    } else {
      charKinds_[byte] = CharKind::Plain;
    }
  }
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
  state_.unitBody = false;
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

void Formatter::CloseSection(CountedString& out) {
  state_.sectionOpen = false;
  state_.indentLevel -= 1;
  CutFirstLevel(out);
}

BlockEntry Formatter::PopBlock() { return kolvex::PopBlock(state_.blockStack, callbacks_.reportUnbalancedEnd); }

// The text pushed back leaves the state with the result, so that the state holds none
// between two lines. After an unbalanced end, or when the user ends the run at a prompt,
// the rest of the line is not looked at.
FormattedLine Formatter::FormatLine(const CountedString& line) {
  FormattedLine result;
  state_.lineOverflowed = false;
  try {
    FormatText(line, result.text);
  } catch (const UnbalancedEndStop&) {
    state_.pendingLine.Clear();
    result.stop = LineStop::UnbalancedEnd;
    return result;
  } catch (const UserQuitStop&) {
    state_.pendingLine.Clear();
    result.stop = LineStop::Quit;
    return result;
  }
  if (state_.lineOverflowed) result.stop = LineStop::Overflowed;
  result.pushedBack.Assign(state_.pendingLine.View());
  state_.pendingLine.Clear();
  return result;
}

// The steps read the line through rest, a view that moves on as they take words, symbols,
// comments and strings off its front.
void Formatter::FormatText(const CountedString& line, CountedString& out) {
  FormatterState& s = state_;
  std::string_view rest = line.View();
  out.Clear();

  // A line that begins inside a comment or a string passes unchanged up to its end; what
  // follows the end becomes the next line.
  if (s.commentState != 0 || s.inString) {
    if (s.commentState != 0) out.Assign(TakeComment(rest));
    if (s.inString) out.Assign(TakeString(rest));
    s.pendingLine.Assign(rest);
    return;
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
    const CharKind kind = charKinds_[c];
    switch (kind) {
      case CharKind::WordStart:
        HandleWord(rest, out);
        break;
      case CharKind::Symbol:
        HandleSymbol(c, rest, out);
        break;
      case CharKind::Blank:
      case CharKind::Plain: {
        std::size_t run = 1;
        while (run < rest.size() && charKinds_[static_cast<uint8_t>(rest[run])] == kind) ++run;
        if (kind == CharKind::Blank) {
          AppendSpaces(out, static_cast<int>(run));
        } else {
          Append(out, rest.substr(0, run));
        }
        rest.remove_prefix(run);
        break;
      }
    }
  }
}

// A word that closes an open section, a block keyword, a routine heading's first word, or
// any other word, spelled. An implementation with no block open begins a unit's body.
void Formatter::HandleWord(std::string_view& rest, CountedString& out) {
  FormatterState& s = state_;
  CountedString key;
  const std::string_view word = TakeWord(rest, key);
  const KeywordRoles roles = RolesOf(key.View());
  if (roles.sectionEnd && IsBlockStackEmpty(s.blockStack)) {
    if (s.sectionOpen) CloseSection(out);
    if (key.View() == "implementation") s.unitBody = true;
  }
  if (roles.blockKeyword != 0) {
    HandleBlockKeyword(roles.blockKeyword, key, rest, out);
  } else {
    if (roles.routine) s.headerParenDepth = 0;
    Append(out, SpellWord(word, key));
  }
}

}  // namespace kolvex
