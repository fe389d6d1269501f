// The DOS view of the host's file system: drive C: over a host directory (the root "/"
// unless a test maps it elsewhere), "\" and "/" as separators, names found exactly, then
// without regard to ASCII case, then by their 8.3 alias; the directory search with 8.3 names
// and attribute bytes; the current directory in DOS form; the backup name of a file.
//
// Paths in and out are DOS paths in CountedStrings; every operation answers with a DOS
// error number (kDosOk, kFileNotFound, ...) instead of failing.
//
// Path rules: "C:" (either case) in front is the only drive; another letter gives
// kInvalidDrive. A path that starts with a separator is absolute on C:, any other (also
// "C:name") is relative to the current directory. Empty components are skipped, "." stays,
// ".." goes up (never above C:\). A missing directory on the way gives kPathNotFound, a
// missing last component kFileNotFound. The current directory is the view's own: the host
// process never changes its working directory.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/exit.h"
#include "util/counted_string.h"

namespace kolvex {

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

struct DirectoryEntry {
  CountedString name;  // the 8.3 name (or alias) in capitals; "." and ".." as they are
  uint8_t attribute = 0;
  std::string hostName;  // the name on the host, for the layers that need the real file
};

class DosFileSystem {
 public:
  // C: over "/", with the host's working directory as the current directory.
  DosFileSystem();

  // Maps C: to a host directory (tests); the current directory becomes C:\.
  void MapDriveC(const std::string& hostDirectory);
  const std::string& DriveCRoot() const { return root_; }

  // "C:\" followed by the components in capitals (aliases where needed).
  CountedString CurrentDirectory() const;
  // Makes a DOS directory path current; another drive letter fails (kInvalidDrive), a path
  // that names no directory kPathNotFound, a directory the user may not search
  // kFileAccessDenied. "C:" alone keeps the current directory.
  int ChangeDirectory(const CountedString& path);

  // The host path of an existing file or directory.
  int Resolve(const CountedString& path, std::string& hostPath) const;
  // The host path for a file to be created: its directory must exist; an existing file is
  // found as Resolve finds it, a new one gets the last component as given.
  int ResolveForCreate(const CountedString& path, std::string& hostPath) const;
  // The path completed against the current directory, in capitals: what DOS would call the
  // file's full name ("test.pas" in C:\WORK gives C:\WORK\TEST.PAS). Components that exist
  // are given by their 8.3 names, so two spellings of one file give the same full path.
  CountedString FullPath(const CountedString& path) const;

  // Every entry of a directory ("*.*" over all kinds): "." and ".." first where they exist,
  // then the host's entries sorted by host name. A directory that exists but cannot be
  // read gives its error with "." and ".." alone in the entries.
  int FindEntries(const CountedString& directory, std::vector<DirectoryEntry>& entries) const;

  // File operations. On success fd is an open host descriptor that the caller owns. Opening
  // a directory as a file fails with kFileAccessDenied, and so does opening anything but a
  // regular file for reading (a device or a FIFO); no open waits for the other end of a
  // FIFO. An empty path names no file.
  int OpenRead(const CountedString& path, int& fd) const;
  int OpenReadWrite(const CountedString& path, int& fd) const;
  int OpenWriteNoTruncate(const CountedString& path, int& fd) const;  // existing files only
  int Create(const CountedString& path, int& fd) const;  // creates or truncates
  int Delete(const CountedString& path) const;
  // Never replaces: fails with kFileAccessDenied when the target exists (in any case of its
  // name), and then both files are as they were. A symbolic link as from renames the file
  // it finally leads to (the link is left as it is).
  int Rename(const CountedString& from, const CountedString& to) const;

 private:
  int Walk(std::string_view path, bool lastMayBeNew, std::vector<std::string>& components) const;
  std::string HostPath(const std::vector<std::string>& components) const;
  int OpenExisting(const CountedString& path, int flags, bool regularOnly, int& fd) const;

  std::string root_;
  std::vector<std::string> current_;  // host names of the current directory's components
};

// The one file system of the program.
DosFileSystem& Dos();

// The DOS error number for a host errno.
int DosErrorFromErrno(int error);

// Whether a host name is a valid 8.3 name as it stands: a base of 1 to 8 and an optional
// extension of 1 to 3 characters that DOS allows in names (printable ASCII without blanks
// and "*+,./:;<=>?[\]|"), at most one full stop, none in front.
bool IsValidShortName(std::string_view hostName);
// The 8.3 names of one directory's entries, given its host names sorted byte-wise: a valid
// 8.3 name in capitals, where no earlier entry took it; every other name an alias (up to six
// of its letters, digits, "-" and "_" in capitals, "_" and a number, "." and the first three
// such characters of its last extension: PROJEC_1, VERYLO_1.PAS), numbered in the order of
// the names, never taken twice and never equal to a valid name of the directory. An alias
// holds only characters that the file prompt's path field accepts, so a path shown with
// aliases can be typed. An alias given earlier (remembered: host name to alias) stays with
// its name while no valid 8.3 name of the directory takes it.
std::vector<std::string> ShortNames(const std::vector<std::string>& sortedHostNames,
                                    const std::unordered_map<std::string, std::string>& remembered = {});

// The name of the backup that both programs make of an input file that their output is to
// replace: the path scanned back from its end to the first "." or "\": a "." is followed by
// "bak" (the extension replaced), a "\" by the path and ".bak".
CountedString BackupPath(const CountedString& inputPath);

}  // namespace kolvex
