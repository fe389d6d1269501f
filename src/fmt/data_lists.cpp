// Loading the data files of a batch run: each opened through the DOS view and read into its
// list by the engine's loader. A host path reaches the view unchanged (drive C: is the
// host's root and "/" separates as "\" does), after the host has confirmed that exactly that
// file exists, so that the view's lenient lookup (any case, 8.3 aliases) is used only for
// the DOS paths of kolvex.cfg.
#include "fmt/data_lists.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/data_files.h"
#include "fmt/messages.h"
#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/text_files.h"

namespace kolvex {

namespace {

using Loader = void (*)(const LineSource&, WordList&);

std::string LoadProblem(const DataFileChoice& file, const CountedString& kind, int error) {
  return "kolvexfmt: " + file.where + Utf8(kind) + " " + file.path + " " + Utf8(kCannotOpenText) + " " +
         DosErrorName(error) + "\n";
}

// The DOS error of a host path that cannot be a data file, or kDosOk.
int CheckHostPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return DosErrorFromErrno(errno);
  if (S_ISDIR(info.st_mode)) return kFileAccessDenied;
  if (path.size() > CountedString::kMaxLength || path.find('\\') != std::string::npos) return kPathNotFound;
  return kDosOk;
}

// The engine's loader on a file of the DOS view; kDosOk, or the DOS error of the open or
// of a failed read or close.
int LoadDataFile(const CountedString& dosPath, Loader load, WordList& list) {
  int fd = -1;
  if (const int error = Dos().OpenRead(dosPath, fd); error != kDosOk) return error;
  try {
    TextReader file(fd, dosPath);
    load(SourceOf(file), list);
    file.Close();
  } catch (const RunTimeError& failure) {
    return failure.code;
  }
  return kDosOk;
}

bool LoadOne(const std::optional<DataFileChoice>& file, const CountedString& kind, Loader load, WordList& list,
             std::string& problem) {
  if (!file) return true;
  int error = file->dosPath ? kDosOk : CheckHostPath(file->path);
  if (error == kDosOk) error = LoadDataFile(CountedString(file->path), load, list);
  if (error == kDosOk) return true;
  problem = LoadProblem(*file, kind, error);
  return false;
}

// Whether the current directory may hold kolvex.cfg: an entry of that name in any case, the
// only host names the DOS view gives that 8.3 name (an alias always holds a "~"). Most
// directories hold none, and asking the host spares the DOS view, which names every
// directory above the current one on its first use: a cost an editor would pay at every save.
bool MayHoldConfigFile() {
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return true;  // the DOS view tells what is wrong
  bool found = false;
  while (const dirent* entry = ::readdir(directory)) {
    if (::strcasecmp(entry->d_name, "kolvex.cfg") == 0) {
      found = true;
      break;
    }
  }
  ::closedir(directory);
  return found;
}

}  // namespace

ConfigFile ReadConfigFile() {
  ConfigFile config;
  if (!MayHoldConfigFile()) return config;
  CountedString path = Dos().CurrentDirectory();
  if (path.Last() != '\\') path.Append('\\');
  path.Append(CountedString("kolvex.cfg"));
  int fd = -1;
  if (Dos().OpenRead(path, fd) != kDosOk) return config;
  try {
    TextReader file(fd, path);
    config.wordsPath = CountedString(file.NextLine());
    config.separatorsPath = CountedString(file.NextLine());
    file.Close();
    config.found = true;
  } catch (const RunTimeError&) {
    config = {};  // an unreadable configuration file is as good as none
  }
  return config;
}

bool LooksLikeDosPath(std::string_view path) {
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return driveLetter || path.find('\\') != std::string_view::npos;
}

modern::ModernLists ModernListsOf(const WordList& words, const WordList& separators) {
  modern::ModernLists lists;
  for (const CountedString& entry : words.Entries()) lists.words.push_back(entry.Str());
  for (const CountedString& entry : separators.Entries()) lists.separators.push_back(entry.Str());
  return lists;
}

bool LoadDataLists(const SourceSettings& settings, DataLists& lists, std::string& problem) {
  const bool loaded =
      LoadOne(settings.words.value, kWordsFileText, LoadWordsFile, lists.words, problem) &&
      LoadOne(settings.separators.value, kSeparatorsFileText, LoadSeparatorsFile, lists.separators, problem);
  // Only a modern group reads them; a classic run would only pay for their index.
  if (loaded && settings.dialect.value == Dialect::Modern) {
    lists.modern = std::make_shared<const modern::PreparedLists>(ModernListsOf(lists.words, lists.separators));
  }
  return loaded;
}

}  // namespace kolvex
