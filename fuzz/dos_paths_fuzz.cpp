// Fuzz target: the DOS view's path resolution and 8.3 names, on a small tree made once
// (names that differ only in case, long names, a name that looks like another's alias,
// blanks, UTF-8, a symbolic link to its own directory, a dangling one) and on fresh
// directories of names taken from the input.
//
// Checks: a path that resolves stays inside drive C:, and its full path (8.3 names, in
// capitals) resolves to the same host file; a directory made current is reported as its
// full path and is where "." leads; the directory search gives every entry a valid 8.3 name
// that no other entry of the directory has and that leads back to that entry; the 8.3 names
// of any set of host names are valid, distinct and keep a valid name as it stands.
//
// Input layout (fuzz/corpus/dos_paths_fuzz holds seeds in it): byte 1 picks the check
// (mod 3) and the current directory (byte / 3, mod 4); the rest is a DOS path (checks 0) or
// host names separated by NUL bytes (checks 1 and 2).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "dos_paths_fuzz: %s: \"%.*s\"\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void Check(bool holds, const char* what, std::string_view detail) {
  if (!holds) Fail(what, detail);
}

// ---- The tree ----------------------------------------------------------------------------

const char* const kTreeFiles[] = {
    "WORK/Test.PAS",         "WORK/test.pas",          "WORK/TEST.PAS",       "WORK/TEST_1.PAS",
    "WORK/LongFileName.pas", "WORK/longfilename2.pas", "WORK/a.b.pas",        "WORK/.hidden",
    "WORK/with space.pas",   "WORK/\xC3\xBAloha.pas",  "WORK/readme",         "WORK/x.toolong",
    "Program Files/Sub Dir/data.txt", "deep/a/b/c/d.txt", "MY.DIR/readme",
};

const char* const kCurrentDirectories[] = {"C:\\", "C:\\WORK", "C:\\PROGRA_1\\SUBDIR_1", "C:\\deep\\a\\B"};

struct Tree {
  std::string root;
  DosFileSystem dos;
};

Tree& TheTree() {
  static Tree* tree = [] {
    auto* t = new Tree;
    char pattern[] = "/tmp/kolvex-fuzz-dos-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("mkdtemp failed", pattern);
    t->root = pattern;
    for (const char* file : kTreeFiles) {
      const fs::path path = fs::path(t->root) / file;
      fs::create_directories(path.parent_path());
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) Fail("cannot create a file of the tree", file);
      ::close(fd);
    }
    fs::create_symlink(".", fs::path(t->root) / "loop");
    fs::create_symlink("nowhere", fs::path(t->root) / "WORK/dangling");
    fs::create_directories(fs::path(t->root) / "scratch");
    t->dos.MapDriveC(t->root);
    return t;
  }();
  return *tree;
}

bool InsideDrive(const std::string& hostPath, const std::string& root) {
  return hostPath == root || (hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0 &&
                              hostPath[root.size()] == '/');
}

// ---- Checks on one DOS path --------------------------------------------------------------

void CheckResolve(DosFileSystem& dos, const std::string& root, const CountedString& path) {
  std::string host;
  if (dos.Resolve(path, host) != kDosOk) return;
  Check(InsideDrive(host, root), "a path resolved outside drive C:", path.View());
  const CountedString full = dos.FullPath(path);
  Check(full.View().substr(0, 3) == "C:\\", "a full path does not start at C:\\", full.View());
  std::string again;
  Check(dos.Resolve(full, again) == kDosOk, "the full path of a file does not resolve", full.View());
  Check(again == host, "the full path of a file resolves to another file", full.View());
}

// The view's own current directory changes; before is the one current before the change.
void CheckChangeDirectory(DosFileSystem& dos, const CountedString& path, const CountedString& before) {
  const DosFileSystem unchanged = dos;
  if (dos.ChangeDirectory(path) != kDosOk) return;
  const CountedString current = dos.CurrentDirectory();
  Check(unchanged.FullPath(path) == current, "the current directory is not the full path of the one entered",
        current.View());
  std::string here, entered;
  Check(dos.Resolve(CountedString("."), here) == kDosOk, "\".\" does not resolve in the current directory",
        current.View());
  Check(unchanged.Resolve(path, entered) == kDosOk && entered == here, "\".\" is not the directory entered",
        path.View());
  Check(dos.ChangeDirectory(before) == kDosOk, "the directory current before cannot be entered again",
        before.View());
}

// A name in a directory given as the directory search takes it: "" and "C:" are the current
// directory, a trailing separator already stands before the name.
CountedString InDirectory(const CountedString& directory, const CountedString& name) {
  const uint8_t last = directory.Last();
  const bool bare = directory.Empty() || last == '\\' || last == '/' || (directory.Length() == 2 && last == ':');
  return bare ? directory + name : directory + CountedString("\\") + name;
}

// Every entry of a directory: a valid 8.3 name of its own that leads back to it.
void CheckDirectorySearch(DosFileSystem& dos, const CountedString& directory) {
  std::vector<DirectoryEntry> entries;
  if (dos.FindEntries(directory, entries) != kDosOk) return;
  std::string hostDirectory;
  Check(dos.Resolve(directory, hostDirectory) == kDosOk, "a directory that was searched does not resolve",
        directory.View());
  std::set<std::string> names;
  for (const DirectoryEntry& entry : entries) {
    const std::string name = entry.name.Str();
    Check(names.insert(name).second, "two entries of a directory have one 8.3 name", name);
    if (name == "." || name == "..") continue;
    Check(IsValidShortName(name), "an entry's name is no valid 8.3 name", name);
    Check(std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
          "an 8.3 name is not in capitals", name);
    const CountedString path = InDirectory(directory, entry.name);
    if (path.Full()) continue;  // the path would be cut, naming something else
    std::string host;
    Check(dos.Resolve(path, host) == kDosOk, "an entry's 8.3 name does not resolve", path.View());
    Check(fs::path(host).filename() == entry.hostName, "an entry's 8.3 name leads to another entry", path.View());
  }
}

// ---- The 8.3 names of any names ------------------------------------------------------------

std::vector<std::string> SplitNames(std::string_view data) {
  std::vector<std::string> names;
  while (!data.empty()) {
    const size_t end = data.find('\0');
    names.emplace_back(data.substr(0, end));
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  }
  return names;
}

void CheckShortNames(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  const std::vector<std::string> shortNames = ShortNames(names);
  Check(shortNames.size() == names.size(), "not one 8.3 name per host name", "");
  std::set<std::string> taken;
  std::set<std::string> validTaken;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = shortNames[i];
    Check(IsValidShortName(name), "an 8.3 name is not valid", name);
    Check(taken.insert(name).second, "two host names got one 8.3 name", name);
    if (IsValidShortName(names[i])) {
      std::string capitals = names[i];
      for (char& c : capitals) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      // A valid name keeps itself unless an earlier valid name took it in capitals.
      if (validTaken.insert(capitals).second) {
        Check(name == capitals, "a valid 8.3 name was not kept", names[i]);
        continue;
      }
    }
    // An alias can be typed into the file prompt's path field.
    Check(std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
          }),
          "an alias holds a character the path field cannot take", name);
  }
}

// Host names that a directory can hold, made as files in a fresh directory and searched.
void CheckFreshDirectory(Tree& tree, const std::vector<std::string>& candidates) {
  std::string directory = tree.root + "/scratch/d-XXXXXX";
  if (::mkdtemp(directory.data()) == nullptr) Fail("mkdtemp failed", directory);
  int made = 0;
  for (const std::string& name : candidates) {
    if (made == 12) break;
    if (name.empty() || name == "." || name == ".." || name.size() > 255) continue;
    if (name.find('/') != std::string::npos) continue;
    const int fd = ::open((directory + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) {
      ::close(fd);
      ++made;
    }
  }
  const CountedString dosDirectory = CountedString("C:\\scratch\\") + CountedString(fs::path(directory).filename().string());
  CheckDirectorySearch(tree.dos, dosDirectory);
  for (const std::string& name : candidates) {
    const CountedString path = dosDirectory + CountedString("\\") + CountedString(name);
    if (!path.Full()) CheckResolve(tree.dos, tree.root, path);
  }
  fs::remove_all(directory);
}

}  // namespace
}  // namespace kolvex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvex;
  if (size < 1) return 0;
  Tree& tree = TheTree();
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const CountedString current(kCurrentDirectories[(data[0] / 3) % 4]);
  if (tree.dos.ChangeDirectory(current) != kDosOk) Fail("a current directory of the tree cannot be entered", current.View());
  switch (data[0] % 3) {
    case 0: {
      const CountedString path(rest);
      CheckResolve(tree.dos, tree.root, path);
      CheckDirectorySearch(tree.dos, path);
      CheckChangeDirectory(tree.dos, path, current);
      break;
    }
    case 1:
      CheckShortNames(SplitNames(rest));
      break;
    case 2:
      CheckFreshDirectory(tree, SplitNames(rest));
      break;
  }
  return 0;
}
