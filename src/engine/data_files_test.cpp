// Tests of loading the words and separators lists from the lines of their files.
#include "engine/data_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_files.h"

namespace kolvex {
namespace {

std::vector<std::string> EntryTexts(const WordList& list) {
  std::vector<std::string> texts;
  for (const CountedString& entry : list.Entries()) texts.push_back(entry.Str());
  return texts;
}

// The list that a loader makes of a file's bytes, read by the text files' line rule.
template <typename Load>
std::vector<std::string> Loaded(const std::string& bytes, Load load) {
  TextReader file = TextReader::FromBytes(bytes);
  WordList list;
  load(SourceOf(file), list);
  return EntryTexts(list);
}

struct ListCase {
  const char* name;
  std::string fileBytes;
  std::vector<std::string> entries;  // the list from its front
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class WordsFileTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(WordsFileTest, LoadsEntriesInReverseOrderWithoutComments) {
  EXPECT_EQ(Loaded(GetParam().fileBytes, LoadWordsFile), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordsFileTest,
    ::testing::Values(
        ListCase{"CommentsAndEmptyLinesSkipped", "% standard words\r\n\r\nWriteLn\r\n%Integer\r\n",
                 {"WriteLn"}},
        ListCase{"OnlyCommentsGiveEmptyList", "%a\r\n\r\n%\r\n", {}},
        ListCase{"LeadingSpaceBeforePercentIsAnEntry", " %x\r\n", {" %x"}},
        ListCase{"TrailingSpacesAndUnderscoresKept", "word  \r\nmy_var\r\n", {"my_var", "word  "}},
        ListCase{"LaterLineOfSameWordComesFirst", "Begin\r\nBEGIN\r\n", {"BEGIN", "Begin"}},
        ListCase{"EveryLineEndAndCtrlZ", "a\nb\rc\r\nd\x1A" "e\r\n", {"d", "c", "b", "a"}},
        ListCase{"LastLineWithoutLineEnd", "x\r\ny", {"y", "x"}},
        ListCase{"LongLineKeepsFirst255Bytes", std::string(300, 'w') + "\r\nnext\r\n",
                 {"next", std::string(255, 'w')}}),
    [](const auto& info) { return std::string(info.param.name); });

class SeparatorsFileTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(SeparatorsFileTest, TurnsUnderscoresIntoSpaces) {
  EXPECT_EQ(Loaded(GetParam().fileBytes, LoadSeparatorsFile), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorsFileTest,
    ::testing::Values(
        ListCase{"AssignmentWithSpacesAround", "_:=_\r\n", {" := "}},
        ListCase{"SpaceBeforeSemicolon", "_;\r\n", {" ;"}},
        ListCase{"LettersJoinedBySingleSpaces", "a_b_c\r\n", {"a b c"}},
        ListCase{"TabsAndSpacesStay", "\t+ _\r\n", {"\t+  "}},
        ListCase{"CommentsSkippedReverseOrder", "%_x\r\n,_\r\n\r\n_+_\r\n", {" + ", ", "}}),
    [](const auto& info) { return std::string(info.param.name); });

// A source without a line limit gives a long line whole; the list keeps its first 255
// bytes, as of a line that the text files' reader gave cut.
TEST(DataFiles, ALineGivenWholeKeepsItsFirst255Bytes) {
  const std::vector<std::string> lines = {std::string(300, 'w'), "%comment", "next"};
  std::size_t next = 0;
  const LineSource file{[&] { return next == lines.size(); }, [&] { return SourceLine{lines[next++]}; }};
  WordList list;
  AddWord(list, "Kept");
  LoadWordsFile(file, list);
  EXPECT_EQ(EntryTexts(list), (std::vector<std::string>{"next", std::string(255, 'w'), "Kept"}));
}

}  // namespace
}  // namespace kolvex
