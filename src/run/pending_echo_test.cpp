// The held-back echo against writing every line at once: random lines (empty, short, as
// wide as the window or a multiple of it, longer, some with control bytes) in random
// windows from random cursor positions, flushed at random points; after every flush the
// cells, the cursor, the window and the bells must be the same.
#include "run/pending_echo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kolvex {
namespace {

struct Screen {
  Console direct;
  Console echoed;
};

void ExpectSame(const Screen& screen, const std::string& trace) {
  ASSERT_EQ(screen.echoed.screenCells, screen.direct.screenCells) << trace;
  ASSERT_EQ(screen.echoed.CursorColumn(), screen.direct.CursorColumn()) << trace;
  ASSERT_EQ(screen.echoed.CursorRow(), screen.direct.CursorRow()) << trace;
  ASSERT_EQ(screen.echoed.Window(), screen.direct.Window()) << trace;
  ASSERT_EQ(screen.echoed.BellCount(), screen.direct.BellCount()) << trace;
}

CountedString RandomLine(std::mt19937& random, int width) {
  const int lengths[] = {0, 1, 5, width - 1, width, width + 1, 2 * width, 2 * width + 3, 137, 255};
  const int length = std::uniform_int_distribution<int>(0, 9)(random) < 7
                         ? lengths[std::uniform_int_distribution<int>(0, 9)(random)]
                         : std::uniform_int_distribution<int>(0, 255)(random);
  CountedString line;
  for (int i = 0; i < length && i < 255; ++i) {
    const int pick = std::uniform_int_distribution<int>(0, 400)(random);
    line.Append(static_cast<uint8_t>(pick == 0 ? 7 : pick == 1 ? 8 : 'a' + pick % 26));
  }
  return line;
}

TEST(PendingEcho, GivesTheScreenThatWritingEveryLineGives) {
  const WindowBounds windows[] = {{2, 2, 79, 24}, {11, 6, 13, 8}, {1, 1, 80, 25}, {5, 10, 40, 10}, {30, 3, 31, 20}};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const WindowBounds w = windows[seed % std::size(windows)];
    Screen screen;
    for (Console* console : {&screen.direct, &screen.echoed}) {
      console->Reset();
      for (size_t i = 0; i < console->screenCells.size(); ++i) console->screenCells[i] = Cell{uint8_t('A' + i % 26), 0x17};
      console->SetWindow(w.left, w.top, w.right, w.bottom);
      console->textAttribute = 0x1E;
    }
    // Anywhere in the window: at the bottom left the echo keeps lines back at once.
    const int height = w.bottom - w.top + 1;
    const int width = w.right - w.left + 1;
    const bool anywhere = seed % 3 == 0;
    const uint8_t row = static_cast<uint8_t>(anywhere ? std::uniform_int_distribution<int>(1, height)(random) : height);
    const uint8_t column = static_cast<uint8_t>(anywhere ? std::uniform_int_distribution<int>(1, width)(random) : 1);
    screen.direct.GotoXY(column, row);
    screen.echoed.GotoXY(column, row);

    PendingEcho echo;
    std::string trace = "seed " + std::to_string(seed) + ":";
    for (int step = 0; step < 400; ++step) {
      const CountedString line = RandomLine(random, w.right - w.left + 1);
      trace += " " + std::to_string(line.Length());
      screen.direct.WriteLine(line);
      echo.Add(screen.echoed, line);
      if (std::uniform_int_distribution<int>(0, 30)(random) == 0) {
        echo.Flush(screen.echoed);
        trace += " flush";
        ExpectSame(screen, trace);
        if (HasFatalFailure()) return;
      }
    }
    echo.Flush(screen.echoed);
    ExpectSame(screen, trace);
    if (HasFatalFailure()) return;
  }
}

TEST(PendingEcho, ClearForgetsWhatIsKeptBack) {
  Console console;
  console.Reset();
  console.SetWindow(2, 2, 79, 24);
  console.GotoXY(1, 23);
  const auto before = console.screenCells;
  PendingEcho echo;
  echo.Add(console, CountedString("kept back"));
  EXPECT_EQ(console.screenCells, before);
  echo.Clear();
  echo.Flush(console);
  EXPECT_EQ(console.screenCells, before);
}

}  // namespace
}  // namespace kolvex
