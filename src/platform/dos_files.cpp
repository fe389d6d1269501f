// The DOS view of the host's file system: DOS paths resolved to host paths component by
// component, the 8.3 names of a directory, the directory search and the file operations,
// each answering with a DOS error number.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_faults.h"

namespace kolvex {

namespace {

// ---- Names -------------------------------------------------------------------------------

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr char Upper(char c) { return static_cast<char>(UpperCaseChar(static_cast<uint8_t>(c))); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The characters DOS takes in a name. Bytes above 0x7E are left out too: a host name holds
// them as UTF-8, which the Kamenický screen would show as other letters.
constexpr bool IsShortNameChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c <= 0x20 || c >= 0x7F) return false;
  for (char forbidden : std::string_view("\"*+,./:;<=>?[\\]|")) {
    if (ch == forbidden) return false;
  }
  return true;
}

// The characters an alias is made of: those that DOS takes in a name and that the file
// prompt's path field also accepts (letters, digits, "-" and "_"). A path shown with an
// alias can then always be typed and edited in that field; DOS's own "~" and the other
// punctuation of long names (blanks, brackets, "!", "#", ...) cannot be.
constexpr bool IsAliasChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
}

// The character that joins an alias's stem and its number.
constexpr char kAliasMark = '_';

std::string AliasCharsInCapitals(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (IsAliasChar(c)) result += Upper(c);
  }
  return result;
}

// The parts an alias is made of: the alias characters of the base (leading full stops
// dropped, up to six) and of the last extension (up to three).
struct AliasParts {
  std::string base;
  std::string extension;
};

AliasParts SplitForAlias(std::string_view name) {
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  const size_t dot = name.rfind('.');
  AliasParts parts;
  parts.base = AliasCharsInCapitals(name.substr(0, dot)).substr(0, 6);
  if (dot != std::string_view::npos) parts.extension = AliasCharsInCapitals(name.substr(dot + 1)).substr(0, 3);
  return parts;
}

std::string AliasWithNumber(const AliasParts& parts, uint32_t number) {
  const std::string tail = std::string(1, kAliasMark) + std::to_string(number);
  const size_t baseLength = tail.size() >= 8 ? 0 : std::min<size_t>(parts.base.size(), 8 - tail.size());
  std::string alias = parts.base.substr(0, baseLength) + tail;
  if (!parts.extension.empty()) alias += "." + parts.extension;
  return alias;
}

// ---- Host directories ---------------------------------------------------------------------

struct HostEntry {
  std::string hostName;
  std::string dosName;
};

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat info;
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& hostPath) {
  struct stat info;
  return ::lstat(hostPath.c_str(), &info) == 0;
}

// An alias, once given, keeps naming the same file for the rest of the run, as the aliases
// that DOS keeps on the disk do: a path shown or returned with an alias (the current
// directory, a name picked in the file prompt) must still name that file when it is used
// later, whatever was created or deleted in its directory meanwhile. Without this memory
// the numbering would follow the directory's present contents, and a new name sorting
// before an old one could hand the old one's alias to another file.
struct AliasMemory {
  std::mutex mutex;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> byDirectory;
};

AliasMemory& Aliases() {
  static AliasMemory memory;
  return memory;
}

std::vector<std::string> RememberedShortNames(const std::string& hostDirectory, const std::vector<std::string>& sortedNames) {
  AliasMemory& memory = Aliases();
  const std::lock_guard<std::mutex> lock(memory.mutex);
  std::unordered_map<std::string, std::string>& remembered = memory.byDirectory[hostDirectory];
  std::vector<std::string> dosNames = ShortNames(sortedNames, remembered);
  remembered.clear();
  for (size_t i = 0; i < sortedNames.size(); ++i) {
    if (!IsValidShortName(sortedNames[i])) remembered[sortedNames[i]] = dosNames[i];
  }
  return dosNames;
}

// The host entries of a directory (without "." and "..") sorted byte-wise, with their 8.3
// names; 0 or the errno of the failure.
int ReadNameTable(const std::string& hostDirectory, std::vector<HostEntry>& table) {
  table.clear();
  DIR* dir = ::opendir(hostDirectory.c_str());
  if (dir == nullptr) return errno;
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return error;
  std::sort(names.begin(), names.end());
  const std::vector<std::string> dosNames = RememberedShortNames(hostDirectory, names);
  table.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) table.push_back({std::move(names[i]), dosNames[i]});
  return 0;
}

// The entry a DOS component names: its exact host name, else the first host name equal to
// it without regard to case, else the entry whose 8.3 name it is.
const HostEntry* MatchInTable(const std::vector<HostEntry>& table, std::string_view component) {
  for (const HostEntry& entry : table) {
    if (entry.hostName == component) return &entry;
  }
  for (const HostEntry& entry : table) {
    if (EqualIgnoringCase(entry.hostName, component)) return &entry;
  }
  const std::string wanted = UpperCase(component);
  for (const HostEntry& entry : table) {
    if (entry.dosName == wanted) return &entry;
  }
  return nullptr;
}

// The host name of a component in a directory; the exact name is tried first without
// reading the directory.
bool FindHostName(const std::string& hostDirectory, const std::string& component, std::string& hostName) {
  if (Exists(Join(hostDirectory, component))) {
    hostName = component;
    return true;
  }
  std::vector<HostEntry> table;
  if (ReadNameTable(hostDirectory, table) != 0) return false;
  const HostEntry* entry = MatchInTable(table, component);
  if (entry == nullptr) return false;
  hostName = entry->hostName;
  return true;
}

// ---- DOS paths ----------------------------------------------------------------------------

// A DOS path taken apart: whether it starts at C:\, its components (empty ones dropped),
// and whether its last component is a name rather than the directory it stands in.
struct DosPath {
  int error = kDosOk;
  bool absolute = false;
  std::vector<std::string> components;
  bool endsInName = false;
};

DosPath ParseDosPath(std::string_view text) {
  DosPath path;
  if (text.size() >= 2 && text[1] == ':') {
    if (Upper(text[0]) != 'C') path.error = kInvalidDrive;
    text.remove_prefix(2);
  }
  path.absolute = !text.empty() && IsSeparator(text.front());
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > start) path.components.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  path.endsInName = !path.components.empty() && !IsSeparator(text.back()) && path.components.back() != "." &&
                    path.components.back() != "..";
  return path;
}

// The DOS number for a failed host call on a path: a missing entry is a missing file when
// its directory exists, a missing path otherwise.
int ErrorForPath(int error, const std::string& hostPath) {
  if (error != ENOENT) return DosErrorFromErrno(error);
  const size_t slash = hostPath.rfind('/');
  const std::string directory = slash == 0 ? "/" : hostPath.substr(0, slash);
  return slash != std::string::npos && IsDirectory(directory) ? kFileNotFound : kPathNotFound;
}

// Opened without waiting: a FIFO would block the open until another process opens its other
// end. The descriptor then blocks as usual, since the text files read and write it so.
int OpenHost(const std::string& hostPath, int flags, int& fd) {
  do {
    fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrorForPath(errno, hostPath);
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    fd = -1;
    return DosErrorFromErrno(error);
  }
  return kDosOk;
}

// Renames without ever replacing: the kernel's no-replace rename, or where the file system
// lacks it a hard link to the new name and the old name removed.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return kDosOk;
  if (errno != EINVAL && errno != ENOSYS) return ErrorForPath(errno, to);
  if (IsDirectory(from)) return kFileAccessDenied;
  if (::link(from.c_str(), to.c_str()) != 0) return ErrorForPath(errno, to);
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return DosErrorFromErrno(error);
  }
  return kDosOk;
}

bool Faulted(FileOperation operation, int& result) {
  int hostError = 0;
  if (!InjectFileFault(operation, hostError)) return false;
  result = DosErrorFromErrno(hostError);
  return true;
}

}  // namespace

// ---- Names of a directory -------------------------------------------------------------------

bool IsValidShortName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot != name.rfind('.')) return false;
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsShortNameChar) &&
         std::all_of(extension.begin(), extension.end(), IsShortNameChar);
}

std::vector<std::string> ShortNames(const std::vector<std::string>& sortedHostNames,
                                    const std::unordered_map<std::string, std::string>& remembered) {
  std::vector<std::string> result(sortedHostNames.size());
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < sortedHostNames.size(); ++i) {
    if (!IsValidShortName(sortedHostNames[i])) continue;
    std::string name = UpperCase(sortedHostNames[i]);
    if (taken.insert(name).second) result[i] = std::move(name);
  }
  for (size_t i = 0; i < sortedHostNames.size(); ++i) {
    if (!result[i].empty()) continue;
    const auto alias = remembered.find(sortedHostNames[i]);
    if (alias != remembered.end() && taken.insert(alias->second).second) result[i] = alias->second;
  }
  // The next number to try for each alias stem, so that a directory of many similar long
  // names is not searched from number 1 for every one of them.
  std::unordered_map<std::string, uint32_t> nextNumber;
  for (size_t i = 0; i < sortedHostNames.size(); ++i) {
    if (!result[i].empty()) continue;
    const AliasParts parts = SplitForAlias(sortedHostNames[i]);
    uint32_t& number = nextNumber[parts.base + "." + parts.extension];
    std::string alias;
    do {
      alias = AliasWithNumber(parts, ++number);
    } while (!taken.insert(alias).second);
    result[i] = std::move(alias);
  }
  return result;
}

int DosErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kFileNotOpen;
    case ENOMEM:
      return kHeapOverflow;
    case EIO:
      return kDiskReadError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    default:  // EACCES, EPERM, EISDIR, EEXIST, EROFS, ETXTBSY, EBUSY and the rest
      return kFileAccessDenied;
  }
}

// ---- The file system ------------------------------------------------------------------------

DosFileSystem::DosFileSystem() : root_("/") {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr || buffer[0] != '/') return;
  const std::string_view cwd = buffer;
  for (size_t start = 1; start < cwd.size();) {
    const size_t end = std::min(cwd.find('/', start), cwd.size());
    if (end > start) current_.emplace_back(cwd.substr(start, end - start));
    start = end + 1;
  }
}

void DosFileSystem::MapDriveC(const std::string& hostDirectory) {
  root_ = hostDirectory;
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (root_.empty()) root_ = "/";
  current_.clear();
  // A drive mapped anew starts with no aliases given.
  const std::lock_guard<std::mutex> lock(Aliases().mutex);
  Aliases().byDirectory.clear();
}

std::string DosFileSystem::HostPath(const std::vector<std::string>& components) const {
  std::string path = root_;
  for (const std::string& component : components) path = Join(path, component);
  return path;
}

// Resolves a DOS path to host components, from C:\ or the current directory. With
// lastMayBeNew, a last name that is not found is taken as it is given.
int DosFileSystem::Walk(std::string_view text, bool lastMayBeNew, std::vector<std::string>& components) const {
  const DosPath path = ParseDosPath(text);
  if (path.error != kDosOk) return path.error;
  components = path.absolute ? std::vector<std::string>() : current_;
  for (size_t i = 0; i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    const bool last = i + 1 == path.components.size();
    if (component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    // A NUL would end the name early on the host and reach another file.
    if (component.find('\0') != std::string::npos) return kPathNotFound;
    const std::string directory = HostPath(components);
    std::string hostName;
    if (FindHostName(directory, component, hostName)) {
      if (!last && !IsDirectory(Join(directory, hostName))) return kPathNotFound;
      components.push_back(hostName);
      continue;
    }
    // A missing name with a separator after it names a directory that is not there.
    if (!last || !path.endsInName || !IsDirectory(directory)) return kPathNotFound;
    if (!lastMayBeNew) return kFileNotFound;
    components.push_back(component);
  }
  return kDosOk;
}

CountedString DosFileSystem::CurrentDirectory() const {
  std::string text = "C:\\";
  std::vector<std::string> walked;
  std::vector<HostEntry> table;
  for (const std::string& component : current_) {
    const HostEntry* entry = ReadNameTable(HostPath(walked), table) == 0 ? MatchInTable(table, component) : nullptr;
    if (walked.size() > 0) text += '\\';
    text += entry != nullptr ? entry->dosName : UpperCase(component);
    walked.push_back(component);
  }
  return CountedString(text);
}

int DosFileSystem::ChangeDirectory(const CountedString& path) {
  int result = kDosOk;
  if (Faulted(FileOperation::kChangeDirectory, result)) return result;
  std::vector<std::string> components;
  result = Walk(path.View(), false, components);
  if (result == kFileNotFound) return kPathNotFound;
  if (result != kDosOk) return result;
  // The host's own change of directory needs the permission to search it; without it
  // every name in it would fail to open and its listing stay empty.
  const std::string hostDirectory = HostPath(components);
  if (!IsDirectory(hostDirectory)) return kPathNotFound;
  if (::faccessat(AT_FDCWD, hostDirectory.c_str(), X_OK, AT_EACCESS) != 0) return kFileAccessDenied;
  current_ = std::move(components);
  return kDosOk;
}

int DosFileSystem::Resolve(const CountedString& path, std::string& hostPath) const {
  std::vector<std::string> components;
  const int result = Walk(path.View(), false, components);
  if (result == kDosOk) hostPath = HostPath(components);
  return result;
}

int DosFileSystem::ResolveForCreate(const CountedString& path, std::string& hostPath) const {
  std::vector<std::string> components;
  const int result = Walk(path.View(), true, components);
  if (result == kDosOk) hostPath = HostPath(components);
  return result;
}

CountedString DosFileSystem::FullPath(const CountedString& text) const {
  const DosPath path = ParseDosPath(text.View());
  // Each component by its 8.3 name while the host has it, in capitals as typed after that.
  struct Step {
    std::string dosName;
    std::string hostName;  // empty once a component is not found
  };
  std::vector<Step> steps;
  if (!path.absolute && path.error == kDosOk) {
    std::vector<std::string> walked;
    std::vector<HostEntry> table;
    for (const std::string& component : current_) {
      const HostEntry* entry = ReadNameTable(HostPath(walked), table) == 0 ? MatchInTable(table, component) : nullptr;
      steps.push_back({entry != nullptr ? entry->dosName : UpperCase(component), component});
      walked.push_back(component);
    }
  }
  std::vector<HostEntry> table;
  for (const std::string& component : path.components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    const HostEntry* entry = nullptr;
    if (path.error == kDosOk && (steps.empty() || !steps.back().hostName.empty())) {
      std::vector<std::string> walked;
      for (const Step& step : steps) walked.push_back(step.hostName);
      if (ReadNameTable(HostPath(walked), table) == 0) entry = MatchInTable(table, component);
    }
    if (entry != nullptr) {
      steps.push_back({entry->dosName, entry->hostName});
    } else {
      steps.push_back({UpperCase(component), ""});
    }
  }
  std::string full = path.error == kDosOk || text.Length() == 0 ? std::string("C:") : UpperCase(text.View().substr(0, 2));
  for (const Step& step : steps) full += "\\" + step.dosName;
  if (steps.empty()) full += "\\";
  return CountedString(full);
}

int DosFileSystem::FindEntries(const CountedString& directory, std::vector<DirectoryEntry>& entries) const {
  entries.clear();
  int result = kDosOk;
  if (Faulted(FileOperation::kFindEntries, result)) return result;
  std::vector<std::string> components;
  result = Walk(directory.View(), false, components);
  if (result == kFileNotFound) return kPathNotFound;
  if (result != kDosOk) return result;
  const std::string hostDirectory = HostPath(components);
  if (!IsDirectory(hostDirectory)) return kPathNotFound;
  if (!components.empty()) {
    entries.push_back({CountedString("."), kAttrDirectory, "."});
    entries.push_back({CountedString(".."), kAttrDirectory, ".."});
  }
  std::vector<HostEntry> table;
  if (const int error = ReadNameTable(hostDirectory, table); error != 0) return DosErrorFromErrno(error);
  entries.reserve(entries.size() + table.size());
  for (HostEntry& entry : table) {
    const std::string hostPath = Join(hostDirectory, entry.hostName);
    uint8_t attribute = kAttrArchive;
    if (IsDirectory(hostPath)) {
      attribute = kAttrDirectory;
    } else if (::access(hostPath.c_str(), W_OK) != 0) {
      attribute |= kAttrReadOnly;
    }
    entries.push_back({CountedString(entry.dosName), attribute, std::move(entry.hostName)});
  }
  return kDosOk;
}

int DosFileSystem::OpenExisting(const CountedString& path, int flags, bool regularOnly, int& fd) const {
  fd = -1;
  if (path.Empty()) return kFileNotFound;
  std::string hostPath;
  if (const int result = Resolve(path, hostPath); result != kDosOk) return result;
  if (const int result = OpenHost(hostPath, flags, fd); result != kDosOk) return result;
  // Reading a directory opens on the host; a DOS program is refused. A file to be read
  // (a source, a backup, a data file) must be a regular one: a device such as /dev/zero
  // or a FIFO would give bytes without end or wait for a writer that never comes.
  struct stat info;
  if (::fstat(fd, &info) == 0 && (S_ISDIR(info.st_mode) || (regularOnly && !S_ISREG(info.st_mode)))) {
    ::close(fd);
    fd = -1;
    return kFileAccessDenied;
  }
  return kDosOk;
}

int DosFileSystem::OpenRead(const CountedString& path, int& fd) const {
  int result = kDosOk;
  if (Faulted(FileOperation::kOpenRead, result)) return result;
  return OpenExisting(path, O_RDONLY, true, fd);
}

int DosFileSystem::OpenReadWrite(const CountedString& path, int& fd) const {
  int result = kDosOk;
  if (Faulted(FileOperation::kOpenReadWrite, result)) return result;
  return OpenExisting(path, O_RDWR, true, fd);
}

int DosFileSystem::OpenWriteNoTruncate(const CountedString& path, int& fd) const {
  int result = kDosOk;
  if (Faulted(FileOperation::kOpenWrite, result)) return result;
  return OpenExisting(path, O_WRONLY, false, fd);
}

int DosFileSystem::Create(const CountedString& path, int& fd) const {
  fd = -1;
  int result = kDosOk;
  if (Faulted(FileOperation::kCreate, result)) return result;
  if (path.Empty()) return kFileNotFound;
  std::string hostPath;
  if (result = ResolveForCreate(path, hostPath); result != kDosOk) return result;
  return OpenHost(hostPath, O_WRONLY | O_CREAT | O_TRUNC, fd);
}

int DosFileSystem::Delete(const CountedString& path) const {
  int result = kDosOk;
  if (Faulted(FileOperation::kDelete, result)) return result;
  if (path.Empty()) return kFileNotFound;
  std::string hostPath;
  if (result = Resolve(path, hostPath); result != kDosOk) return result;
  if (IsDirectory(hostPath)) return kFileAccessDenied;
  return ::unlink(hostPath.c_str()) == 0 ? kDosOk : ErrorForPath(errno, hostPath);
}

int DosFileSystem::Rename(const CountedString& from, const CountedString& to) const {
  int result = kDosOk;
  if (Faulted(FileOperation::kRename, result)) return result;
  if (from.Empty() || to.Empty()) return kFileNotFound;
  std::string hostFrom, hostTo;
  if (result = Resolve(from, hostFrom); result != kDosOk) return result;
  if (result = ResolveForCreate(to, hostTo); result != kDosOk) return result;
  // A DOS name is the file itself. Renamed, a symbolic link would take its name along and
  // leave the file under the name it leads to, which the caller may be about to create
  // anew: the file it finally leads to gets the new name instead.
  struct stat info;
  if (::lstat(hostFrom.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char target[PATH_MAX];
    if (::realpath(hostFrom.c_str(), target) == nullptr) return ErrorForPath(errno, hostFrom);
    hostFrom = target;
  }
  // An existing target (also the file itself, or one spelled in another case) is never
  // replaced, whatever the file system's rename would do with it.
  if (Exists(hostTo)) return kFileAccessDenied;
  return RenameNoReplace(hostFrom, hostTo);
}

DosFileSystem& Dos() {
  static DosFileSystem fileSystem;
  return fileSystem;
}

// The scan also stops at "/", which separates directories in this file view as "\" does:
// a full stop in a directory name must never become the start of the extension.
CountedString BackupPath(const CountedString& inputPath) {
  for (int i = inputPath.Length(); i >= 1; --i) {
    const uint8_t c = inputPath.At(i);
    if (c == '.') return CopyRange(inputPath, 1, static_cast<uint8_t>(i)) + CountedString("bak");
    if (c == '\\' || c == '/') break;
  }
  return inputPath + CountedString(".bak");
}

}  // namespace kolvex
