// The fault switch of the file view: counting the operations of the armed kind and failing
// the Nth. Atomic, because the batch formatter formats files on several threads.
#include "platform/file_faults.h"

namespace kolvex {

namespace {

std::atomic<FileOperation> armedOperation{FileOperation::kAny};
std::atomic<uint32_t> armedNth{0};
std::atomic<int> armedError{0};
std::atomic<uint32_t> counted{0};
std::atomic<bool> struck{false};

}  // namespace

namespace file_faults_detail {

std::atomic<bool> armed{false};

bool Strikes(FileOperation operation, int& hostError) {
  const FileOperation kind = armedOperation.load();
  if (kind != FileOperation::kAny && kind != operation) return false;
  const uint32_t number = counted.fetch_add(1) + 1;
  if (number != armedNth.load()) return false;
  struck.store(true);
  hostError = armedError.load();
  return true;
}

}  // namespace file_faults_detail

void ArmFileFault(const FileFault& fault) {
  file_faults_detail::armed.store(false);
  armedOperation.store(fault.operation);
  armedNth.store(fault.nth);
  armedError.store(fault.hostError);
  counted.store(0);
  struck.store(false);
  file_faults_detail::armed.store(true);
}

void DisarmFileFaults() { file_faults_detail::armed.store(false); }

uint32_t CountedFileOperations() { return counted.load(); }

bool FileFaultStruck() { return struck.load(); }

}  // namespace kolvex
