// The DOS view of the host's file system: drive C: over a host directory (the root "/"
// unless a test maps it elsewhere), "\" and "/" as separators, names found exactly, then
// without regard to ASCII case, then by their 8.3 alias; the directory search with 8.3 names
// and attribute bytes; the current directory in DOS form.
//
// Paths in and out are DOS paths in CountedStrings; every operation answers with a DOS
// error number (kDosOk, kFileNotFound, ...) instead of failing.
#pragma once

#include <cstdint>
#include <string>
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
  DosFileSystem();

  // Maps C: to a host directory (tests); the current directory becomes C:\.
  void MapDriveC(const std::string& hostDirectory);
  const std::string& DriveCRoot() const { return root_; }

  // "C:\" followed by the components in capitals (aliases where needed).
  CountedString CurrentDirectory() const;
  // Makes a DOS directory path current; another drive letter fails (kInvalidDrive).
  int ChangeDirectory(const CountedString& path);

  // The host path of an existing file or directory.
  int Resolve(const CountedString& path, std::string& hostPath) const;
  // The host path for a file to be created: its directory must exist; an existing file is
  // found as Resolve finds it, a new one gets the last component as given.
  int ResolveForCreate(const CountedString& path, std::string& hostPath) const;
  // The path completed against the current directory, in capitals: what DOS would call the
  // file's full name ("test.pas" in C:\WORK gives C:\WORK\TEST.PAS).
  CountedString FullPath(const CountedString& path) const;

  // Every entry of a directory ("*.*" over all kinds): "." and ".." first where they exist,
  // then the host's entries sorted by host name.
  int FindEntries(const CountedString& directory, std::vector<DirectoryEntry>& entries) const;

  // File operations. On success fd is an open host descriptor that the caller owns.
  int OpenRead(const CountedString& path, int& fd) const;
  int OpenReadWrite(const CountedString& path, int& fd) const;
  int OpenWriteNoTruncate(const CountedString& path, int& fd) const;
  int Create(const CountedString& path, int& fd) const;  // creates or truncates
  int Delete(const CountedString& path) const;
  // Never replaces: fails when the target exists.
  int Rename(const CountedString& from, const CountedString& to) const;

 private:
  std::string root_;
  std::vector<std::string> current_;  // host names of the current directory's components
};

// The one file system of the program.
DosFileSystem& Dos();

// The DOS error number for a host errno.
int DosErrorFromErrno(int error);

}  // namespace kolvex
