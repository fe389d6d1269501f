// The names that a declaration declares, for the structure walk. Free Pascal keeps the
// spelling of a declared name in what it compiles: the type information of published
// members, enumeration values and the parameters of procedural types, a class's name, a
// unit's name and interface checksum, the symbol of an external routine. So the name where
// it is declared keeps its spelling (Place::keepSpelling), and only its other occurrences
// follow the words list.
//
// The walk knows where a declaration begins (a section's next declaration, a member of a
// type, a routine heading, a bracket in a type's place); each function here reads ahead from
// that token over the declaration's own grammar and marks the names it declares. Reading
// ahead stops at the first token that does not fit, so text that is not a declaration marks
// nothing, and a use marked by mistake only keeps its spelling.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "modern/keywords.h"
#include "modern/lexer.h"
#include "modern/token_window.h"

namespace kolvex::modern {

// The symbols that may end a list of names, as their codes (see SymbolCode): a list's end
// is told with three comparisons of numbers.
class ListEnds {
 public:
  constexpr ListEnds(std::initializer_list<std::string_view> ends) {
    assert(ends.size() <= 3);
    size_t n = 0;
    for (std::string_view end : ends) codes_[n++] = SymbolCode(end);
  }
  // Whether the symbol of this code is one of them (0, no symbol, never is).
  constexpr bool Has(uint16_t code) const {
    return code != 0 && (code == codes_[0] || code == codes_[1] || code == codes_[2]);
  }

 private:
  uint16_t codes_[3] = {};  // 0: no more
};

class DeclaredNames {
 public:
  // The names are marked in the places of the window's tokens.
  explicit DeclaredNames(TokenWindow& tokens);

  // The name of a unit, program, library or package after its word i: a.b.c.
  void FileName(size_t i) const;
  // A list "a, b" from name i, when what follows it is one of ends: ":" of a variable or
  // field, "=" of a constant, ":=" of a Delphi inline variable.
  void NameList(size_t i, ListEnds ends) const;
  // A type's name i with its generic parameters, before its "=": TList<T, U: class> =.
  void TypeName(size_t i) const;
  // The names of a label section from its first label i up to its semicolon.
  void Labels(size_t i) const;
  // Name i: for var i := ..., for var x in ...
  void Name(size_t i) const;
  // Name i when the next token is ":": on E: Exception, a record's case Tag: T of, a
  // statement's label.
  void NameBeforeColon(size_t i) const;
  // A routine heading from its word i (procedure, function, constructor, destructor,
  // operator): the last name of A.B<T>.C, its generic parameters, its parameters and an
  // operator's result name.
  void Heading(size_t i) const;
  // The parameters from bracket open, "(" or a property's "[", to its closing bracket:
  // (const a, b: T; var c; out d: T = 1).
  void Parameters(size_t open) const;
  // A property from its word i: its name and index parameters.
  void Property(size_t i) const;
  // Whether the code token before i is a name marked as declared: TKind = of a type, not
  // T = of a typed constant.
  bool AfterDeclaredName(size_t i) const;
  // "(" where a type may stand: the values of an enumeration (a, b = 2, c), or the fields
  // of a record's variant (a, b: T; case c: T of ...).
  void TypeInParens(size_t open) const;

 private:
  // What the reading ahead asks of every token it passes, here to be inlined: token i may
  // be past the end of the text (kNone among them), which is no word and no symbol.
  bool IsWord(size_t i) const { return tokens_.Has(i) && tokens_[i].kind == TokenKind::Word; }
  bool IsName(size_t i) const { return IsWord(i) && !IsReserved(tokens_.KeywordAt(i)); }  // not reserved
  Kw KwAt(size_t i) const { return tokens_.Has(i) ? tokens_.KeywordAt(i) : Kw::None; }
  // The symbol's code (0: no symbol).
  uint16_t SymbolAt(size_t i) const {
    return tokens_.Has(i) && tokens_[i].kind == TokenKind::Symbol ? SymbolCode(tokens_.Text(i)) : 0;
  }
  bool SymbolIs(size_t i, std::string_view s) const { return SymbolAt(i) == SymbolCode(s); }
  size_t NextCode(size_t i) const { return tokens_.NextCode(i); }
  bool IsModifier(size_t i) const;
  // The token after the bracket that closes the one at open (same nesting of ( and [).
  size_t AfterBrackets(size_t open) const;
  // The generic parameters from "<" to its ">": marks their names, returns the token after
  // the ">" (for ">=", the "=" glued to it: afterEquals).
  size_t GenericParameters(size_t open, bool& afterEquals) const;
  // Marks the names of one group of a list of parameters or fields, from its first token i.
  void Group(size_t i, std::string_view closer) const;
  // The token after the group that starts at i: after its ";" at this depth, or the closer.
  size_t NextGroup(size_t i, std::string_view closer) const;
  bool Enumeration(size_t open) const;
  void Mark(size_t i) const;

  TokenWindow& tokens_;
};

}  // namespace kolvex::modern
