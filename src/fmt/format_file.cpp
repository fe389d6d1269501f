// One file of a batch run. The formatted text is first staged: when it goes to standard
// output, to a device or only into a comparison, in the worker's memory (in a memory file
// for a source too large to be read whole), else in a temporary file beside its
// destination, which is renamed over the destination only once the whole text is formatted
// and on the disk. So a refusal, an error or a crash never leaves a half-written source; at
// worst, after SIGKILL or a power cut, a stray ".kolvexfmt-NAME-XXXXXX" file (the other
// signals that end a run remove it first).
#include "fmt/format_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/formatter.h"
#include "engine/line_loop.h"
#include "fmt/line_ranges.h"
#include "fmt/messages.h"
#include "fmt/temp_files.h"
#include "fmt/text_encoding.h"
#include "fmt/unified_diff.h"
#include "modern/modern_engine.h"
#include "platform/dos_files.h"
#include "platform/exit.h"
#include "platform/text_files.h"
#include "util/utf8.h"

namespace kolvex {

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr uint8_t kCtrlZ = 0x1A;

// A finished message line that ends the work on a file; the file stays as it was.
struct FileProblem {
  std::string line;
};

// A descriptor closed on every way out.
struct UniqueFd {
  int fd = -1;
  explicit UniqueFd(int descriptor = -1) : fd(descriptor) {}
  UniqueFd(UniqueFd&& other) noexcept : fd(other.fd) { other.fd = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd >= 0) ::close(fd);
  }
};

// ---- The source text ----------------------------------------------------------------------

// A source as bytes: standard input, read before; a file of at most kWholeSourceBytes,
// read whole at its first use into the worker's buffer; or a longer file, read through its
// descriptor as it is needed.
struct SourceText {
  std::string name;      // for messages
  std::string hostPath;  // empty for standard input
  FileBuffers* buffers = nullptr;
  uint64_t sizeFound = 0;  // the size the search for sources saw
  bool loaded = false;     // the first read has been made
  bool inMemory = false;  // the whole text is in bytes
  std::string_view bytes;
  UniqueFd file;
};

[[noreturn]] void Refuse(const SourceText& text, const std::string& reason) {
  throw FileProblem{FileMessage(text.name, reason)};
}

[[noreturn]] void RefuseAtLine(const SourceText& text, uint32_t line, const CountedString& reason) {
  throw FileProblem{FileMessage(text.name, line, RefusalText(reason))};
}

std::string ErrorText(const CountedString& what, int error) {
  return Utf8(what) + " " + HostErrorName(error) + "; " + Utf8(kFileUnchanged);
}

// Standard input is named in messages as --stdin-filepath names it.
std::string NameOf(const SourceFile& source, const BatchContext& context) {
  return source.IsStandardInput() && context.options.stdinFilepath ? *context.options.stdinFilepath : source.path;
}

SourceText OpenSource(const SourceFile& source, const BatchContext& context, FileBuffers& buffers) {
  SourceText text;
  text.name = NameOf(source, context);
  text.buffers = &buffers;
  if (source.IsStandardInput()) {
    text.loaded = text.inMemory = true;
    text.bytes = context.standardInput;
    return text;
  }
  text.hostPath = source.path;
  text.sizeFound = source.size;
  // Opened without waiting for the writer of a FIFO, and only a regular file is read: a
  // device or a pipe put in the place of a source after it was found would block or give
  // bytes without end.
  text.file = UniqueFd(::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (text.file.fd < 0) Refuse(text, ErrorText(kCannotOpenText, errno));
  struct stat info {};
  if (::fstat(text.file.fd, &info) != 0) Refuse(text, ErrorText(kCannotOpenText, errno));
  if (!S_ISREG(info.st_mode)) Refuse(text, Utf8(kNotARegularFileText));
  const int status = ::fcntl(text.file.fd, F_GETFL);
  if (status < 0 || ::fcntl(text.file.fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    Refuse(text, ErrorText(kCannotOpenText, errno));
  }
  return text;
}

// Up to size bytes from offset; fewer only at the end.
size_t ReadAt(const SourceText& text, uint64_t offset, char* buffer, size_t size) {
  if (text.inMemory) {
    if (offset >= text.bytes.size()) return 0;
    const size_t n = std::min<size_t>(size, text.bytes.size() - offset);
    std::memcpy(buffer, text.bytes.data() + offset, n);
    return n;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(text.file.fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Refuse(text, ErrorText(kCannotOpenText, errno));
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// The first read of a source: one that fits the worker's buffer is read whole, once, and
// every later use reads it there; a longer one stays on the disk, and one that was longer
// when the sources were found is not tried.
void LoadSource(SourceText& text) {
  if (text.loaded) return;
  text.loaded = true;
  if (text.sizeFound > FileBuffers::kWholeSourceBytes) return;
  std::unique_ptr<char[]>& buffer = text.buffers->source;
  if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(FileBuffers::kWholeSourceBytes + 1);
  const size_t n = ReadAt(text, 0, buffer.get(), FileBuffers::kWholeSourceBytes + 1);
  if (n > FileBuffers::kWholeSourceBytes) return;
  text.inMemory = true;
  text.bytes = std::string_view(buffer.get(), n);
}

// The formatted text of a source in memory is made in memory too, where it is only
// compared or printed; standard input longer than a file read whole goes to a memory file.
bool StagesInMemory(const SourceText& text) {
  return text.inMemory && text.bytes.size() <= FileBuffers::kWholeSourceBytes;
}

// Calls look(part) for the text's bytes in order, until it returns true; whether it did.
template <typename Look>
bool AnyPart(const SourceText& text, Look look) {
  if (text.inMemory) return look(text.bytes);
  std::array<char, kChunk> buffer;
  uint64_t offset = 0;
  for (size_t n; (n = ReadAt(text, offset, buffer.data(), buffer.size())) > 0; offset += n) {
    if (look(std::string_view(buffer.data(), n))) return true;
  }
  return false;
}

// The pages of fresh room for a large text, asked for in one call before they are
// written: each found missing by the first byte put into it costs a fault of its own,
// which is much of the time that reading a large source from the page cache takes. Only
// advice: a host without it finds the pages one by one.
void PrepareRoom(char* bytes, size_t size) {
#if defined(MADV_POPULATE_WRITE)
  static const auto kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = (reinterpret_cast<uintptr_t>(bytes) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(kPage - 1);
  if (start < end) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  static_cast<void>(bytes);
  static_cast<void>(size);
#endif
}

std::string ReadWhole(const SourceText& text) {
  if (text.inMemory) return std::string(text.bytes);
  std::string whole;
  // The room for the whole file at once, read straight into: grown as it is read, it would
  // take up to twice the text's size, and the text stays while the file is formatted. One
  // byte more for the line end that the modern engine adds to a last line without one.
  struct stat info {};
  if (::fstat(text.file.fd, &info) == 0 && info.st_size > 0) {
    const auto size = static_cast<size_t>(info.st_size);
    whole.reserve(size + 1);
    PrepareRoom(whole.data(), size + 1);
    whole.resize(size);
    whole.resize(ReadAt(text, 0, whole.data(), size));
    if (whole.size() < size) return whole;  // shorter now: read to its end
  }
  std::array<char, kChunk> buffer;  // what was added since, or all of a file whose size is not known
  for (size_t n; (n = ReadAt(text, whole.size(), buffer.data(), buffer.size())) > 0;) whole.append(buffer.data(), n);
  return whole;
}

// The engine reads through a descriptor of its own, positioned at the start.
TextReader OpenReader(const SourceText& text) {
  if (text.inMemory) return TextReader::FromView(text.bytes);
  // The file opened first, not its name again: the name may lead elsewhere by now. The
  // other reads of the source use pread, which the shared position does not disturb.
  const int fd = ::fcntl(text.file.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    Refuse(text, ErrorText(kCannotOpenText, error));
  }
  return TextReader(fd, CountedString(text.name));
}

// The line of the first 0x1A when text follows it: the engine reads nothing after a 0x1A,
// so formatting would drop that text. 0x1A bytes alone after it are the padding of DOS
// editors, which the text never held. A line ends at CR, CR LF or a lone LF.
std::optional<uint32_t> LineOfLostText(const SourceText& text) {
  const bool holdsCtrlZ =
      AnyPart(text, [](std::string_view part) { return std::memchr(part.data(), kCtrlZ, part.size()) != nullptr; });
  if (!holdsCtrlZ) return std::nullopt;  // most files: no line needs counting
  uint32_t line = 1;
  bool afterCr = false;
  bool afterEnd = false;
  const bool lost = AnyPart(text, [&](std::string_view part) {
    for (const char byte : part) {
      const auto c = static_cast<uint8_t>(byte);
      if (afterEnd) {
        if (c != kCtrlZ) return true;
        continue;
      }
      if (c == kCtrlZ) afterEnd = true;
      if (c == '\r' || (c == '\n' && !afterCr)) ++line;
      afterCr = c == '\r';
    }
    return false;
  });
  return lost ? std::optional<uint32_t>(line) : std::nullopt;
}

// keep: the line end that the input uses first, CR LF when it has none.
std::string LineEndFor(const SourceText& text, LineEnds lineEnds) {
  if (lineEnds == LineEnds::CrLf) return "\r\n";
  if (lineEnds == LineEnds::Lf) return "\n";
  TextReader reader = OpenReader(text);
  if (!reader.AtEnd()) reader.NextLine();
  const std::string_view first = reader.FirstLineEnd();
  reader.Close();
  return first.empty() ? "\r\n" : std::string(first);
}

// ---- Formatting ---------------------------------------------------------------------------

// Where nobody watches: the first occurrence of a word sets its spelling and long lines are
// split automatically, so the engine never asks.
Settings EngineSettings(const FmtOptions& options) {
  Settings settings;
  settings.tabSize = options.tabSize;
  settings.unknownWordPolicy = FirstOccurrence;
  settings.hardSpaces = options.hardSpaces;
  settings.maxLineLength = static_cast<uint8_t>(options.maxLineLength);  // at most 137 in classic mode
  settings.autoSplit = true;
  return settings;
}

// Where a run of the engine writes: a staging file's descriptor, or memory.
struct Output {
  int fd = -1;
  std::string* memory = nullptr;
};

TextWriter OpenWriter(const SourceText& text, Output to, const std::string& lineEnd) {
  if (to.memory != nullptr) {
    to.memory->clear();  // the room of the worker's last file is used again
    return TextWriter(*to.memory, lineEnd);
  }
  const int writerFd = ::dup(to.fd);
  if (writerFd < 0) Refuse(text, ErrorText(kCannotWriteText, errno));
  return TextWriter(writerFd, CountedString(text.name), lineEnd);
}

// --lines: the whole text formatted is cut back to the changes in the lines named.
void KeepLinesNotNamed(const SourceText& text, const std::vector<LineRange>& ranges, Output to) {
  if (to.memory != nullptr) {
    *to.memory = FormatOnlyLines(ReadWhole(text), *to.memory, ranges);
    return;
  }
  std::string formatted;
  std::array<char, kChunk> buffer;
  for (ssize_t n; (n = ::pread(to.fd, buffer.data(), buffer.size(), static_cast<off_t>(formatted.size()))) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Refuse(text, ErrorText(kCannotWriteText, errno));
    formatted.append(buffer.data(), static_cast<size_t>(n));
  }
  const std::string wanted = FormatOnlyLines(ReadWhole(text), formatted, ranges);
  if (::ftruncate(to.fd, 0) != 0) Refuse(text, ErrorText(kCannotWriteText, errno));
  for (size_t done = 0; done < wanted.size();) {
    const ssize_t n = ::pwrite(to.fd, wanted.data() + done, wanted.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Refuse(text, ErrorText(kCannotWriteText, errno));
    done += static_cast<size_t>(n);
  }
}

void FormatModernInto(SourceText& text, const BatchContext& context, Output to);

// One run of the engine over the whole text, in the engine's encoding: the modern engine, or
// a fresh classic formatter, and fresh copies of the lists, which spelling reorders and
// extends as it goes.
void FormatEngineText(SourceText& text, const BatchContext& context, Output to) {
  LoadSource(text);
  if (context.options.dialect == Dialect::Modern) {
    FormatModernInto(text, context, to);
    return;
  }
  if (const std::optional<uint32_t> line = LineOfLostText(text)) RefuseAtLine(text, *line, kTextAfterEndText);
  const std::string lineEnd = LineEndFor(text, context.options.lineEnds);

  Formatter formatter(EngineSettings(context.options), context.lists.words, context.lists.separators,
                      EngineCallbacks{});
  TextReader input = OpenReader(text);
  TextWriter output = OpenWriter(text, to, lineEnd);
  uint32_t lineNumber = 0;
  const LoopResult result = RunLineLoop(formatter, SourceOf(input), SinkOf(output), LineLoopHooks{}, lineNumber);
  input.Close();
  output.Close();
  if (result.end == LoopEnd::UnbalancedEnd) RefuseAtLine(text, result.inputLine, kUnbalancedEndText);
  if (result.end == LoopEnd::LineTooLong) RefuseAtLine(text, result.inputLine, kLineTooLongText);
  if (!context.options.lines.empty()) KeepLinesNotNamed(text, context.options.lines, to);
}

// Writes bytes to fd; the errno of a failure, or 0.
int WriteAll(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    done += static_cast<size_t>(w);
  }
  return 0;
}

// An include file may start or end inside a block.
bool IsFragment(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".inc";
}

std::string ModernProblemText(const modern::Problem& problem) {
  switch (problem.kind) {
    case modern::ProblemKind::NoOpener:
      return problem.word + Utf8(kWithoutText) + (problem.opener.empty() ? Utf8(kAnyBlockText) : problem.opener);
    case modern::ProblemKind::OpenerNotClosed:
      return problem.word + Utf8(kButText) + problem.opener + Utf8(kFromLineText) +
             std::to_string(problem.openerLine) + Utf8(kNotClosedText);
    case modern::ProblemKind::TooDeep:
      return Utf8(kTooDeepText) + std::to_string(modern::kDeepestLevel) + Utf8(kLevelsText);
    case modern::ProblemKind::TokensChanged: break;
  }
  return Utf8(kTokensChangedText);
}

// A copy of a text in memory for the modern engine to end its lines in LF, with the room
// for a last line end that it may add.
std::string CopyWithRoomForLineEnd(std::string_view text) {
  std::string copy;
  copy.reserve(text.size() + 1);
  copy.assign(text);
  return copy;
}

// The modern engine over the whole text, in UTF-8 (widths count its characters): read
// whole, from the text in memory, and written through the line sink as it is formatted and
// checked, into the memory or the file that stages it; a refusal throws that away. A text whose lines end in LF alone, as most do, is read where it
// stands; another is handed over whole, the copy read from the disk itself where there is
// one, and the engine ends its lines in LF in place.
void FormatModernInto(SourceText& text, const BatchContext& context, Output to) {
  const std::string lineEnd = LineEndFor(text, context.options.lineEnds);
  std::string read;  // a source on the disk, read whole; one in memory is used where it is
  if (!text.inMemory) read = ReadWhole(text);
  const std::string_view whole = text.inMemory ? text.bytes : std::string_view(read);
  modern::ModernSettings settings;
  settings.tabSize = context.options.tabSize;
  settings.maxLineLength = context.options.maxLineLength;
  settings.hardSpaces = context.options.hardSpaces;
  settings.fragment = IsFragment(text.name);
  TextWriter output = OpenWriter(text, to, lineEnd);
  const std::optional<modern::Problem> problem =
      modern::IsLfText(whole)
          ? modern::FormatModernLfText(whole, SinkOf(output), settings, *context.lists.modern)
          : modern::FormatModernText(text.inMemory ? CopyWithRoomForLineEnd(whole) : std::move(read),
                                     SinkOf(output), settings, *context.lists.modern);
  output.Close();
  if (problem) {
    throw FileProblem{FileMessage(text.name, problem->line, ModernProblemText(*problem) + "; " + Utf8(kFileUnchanged))};
  }
  if (!context.options.lines.empty()) KeepLinesNotNamed(text, context.options.lines, to);
}

// ---- Encodings ----------------------------------------------------------------------------

// The classic engine works on Kamenický bytes, one byte a character, so its widths count
// characters and it never splits inside one; the modern engine works on UTF-8 and counts
// its characters.
Encoding EngineEncoding(const FmtOptions& options) {
  return options.dialect == Dialect::Modern ? Encoding::Utf8 : Encoding::Kamenicky;
}

// What a source is written in: the setting, else the engine's own; a byte order mark says
// UTF-8 whatever the setting, and is kept.
struct SourceEncoding {
  Encoding encoding = Encoding::Kamenicky;
  bool byteOrderMark = false;
};

SourceEncoding EncodingOf(const SourceText& text, const FmtOptions& options) {
  SourceEncoding source;
  source.encoding = options.encoding.value_or(EngineEncoding(options));
  char start[3] = {};
  if (ReadAt(text, 0, start, sizeof start) == sizeof start &&
      std::string_view(start, sizeof start) == kUtf8ByteOrderMark) {
    source.encoding = Encoding::Utf8;
    source.byteOrderMark = true;
  }
  return source;
}

[[noreturn]] void RefuseConversion(const SourceText& text, const Conversion& failure, Encoding encoding,
                                   bool engines) {
  char number[16];
  std::string reason;
  if (failure.unavailable) {
    throw FileProblem{FileMessage(text.name, Utf8(kUnavailableText) + " " + EncodingName(encoding) + " (iconv); " +
                                                 Utf8(kFileUnchanged))};
  }
  if (failure.undecodable) {
    std::snprintf(number, sizeof number, "0x%02X", failure.badByte);
    reason = Utf8(kUndecodableText) + " " + EncodingName(encoding) + " (" + Utf8(kByteText) + " " + number + ")";
  } else {
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(failure.missing));
    std::string shown;
    AppendUtf8(shown, failure.missing);
    reason = Utf8(kCharacterText) + " " + number + " (" + shown + ") " + Utf8(kNotConvertibleText) + " " +
             EncodingName(encoding) + (engines ? Utf8(kEngineWorksInText) : "");
  }
  throw FileProblem{FileMessage(text.name, failure.line, reason + "; " + Utf8(kFileUnchanged))};
}

// A source in another encoding than the engine's: converted whole, formatted, and converted
// back, with its byte order mark. A byte that is no character of the source's encoding, or
// a character that the engine's lacks, refuses the file: nothing is ever replaced.
void FormatConverted(SourceText& text, const BatchContext& context, Output to, const SourceEncoding& source) {
  const std::string whole = ReadWhole(text);
  const std::string_view body = std::string_view(whole).substr(source.byteOrderMark ? kUtf8ByteOrderMark.size() : 0);
  const Encoding engine = EngineEncoding(context.options);
  const Conversion forEngine = ConvertText(body, source.encoding, engine);
  if (!forEngine.ok) {
    RefuseConversion(text, forEngine, forEngine.undecodable ? source.encoding : engine, !forEngine.undecodable);
  }

  SourceText converted;
  converted.name = text.name;
  converted.buffers = text.buffers;
  converted.loaded = converted.inMemory = true;
  converted.bytes = forEngine.text;
  std::string formatted;
  formatted.reserve(forEngine.text.size() + forEngine.text.size() / 4);  // indentation added, mostly
  FormatEngineText(converted, context, Output{-1, &formatted});

  Conversion back = ConvertText(formatted, engine, source.encoding);
  if (!back.ok) RefuseConversion(text, back, source.encoding, false);
  if (source.byteOrderMark) back.text.insert(0, kUtf8ByteOrderMark);
  if (to.memory != nullptr) {
    *to.memory = std::move(back.text);
    return;
  }
  if (const int error = WriteAll(to.fd, back.text); error != 0) Refuse(text, ErrorText(kCannotWriteText, error));
}

void FormatInto(SourceText& text, const BatchContext& context, Output to) {
  LoadSource(text);
  const SourceEncoding source = EncodingOf(text, context.options);
  if (source.encoding == Encoding::Kamenicky && EngineEncoding(context.options) == Encoding::Kamenicky &&
      !source.byteOrderMark) {
    FormatEngineText(text, context, to);  // bytes as they are, as the interactive program reads them
  } else if (source.encoding == Encoding::Utf8 && EngineEncoding(context.options) == Encoding::Utf8) {
    // The modern engine reads UTF-8 itself, and a byte that is not UTF-8 (a comment in the
    // code page of its author) passes through it unchanged; the byte order mark with it.
    FormatEngineText(text, context, to);
  } else {
    FormatConverted(text, context, to, source);
  }
}

// ---- Staging ------------------------------------------------------------------------------

// The formatted text before it reaches its destination. A temporary file that was not
// committed is removed.
struct Staging {
  UniqueFd file;
  std::string tempPath;  // empty for a memory file
  bool committed = false;
  Staging() = default;
  Staging(Staging&& other) noexcept
      : file(std::move(other.file)), tempPath(std::exchange(other.tempPath, {})), committed(other.committed) {}
  Staging& operator=(Staging&&) = delete;
  ~Staging() {
    if (!tempPath.empty() && !committed) RemoveListedFile(tempPath);
  }
};

Staging StageInMemory(const SourceText& text) {
  Staging staging;
  staging.file = UniqueFd(::memfd_create("kolvexfmt", MFD_CLOEXEC));
  if (staging.file.fd < 0) Refuse(text, ErrorText(kCannotWriteText, errno));
  return staging;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// In the destination's directory, so that the rename stays on one file system.
Staging StageBeside(const SourceText& text, const std::string& destination) {
  Staging staging;
  std::string name = TempPattern(destination);
  const int fd = CreateListedTempFile(name);
  if (fd < 0) Refuse(text, ErrorText(kCannotWriteText, errno));
  staging.file = UniqueFd(fd);
  staging.tempPath = name;
  return staging;
}

size_t ReadStaged(const Staging& staging, uint64_t offset, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(staging.file.fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::string ReadWholeStaged(const Staging& staging) {
  std::string whole;
  std::array<char, kChunk> buffer;
  for (size_t n; (n = ReadStaged(staging, whole.size(), buffer.data(), buffer.size())) > 0;) {
    whole.append(buffer.data(), n);
  }
  return whole;
}

// Whether formatting leaves the text byte for byte as it was.
bool SameBytes(const SourceText& text, const Staging& staging) {
  std::array<char, kChunk> a;
  std::array<char, kChunk> b;
  for (uint64_t offset = 0;; offset += kChunk) {
    const size_t m = ReadStaged(staging, offset, b.data(), b.size());
    const std::string_view source =
        text.inMemory ? text.bytes.substr(std::min<size_t>(offset, text.bytes.size()), kChunk)
                      : std::string_view(a.data(), ReadAt(text, offset, a.data(), a.size()));
    if (source != std::string_view(b.data(), m)) return false;
    if (m < kChunk) return true;
  }
}

// Writes everything staged to fd; the errno of a failure, or 0. The host copies from the
// memory file to fd itself where it can, without the bytes passing through this process;
// from where it cannot (fd opened to append, a device that takes only writes) or where it
// fails, the bytes go on through a buffer, which fails as a write fails.
int CopyStaged(const Staging& staging, int fd) {
  off_t sent = 0;
  for (;;) {
    const ssize_t n = ::sendfile(fd, staging.file.fd, &sent, 1 << 30);
    if (n == 0) return 0;
    if (n < 0 && errno != EINTR) break;
  }
  std::array<char, kChunk> buffer;
  auto offset = static_cast<uint64_t>(sent);
  for (size_t n; (n = ReadStaged(staging, offset, buffer.data(), buffer.size())) > 0; offset += n) {
    if (const int error = WriteAll(fd, std::string_view(buffer.data(), n)); error != 0) return error;
  }
  return 0;
}

void SyncDirectoryOf(const std::string& path) {
  UniqueFd directory(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd >= 0) ::fsync(directory.fd);
}

// The staged file gets the mode given and goes to the disk. The owner of the file it is to
// replace is kept where the user may give it (root formatting someone's sources); elsewhere
// the file is the user's own anyway.
void Settle(const SourceText& text, const Staging& staging, mode_t mode, const struct stat* replaced) {
  if (replaced != nullptr) {
    [[maybe_unused]] const int ignored = ::fchown(staging.file.fd, replaced->st_uid, replaced->st_gid);
  }
  if (::fchmod(staging.file.fd, mode) != 0 || ::fsync(staging.file.fd) != 0) {
    Refuse(text, ErrorText(kCannotWriteText, errno));
  }
}

// The settled file takes the destination's name.
void Rename(const SourceText& text, Staging& staging, const std::string& destination) {
  if (const int error = RenameListedFile(staging.tempPath, destination); error != 0) {
    Refuse(text, ErrorText(kCannotWriteText, error));
  }
  staging.committed = true;
  SyncDirectoryOf(destination);
}

void Commit(const SourceText& text, Staging& staging, const std::string& destination, mode_t mode,
            const struct stat* replaced) {
  Settle(text, staging, mode, replaced);
  Rename(text, staging, destination);
}

// ---- Destinations -------------------------------------------------------------------------

// The file a path finally names, through symbolic links, so that a link stays a link.
std::string RealPathOf(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The interactive program's backup name, beside the file: the name's extension replaced
// by "bak", or ".bak" added to a name without one; empty when the name is too long for it.
std::string BackupNameBeside(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string name = file.substr(slash + 1);
  const CountedString backup = BackupPath(CountedString(name));
  if (name.size() > CountedString::kMaxLength || backup.Full()) return {};
  return file.substr(0, slash + 1) + backup.Str();
}

std::string BackupBeside(const SourceText& text, const std::string& file) {
  std::string backup = BackupNameBeside(file);
  if (backup.empty()) Refuse(text, ErrorText(kCannotWriteText, ENAMETOOLONG));
  return backup;
}

// Where the file system has no hard links, a copy created exclusively, so that an existing
// file of that name is never replaced either way.
int CopyToNewFile(const SourceText& text, const std::string& path, mode_t mode) {
  UniqueFd copy(CreateListedNewFile(path, static_cast<int>(mode)));
  if (copy.fd < 0) return errno;
  int error = 0;
  try {
    std::array<char, kChunk> buffer;
    uint64_t offset = 0;
    for (size_t n; error == 0 && (n = ReadAt(text, offset, buffer.data(), buffer.size())) > 0; offset += n) {
      for (size_t done = 0; error == 0 && done < n;) {
        const ssize_t w = ::write(copy.fd, buffer.data() + done, n - done);
        if (w < 0 && errno != EINTR) error = errno;
        if (w > 0) done += static_cast<size_t>(w);
      }
    }
    if (error == 0 && ::fsync(copy.fd) != 0) error = errno;
  } catch (...) {
    RemoveListedFile(path);  // a backup is whole or not there
    throw;
  }
  if (error != 0) {
    RemoveListedFile(path);
  } else {
    KeepListedFile(path);
  }
  return error;
}

// The backup is named beside the file as the file was named on the command line.
[[noreturn]] void RefuseExistingBackup(const SourceText& text, const std::string& backup) {
  const std::string shown = text.name.substr(0, text.name.rfind('/') + 1) + backup.substr(backup.rfind('/') + 1);
  Refuse(text, Utf8(kBackupExistsText) + " " + shown + "; " + Utf8(kFileUnchanged) + " (" +
                   Utf8(kWithoutBackupHint) + ")");
}

// The original stays under the backup name: a second name for the same file, which the
// rename of the staged file then takes the original name from. Never replaces a file.
void KeepBackup(const SourceText& text, const std::string& file, const std::string& backup, mode_t mode) {
  int error = ::link(file.c_str(), backup.c_str()) == 0 ? 0 : errno;
  if (error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP) {
    error = CopyToNewFile(text, backup, mode);
  }
  if (error == EEXIST) RefuseExistingBackup(text, backup);
  if (error != 0) Refuse(text, ErrorText(kCannotWriteText, error));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name still leads to the file that was read, as it was read: an editor may
// have saved it in place, or saved a new file under its name, while it was formatted.
bool StillAsRead(const std::string& file, const struct stat& read) {
  struct stat now {};
  return ::stat(file.c_str(), &now) == 0 && SameFile(now, read) && now.st_size == read.st_size &&
         now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec;
}

[[noreturn]] void RefuseChangedMeanwhile(const SourceText& text) { Refuse(text, Utf8(kChangedMeanwhileText)); }

// The formatted text takes the file's place only while the file is still the one that was
// read: checked before the backup is made and again just before the rename, after the
// slow writing out to the disk. A change found leaves the file as it now is, and no
// backup of this run.
void FormatInPlace(SourceText& text, const BatchContext& context, FileReport& report) {
  const std::string file = RealPathOf(text.hostPath);
  struct stat info {};
  if (::fstat(text.file.fd, &info) != 0) Refuse(text, ErrorText(kCannotOpenText, errno));
  if (!S_ISREG(info.st_mode)) Refuse(text, ErrorText(kCannotWriteText, EINVAL));
  Staging staging = StageBeside(text, file);
  FormatInto(text, context, Output{staging.file.fd});
  report.changed = !SameBytes(text, staging);
  if (!report.changed) return;  // an unchanged file is not rewritten, and needs no backup
  if (!StillAsRead(file, info)) RefuseChangedMeanwhile(text);
  std::string backup;
  if (context.options.backup) {
    backup = BackupBeside(text, file);
    if (backup == file) {
      Refuse(text, Utf8(kBackupIsSourceText) + "; " + Utf8(kFileUnchanged) + " (" + Utf8(kWithoutBackupHint) + ")");
    }
    KeepBackup(text, file, backup, info.st_mode & 07777);
  }
  Settle(text, staging, info.st_mode & 07777, &info);
  if (!StillAsRead(file, info)) {
    if (!backup.empty()) ::unlink(backup.c_str());
    RefuseChangedMeanwhile(text);
  }
  Rename(text, staging, file);
}

// The formatted text whole, where only a complete one may be delivered: in the worker's
// memory for a source in memory, else in a memory file.
struct WholeText {
  Staging staging;         // the memory file, when the text is not in memory
  std::string_view bytes;  // the text, when it is in memory
  bool InMemory() const { return staging.file.fd < 0; }
};

WholeText FormatWhole(SourceText& text, const BatchContext& context) {
  LoadSource(text);
  if (StagesInMemory(text)) {
    std::string& formatted = text.buffers->formatted;
    FormatInto(text, context, Output{-1, &formatted});
    return WholeText{Staging(), formatted};
  }
  WholeText whole{StageInMemory(text), {}};
  FormatInto(text, context, Output{whole.staging.file.fd});
  return whole;
}

// Writes the whole text to fd; the errno of a failure, or 0.
int Deliver(const WholeText& whole, int fd) {
  return whole.InMemory() ? WriteAll(fd, whole.bytes) : CopyStaged(whole.staging, fd);
}

// -o: a file is replaced whole by a rename, a device or pipe (/dev/null, /dev/stdout) is
// written to, since renaming over it would replace the device itself.
void FormatToOutputFile(SourceText& text, const BatchContext& context) {
  const std::string& output = context.options.outputPath;
  struct stat target {};
  const bool exists = ::stat(output.c_str(), &target) == 0;
  struct stat source {};
  if (exists && text.file.fd >= 0 && ::fstat(text.file.fd, &source) == 0 && SameFile(source, target)) {
    Refuse(text, Utf8(kOutputIsInputText));
  }
  if (exists && !S_ISREG(target.st_mode)) {
    const WholeText formatted = FormatWhole(text, context);
    UniqueFd device(::open(output.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    const int error = device.fd < 0 ? errno : Deliver(formatted, device.fd);
    if (error != 0) throw FileProblem{FileMessage(output, ErrorText(kCannotWriteText, error))};
    return;
  }
  const std::string destination = exists ? RealPathOf(output) : output;
  Staging staging = StageBeside(text, destination);
  FormatInto(text, context, Output{staging.file.fd});
  Commit(text, staging, destination, exists ? target.st_mode & 07777 : context.newFileMode,
         exists ? &target : nullptr);
}

// Standard output gets the text only when all of it is formatted: an editor that pipes a
// buffer through never receives half of it.
void FormatToStandardOutput(SourceText& text, const BatchContext& context) {
  const WholeText formatted = FormatWhole(text, context);
  if (const int error = Deliver(formatted, STDOUT_FILENO); error != 0) {
    throw FileProblem{"kolvexfmt: " + Utf8(kCannotWriteOutputText) + " " + HostErrorName(error) + "\n"};
  }
}

// --check and --diff: the formatted text is only compared.
void Inspect(SourceText& text, const BatchContext& context, FileReport& report) {
  const WholeText formatted = FormatWhole(text, context);
  report.changed = formatted.InMemory() ? text.bytes != formatted.bytes : !SameBytes(text, formatted.staging);
  if (!report.changed) return;
  if (!context.options.diff) {
    report.listing = text.name + "\n";
  } else if (formatted.InMemory()) {
    report.listing = UnifiedDiff(text.bytes, formatted.bytes, text.name, text.name);
  } else {
    report.listing = UnifiedDiff(ReadWhole(text), ReadWholeStaged(formatted.staging), text.name, text.name);
  }
}

// One source through deliver(text, report), every way a file can fail turned into its
// report.
template <typename Deliver>
FileReport Reported(const SourceFile& source, const BatchContext& context, FileBuffers& buffers, Deliver deliver) {
  FileReport report;
  try {
    SourceText text = OpenSource(source, context, buffers);
    deliver(text, report);
  } catch (const FileProblem& problem) {
    report.failed = true;
    report.messages = problem.line;
  } catch (const RunTimeError& error) {
    report.failed = true;
    report.messages = FileMessage(NameOf(source, context), DosErrorName(error.code) + "; " + Utf8(kFileUnchanged));
  } catch (const std::bad_alloc&) {
    report.failed = true;
    report.messages = FileMessage(NameOf(source, context), DosErrorName(kHeapOverflow) + "; " + Utf8(kFileUnchanged));
  }
  if (report.failed) {
    report.changed = false;
    report.listing.clear();
  }
  return report;
}

}  // namespace

std::string BackupPathOf(const std::string& sourcePath) { return BackupNameBeside(RealPathOf(sourcePath)); }

FileReport FormatFile(const SourceFile& source, const BatchContext& context) {
  FileBuffers buffers;
  return FormatFile(source, context, buffers);
}

FileReport FormatFile(const SourceFile& source, const BatchContext& context, FileBuffers& buffers) {
  const FmtOptions& options = context.options;
  return Reported(source, context, buffers, [&](SourceText& text, FileReport& report) {
    if (options.inPlace) {
      FormatInPlace(text, context, report);
    } else if (options.check || options.diff) {
      Inspect(text, context, report);
    } else if (!options.outputPath.empty()) {
      FormatToOutputFile(text, context);
    } else {
      FormatToStandardOutput(text, context);
    }
  });
}

FileReport FormatToText(const SourceFile& source, const BatchContext& context, std::string& formatted) {
  FileBuffers buffers;
  formatted.clear();
  return Reported(source, context, buffers, [&](SourceText& text, FileReport& report) {
    const WholeText whole = FormatWhole(text, context);
    formatted = whole.InMemory() ? std::string(whole.bytes) : ReadWholeStaged(whole.staging);
    report.changed = formatted != ReadWhole(text);
  });
}

}  // namespace kolvex
