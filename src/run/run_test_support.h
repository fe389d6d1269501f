// Shared pieces of the run's in-process tests: a temporary directory mapped as drive C:
// with C:\WORK current, files written and read as bytes, the key script of the start-up
// dialog built from the settings it is to give, and looks at the screen.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/settings.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/scripted_platform.h"
#include "util/counted_string.h"
#include "util/kamenicky.h"

namespace kolvex {

// A fresh directory as drive C:, holding WORK, which is the current directory.
class MappedDrive {
 public:
  MappedDrive() {
    char pattern[] = "/tmp/kolvex-run-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directory(root_ / "WORK");
    Dos().MapDriveC(root_.string());
    EXPECT_EQ(Dos().ChangeDirectory(CountedString("C:\\WORK")), kDosOk);
  }
  ~MappedDrive() { std::filesystem::remove_all(root_); }
  MappedDrive(const MappedDrive&) = delete;
  MappedDrive& operator=(const MappedDrive&) = delete;

  // Host paths relative to the drive's root, with "/" between the parts.
  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream file(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Host(relative)); }

 private:
  std::filesystem::path root_;
};

// ---- The key script of the start-up dialog -------------------------------------------

// A path typed into the file prompt's field: Tab from the list, the field's start text
// rubbed out, the path typed, Enter.
inline void TypePath(ScriptedPlatform& p, const CountedString& path) {
  p.Key(kKeyTab);
  for (int i = 0; i < 60; ++i) p.Key(kKeyBackspace);
  p.Text(path).Key(kKeyEnter);
}

// A field's preset rubbed out and the answer typed.
inline void TypeAnswer(ScriptedPlatform& p, const CountedString& answer) {
  for (int i = 0; i < 6; ++i) p.Key(kKeyBackspace);
  p.Text(answer).Key(kKeyEnter);
}

// The five options: each default kept with Enter, or changed to the value settings holds.
inline void AnswerOptions(ScriptedPlatform& p, const Settings& s) {
  if (s.tabSize == 2) p.Key(kKeyEnter); else TypeAnswer(p, NumberToText(s.tabSize));
  if (s.unknownWordPolicy == AskUser) p.ExtendedKey(kScanRight);
  p.Key(kKeyEnter);
  if (s.hardSpaces) p.ExtendedKey(kScanRight);
  p.Key(kKeyEnter);
  if (s.maxLineLength == 78) p.Key(kKeyEnter); else TypeAnswer(p, NumberToText(s.maxLineLength));
  if (!s.autoSplit) p.ExtendedKey(kScanLeft);
  p.Key(kKeyEnter);
}

// The whole dialog up to the main screen: the title, the two file prompts, the data files
// (the configuration file's accepted when there is one, else typed), the options and "Ano"
// at "Je všechno OK?".
inline void AnswerDialog(ScriptedPlatform& p, const ProgramSettings& s, bool configFile) {
  p.Key(kKeyEnter);  // the title screen
  TypePath(p, s.inputPath);
  TypePath(p, s.outputPath);
  if (configFile) {
    p.Key(kKeyEnter);  // "Ano": the files of the configuration file
  } else {
    TypePath(p, s.wordsPath);
    TypePath(p, s.separatorsPath);
  }
  AnswerOptions(p, s.formatting);
  p.Key(kKeyEnter);  // "Je všechno OK?" "Ano"
}

// Settings with the usual files of the tests.
inline ProgramSettings TestSettings() {
  ProgramSettings s;
  s.inputPath = "C:\\WORK\\test.pas";
  s.outputPath = "C:\\WORK\\out.pas";
  s.wordsPath = "C:\\WORK\\words.txt";
  s.separatorsPath = "C:\\WORK\\sep.txt";
  return s;
}

// ---- The screen ----------------------------------------------------------------------

// Whether the screen shows text (Kamenický bytes) within one row.
inline bool ScreenShows(const CountedString& text) {
  for (uint8_t row = 1; row <= Console::kRows; ++row) {
    if (RowText(row).find(text.Str()) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kolvex
