// The progress bar's line: files done of all, throughput, time left, cut to the terminal.
#include "fmt/progress.h"

#include <gtest/gtest.h>

namespace kolvex {
namespace {

TEST(ProgressLine, ShowsFilesThroughputAndTimeLeft) {
  struct Case {
    ProgressFigures figures;
    const char* line;
  };
  const Case cases[] = {
      {{0, 10, 0, 1000, 0}, "[░░░░░░░░░░░░░░░░░░░░]  0/10 souborů  0,0 MB/s  zbývá ?"},
      {{3, 10, 25'000'000, 125'000'000, 2}, "[██████░░░░░░░░░░░░░░]  3/10 souborů  12,5 MB/s  zbývá 0:08"},
      {{1, 4, 1'000'000, 4'000'000'000, 1}, "[█████░░░░░░░░░░░░░░░]  1/4 souborů  1,0 MB/s  zbývá 1:06:39"},
      {{10, 10, 125'000'000, 125'000'000, 5}, "[████████████████████]  10/10 souborů  25,0 MB/s  zbývá 0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.figures, 200), c.line);
}

TEST(ProgressLine, NeverReachesTheLastColumn) {
  const ProgressFigures figures{3, 10, 25'000'000, 125'000'000, 2};
  EXPECT_EQ(ProgressLine(figures, 30), "[██████░░░░░░░░░░░░░░]  3/10 ");
  EXPECT_EQ(ProgressLine(figures, 1), "");
}

}  // namespace
}  // namespace kolvex
