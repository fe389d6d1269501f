// The manual split window. The edit row shows 76 characters of the text, positions
// firstVisible to firstVisible + 75, in columns 3 to 78 of screen row 12; the cursor stands
// in column 3 + cursorPos - firstVisible, which the key rules keep within those columns.
#include "run/edit_long_line.h"

#include "dialogs/frames.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"
#include "run/run_control.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

constexpr uint8_t kEditRow = 12;
constexpr uint8_t kFirstColumn = 3;
constexpr uint8_t kLastColumn = 78;
constexpr int kVisible = kLastColumn - kFirstColumn + 1;  // 76

void DrawEditRow(const CountedString& text, int firstVisible) {
  FillBlock(kFirstColumn, kEditRow, kLastColumn, kEditRow, kBlack);
  WriteAt(kFirstColumn, kEditRow,
          CopyRange(text, static_cast<uint8_t>(firstVisible), static_cast<uint8_t>(firstVisible + kVisible - 1)));
}

// The cursor keys move along the text; Home and End jump to its ends.
void MoveCursor(uint8_t scanCode, int length, int& cursorPos, int& firstVisible) {
  switch (scanCode) {
    case kScanRight:
      if (cursorPos < length) {
        if (cursorPos - firstVisible == kVisible - 1) ++firstVisible;
        ++cursorPos;
      }
      break;
    case kScanLeft:
      if (cursorPos > 1) {
        if (cursorPos == firstVisible) --firstVisible;
        --cursorPos;
      }
      break;
    case kScanHome:
      cursorPos = 1;
      firstVisible = 1;
      break;
    case kScanEnd:
      cursorPos = length;
      firstVisible = length > kVisible ? length - (kVisible - 1) : 1;
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<uint8_t> EditLongLine(const CountedString& text) {
  CursorState saved;
  SaveCursor(saved);
  TextWindow window(2, 10, 79, 13, kLightRed, kRed, CountedString(), 1);
  window.Open();
  SetColors(kWhite, kRed);
  WriteAt(8, 11, kam("      Uprav délku tohoto řádku:"));
  SetColors(kWhite, kBlack);

  const int length = text.Length();
  int cursorPos = 1;
  int firstVisible = 1;
  bool chosen = false;  // Enter, not the end of the run
  DrawEditRow(text, firstVisible);
  for (;;) {
    TheConsole().GotoXY(static_cast<uint8_t>(kFirstColumn + cursorPos - firstVisible), kEditRow);
    const uint8_t key = ReadKey();
    if (key == 0) {
      MoveCursor(ReadKey(), length, cursorPos, firstVisible);
      DrawEditRow(text, firstVisible);
    } else if (key == kKeyEsc) {
      if (QuitChosen()) break;
    } else if (key == kKeyEnter) {
      chosen = true;
      break;
    }
  }

  window.Close();
  RestoreCursor(saved);
  if (!chosen) return std::nullopt;
  return static_cast<uint8_t>(cursorPos - 1);
}

}  // namespace kolvex
