// The file prompt with its directory browser, and the listing of a directory.
#include "dialogs/file_prompt.h"

#include <unistd.h>

#include <vector>

#include "dialogs/frames.h"
#include "dialogs/input_line.h"
#include "dialogs/list_box.h"
#include "dialogs/message_box.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

constexpr uint8_t kBackslash = '\\';
// Esc, Tab and Enter end both the list's and the field's key loops.
constexpr CountedString kPromptExitKeys = "\x1b\t\r";

bool IsByteLess(const CountedString& a, const CountedString& b) {
  const int common = a.Length() < b.Length() ? a.Length() : b.Length();
  for (int i = 1; i <= common; ++i) {
    if (a.At(i) != b.At(i)) return a.At(i) < b.At(i);
  }
  return a.Length() < b.Length();
}

CountedString WithBackslash(CountedString path) {
  if (path.Last() != kBackslash) path += kBackslash;
  return path;
}

// The check of a typed file when it must exist: it opens for reading and writing.
bool FileCanBeOpened(const CountedString& path) {
  int fd = -1;
  if (Dos().OpenReadWrite(path, fd) != kDosOk) return false;
  ::close(fd);
  return true;
}

// The check of a typed output file. Whatever the answer, every file is as it was: an
// existing file is opened without being cut and closed unchanged, a new one is created
// and deleted again at once.
bool FileCanBeWritten(const CountedString& path) {
  int fd = -1;
  std::string hostPath;
  if (Dos().Resolve(path, hostPath) == kDosOk) {
    if (Dos().OpenWriteNoTruncate(path, fd) != kDosOk) return false;
    ::close(fd);
    return true;
  }
  if (Dos().Create(path, fd) != kDosOk) return false;
  ::close(fd);
  Dos().Delete(path);
  return true;
}

// The state of one file prompt across its list mode and its field mode.
struct FilePrompt {
  bool mustExist;
  CountedString entryDirectory;
  CountedString browsePath;
  DirectoryListing listing;
  uint8_t listingCount = 0;
  bool accepted = false;

  std::span<const CountedString> Entries() const { return {listing.data(), listingCount}; }

  // The parent entry cuts browsePath after the backslash before its final one.
  void GoToParent() {
    int k = browsePath.Length() - 1;
    while (k > 0 && browsePath.At(k) != kBackslash) --k;
    browsePath = CopyRange(browsePath, 1, static_cast<uint8_t>(k));
  }

  // Enter in list mode: into a directory, up to the parent, or a file accepted.
  void EnterEntry(ListBox& list, uint8_t index) {
    if (index == 0) return;  // an empty listing has no entry to enter
    const CountedString& entry = listing[index - 1];
    const CountedString name = StripEntryMarks(entry);
    switch (entry.First()) {
      case directoryMark:
        browsePath = browsePath + name + kBackslash;
        break;
      case parentMark:
        GoToParent();
        break;
      default:  // a file, taken without a check
        browsePath = browsePath + name;
        accepted = true;
        return;
    }
    ListDirectory(browsePath, listing, listingCount);
    list.SetItems(Entries());
  }

  // A typed directory becomes the current directory; the list shows it.
  void EnterTypedDirectory(ListBox& list, CountedString& text) {
    if (text.Length() > 3) text.Truncate(text.Length() - 1);
    if (Dos().ChangeDirectory(text) != kDosOk) {
      // Nothing better can be done when even this fails: it was valid at the start.
      Dos().ChangeDirectory(entryDirectory);
      ShowMessage(kam("Zadali jste spatnou cestu"), kRed);
      return;
    }
    // The directory as it is now current: a relative text would no longer lead to it.
    browsePath = WithBackslash(Dos().CurrentDirectory());
    ListDirectory(browsePath, listing, listingCount);
    text = browsePath;
    list.SetItems(Entries());
    list.Draw();
  }

  void CheckTypedFile(const CountedString& text) {
    if (mustExist) {
      if (FileCanBeOpened(text)) {
        browsePath = text;
        accepted = true;
      } else {
        ShowMessage(kam("Soubor neexistuje"), kRed);
      }
    } else if (FileCanBeWritten(text)) {
      browsePath = text;
      accepted = true;
    } else {
      ShowMessage(kam("Spatna cesta nebo soubor nelze zapsat"), kRed);
    }
  }

  // Field mode, entered with Tab; returns the key that left it (Tab, Esc, or Enter on an
  // accepted file).
  uint8_t EditPath(ListBox& list, InputLine& field, uint8_t index) {
    CountedString text = UpperCaseString(browsePath);
    if (index != 0 && listing[index - 1].First() == fileMark) text += StripEntryMarks(listing[index - 1]);
    uint8_t key;
    do {
      key = 0;
      field.Edit(key, text);
      if (key != kKeyEnter) continue;
      if (text.Last() == kBackslash) {
        EnterTypedDirectory(list, text);
      } else {
        CheckTypedFile(text);
      }
    } while (key != kKeyTab && key != kKeyEsc && !accepted);
    return key;
  }

  // The chosen path: its directory part in capitals, its name in small letters.
  CountedString Result() const {
    int k = browsePath.Length() - 1;
    while (k > 0 && browsePath.At(k) != kBackslash) --k;
    return UpperCaseString(CopyRange(browsePath, 1, static_cast<uint8_t>(k))) +
           LowerCaseString(CopyRange(browsePath, static_cast<uint8_t>(k + 1), browsePath.Length()));
  }
};

}  // namespace

CountedString AskFileName(const CountedString& prompt, const CountedString& initialDirectory, bool mustExist) {
  CursorState saved;
  SaveCursor(saved);
  FilePrompt dialog;
  dialog.mustExist = mustExist;
  dialog.entryDirectory = Dos().CurrentDirectory();

  TextLines lines;
  uint8_t p = 0;
  WrapText(prompt, 27, kAlignCenter, lines, p);
  const int n = p + 1;
  const int y = (25 - (n + 15)) / 2;
  TextWindow window(26, static_cast<uint8_t>(y), 55, static_cast<uint8_t>(y + n + 16), kLightBlue, kBlue,
                    CountedString(), 2);
  window.Open();
  SetColors(kWhite, kBlue);
  for (int i = 1; i <= p; ++i) WriteAt(28, static_cast<uint8_t>(y + i), lines[i - 1]);

  dialog.browsePath = initialDirectory.Empty() ? WithBackslash(dialog.entryDirectory) : initialDirectory;
  ListDirectory(dialog.browsePath, dialog.listing, dialog.listingCount);
  ListBox list(32, static_cast<uint8_t>(y + n), 49, static_cast<uint8_t>(y + n + 13), kLightCyan, kBlue, kBlack,
               kPromptExitKeys, dialog.Entries());
  const uint8_t fieldRow = static_cast<uint8_t>(y + n + 14);
  InputLine field(28, fieldRow, 26, kLightCyan, kBlack, CountedString(), fileNameChars, kPromptExitKeys);
  FillBlock(28, fieldRow, 53, fieldRow, kBlack);

  bool cancelled = false;
  while (!dialog.accepted && !cancelled) {
    uint8_t key = 0, index = 0;
    list.Run(key, index);
    if (key == kKeyEnter) {
      dialog.EnterEntry(list, index);
    } else if (key == kKeyTab) {
      cancelled = dialog.EditPath(list, field, index) == kKeyEsc;
    } else if (key == kKeyEsc) {
      cancelled = true;
    }
  }

  const CountedString result = dialog.accepted ? dialog.Result() : CountedString();
  window.Close();
  RestoreCursor(saved);
  return result;
}

void ListDirectory(const CountedString& path, DirectoryListing& entries, uint8_t& entryCount) {
  entryCount = 0;
  std::vector<DirectoryEntry> found;
  if (Dos().FindEntries(path, found) != kDosOk) found.clear();
  for (const DirectoryEntry& e : found) {
    if (entryCount == entries.size()) break;
    if (e.name == CountedString(".")) continue;
    CountedString name = e.name;
    PadFileName(name);
    CountedString entry;
    if (e.attribute == kAttrDirectory) {
      entry = name == CountedString("..") ? CountedString().Append(parentMark) + name
                                          : CountedString().Append(directoryMark) + UpperCaseString(name);
    } else {
      entry = CountedString().Append(fileMark) + LowerCaseString(name);
    }
    entry.Truncate(kMaxEntryLength);
    entries[entryCount++] = entry;
  }
  SortEntries(entries, entryCount);
}

void PadFileName(CountedString& name) {
  if (name == CountedString("..")) return;
  const int d = PosFrom(name, ".", 1);
  if (d == 0 || d >= 9) return;
  name = CopyRange(name, 1, static_cast<uint8_t>(d - 1)) + Spaces(static_cast<uint8_t>(9 - d)) +
         CopyRange(name, static_cast<uint8_t>(d), CountedString::kMaxLength);
}

void SortEntries(DirectoryListing& entries, uint8_t entryCount) {
  for (int i = entryCount - 1; i >= 1; --i) {
    for (int j = 1; j <= i; ++j) {
      if (IsByteLess(entries[j], entries[j - 1])) std::swap(entries[j - 1], entries[j]);
    }
  }
}

CountedString StripEntryMarks(const CountedString& entry) {
  CountedString name;
  for (int i = 1; i <= entry.Length(); ++i) {
    const uint8_t c = entry.At(i);
    if (c != 0x00 && c != 0xFF && c != ' ') name += c;
  }
  return name;
}

}  // namespace kolvex
