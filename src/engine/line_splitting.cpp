// SplitLongLine: one piece off the front of a formatted line longer than maxLineLength, at
// a break character or where the user chose, a string literal moved whole to the next line
// or closed with "'+" and reopened there, and the rest indented like the piece.
#include "engine/line_splitting.h"

#include "engine/formatter.h"

namespace kolvex {

const KeywordList twoCharOperators = {":=", "<>", "<=", ">="};

namespace {

constexpr uint8_t kApostrophe = '\'';

// Whether an apostrophe is left open after positions 1..last. Every apostrophe counts,
// inside comments too; a doubled one toggles twice.
bool QuoteOpenAfter(const CountedString& line, int last) {
  bool open = false;
  for (int i = 1; i <= last; ++i) {
    if (line.At(i) == kApostrophe) open = !open;
  }
  return open;
}

// The last break character at or before m; without one, a hard cut after m.
uint8_t LastBreakPosition(const CountedString& line, uint8_t m) {
  for (int s = m; s >= 1; --s) {
    if (breakAfterChars.Contains(line.At(s))) return static_cast<uint8_t>(s);
  }
  return m;
}

uint8_t LastApostropheAt(const CountedString& line, uint8_t s) {
  for (int a = s; a >= 1; --a) {
    if (line.At(a) == kApostrophe) return static_cast<uint8_t>(a);
  }
  return 0;
}

uint8_t LeadingSpaces(const CountedString& text) {
  int k = 0;
  while (k < text.Length() && text.At(k + 1) == ' ') ++k;
  return static_cast<uint8_t>(k);
}

bool OnlySpaces(const CountedString& text) { return LeadingSpaces(text) == text.Length(); }

// A cut inside the literal that the apostrophe at or before s opened: the literal moves
// whole when it opened within the last ten positions up to m (and is no doubled
// apostrophe), else it is closed after m - 2 and reopened on the rest.
void CutInsideLiteral(const CountedString& line, uint8_t s, uint8_t m, CountedString& piece,
                      CountedString& rest) {
  const uint8_t a = LastApostropheAt(line, s);
  const uint8_t end = line.Length();
  if (m - a <= 9 && a >= 2 && line.At(a - 1) != kApostrophe && line.At(a + 1) != kApostrophe) {
    piece = CopyRange(line, 1, static_cast<uint8_t>(a - 1));
    rest = CopyRange(line, a, end);
  } else if (line.At(m - 2) == kApostrophe && line.At(m - 1) == kApostrophe) {
    piece = CopyRange(line, 1, static_cast<uint8_t>(m - 2)) + CountedString("''+");
    rest = CountedString("'") + CopyRange(line, m, end);
  } else {
    piece = CopyRange(line, 1, static_cast<uint8_t>(m - 2)) + CountedString("'+");
    rest = CountedString("'") + CopyRange(line, static_cast<uint8_t>(m - 1), end);
  }
}

// The rest as the next line: indented by the spaces that begin the piece.
struct Continuation {
  uint8_t indent = 0;
  CountedString text;  // the rest without its leading blanks
  int Length() const { return indent + text.Length(); }
  CountedString Line() const { return Spaces(indent) + text; }
};

Continuation ContinuationOf(const CountedString& piece, const CountedString& rest) {
  return {LeadingSpaces(piece), CountedString(TrimLeadingBlanks(rest.View()))};
}

}  // namespace

bool SplitChoiceAccepted(const CountedString& line, uint8_t s, uint8_t m) {
  if (s == 0 || s > m || s >= line.Length()) return false;
  const uint8_t before = line.At(s);
  const uint8_t after = line.At(s + 1);
  if (!delimiterChars.Contains(before) && !delimiterChars.Contains(after)) return false;
  CountedString pair;
  pair += before;
  pair += after;
  return KeywordIndex(pair.View(), twoCharOperators) == 0;
}

bool AnySplitChoiceAccepted(const CountedString& line, uint8_t m) {
  for (int s = 1; s <= m; ++s) {
    if (SplitChoiceAccepted(line, static_cast<uint8_t>(s), m)) return true;
  }
  return false;
}

bool Formatter::SplitLongLine(CountedString& line, CountedString& piece) {
  const uint8_t m = settings_.maxLineLength;

  bool quoteOpen = QuoteOpenAfter(line, m);
  uint8_t s = m;
  if (settings_.autoSplit) {
    s = quoteOpen ? m : LastBreakPosition(line, m);
  } else if (AnySplitChoiceAccepted(line, m)) {
    const std::optional<uint8_t> choice = callbacks_.editLongLine(CopyRange(line, 1, static_cast<uint8_t>(m + 1)));
    if (!choice) return false;
    s = *choice;
    quoteOpen = QuoteOpenAfter(line, s);
  } else {
    // No delimiter in the first m + 1 characters: the window would refuse every choice and
    // leave the user nothing but to quit, so the line is cut hard after m, as the automatic
    // mode cuts it.
    s = m;
  }

  CountedString rest;
  if (quoteOpen) {
    CutInsideLiteral(line, s, m, piece, rest);
  } else {
    piece = CopyRange(line, 1, s);
    rest = CopyRange(line, static_cast<uint8_t>(s + 1), line.Length());
  }
  Continuation next = ContinuationOf(piece, rest);

  // A piece of blanks alone, or a rest that with its indentation is as long as the line,
  // would never end the driver's loop: cut hard after m, and where even that keeps the
  // length (positions 1 to m all blanks), the rest goes on without indentation.
  if (OnlySpaces(piece) || next.Length() >= line.Length()) {
    piece = CopyRange(line, 1, m);
    rest = CopyRange(line, static_cast<uint8_t>(m + 1), line.Length());
    next = ContinuationOf(piece, rest);
    if (next.Length() >= line.Length()) next.indent = 0;
  }
  line = next.Line();
  return true;
}

}  // namespace kolvex
