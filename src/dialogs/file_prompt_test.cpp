// The file prompt on a mapped C: drive: the listing and its marks, the layout, list mode
// and field mode, the checks of typed paths with their messages, and the result's form.
#include "dialogs/file_prompt.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dialogs/dialog_test_support.h"
#include "platform/dos_files.h"
#include "platform/screen_helpers.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

CountedString Entry(uint8_t mark, const char* name) { return CountedString().Append(mark) + CountedString(name); }

TEST(FileNameTest, PadFileNameLinesUpTheFullStops) {
  const std::pair<const char*, const char*> cases[] = {
      {"README.TXT", "README  .TXT"}, {"A.B", "A       .B"}, {"ABCDEFGH.PAS", "ABCDEFGH.PAS"},
      {"MAKEFILE", "MAKEFILE"},       {"..", ".."},
  };
  for (const auto& [name, padded] : cases) {
    CountedString s = name;
    PadFileName(s);
    EXPECT_EQ(s.Str(), padded) << name;
  }
}

TEST(FileNameTest, SortEntriesComparesPlainBytes) {
  DirectoryListing entries;
  const CountedString unsorted[] = {Entry(fileMark, "b"), Entry(directoryMark, "SUB"), Entry(fileMark, "ab"),
                                    Entry(parentMark, ".."), Entry(fileMark, "a"), Entry(directoryMark, "DATA"),
                                    Entry(fileMark, "\x9F" "x")};
  for (int i = 0; i < 7; ++i) entries[i] = unsorted[i];
  SortEntries(entries, 7);
  const CountedString sorted[] = {Entry(parentMark, ".."), Entry(directoryMark, "DATA"), Entry(directoryMark, "SUB"),
                                  Entry(fileMark, "a"),    Entry(fileMark, "ab"),         Entry(fileMark, "b"),
                                  Entry(fileMark, "\x9F" "x")};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i], sorted[i]) << i;
}

TEST(FileNameTest, StripEntryMarksGivesThePlainName) {
  EXPECT_EQ(StripEntryMarks(Entry(fileMark, "readme  .txt")).Str(), "readme.txt");
  EXPECT_EQ(StripEntryMarks(Entry(directoryMark, "SUB")).Str(), "SUB");
  EXPECT_EQ(StripEntryMarks(Entry(parentMark, "..")).Str(), "..");
}

TEST(FileNameTest, FileNameCharsAreTheSixtyNineThatCanBeTyped) {
  EXPECT_EQ(fileNameChars.Length(), 69);
  for (uint8_t c : std::string_view("09azAZ._=-+\\:")) EXPECT_TRUE(ContainsChar(c, fileNameChars)) << c;
  for (uint8_t c : std::string_view(" ~!*/")) EXPECT_FALSE(ContainsChar(c, fileNameChars)) << c;
}

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// C: mapped to a fresh directory holding
//   C:\WORK\  DATA\  SUB\ (DEEP\, inner.txt)  Test.PAS  readme.txt  "Long File Name.txt"
// with C:\WORK current.
class FilePromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kolvex-dialogs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "WORK" / "SUB" / "DEEP");
    fs::create_directories(root_ / "WORK" / "DATA");
    Write("WORK/SUB/inner.txt", "inner");
    Write("WORK/Test.PAS", "program test;\r\n");
    Write("WORK/readme.txt", "hello");
    Write("WORK/Long File Name.txt", "long");
    Dos().MapDriveC(root_.string());
    ASSERT_EQ(Dos().ChangeDirectory("C:\\WORK"), kDosOk);
  }
  void TearDown() override {
    Dos().MapDriveC("/");
    fs::remove_all(root_);
  }

  void Write(const char* relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  // Host names of the files in a host directory, to see that a check left nothing behind.
  std::vector<std::string> HostNames(const char* relative) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / relative)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Tab into the field, drop its start text "C:\WORK\" and type text.
  void TypeIntoEmptyField(const char* text) {
    platform.Key(kKeyTab);
    for (int i = 0; i < 8; ++i) platform.Key(kKeyBackspace);
    platform.Text(text);
  }

  void ExpectMessage(const CountedString& message) {
    platform.Then([message] {
      ExpectDoubleBox(12, 11, 67, 13, 4);
      EXPECT_EQ(RowText(12, 14, 65), Bytes(CenterText(message, 52)));
    }).Key('x');
  }

  ScriptedPlatform platform;
  fs::path root_;
  const CountedString prompt = kam("Zadej vstupní soubor:");
};

TEST_F(FilePromptTest, ListDirectoryMarksSortsAndPadsTheEntries) {
  DirectoryListing entries;
  uint8_t count = 0;
  ListDirectory("C:\\WORK\\", entries, count);
  const CountedString expected[] = {Entry(parentMark, ".."),           Entry(directoryMark, "DATA"),
                                    Entry(directoryMark, "SUB"),       Entry(fileMark, "longfi_1.txt"),
                                    Entry(fileMark, "readme  .txt"),   Entry(fileMark, "test    .pas")};
  ASSERT_EQ(count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(entries[i], expected[i]) << i;

  ListDirectory("C:\\", entries, count);  // the root has no ".." and no "."
  ASSERT_EQ(count, 1);
  EXPECT_EQ(entries[0], Entry(directoryMark, "WORK"));

  ListDirectory("C:\\NOPE\\", entries, count);
  EXPECT_EQ(count, 0);
}

TEST_F(FilePromptTest, ALargeDirectoryListsItsFirst255EntriesSorted) {
  for (int i = 0; i < 300; ++i) Write(("WORK/DATA/" + std::to_string(1000 - i) + ".txt").c_str(), "");
  DirectoryListing entries;
  uint8_t count = 0;
  ListDirectory("C:\\WORK\\DATA\\", entries, count);
  ASSERT_EQ(count, 255);
  EXPECT_EQ(entries[0], Entry(parentMark, ".."));
  for (int i = 1; i < count; ++i) EXPECT_LT(entries[i - 1].Str(), entries[i].Str()) << i;
}

TEST_F(FilePromptTest, LayoutWithAOneLinePrompt) {
  TheConsole().SetWindow(2, 2, 79, 24);
  FillScreenWithPattern();
  TheConsole().GotoXY(10, 10);
  SetColors(14, 1);
  const ScreenSnapshot before = TakeSnapshot();
  platform.Then([&] {
    ExpectDoubleBox(26, 4, 55, 22, 1);
    EXPECT_EQ(RowText(5, 28, 54), Bytes(CenterText(prompt, 27)));
    EXPECT_EQ(AttributeAt(28, 5), Attr(15, 1));
    // Rows 6 and 19 are the blank rows around the list, 21 the one below the field.
    for (int column = 27; column <= 54; ++column) {
      EXPECT_TRUE(ShowsColor(column, 6, 1)) << column;
      EXPECT_TRUE(ShowsColor(column, 19, 1)) << column;
      EXPECT_TRUE(ShowsColor(column, 21, 1)) << column;
    }
    // The entries in columns 33 to 48: "..", directories in capitals, files in small
    // letters with their full stops in one column.
    EXPECT_EQ(RowText(7, 33, 48), " " + Bytes(Entry(parentMark, "..")) + std::string(12, ' '));
    EXPECT_EQ(AttributeAt(33, 7), Attr(0, 11));
    EXPECT_EQ(RowText(8, 33, 48), "  DATA          ");
    EXPECT_EQ(RowText(9, 33, 48), "  SUB           ");
    EXPECT_EQ(RowText(10, 33, 48), " \xFFlongfi_1.txt  ");
    EXPECT_EQ(RowText(11, 33, 48), " \xFFreadme  .txt  ");
    EXPECT_EQ(RowText(12, 33, 48), " \xFFtest    .pas  ");
    EXPECT_EQ(AttributeAt(40, 12), Attr(11, 0));
    EXPECT_EQ(VisibleText(13, 33, 48, 0), std::string(16, ' '));
    EXPECT_TRUE(ShowsColor(32, 10, 1));
    EXPECT_TRUE(ShowsColor(49, 10, 1));
    // The path field, columns 28 to 53, black.
    for (int column = 28; column <= 53; ++column) EXPECT_TRUE(ShowsColor(column, 20, 0)) << column;
    EXPECT_TRUE(ShowsColor(27, 20, 1));
    EXPECT_TRUE(ShowsColor(54, 20, 1));
  }).Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, CountedString(), true).Empty());
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST_F(FilePromptTest, MoreThanTwelveEntriesShowTheScrollBar) {
  for (int i = 0; i < 20; ++i) Write(("WORK/DATA/f" + std::to_string(i) + ".txt").c_str(), "");
  platform.Then([] {
    EXPECT_EQ(CharAt(48, 7), 0x1E);
    EXPECT_EQ(CharAt(48, 12), 0xB1);
    EXPECT_EQ(CharAt(48, 18), 0x1F);
    EXPECT_EQ(AttributeAt(48, 7), Attr(1, 0));
    EXPECT_EQ(RowText(8, 33, 47), " \xFF" "f0      .txt ");
  }).Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, "C:\\WORK\\DATA\\", true).Empty());
}

TEST_F(FilePromptTest, EnterOnAFileReturnsItWithoutACheck) {
  for (int i = 0; i < 4; ++i) platform.ExtendedKey(kScanDown);
  platform.Key(kKeyEnter);
  EXPECT_EQ(AskFileName(prompt, CountedString(), true).Str(), "C:\\WORK\\readme.txt");
  EXPECT_EQ(platform.Waits(), (std::vector<uint16_t>{150, 150}));
}

TEST_F(FilePromptTest, APickedAliasIsTheFullShortName) {
  for (int i = 0; i < 3; ++i) platform.ExtendedKey(kScanDown);
  platform.Key(kKeyEnter);
  const CountedString picked = AskFileName(prompt, CountedString(), true);
  EXPECT_EQ(picked.Str(), "C:\\WORK\\longfi_1.txt");
  std::string hostPath;
  ASSERT_EQ(Dos().Resolve(picked, hostPath), kDosOk);
  EXPECT_EQ(fs::path(hostPath).filename(), "Long File Name.txt");
}

TEST_F(FilePromptTest, EnterIntoADirectoryAndBackToItsParent) {
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEnter);
  platform.Then([] {
    EXPECT_EQ(RowText(7, 34, 36), Bytes(Entry(parentMark, "..")));
    EXPECT_EQ(AttributeAt(34, 7), Attr(0, 11)) << "the first entry is current";
    EXPECT_EQ(RowText(8, 34, 38), " DEEP");
    EXPECT_EQ(RowText(9, 34, 46), "\xFFinner   .txt");
  });
  platform.Key(kKeyEnter);
  platform.Then([] {
    EXPECT_EQ(RowText(8, 34, 38), " DATA");
    EXPECT_EQ(AttributeAt(34, 7), Attr(0, 11));
  });
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEnter);  // into SUB again
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEnter);  // inner.txt
  EXPECT_EQ(AskFileName(prompt, CountedString(), true).Str(), "C:\\WORK\\SUB\\inner.txt");
  EXPECT_EQ(Dos().CurrentDirectory().Str(), "C:\\WORK") << "browsing does not change the current directory";
}

TEST_F(FilePromptTest, TabWithAFileCurrentStartsTheFieldWithItsPath) {
  for (int i = 0; i < 5; ++i) platform.ExtendedKey(kScanDown);
  platform.Key(kKeyTab);
  int cursorColumn = 0;
  platform.Then([&] {
    EXPECT_EQ(VisibleText(20, 28, 53, 0), "C:\\WORK\\test.pas          ");
    EXPECT_EQ(AttributeAt(28, 20), Attr(11, 0));
    cursorColumn = TheConsole().CursorColumn();
  });
  platform.Key(kKeyEnter);
  EXPECT_EQ(AskFileName(prompt, CountedString(), true).Str(), "C:\\WORK\\test.pas");
  EXPECT_EQ(cursorColumn, 44);
  EXPECT_EQ(ReadHostFile(root_ / "WORK" / "Test.PAS"), "program test;\r\n");
}

TEST_F(FilePromptTest, TabWithADirectoryCurrentStartsTheFieldWithTheDirectoryAlone) {
  platform.ExtendedKey(kScanDown).Key(kKeyTab);
  platform.Then([] { EXPECT_EQ(VisibleText(20, 28, 53, 0), "C:\\WORK\\" + std::string(18, ' ')); });
  platform.Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, CountedString(), true).Empty());
}

TEST_F(FilePromptTest, TabBackToTheListKeepsItAsItWasLeft) {
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyTab).Key(kKeyTab).Key(kKeyEnter);
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEnter);
  EXPECT_EQ(AskFileName(prompt, CountedString(), true).Str(), "C:\\WORK\\SUB\\inner.txt");
}

// An alias is made of characters that the field takes, so Tab on a long name starts the field
// with the directory and the alias; a valid 8.3 name holding a character that the field
// lacks is listed as it is, and Tab on it starts the field empty.
TEST_F(FilePromptTest, TabStartsTheFieldWithAnAliasButEmptyForANameThatCannotBeTyped) {
  Write("WORK/zz~1.txt", "tilde");  // listed last
  for (int i = 0; i < 3; ++i) platform.ExtendedKey(kScanDown);
  platform.Key(kKeyTab);
  platform.Then([] { EXPECT_EQ(VisibleText(20, 28, 53, 0), "C:\\WORK\\longfi_1.txt" + std::string(6, ' ')); });
  platform.Key(kKeyTab);
  for (int i = 0; i < 3; ++i) platform.ExtendedKey(kScanDown);
  platform.Key(kKeyTab);
  platform.Then([] { EXPECT_EQ(VisibleText(20, 28, 53, 0), std::string(26, ' ')); });
  platform.Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, CountedString(), true).Empty());
}

TEST_F(FilePromptTest, ATypedDirectoryBecomesTheCurrentDirectory) {
  platform.Key(kKeyTab).Text("SUB\\").Key(kKeyEnter);
  platform.Then([] {
    EXPECT_EQ(Dos().CurrentDirectory().Str(), "C:\\WORK\\SUB");
    EXPECT_EQ(RowText(8, 34, 38), " DEEP");
    EXPECT_EQ(VisibleText(20, 28, 53, 0), "C:\\WORK\\SUB\\" + std::string(14, ' '));
  });
  platform.Key(kKeyTab).ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEnter);
  EXPECT_EQ(AskFileName(prompt, CountedString(), true).Str(), "C:\\WORK\\SUB\\inner.txt");
  EXPECT_EQ(Dos().CurrentDirectory().Str(), "C:\\WORK\\SUB") << "it stays current after the dialog";
}

TEST_F(FilePromptTest, ATypedRelativeDirectoryListsTheDirectoryNowCurrent) {
  TypeIntoEmptyField("sub\\deep\\");
  platform.Key(kKeyEnter);
  platform.Then([] {
    EXPECT_EQ(Dos().CurrentDirectory().Str(), "C:\\WORK\\SUB\\DEEP");
    EXPECT_EQ(RowText(7, 34, 36), Bytes(Entry(parentMark, "..")));
    EXPECT_EQ(VisibleText(8, 33, 48, 0), std::string(16, ' ')) << "DEEP holds nothing else";
  });
  platform.Key(kKeyTab).Key(kKeyEnter);  // ".." goes up from the listed directory
  platform.Then([] { EXPECT_EQ(RowText(9, 34, 46), "\xFFinner   .txt"); });
  platform.Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, CountedString(), true).Empty());
}

TEST_F(FilePromptTest, ATypedDirectoryThatDoesNotExistIsReported) {
  platform.Key(kKeyTab).Text("NOPE\\").Key(kKeyEnter);
  ExpectMessage(kam("Zadali jste spatnou cestu"));
  platform.Then([] {
    EXPECT_EQ(VisibleText(20, 28, 53, 0), "C:\\WORK\\NOPE" + std::string(14, ' '));
    EXPECT_EQ(Dos().CurrentDirectory().Str(), "C:\\WORK");
  });
  platform.Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, CountedString(), true).Empty());
}

TEST_F(FilePromptTest, AMissingFileIsReportedWhenItMustExist) {
  platform.Key(kKeyTab).Text("nic.pas").Key(kKeyEnter);
  ExpectMessage(kam("Soubor neexistuje"));
  platform.Then([] { EXPECT_EQ(VisibleText(20, 28, 53, 0), "C:\\WORK\\nic.pas" + std::string(11, ' ')); });
  platform.Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(prompt, CountedString(), true).Empty());
  EXPECT_FALSE(fs::exists(root_ / "WORK" / "nic.pas"));
}

TEST_F(FilePromptTest, AnOutputFileInAMissingDirectoryIsReported) {
  TypeIntoEmptyField("C:\\NOPE\\x.pas");
  platform.Key(kKeyEnter);
  ExpectMessage(kam("Spatna cesta nebo soubor nelze zapsat"));
  platform.Key(kKeyEsc);
  EXPECT_TRUE(AskFileName(kam("Zadej výstupní soubor:"), CountedString(), false).Empty());
}

TEST_F(FilePromptTest, ATypedPathComesBackWithItsDirectoryInCapitalsAndItsNameInSmallLetters) {
  TypeIntoEmptyField("C:\\work\\Test.PAS");
  platform.Key(kKeyEnter);
  EXPECT_EQ(AskFileName(prompt, CountedString(), true).Str(), "C:\\WORK\\test.pas");
  EXPECT_EQ(ReadHostFile(root_ / "WORK" / "Test.PAS"), "program test;\r\n");
}

TEST_F(FilePromptTest, ANewOutputFileIsAcceptedAndLeavesNoFileBehind) {
  const auto namesBefore = HostNames("WORK");
  platform.Key(kKeyTab).Text("new.pas").Key(kKeyEnter);
  EXPECT_EQ(AskFileName(kam("Zadej výstupní soubor:"), CountedString(), false).Str(), "C:\\WORK\\new.pas");
  EXPECT_EQ(HostNames("WORK"), namesBefore);
}

TEST_F(FilePromptTest, AnExistingOutputFileIsAcceptedAndLeftUnchanged) {
  const auto timeBefore = fs::last_write_time(root_ / "WORK" / "Test.PAS");
  for (int i = 0; i < 5; ++i) platform.ExtendedKey(kScanDown);
  platform.Key(kKeyTab).Key(kKeyEnter);
  EXPECT_EQ(AskFileName(kam("Zadej výstupní soubor:"), CountedString(), false).Str(), "C:\\WORK\\test.pas");
  EXPECT_EQ(ReadHostFile(root_ / "WORK" / "Test.PAS"), "program test;\r\n");
  EXPECT_EQ(fs::last_write_time(root_ / "WORK" / "Test.PAS"), timeBefore);
}

TEST_F(FilePromptTest, TheInitialDirectoryIsListedFirst) {
  platform.ExtendedKey(kScanDown).ExtendedKey(kScanDown).Key(kKeyEnter);
  EXPECT_EQ(AskFileName(prompt, "C:\\WORK\\SUB\\", true).Str(), "C:\\WORK\\SUB\\inner.txt");
}

}  // namespace
}  // namespace kolvex
