// The depth the structure formats: nesting up to the deepest level is formatted like any
// other text, one level more is refused at the line that goes past it, whichever construct
// nests and in whichever branch of a conditional it stands. And the places of the tokens
// that the walk places in runs: those that only continue a statement (brackets, dots, the
// semicolons inside brackets) and those of an asm body, also where a run meets the end of
// the tokens cut so far.
#include "modern/structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/lexer.h"

namespace kolvex::modern {
namespace {

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A program whose begin holds depth blocks more, each opened on a line of its own, and a
// statement at level depth + 1 inside the innermost, on line depth + 3; its semicolon
// continues it at level depth + 2.
std::string NestedBlocks(int depth, std::string_view opener, std::string_view closer) {
  return "program p;\nbegin\n" + Repeat(opener, depth) + "x;\n" + Repeat(closer, depth) + "end.\n";
}

Structure Analyze(const std::string& text) { return AnalyzeStructure(text, false); }

struct Nesting {
  const char* opener;
  const char* closer;
};

void PrintTo(const Nesting& n, std::ostream* os) { *os << n.opener; }

class DepthTest : public ::testing::TestWithParam<Nesting> {};

TEST_P(DepthTest, TheDeepestLevelFormatsAndOneMoreIsRefusedAtItsLine) {
  const Nesting n = GetParam();
  const Structure deepest = Analyze(NestedBlocks(kDeepestLevel - 2, n.opener, n.closer));
  EXPECT_FALSE(deepest.problem);
  EXPECT_TRUE(deepest.balanced);

  const Structure tooDeep = Analyze(NestedBlocks(kDeepestLevel - 1, n.opener, n.closer));
  ASSERT_TRUE(tooDeep.problem);
  EXPECT_EQ(tooDeep.problem->kind, ProblemKind::TooDeep);
  EXPECT_EQ(tooDeep.problem->line, static_cast<uint32_t>(kDeepestLevel + 2));
}

INSTANTIATE_TEST_SUITE_P(Blocks, DepthTest,
                         ::testing::Values(Nesting{"begin\n", "end;\n"}, Nesting{"repeat\n", "until a;\n"},
                                           Nesting{"try\n", "finally end;\n"}));

// A statement continued on lines of its own is refused at the first of its tokens past the
// deepest level, not where it ends: x at the deepest level, ":=" one past it.
TEST(DepthTest, AContinuationIsRefusedAtItsOwnLine) {
  const int depth = kDeepestLevel - 1;
  const std::string text = "program p;\nbegin\n" + Repeat("begin\n", depth) + "x\n:=\ny\n;\n" +
                           Repeat("end;\n", depth) + "end.\n";
  const Structure s = Analyze(text);
  ASSERT_TRUE(s.problem);
  EXPECT_EQ(s.problem->kind, ProblemKind::TooDeep);
  EXPECT_EQ(s.problem->line, static_cast<uint32_t>(depth + 4));
}

// A later branch of a conditional is passed over when it breaks the structure, but it is
// written at its depth all the same.
TEST(DepthTest, AlsoInALaterBranchOfAConditional) {
  const std::string text = "program p;\nbegin\n{$IFDEF A}\n{$ELSE}\n" + Repeat("begin\n", kDeepestLevel + 5) +
                           Repeat("end;\n", kDeepestLevel + 5) + "{$ENDIF}\nend.\n";
  const Structure s = Analyze(text);
  ASSERT_TRUE(s.problem);
  EXPECT_EQ(s.problem->kind, ProblemKind::TooDeep);
}


// The places of a text's tokens from its first "x" on, each as its level and "_" for a token
// kept to the one before it (noBreakBefore), "^" for one that starts a line, "k" for a name
// that keeps its spelling: "1^k 2 2_ 1^". Up to the next token that starts a line when
// oneStatement, else all but the last tokens (after).
std::string PlacesFromX(const std::string& text, bool oneStatement, size_t after = 0) {
  const std::vector<Token> tokens = LexSource(text);
  const Structure s = Analyze(text);
  EXPECT_FALSE(s.problem);
  std::string places;
  size_t i = 0;
  while (i < tokens.size() && text.compare(tokens[i].begin, tokens[i].end - tokens[i].begin, "x") != 0) ++i;
  for (const size_t first = i; i + after < tokens.size(); ++i) {
    const Place& p = s.places[i];
    if (i > first) places += ' ';
    places += std::to_string(p.level) + (p.noBreakBefore ? "_" : "") + (p.startsLine ? "^" : "") +
              (p.keepSpelling ? "k" : "");
    if (oneStatement && i > first && p.startsLine) break;
  }
  return places;
}

// The places of a statement and of the first token of the next.
std::string StatementPlaces(const std::string& text) { return PlacesFromX(text, true); }

struct Continued {
  const char* name;
  const char* statement;  // inside a program's begin, at level 1
  const char* places;     // see StatementPlaces
};

void PrintTo(const Continued& c, std::ostream* os) { *os << c.name; }

class ContinuedTest : public ::testing::TestWithParam<Continued> {};

TEST_P(ContinuedTest, TokensThatOnlyContinueKeepToWhatTheyJoin) {
  const std::string text = std::string("program p;\nbegin\n") + GetParam().statement + "\nend.\n";
  EXPECT_EQ(StatementPlaces(text), GetParam().places) << GetParam().statement;
}

const Continued kContinued[] = {
    // x := f ( a ) . b ^ + @ c [ 1 ] ;
    {"CallsDotsAndPointers", "x := f(a).b^ + @c[1];", "1^ 2 2 2 2_ 2_ 2_ 2_ 2 2_ 2 2_ 2 2_ 2_ 2_ 0^"},
    // x := ( a ; b ) ; y
    {"SemicolonInsideBrackets", "x := (a; b); y;", "1^ 2 2 2_ 2_ 2 2_ 2_ 1^"},
    // x := a [ ( b ) ] ; y
    {"NestedBrackets", "x := a[(b)]; y;", "1^ 2 2 2 2_ 2_ 2_ 2_ 2_ 1^"},
    // x := a .. b , c : d ;
    {"RangesCommasAndColons", "x := a..b, c: d;", "1^ 2 2 2_ 2 2_ 2 2_ 2 2_ 0^"},
};

INSTANTIATE_TEST_SUITE_P(Statements, ContinuedTest, ::testing::ValuesIn(kContinued),
                         [](const auto& info) { return std::string(info.param.name); });

// The tokens are cut a few hundred at a time: a dot, an opening bracket or a pointer's "@"
// at the last token cut keeps the token after it to it all the same, and the brackets
// closed in the next piece end the statement at their semicolon.
TEST(ContinuedTest, AcrossThePiecesTheTokensAreCutIn) {
  for (const char* piece : {"a.", "f(", "@"}) {
    std::string statement = "x := ";
    int opened = 0;
    for (int k = 0; k < 700; ++k) {
      statement += piece;
      if (piece[1] == '(') ++opened;
    }
    statement += "z" + Repeat(")", opened) + "; y;";
    const std::string text = "program p;\nbegin\n" + statement + "\nend.\n";
    const std::vector<Token> tokens = LexSource(text);
    const Structure s = Analyze(text);
    ASSERT_FALSE(s.problem);
    for (size_t i = 1; i < tokens.size(); ++i) {
      const char before = text[tokens[i - 1].begin];
      if (tokens[i - 1].end - tokens[i - 1].begin == 1 && (before == '.' || before == '(' || before == '@')) {
        ASSERT_TRUE(s.places[i].noBreakBefore) << piece << " token " << i;
      }
    }
    size_t y = tokens.size();
    while (y-- > 0 && text[tokens[y].begin] != 'y') {
    }
    EXPECT_EQ(s.places[y].level, 1) << piece;
    EXPECT_TRUE(s.places[y].startsLine) << piece;
  }
}

// The places of a program's begin block from its first "x" to the "end" that closes it.
std::string BlockPlaces(const std::string& statements) {
  return PlacesFromX("program p;\nbegin\n" + statements + "\nend.\n", false, 2);  // end .
}

struct Statements {
  const char* name;
  const char* statements;  // inside a program's begin, at level 1
  const char* places;      // see BlockPlaces
};

void PrintTo(const Statements& c, std::ostream* os) { *os << c.name; }

class StatementsTest : public ::testing::TestWithParam<Statements> {};

// A semicolon ends a statement and the name after it begins the next on a line of its own,
// at the level of what the statements stand in, whatever the semicolon closes with it.
TEST_P(StatementsTest, EachBeginsALineAtTheLevelOfItsBlock) {
  EXPECT_EQ(BlockPlaces(GetParam().statements), GetParam().places) << GetParam().statements;
}

const Statements kStatements[] = {
    // x := 1 ; y := f ( a ) ; z ; end
    {"Plain", "x := 1; y := f(a); z;", "1^ 2 2 2_ 1^ 2 2 2 2_ 2_ 2_ 1^ 2_"},
    // x ; if a then b := 1 ; y := 2 ; end
    {"AfterAnIf", "x; if a then b := 1; y := 2;", "1^ 2_ 1^ 2 2 2 3 3 3_ 1^ 2 2 2_"},
    {"AfterAnIfOnItsLine", "x; if a then\nb := 1; y := 2;", "1^ 2_ 1^ 2 2 2 3 3 3_ 1^ 2 2 2_"},
    {"NestedIfs", "x; if a then if b then while c do d := 1; y;", "1^ 2_ 1^ 2 2 2 3 3 3 4 4 4 5 5 5_ 1^ 2_"},
    {"Labels", "x; lbl: y := 1; z; lbl2 : w;", "1^ 2_ 1^k 2_ 2 2 2 2_ 1^ 2_ 1^k 2_ 2 2_"},
    {"InACase", "x := 1; case a of 1: b := 2; 2: c; else d; e; end; y;", "1^ 2 2 2_ 1^ 2 2 2^ 3 3 4 4 4_ 2^ 3 3 4_ 2^ 3^ 4_ 3^ 4_ 1^ 2_ 1^ 2_"},
    {"InATry", "try x := 1; y; except z; raise; on e: t do u; end; w;", "2^ 3 3 3_ 2^ 3_ 1^ 2^ 3_ 2^ 3_ 2^ 3k 3_ 3 3 3 4_ 1^ 1_ 1^ 2_"},
    {"InARepeat", "repeat x := 1; y; until a; z;", "2^ 3 3 3_ 2^ 3_ 1^ 2 2_ 1^ 2_"},
    {"InABlock", "x := 1; begin y := 2; z; end; w;", "1^ 2 2 2_ 1^ 2^ 3 3 3_ 2^ 3_ 1^ 2_ 1^ 2_"},
    {"CommentsBetween", "x := 1; { c } y := 2; // d\nz; (* e *)\nw;", "1^ 2 2 2_ 1_ 1^ 2 2 2_ 1_ 1^ 2_ 1_ 1^ 2_"},
    {"WordsReadAsNames", "x := 1; inherited Create; goto l; raise e; not a;", "1^ 2 2 2_ 1^ 2 2_ 1^ 2 2_ 1^ 2 2_ 1^ 2 2_"},
    {"OtherStarts", "x := 1; (a).b := 2; 'c'; 3; @d; [e];", "1^ 2 2 2_ 1^ 2_ 2_ 2_ 2_ 2 2 2_ 1^ 2_ 1^ 2_ 1^ 2_ 2_ 1^ 2_ 2_ 2_"},
    {"EmptyStatements", "x;; y; ; z;", "1^ 2_ 1_^ 1^ 2_ 1_^ 1^ 2_"},
    {"AnInlineVar", "x := 1; var a: t; y; const b = 1; z;", "1^ 2 2 2_ 1^ 2k 2_ 2 2_ 1^ 2_ 1^ 2k 2 2 2_ 1^ 2_"},
    {"Generic", "x := 1; a := specialize f<t>; y; b<c; z;", "1^ 2 2 2_ 1^ 2 2 2 2 2 2 2_ 1^ 2_ 1^ 2 2 2_ 1^ 2_"},
    {"CaseAfterOf", "x := [a] + b of c; case a of 1: b; end; case f(a) of 1: y; end;", "1^ 2 2 2_ 2_ 2 2 2 2 2_ 1^ 2 2 2^ 3 3 4_ 1^ 2_ 1^ 2 2 2_ 2_ 2 2^ 3 3 4_ 1^ 2_"},
    {"NamesAsCaseLabels", "x; case a of 1: b; red: c; green, blue: d; end; y;", "1^ 2_ 1^ 2 2 2^ 3 3 4_ 2^ 3 3 4_ 2^ 3_ 3 3 3 4_ 1^ 2_ 1^ 2_"},
    {"NamesBeforeComments", "x; y { c } := 1; z // d\n; w;", "1^ 2_ 1^ 2_ 2 2 2_ 1^ 2_ 2_ 1^ 2_"},
    {"CommentsOnLinesOfTheirOwn", "x := 1;\n{ c }\ny := 2;\n// d\nz := a +\n{ e }\nb;", "1^ 2 2 2_ 1_ 1 2 2 2_ 1_ 1 2 2 2 2_ 2 2_"},
    {"CommentsInsideStatements", "x := a { c } + f( { d } b) { e }; y { f }; { g } if a then b; z;", "1^ 2 2 2_ 2 2 2 2_ 2 2_ 2_ 2_ 1^ 2_ 2_ 1_ 1^ 2 2 2 3_ 1^ 2_"},
    {"InAnIfsElse", "x; if a then b; c; if a then b else c; d;", "1^ 2_ 1^ 2 2 2 3_ 1^ 2_ 1^ 2 2 2 1 2 3_ 1^ 2_"},
};

INSTANTIATE_TEST_SUITE_P(Blocks, StatementsTest, ::testing::ValuesIn(kStatements),
                         [](const auto& info) { return std::string(info.param.name); });

// The declarations of a program, from its first "x" to its begin.
std::string DeclarationPlaces(const std::string& declarations) {
  return PlacesFromX("program p;\n" + declarations + "\nbegin\nend.\n", false, 3);  // begin end .
}

class DeclarationsTest : public ::testing::TestWithParam<Statements> {};

// A semicolon ends a declaration and what follows it begins the next on a line of its own,
// its names keeping their spelling, but for a directive that stays with its heading.
TEST_P(DeclarationsTest, EachBeginsALineAndItsNamesKeepTheirSpelling) {
  EXPECT_EQ(DeclarationPlaces(GetParam().statements), GetParam().places) << GetParam().statements;
}

const Statements kDeclarations[] = {
    {"Variables", "var x: t; y, z: array[0..1] of t; w: t = 1;", "1^k 2_ 2 2_ 1^k 2_ 2k 2_ 2 2 2_ 2_ 2 2_ 2 2 2_ 1^k 2_ 2 2 2 2_"},
    {"Constants", "const x = 1; y: t = (1, 2); z = f(a); resourcestring w = 'a';", "1^k 2 2 2_ 1^k 2_ 2 2 2 2_ 2_ 2 2_ 2_ 1^k 2 2 2 2_ 2_ 2_ 0^ 1^k 2 2 2_"},
    {"Types", "type x = t; y = array of t; z = procedure(a: t); w = (a, b);", "1^k 2 2 2_ 1^k 2 2 2 2 2_ 1^k 2 2 2 2_k 2_ 2 2_ 2_ 1^k 2 2 2_k 2_ 2k 2_ 2_"},
    {"RecordFields", "type x = record a: t; b, c: t; case d: t of 1: (e: t); end; y = t;", "1^k 2 2 2^k 3_ 3 3_ 2^k 3_ 3k 3_ 3 3_ 2^ 3k 3_ 3 3 2 3_ 3 3_k 3_ 3 3_ 3_ 1^ 2_ 1^k 2 2 2_"},
    {"ClassMembers", "type x = class a: t; procedure b; virtual; c: t; end; y = t;", "1^k 2 2 2^k 3_ 3 3_ 2^ 3k 3_ 3 3_ 2^k 3_ 3 3_ 1^ 2_ 1^k 2 2 2_"},
    {"Directives", "procedure x; forward; procedure y(a: t); external name 'b'; var z: t;", "1k 1_ 1 1_ 0^ 1k 1 1_k 1_ 1 1_ 1_ 1 1 1 1_ 0^ 1^k 2_ 2 2_"},
    {"Uses", "uses x, y; var z: t;", "1k 1_ 1k 1_ 0^ 1^k 2_ 2 2_"},
    {"Labels", "label x, y; var z: t;", "1k 1_ 1k 1_ 0^ 1^k 2_ 2 2_"},
    {"CommentsBetween", "var x: t; { c } y: t; // d\nz: t; (* e *)\nw: t;", "1^k 2_ 2 2_ 1_ 1^k 2_ 2 2_ 1_ 1^k 2_ 2 2_ 1_ 1^k 2_ 2 2_"},
    {"Generics", "type x<a; b> = class end; y = specialize z<t>; w = t;", "1^k 2 2k 2_ 2k 2 2 2 1^ 2_ 1^k 2 2 2 2 2 2 2_ 1^k 2 2 2_"},
    {"Routines", "procedure x; var a: t; begin end; function y: t; begin end; var z: t;", "1k 1_ 0^ 1^k 2_ 2 2_ 0^ 0^ 1_ 0^ 1k 1_ 1 1_ 0^ 0^ 1_ 0^ 1^k 2_ 2 2_"},
    {"WordsOf", "var x: array[0..1] of t; y: set of t; z: procedure of object; w: file of t; type r = record case k: t of 1: (a: array of t); end;", "1^k 2_ 2 2 2_ 2_ 2 2_ 2 2 2_ 1^k 2_ 2 2 2 2_ 1^k 2_ 2 2 2 2_ 1^k 2_ 2 2 2 2_ 0^ 1^k 2 2 2^ 3k 3_ 3 3 2 3_ 3 3_k 3_ 3 3 3 3_ 3_ 1^ 2_"},
    {"RoutinesWithParameters", "procedure x(a: t); begin end; function y(var b: t): t; var c: t; begin end; procedure z(d: t); forward; var w: t;", "1k 1 1_k 1_ 1 1_ 1_ 0^ 0^ 1_ 0^ 1k 1 1_ 1k 1_ 1 1_ 1_ 1 1_ 0^ 1^k 2_ 2 2_ 0^ 0^ 1_ 0^ 1k 1 1_k 1_ 1 1_ 1_ 1 1_ 0^ 1^k 2_ 2 2_"},
    {"HeadingsBeforeComments", "procedure x; { c } begin end; procedure y(a: t); // d\nvar b: t; begin end; var z: t;", "1k 1_ 0_ 0^ 0^ 1_ 0^ 1k 1 1_k 1_ 1 1_ 1_ 0_ 0^ 1^k 2_ 2 2_ 0^ 0^ 1_ 0^ 1^k 2_ 2 2_"},
    {"CommentsBeforeTypes", "type x = { c } (a, b); y = record { d } f: t; end; var z: { e } (m, n); w: t;", "1^k 2 2_ 2 2_k 2_ 2k 2_ 2_ 1^k 2 2 2_ 2^k 3_ 3 3_ 1^ 2_ 0^ 1^k 2_ 2_ 2 2_k 2_ 2k 2_ 2_ 1^k 2_ 2 2_"},
    {"CommentsOnLinesOfTheirOwn", "var x: t;\n{ c }\ny: t;\nconst z =\n{ d }\n1;", "1^k 2_ 2 2_ 1_ 1k 2_ 2 2_ 0^ 1^k 2 2_ 2 2_"},
    {"NamesBeforeComments", "var x: t; y { c } : t; const z { d } = 1; type w (* e *) = t;", "1^k 2_ 2 2_ 1^k 2_ 2_ 2 2_ 0^ 1^k 2_ 2 2 2_ 0^ 1^k 2_ 2 2 2_"},
    {"NamesOfEachSection", "threadvar x: t; y: t; resourcestring z = 'a'; w = 'b'; const u: t = 1; v = 2;", "1^k 2_ 2 2_ 1^k 2_ 2 2_ 0^ 1^k 2 2 2_ 1^k 2 2 2_ 0^ 1^k 2_ 2 2 2 2_ 1^k 2 2 2_"},
    {"NamesThatDeclareNothing", "type x = t; y: t; var z = 1; w; const u; v := 1;", "1^k 2 2 2_ 1^ 2_ 2 2_ 0^ 1^ 2 2 2_ 1^ 2_ 0^ 1^ 2_ 1^ 2 2 2_"},
    {"ClassFieldsAfterMembers", "type x = class a: t; b; c, d: t; procedure e; f: t; property g: t; h: t; end;", "1^k 2 2 2^k 3_ 3 3_ 2^ 3_ 2^k 3_ 3k 3_ 3 3_ 2^ 3k 3_ 2^k 3_ 3 3_ 2^ 3k 3_ 3 3_ 2^k 3_ 3 3_ 1^ 2_"},
};

INSTANTIATE_TEST_SUITE_P(Programs, DeclarationsTest, ::testing::ValuesIn(kDeclarations),
                         [](const auto& info) { return std::string(info.param.name); });

// Statements of more tokens than are cut at once, each of a name and a semicolon or a name
// and a number: a semicolon or a name at the last token cut begins the next statement all
// the same.
TEST(StatementsTest, AcrossThePiecesTheTokensAreCutIn) {
  for (const char* statement : {"a; ", "a := 1; ", "a(b); ", "a := 1; { c } ", "a; // d\n"}) {
    const std::string text = "program p;\nbegin\n" + Repeat(statement, 700) + "\nend.\n";
    const std::vector<Token> tokens = LexSource(text);
    const Structure s = Analyze(text);
    ASSERT_FALSE(s.problem);
    size_t first = 0;
    while (text[tokens[first].begin] != 'a') ++first;
    for (size_t i = first; i + 2 < tokens.size(); ++i) {
      const char c = text[tokens[i].begin];
      if (c == 'a') {
        ASSERT_EQ(s.places[i].level, 1) << statement << " token " << i;
        ASSERT_TRUE(s.places[i].startsLine) << statement << " token " << i;
      } else if (!IsCode(tokens[i])) {
        ASSERT_EQ(s.places[i].level, 1) << statement << " token " << i;  // a comment before a statement
        ASSERT_FALSE(s.places[i].startsLine) << statement << " token " << i;
      } else {
        ASSERT_EQ(s.places[i].level, 2) << statement << " token " << i;
        ASSERT_FALSE(s.places[i].startsLine) << statement << " token " << i;
      }
      if (c == ';') {
        ASSERT_TRUE(s.places[i].noBreakBefore) << statement << " token " << i;
      }
    }
  }
}

// Declarations of more tokens than are cut at once, each of a name and what continues it:
// a name at the last token cut, or just before it, begins the next declaration and keeps its
// spelling all the same, and what continues it stays unmarked.
TEST(DeclarationsTest, AcrossThePiecesTheTokensAreCutIn) {
  struct Section {
    const char* opener;
    const char* declaration;  // a name "a" and what continues it
    int level;                // of the name
  };
  for (const Section& section : {Section{"var", "a: t; ", 1}, Section{"const", "a = 1; ", 1},
                                 Section{"const", "a: t = 1; ", 1}, Section{"type", "a = t; ", 1},
                                 Section{"type r = record", "a: t; ", 2}, Section{"var", "a: t; { c } ", 1},
                                 Section{"const", "a = 1; // d\n", 1}}) {
    const std::string text = std::string("program p;\n") + section.opener + "\n" + Repeat(section.declaration, 700) +
                             (section.level == 2 ? "end;\n" : "") + "begin\nend.\n";
    const std::vector<Token> tokens = LexSource(text);
    const Structure s = Analyze(text);
    ASSERT_FALSE(s.problem);
    size_t first = 0;
    while (text[tokens[first].begin] != 'a') ++first;
    // Up to the last declaration's semicolon: a comment after it takes the level of what follows.
    size_t end = first;
    while (text[tokens[end].begin] != 'e' && text[tokens[end].begin] != 'b') ++end;
    while (!IsCode(tokens[end - 1])) --end;
    for (size_t i = first; i < end; ++i) {
      const bool name = text[tokens[i].begin] == 'a';
      const int level = name || !IsCode(tokens[i]) ? section.level : section.level + 1;  // a comment: the next name's
      ASSERT_EQ(s.places[i].level, level) << section.declaration << " token " << i;
      ASSERT_EQ(s.places[i].startsLine, name) << section.declaration << " token " << i;
      ASSERT_EQ(s.places[i].keepSpelling, name) << section.declaration << " token " << i;
    }
  }
}

// An asm body of more tokens than are cut at once passes through as it stands at the level
// inside it, an "end" after "@" among them, up to the end that closes it.
TEST(ContinuedTest, AnAsmBodyUpToItsEnd) {
  const std::string text = "program p;\nbegin\nasm\n" + Repeat("mov eax, [ebx + 4] { a comment }\n", 300) +
                           "jmp @end\n@end: nop\nend;\nx := 1;\nend.\n";
  const std::vector<Token> tokens = LexSource(text);
  const Structure s = Analyze(text);
  ASSERT_FALSE(s.problem);
  size_t x = 0;
  while (text[tokens[x].begin] != 'x') ++x;
  const size_t closing = x - 2;  // end ;
  size_t i = 0;
  while (text.compare(tokens[i].begin, 3, "asm") != 0) ++i;
  for (++i; i < closing; ++i) {
    ASSERT_EQ(s.places[i].level, 2) << "token " << i;
    if (IsCode(tokens[i])) {
      ASSERT_TRUE(s.places[i].verbatim) << "token " << i;
    }
  }
  EXPECT_EQ(s.places[closing].level, 1);
  EXPECT_FALSE(s.places[closing].verbatim);
  EXPECT_EQ(s.places[x].level, 1);
  EXPECT_TRUE(s.places[x].startsLine);
}

}  // namespace
}  // namespace kolvex::modern
