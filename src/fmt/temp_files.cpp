// The list of a run's temporary files and the thread that removes them when a signal ends
// the run. The list changes under one lock, which the thread takes for good once a signal
// has come: no file is created or renamed after the list was emptied.
#include "fmt/temp_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace kolvex {

namespace {

struct TempList {
  std::mutex mutex;
  std::set<std::string> paths;
};

// Never destroyed: the watching thread may hold it while the process ends.
TempList& Listed() {
  static TempList* list = new TempList;
  return *list;
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool Ignored(int signal) {
  struct sigaction action {};
  return ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

[[noreturn]] void RemoveListedAndEnd(int signal) {
  TempList& list = Listed();
  list.mutex.lock();  // kept: the workers create and rename nothing more
  for (const std::string& path : list.paths) ::unlink(path.c_str());
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

bool WatchEndingSignals() {
  sigset_t watched;
  sigemptyset(&watched);
  for (const int signal : kEndingSignals) {
    if (!Ignored(signal)) sigaddset(&watched, signal);
  }
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &watched, &previous);
  try {
    std::thread([watched] {
      for (;;) {
        int signal = 0;
        if (::sigwait(&watched, &signal) == 0) RemoveListedAndEnd(signal);
      }
    }).detach();
  } catch (const std::system_error&) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  }
  return true;
}

std::string TempPattern(const std::string& destination) {
  constexpr size_t kNameKept = 200;  // the whole stays within a file name's 255 bytes
  const size_t slash = destination.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : destination.substr(0, slash == 0 ? 1 : slash);
  const std::string name = destination.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kNameKept);
  return (directory == "/" ? "" : directory) + "/.kolvexfmt-" + name + "-XXXXXX";
}

int CreateListedTempFile(std::string& pattern) {
  TempList& list = Listed();
  const std::lock_guard<std::mutex> lock(list.mutex);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) list.paths.insert(pattern);
  return fd;
}

int CreateListedNewFile(const std::string& path, int mode) {
  TempList& list = Listed();
  const std::lock_guard<std::mutex> lock(list.mutex);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) list.paths.insert(path);
  return fd;
}

int RenameListedFile(const std::string& path, const std::string& destination) {
  TempList& list = Listed();
  const std::lock_guard<std::mutex> lock(list.mutex);
  if (::rename(path.c_str(), destination.c_str()) != 0) return errno;
  list.paths.erase(path);
  return 0;
}

void RemoveListedFile(const std::string& path) {
  TempList& list = Listed();
  const std::lock_guard<std::mutex> lock(list.mutex);
  ::unlink(path.c_str());
  list.paths.erase(path);
}

void KeepListedFile(const std::string& path) {
  TempList& list = Listed();
  const std::lock_guard<std::mutex> lock(list.mutex);
  list.paths.erase(path);
}

}  // namespace kolvex
