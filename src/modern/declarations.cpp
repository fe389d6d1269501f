// The declared names: each kind of declaration read ahead from its first token.
#include "modern/declarations.h"

#include <cstdint>

#include "modern/keywords.h"

namespace kolvex::modern {

namespace {

// How far one declaration is read ahead, in code tokens. Real parameter lists, variant
// parts and enumerations are far shorter; the bound keeps a text of unclosed brackets from
// being read to its end once for every bracket.
constexpr size_t kReadAhead = 8192;

// The symbols read ahead are compared as their codes, each read once per token.
bool IsOpening(uint16_t symbol) { return symbol == SymbolCode("(") || symbol == SymbolCode("["); }
bool IsClosing(uint16_t symbol) { return symbol == SymbolCode(")") || symbol == SymbolCode("]"); }

}  // namespace

DeclaredNames::DeclaredNames(TokenWindow& tokens) : tokens_(tokens) {}

void DeclaredNames::Mark(size_t i) const { tokens_.PlaceAt(i).keepSpelling = true; }

// const, var, out, constref before the names of a group of parameters.
bool DeclaredNames::IsModifier(size_t i) const {
  const Kw kw = KwAt(i);
  if (kw == Kw::Const || kw == Kw::Var) return true;
  if (!IsWord(i)) return false;
  const std::string_view word = tokens_.Text(i);
  return IsLowercaseOf(word, "out") || IsLowercaseOf(word, "constref");
}

size_t DeclaredNames::AfterBrackets(size_t open) const {
  int depth = 0;
  size_t j = open;
  for (size_t seen = 0; tokens_.Has(j) && seen < kReadAhead; j = NextCode(j), ++seen) {
    const uint16_t symbol = SymbolAt(j);
    if (IsOpening(symbol)) ++depth;
    if (IsClosing(symbol) && --depth == 0) return NextCode(j);
  }
  return TokenWindow::kNone;
}

void DeclaredNames::FileName(size_t i) const {
  for (size_t j = NextCode(i); IsName(j); j = NextCode(NextCode(j))) {
    Mark(j);
    if (!SymbolIs(NextCode(j), ".")) return;
  }
}

void DeclaredNames::NameList(size_t i, ListEnds ends) const {
  size_t j = i;
  for (size_t seen = 0;; ++seen) {
    if (!IsName(j) || seen >= kReadAhead) return;
    const size_t k = NextCode(j);
    const uint16_t symbol = SymbolAt(k);
    if (symbol == SymbolCode(",")) {
      j = NextCode(k);
      continue;
    }
    if (!ends.Has(symbol)) return;
    break;
  }
  // A single name, the most of any list, is marked at once; a longer one is read again.
  if (j == i) {
    Mark(i);
    return;
  }
  for (j = i; IsName(j); j = NextCode(NextCode(j))) {
    Mark(j);
    if (!SymbolIs(NextCode(j), ",")) return;
  }
}

size_t DeclaredNames::GenericParameters(size_t open, bool& afterEquals) const {
  afterEquals = false;
  int depth = 1;
  bool names = true;  // before the constraints of a group: T, U: class; V
  size_t j = NextCode(open);
  for (size_t seen = 0; tokens_.Has(j) && seen < kReadAhead; j = NextCode(j), ++seen) {
    if (tokens_[j].kind == TokenKind::Word) {
      if (depth == 1 && names && IsName(j)) Mark(j);
      continue;
    }
    if (tokens_[j].kind != TokenKind::Symbol) return j;
    const uint16_t s = SymbolCode(tokens_.Text(j));
    if (s == SymbolCode("<")) {
      ++depth;
    } else if (s == SymbolCode(">") || s == SymbolCode(">=")) {
      --depth;
    } else if (s == SymbolCode(">>")) {
      depth -= 2;
    } else if (s == SymbolCode(":") && depth == 1) {
      names = false;
    } else if (s == SymbolCode(";") && depth == 1) {
      names = true;
    } else if (s != SymbolCode(",") && s != SymbolCode(".") && s != SymbolCode(":") && s != SymbolCode(";")) {
      return j;
    }
    if (depth <= 0) {
      afterEquals = s == SymbolCode(">=");
      return NextCode(j);
    }
  }
  return j;
}

void DeclaredNames::TypeName(size_t i) const {
  if (!IsName(i)) return;
  size_t k = NextCode(i);
  bool afterEquals = false;
  if (SymbolIs(k, "<")) k = GenericParameters(k, afterEquals);
  if (afterEquals || SymbolIs(k, "=")) Mark(i);
}

void DeclaredNames::Labels(size_t i) const {
  for (size_t j = i, seen = 0; tokens_.Has(j) && seen < kReadAhead; j = NextCode(j), ++seen) {
    if (IsName(j)) {
      Mark(j);
    } else if (tokens_[j].kind != TokenKind::Number && !SymbolIs(j, ",")) {
      return;
    }
  }
}

void DeclaredNames::Name(size_t i) const {
  if (IsName(i)) Mark(i);
}

void DeclaredNames::NameBeforeColon(size_t i) const {
  if (IsName(i) && SymbolIs(NextCode(i), ":")) Mark(i);
}

void DeclaredNames::Heading(size_t i) const {
  const bool isOperator = KwAt(i) == Kw::Operator;
  size_t j = NextCode(i);
  if (isOperator && !IsName(j)) {
    j = NextCode(j);  // the operator: + := and the like (Delphi's class operator has a name: Add)
  } else {
    size_t last = TokenWindow::kNone;
    while (IsName(j)) {
      last = j;
      j = NextCode(j);
      bool afterEquals = false;
      if (SymbolIs(j, "<")) j = GenericParameters(j, afterEquals);
      if (!SymbolIs(j, ".")) break;
      j = NextCode(j);
    }
    if (last != TokenWindow::kNone) Mark(last);
  }
  if (SymbolIs(j, "(")) {
    Parameters(j);
    if (!isOperator) return;
    j = AfterBrackets(j);
  }
  if (isOperator) NameBeforeColon(j);  // operator + (a, b: T) r: T
}

size_t DeclaredNames::NextGroup(size_t i, std::string_view closer) const {
  const uint16_t close = SymbolCode(closer);
  int depth = 0;
  for (size_t j = i, seen = 0; tokens_.Has(j) && seen < kReadAhead; j = NextCode(j), ++seen) {
    const uint16_t symbol = SymbolAt(j);
    if (IsOpening(symbol)) {
      ++depth;
    } else if (IsClosing(symbol)) {
      if (depth == 0) return symbol == close ? j : TokenWindow::kNone;
      --depth;
    } else if (depth == 0 && symbol == SymbolCode(";")) {
      return NextCode(j);
    } else if (tokens_[j].kind == TokenKind::Word) {
      // Words that end the declaration or the block: the bracket was left open.
      const Kw kw = KwAt(j);
      if (kw == Kw::Begin || kw == Kw::Implementation || kw == Kw::Initialization || kw == Kw::Finalization) {
        return TokenWindow::kNone;
      }
    }
  }
  return TokenWindow::kNone;
}

void DeclaredNames::Group(size_t i, std::string_view closer) const {
  size_t j = i;
  if (SymbolIs(j, "[")) j = AfterBrackets(j);  // an attribute: [ref] const a
  if (IsModifier(j) && IsWord(NextCode(j))) j = NextCode(j);
  if (SymbolIs(j, "[")) j = AfterBrackets(j);
  if (KwAt(j) == Kw::Case) {
    NameBeforeColon(NextCode(j));  // a variant part among fields: case Tag: T of
    return;
  }
  NameList(j, {":", ";", closer});
}

void DeclaredNames::Parameters(size_t open) const {
  const std::string_view closer = SymbolIs(open, "[") ? "]" : ")";
  for (size_t j = NextCode(open); tokens_.Has(j) && !SymbolIs(j, closer);) {
    Group(j, closer);
    j = NextGroup(j, closer);
  }
}

void DeclaredNames::Property(size_t i) const {
  const size_t j = NextCode(i);
  if (!IsName(j)) return;
  Mark(j);
  if (SymbolIs(NextCode(j), "[")) Parameters(NextCode(j));
}

bool DeclaredNames::Enumeration(size_t open) const {
  for (int pass = 0; pass < 2; ++pass) {
    const bool mark = pass == 1;
    size_t j = NextCode(open);
    for (size_t seen = 0;; ++seen) {
      if (!IsName(j) || seen >= kReadAhead) return false;
      if (mark) Mark(j);
      size_t k = NextCode(j);
      uint16_t symbol = SymbolAt(k);
      if (symbol == SymbolCode("=") || symbol == SymbolCode(":=")) {
        // The value of a: up to the comma or bracket that ends it.
        int depth = 0;
        for (k = NextCode(k); tokens_.Has(k) && seen < kReadAhead; k = NextCode(k), ++seen) {
          symbol = SymbolAt(k);
          if (IsOpening(symbol)) ++depth;
          if (IsClosing(symbol) && depth-- == 0) break;
          if ((symbol == SymbolCode(",") && depth == 0) || symbol == SymbolCode(";")) break;
        }
        symbol = SymbolAt(k);
      }
      if (symbol == SymbolCode(")")) break;
      if (symbol != SymbolCode(",")) return false;
      j = NextCode(k);
    }
  }
  return true;
}

bool DeclaredNames::AfterDeclaredName(size_t i) const {
  for (size_t j = i; j-- > 0 && tokens_.Holds(j);) {
    if (IsCode(tokens_[j])) return tokens_.PlaceAt(j).keepSpelling;
  }
  return false;
}

void DeclaredNames::TypeInParens(size_t open) const {
  if (Enumeration(open)) return;
  for (size_t j = NextCode(open); tokens_.Has(j) && !SymbolIs(j, ")");) {
    Group(j, ")");
    j = NextGroup(j, ")");
  }
}

}  // namespace kolvex::modern
