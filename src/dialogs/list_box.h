// The list box: short entries in a rectangle, one per row, with a highlighted current entry
// moved by the cursor keys and a scroll bar in the last column when there are more entries
// than rows. Its key loop ends on Enter or one of its exit keys.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "util/counted_string.h"

namespace kolvex {

inline constexpr int kMaxListEntries = 255;

struct ListBox {
  uint8_t left, top, right, bottom;  // the rectangle the entries are drawn in
  uint8_t current = 1;               // the highlighted entry, from 1
  uint8_t count = 0;
  uint8_t topItem = 1;  // the entry shown on row top
  // The entries as shown: cut or padded to the item width, one blank on each side.
  std::array<CountedString, kMaxListEntries> items;
  bool hasScrollBar = false;
  uint8_t textColor, scrollBarColor, backColor;
  CountedString exitKeys;  // codes that end Run besides Enter

  // The list occupies the outer rectangle shrunk by one on every side; the outer ring is
  // not drawn. Draws nothing.
  ListBox(uint8_t outerLeft, uint8_t outerTop, uint8_t outerRight, uint8_t outerBottom, uint8_t textColor,
          uint8_t scrollBarColor, uint8_t backColor, const CountedString& exitKeys,
          std::span<const CountedString> entries);

  uint8_t Rows() const { return static_cast<uint8_t>(bottom - top + 1); }

  // Replaces the entries (at most 255 are taken); the first becomes current, on the top row.
  void SetItems(std::span<const CountedString> entries);
  // The whole list; cursor and attribute unchanged.
  void Draw() const;
  // The key loop. key is the code that ended it, index the current entry (0 for an empty
  // list). Enter flashes the current entry: 150 ms plain, then 150 ms highlighted.
  void Run(uint8_t& key, uint8_t& index);

 private:
  void WriteItem(uint8_t i, uint8_t foreground, uint8_t background) const;
  void MoveBy(uint8_t scanCode);
};

}  // namespace kolvex
