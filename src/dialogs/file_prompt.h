// The file prompt: a framed box with a directory browser (a list box of the browsed
// directory's entries) above a path field. The user walks through directories and picks a
// file with Enter, or switches with Tab to the field, types a path and confirms it with
// Enter, where it is checked first. Esc cancels. Works on the DOS file view (Dos()).
//
// A listing entry is a mark byte followed by the name as shown: parentMark for "..",
// directoryMark for a subdirectory (name in capitals), fileMark for anything else (name in
// small letters). Sorted by bytes, ".." comes first, then the directories, then the files.
#pragma once

#include <array>
#include <cstdint>

#include "util/counted_string.h"

namespace kolvex {

inline constexpr uint8_t parentMark = 0x00;
inline constexpr uint8_t directoryMark = 0x20;
inline constexpr uint8_t fileMark = 0xFF;
inline constexpr int kMaxEntryLength = 20;

// What can be typed into the path field: digits, letters, . _ = - + \ and : (no blank).
inline constexpr CountedString fileNameChars =
    "1234567890qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM._=-+\\:";

using DirectoryListing = std::array<CountedString, 255>;

// Asks for a file. initialDirectory ends with a backslash, or is empty for the current
// directory. With mustExist the typed file must open for reading and writing; otherwise it
// must be writable (an existing one opened without being cut, a new one created and deleted
// again). Returns the path, its directory part in capitals and its name in small letters;
// empty after Esc. A directory typed into the field stays the current directory.
CountedString AskFileName(const CountedString& prompt, const CountedString& initialDirectory, bool mustExist);

// The sorted listing of a directory (path ends with a backslash), at most 255 entries,
// "." left out. Empty when the directory cannot be searched.
void ListDirectory(const CountedString& path, DirectoryListing& entries, uint8_t& entryCount);

// Pads the base name with blanks to 8 columns, so that the full stops of all names line up
// (README.TXT becomes "README  .TXT"); ".." and names without a full stop are unchanged.
void PadFileName(CountedString& name);

// Ascending bubble sort by plain byte comparison; a prefix sorts before the longer string.
void SortEntries(DirectoryListing& entries, uint8_t entryCount);

// The plain file or directory name: the entry without its 0x00, 0xFF and blank bytes.
CountedString StripEntryMarks(const CountedString& entry);

}  // namespace kolvex
