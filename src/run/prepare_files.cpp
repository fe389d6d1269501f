// Preparing the files of a run. The output is never created over the input: when both name
// one host file (by any of its names: a hard link, a symbolic link either way, an 8.3 alias,
// a path with ".."), the file is first renamed to its backup and read from there, and the
// output is a new file.
#include "run/prepare_files.h"

#include <sys/stat.h>

#include <string>

#include "dialogs/message_box.h"
#include "engine/data_files.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/text_files.h"
#include "run/run_control.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

[[noreturn]] void ReportDataFileError() {
  ShowMessage(kam("I/O Chyba - nejspíše špatně zadaný soubor (cesta) v konfiguračním souboru Kolvex.cfg"), kRed);
  Shutdown();
}

// A data file opened by its DOS path and read into its list; false when it cannot be
// opened. A failed read or close is fatal, as for any file of the run.
bool LoadDataFile(const CountedString& dosPath, void (*load)(const LineSource&, WordList&), WordList& list) {
  int fd = -1;
  if (Dos().OpenRead(dosPath, fd) != kDosOk) return false;
  TextReader file(fd, dosPath);
  load(SourceOf(file), list);
  file.Close();
  return true;
}

bool SameHostFile(const CountedString& a, const CountedString& b) {
  std::string hostA, hostB;
  if (Dos().Resolve(a, hostA) != kDosOk || Dos().Resolve(b, hostB) != kDosOk) return false;
  struct stat statA {}, statB {};
  if (stat(hostA.c_str(), &statA) != 0 || stat(hostB.c_str(), &statB) != 0) return false;
  return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

// The input renamed to its backup name; an existing backup is never replaced, and a failed
// rename is fatal before anything is written.
void MakeBackup(ProgramSettings& settings) {
  const CountedString backupPath = BackupPath(settings.inputPath);
  if (const int error = Dos().Rename(settings.inputPath, backupPath); error != kDosOk) {
    RaiseRunTimeError(error, settings.inputPath);
  }
  settings.inputPath = backupPath;
}

// Whether the output's name still leads to the open input: a second name of the file
// (a hard link, a symbolic link to the backup) that creating the output would empty.
bool OutputLeadsToInput(const CountedString& outputPath, int inputFd) {
  std::string hostOutput;
  struct stat output {}, input {};
  return Dos().Resolve(outputPath, hostOutput) == kDosOk && ::stat(hostOutput.c_str(), &output) == 0 &&
         ::fstat(inputFd, &input) == 0 && output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

// The output is always a new file, never the input under another name. After a backup the
// backup's name holds the input, so another name of it is only taken away; without one,
// the input would lose its only name, and the run stops before anything is written.
void OpenBothFiles(RunState& run, bool backedUp) {
  int fd = -1;
  if (const int error = Dos().OpenRead(run.settings.inputPath, fd); error != kDosOk) {
    RaiseRunTimeError(error, run.settings.inputPath);
  }
  run.inputFile.emplace(fd, run.settings.inputPath);
  if (OutputLeadsToInput(run.settings.outputPath, fd)) {
    if (!backedUp) RaiseRunTimeError(kFileAccessDenied, run.settings.outputPath);
    if (const int error = Dos().Delete(run.settings.outputPath); error != kDosOk) {
      RaiseRunTimeError(error, run.settings.outputPath);
    }
  }
  if (const int error = Dos().Create(run.settings.outputPath, fd); error != kDosOk) {
    RaiseRunTimeError(error, run.settings.outputPath);
  }
  run.outputFile.emplace(fd, run.settings.outputPath);
}

}  // namespace

bool NameSameFile(const CountedString& a, const CountedString& b) {
  if (a == b) return true;
  if (Dos().FullPath(a) == Dos().FullPath(b)) return true;
  return SameHostFile(a, b);
}

void PrepareFiles() {
  RunState& run = TheRun();
  run.formatter.reset();
  run.wordList = WordList();
  run.separatorList = WordList();

  if (!LoadDataFile(run.settings.wordsPath, LoadWordsFile, run.wordList)) ReportDataFileError();
  if (!LoadDataFile(run.settings.separatorsPath, LoadSeparatorsFile, run.separatorList)) ReportDataFileError();

  run.formatter.emplace(run.settings.formatting, std::move(run.wordList), std::move(run.separatorList), InteractiveCallbacks());
  run.wordList = WordList();
  run.separatorList = WordList();
  run.formatter->ResetState();
  run.lineNumber = 0;

  const bool backedUp = NameSameFile(run.settings.inputPath, run.settings.outputPath);
  if (backedUp) MakeBackup(run.settings);
  OpenBothFiles(run, backedUp);
}

}  // namespace kolvex
