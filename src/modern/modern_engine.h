// The modern engine's entry: a whole source text in, the formatted text or the reason it
// was refused out. The pipeline is lexer, structure, layout, line breaking and writer, and
// the token check reads the written text as it comes: a text is formatted only when the
// check has found all of it to read as the source does. The engine never touches files;
// the front end reads, writes and reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modern/layout.h"
#include "modern/structure.h"
#include "modern/writer.h"
#include "util/line_io.h"

namespace kolvex::modern {

struct ModernSettings {
  int tabSize = 2;             // spaces per level, 0..5
  int maxLineLength = 78;      // characters
  bool hardSpaces = false;
  std::string lineEnd = "\r\n";
  bool fragment = false;       // an include file, which may start or end inside a block
};

// The words and separators lists as plain entries, the entry that wins first (the front of
// the classic engine's lists). A separator entry holds its spaces (" := ").
struct ModernLists {
  std::vector<std::string> words;
  std::vector<std::string> separators;
};

// The lists made ready for lookups: once for a run, then shared read-only by every text
// formatted with them, on any thread. It keeps its own copy of the entries, which its
// lookups view.
class PreparedLists {
 public:
  explicit PreparedLists(ModernLists lists);
  PreparedLists(const PreparedLists&) = delete;
  PreparedLists& operator=(const PreparedLists&) = delete;
  const ListedSpellings& Words() const { return words_; }
  const Separators& SeparatorsList() const { return separators_; }

 private:
  ModernLists entries_;
  ListedSpellings words_;
  Separators separators_;
};

struct ModernResult {
  std::optional<Problem> problem;  // set: refused, text is empty
  std::string text;
  bool balanced = true;  // the structure ended with nothing open
};

ModernResult FormatModern(std::string_view source, const ModernSettings& settings, const PreparedLists& lists);
// The same with the lists made ready for this text alone.
ModernResult FormatModern(std::string_view source, const ModernSettings& settings, const ModernLists& lists);

// Whether every line of text ends in a lone LF, the last one too: the form in which the
// engine reads a text, so that such a text needs no copy.
bool IsLfText(std::string_view text);

// The same over the classic engine's line sink, for the front end, which holds the whole
// source: the lines of the result reach the sink as they are written, so that the
// formatted text is never kept whole. It counts only when no problem is returned: a
// refused text leaves part of a text in the sink, which the caller throws away, as the
// front end does with the file it stages every result in. The sink gives the line ends;
// settings.lineEnd is not used. balanced, when given, tells whether the structure ended
// with nothing open. This one takes a text of IsLfText's form, read where it stands.
std::optional<Problem> FormatModernLfText(std::string_view text, const LineSink& sink, const ModernSettings& settings,
                                          const PreparedLists& lists, bool* balanced = nullptr);

// The same over a whole text whose lines end in CR LF, CR or LF, taken over: its line ends
// become LF where the text stands (a last line without one gets one), as the line source
// reads them, so that the engine reads it without a copy.
std::optional<Problem> FormatModernText(std::string text, const LineSink& sink, const ModernSettings& settings,
                                        const PreparedLists& lists, bool* balanced = nullptr);

}  // namespace kolvex::modern
