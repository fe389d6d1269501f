// Windows and frames: FillBlock, DrawBorder, DrawFrame and TextWindow on the emulated screen.
#include "dialogs/frames.h"

#include "platform/screen_helpers.h"

namespace kolvex {

namespace {

bool IsBottomRightCell(int column, int row) { return column == Console::kColumns && row == Console::kRows; }

// The bottom-right cell in the current attribute, bypassing the cursor so the screen
// does not scroll.
void PutBottomRightCell(uint8_t character) {
  Console& console = TheConsole();
  console.CellAt(Console::kColumns, Console::kRows) = Cell{character, console.textAttribute};
  console.Touch();
}

CountedString OneChar(uint8_t c) { return CountedString().Append(c); }

}  // namespace

void FillBlock(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t color) {
  Console& console = TheConsole();
  CursorState saved;
  SaveCursor(saved);
  console.TextColor(color);
  for (int row = top; row <= bottom; ++row) {
    console.GotoXY(left, static_cast<uint8_t>(row));
    for (int column = left; column <= right; ++column) {
      if (IsBottomRightCell(column, row)) {
        PutBottomRightCell(kFullBlock);
      } else {
        console.WriteByte(kFullBlock);
      }
    }
  }
  RestoreCursor(saved);
}

void DrawBorder(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameColor, uint8_t backColor,
                const CountedString& title, uint8_t frameStyle) {
  CursorState saved;
  SaveCursor(saved);
  SetColors(frameColor, backColor);
  if (frameStyle != 0) {
    const FrameStyle& style = frameStyles[frameStyle - 1];
    for (int column = left + 1; column <= right - 1; ++column) {
      WriteAt(static_cast<uint8_t>(column), top, OneChar(style.horizontal));
      WriteAt(static_cast<uint8_t>(column), bottom, OneChar(style.horizontal));
    }
    for (int row = top + 1; row <= bottom - 1; ++row) {
      WriteAt(left, static_cast<uint8_t>(row), OneChar(style.vertical));
      WriteAt(right, static_cast<uint8_t>(row), OneChar(style.vertical));
    }
    WriteAt(left, top, OneChar(style.topLeft));
    WriteAt(left, bottom, OneChar(style.bottomLeft));
    WriteAt(right, top, OneChar(style.topRight));
    if (IsBottomRightCell(right, bottom)) {
      PutBottomRightCell(style.bottomRight);
    } else {
      WriteAt(right, bottom, OneChar(style.bottomRight));
    }
  }
  // The title with its blanks ends at column right - 2 at the latest.
  const uint8_t room = static_cast<uint8_t>(right - left - 5);
  CountedString shown = title.Length() > room ? CopyRange(title, 1, room) : title;
  if (!shown.Empty()) {
    shown = CountedString(" ") + shown + ' ';
    WriteAt(static_cast<uint8_t>(left + 2), top, shown);
  }
  RestoreCursor(saved);
}

void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameColor, uint8_t backColor,
               const CountedString& title, uint8_t frameStyle) {
  const bool fits = right - left >= 5 && bottom > top && left >= 1 && top >= 1 && right <= Console::kColumns &&
                    bottom <= Console::kRows;
  if (!fits) return;
  FillBlock(static_cast<uint8_t>(left + 1), static_cast<uint8_t>(top + 1), static_cast<uint8_t>(right - 1),
            static_cast<uint8_t>(bottom - 1), backColor);
  DrawBorder(left, top, right, bottom, frameColor, backColor, title, frameStyle);
}

TextWindow::TextWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameColor,
                       uint8_t backColor, const CountedString& title, uint8_t frameStyle)
    : savedWindow(TheConsole().Window()),
      left(left),
      top(top),
      right(right),
      bottom(bottom),
      frameColor(frameColor),
      backColor(backColor),
      title(title),
      frameStyle(frameStyle) {
  TheConsole().SetWindow(1, 1, Console::kColumns, Console::kRows);
}

void TextWindow::Open() {
  savedCells = std::make_unique<std::array<Cell, kScreenCells>>();
  const Console& console = TheConsole();
  int next = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      (*savedCells)[next++] = console.CellAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    }
  }
  Draw();
}

void TextWindow::Draw() const { DrawFrame(left, top, right, bottom, frameColor, backColor, title, frameStyle); }

void TextWindow::Close() {
  Console& console = TheConsole();
  if (savedCells) {
    int next = 0;
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        console.CellAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row)) = (*savedCells)[next++];
      }
    }
    savedCells.reset();
    console.Touch();
  }
  console.SetWindowBounds(savedWindow);
}

}  // namespace kolvex
