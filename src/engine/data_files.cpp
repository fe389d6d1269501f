// Loading the words and separators files into their lists, and the backup name of an input
// file that the output is to replace.
#include "engine/data_files.h"

#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/text_files.h"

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
int LoadListFile(const CountedString& dosPath, WordList& list, bool underscoresAreSpaces) {
  int fd = -1;
  const int error = Dos().OpenRead(dosPath, fd);
  if (error != kDosOk) return error;
  TextReader file(fd, dosPath);
  while (!file.AtEnd()) {
    CountedString entry(file.NextLine());
    if (IsCommentLine(entry)) continue;
    AddWord(list, underscoresAreSpaces ? UnderscoresToSpaces(entry) : entry);
  }
  file.Close();
  return kDosOk;
}

}  // namespace

int LoadWordsFile(const CountedString& dosPath, WordList& list) {
  return LoadListFile(dosPath, list, false);
}

int LoadSeparatorsFile(const CountedString& dosPath, WordList& list) {
  return LoadListFile(dosPath, list, true);
}

// The scan also stops at "/", which separates directories in this file view as "\" does:
// a full stop in a directory name must never become the start of the extension.
CountedString BackupPath(const CountedString& inputPath) {
  for (int i = inputPath.Length(); i >= 1; --i) {
    const uint8_t c = inputPath.At(i);
    if (c == '.') return CopyRange(inputPath, 1, static_cast<uint8_t>(i)) + CountedString("bak");
    if (c == '\\' || c == '/') break;
  }
  return inputPath + CountedString(".bak");
}

}  // namespace kolvex
