// Finding the sources of a run: named files as they are, directories walked by hand (so a
// directory that cannot be read is reported and the walk goes on), symbolic links met in a
// walk not followed (no cycles, nothing outside the tree), every list sorted so that runs
// repeat exactly.
#include "fmt/source_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "fmt/messages.h"

namespace kolvex {

namespace fs = std::filesystem;

namespace {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(LowerCaseChar(static_cast<uint8_t>(c)));
  return lower;
}

// A file reached twice is the same file: the key is its canonical path.
std::string IdentityOf(const std::string& path) {
  if (path == kStandardInput) return path;
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path : canonical.native();
}

// What the host says of a path, through a symbolic link.
struct PathStatus {
  int error = 0;  // the errno of a failed lookup, or 0
  bool symlink = false;
  struct stat info {};
};

PathStatus StatusOf(const std::string& path) {
  PathStatus status;
  if (::lstat(path.c_str(), &status.info) != 0) {
    status.error = errno;
    return status;
  }
  status.symlink = S_ISLNK(status.info.st_mode);
  if (status.symlink && ::stat(path.c_str(), &status.info) != 0) status.error = errno;
  return status;
}

// Calls ask(i) for every i below count, a long list on several threads: each call waits on
// the host, and the lookups of thousands of files are a large part of a short run, made
// before any file can be formatted. Where no thread can be started, this one asks alone.
template <typename Ask>
void AskEach(size_t count, Ask ask) {
  constexpr size_t kPerThread = 256;
  if (count <= kPerThread) {  // an editor's one file: not even the cores are asked
    for (size_t i = 0; i < count; ++i) ask(i);
    return;
  }
  const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                          (count + kPerThread - 1) / kPerThread);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) ask(i);
  };
  std::vector<std::thread> helpers;
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

// A source, the key that tells whether it was reached before, and its size.
struct Found {
  std::string path;
  std::string identity;
  uint64_t size = 0;
};

// The canonical path of a name in a directory whose canonical path is known, when the name
// is no symbolic link (only the host can resolve one): the directory's and the name. So
// thousands of files cost no lookup of each file's path, component by component.
std::string IdentityIn(const std::string& directoryIdentity, const std::string& name) {
  return directoryIdentity.ends_with('/') ? directoryIdentity + name : directoryIdentity + "/" + name;
}

// The keys of files named on the command line (a shell's pattern names thousands), each
// directory among their paths resolved once.
struct NamedIdentities {
  std::unordered_map<std::string, std::string> directories;  // as written -> canonical

  std::string Of(const std::string& path, bool symlink) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (symlink || name.empty() || name == "." || name == "..") return IdentityOf(path);
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    auto known = directories.find(directory);
    if (known == directories.end()) known = directories.emplace(directory, IdentityOf(directory)).first;
    return IdentityIn(known->second, name);
  }
};

// A name in a directory as the paths of the run write it: one slash between them.
std::string PathIn(const std::string& directory, const char* name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// One directory of a walk: its sources and its subdirectories (their paths and keys), each
// list sorted, and the errno of a failure to read it, or 0.
struct Listing {
  std::vector<Found> files;
  std::vector<std::pair<std::string, std::string>> subdirectories;
  int error = 0;
};

// The directory is read entry by entry, each entry's kind taken from the listing where the
// file system gives it, and a file's size asked of the open directory: a system call per
// source, not a path lookup.
Listing ReadDirectory(const std::string& directory, const std::string& identity, const WalkFilter& excluded) {
  Listing listing;
  DIR* entries = ::opendir(directory.c_str());
  if (entries == nullptr) listing.error = errno;
  while (entries != nullptr) {
    errno = 0;
    const dirent* entry = ::readdir(entries);
    if (entry == nullptr) {
      listing.error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat info {};
    unsigned char kind = entry->d_type;
    if (kind == DT_UNKNOWN) {
      if (::fstatat(::dirfd(entries), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      kind = S_ISLNK(info.st_mode)   ? DT_LNK
             : S_ISDIR(info.st_mode) ? DT_DIR
             : S_ISREG(info.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
    }
    if (kind == DT_DIR) {
      std::string path = PathIn(directory, name);
      if (!excluded || !excluded(path, true)) listing.subdirectories.emplace_back(std::move(path), IdentityIn(identity, name));
      continue;
    }
    // A symbolic link is not followed, to a directory or to a file: what it leads to may
    // lie outside the tree, be any file of any name, and would be rewritten as a source.
    // Only the links named on the command line are formatted through.
    if (kind != DT_REG || !IsPascalSource(name)) continue;
    if (::fstatat(::dirfd(entries), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    std::string path = PathIn(directory, name);
    if (excluded && excluded(path, false)) continue;
    listing.files.push_back({std::move(path), IdentityIn(identity, name), static_cast<uint64_t>(info.st_size)});
  }
  if (entries != nullptr) ::closedir(entries);
  std::sort(listing.files.begin(), listing.files.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end());
  return listing;
}

// The Pascal sources below a directory, as a depth-first walk finds them, each directory's
// own list sorted. Reading a directory waits on the host and a large tree has many, so its
// directories are read on several threads, and the results put together in walk order.
class TreeWalk {
 public:
  TreeWalk(const std::string& root, const std::string& identity, const WalkFilter& excluded) : excluded_(excluded) {
    directories_.push_back({root, identity, {}, {}});
    Read(0);
    // A root with one subdirectory or none is read by this thread alone.
    std::vector<std::thread> helpers;
    const unsigned threads = std::min(kMaxThreads, std::max(2u, std::thread::hardware_concurrency()));
    try {
      while (directories_.size() > 2 && helpers.size() + 1 < threads) helpers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
    Work();
    for (std::thread& helper : helpers) helper.join();
  }

  void Collect(std::vector<Found>& found, std::vector<std::string>& problems) { Collect(0, found, problems); }

 private:
  static constexpr unsigned kMaxThreads = 8;

  struct Directory {
    std::string path;
    std::string identity;
    Listing listing;
    std::vector<size_t> subdirectories;  // their places in directories_, in walk order
  };

  // Reads one directory and queues its subdirectories; the lock is held only to look at
  // and to change the walk's lists.
  void Read(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::string path = directories_[index].path;
    const std::string identity = directories_[index].identity;
    lock.unlock();
    Listing listing = ReadDirectory(path, identity, excluded_);
    lock.lock();
    Directory& directory = directories_[index];
    for (auto& [subPath, subIdentity] : listing.subdirectories) {
      directory.subdirectories.push_back(directories_.size());
      waiting_.push_back(directories_.size());
      directories_.push_back({std::move(subPath), std::move(subIdentity), {}, {}});
    }
    listing.subdirectories.clear();  // known from here on by their places
    directory.listing = std::move(listing);
  }

  // Takes the next directory to read until none is waiting and none is being read, whose
  // subdirectories would be read next.
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !waiting_.empty() || reading_ == 0; });
      if (waiting_.empty()) return;
      const size_t next = waiting_.back();
      waiting_.pop_back();
      ++reading_;
      lock.unlock();
      Read(next);
      lock.lock();
      --reading_;
      changed_.notify_all();
    }
  }

  void Collect(size_t index, std::vector<Found>& found, std::vector<std::string>& problems) {
    Directory& directory = directories_[index];
    Listing& listing = directory.listing;
    if (listing.error != 0) {
      problems.push_back(
          FileMessage(directory.path, Utf8(kCannotReadDirectoryText) + " " + HostErrorName(listing.error)));
    }
    found.insert(found.end(), std::make_move_iterator(listing.files.begin()),
                 std::make_move_iterator(listing.files.end()));
    for (size_t sub : directory.subdirectories) Collect(sub, found, problems);
  }

  const WalkFilter& excluded_;
  std::deque<Directory> directories_;  // references stay valid as it grows
  std::vector<size_t> waiting_;
  size_t reading_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

bool IsPascalSource(std::string_view fileName) {
  static constexpr std::array<std::string_view, 6> kExtensions = {"pas", "pp", "inc", "dpr", "lpr", "dpk"};
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = LowerAscii(fileName.substr(dot + 1));
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::vector<SourceFile> FindSources(const std::vector<std::string>& paths, std::vector<std::string>& problems,
                                    const WalkFilter& excluded) {
  std::vector<PathStatus> statuses(paths.size());
  AskEach(paths.size(), [&](size_t i) {
    if (paths[i] != kStandardInput) statuses[i] = StatusOf(paths[i]);
  });
  std::vector<Found> named;
  NamedIdentities identities;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const PathStatus& status = statuses[i];
    if (path == kStandardInput) {
      named.push_back({path, path, 0});
    } else if (status.error != 0) {
      problems.push_back(FileMessage(path, status.error == ENOENT
                                               ? Utf8(kNoSuchPathText)
                                               : Utf8(kCannotOpenText) + " " + HostErrorName(status.error)));
    } else if (S_ISDIR(status.info.st_mode)) {
      TreeWalk(path, IdentityOf(path), excluded).Collect(named, problems);
    } else if (!S_ISREG(status.info.st_mode)) {
      // A device or a pipe would block the open or never end; it holds no source to keep.
      problems.push_back(FileMessage(path, Utf8(kNotARegularFileText)));
    } else {
      named.push_back({path, identities.Of(path, status.symlink), static_cast<uint64_t>(status.info.st_size)});
    }
  }

  std::vector<SourceFile> sources;
  std::set<std::string> seen;
  for (Found& file : named) {
    if (!seen.insert(std::move(file.identity)).second) continue;
    sources.push_back({std::move(file.path), file.size});
  }
  return sources;
}

}  // namespace kolvex
