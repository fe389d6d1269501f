// Fuzz target: the line loop on arbitrary bytes, with arbitrary settings and small arbitrary
// words and separators lists, checking after every step what the loop promises: each split
// shortens the line, each written line fits (maxLineLength + 1 for the doubled-apostrophe
// piece), the formatter's invariant holds after every line, text pushed back is shorter
// than the line it came from (so the run ends), the output file holds exactly the lines
// written, and no character of the source is lost, added or moved out of its order.
//
// Input layout (fuzz/corpus/line_loop_fuzz holds seeds in it):
//   byte 1  bits 0-2 tabSize (taken mod 6), bit 3 hardSpaces
//   byte 2  maxLineLength = 60 + byte mod 78
//   byte 3  low nibble: lines of the words file, high nibble: lines of the separators file
//   then those lines, each ended by LF, then the source file (every byte after them).
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formatter.h"
#include "engine/line_loop.h"
#include "platform/exit.h"
#include "platform/text_files.h"

namespace kolvex {
namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "line_loop_fuzz: %s: \"%.*s\"\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void Check(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) Fail(what, detail);
}

struct FuzzInput {
  Settings settings;
  std::vector<std::string> wordsLines;
  std::vector<std::string> separatorsLines;
  std::string source;
};

// The next line of the header's data files: the bytes up to an LF (or the end).
std::string TakeDataLine(std::string_view& data) {
  const size_t end = data.find('\n');
  const std::string line(data.substr(0, end));
  data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  return line;
}

bool ParseInput(const uint8_t* bytes, size_t size, FuzzInput& input) {
  if (size < 3) return false;
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  input.settings.tabSize = static_cast<uint8_t>((bytes[0] & 7) % 6);
  input.settings.hardSpaces = (bytes[0] & 8) != 0;
  input.settings.maxLineLength = static_cast<uint8_t>(60 + bytes[1] % 78);
  input.settings.autoSplit = true;
  input.settings.unknownWordPolicy = FirstOccurrence;
  const int words = bytes[2] & 15;
  const int separators = bytes[2] >> 4;
  data.remove_prefix(3);
  for (int i = 0; i < words; ++i) input.wordsLines.push_back(TakeDataLine(data));
  for (int i = 0; i < separators; ++i) input.separatorsLines.push_back(TakeDataLine(data));
  input.source = std::string(data);
  return true;
}

// A list as the data files load it: comment and empty lines skipped, each entry in front,
// underscores of the separators file turned into spaces.
WordList LoadList(const std::vector<std::string>& lines, bool underscoresAreSpaces) {
  WordList list;
  for (std::string line : lines) {
    const CountedString entry(line);
    if (entry.Empty() || entry.First() == '%') continue;
    CountedString text = entry;
    if (underscoresAreSpaces) {
      for (int i = 1; i <= text.Length(); ++i) {
        if (text.At(i) == '_') text.Set(i, ' ');
      }
    }
    AddWord(list, text);
  }
  return list;
}

// The input lines as the loop's reader gives them.
std::vector<std::string> ReadLines(const std::string& source, bool& anyTooLong) {
  std::vector<std::string> lines;
  anyTooLong = false;
  TextReader reader = TextReader::FromBytes(source);
  while (!reader.AtEnd()) {
    lines.emplace_back(reader.NextLine());
    anyTooLong = anyTooLong || reader.LastLineTooLong();
  }
  return lines;
}

// How often each character occurs, letters without regard to ASCII case, blanks not
// counted: what formatting may not change about a text. Indentation and spacing change the
// blanks, spelling the case of letters.
using CharCounts = std::array<uint64_t, 256>;

void CountChars(std::string_view text, CharCounts& counts) {
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == ' ' || c == '\t') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    ++counts[c];
  }
}

// Every character of the source reaches the output, except what the Parts say is added or
// taken: a split adds "'+" and "'" where it breaks a literal, and the semicolon directly
// after a begin (or another block keyword whose rest moves on) is dropped.
void CheckNothingLost(const CharCounts& in, const CharCounts& out, bool finished) {
  for (int c = 0; c < 256; ++c) {
    const bool mayGrow = c == '\'' || c == '+';
    const bool mayShrink = c == ';' || !finished;  // a stopped run wrote a part only
    if ((out[c] > in[c] && !mayGrow) || (out[c] < in[c] && !mayShrink)) {
      char detail[64];
      std::snprintf(detail, sizeof detail, "byte %d: %llu in, %llu out", c, static_cast<unsigned long long>(in[c]),
                    static_cast<unsigned long long>(out[c]));
      Fail(out[c] > in[c] ? "the output holds a character the source did not" : "a character of the source was lost",
           detail);
    }
  }
}

// The characters of a text that keep their order through formatting: blanks left out,
// letters without regard to ASCII case.
std::string OrderedChars(std::string_view text) {
  std::string chars;
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    chars += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return chars;
}

// A split keeps the line's characters in their order: the piece and the rest hold them,
// with the "'+" and "'" that close and reopen a broken literal added.
void CheckSplitKeepsOrder(const CountedString& whole, const CountedString& piece, const CountedString& rest) {
  const std::string w = OrderedChars(whole.View()), p = OrderedChars(piece.View()), r = OrderedChars(rest.View());
  if (p + r == w) return;
  const bool broken = p.size() >= 2 && p.ends_with("'+") && r.starts_with("'");
  Check(broken && p.substr(0, p.size() - 2) + r.substr(1) == w, "a split changed the line's characters", whole.View());
}

// The formatted lines (before splitting) hold the characters of the input lines in their
// order; only the semicolon after a block keyword is dropped. A stopped run wrote the
// first part of them.
void CheckOrderKept(const std::vector<std::string>& inputLines, const std::string& formatted, bool finished) {
  std::string in;
  for (const std::string& line : inputLines) in += OrderedChars(line);
  const std::string out = OrderedChars(formatted);
  size_t i = 0;
  for (size_t j = 0; j < out.size(); ++j) {
    while (i < in.size() && in[i] != out[j] && in[i] == ';') ++i;
    if (i == in.size() || in[i] != out[j]) Fail("the output does not keep the characters of the input in order", formatted);
    ++i;
  }
  while (finished && i < in.size() && in[i] == ';') ++i;
  Check(!finished || i == in.size(), "a finished run did not write every character of its input");
}

std::string ReadBack(int fd) {
  std::string bytes;
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return bytes;
}

void RunOne(const FuzzInput& input) {
  bool anyTooLong = false;
  const std::vector<std::string> inputLines = ReadLines(input.source, anyTooLong);
  const uint8_t m = input.settings.maxLineLength;

  EngineCallbacks callbacks;
  // First-occurrence spelling and automatic splitting never ask the user.
  callbacks.askSpelling = [](const CountedString&) -> std::optional<CountedString> {
    Fail("the spelling prompt was asked for under the first-occurrence policy");
  };
  callbacks.editLongLine = [](const CountedString&) -> std::optional<uint8_t> { Fail("a manual split was asked for"); };
  uint32_t unbalancedReports = 0;
  callbacks.reportUnbalancedEnd = [&] { ++unbalancedReports; };

  Formatter formatter(input.settings, LoadList(input.wordsLines, false), LoadList(input.separatorsLines, true),
                      callbacks);
  formatter.ResetState();

  std::string written;
  std::string formatted;    // each pass's line as FormatLine gave it, before splitting
  bool passBegins = true;   // nothing of this pass is written yet
  size_t nextInputLine = 0;
  CountedString handledPending;  // the pushed-back text that the next pass handles
  LineLoopHooks hooks;
  hooks.lineWritten = [&](const CountedString& line) {
    Check(line.Length() <= m + 1, "a written line is longer than maxLineLength + 1", line.View());
    written.append(line.View()).append("\r\n");
    if (passBegins) formatted.append(line.View()).append("\n");
    passBegins = false;
  };
  hooks.lineSplit = [&](const CountedString& whole, const CountedString& piece, const CountedString& rest) {
    Check(whole.Length() > m, "a line no longer than maxLineLength was split", whole.View());
    Check(rest.Length() < whole.Length(), "a split left a line no shorter", whole.View());
    Check(piece.Length() <= m + 1, "a piece is longer than maxLineLength + 1", whole.View());
    CheckSplitKeepsOrder(whole, piece, rest);
    if (passBegins) formatted.append(whole.View()).append("\n");
    passBegins = false;
  };
  hooks.lineFormatted = [&](const CountedString& line, const FormattedLine& result) {
    Check(result.stop == LineStop::None, "a line that must not be written is to be written");
    // The line this pass handled: the text pushed back before it, else the next input line.
    if (!handledPending.Empty()) {
      Check(line == handledPending, "the pushed-back text was not the next line", line.View());
    } else {
      Check(nextInputLine < inputLines.size(), "the loop handled more input lines than the file has");
      Check(line.View() == inputLines[nextInputLine++], "the next input line was not the next line", line.View());
    }
    Check(result.pushedBack.Length() < line.Length() || result.pushedBack.Empty(),
          "text pushed back is no shorter than the line it came from", result.pushedBack.View());
    handledPending = result.pushedBack;
  };
  hooks.afterLine = [&] {
    const FormatterState& state = formatter.state();
    Check(FormatterInvariantHolds(state), "the formatter's invariant does not hold after a line");
    Check(!state.lineOverflowed, "a line that lost bytes was written");
    Check(state.pendingLine.Empty(), "the formatter kept pushed-back text between lines");
    passBegins = true;
  };

  const int fd = ::memfd_create("kolvex-fuzz-output", MFD_CLOEXEC);
  if (fd < 0) Fail("memfd_create failed");
  const int readBack = ::dup(fd);
  uint32_t lineNumber = 0;
  LoopResult result;
  {
    TextReader reader = TextReader::FromBytes(input.source);
    TextWriter writer(fd, CountedString("C:\\OUT.PAS"));
    result = RunLineLoop(formatter, SourceOf(reader), SinkOf(writer), hooks, lineNumber);
    writer.Close();
  }
  const std::string output = ReadBack(readBack);
  ::close(readBack);

  Check(output == written, "the output file does not hold exactly the lines written");
  switch (result.end) {
    case LoopEnd::Finished:
      Check(!anyTooLong, "a line longer than 255 bytes was formatted");
      Check(result.inputLine == inputLines.size(), "the run finished before the end of its input");
      Check(unbalancedReports == 0, "an unbalanced end was reported, yet the run finished");
      break;
    case LoopEnd::UnbalancedEnd:
      Check(unbalancedReports == 1, "an unbalanced end stopped the run without one report");
      Check(result.inputLine >= 1 && result.inputLine <= inputLines.size(), "the unbalanced end names no input line");
      break;
    case LoopEnd::LineTooLong:
      Check(result.inputLine >= 1 && result.inputLine <= inputLines.size(), "the long line names no input line");
      break;
    case LoopEnd::Quit:
      Fail("the run was ended as if by the user");
  }

  // Input lines hold no CR or LF, so every CR LF of the output is a line end.
  CharCounts in{}, out{};
  for (const std::string& line : inputLines) CountChars(line, in);
  CountChars(output, out);
  size_t lineEnds = 0;
  for (size_t i = output.find("\r\n"); i != std::string::npos; i = output.find("\r\n", i + 2)) ++lineEnds;
  out['\r'] -= lineEnds;
  out['\n'] -= lineEnds;
  CheckNothingLost(in, out, result.end == LoopEnd::Finished);
  CheckOrderKept(inputLines, formatted, result.end == LoopEnd::Finished);
}

}  // namespace
}  // namespace kolvex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kolvex::FuzzInput input;
  if (!kolvex::ParseInput(data, size, input)) return 0;
  try {
    kolvex::RunOne(input);
  } catch (const kolvex::RunTimeError& error) {
    // Nothing of a run in memory may fail as a file operation.
    kolvex::Fail("a run-time error on a file in memory", error.message);
  }
  return 0;
}
