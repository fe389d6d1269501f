// HandleBlockKeyword: the block keywords open and close blocks on the block stack, raise
// and clear the continuation levels, open declaration sections, and decide which keyword
// starts a new output line and which text after a keyword moves to the next one.
#include "engine/formatter.h"

namespace kolvex {

namespace {

// Positions in blockKeywords that end each group; the section keywords follow.
constexpr uint8_t kLastOpening = 6;      // case asm begin record object repeat
constexpr uint8_t kLastLineStart = 3;    // case asm begin must begin an output line
constexpr uint8_t kCase = 1;
constexpr uint8_t kEnd = 7;
constexpr uint8_t kLastClosing = 8;      // end until
constexpr uint8_t kLastContinuing = 11;  // then else do

}  // namespace

void Formatter::HandleBlockKeyword(uint8_t group, const CountedString& key, std::string_view& rest,
                                   CountedString& out) {
  if (group <= kLastOpening) {
    OpenBlock(group, key, rest, out);
  } else if (group <= kLastClosing) {
    CloseBlock(group, key, rest, out);
  } else if (group <= kLastContinuing) {
    ContinueStatement(key, rest, out);
  } else {
    OpenSection(key, rest, out);
  }
}

// case, asm, begin, record, object, repeat. The continuation levels pending become part of
// the block's indentation; everything after the keyword but case goes to the next line.
void Formatter::OpenBlock(uint8_t group, const CountedString& key, std::string_view& rest, CountedString& out) {
  FormatterState& s = state_;
  if (!IsBlank(out.View()) && group <= kLastLineStart) {
    s.pendingLine = key;
    Append(s.pendingLine, rest);
    return;
  }
  if (s.pendingIndent > 0) s.indentLevel += s.pendingIndent;
  const BlockEntry* top = TopBlock(s.blockStack);
  const bool variantPart = group == kCase && top && (top->variantPart || top->keyword.View() == "record");
  PushBlock(s.blockStack, {key, s.pendingIndent, variantPart});
  s.indentLevel += 1;

  const bool restMovesOn = group > 1;
  std::string_view after;
  if (restMovesOn) {
    rest = TrimLeadingBlanks(rest);
    if (!rest.empty() && rest.front() == ';') rest.remove_prefix(1);  // begin; is begin alone
    rest = TrimLeadingBlanks(rest);
    after = TakeComment(rest);
  }
  Append(out, SpellWord(key.View(), key));
  Append(out, after);
  if (restMovesOn) s.pendingLine.Assign(rest);
  s.pendingIndent = 0;
}

// end, until: close whatever block is on top and line up with the line that opened it.
// The rest (a semicolon, an else, the condition) stays on this line. A record's variant
// parts have no end of their own: the end that finds one on top closes it, the variant
// parts it is nested in and the record, and stands where the record's end stands.
void Formatter::CloseBlock(uint8_t group, const CountedString& key, std::string_view rest, CountedString& out) {
  FormatterState& s = state_;
  if (!IsBlank(out.View())) {
    s.pendingLine = key;
    Append(s.pendingLine, rest);
    return;
  }
  const bool isEnd = group == kEnd;
  if (isEnd && s.unitBody && IsBlockStackEmpty(s.blockStack) && rest.starts_with('.')) {
    CloseUnit(key, out);
    return;
  }
  BlockEntry entry;
  do {
    entry = PopBlock();
    s.indentLevel -= 1 + entry.savedPendingIndent;
    CutLastLevel(out);
  } while (isEnd && entry.variantPart);
  Append(out, SpellWord(key.View(), key));
}

// The final end. of a unit: the unit's text opens no block for it, so it finds the stack
// empty. It closes a section still open and stands at the left margin; the full stop and
// whatever follows are formatted as usual, and the run goes on.
void Formatter::CloseUnit(const CountedString& key, CountedString& out) {
  if (state_.sectionOpen) CloseSection(out);
  out.Clear();
  Append(out, SpellWord(key.View(), key));
}

// then, else, do: a comment right after stays with the keyword; a keyword that ends the
// line, or is followed by a block-start word, gives the next line one more continuation
// level; another word keeps the statement on this line.
void Formatter::ContinueStatement(const CountedString& key, std::string_view& rest, CountedString& out) {
  FormatterState& s = state_;
  const std::string_view saved = rest;
  rest = TrimLeadingBlanks(rest);
  const std::string_view after = TakeComment(rest);
  const std::string_view afterComment = rest;
  Append(out, SpellWord(key.View(), key));
  Append(out, after);
  if (rest.empty()) {
    s.pendingIndent = static_cast<uint8_t>(s.pendingIndent + 1);
    return;
  }
  rest = TrimLeadingBlanks(rest);
  if (rest.empty() || !wordStartChars.Contains(static_cast<uint8_t>(rest.front()))) return;

  // As written: only the lowercase spellings of the block-start words count here.
  const std::string_view next = TakeWord(rest);
  if (KeywordIndex(next, blockStartWords) != 0) {
    s.pendingIndent = static_cast<uint8_t>(s.pendingIndent + 1);
    s.pendingLine.Assign(after.empty() ? saved : afterComment);
  } else {
    s.pendingIndent = 0;
    rest = saved;
  }
}

// uses, const, var, type: outside a routine heading they open a declaration section (in
// place of one already open) whose declarations begin on the next line; inside a heading's
// parameter list they are ordinary words.
void Formatter::OpenSection(const CountedString& key, std::string_view rest, CountedString& out) {
  FormatterState& s = state_;
  if (s.headerParenDepth == -1) {
    if (!IsBlank(out.View())) {
      s.pendingLine = key;
      Append(s.pendingLine, rest);
      return;
    }
    if (s.sectionOpen) {
      s.indentLevel -= 1;
      CutLastLevel(out);
      s.sectionOpen = false;
    }
    s.sectionOpen = true;
    s.indentLevel += 1;
    if (!IsBlank(rest)) s.pendingLine.Assign(rest);
  }
  Append(out, SpellWord(key.View(), key));
}

}  // namespace kolvex
