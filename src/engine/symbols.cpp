// HandleSymbol, TakeComment and TakeString: every character that does not start a word.
// Comments and strings are copied unchanged and followed across lines, the parentheses of
// a routine heading are counted, a semicolon moves the rest of the line on, and a symbol
// listed in the separators list is spaced as the list shows, keeping the input's spaces
// (soft) or replacing them (hard).
#include "engine/formatter.h"

#include <optional>

namespace kolvex {

namespace {

bool EndsWithSpace(const CountedString& text) { return text.Last() == ' '; }
bool BeginsWithSpace(std::string_view text) { return !text.empty() && text.front() == ' '; }

// The index of the first character that is not a space or a tab; the length when there is
// none.
std::size_t FirstNonBlank(std::string_view text) { return text.size() - TrimLeadingBlanks(text).size(); }

// Leading spaces (not tabs) off, but never the last character.
std::string_view TrimLeftSpaces(std::string_view text) {
  std::size_t drop = 0;
  while (drop + 1 < text.size() && text[drop] == ' ') ++drop;
  return text.substr(drop);
}

// The length of out without its trailing spaces.
int LengthWithoutTrailingSpaces(const CountedString& out) {
  int n = out.Length();
  while (n > 0 && out.At(n) == ' ') --n;
  return n;
}

}  // namespace

// Most bytes begin no entry at all, which the list tells without a lookup.
SingleSeparators::SingleSeparators(const WordList& separators) {
  for (int c = 0; c < 256; ++c) {
    if (!MayBeginSeparator(separators, static_cast<uint8_t>(c))) continue;
    const char key = static_cast<char>(c);
    const std::optional<std::string_view> found = FindSeparator(separators, std::string_view(&key, 1));
    if (!found) continue;
    listed_.set(c);
    offsets_[c] = static_cast<uint16_t>(texts_.size());
    lengths_[c] = static_cast<uint8_t>(found->size());
    texts_.append(*found);
  }
}

std::string_view Formatter::TakeComment(std::string_view& text) {
  FormatterState& s = state_;
  if (!text.empty() && text[0] == '{' && s.commentState != 2) s.commentState = 1;
  if (text.size() >= 2 && text[0] == '(' && text[1] == '*' && s.commentState != 1) s.commentState = 2;
  if (s.commentState == 0) return {};

  // Comments do not nest: a brace comment ends only at "}", a paren-star one only at a ")"
  // right after a "*" of the same text.
  const bool brace = s.commentState == 1;
  std::size_t closing = text.size();
  if (const std::size_t end = brace ? text.find('}') : text.find("*)"); end != std::string_view::npos) {
    s.commentState = 0;
    closing = end + (brace ? 1 : 2);
  }
  const std::string_view comment = text.substr(0, closing);
  text.remove_prefix(closing);
  s.pendingLine.Assign(text);
  return comment;
}

std::string_view Formatter::TakeString(std::string_view& text) {
  std::size_t closing = text.size();
  if (const std::size_t apostrophe = text.find('\''); apostrophe != std::string_view::npos) {
    state_.inString = false;
    closing = apostrophe + 1;
  }
  const std::string_view piece = text.substr(0, closing);
  text.remove_prefix(closing);
  return piece;
}

void Formatter::HandleSymbol(uint8_t c, std::string_view& rest, CountedString& out) {
  FormatterState& s = state_;
  rest.remove_prefix(1);
  const bool mayBeListed = MayBeginSeparator(separatorList_, c);
  CountedString sym;
  std::string_view tail;  // a comment or string that follows the symbol on this line

  switch (c) {
    case ';': {
      const std::string_view trimmed = TrimLeadingBlanks(rest);
      std::string_view look = trimmed;
      const CountedString next = LowerCaseWord(TakeWord(look));
      if (s.headerParenDepth > 0 || KeywordIndex(next.View(), directiveWords) != 0) break;
      rest = trimmed;
      tail = TakeComment(rest);
      s.pendingLine.Assign(rest);
      s.headerParenDepth = -1;
      break;
    }
    case '(':
      if (!rest.empty() && rest.front() == '*') {
        rest.remove_prefix(1);
        s.commentState = 2;
        tail = TakeComment(rest);
        sym = CountedString("(*");
        if (IsBlank(out.View()) && s.sectionOpen) CutLastLevel(out);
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
      if (IsBlank(out.View()) && s.sectionOpen) CutLastLevel(out);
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
  if (mayBeListed && sym.Length() == 1 && tail.empty() && s.pendingLine.Empty()) {
    const std::size_t next = FirstNonBlank(rest);
    const char pair[2] = {static_cast<char>(c), next < rest.size() ? rest[next] : '\0'};
    if (next < rest.size() && FindSeparator(separatorList_, std::string_view(pair, 2))) {
      sym.Append(static_cast<uint8_t>(rest[next]));
      rest.remove_prefix(next + 1);
    }
  }
  const std::optional<std::string_view> found =
      sym.Length() == 1 ? singleSeparators_.Find(c) : FindSeparator(separatorList_, sym.View());
  if (found) sym.Assign(*found);

  SpaceSymbol(found.has_value(), sym, rest, out);
  Append(out, sym);
  if (!tail.empty()) Append(out, tail);
}

// Hard spacing puts exactly the listed spaces around a listed symbol; soft spacing keeps
// the input's spaces and adds only the missing ones, never doubling a space.
void Formatter::SpaceSymbol(bool found, CountedString& sym, std::string_view& rest, CountedString& out) {
  if (settings_.hardSpaces && found) {
    rest = TrimLeftSpaces(rest);
    const int trimmed = LengthWithoutTrailingSpaces(out);
    if (trimmed > 0 && !delimiterChars.Contains(out.At(trimmed))) {
      out.Truncate(trimmed);
    } else if (EndsWithSpace(out) && BeginsWithSpace(sym.View())) {
      sym.DropFront(1);
    }
    return;
  }
  if (sym.Length() == 1 && sym.First() == ' ') return;
  if (EndsWithSpace(out) && BeginsWithSpace(sym.View())) sym.DropFront(1);
  if (BeginsWithSpace(rest) && EndsWithSpace(sym)) sym.Truncate(sym.Length() - 1);
}

}  // namespace kolvex
