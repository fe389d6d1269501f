// The batch run. Workers take the next file from a shared counter and leave each report in
// its slot; the main thread writes the reports strictly in the order of the sources as
// they become ready and keeps the progress bar, so the output of -j 8 is the output of
// -j 1, byte for byte.
#include "fmt/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fmt/format_file.h"
#include "fmt/messages.h"
#include "fmt/progress.h"
#include "fmt/project_config.h"
#include "fmt/source_files.h"

namespace kolvex {

namespace {

// Writes the whole text; 0 or the errno of the failure.
int WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// The bytes of standard input; false on a read error.
bool ReadStandardInput(std::string& bytes, int& error) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WritesManyFiles(const FmtOptions& options) { return options.inPlace || options.check || options.diff; }

unsigned WorkerCount(const FmtOptions& options, size_t files) {
  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  if (jobs == 0) jobs = 1;
  return static_cast<unsigned>(std::min<size_t>(jobs, files));
}

// The reports of the workers, each in the slot of its source. A worker wakes the main
// thread only for the report it waits for, not for every file.
struct ReportBoard {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<std::optional<FileReport>> slots;
  size_t awaited = 0;  // the slot of the next report to be written
  uint64_t filesDone = 0;
  uint64_t bytesDone = 0;
};

// The order in which the workers take the sources: the few that are large against a
// worker's share of the whole first, largest first, so that none of them starts last and
// keeps the others waiting at the end; then all others in the order of the sources, so that
// their reports can be written as they come. One worker takes them all in order.
std::vector<size_t> WorkOrder(const std::vector<SourceFile>& sources, unsigned workers) {
  std::vector<size_t> large;
  std::vector<size_t> order;
  order.reserve(sources.size());
  uint64_t bytesTotal = 0;
  for (const SourceFile& source : sources) bytesTotal += source.size;
  const uint64_t largeFrom = workers > 1 ? bytesTotal / (uint64_t{workers} * 8) + 1 : UINT64_MAX;
  for (size_t i = 0; i < sources.size(); ++i) (sources[i].size >= largeFrom ? large : order).push_back(i);
  std::stable_sort(large.begin(), large.end(), [&](size_t a, size_t b) { return sources[a].size > sources[b].size; });
  order.insert(order.begin(), large.begin(), large.end());
  return order;
}

// A source with what applies to it: the settings and lists of its group, or a refusal
// known before any file is formatted.
struct Job {
  BatchContext* context = nullptr;  // read only while the workers run
  std::string refusal;  // a whole message line; the source is not formatted
};

FileReport RunJob(const SourceFile& source, const Job& job, FileBuffers& buffers) {
  if (job.refusal.empty()) return FormatFile(source, *job.context, buffers);
  FileReport report;
  report.failed = true;
  report.messages = job.refusal;
  return report;
}

void RunWorker(const std::vector<SourceFile>& sources, const std::vector<size_t>& order, const std::vector<Job>& jobs,
               std::atomic<size_t>& next, ReportBoard& board) {
  FileBuffers buffers;  // kept from file to file
  for (size_t taken; (taken = next.fetch_add(1)) < order.size();) {
    const size_t i = order[taken];
    FileReport report = RunJob(sources[i], jobs[i], buffers);
    bool awaited = false;
    {
      std::lock_guard<std::mutex> lock(board.mutex);
      board.slots[i] = std::move(report);
      ++board.filesDone;
      board.bytesDone += sources[i].size;
      awaited = i == board.awaited;
    }
    if (awaited) board.ready.notify_one();
  }
}

struct Totals {
  bool anyFailed = false;
  bool anyChanged = false;
  int outputError = 0;  // the first failed write of standard output: the listing is cut
};

// Standard error has nowhere left to report to; a failed write of the listing (the names
// of --check, the patch of --diff) is the run's failure.
void Publish(const FileReport& report, ProgressBar* progress, Totals& totals) {
  if (progress != nullptr && !report.messages.empty()) progress->Clear();
  WriteAll(STDERR_FILENO, report.messages);
  if (totals.outputError == 0) totals.outputError = WriteAll(STDOUT_FILENO, report.listing);
  totals.anyFailed |= report.failed;
  totals.anyChanged |= report.changed;
}

// Where no worker thread could be started: this thread formats each file and publishes it
// at once, in the order of the sources, which gives the same output.
Totals FormatAllHere(const std::vector<SourceFile>& sources, const std::vector<Job>& jobs) {
  Totals totals;
  FileBuffers buffers;
  for (size_t i = 0; i < sources.size(); ++i) Publish(RunJob(sources[i], jobs[i], buffers), nullptr, totals);
  return totals;
}

// Formats every source and publishes the reports in source order.
Totals FormatAll(const std::vector<SourceFile>& sources, const std::vector<Job>& jobs, const FmtOptions& options) {
  Totals totals;
  // One source (an editor's call) is formatted here: a thread would cost more than the file.
  if (sources.size() == 1) {
    FileBuffers buffers;
    Publish(RunJob(sources.front(), jobs.front(), buffers), nullptr, totals);
    return totals;
  }
  ReportBoard board;
  board.slots.resize(sources.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned count = WorkerCount(options, sources.size());
  const std::vector<size_t> order = WorkOrder(sources, count);
  // A thread that cannot be started (a limit of processes, no memory) leaves the work to
  // the workers that did start.
  try {
    for (unsigned w = 0; w < count; ++w) {
      workers.emplace_back(RunWorker, std::cref(sources), std::cref(order), std::cref(jobs), std::ref(next),
                           std::ref(board));
    }
  } catch (const std::system_error&) {
  }
  if (workers.empty()) return FormatAllHere(sources, jobs);

  std::optional<ProgressBar> progress;
  if (sources.size() > 1 && ::isatty(STDERR_FILENO)) progress.emplace();
  uint64_t bytesTotal = 0;
  for (const SourceFile& source : sources) bytesTotal += source.size;

  for (size_t published = 0; published < sources.size();) {
    std::unique_lock<std::mutex> lock(board.mutex);
    board.awaited = published;
    const auto arrived = [&] { return board.slots[published].has_value(); };
    if (progress) {
      board.ready.wait_for(lock, std::chrono::milliseconds(100), arrived);  // the bar moves meanwhile
    } else {
      board.ready.wait(lock, arrived);
    }
    std::vector<FileReport> batch;
    while (published < sources.size() && board.slots[published]) {
      batch.push_back(std::move(*board.slots[published]));
      board.slots[published].reset();
      ++published;
    }
    const ProgressFigures figures{board.filesDone, sources.size(), board.bytesDone, bytesTotal, 0};
    lock.unlock();
    for (const FileReport& report : batch) Publish(report, progress ? &*progress : nullptr, totals);
    if (progress) progress->Update(figures, published == sources.size());
  }
  for (std::thread& worker : workers) worker.join();
  if (progress) progress->Clear();
  return totals;
}

// With -i --backup, two sources whose backups would share one name would each replace the
// other's: both are refused before any file is written.
void RefuseSharedBackups(const std::vector<SourceFile>& sources, std::vector<Job>& jobs) {
  std::unordered_map<std::string, size_t> owners;
  const auto refuse = [&](size_t i, size_t other, const std::string& backup) {
    if (!jobs[i].refusal.empty()) return;
    jobs[i].refusal = FileMessage(sources[i].path, Utf8(kSharedBackupText) + " " + sources[other].path + " (" +
                                                       backup.substr(backup.rfind('/') + 1) + "); " +
                                                       Utf8(kFileUnchanged));
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string backup = BackupPathOf(sources[i].path);
    if (backup.empty()) continue;  // refused when its turn comes
    const auto [owner, first] = owners.emplace(backup, i);
    if (first) continue;
    refuse(owner->second, i, backup);
    refuse(i, owner->second, backup);
  }
}

int Refused(const std::string& problem) {
  WriteAll(STDERR_FILENO, "kolvexfmt: " + problem + "\n");
  return kExitNotFormatted;
}

int PrintSettings(ProjectSettings& project, const std::string& path) {
  std::string problem;
  const SourceSettings* settings = project.For(path, problem);
  if (settings == nullptr) {
    WriteAll(STDERR_FILENO, problem);
    return kExitNotFormatted;
  }
  WriteAll(STDOUT_FILENO, DescribeSettings(*settings));
  return kExitFormatted;
}

// The sources of one run fall into groups by the settings that apply to them (by their
// configuration files): each group has its options and its lists, loaded once. Any fault
// of a configuration file or a data file stops the run before a file is formatted, since
// the files it governs would come out wrong.
bool GroupBySettings(ProjectSettings& project, const std::vector<SourceFile>& sources, const FmtOptions& options,
                     std::deque<BatchContext>& contexts, std::vector<Job>& jobs) {
  std::map<const SourceSettings*, BatchContext*> groups;
  const mode_t newFileMode = NewFileMode();
  std::string faults;
  for (size_t i = 0; i < sources.size(); ++i) {
    std::string problem;
    const SourceSettings* settings = project.For(sources[i].path, problem);
    if (settings == nullptr) {
      if (faults.find(problem) == std::string::npos) faults += problem;
      continue;
    }
    BatchContext*& context = groups[settings];
    if (context == nullptr) {
      context = &contexts.emplace_back();
      context->options = OptionsFor(options, *settings);
      context->newFileMode = newFileMode;
      if (!LoadDataLists(*settings, context->lists, problem)) faults += problem;
    }
    jobs[i].context = context;
  }
  WriteAll(STDERR_FILENO, faults);
  return faults.empty();
}

}  // namespace

int RunBatch(const FmtOptions& options) {
  ProjectSettings project(options);
  if (options.printConfigPath) return PrintSettings(project, *options.printConfigPath);
  std::vector<std::string> problems;
  const std::vector<std::string> paths = options.paths.empty() ? std::vector<std::string>{"-"} : options.paths;
  const std::vector<SourceFile> sources =
      FindSources(paths, problems, [&project](const std::string& path, bool directory) {
        return project.Excluded(path, directory);
      });
  for (const std::string& problem : problems) WriteAll(STDERR_FILENO, problem);
  if (sources.size() > 1 && !WritesManyFiles(options)) {
    return Refused(Utf8(kam("více souborů lze zpracovat jen s -i, --check nebo --diff")));
  }
  if (sources.size() > 1 && !options.lines.empty()) return Refused(Utf8(kam("--lines platí jen pro jeden soubor")));

  std::deque<BatchContext> contexts;
  std::vector<Job> jobs(sources.size());
  if (!GroupBySettings(project, sources, options, contexts, jobs)) return kExitNotFormatted;
  for (size_t i = 0; i < sources.size(); ++i) {
    int error = 0;
    if (sources[i].IsStandardInput() &&
        !ReadStandardInput(jobs[i].context->standardInput, error)) {
      return Refused(Utf8(kam("standardní vstup nelze číst: ")) + HostErrorName(error));
    }
  }

  if (options.inPlace && options.backup) RefuseSharedBackups(sources, jobs);
  const Totals totals = FormatAll(sources, jobs, options);
  if (totals.outputError != 0) {
    return Refused(Utf8(kCannotWriteOutputText) + " " + HostErrorName(totals.outputError));
  }
  if (totals.anyFailed || !problems.empty()) return kExitNotFormatted;
  if (options.check && totals.anyChanged) return kExitWouldChange;
  return kExitFormatted;
}

}  // namespace kolvex
