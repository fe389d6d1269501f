// Text files read and written through a buffer.
//
// Reading: a line ends at a CR, with one LF directly after it belonging to the same line
// end, or at a lone LF; a byte 0x1A ends the text, and nothing after it is read. A line is
// given as its first 255 bytes, the rest of it consumed, and LastLineTooLong() tells that
// bytes were left out: the callers decide what that means (the data files keep the first
// 255 bytes, the formatter refuses to cut source text). Memory stays bounded by the buffer
// whatever the length of a line. Writing: each line is its bytes and a line end (CR LF
// unless told otherwise). Both also work on bytes in memory, which the batch formatter uses
// for a source it has read whole and for the formatted text it only compares or prints.
//
// SourceOf and SinkOf give a reader and a writer as the line source and sink of an engine
// (util/line_io.h); a line that was longer than 255 bytes comes as cut.
//
// A failed read, write or close is fatal: it raises the run-time error (exit.h) naming the
// file's DOS path: 100 for a read, 101 for a write or for closing an output, 103 for a file
// used after its Close. The output keeps what reached the disk, and only whole lines of it:
// the buffer is written in whole lines, and a write that breaks off within a line has that
// line's start taken off the file again where the file allows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/counted_string.h"
#include "util/line_io.h"

namespace kolvex {

class TextReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Takes ownership of an open descriptor; the name is used in error reports.
  TextReader(int fd, const CountedString& dosPath);
  // Reads from bytes in memory (tests, standard input already read).
  static TextReader FromBytes(std::string bytes);
  // Reads the caller's bytes in place, without a copy; they must outlive the reader.
  static TextReader FromView(std::string_view bytes);
  TextReader(TextReader&&) noexcept;
  TextReader& operator=(TextReader&&) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // Closes the descriptor without raising.
  ~TextReader();

  // At the end of the file or at a byte 0x1A.
  bool AtEnd();
  // The next line without its line end, at most 255 bytes; valid until the next call of
  // NextLine or AtEnd (it may point into the buffer, which they refill). At the end: empty.
  std::string_view NextLine();
  // The line that NextLine gave last had more than 255 bytes.
  bool LastLineTooLong() const { return lastLineTooLong_; }
  // Which line end the file used first: "\r\n", "\r", "\n", or empty when none was read.
  std::string_view FirstLineEnd() const { return firstLineEnd_; }
  // Closes the file; a second Close does nothing.
  void Close();

 private:
  TextReader() = default;
  bool Fill();
  std::string_view LineInBuffer(const char* stop);
  void Keep(const char* bytes, size_t count);
  bool PeekByte(uint8_t& byte);
  void SkipLineEnd(uint8_t stop);
  void MustBeOpen() const;
  void CloseQuietly();

  int fd_ = -1;
  bool closed_ = false;
  CountedString dosPath_;
  std::string owned_;                 // the bytes of FromBytes
  std::unique_ptr<char[]> buffer_;    // kBufferSize bytes for a file, made at the first read
  const char* bytes_ = nullptr;       // what is being read: buffer_, owned_ or the caller's bytes
  size_t filled_ = 0;                 // how many of bytes_ are there
  size_t position_ = 0;
  bool endOfFile_ = false;
  bool sawCtrlZ_ = false;
  std::array<char, CountedString::kMaxLength> line_;  // a line that ran over a refill
  size_t lineLength_ = 0;
  bool lastLineTooLong_ = false;
  std::string_view firstLineEnd_;
};

class TextWriter {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Takes ownership of an open descriptor; the name is used in error reports.
  TextWriter(int fd, const CountedString& dosPath, std::string_view lineEnd = "\r\n");
  // Appends the lines to sink, which must outlive the writer; nothing can fail there.
  TextWriter(std::string& sink, std::string_view lineEnd = "\r\n");
  TextWriter(TextWriter&&) noexcept;
  TextWriter& operator=(TextWriter&&) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // Closes without raising (an explicit Close reports failures): what is buffered is written
  // out first unless a write has failed already.
  ~TextWriter();

  void WriteLine(std::string_view bytes);
  // Whole lines, each ended by one LF, the last one too: as many WriteLine calls, each
  // line getting the writer's line end; with LF as the line end, copied in one piece.
  void WriteLfLines(std::string_view lines);
  // Writes out what is buffered.
  void Flush();
  // Flushes and closes; a second Close does nothing.
  void Close();
  // Whether the file written still has a name: false once its last name was taken away
  // (the file, or its directory, removed meanwhile), which leaves what was written nowhere.
  bool StillNamed() const;

 private:
  void BufferLine(std::string_view bytes);
  void BufferLfRun(std::string_view lines);
  void Grow(size_t size);
  int WriteOut();
  size_t WholeLinesIn(size_t bytesWritten) const;
  void DropPartialLine(size_t bytesWritten);
  void CloseQuietly();

  int fd_ = -1;
  bool closed_ = false;
  bool failed_ = false;
  CountedString dosPath_;
  std::string lineEnd_;
  std::string* sink_ = nullptr;  // the memory the lines go to, instead of a descriptor
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  std::vector<size_t> lineEnds_;  // where each buffered line, or run of LF lines, ends in buffer_
  // Where each run of lines that WriteLfLines buffered in one piece starts and ends: with
  // LF as the line end, the LFs of a run are its line ends.
  std::vector<std::pair<size_t, size_t>> lfRuns_;
  int64_t fileOffset_ = -1;       // where buffer_ starts in the file; -1 when it cannot seek
};

// The reader and the writer must outlive what is made of them.
LineSource SourceOf(TextReader& reader);
LineSink SinkOf(TextWriter& writer);

}  // namespace kolvex
