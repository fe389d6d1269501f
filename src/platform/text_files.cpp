// Text files through a buffer: lines read by the line-end rule of the system (CR, CR LF,
// lone LF; 0x1A ends the text) and lines written in whole lines, every failure fatal.
#include "platform/text_files.h"

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/exit.h"
#include "platform/file_faults.h"

namespace kolvex {

namespace {

constexpr char kCtrlZ = 0x1A;

constexpr bool IsLineStop(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// The first CR, LF or 0x1A in [from, end), or end: sixteen bytes at a time where the
// processor compares sixteen at once (every x86-64 does), then eight at a time, a word
// whose bytes hold none of the three passing with a few operations (a byte equal to the
// one looked for becomes zero, and the lowest zero byte of a word is found exactly).
const char* FindLineStop(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (; end - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                       _mm_cmpeq_epi8(bytes, ctrlZ));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return from + std::countr_zero(mask);
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const auto zeroBytes = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - from >= 8; from += 8) {
      uint64_t word;
      std::memcpy(&word, from, 8);
      const uint64_t stops = zeroBytes(word ^ (kOnes * '\r')) | zeroBytes(word ^ (kOnes * '\n')) |
                             zeroBytes(word ^ (kOnes * static_cast<uint8_t>(kCtrlZ)));
      if (stops != 0) return from + std::countr_zero(stops) / 8;
    }
  }
  while (from != end && !IsLineStop(*from)) ++from;
  return from;
}

// Closing a descriptor that the kernel has released already (EINTR on Linux) is no failure.
int CloseDescriptor(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

}  // namespace

// ---- Reading --------------------------------------------------------------------------------

TextReader::TextReader(int fd, const CountedString& dosPath) : fd_(fd), dosPath_(dosPath) {}

TextReader TextReader::FromBytes(std::string bytes) {
  TextReader reader;
  reader.owned_ = std::move(bytes);
  reader.bytes_ = reader.owned_.data();
  reader.filled_ = reader.owned_.size();
  reader.endOfFile_ = true;
  return reader;
}

TextReader TextReader::FromView(std::string_view bytes) {
  TextReader reader;
  reader.bytes_ = bytes.data();
  reader.filled_ = bytes.size();
  reader.endOfFile_ = true;
  return reader;
}

TextReader::TextReader(TextReader&& other) noexcept { *this = std::move(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this == &other) return *this;
  CloseQuietly();
  const bool readsOwned = other.bytes_ != nullptr && other.bytes_ == other.owned_.data();
  fd_ = std::exchange(other.fd_, -1);
  closed_ = other.closed_;
  dosPath_ = other.dosPath_;
  owned_ = std::move(other.owned_);
  buffer_ = std::move(other.buffer_);
  bytes_ = readsOwned ? owned_.data() : std::exchange(other.bytes_, nullptr);  // a short owned_ moves its bytes
  filled_ = std::exchange(other.filled_, 0);
  position_ = std::exchange(other.position_, 0);
  endOfFile_ = other.endOfFile_;
  sawCtrlZ_ = other.sawCtrlZ_;
  std::memcpy(line_.data(), other.line_.data(), other.lineLength_);
  lineLength_ = other.lineLength_;
  lastLineTooLong_ = other.lastLineTooLong_;
  firstLineEnd_ = other.firstLineEnd_;
  return *this;
}

TextReader::~TextReader() { CloseQuietly(); }

void TextReader::CloseQuietly() {
  if (fd_ >= 0) CloseDescriptor(std::exchange(fd_, -1));
}

void TextReader::MustBeOpen() const {
  if (closed_) RaiseRunTimeError(kFileNotOpen, dosPath_);
}

// Reads the next part of the file into the buffer; false at the end of the file.
bool TextReader::Fill() {
  if (endOfFile_) return false;
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    bytes_ = buffer_.get();
  }
  position_ = 0;
  filled_ = 0;
  ssize_t count = -1;
  int hostError = 0;
  do {
    if (InjectFileFault(FileOperation::kRead, hostError)) break;
    count = ::read(fd_, buffer_.get(), kBufferSize);
    hostError = count < 0 ? errno : 0;
  } while (count < 0 && hostError == EINTR);
  if (count < 0) {
    endOfFile_ = true;
    RaiseRunTimeError(kDiskReadError, dosPath_);
  }
  filled_ = static_cast<size_t>(count);
  endOfFile_ = count == 0;
  return count > 0;
}

bool TextReader::AtEnd() {
  MustBeOpen();
  if (sawCtrlZ_) return true;
  if (position_ == filled_ && !Fill()) return true;
  if (bytes_[position_] == kCtrlZ) sawCtrlZ_ = true;
  return sawCtrlZ_;
}

// Appends to the line what fits in 255 bytes; the rest is consumed and only noted.
void TextReader::Keep(const char* bytes, size_t count) {
  const size_t room = line_.size() - lineLength_;
  if (count > room) {
    lastLineTooLong_ = true;
    count = room;
  }
  std::memcpy(line_.data() + lineLength_, bytes, count);
  lineLength_ += count;
}

bool TextReader::PeekByte(uint8_t& byte) {
  if (position_ == filled_ && !Fill()) return false;
  byte = static_cast<uint8_t>(bytes_[position_]);
  return true;
}

// After the CR or LF that ended a line: one LF directly after a CR belongs to the same end.
void TextReader::SkipLineEnd(uint8_t stop) {
  std::string_view end = "\n";
  if (stop == '\r') {
    uint8_t next = 0;
    if (PeekByte(next) && next == '\n') {
      ++position_;
      end = "\r\n";
    } else {
      end = "\r";
    }
  }
  if (firstLineEnd_.empty()) firstLineEnd_ = end;
}

// The line from the position up to stop, its line end or 0x1A, given where it lies. The
// caller has made sure that looking past a CR needs no refill.
std::string_view TextReader::LineInBuffer(const char* stop) {
  const char* const start = bytes_ + position_;
  size_t length = static_cast<size_t>(stop - start);
  if (length > line_.size()) {
    lastLineTooLong_ = true;
    length = line_.size();
  }
  position_ = static_cast<size_t>(stop - bytes_);
  if (*stop == kCtrlZ) {
    sawCtrlZ_ = true;  // the 0x1A itself is never passed
  } else {
    ++position_;
    SkipLineEnd(static_cast<uint8_t>(*stop));
  }
  return {start, length};
}

std::string_view TextReader::NextLine() {
  MustBeOpen();
  lineLength_ = 0;
  lastLineTooLong_ = false;
  bool begun = false;  // the first bytes of the line are in line_ already
  while (!sawCtrlZ_) {
    if (position_ == filled_ && !Fill()) break;
    const char* start = bytes_ + position_;
    const char* const end = bytes_ + filled_;
    const char* stop = FindLineStop(start, end);
    // Most lines lie whole in the buffer, their line end too: no copy. A CR that is the
    // last byte read may have its LF in the next part of the file, whose reading would
    // overwrite the line.
    const bool endSeen = stop != end && (stop + 1 != end || *stop != '\r' || endOfFile_);
    if (!begun && endSeen) return LineInBuffer(stop);
    Keep(start, static_cast<size_t>(stop - start));
    begun = true;
    position_ += static_cast<size_t>(stop - start);
    if (stop == end) continue;
    if (*stop == kCtrlZ) {
      sawCtrlZ_ = true;
      break;
    }
    ++position_;
    SkipLineEnd(static_cast<uint8_t>(*stop));
    break;
  }
  return {line_.data(), lineLength_};
}

void TextReader::Close() {
  if (closed_) return;
  closed_ = true;
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  int hostError = 0;
  if (InjectFileFault(FileOperation::kClose, hostError)) {
    CloseDescriptor(fd);
  } else {
    hostError = CloseDescriptor(fd);
  }
  if (hostError != 0) RaiseRunTimeError(hostError == EBADF ? kFileNotOpen : kDiskReadError, dosPath_);
}

// ---- Writing --------------------------------------------------------------------------------

TextWriter::TextWriter(int fd, const CountedString& dosPath, std::string_view lineEnd)
    : fd_(fd), dosPath_(dosPath), lineEnd_(lineEnd) {
  fileOffset_ = ::lseek(fd, 0, SEEK_CUR);
}

TextWriter::TextWriter(std::string& sink, std::string_view lineEnd) : lineEnd_(lineEnd), sink_(&sink) {}

TextWriter::TextWriter(TextWriter&& other) noexcept { *this = std::move(other); }

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this == &other) return *this;
  CloseQuietly();
  fd_ = std::exchange(other.fd_, -1);
  closed_ = other.closed_;
  failed_ = other.failed_;
  dosPath_ = other.dosPath_;
  lineEnd_ = std::move(other.lineEnd_);
  sink_ = std::exchange(other.sink_, nullptr);
  buffer_ = std::move(other.buffer_);
  capacity_ = std::exchange(other.capacity_, 0);
  used_ = std::exchange(other.used_, 0);
  lineEnds_ = std::move(other.lineEnds_);
  lfRuns_ = std::move(other.lfRuns_);
  fileOffset_ = other.fileOffset_;
  return *this;
}

TextWriter::~TextWriter() { CloseQuietly(); }

void TextWriter::CloseQuietly() {
  if (fd_ < 0) return;
  if (!failed_) WriteOut();
  CloseDescriptor(std::exchange(fd_, -1));
}

void TextWriter::WriteLine(std::string_view bytes) {
  if (closed_) RaiseRunTimeError(kFileNotOpen, dosPath_);
  if (sink_ != nullptr) {
    sink_->append(bytes).append(lineEnd_);
    return;
  }
  if (failed_) RaiseRunTimeError(kDiskWriteError, dosPath_);
  BufferLine(bytes);
}

void TextWriter::WriteLfLines(std::string_view lines) {
  if (closed_) RaiseRunTimeError(kFileNotOpen, dosPath_);
  const bool lfEnds = lineEnd_ == "\n";
  if (sink_ != nullptr && lfEnds) {
    sink_->append(lines);
    return;
  }
  if (sink_ == nullptr && failed_) RaiseRunTimeError(kDiskWriteError, dosPath_);
  if (sink_ == nullptr && lfEnds) {
    BufferLfRun(lines);
    return;
  }
  for (size_t start = 0; start < lines.size();) {
    const size_t end = std::min(lines.find('\n', start), lines.size());
    const std::string_view line = lines.substr(start, end - start);
    if (sink_ != nullptr) {
      sink_->append(line).append(lineEnd_);
    } else {
      BufferLine(line);
    }
    start = end + 1;
  }
}

// The lines that fit go into the buffer with one copy, the buffer flushed where WriteLine
// would flush it: before a line that does not fit, and once it is full. A line longer than
// the buffer goes alone, as WriteLine puts it.
void TextWriter::BufferLfRun(std::string_view lines) {
  while (!lines.empty()) {
    const size_t room = used_ < kBufferSize ? kBufferSize - used_ : 0;
    size_t fitting = lines.size();
    if (fitting > room) {
      const void* lastEnd = room == 0 ? nullptr : ::memrchr(lines.data(), '\n', room);
      fitting = lastEnd == nullptr ? 0 : static_cast<size_t>(static_cast<const char*>(lastEnd) - lines.data()) + 1;
    }
    if (fitting == 0 && used_ != 0) {
      Flush();
      continue;
    }
    if (fitting == 0) {
      const size_t end = std::min(lines.find('\n'), lines.size() - 1);
      BufferLine(lines.substr(0, end));
      lines.remove_prefix(end + 1);
      continue;
    }
    if (capacity_ < kBufferSize) Grow(kBufferSize);
    std::memcpy(buffer_.get() + used_, lines.data(), fitting);
    lfRuns_.emplace_back(used_, used_ + fitting);
    used_ += fitting;
    lineEnds_.push_back(used_);
    lines.remove_prefix(fitting);
    if (used_ >= kBufferSize || !lines.empty()) Flush();
  }
}

// One line and its line end into the buffer. The buffer holds whole lines only, so every
// write the host sees ends at a line end.
void TextWriter::BufferLine(std::string_view bytes) {
  const size_t size = bytes.size() + lineEnd_.size();
  if (used_ != 0 && used_ + size > kBufferSize) Flush();
  if (used_ + size > capacity_) Grow(used_ + size);
  if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  std::memcpy(buffer_.get() + used_ + bytes.size(), lineEnd_.data(), lineEnd_.size());
  used_ += size;
  lineEnds_.push_back(used_);
  if (used_ >= kBufferSize) Flush();
}

// Room for at least size bytes, the buffered ones kept: made at the first line, and larger
// only for a line longer than the buffer.
void TextWriter::Grow(size_t size) {
  const size_t capacity = std::max(size, kBufferSize);
  std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ != 0) std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

// Writes the buffer to the host, going on after a short write or an interruption; 0 or the
// errno of the failure. After a failure the writer is spent and its buffer dropped.
int TextWriter::WriteOut() {
  size_t written = 0;
  while (written < used_) {
    int hostError = 0;
    ssize_t count = -1;
    if (!InjectFileFault(FileOperation::kWrite, hostError)) {
      count = ::write(fd_, buffer_.get() + written, used_ - written);
      hostError = count < 0 ? errno : 0;
    }
    if (count < 0 && hostError == EINTR) continue;
    if (count <= 0) {
      failed_ = true;
      DropPartialLine(written);
      used_ = 0;
      lineEnds_.clear();
      lfRuns_.clear();
      return count < 0 ? hostError : ENOSPC;
    }
    written += static_cast<size_t>(count);
  }
  if (fileOffset_ >= 0) fileOffset_ += static_cast<int64_t>(written);
  used_ = 0;
  lineEnds_.clear();
  lfRuns_.clear();
  return 0;
}

// How many of the buffer's first bytesWritten bytes are whole lines.
size_t TextWriter::WholeLinesIn(size_t bytesWritten) const {
  const auto after = std::upper_bound(lineEnds_.begin(), lineEnds_.end(), bytesWritten);
  size_t whole = after == lineEnds_.begin() ? 0 : *(after - 1);
  for (const auto& [start, end] : lfRuns_) {
    if (start >= bytesWritten || end <= bytesWritten) continue;  // not the run broken off
    const void* lastEnd = ::memrchr(buffer_.get() + start, '\n', bytesWritten - start);
    if (lastEnd != nullptr) whole = static_cast<size_t>(static_cast<const char*>(lastEnd) - buffer_.get()) + 1;
  }
  return whole;
}

// A write that broke off inside a line left the start of that line on the disk: the file is
// cut back to the last whole line, where it can be (a pipe or a device cannot).
void TextWriter::DropPartialLine(size_t bytesWritten) {
  const size_t whole = WholeLinesIn(bytesWritten);
  if (whole < bytesWritten && fileOffset_ >= 0) {
    [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(fileOffset_ + static_cast<int64_t>(whole)));
  }
}

void TextWriter::Flush() {
  if (closed_) RaiseRunTimeError(kFileNotOpen, dosPath_);
  if (failed_) RaiseRunTimeError(kDiskWriteError, dosPath_);
  if (WriteOut() != 0) RaiseRunTimeError(kDiskWriteError, dosPath_);
}

bool TextWriter::StillNamed() const {
  struct stat info {};
  return fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 0;
}

void TextWriter::Close() {
  if (closed_) return;
  closed_ = true;
  if (fd_ < 0) return;
  const bool writtenOut = !failed_ && WriteOut() == 0;
  const int fd = std::exchange(fd_, -1);
  int hostError = 0;
  if (InjectFileFault(FileOperation::kClose, hostError)) {
    CloseDescriptor(fd);
  } else {
    hostError = CloseDescriptor(fd);
  }
  if (!writtenOut) RaiseRunTimeError(kDiskWriteError, dosPath_);
  if (hostError != 0) RaiseRunTimeError(hostError == EBADF ? kFileNotOpen : kDiskWriteError, dosPath_);
}

LineSource SourceOf(TextReader& reader) {
  return {[&reader] { return reader.AtEnd(); },
          [&reader] {
            const std::string_view text = reader.NextLine();
            return SourceLine{text, reader.LastLineTooLong()};
          }};
}

LineSink SinkOf(TextWriter& writer) {
  return {[&writer](std::string_view line) { writer.WriteLine(line); },
          [&writer](std::string_view lines) { writer.WriteLfLines(lines); }};
}

}  // namespace kolvex
