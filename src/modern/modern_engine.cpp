// The pipeline put together.
#include "modern/modern_engine.h"

#include "modern/layout.h"
#include "modern/lexer.h"
#include "modern/line_breaking.h"
#include "modern/token_check.h"
#include "modern/token_window.h"
#include "modern/writer.h"

namespace kolvex::modern {

PreparedLists::PreparedLists(ModernLists lists)
    : entries_(std::move(lists)), words_(entries_.words), separators_(entries_.separators) {}

namespace {

// The stages over one text, token by token: the tokens go on from the walk to the layout
// a few dozen at a time once their places are settled, and a line goes to the line breaking
// and the writer as soon as the next line's first token is laid out, so that only the
// tokens between the written line and the walk are held. The written text goes to handOn
// a piece at a time, read by the token check as it goes, so that it is never kept whole
// either. The problem when the text is refused: what was handed on is then no formatted
// text.
class Pipeline {
 public:
  Pipeline(std::string_view source, const ModernSettings& settings, const PreparedLists& lists,
           const TextPieces& handOn)
      : settings_(settings), tokens_(source), walk_(tokens_, settings.fragment),
        layout_(tokens_, lists.SeparatorsList(), LayoutSettings{settings.tabSize, settings.hardSpaces}),
        spelling_(lists.Words()), check_(source), writer_(tokens_, spelling_, settings.lineEnd, [&](std::string_view piece) {
          check_.Add(piece);
          handOn(piece);
        }) {}

  std::optional<Problem> Run(bool& balanced) {
    size_t i = 0;
    size_t releaseAt = 0;  // the tokens read are given back every few hundred
    while (tokens_.Has(i)) {
      i = walk_.Visit(i);  // and the run of tokens placed with it
      if (walk_.problem()) break;
      if (walk_.Settled() >= laidOut_ + kLayOutAtOnce) LayOutUpTo(walk_.Settled());
      if (i >= releaseAt) {
        tokens_.Release(std::min(walk_.Oldest(), written_ == 0 ? 0 : written_ - 1));
        releaseAt = i + 256;
      }
    }
    balanced = false;
    if (walk_.problem()) return walk_.problem();
    walk_.Finish();
    balanced = walk_.balanced();
    LayOutUpTo(i);
    WriteLine(i, layout_.OpenLineBytes());
    Write(i);
    writer_.Finish();
    if (const std::optional<uint32_t> line = check_.Finish()) {
      Problem problem;
      problem.kind = ProblemKind::TokensChanged;
      problem.line = *line;
      return problem;
    }
    return std::nullopt;
  }

 private:
  // Lays out the tokens before end, writing each line that a token of them ends.
  void LayOutUpTo(size_t end) {
    for (const Layout::LineStart& start : layout_.LayOut(laidOut_, end)) {
      if (start.token > lineStart_) WriteLine(start.token, start.endedBytes);
    }
    laidOut_ = end;
  }

  // The line from lineStart_ up to end, which starts the next line or ends the text; bytes:
  // its size as the layout measured it. Most lines fit, and need no look for a break. Most
  // lines are short too: their tokens, final once the line is broken, are written some
  // lines at a time, so that the writer's cost of starting is spread over many tokens.
  void WriteLine(size_t end, size_t bytes) {
    if (bytes > static_cast<size_t>(settings_.maxLineLength)) {
      BreakLongLine(tokens_, lineStart_, end, settings_.maxLineLength, settings_.tabSize);
    }
    lineStart_ = end;
    if (end - written_ >= kWrittenAtOnce) Write(end);
  }

  // Writes the lines before end. Their tokens stand together in the window, and go to the
  // check in one copy before the writer hands on their text: one a line cost a call each.
  void Write(size_t end) {
    if (end > written_) check_.Expect(tokens_.TokensFrom(written_), end - written_);
    writer_.Write(written_, end);
    written_ = end;
  }

  // The settled tokens are laid out this many or more at a time: the layout's loop then
  // runs over them without a call for each, and the lines they end are written after.
  static constexpr size_t kLayOutAtOnce = 64;
  static constexpr size_t kWrittenAtOnce = 64;  // tokens, at least, unless the text ends

  const ModernSettings& settings_;
  TokenWindow tokens_;
  StructureWalk walk_;
  Layout layout_;
  Spelling spelling_;
  TokenCheck check_;
  Writer writer_;
  size_t laidOut_ = 0;    // the tokens with their gaps
  size_t lineStart_ = 0;  // the first token of the line not yet broken
  size_t written_ = 0;    // the first token not written
};

std::optional<Problem> RunStages(std::string_view source, const ModernSettings& settings, const PreparedLists& lists,
                                 const TextPieces& handOn, bool& balanced) {
  return Pipeline(source, settings, lists, handOn).Run(balanced);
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
        if (sink.writeLfLines) {
          const size_t whole = piece.rfind('\n') + 1;  // 0 without any LF
          if (whole != 0) sink.writeLfLines(piece.substr(0, whole));
          if (whole < piece.size()) sink.writeLine(piece.substr(whole));
          return;
        }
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
