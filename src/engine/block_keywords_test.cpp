// The block keywords through FormatLine: which keyword starts a new line, what moves to
// the next one, and the levels that blocks, continuations and sections give.
#include <gtest/gtest.h>

#include "engine/formatter_test_harness.h"

namespace kolvex {
namespace {

using test::ExpectGolden;
using test::Golden;

TEST(BlockKeywords, OpeningKeywords) {
  const Golden cases[] = {
      {"begin after other text goes to the next line, the blank before it stays",
       {},
       {"x := 1 begin", "end", "f(x)begin y; end"},
       {"x := 1 ", "begin", "end", "f(x)", "begin", "  y;", "end"}},
      {"case and asm after other text go to the next line too",
       {},
       {"a case b of", "end", "x asm", "end"},
       {"a ", "case b of", "end", "x ", "asm", "end"}},
      {"record after other text stays, and its fields go one level deeper",
       {},
       {"R = record a: integer; end;"},
       {"R = record", "  a: integer;", "end;"}},
      {"the semicolon right after an opening keyword is dropped",
       {},
       {"begin;", "repeat ; x", "until a;", "asm;end"},
       {"begin", "  repeat", "    x", "  until a;", "  asm", "  end"}},
      {"a comment right after begin stays on its line",
       {},
       {"begin { comment } x := 1;", "end"},
       {"begin{ comment }", "  x := 1;", "end"}},
      {"asm opens a block like begin",
       {},
       {"asm", "mov ax, 1", "end;"},
       {"asm", "  mov ax, 1", "end;"}},
      {"an unknown keyword in capitals is recorded and written in lowercase",
       {},
       {"BEGIN", "X := Begin;", "END"},
       {"begin", "  X := ", "  begin", "  end"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(BlockKeywords, ThenElseDo) {
  const Golden cases[] = {
      {"then begin: begin on the next line, one continuation level deeper",
       {},
       {"if a then begin", "x;", "end"},
       {"if a then", "  begin", "    x;", "  end"}},
      {"then Begin: only the lowercase spelling counts after then",
       {},
       {"if a then Begin", "x;", "end"},
       {"if a then ", "begin", "  x;", "end"}},
      {"then with a statement after it stays one line",
       {},
       {"if a then x := 1", "y;"},
       {"if a then x := 1", "y;"}},
      {"then with a comment and a statement: the statement at the level of the if",
       {},
       {"if a then { note } x := 1", "y;"},
       {"if a then{ note }", "x := 1", "y;"}},
      {"then with a comment and begin: the comment written once, begin one level deeper",
       {},
       {"if a then { note } begin", "x;", "end"},
       {"if a then{ note }", "  begin", "    x;", "  end"}},
      {"then with a comment that goes on: the next line gets the level after the comment",
       {},
       {"if a then { note", "more }", "x;"},
       {"if a then{ note", "more }", "  x;"}},
      {"then followed by a symbol: the statement stays, the blank before it goes",
       {},
       {"while a do (p^).x := 1;", "y;"},
       {"while a do(p^).x := 1;", "y;"}},
      {"then if on one line: the inner if on the next line, its statement stays",
       {},
       {"if a then if b then x;", "y;"},
       {"if a then", "  if b then x;", "y;"}},
      {"end else begin",
       {},
       {"if a then begin", "x;", "end else begin", "y;", "end;"},
       {"if a then", "  begin", "    x;", "  end else", "  begin", "    y;", "  end;"}},
      {"continuation levels pile up over lines that begin with a block-start word",
       {},
       {"if a then", "if b then", "while c do", "x;", "y;"},
       {"if a then", "  if b then", "    while c do", "      x;", "y;"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(BlockKeywords, EndAndUntil) {
  const Golden cases[] = {
      {"end after other text goes to the next line",
       {},
       {"begin", "x end", "y"},
       {"begin", "  x ", "end", "y"}},
      {"end closes whatever block is on top",
       {},
       {"repeat", "x;", "end;", "case a of", "until b;"},
       {"repeat", "  x;", "end;", "case a of", "until b;"}},
      {"the rest after end stays on its line",
       {},
       {"begin", "end; x := 1"},
       {"begin", "end;", "x := 1"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(BlockKeywords, DeclarationSections) {
  const Golden cases[] = {
      {"declarations after var move to the next line, one level deeper",
       {},
       {"var i: integer;", "begin"},
       {"var", "  i: integer;", "begin"}},
      {"const and var inside a heading's parameter list are ordinary words",
       {},
       {"procedure P(const s: string; var n: integer);", "x;"},
       {"procedure P(const s: string; var n: integer);", "x;"}},
      {"a section keyword replaces the open section at its level",
       {},
       {"const", "a = 1;", "var", "b: integer;", "type t = integer;", "begin"},
       {"const", "  a = 1;", "var", "  b: integer;", "type", "  t = integer;", "begin"}},
      {"a section keyword after other text goes to the next line",
       {},
       {"const", "a = 1 type"},
       {"const", "  a = 1 ", "type"}},
      {"begin after a section moves one level left, inside a routine too",
       {},
       {"procedure P;", "var", "i: integer;", "begin", "end;"},
       {"procedure P;", "var", "  i: integer;", "begin", "end;"}},
      {"tabSize 0: sections change the levels all the same",
       {.tabSize = 0},
       {"var i: integer;", "begin", "end"},
       {"var", "i: integer;", "begin", "end"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(BlockKeywords, RecordVariantParts) {
  const Golden cases[] = {
      {"the record's end closes its variant part: begin closes the section again",
       {},
       {"type", "R = record", "case b: boolean of", "true: (x: integer);", "end;", "begin", "x;"},
       {"type", "  R = record", "    case b: boolean of", "      true: (x: integer);", "  end;", "begin", "  x;"}},
      {"the continuation levels a record opened with come off with it",
       {},
       {"with a do", "record", "case b: boolean of", "end", "x;"},
       {"with a do", "  record", "    case b: boolean of", "  end", "x;"}},
      {"until closes the variant part alone",
       {},
       {"R = record", "case b: boolean of", "until a;", "end;", "x;"},
       {"R = record", "  case b: boolean of", "  until a;", "end;", "x;"}},
      {"a case statement closes by its own end",
       {},
       {"begin", "case a of", "1: x;", "end;", "end"},
       {"begin", "  case a of", "    1: x;", "  end;", "end"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(BlockKeywords, AUnitsFinalEnd) {
  const Golden cases[] = {
      {"end. after implementation stands at the margin, and the rest of its line follows",
       {},
       {"implementation", "end. { unit }", "x;"},
       {"implementation", "end. { unit }", "x;"}},
      {"an end. pushed back from its line",
       {},
       {"implementation", "x; end."},
       {"implementation", "x;", "end."}},
      {"the continuation level of the line before does not move it",
       {},
       {"implementation", "if a then", "end."},
       {"implementation", "if a then", "end."}},
      {"an open section closes at it",
       {.tabSize = 3},
       {"implementation", "var", "i: integer;", "end.", "x;"},
       {"implementation", "var", "   i: integer;", "end.", "x;"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

}  // namespace
}  // namespace kolvex
