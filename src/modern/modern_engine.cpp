// The pipeline put together.
#include "modern/modern_engine.h"

#include "modern/layout.h"
#include "modern/lexer.h"
#include "modern/line_breaking.h"
#include "modern/token_check.h"
#include "modern/writer.h"

namespace kolvex::modern {

ModernResult FormatModern(std::string_view source, const ModernSettings& settings, const ModernLists& lists) {
  ModernResult result;
  const std::vector<Token> tokens = Lex(source);
  Structure structure = AnalyzeStructure(source, tokens, settings.fragment);
  result.balanced = structure.balanced;
  if (structure.problem) {
    result.problem = std::move(structure.problem);
    return result;
  }
  const Separators separators(lists.separators);
  std::vector<Gap> gaps = LayOut(source, tokens, structure.places, separators,
                                 LayoutSettings{settings.tabSize, settings.hardSpaces});
  BreakLongLines(source, tokens, structure.places, gaps, settings.maxLineLength, settings.tabSize);
  Spelling spelling(lists.words);
  std::string text = WriteText(source, tokens, structure.places, gaps, spelling, settings.lineEnd);
  if (const std::optional<uint32_t> line = FirstChangedLine(source, tokens, text)) {
    Problem problem;
    problem.kind = ProblemKind::TokensChanged;
    problem.line = *line;
    result.problem = problem;
    return result;
  }
  result.text = std::move(text);
  return result;
}

}  // namespace kolvex::modern
