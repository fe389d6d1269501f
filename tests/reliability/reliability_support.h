// What the reliability tests share: the hostile sources, and the check that formatting
// lost no character of a source (it may change blanks and the case of letters, add the
// "'+" and "'" of a broken literal and drop the semicolon after a begin, nothing else).
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "platform/text_files.h"

namespace kolvex::reliability {

// ---- Nothing lost --------------------------------------------------------------------

// How often each character occurs, letters without regard to ASCII case, blanks and line
// ends not counted.
using CharCounts = std::array<uint64_t, 256>;

inline void CountChars(std::string_view text, CharCounts& counts) {
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    ++counts[c];
  }
}

// The characters of a source as its lines are read (nothing after a 0x1A).
inline CharCounts SourceChars(const std::string& source) {
  CharCounts counts{};
  TextReader reader = TextReader::FromBytes(source);
  while (!reader.AtEnd()) CountChars(reader.NextLine(), counts);
  return counts;
}

// The first character that formatting lost or made up, or empty. A whole run keeps every
// character; a run that stopped early wrote the first part of the text only.
inline std::string LostCharacter(const std::string& source, const std::string& output, bool wholeRun) {
  const CharCounts in = SourceChars(source);
  CharCounts out{};
  CountChars(output, out);
  for (int c = 0; c < 256; ++c) {
    const bool mayGrow = c == '\'' || c == '+';
    const bool mayShrink = c == ';' || !wholeRun;
    if ((out[c] > in[c] && !mayGrow) || (out[c] < in[c] && !mayShrink)) {
      return "byte " + std::to_string(c) + ": " + std::to_string(in[c]) + " in the source, " +
             std::to_string(out[c]) + " in the output";
    }
  }
  return "";
}

// ---- Hostile sources -------------------------------------------------------------------

inline std::string Repeat(std::string_view text, int times) {
  std::string result;
  result.reserve(text.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

inline std::string EveryHighByte() {
  std::string bytes;
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// Bytes of a fixed generator, the same on every machine.
inline std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

inline constexpr size_t kTenMegabytes = 10 * 1024 * 1024;
inline constexpr int kNestedBlocks = 10'000;

}  // namespace kolvex::reliability
