// The screen helpers, on TheConsole().
#include "platform/screen_helpers.h"

#include "platform/console.h"

namespace kolvex {

void SetColors(uint8_t textColor, uint8_t backgroundColor) {
  TheConsole().TextColor(textColor);
  TheConsole().TextBackground(backgroundColor);
}

void WriteAt(uint8_t column, uint8_t row, const CountedString& text) {
  TheConsole().GotoXY(column, row);
  TheConsole().Write(text);
}

void SaveCursor(CursorState& state) {
  state.column = TheConsole().WhereX();
  state.row = TheConsole().WhereY();
  state.attribute = TheConsole().textAttribute;
}

void RestoreCursor(const CursorState& state) {
  TheConsole().GotoXY(state.column, state.row);
  TheConsole().textAttribute = state.attribute;
}

void ResetScreen() {
  SetColors(kLightGrey, kBlack);
  TheConsole().ClearWindow();
}

void FillBackground(const CountedString& pattern, uint8_t color) {
  CursorState saved;
  SaveCursor(saved);
  SetColors(static_cast<uint8_t>(color + 8), color);
  TheConsole().ClearWindow();
  // An empty pattern leaves the window clear.
  const int repetitions = pattern.Empty() ? 0 : 1999 / pattern.Length();
  for (int i = 0; i < repetitions; ++i) TheConsole().Write(pattern);
  RestoreCursor(saved);
}

}  // namespace kolvex
