// Kamenický to UTF-8, for the texts that leave the text screen.
#include "util/kamenicky.h"

#include "util/utf8.h"

namespace kolvex {

std::string KamenickyToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Control bytes stay themselves outside the screen, so line ends and tabs survive.
    AppendUtf8(out, b < 0x80 ? b : kKamenickyToUnicode[b]);
  }
  return out;
}

}  // namespace kolvex
