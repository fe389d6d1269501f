// Which files a run formats: the PATHs of the command line, each a file or a directory
// searched recursively for Pascal sources, in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvex {

// "-" names standard input, the source when the command line names none.
inline constexpr std::string_view kStandardInput = "-";

struct SourceFile {
  std::string path;   // as named on the command line or found below a named directory
  uint64_t size = 0;  // bytes, for the progress bar (0 for standard input)
  bool IsStandardInput() const { return path == kStandardInput; }
};

// A name ending in .pas, .pp, .inc, .dpr, .lpr or .dpk, without regard to case.
bool IsPascalSource(std::string_view fileName);

// Every source of the PATHs in command-line order: a named file is taken whatever its
// name; a directory gives its Pascal sources below it, sorted by path. A file reached
// twice is taken once (the first time), so no two workers ever rewrite the same file.
// A symbolic link met in a directory is not followed; one named on the command line is.
// Problems (a PATH that does not exist, one that is neither a regular file nor a
// directory, a directory that cannot be read) are added to
// problems as finished "PATH: text" lines; the sources found are still given.
// A walk leaves out each file, and each directory with all below it, for which
// excluded(path, isDirectory) is true (a project's exclude patterns); a PATH named on the
// command line is never left out. excluded may be called from several threads at once.
using WalkFilter = std::function<bool(const std::string& path, bool directory)>;
std::vector<SourceFile> FindSources(const std::vector<std::string>& paths, std::vector<std::string>& problems,
                                    const WalkFilter& excluded = {});

}  // namespace kolvex
