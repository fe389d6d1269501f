// One file of a batch run: written in place with its backup, to -o, or only compared; the
// line ends; a fresh run per file; and every refusal and failure leaving the file, and the
// directory around it, exactly as they were.
#include "fmt/format_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "engine/word_list.h"
#include "fmt/fmt_test_support.h"
#include "fmt/text_encoding.h"
#include "fmt/unified_diff.h"
#include "platform/file_faults.h"

namespace kolvex {
namespace {

using fmt_test::Exists;
using fmt_test::Listing;
using fmt_test::ModeOf;
using fmt_test::ReadFile;
using fmt_test::TempDir;
using fmt_test::WriteFile;

constexpr char kMessy[] = "program p;\nbegin\nwriteln(x);x:=1;\nend.\n";
constexpr char kTidy[] = "program p;\nbegin\n  WriteLn(x);\n  x := 1;\nend.\n";

class FormatFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddWord(context.lists.words, "WriteLn");
    AddWord(context.lists.separators, " := ");
    context.options.dialect = Dialect::Classic;  // these cases are the classic engine's
  }
  FileReport Format(const std::string& name) { return FormatFile({dir / name, 0}, context); }
  FmtOptions& options() { return context.options; }

  TempDir dir;
  BatchContext context;
};

TEST_F(FormatFileTest, InPlaceKeepsTheOriginalUnderTheInteractiveProgramsBackupName) {
  struct Case {
    const char* file;
    const char* backup;
  };
  const Case cases[] = {{"test.pas", "test.bak"}, {"a.b.pas", "a.b.bak"}, {"my.dir/readme", "my.dir/readme.bak"}};
  for (const Case& c : cases) {
    WriteFile(dir / c.file, kMessy);
    ::chmod((dir / c.file).c_str(), 0640);
  }
  options().inPlace = true;
  options().backup = true;
  for (const Case& c : cases) {
    const FileReport report = Format(c.file);
    EXPECT_FALSE(report.failed) << report.messages;
    EXPECT_TRUE(report.changed);
    EXPECT_EQ(ReadFile(dir / c.file), kTidy) << c.file;
    EXPECT_EQ(ReadFile(dir / c.backup), kMessy) << c.backup;
    EXPECT_EQ(ModeOf(dir / c.file), 0640u) << c.file;
  }
  EXPECT_EQ(Listing(dir.path), "a.b.bak a.b.pas my.dir test.bak test.pas ");
}

TEST_F(FormatFileTest, InPlaceLeavesAFileThatNeedsNoChangeUntouched) {
  WriteFile(dir / "tidy.pas", kTidy);
  struct stat before {};
  ::stat((dir / "tidy.pas").c_str(), &before);
  options().inPlace = true;
  const FileReport report = Format("tidy.pas");
  EXPECT_FALSE(report.failed);
  EXPECT_FALSE(report.changed);
  struct stat after {};
  ::stat((dir / "tidy.pas").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not rewritten
  EXPECT_EQ(Listing(dir.path), "tidy.pas ");  // no backup
}

TEST_F(FormatFileTest, AnExistingBackupIsNeverReplaced) {
  WriteFile(dir / "test.pas", kMessy);
  WriteFile(dir / "test.bak", "older backup");
  WriteFile(dir / "self.bak", kMessy);
  options().inPlace = true;
  options().backup = true;

  FileReport report = Format("test.pas");
  EXPECT_TRUE(report.failed);
  EXPECT_EQ(report.messages, dir / "test.pas" + ": záloha už existuje: " + (dir / "test.bak") +
                                 "; soubor zůstal beze změny (bez zálohy: bez --backup)\n");
  report = Format("self.bak");  // its own backup name
  EXPECT_TRUE(report.failed);
  EXPECT_NE(report.messages.find("záloha by měla stejné jméno jako soubor sám"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "test.pas"), kMessy);
  EXPECT_EQ(ReadFile(dir / "test.bak"), "older backup");
  EXPECT_EQ(ReadFile(dir / "self.bak"), kMessy);
  EXPECT_EQ(Listing(dir.path), "self.bak test.bak test.pas ");

  options().backup = false;
  report = Format("test.pas");
  EXPECT_FALSE(report.failed) << report.messages;
  EXPECT_EQ(ReadFile(dir / "test.pas"), kTidy);
  EXPECT_EQ(ReadFile(dir / "test.bak"), "older backup");
}

// The texts the engine cannot format without losing some of it, with the line reported.
struct Refusal {
  std::string text;
  uint32_t line;
  const char* reason;
};

std::vector<Refusal> Refusals() {
  std::string growing;  // 240 bytes that the spacing of := makes 400
  for (int i = 0; i < 80; ++i) growing += "a:=";
  return {
      {"begin\nend;\nend;\n", 3, "Někde chybí BEGIN nebo je navíc END"},
      {"begin\n" + std::string(300, 'x') + "\nend.\n", 2, "řádek je delší než 255 znaků a nelze ho zpracovat bez ztráty textu"},
      {"begin\n" + growing + "\nend.\n", 2, "řádek je delší než 255 znaků a nelze ho zpracovat bez ztráty textu"},
      {"begin\r\nend.\r\n\x1A" "after", 3,
       "za znakem konce textu (Ctrl-Z) následuje další text, který by se ztratil"},
  };
}

TEST_F(FormatFileTest, ARefusedFileIsLeftAsItWasInEveryMode) {
  enum Mode { kInPlace, kCheck, kOutputFile };
  for (Mode mode : {kInPlace, kCheck, kOutputFile}) {
    options() = {};
    options().dialect = Dialect::Classic;
  options().dialect = Dialect::Classic;
    options().inPlace = mode == kInPlace;
    options().check = mode == kCheck;
    if (mode == kOutputFile) options().outputPath = dir / "out.pas";
    for (const Refusal& r : Refusals()) {
      WriteFile(dir / "src.pas", r.text);
      const FileReport report = Format("src.pas");
      EXPECT_TRUE(report.failed) << mode << " " << r.reason;
      EXPECT_EQ(report.messages, dir / "src.pas" + ":" + std::to_string(r.line) + ": " + r.reason +
                                     "; soubor zůstal beze změny\n");
      EXPECT_EQ(report.listing, "");
      EXPECT_EQ(ReadFile(dir / "src.pas"), r.text);
      EXPECT_EQ(Listing(dir.path), "src.pas ") << "mode " << mode;  // no output, backup or temporary file
    }
  }
}

TEST_F(FormatFileTest, CtrlZPaddingAfterTheTextIsNoLoss) {
  WriteFile(dir / "dos.pas", "begin\r\nend.\r\n\x1A\x1A\x1A");
  options().inPlace = true;
  const FileReport report = Format("dos.pas");
  EXPECT_FALSE(report.failed) << report.messages;
  EXPECT_EQ(ReadFile(dir / "dos.pas"), "begin\r\nend.\r\n");
}

TEST_F(FormatFileTest, LineEnds) {
  struct Case {
    const char* input;
    LineEnds lineEnds;
    const char* output;
  };
  const Case cases[] = {
      {"begin\r\nx:=1;\nend.", LineEnds::Keep, "begin\r\n  x := 1;\r\nend.\r\n"},
      {"begin\rend.\r", LineEnds::Keep, "begin\rend.\r"},
      {"begin\nend.\r\n", LineEnds::Keep, "begin\nend.\n"},
      {"x;", LineEnds::Keep, "x;\r\n"},  // no line end: CR LF
      {"", LineEnds::Keep, ""},
      {"begin\nend.\n", LineEnds::CrLf, "begin\r\nend.\r\n"},
      {"begin\r\nend.", LineEnds::Lf, "begin\nend.\n"},
  };
  options().outputPath = dir / "out.pas";
  for (const Case& c : cases) {
    WriteFile(dir / "in.pas", c.input);
    options().lineEnds = c.lineEnds;
    const FileReport report = Format("in.pas");
    EXPECT_FALSE(report.failed) << report.messages;
    EXPECT_EQ(ReadFile(dir / "out.pas"), c.output) << c.input;
  }
}

TEST_F(FormatFileTest, TheOptionsReachTheEngine) {
  struct Case {
    uint8_t tabSize;
    bool hardSpaces;
    const char* output;
  };
  const Case cases[] = {
      {2, false, "begin\n  x :=  1;\nend.\n"},
      {2, true, "begin\n  x := 1;\nend.\n"},
      {0, false, "begin\nx :=  1;\nend.\n"},
      {5, true, "begin\n     x := 1;\nend.\n"},
  };
  WriteFile(dir / "in.pas", "begin\nx:=  1;\nend.\n");
  options().outputPath = dir / "out.pas";
  for (const Case& c : cases) {
    options().tabSize = c.tabSize;
    options().hardSpaces = c.hardSpaces;
    ASSERT_FALSE(Format("in.pas").failed);
    EXPECT_EQ(ReadFile(dir / "out.pas"), c.output);
  }

  // A line of 62 characters (indentation included) stays whole at the default 78 and is
  // split at 60.
  const std::string longLine = "WriteLn(aaaaaaaaaaa, bbbbbbbbbbbbbbbb, ddddddddddddddddddd);";
  WriteFile(dir / "in.pas", "begin\n" + longLine + "\nend.\n");
  options() = {};
  options().dialect = Dialect::Classic;
  options().outputPath = dir / "out.pas";
  ASSERT_FALSE(Format("in.pas").failed);
  EXPECT_EQ(ReadFile(dir / "out.pas"), "begin\n  " + longLine + "\nend.\n");
  options().maxLineLength = 60;
  ASSERT_FALSE(Format("in.pas").failed);
  const std::vector<std::string_view> lines = SplitPatchLines(ReadFile(dir / "out.pas"));
  EXPECT_EQ(lines.size(), 4u);
  for (std::string_view line : lines) EXPECT_LE(line.size(), 61u) << line;  // 60 and the LF
}

TEST_F(FormatFileTest, CheckAndDiffOnlyCompare) {
  WriteFile(dir / "messy.pas", kMessy);
  WriteFile(dir / "tidy.pas", kTidy);
  options().check = true;
  FileReport report = Format("messy.pas");
  EXPECT_TRUE(report.changed);
  EXPECT_EQ(report.listing, dir / "messy.pas" + "\n");
  report = Format("tidy.pas");
  EXPECT_FALSE(report.changed);
  EXPECT_EQ(report.listing, "");

  options().diff = true;
  report = Format("messy.pas");
  EXPECT_TRUE(report.changed);
  EXPECT_EQ(report.listing, "--- " + (dir / "messy.pas") + "\n+++ " + (dir / "messy.pas") +
                                "\n@@ -1,4 +1,5 @@\n program p;\n begin\n-writeln(x);x:=1;\n+  WriteLn(x);\n+  x := 1;\n end.\n");
  EXPECT_EQ(ReadFile(dir / "messy.pas"), kMessy);
  EXPECT_EQ(Listing(dir.path), "messy.pas tidy.pas ");
}

TEST_F(FormatFileTest, EveryFileIsARunOfItsOwn) {
  // The first file leaves a comment open and teaches the spelling FOO; neither reaches the
  // second file, nor do the lists of the run change.
  WriteFile(dir / "first.pas", "begin\nFOO;\nend.\n{ never closed\n");
  WriteFile(dir / "second.pas", "begin\nfoo;x:=1;\nend.\n");
  options().outputPath = dir / "out.pas";
  ASSERT_FALSE(Format("first.pas").failed);
  ASSERT_FALSE(Format("second.pas").failed);
  EXPECT_EQ(ReadFile(dir / "out.pas"), "begin\n  foo;\n  x := 1;\nend.\n");
  EXPECT_EQ(context.lists.words.Entries(), std::vector<CountedString>{"WriteLn"});
}

// What FormatFile writes to standard output, caught in a file.
std::string StandardOutputOf(const std::string& file, const std::function<void()>& action) {
  const int saved = ::dup(STDOUT_FILENO);
  const int caught = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(caught, STDOUT_FILENO);
  action();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(caught);
  return ReadFile(file);
}

// A worker keeps its buffers from one file to the next: files longer and shorter than the
// one before, longer than a source that is read whole, empty and refused give in every way
// of delivery what they give with buffers of their own (and without the size that the
// search for sources saw, so that a long file is found long by reading it).
TEST_F(FormatFileTest, BuffersKeptFromFileToFileChangeNoResult) {
  std::string large = "program p;\n";  // read as it is needed, staged in a memory file
  while (large.size() <= FileBuffers::kWholeSourceBytes) large += "begin\n  WriteLn(x);\n  x := 1;\nend;\n";
  const std::string sources[] = {large + "end.\n", kMessy, "", large + kMessy, "begin\nend;\nend;\n", kTidy,
                                 kMessy + std::string(kMessy), kMessy};
  enum Mode { kDiff, kOutputFile, kStandardOutput };
  for (Mode mode : {kDiff, kOutputFile, kStandardOutput}) {
    options() = {};
    options().dialect = Dialect::Classic;
  options().dialect = Dialect::Classic;
    options().diff = mode == kDiff;
    if (mode == kOutputFile) options().outputPath = dir / "out.pas";
    FileBuffers buffers;
    for (const std::string& source : sources) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(source.size()) + " bytes");
      WriteFile(dir / "src.pas", source);
      FileReport kept;
      FileReport fresh;
      const std::string keptOutput = StandardOutputOf(
          dir / "kept.out", [&] { kept = FormatFile({dir / "src.pas", source.size()}, context, buffers); });
      const std::string keptFile = mode == kOutputFile ? ReadFile(dir / "out.pas") : "";
      const std::string freshOutput =
          StandardOutputOf(dir / "fresh.out", [&] { fresh = FormatFile({dir / "src.pas", 0}, context); });
      EXPECT_EQ(kept.failed, fresh.failed);
      EXPECT_EQ(kept.changed, fresh.changed);
      EXPECT_EQ(kept.messages, fresh.messages);
      EXPECT_EQ(kept.listing, fresh.listing);
      EXPECT_EQ(keptOutput, freshOutput);
      if (mode == kOutputFile) {
        EXPECT_EQ(keptFile, ReadFile(dir / "out.pas"));
      }
      if (mode == kStandardOutput && !fresh.failed && !source.empty()) {
        EXPECT_FALSE(freshOutput.empty());
      }
    }
  }
}

// What FormatFile writes to standard output, caught through a pipe.
std::string StandardOutputThroughPipe(const std::function<void()>& action) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  std::string caught;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) caught.append(buffer, static_cast<size_t>(n));
  });
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  ::close(ends[1]);
  action();
  ::dup2(saved, STDOUT_FILENO);  // the pipe's last writing end closed: the reader ends
  ::close(saved);
  reader.join();
  ::close(ends[0]);
  return caught;
}

// A text too large to be read whole is staged in a memory file, which reaches standard
// output whole whether the host copies it there itself (a file, a pipe) or cannot (a file
// opened to append), and after what such a file held.
TEST_F(FormatFileTest, ALargeTextReachesStandardOutputWholeWhereverItGoes) {
  std::string large = "program p;\nbegin\n";
  while (large.size() <= 3 * FileBuffers::kWholeSourceBytes) large += "writeln(x);x:=1;\n";
  large += "end.\n";
  for (const Dialect dialect : {Dialect::Classic, Dialect::Modern}) {
    SCOPED_TRACE(dialect == Dialect::Modern ? "modern" : "classic");
    options().dialect = dialect;
    WriteFile(dir / "src.pas", large);
    std::string formatted;
    const FileReport text = FormatToText({dir / "src.pas", 0}, context, formatted);
    ASSERT_FALSE(text.failed) << text.messages;
    ASSERT_GT(formatted.size(), 2 * FileBuffers::kWholeSourceBytes);
    FileReport report;
    const auto format = [&] { report = FormatFile({dir / "src.pas", 0}, context); };
    EXPECT_TRUE(StandardOutputOf(dir / "out.txt", format) == formatted);
    EXPECT_FALSE(report.failed) << report.messages;
    EXPECT_TRUE(StandardOutputThroughPipe(format) == formatted);
    EXPECT_FALSE(report.failed) << report.messages;
    WriteFile(dir / "appended.txt", "kept\n");
    const int saved = ::dup(STDOUT_FILENO);
    const int appended = ::open((dir / "appended.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ::dup2(appended, STDOUT_FILENO);
    format();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(appended);
    EXPECT_FALSE(report.failed) << report.messages;
    EXPECT_TRUE(ReadFile(dir / "appended.txt") == "kept\n" + formatted);
  }
}

TEST_F(FormatFileTest, AFailedWriteLeavesTheFileAsItWas) {
  WriteFile(dir / "test.pas", kMessy);
  options().inPlace = true;
  FileReport report;
  {
    ScopedFileFault fault({FileOperation::kWrite, 1, ENOSPC});
    report = Format("test.pas");
  }
  EXPECT_TRUE(report.failed);
  EXPECT_EQ(report.messages, dir / "test.pas" + ": chyba zápisu na disk; soubor zůstal beze změny\n");
  EXPECT_EQ(ReadFile(dir / "test.pas"), kMessy);
  EXPECT_EQ(Listing(dir.path), "test.pas ");
}

TEST_F(FormatFileTest, OutputFileKeepsItsModeAndIsNeverTheSource) {
  WriteFile(dir / "in.pas", kMessy);
  WriteFile(dir / "out.pas", "old");
  ::chmod((dir / "out.pas").c_str(), 0600);
  options().outputPath = dir / "out.pas";
  EXPECT_FALSE(Format("in.pas").failed);
  EXPECT_EQ(ReadFile(dir / "out.pas"), kTidy);
  EXPECT_EQ(ModeOf(dir / "out.pas"), 0600u);

  options().outputPath = dir / "in.pas";
  const FileReport report = Format("in.pas");
  EXPECT_TRUE(report.failed);
  EXPECT_NE(report.messages.find("na místě upravuje -i"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "in.pas"), kMessy);

  // A device is written to, never renamed over.
  options().outputPath = "/dev/null";
  EXPECT_FALSE(Format("in.pas").failed);
  struct stat device {};
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  options().outputPath = "/dev/full";
  const FileReport full = Format("in.pas");
  EXPECT_TRUE(full.failed);
  EXPECT_EQ(full.messages, "/dev/full: nelze zapsat: chyba zápisu na disk; soubor zůstal beze změny\n");
  EXPECT_EQ(Listing(dir.path), "in.pas out.pas ");
}

// ---- Encodings ----

std::string Encoded(const std::string& utf8, Encoding encoding) {
  const Conversion converted = ConvertText(utf8, Encoding::Utf8, encoding);
  EXPECT_TRUE(converted.ok) << utf8;
  return converted.text;
}

// The characters of a code point's count, not its bytes, in each line of a UTF-8 text.
std::vector<size_t> LineWidths(const std::string& utf8) {
  std::vector<size_t> widths(1, 0);
  for (const char c : utf8) {
    if (c == '\n') {
      widths.push_back(0);
    } else if ((static_cast<uint8_t>(c) & 0xC0) != 0x80 && c != '\r') {
      ++widths.back();
    }
  }
  return widths;
}

// Letters that all five encodings hold, in code, a string and a comment.
constexpr char kMessyLetters[] = "program p;\r\nbegin\r\nwriteln('áéíóúýäöü');x:=1; { Üöä }\r\nend.\r\n";
constexpr char kTidyLetters[] = "program p;\r\nbegin\r\n  WriteLn('áéíóúýäöü');\r\n  x := 1;{ Üöä }\r\nend.\r\n";

TEST_F(FormatFileTest, EachEncodingGoesThroughUnchangedButForTheFormatting) {
  options().inPlace = true;
  for (const Encoding encoding :
       {Encoding::Kamenicky, Encoding::Utf8, Encoding::Cp1250, Encoding::Cp852, Encoding::Latin1}) {
    options().encoding = encoding;
    WriteFile(dir / "src.pas", Encoded(kMessyLetters, encoding));
    const FileReport report = Format("src.pas");
    EXPECT_FALSE(report.failed) << EncodingName(encoding) << ": " << report.messages;
    EXPECT_EQ(ReadFile(dir / "src.pas"), Encoded(kTidyLetters, encoding)) << EncodingName(encoding);
  }
  // The interactive program's bytes, as they always were: á is 0xA0 in Kamenický.
  options().encoding.reset();
  WriteFile(dir / "src.pas", "begin\nwriteln('\xA0');\nend.\n");
  EXPECT_FALSE(Format("src.pas").failed);
  EXPECT_EQ(ReadFile(dir / "src.pas"), "begin\n  WriteLn('\xA0');\nend.\n");
}

TEST_F(FormatFileTest, AByteOrderMarkSaysUtf8AndIsKept) {
  options().inPlace = true;
  for (const std::optional<Encoding> setting : {std::optional<Encoding>(), std::optional<Encoding>(Encoding::Cp1250)}) {
    options().encoding = setting;
    WriteFile(dir / "src.pas", "\xEF\xBB\xBF" + std::string(kMessyLetters));
    const FileReport report = Format("src.pas");
    EXPECT_FALSE(report.failed) << report.messages;
    EXPECT_EQ(ReadFile(dir / "src.pas"), "\xEF\xBB\xBF" + std::string(kTidyLetters));
  }
}

// A line of 70 "ú" in a string is 150 bytes of UTF-8: its width is that of its characters,
// and the split falls between two of them, as for the same line in Kamenický.
TEST_F(FormatFileTest, AUtf8LineIsMeasuredAndSplitInCharacters) {
  std::string letters;
  for (int i = 0; i < 70; ++i) letters += "ú";
  const std::string fits = "begin\nwriteln('" + letters.substr(0, 2 * 50) + "');\nend.\n";  // 66 characters
  const std::string longer = "begin\nwriteln('" + letters + "');\nend.\n";
  options().maxLineLength = 70;
  options().outputPath = dir / "out.pas";

  options().encoding = Encoding::Utf8;
  WriteFile(dir / "src.pas", fits);
  EXPECT_FALSE(Format("src.pas").failed);
  EXPECT_EQ(ReadFile(dir / "out.pas"), "begin\n  WriteLn('" + letters.substr(0, 2 * 50) + "');\nend.\n");

  WriteFile(dir / "src.pas", longer);
  const FileReport report = Format("src.pas");
  EXPECT_FALSE(report.failed) << report.messages;
  const std::string utf8 = ReadFile(dir / "out.pas");
  EXPECT_TRUE(ConvertText(utf8, Encoding::Utf8, Encoding::Kamenicky).ok) << "a split inside a character";
  for (const size_t width : LineWidths(utf8)) EXPECT_LE(width, 70u) << utf8;
  EXPECT_EQ(LineWidths(utf8).size(), 5u) << utf8;  // the string split once

  options().encoding = Encoding::Kamenicky;
  WriteFile(dir / "src.pas", Encoded(longer, Encoding::Kamenicky));
  EXPECT_FALSE(Format("src.pas").failed);
  EXPECT_EQ(ReadFile(dir / "out.pas"), Encoded(utf8, Encoding::Kamenicky));
}

TEST_F(FormatFileTest, ASourceThatCannotBeConvertedIsLeftAsItWas) {
  struct Case {
    std::optional<Encoding> encoding;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {Encoding::Utf8, "begin\nx:='\xFF';\nend.\n",
       ":2: text nelze přečíst v kódování utf-8 (bajt 0xFF); soubor zůstal beze změny\n"},
      {Encoding::Cp1250, "begin\n\nx:='\x98';\nend.\n",
       ":3: text nelze přečíst v kódování cp1250 (bajt 0x98); soubor zůstal beze změny\n"},
      {Encoding::Utf8, "begin\nx:='€';\nend.\n",
       ":2: znak U+20AC (€) nelze převést do kódování kamenicky, v němž formátovač pracuje; soubor zůstal "
       "beze změny\n"},
      {std::nullopt, "\xEF\xBB\xBF{ ř }\r\nx:='ÿ';\r\n",
       ":2: znak U+00FF (ÿ) nelze převést do kódování kamenicky, v němž formátovač pracuje; soubor zůstal "
       "beze změny\n"},
  };
  for (const bool inPlace : {true, false}) {
    options().inPlace = inPlace;
    options().check = !inPlace;
    for (const Case& c : cases) {
      options().encoding = c.encoding;
      WriteFile(dir / "src.pas", c.bytes);
      const FileReport report = Format("src.pas");
      EXPECT_TRUE(report.failed) << c.message;
      EXPECT_EQ(report.messages, dir / "src.pas" + c.message);
      EXPECT_EQ(ReadFile(dir / "src.pas"), c.bytes);
      EXPECT_EQ(Listing(dir.path), "src.pas ");
    }
  }
}

}  // namespace
}  // namespace kolvex
