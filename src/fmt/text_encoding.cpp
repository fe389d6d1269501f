// Conversions between the encodings of sources, each through UTF-8: the source's bytes to
// UTF-8, then UTF-8 to the target. iconv does both steps for the encodings it knows, and it
// refuses a byte that is no character of its encoding and a character that the target
// lacks, rather than putting something else in its place. Kamenický goes through the code
// page's table; its bytes below 0x80 are ASCII and the control bytes of a text file.
#include "fmt/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "util/kamenicky.h"
#include "util/utf8.h"

namespace kolvex {

namespace {

struct Named {
  Encoding encoding;
  const char* name;
  const char* iconvName;  // nullptr: not through iconv
};

constexpr std::array<Named, 5> kEncodings = {{
    {Encoding::Utf8, "utf-8", "UTF-8"},
    {Encoding::Kamenicky, "kamenicky", nullptr},
    {Encoding::Cp1250, "cp1250", "CP1250"},
    {Encoding::Cp852, "cp852", "CP852"},
    {Encoding::Latin1, "latin1", "ISO-8859-1"},
}};

const Named& NamedOf(Encoding encoding) {
  return *std::find_if(kEncodings.begin(), kEncodings.end(), [&](const Named& n) { return n.encoding == encoding; });
}

// The line of the byte at offset: lines end at CR, CR LF or LF, as the engine reads them.
uint32_t LineAt(std::string_view bytes, size_t offset) {
  uint32_t line = 1;
  for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++line;
  }
  return line;
}

// The code point of the UTF-8 sequence at offset (the text is valid UTF-8 there).
char32_t CodePointAt(std::string_view utf8, size_t offset) {
  size_t i = offset;
  const long code = DecodeUtf8(utf8.data(), utf8.size(), i);
  return code < 0 ? 0xFFFD : static_cast<char32_t>(code);
}

Conversion Failed(std::string_view bytes, size_t offset, bool undecodable, char32_t missing) {
  Conversion failure;
  failure.line = LineAt(bytes, offset);
  failure.undecodable = undecodable;
  failure.missing = missing;
  if (offset < bytes.size()) failure.badByte = static_cast<uint8_t>(bytes[offset]);
  return failure;
}

// One step through iconv. A failure gives the offset of the input that failed.
Conversion ThroughIconv(std::string_view bytes, const char* from, const char* to, bool decoding) {
  const iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    Conversion failure;
    failure.unavailable = true;
    return failure;
  }
  Conversion result;
  result.text.resize(bytes.size() * 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  size_t done = 0;
  for (;;) {
    char* out = result.text.data() + done;
    size_t outLeft = result.text.size() - done;
    const size_t converted = ::iconv(converter, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
    const int error = converted == static_cast<size_t>(-1) ? errno : 0;
    done = static_cast<size_t>(out - result.text.data());
    if (error == E2BIG) {
      result.text.resize(result.text.size() * 2);
      continue;
    }
    if (error != 0) {
      ::iconv_close(converter);
      const size_t offset = static_cast<size_t>(in - bytes.data());
      return Failed(bytes, offset, decoding, decoding ? 0 : CodePointAt(bytes, offset));
    }
    if (inLeft == 0) break;
  }
  ::iconv_close(converter);
  result.text.resize(done);
  result.ok = true;
  return result;
}

// The length of the run of ASCII bytes from i: most of a source, copied whole.
size_t AsciiRun(std::string_view text, size_t i) {
  size_t end = i;
  while (end < text.size() && static_cast<uint8_t>(text[end]) < 0x80) ++end;
  return end - i;
}

// One UTF-8 sequence at text[i] in its shortest form, no surrogate, at most U+10FFFF; -1
// for anything else, which is no text.
long DecodeStrictUtf8(std::string_view text, size_t& i) {
  const size_t at = i;
  const long code = DecodeUtf8(text.data(), text.size(), i);
  const size_t length = i - at;
  const bool shortest = code >= 0 && (length == 1 || (length == 2 && code >= 0x80) ||
                                      (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000));
  if (!shortest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    i = at;
    return -1;
  }
  return code;
}

Conversion KamenickyToUtf8Text(std::string_view bytes) {
  Conversion result;
  result.text.reserve(bytes.size() + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size();) {
    if (const size_t run = AsciiRun(bytes, i); run > 0) {
      result.text.append(bytes.substr(i, run));
      i += run;
      continue;
    }
    AppendUtf8(result.text, kKamenickyToUnicode[static_cast<uint8_t>(bytes[i++])]);
  }
  result.ok = true;
  return result;
}

Conversion CheckedUtf8(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    if (const size_t run = AsciiRun(utf8, i); run > 0) {
      i += run;
    } else if (DecodeStrictUtf8(utf8, i) < 0) {
      return Failed(utf8, i, true, 0);
    }
  }
  Conversion same;
  same.ok = true;
  same.text = std::string(utf8);
  return same;
}

// The Kamenický byte of each character above ASCII, sorted by code point.
const std::array<std::pair<char32_t, uint8_t>, 128>& KamenickyBytes() {
  static const auto table = [] {
    std::array<std::pair<char32_t, uint8_t>, 128> sorted{};
    for (int b = 0x80; b < 0x100; ++b) sorted[b - 0x80] = {kKamenickyToUnicode[b], static_cast<uint8_t>(b)};
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  return table;
}

Conversion Utf8ToKamenickyText(std::string_view utf8) {
  const auto& table = KamenickyBytes();
  Conversion result;
  result.text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    if (const size_t run = AsciiRun(utf8, i); run > 0) {
      result.text.append(utf8.substr(i, run));
      i += run;
      continue;
    }
    const size_t at = i;
    const long code = DecodeStrictUtf8(utf8, i);
    if (code < 0) return Failed(utf8, at, true, 0);
    const auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{char32_t(code), 0});
    if (found == table.end() || found->first != static_cast<char32_t>(code)) {
      return Failed(utf8, at, false, static_cast<char32_t>(code));
    }
    result.text += static_cast<char>(found->second);
  }
  result.ok = true;
  return result;
}

// Every step that starts from UTF-8 checks it: a byte that is no text is refused there.
Conversion FromUtf8(std::string_view utf8, Encoding to) {
  if (to == Encoding::Utf8) return CheckedUtf8(utf8);
  if (to == Encoding::Kamenicky) return Utf8ToKamenickyText(utf8);
  return ThroughIconv(utf8, "UTF-8", NamedOf(to).iconvName, false);
}

}  // namespace

std::optional<Encoding> EncodingFromName(std::string_view name) {
  for (const Named& n : kEncodings) {
    if (name == n.name) return n.encoding;
  }
  return std::nullopt;
}

const char* EncodingName(Encoding encoding) { return NamedOf(encoding).name; }

Conversion ConvertText(std::string_view bytes, Encoding from, Encoding to) {
  if (from == Encoding::Utf8) return FromUtf8(bytes, to);
  Conversion utf8 = from == Encoding::Kamenicky ? KamenickyToUtf8Text(bytes)
                                                : ThroughIconv(bytes, NamedOf(from).iconvName, "UTF-8", true);
  if (!utf8.ok || to == Encoding::Utf8) return utf8;
  return FromUtf8(utf8.text, to);
}

}  // namespace kolvex
