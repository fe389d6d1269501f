// The words and separators lists read from the lines of their files: comment lines left
// out, the separators' underscores turned into spaces.
#include "engine/data_files.h"

namespace kolvex {

namespace {

// Empty lines and lines that begin with "%" are the files' comments.
bool IsCommentLine(const CountedString& line) { return line.Empty() || line.First() == '%'; }

// In the separators file an underscore stands for a space that belongs around the symbol.
CountedString UnderscoresToSpaces(CountedString entry) {
  for (int i = 1; i <= entry.Length(); ++i) {
    if (entry.At(i) == '_') entry.Set(i, ' ');
  }
  return entry;
}

// Every entry line in front of the list, so that a walk from the front meets the file's
// last suitable line first. A data file keeps the first 255 bytes of a longer line.
void LoadListFile(const LineSource& file, WordList& list, bool underscoresAreSpaces) {
  while (!file.atEnd()) {
    const CountedString entry(file.nextLine().text);
    if (IsCommentLine(entry)) continue;
    AddWord(list, underscoresAreSpaces ? UnderscoresToSpaces(entry) : entry);
  }
}

}  // namespace

void LoadWordsFile(const LineSource& file, WordList& list) { LoadListFile(file, list, false); }

void LoadSeparatorsFile(const LineSource& file, WordList& list) { LoadListFile(file, list, true); }

}  // namespace kolvex
