// DOS attributes on 16-colour, 8-colour and monochrome terminals.
#include "platform/terminal/colors.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>

namespace kolvex {
namespace {

TEST(Colors, DosColoursAreTheCursesColoursOfTheSameName) {
  struct Case { uint8_t dos; short sixteen; short eight; };
  const Case cases[] = {
      {0, COLOR_BLACK, COLOR_BLACK},        {1, COLOR_BLUE, COLOR_BLUE},          {2, COLOR_GREEN, COLOR_GREEN},
      {3, COLOR_CYAN, COLOR_CYAN},          {4, COLOR_RED, COLOR_RED},            {5, COLOR_MAGENTA, COLOR_MAGENTA},
      {6, COLOR_YELLOW, COLOR_YELLOW},      {7, COLOR_WHITE, COLOR_WHITE},        {8, COLOR_BLACK + 8, COLOR_BLACK},
      {9, COLOR_BLUE + 8, COLOR_BLUE},      {12, COLOR_RED + 8, COLOR_RED},       {14, COLOR_YELLOW + 8, COLOR_YELLOW},
      {15, COLOR_WHITE + 8, COLOR_WHITE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursesColor(c.dos, ColorDepth::kSixteen), c.sixteen) << int(c.dos);
    EXPECT_EQ(CursesColor(c.dos, ColorDepth::kEight), c.eight) << int(c.dos);
  }
}

TEST(Colors, AttributesGiveColoursBoldAndBlink) {
  struct Case { uint8_t attribute; ColorDepth depth; CursesStyle style; };
  const Case cases[] = {
      {0x1E, ColorDepth::kSixteen, {COLOR_YELLOW + 8, COLOR_BLUE, 14 * 8 + 1, false, false, false}},
      {0x1E, ColorDepth::kEight, {COLOR_YELLOW, COLOR_BLUE, 6 * 8 + 1, true, false, false}},
      {0x4F, ColorDepth::kSixteen, {COLOR_WHITE + 8, COLOR_RED, 15 * 8 + 4, false, false, false}},
      {0x07, ColorDepth::kEight, {COLOR_WHITE, COLOR_BLACK, 7 * 8, false, false, false}},
      {0xA9, ColorDepth::kSixteen, {COLOR_BLUE + 8, COLOR_GREEN, 9 * 8 + 2, false, true, false}},
      {0x1E, ColorDepth::kMonochrome, {0, 0, 0, true, false, true}},
      {0x07, ColorDepth::kMonochrome, {0, 0, 0, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleForAttribute(c.attribute, c.depth), c.style) << std::hex << int(c.attribute);
}

TEST(Colors, EachColourCombinationHasItsOwnPairWithinThoseSetUp) {
  for (ColorDepth depth : {ColorDepth::kSixteen, ColorDepth::kEight}) {
    std::set<std::pair<short, short>> colours;
    std::set<short> pairs;
    for (int attribute = 0; attribute < 128; ++attribute) {
      const CursesStyle style = StyleForAttribute(static_cast<uint8_t>(attribute), depth);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, PairsNeeded(depth));
      colours.insert({style.foreground, style.background});
      pairs.insert(style.pair);
    }
    EXPECT_EQ(pairs.size(), colours.size());
    EXPECT_EQ(static_cast<int>(pairs.size()), PairsNeeded(depth));
    EXPECT_EQ(StyleForAttribute(0x00, depth).pair, 0);  // black on black: the default pair
  }
}

}  // namespace
}  // namespace kolvex
