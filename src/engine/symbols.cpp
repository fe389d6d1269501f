// HandleSymbol, TakeComment and TakeString: every character that does not start a word.
// Comments and strings are copied unchanged and followed across lines, the parentheses of
// a routine heading are counted, a semicolon moves the rest of the line on, and a symbol
// listed in the separators list is spaced as the list shows, keeping the input's spaces
// (soft) or replacing them (hard).
#include "engine/formatter.h"

#include <optional>

namespace kolvex {

namespace {

bool EndsWithSpace(const CountedString& text) { return !text.Empty() && text.Last() == ' '; }
bool BeginsWithSpace(const CountedString& text) { return !text.Empty() && text.First() == ' '; }

// The position of the first character that is not a space or a tab; 0 when there is none.
int FirstNonBlank(const CountedString& text) {
  for (int i = 1; i <= text.Length(); ++i) {
    if (text.At(i) != ' ' && text.At(i) != '\t') return i;
  }
  return 0;
}

// The two characters as a text, made without copying a whole string.
CountedString PairOf(uint8_t first, uint8_t second) {
  const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
  return CountedString(std::string_view(pair, 2));
}

void DropFirst(CountedString& text) { text.DropFront(1); }
void DropLast(CountedString& text) { text.Truncate(text.Length() - 1); }

}  // namespace

CountedString Formatter::TakeComment(CountedString& text) {
  FormatterState& s = state_;
  if (text.First() == '{' && s.commentState != 2) s.commentState = 1;
  if (text.Length() >= 2 && text.At(1) == '(' && text.At(2) == '*' && s.commentState != 1) s.commentState = 2;
  if (s.commentState == 0) return {};

  // Comments do not nest: a brace comment ends only at "}", a paren-star one only at a ")"
  // right after a "*" of the same text.
  int closing = text.Length();
  for (int i = 1; i <= text.Length() && s.commentState != 0; ++i) {
    const uint8_t c = text.At(i);
    if ((s.commentState == 1 && c == '}') || (s.commentState == 2 && c == ')' && i > 1 && text.At(i - 1) == '*')) {
      s.commentState = 0;
      closing = i;
    }
  }
  CountedString comment = text;
  comment.Truncate(closing);
  text.DropFront(closing);
  s.pendingLine = text;
  return comment;
}

CountedString Formatter::TakeString(CountedString& text) {
  int closing = text.Length();
  for (int i = 1; i <= text.Length(); ++i) {
    if (text.At(i) == '\'') {
      state_.inString = false;
      closing = i;
      break;
    }
  }
  CountedString piece = text;
  piece.Truncate(closing);
  text.DropFront(closing);
  return piece;
}

void Formatter::HandleSymbol(uint8_t c, CountedString& rest, CountedString& out) {
  FormatterState& s = state_;
  rest.DropFront(1);
  // A blank comes out as one space whatever the lists hold: the separators list is searched
  // by texts without spaces, so neither the blank nor a pair that begins with it is found,
  // and a space alone is never spaced. The common case, taken without the lookups.
  if (c == ' ' || c == '\t') {
    static constexpr CountedString space(" ");
    Append(out, space);
    return;
  }
  CountedString sym;
  CountedString tail;

  switch (c) {
    case ';': {
      CountedString look = TrimLeadingBlanks(rest);
      const CountedString next = LowerCaseString(TakeWord(look));
      if (s.headerParenDepth > 0 || KeywordIndex(next, directiveWords) != 0) break;
      rest = TrimLeadingBlanks(rest);
      tail = TakeComment(rest);
      s.pendingLine = rest;
      s.headerParenDepth = -1;
      break;
    }
    case '(':
      if (rest.First() == '*') {
        rest.DropFront(1);
        s.commentState = 2;
        tail = TakeComment(rest);
        sym = CountedString("(*");
        if (IsBlank(out) && s.sectionOpen) CutLastLevel(out);
      } else if (s.headerParenDepth >= 0) {
        s.headerParenDepth = static_cast<int8_t>(s.headerParenDepth + 1);
      }
      break;
    case ')':
      s.headerParenDepth = static_cast<int8_t>(s.headerParenDepth - 1);
      if (s.headerParenDepth == 0) s.headerParenDepth = -1;
      break;
    case '{':
      s.commentState = 1;
      tail = TakeComment(rest);
      if (IsBlank(out) && s.sectionOpen) CutLastLevel(out);
      break;
    case '\'':
      s.inString = true;
      tail = TakeString(rest);
      break;
    default:
      break;
  }
  if (sym.Empty()) sym.Append(c);

  // A listed pair is formed across the blanks between its two characters. Not with text
  // that the symbol has moved on to the next line (after a semicolon or a comment) or put
  // behind it (a comment or string): that would write its first character twice, or in
  // front of the comment or string.
  const int next = FirstNonBlank(rest);
  if (sym.Length() == 1 && tail.Empty() && s.pendingLine.Empty() && next != 0 &&
      FindSeparator(separatorList_, PairOf(sym.First(), rest.At(next)))) {
    sym.Append(rest.At(next));
    rest.DropFront(next);
  }
  const std::optional<CountedString> found = FindSeparator(separatorList_, sym);
  if (found) sym = *found;

  SpaceSymbol(found.has_value(), sym, rest, out);
  Append(out, sym);
  if (!tail.Empty()) Append(out, tail);
}

// Hard spacing puts exactly the listed spaces around a listed symbol; soft spacing keeps
// the input's spaces and adds only the missing ones, never doubling a space.
void Formatter::SpaceSymbol(bool found, CountedString& sym, CountedString& rest, CountedString& out) {
  if (settings_.hardSpaces && found) {
    rest = TrimLeft(rest);
    const CountedString trimmed = TrimRight(out);
    if (!trimmed.Empty() && !delimiterChars.Contains(trimmed.Last())) {
      out = trimmed;
    } else if (EndsWithSpace(out) && BeginsWithSpace(sym)) {
      DropFirst(sym);
    }
    return;
  }
  if (sym == CountedString(" ")) return;
  if (EndsWithSpace(out) && BeginsWithSpace(sym)) DropFirst(sym);
  if (BeginsWithSpace(rest) && EndsWithSpace(sym)) DropLast(sym);
}

}  // namespace kolvex
