// The small terminal's notice: broken only at blanks (and "80 x 25" never), every line
// inside the terminal and centred, the block centred in the rows, at every width from 20
// columns up, and still shown whole where a word is wider than the terminal.
#include "platform/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kolvex {
namespace {

// The notice as a reader takes it: the words with one blank between them.
std::string Readable() {
  std::string text(kSizeNotice.View());
  for (char& c : text) c = c == '\xFF' ? ' ' : c;
  return text;
}

std::string Joined(const std::vector<NoticeLine>& lines) {
  std::string text;
  for (const NoticeLine& line : lines) text += (text.empty() ? "" : " ") + line.text;
  return text;
}

TEST(SizeNotice, WrapsAtBlanksAndCentresAtEveryWidthFrom20) {
  for (int columns = 20; columns < 80; ++columns) {
    for (int rows : {5, 6, 24}) {  // 5 lines at most, at 20 columns
      SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
      const std::vector<NoticeLine> lines = LayOutSizeNotice(kSizeNotice.View(), columns, rows);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(Joined(lines), Readable()) << "no word broken, none lost";
      const int top = (rows - static_cast<int>(lines.size())) / 2;
      for (size_t i = 0; i < lines.size(); ++i) {
        const NoticeLine& line = lines[i];
        const int width = static_cast<int>(line.text.size());
        EXPECT_LE(width, columns) << line.text;
        EXPECT_NE(line.text.front(), ' ') << line.text;
        EXPECT_NE(line.text.back(), ' ') << line.text;
        EXPECT_NE(line.text.substr(line.text.size() - 2), "80") << line.text;
        EXPECT_EQ(line.column, (columns - width) / 2) << line.text;
        EXPECT_EQ(line.row, top + static_cast<int>(i));
        // Greedy: the next line's first word would not have fitted on this one.
        if (i + 1 < lines.size()) {
          const std::string& next = lines[i + 1].text;
          const size_t firstWord = next.rfind("80 x 25", 0) == 0 ? 7 : std::min(next.find(' '), next.size());
          EXPECT_GT(width + 1 + static_cast<int>(firstWord), columns) << line.text << " / " << next;
        }
      }
    }
  }
}

TEST(SizeNotice, LinesAtSomeWidths) {
  using Lines = std::vector<std::string>;
  const std::pair<int, Lines> cases[] = {
      {70, {"Okno terminálu je příliš malé. Zvětšete ho prosím alespoň na 80 x 25", "znaků."}},
      {64, {"Okno terminálu je příliš malé. Zvětšete ho prosím alespoň na", "80 x 25 znaků."}},
      {40, {"Okno terminálu je příliš malé. Zvětšete", "ho prosím alespoň na 80 x 25 znaků."}},
      {20, {"Okno terminálu je", "příliš malé.", "Zvětšete ho prosím", "alespoň na 80 x 25", "znaků."}},
  };
  for (const auto& [columns, expected] : cases) {
    SCOPED_TRACE(columns);
    Lines texts;
    for (const NoticeLine& line : LayOutSizeNotice(kSizeNotice.View(), columns, 25)) {
      texts.push_back(KamenickyToUtf8(line.text));
    }
    EXPECT_EQ(texts, expected);
  }
}

TEST(SizeNotice, NarrowerThanAWordOrLowerThanTheLines) {
  // 8 columns: "terminálu" is cut, nothing is lost.
  std::string cut;
  for (const NoticeLine& line : LayOutSizeNotice(kSizeNotice.View(), 8, 30)) {
    EXPECT_LE(line.text.size(), 8u);
    cut += line.text;
  }
  std::string letters = Readable();
  std::erase(letters, ' ');
  std::erase(cut, ' ');
  EXPECT_EQ(cut, letters);

  // Two rows: the first two lines, from the top.
  const std::vector<NoticeLine> low = LayOutSizeNotice(kSizeNotice.View(), 20, 2);
  ASSERT_EQ(low.size(), 2u);
  EXPECT_EQ(low[0].row, 0);
  EXPECT_EQ(low[1].row, 1);

  EXPECT_TRUE(LayOutSizeNotice(kSizeNotice.View(), 0, 25).empty());
  EXPECT_TRUE(LayOutSizeNotice(kSizeNotice.View(), 40, 0).empty());
}

}  // namespace
}  // namespace kolvex
