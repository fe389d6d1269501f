// The pipeline put together.
#include "modern/modern_engine.h"

#include "modern/layout.h"
#include "modern/lexer.h"
#include "modern/line_breaking.h"
#include "modern/token_check.h"
#include "modern/writer.h"

namespace kolvex::modern {

PreparedLists::PreparedLists(ModernLists lists)
    : entries_(std::move(lists)), words_(entries_.words), separators_(entries_.separators) {}

namespace {

// The stages over one text; the written text goes to handOn a piece at a time, read by the
// token check as it goes, so that it is never kept whole. The problem when the text is
// refused: what was handed on is then no formatted text.
std::optional<Problem> RunStages(std::string_view source, const ModernSettings& settings, const PreparedLists& lists,
                                 const TextPieces& handOn, bool& balanced) {
  bool nestBraces = true;
  const std::vector<Token> tokens = LexSource(source, nestBraces);
  Structure structure = AnalyzeStructure(source, tokens, settings.fragment);
  balanced = structure.balanced;
  if (structure.problem) return std::move(structure.problem);
  std::vector<Gap> gaps = LayOut(source, tokens, structure.places, lists.SeparatorsList(),
                                 LayoutSettings{settings.tabSize, settings.hardSpaces});
  BreakLongLines(source, tokens, structure.places, gaps, settings.maxLineLength, settings.tabSize);
  // The gaps hold what the writer needs of the places: their room is given back first.
  std::vector<Place>().swap(structure.places);
  Spelling spelling(lists.Words());
  TokenCheck check(source, tokens, nestBraces);
  WriteText(source, tokens, gaps, spelling, settings.lineEnd, [&](std::string_view piece) {
    check.Add(piece);
    handOn(piece);
  });
  if (const std::optional<uint32_t> line = check.Finish()) {
    Problem problem;
    problem.kind = ProblemKind::TokensChanged;
    problem.line = *line;
    return problem;
  }
  return std::nullopt;
}

}  // namespace

ModernResult FormatModern(std::string_view source, const ModernSettings& settings, const ModernLists& lists) {
  return FormatModern(source, settings, PreparedLists(lists));
}

ModernResult FormatModern(std::string_view source, const ModernSettings& settings, const PreparedLists& lists) {
  ModernResult result;
  result.text.reserve(source.size() + source.size() / 8 + 16);
  result.problem = RunStages(source, settings, lists,
                             [&result](std::string_view piece) { result.text.append(piece); }, result.balanced);
  if (result.problem) result.text.clear();
  return result;
}

namespace {

// The lines of text as the line source reads them, each ended by one LF: CR LF and a lone
// CR become LF, and a last line without its line end gets one. Done in place, since the
// text only shrinks.
void EndLinesInLf(std::string& text) {
  size_t to = text.find('\r');
  if (to != std::string::npos) {
    for (size_t from = to; from < text.size(); ++from) {
      const char c = text[from];
      if (c == '\r' && from + 1 < text.size() && text[from + 1] == '\n') continue;  // its LF follows
      text[to++] = c == '\r' ? '\n' : c;
    }
    text.resize(to);
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
}

}  // namespace

std::optional<Problem> FormatModernText(std::string text, const LineSink& sink, const ModernSettings& settings,
                                        const PreparedLists& lists, bool* balanced) {
  EndLinesInLf(text);
  return FormatModernLfText(text, sink, settings, lists, balanced);
}

bool IsLfText(std::string_view text) {
  return text.empty() || (text.back() == '\n' && text.find('\r') == std::string_view::npos);
}

std::optional<Problem> FormatModernLfText(std::string_view text, const LineSink& sink, const ModernSettings& settings,
                                          const PreparedLists& lists, bool* balanced) {
  ModernSettings withLf{settings.tabSize, settings.maxLineLength, settings.hardSpaces, std::string(1, '\n'),
                        settings.fragment};
  bool balancedText = true;
  const std::optional<Problem> problem = RunStages(
      text, withLf, lists,
      [&sink](std::string_view piece) {
        // Every piece but the last ends in LF: the lines do not run across pieces.
        for (size_t start = 0; start < piece.size();) {
          size_t end = piece.find('\n', start);
          if (end == std::string_view::npos) end = piece.size();
          sink.writeLine(piece.substr(start, end - start));
          start = end + 1;
        }
      },
      balancedText);
  if (balanced != nullptr) *balanced = balancedText;
  return problem;
}

}  // namespace kolvex::modern
