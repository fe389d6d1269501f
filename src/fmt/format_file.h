// One file of a batch run, start to end: formatted as one run of the engine with a fresh
// state and a fresh copy of the lists, then delivered as the options ask (standard output,
// -o, in place, --check, --diff). Nothing reaches a file before the whole text is
// formatted, and a file that cannot be formatted without losing text is left as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "fmt/data_lists.h"
#include "fmt/fmt_options.h"
#include "fmt/source_files.h"

namespace kolvex {

// What every file of a run shares; read only while the workers run.
struct BatchContext {
  FmtOptions options;
  DataLists lists;
  std::string standardInput;  // the bytes of standard input, when a source is "-"
  mode_t newFileMode = 0644;  // for an -o file that does not exist yet (0666 less the umask)
};

struct FileReport {
  bool failed = false;   // refused or an error; the file was not written
  bool changed = false;  // formatting changes the text
  std::string messages;  // whole lines for standard error, "FILE:LINE: text"
  std::string listing;   // for standard output: the name (--check) or the diff (--diff)
};

// What a worker keeps from one file to the next, so that a run does not make and release
// the room for every file's text anew: a source of at most kWholeSourceBytes is read once,
// whole, into source, and the formatted text that is only compared or printed is made in
// formatted. A longer source is read as it is needed and staged in a memory file, so that
// memory stays bounded whatever the size of a file.
struct FileBuffers {
  static constexpr size_t kWholeSourceBytes = 256 * 1024;
  std::unique_ptr<char[]> source;  // kWholeSourceBytes + 1, made for the first file
  std::string formatted;
};

FileReport FormatFile(const SourceFile& source, const BatchContext& context, FileBuffers& buffers);
// With buffers of its own.
FileReport FormatFile(const SourceFile& source, const BatchContext& context);

// The formatted text of a source, whole, as standard output would receive it, into
// formatted (an editor's server, which speaks on standard output itself); the options'
// destinations (-i, -o, --check, --diff) are not looked at. Empty when the report failed.
FileReport FormatToText(const SourceFile& source, const BatchContext& context, std::string& formatted);

// Where -i --backup keeps the original of a source: the interactive program's backup name
// beside the file the path finally names; empty when that name cannot be made.
std::string BackupPathOf(const std::string& sourcePath);

}  // namespace kolvex
