// The token check: both texts cut by the same lexer, then compared token by token.
#include "modern/token_check.h"

#include <string>

#include "modern/writer.h"

namespace kolvex::modern {

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A comment left open at the end of the text ends without the blank lines after it.
std::string NormalComment(std::string_view comment) {
  std::string out;
  AppendComment(out, comment, "\n");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

bool SameToken(std::string_view a, std::string_view b, TokenKind kind) {
  switch (kind) {
    case TokenKind::Word: return SameWord(a, b);
    case TokenKind::Comment:
    case TokenKind::Directive:
      return a == b || NormalComment(a) == NormalComment(b);
    default: return a == b;
  }
}

}  // namespace

std::optional<uint32_t> FirstChangedLine(std::string_view source, const std::vector<Token>& sourceTokens,
                                         std::string_view formatted, bool nestBraces) {
  TokenReader reader(formatted, nestBraces);
  Token b;
  for (const Token& a : sourceTokens) {
    if (!reader.Next(b)) return LineAt(source, a.begin);  // the formatted text ends early
    if (a.kind != b.kind ||
        !SameToken(source.substr(a.begin, a.end - a.begin), formatted.substr(b.begin, b.end - b.begin), a.kind)) {
      return LineAt(source, a.begin);
    }
  }
  if (!reader.Next(b)) return std::nullopt;
  return sourceTokens.empty() ? 1 : LineAt(source, sourceTokens.back().begin);  // the formatted text goes on
}

}  // namespace kolvex::modern
