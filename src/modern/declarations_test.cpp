// The names the structure walk marks as declared (they keep their spelling): every kind of
// declaration marks its names, and the uses beside them, which look much alike (a record
// constant's fields, a case label, a generic's specialization, a constraint), stay unmarked.
#include <gtest/gtest.h>

#include <string>

#include "modern/lexer.h"
#include "modern/structure.h"

namespace kolvex::modern {
namespace {

struct Declared {
  const char* name;
  const char* text;
  const char* marked;  // the words that keep their spelling, in order, each followed by a blank
  bool fragment = false;
};

void PrintTo(const Declared& d, std::ostream* os) { *os << d.name; }

std::string Marked(const std::string& text, bool fragment) {
  const std::vector<Token> tokens = LexSource(text);
  const Structure s = AnalyzeStructure(text, fragment);
  EXPECT_FALSE(s.problem);
  std::string marked;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (s.places[i].keepSpelling) marked += text.substr(tokens[i].begin, tokens[i].end - tokens[i].begin) + " ";
  }
  return marked;
}

class DeclaredNamesTest : public ::testing::TestWithParam<Declared> {};

TEST_P(DeclaredNamesTest, MarksTheDeclaredNamesAndNoUse) {
  EXPECT_EQ(Marked(GetParam().text, GetParam().fragment), GetParam().marked) << GetParam().text;
}

const Declared kDeclared[] = {
    {"UnitNameAndUnitsUsed", "unit a.b; interface uses c.d, e in 'e.pas'; implementation uses f; begin c.d.x := f.y; end.",
     "a b c d e f "},
    {"UsesClauseEndingInABranch", "unit u; interface uses {$IFDEF A} a; {$ENDIF} b, c; implementation end.",
     "u a b c "},
    {"Variables", "var a, b: T; c: T absolute a; begin a := b; end.", "a b c "},
    {"RecordConstant", "const p: TPoint = (x: 1; y: (2)); q = (x: 1); begin end.", "p q "},
    {"ConstantOfEnumerationValues", "const a: array[0..1] of TKind = (red, green); begin end.", "a "},
    {"Enumerations", "type e = (x, y = 2, z); s = set of (u, v); var w: (m, n); begin end.",
     "e x y z s u v w m n "},
    {"EnumerationsAfterComments", "type e = { c } (x, y); var v: { d } (m, n); w: (* f *) (o); begin end.",
     "e x y v m n w o "},
    {"VariantPart", "type r = record case k: Integer of 0: (a: Integer; b: (x, y)); 1: (); end; begin end.",
     "r k a b x y "},
    {"VariantWithoutTag", "type r = record case Integer of 0: (a: Byte); end; begin end.", "r a "},
    {"CaseLabelsAndCalls", "begin case k of red: f(a, b); green, blue: x := (a + b); end; end.", ""},
    {"MethodHeading", "procedure TFoo.Bar<T>(const a: T; var b; out c: T = nil); begin end; begin end.",
     "Bar T a b c "},
    {"OperatorResult", "operator + (const a, b: T) r: T; begin end; begin end.", "a b r "},
    {"Property", "type c = class property Items[i: Integer]: T read GetItem write SetItem; default; end; begin end.",
     "c Items i "},
    {"ProceduralTypes", "type p = procedure(Sender: TObject) of object; var f: function(x: T): T; begin end.",
     "p Sender f x "},
    {"GenericConstraintsAndSpecializations",
     "type g<T: TBase, IFoo; U> = class end; l = specialize TList<Integer>; var v: TList<TFoo>; begin end.",
     "g T U l v "},
    {"GenericRecordConstraint", "type g<T: record; U> = class f: T; end; begin end.", "g T U f "},
    {"Exceptions", "begin try except on E: Exception do; on Exception do; end; end.", "E "},
    {"Labels", "label 1, l; begin l: goto l; end.", "l l "},
    {"InlineVariables", "begin var a: T := b; const c = 1; for var i := 0 to c do; for var j in a do; end.",
     "a c i j "},
    {"AnonymousMethod", "begin f(procedure(x: T) begin g(x) end); end.", "x "},
    {"EachBranchOfAConditional", "type {$IFDEF A} c = class(TA) {$ELSE} c = class(TB) {$ENDIF} f: T; end; begin end.",
     "c c f "},
    {"ExternalClass", "type c = class external 'java.lang' name 'Object' constructor create(); f: T; end; begin end.",
     "c create f "},
    {"FieldsNamedLikeHeadingWords", "type r = packed record name: Byte; end; c = class abstract, sealed: Byte; end; begin end.",
     "r name c abstract sealed "},
    {"IncludeFileInsideASection", "PUri = ^TURI; TUri = record a: Byte; end; k: (x, y); c = 1; d: T = (x: 1);",
     "PUri TUri a k x y c d ", true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DeclaredNamesTest, ::testing::ValuesIn(kDeclared),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex::modern
