// Kamenický to UTF-8, for the texts that leave the text screen.
#include "util/kamenicky.h"

namespace kolvex {

std::string KamenickyToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Control bytes stay themselves outside the screen, so line ends and tabs survive.
    const char32_t code = b < 0x80 ? b : kKamenickyToUnicode[b];
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace kolvex
