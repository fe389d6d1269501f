// The encodings of source files: a source is read in its own encoding, handed to the engine
// in the engine's (the classic engine works on Kamenický bytes, one byte a character), and
// written back in its own, so that nothing but the formatting changes. Conversion goes
// through iconv, and Kamenický, which iconv does not know, through the system's own table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvex {

enum class Encoding {
  Kamenicky,  // the interactive program's code page (KEYBCS2)
  Utf8,
  Cp1250,  // Windows Central European
  Cp852,   // DOS Latin 2
  Latin1,  // ISO 8859-1
};

// "utf-8", "kamenicky", "cp1250", "cp852", "latin1", as the command line and kolvexfmt.toml
// write them.
std::optional<Encoding> EncodingFromName(std::string_view name);
const char* EncodingName(Encoding encoding);

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The result of a conversion: the text, or where and why it could not be converted.
struct Conversion {
  bool ok = false;
  std::string text;
  uint32_t line = 0;       // the line of the first byte that failed, counted from 1
  bool undecodable = false;  // the bytes are not text of the source encoding
  char32_t missing = 0;      // else: a character that the target encoding lacks
  uint8_t badByte = 0;       // for undecodable: the first byte that failed
  bool unavailable = false;  // the system's iconv cannot convert between the two at all
};

// bytes in from, as the same characters in to. Control bytes and line ends go through as
// they are, so lines and their numbers stay the same.
Conversion ConvertText(std::string_view bytes, Encoding from, Encoding to);

}  // namespace kolvex
