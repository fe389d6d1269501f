// Tests of loading the words and separators files and of the backup path rule.
#include "engine/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/exit.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> EntryTexts(const WordList& list) {
  std::vector<std::string> texts;
  for (const CountedString& entry : list.Entries()) texts.push_back(entry.Str());
  return texts;
}

// Each test gets its own drive C: with the data file written as C:\DATA.TXT.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kolvex_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    Dos().MapDriveC(root_.string());
  }
  void TearDown() override { fs::remove_all(root_); }

  CountedString WriteDataFile(const std::string& bytes) {
    std::ofstream(root_ / "data.txt", std::ios::binary) << bytes;
    return "C:\\DATA.TXT";
  }

  fs::path root_;
};

struct ListCase {
  const char* name;
  std::string fileBytes;
  std::vector<std::string> entries;  // the list from its front
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class WordsFileTest : public DataFileTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(WordsFileTest, LoadsEntriesInReverseOrderWithoutComments) {
  WordList list;
  ASSERT_EQ(LoadWordsFile(WriteDataFile(GetParam().fileBytes), list), kDosOk);
  EXPECT_EQ(EntryTexts(list), GetParam().entries);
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

class SeparatorsFileTest : public DataFileTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SeparatorsFileTest, TurnsUnderscoresIntoSpaces) {
  WordList list;
  ASSERT_EQ(LoadSeparatorsFile(WriteDataFile(GetParam().fileBytes), list), kDosOk);
  EXPECT_EQ(EntryTexts(list), GetParam().entries);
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

TEST_F(DataFileTest, MissingFileGivesTheOpenErrorAndLeavesTheListAlone) {
  WordList words;
  AddWord(words, "Kept");
  EXPECT_EQ(LoadWordsFile("C:\\NONE.TXT", words), kFileNotFound);
  EXPECT_EQ(EntryTexts(words), std::vector<std::string>{"Kept"});
  WordList separators;
  EXPECT_NE(LoadSeparatorsFile("C:\\NODIR\\SEP.TXT", separators), kDosOk);
  EXPECT_TRUE(separators.Empty());
}

TEST(BackupPathTest, ReplacesTheExtensionOrAddsOne) {
  const struct {
    const char* input;
    const char* backup;
  } cases[] = {
      {"C:\\WORK\\test.pas", "C:\\WORK\\test.bak"},
      {"C:\\WORK\\readme", "C:\\WORK\\readme.bak"},
      {"C:\\MY.DIR\\readme", "C:\\MY.DIR\\readme.bak"},
      {"C:\\WORK\\a.b.pas", "C:\\WORK\\a.b.bak"},
      {"readme", "readme.bak"},
      {"test.", "test.bak"},
      {"../src/readme", "../src/readme.bak"},  // "/" separates directories as "\" does
      {"./a.b/x.inc", "./a.b/x.bak"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackupPath(c.input).Str(), c.backup) << c.input;
  }
}

}  // namespace
}  // namespace kolvex
