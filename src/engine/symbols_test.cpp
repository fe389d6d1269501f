// Symbols, comments and strings: TakeComment and TakeString on their own, and HandleSymbol
// through FormatLine under both spacing policies.
#include <gtest/gtest.h>

#include <string>

#include "engine/formatter_test_harness.h"

namespace kolvex {
namespace {

using test::ExpectGolden;
using test::Golden;
using test::Lines;
using test::Options;

// commentState is 0 outside a comment, 1 inside a brace comment and 2 inside a paren-star one.
// Presetting it lets a case start in the middle of a comment, as on a line that follows an
// unclosed one.
TEST(TakeComment, TakesTheCommentAtTheFrontAndPushesTheRestBack) {
  struct Case {
    const char* text;
    uint8_t stateBefore;
    const char* comment;
    // Checked twice below, because TakeComment both cuts the comment off the caller's view and
    // assigns what is left to pendingLine.
    const char* rest;
    uint8_t stateAfter;
  };
  // For "(*) b" the opener sets state 2 and the search for "*)" starts at index 0, so it matches
  // at 1. The cut is at 1 + 2 = 3, which gives "(*)" and leaves " b".
  const Case cases[] = {
      {"{ a } b", 0, "{ a }", " b", 0},
      {"(* a *) b", 0, "(* a *)", " b", 0},
      {"(*) b", 0, "(*)", " b", 0},           // the scan starts at the opener
      {"{ a *) b", 0, "{ a *) b", "", 1},     // a brace comment ends only at }
      {"(* a } b", 0, "(* a } b", "", 2},     // a paren-star comment only at *)
      {"x } y", 1, "x }", " y", 0},           // the rest of an open comment
      {"{ x", 2, "{ x", "", 2},               // no nesting
      {"(* x } y", 1, "(* x }", " y", 0},
      {") x", 2, ") x", "", 2},               // no * before the )
      {"*) x", 2, "*)", " x", 0},
      {"}", 1, "}", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Formatter formatter = test::MakeFormatter({});
    formatter.state().commentState = c.stateBefore;
    std::string_view text(c.text);
    EXPECT_EQ(formatter.TakeComment(text), c.comment);
    EXPECT_EQ(text, c.rest);
    EXPECT_EQ(formatter.state().pendingLine.Str(), c.rest);
    EXPECT_EQ(formatter.state().commentState, c.stateAfter);
  }
}

// An opener counts only at index 0, so the blank before "{x}" is enough to hide it. With the state
// still 0, TakeComment returns before it reaches the pendingLine assignment.
TEST(TakeComment, WithoutACommentChangesNothing) {
  for (const char* text : {"abc", "", "(x", " {x}"}) {
    SCOPED_TRACE(text);
    Formatter formatter = test::MakeFormatter({});
    // The preset text tells an untouched pendingLine from one assigned an empty rest, which the ""
    // case could not show otherwise.
    formatter.state().pendingLine = CountedString("kept");
    std::string_view rest(text);
    EXPECT_TRUE(formatter.TakeComment(rest).empty());
    EXPECT_EQ(rest, text);
    EXPECT_EQ(formatter.state().pendingLine.Str(), "kept");
    EXPECT_EQ(formatter.state().commentState, 0);
  }
}

// The text starts behind the opening apostrophe, which HandleSymbol has already removed. Unlike
// TakeComment, TakeString leaves pendingLine alone, so what follows a string stays on the same
// line.
TEST(TakeString, TakesUpToTheFirstApostrophe) {
  struct Case {
    const char* text;
    const char* piece;
    const char* rest;
    bool stillOpen;
  };
  const Case cases[] = {
      {"abc' d", "abc'", " d", false},
      {"'' x", "'", "' x", false},  // a doubled apostrophe ends the string at the first
      {"abc", "abc", "", true},
      {"", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Formatter formatter = test::MakeFormatter({});
    // TakeString only clears this flag, so it must be set first for the unclosed cases to show
    // that it stays set.
    formatter.state().inString = true;
    std::string_view text(c.text);
    EXPECT_EQ(formatter.TakeString(text), c.piece);
    EXPECT_EQ(text, c.rest);
    EXPECT_EQ(formatter.state().inString, c.stillOpen);
  }
}

// An underscore in the lists comes out as a space in the expected lines.
TEST(HandleSymbol, SpacingPolicies) {
  const Lines listed = {"_:=_", "_+_", ",_"};
  const Options soft{.separators = listed};
  const Options hard{.hardSpaces = true, .separators = listed};
  // In "c ,d" the listed comma is ", ". Soft spacing keeps the input's space before it and gives
  // "c , d"; hard spacing first cuts the output back to "c" and gives "c, d". In the hard "a:=   "
  // case TrimLeftSpaces never drops the last character, so one space of the rest survives behind
  // the listed one.
  const Golden cases[] = {
      {"soft: the input's spaces kept, the missing ones added", soft, {"a:=b+ c ,d;"}, {"a := b + c , d;"}},
      {"hard: exactly the listed spaces", hard, {"a:=b+ c ,d;"}, {"a := b + c, d;"}},
      {"soft: a pair formed across blanks", soft, {"x : = 1", "x:  =1"}, {"x := 1", "x := 1"}},
      {"hard: a pair formed across blanks", hard, {"x : = 1"}, {"x := 1"}},
      {"hard: spaces after a symbol go, all but one of a blank rest", hard, {"a:=   "}, {"a :=  "}},
      {"soft: spaces after a symbol stay", soft, {"a:=   "}, {"a :=   "}},
      {"hard: after a delimiter the spaces before the symbol stay, never doubled",
       hard,
       {"f(x)  := 1", "'s':=1"},
       {"f(x)  := 1", "'s' := 1"}},
      {"hard: a listed symbol at the start of a line keeps the indentation",
       hard,
       {"begin", "+ x", "end"},
       {"begin", "  + x", "end"}},
      {"hard: a listed symbol at the left margin begins the line with its space", hard, {"+ x"}, {" + x"}},
      {"soft: a listed symbol at the left margin begins the line with its space", soft, {"+ x"}, {" + x"}},
      {"unlisted symbols are copied under either policy", hard, {"a<b", "a - b"}, {"a<b", "a - b"}},
      {"the separators list is not looked at inside strings and comments",
       soft,
       {"x := 'a:=b' { c:=d }"},
       {"x := 'a:=b' { c:=d }"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(HandleSymbol, PairsAndListOrder) {
  // HandleSymbol looks up one or two characters, so a longer entry can only mark its first byte as
  // a possible start. Lookup ignores the spaces in entries: "_=_" and "=_" share the key "=", and
  // the one added last has the higher recency and wins.
  const Golden cases[] = {
      {"<> listed as a pair", {.separators = {"_<>_"}}, {"a<>b", "a < > b", "a<b"}, {"a <> b", "a <> b", "a<b"}},
      {"an entry of three characters never matches", {.separators = {"_:=:_"}}, {"a:=:b"}, {"a:=:b"}},
      {"the last line of the separators file wins",
       {.separators = {"_=_", "=_"}},
       {"a=b"},
       {"a= b"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(HandleSymbol, Semicolons) {
  // With ";_" listed, SpaceSymbol compares the symbol with the text behind the comment, not with
  // the comment. After "{ note }" nothing is left, so "; " keeps its space; with " y" left, the
  // symbol gives up its own space and the comment follows the semicolon directly.
  const Golden cases[] = {
      {"the rest after a semicolon is the next line, at the same level",
       {},
       {"begin", "x := 1; y := 2;", "end"},
       {"begin", "  x := 1;", "  y := 2;", "end"}},
      {"a semicolon inside a heading's parentheses, and one before a directive",
       {},
       {"procedure P(a: integer; b: real); forward;", "x;"},
       {"procedure P(a: integer; b: real); forward;", "x;"}},
      {"far after a function heading", {}, {"function F: integer; far;", "x;"}, {"function F: integer; far;", "x;"}},
      {"directives in any case", {}, {"procedure P; VIRTUAL; Export;"}, {"procedure P; VIRTUAL; Export;"}},
      {"a comment after a semicolon stays on its line, without the blank",
       {},
       {"x := 1; { note }"},
       {"x := 1;{ note }"}},
      {"a listed semicolon keeps its space unless the text after the comment brings one",
       {.separators = {";_"}},
       {"x := 1; { note }", "x := 1; { note } y"},
       {"x := 1; { note }", "x := 1;{ note }", "y"}},
      {"a comment ends its output line", {}, {"x { note } := 1"}, {"x { note }", ":= 1"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(HandleSymbol, StringsAndComments) {
  // The two (*) cases differ in what TakeComment is given. In the middle of a line HandleSymbol
  // has already removed "(*", so the remaining ")" closes nothing; after a semicolon TakeComment
  // sees all of "(*)" and finds "*)" in it. In the last case the characters after \x82 must not be
  // hex digits, or they would become part of the escape.
  const Golden cases[] = {
      {"a string holding a semicolon and a brace is copied whole", {}, {"x := 'a;b{c'; y"}, {"x := 'a;b{c';", "y"}},
      {"a doubled apostrophe leaves the string closed", {}, {"s := 'it''s';", "x;"}, {"s := 'it''s';", "x;"}},
      {"an empty string", {}, {"s := '';", "t := '''';"}, {"s := '';", "t := '''';"}},
      {"a tab becomes a space, inside strings and comments it stays",
       {},
       {"x\t:=\t'a\tb';\t{\tc }"},
       {"x := 'a\tb';{\tc }"}},
      {"(*) in the middle of a line opens a comment that goes on",
       {},
       {"x (*) y", "z *) w;"},
       {"x (*) y", "z *)", "w;"}},
      {"(*) after begin or a semicolon is a whole comment",
       {},
       {"begin (*) x;", "y; (*) z", "end"},
       {"begin(*)", "  x;", "  y;(*)", "  z", "end"}},
      {"a comment that begins a line in a section stands at the section keyword's level",
       {},
       {"var", "{ c }", "i: integer;", "(* d *)", "j: integer; { e }"},
       {"var", "{ c }", "  i: integer;", "(* d *)", "  j: integer;{ e }"}},
      {"also inside a record type of the section",
       {},
       {"type", "R = record", "{ f }", "a: integer;", "end;"},
       {"type", "  R = record", "  { f }", "    a: integer;", "  end;"}},
      {"bytes from 128 up are symbols outside strings and words inside them",
       {},
       {"x := \x82; y\x82z := 1"},
       {"x := \x82;", "y\x82z := 1"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

TEST(HandleSymbol, HeadingParentheses) {
  // An opening parenthesis counts only from depth 0 up, but a closing one always subtracts. So
  // "f(y)" outside a heading takes the depth from -1 to -2, and the next semicolon that ends a
  // line sets it back to -1.
  const Golden cases[] = {
      {"a ) outside a heading hides the next section keyword",
       {},
       {"x := f(y)", "var", "i: integer;"},
       {"x := f(y)", "var", "i: integer;"}},
      {"a semicolon brings it back",
       {},
       {"x := f(y);", "var", "i: integer;"},
       {"x := f(y);", "var", "  i: integer;"}},
      {"nested parentheses in a heading",
       {},
       {"procedure P(a: array of (x, y); b: t);", "var"},
       {"procedure P(a: array of (x, y); b: t);", "var"}},
  };
  for (const Golden& c : cases) ExpectGolden(c);
}

// The subtraction is done in int and then cast back to int8_t, so -128 - 1 becomes 127.
TEST(HandleSymbol, HeadingDepthIsASignedByte) {
  // 127 closing parentheses take -1 down to -128; the 128th wraps round to 127, which
  // counts as inside a heading's parentheses, so the semicolon keeps the rest on the line.
  const std::string closing127(127, ')');
  EXPECT_EQ(test::FormatAll(Options{}, {closing127 + ";y"}), (Lines{closing127 + ";", "y"}));
  // This formatter is kept in a variable so that its depth can be read after the run.
  Formatter formatter = test::MakeFormatter({});
  EXPECT_EQ(test::FormatAll(formatter, {closing127 + ");y"}), (Lines{closing127 + ");y"}));
  // Still 127, because at a depth above 0 the semicolon leaves the switch before the line that
  // resets it to -1.
  EXPECT_EQ(formatter.state().headerParenDepth, 127);
}

}  // namespace
}  // namespace kolvex
