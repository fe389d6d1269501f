// The choice dialog: a question in a framed box over a row (or column) of push buttons,
// chosen with the arrow keys and Enter, or cancelled with Esc. Button and ButtonRow are the
// two small object types it is built from.
//
// A button list is one string of labels, each followed by "|", the last one too:
// "Ano|Ne|". At most 10 labels of at most 80 characters.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"
#include "util/counted_string.h"

namespace kolvex {

inline constexpr int kMaxButtons = 10;
inline constexpr uint8_t kMarkRight = 0x10;  // ► at a highlighted button's left end
inline constexpr uint8_t kMarkLeft = 0x11;   // ◄ at its right end

// Button layouts; any value other than kButtonsInColumn puts the buttons in one row.
inline constexpr uint8_t kButtonsInRow = 0;
inline constexpr uint8_t kButtonsInColumn = 1;

// One push button. Every drawing operation leaves the cursor and attribute as they were.
struct Button {
  uint8_t left = 0, top = 0;
  uint8_t width = 0;
  uint8_t textColor = 0, backColor = 0;
  CountedString caption;  // padded in place by the first Draw
  // The screen cells at the two end columns when the button was created: Press puts them
  // back so that the button looks two columns narrower.
  Cell savedLeftCell, savedRightCell;

  Button() = default;
  // Stores the fields and saves the two end cells; draws nothing.
  Button(uint8_t left, uint8_t top, uint8_t width, uint8_t textColor, uint8_t backColor, const CountedString& caption);

  // The button in its colours, its caption centred by blanks, without end marks.
  void Draw();
  void Highlight() const;
  void Unhighlight() const;
  // The look of a button being pressed: end cells as under the button, 110 ms, then Draw.
  void Press();
};

// The buttons of one dialog with its key loop.
struct ButtonRow {
  uint8_t startColumn = 0, startRow = 0;
  uint8_t gap = 0;  // blank columns (row layout) or rows (column layout) between buttons
  uint8_t buttonWidth = 0;
  uint8_t count = 0;
  std::array<Button, kMaxButtons> buttons;
  std::array<CountedString, kMaxButtons> labels;
  uint8_t selected = 0;  // the highlighted button, from 1
  uint8_t layout = kButtonsInRow;
  uint8_t textColor = 0, backColor = 0;
  CountedString exitKeys;  // key codes that end Run besides Enter

  // Parses the labels, lays the buttons out inside the rectangle shrunk by one on every
  // side and creates them; draws nothing.
  ButtonRow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t textColor, uint8_t backColor,
            const CountedString& exitKeys, uint8_t layout, const CountedString& buttonList);

  // Every button, then the highlight of the selected one.
  void Draw();
  // The key loop: choice goes in as the button to highlight (0 highlights the first) and
  // comes back as the highlighted one; key is the code that ended the loop. After Enter the
  // button shows the press effect and 150 ms more pass.
  void Run(uint8_t& key, uint8_t& choice);
};

// Asks the question with the buttons under it. choice goes in as the button to preselect,
// counted from 1 (0 preselects the first), and comes back as the button confirmed with
// Enter, or 0 after Esc. The box is drawn in color; layout 0 puts the buttons in one row.
void AskChoice(const CountedString& question, uint8_t& choice, uint8_t color, uint8_t layout,
               const CountedString& buttonList);

}  // namespace kolvex
