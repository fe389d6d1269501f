// The fault switch of the file view: a test arms it to make the Nth file operation fail with
// a chosen host error, so that every fatal path of a run (open, create, read, write, close,
// rename, ...) can be driven on purpose. Compiled into every build and inert until armed:
// each operation of the view asks InjectFileFault first, which costs one relaxed load.
//
// What a fault does: the operation does not reach the host and behaves as if the host call
// had failed with the armed errno. The DOS view answers with the DOS number of that errno
// (DosErrorFromErrno); a text file raises its run-time error (100 for a read, 101 for a write).
//
//   ScopedFileFault fault({FileOperation::kWrite, 1, ENOSPC});
//   ... run the program: it ends with run-time error 101
//
// To reach every operation of a run in turn, arm with nth 0 (count only), run once, read
// CountedFileOperations(), then run again with nth 1, 2, ... up to that count.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace kolvex {

// The kinds of file operation the view counts. kAny counts every kind.
enum class FileOperation : uint8_t {
  kAny,
  kOpenRead,          // DosFileSystem::OpenRead
  kOpenReadWrite,     // DosFileSystem::OpenReadWrite
  kOpenWrite,         // DosFileSystem::OpenWriteNoTruncate
  kCreate,            // DosFileSystem::Create
  kDelete,            // DosFileSystem::Delete
  kRename,            // DosFileSystem::Rename
  kFindEntries,       // DosFileSystem::FindEntries
  kChangeDirectory,   // DosFileSystem::ChangeDirectory
  kRead,              // one host read of a TextReader's buffer
  kWrite,             // one host write of a TextWriter's buffer
  kClose,             // an explicit Close of a TextReader or TextWriter
};

struct FileFault {
  FileOperation operation = FileOperation::kAny;  // the kind that is counted
  uint32_t nth = 1;                               // the counted operation that fails; 0 counts only
  int hostError = EIO;                            // the errno it fails with
};

// Starts counting from zero with the fault given; replaces a fault armed before.
void ArmFileFault(const FileFault& fault);
// Stops counting; every operation reaches the host again.
void DisarmFileFaults();
// How many operations of the armed kind were counted since arming (the failing one included).
uint32_t CountedFileOperations();
// Whether the armed fault has struck.
bool FileFaultStruck();

// Arms a fault for one scope (a test), disarming it on the way out whatever happens.
struct ScopedFileFault {
  explicit ScopedFileFault(const FileFault& fault) { ArmFileFault(fault); }
  ~ScopedFileFault() { DisarmFileFaults(); }
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

namespace file_faults_detail {
extern std::atomic<bool> armed;
bool Strikes(FileOperation operation, int& hostError);
}  // namespace file_faults_detail

// Asked by each operation of the view before it reaches the host: true when this operation
// is the one to fail, with hostError set to the errno to fail with.
inline bool InjectFileFault(FileOperation operation, int& hostError) {
  if (!file_faults_detail::armed.load(std::memory_order_relaxed)) [[likely]] return false;
  return file_faults_detail::Strikes(operation, hostError);
}

}  // namespace kolvex
