// Bytes of a text loaded as one number, wherever they stand: the modern engine compares and
// hashes words eight bytes at a time, and a load through memcpy is one instruction where an
// access through a cast pointer would be undefined for bytes that are not aligned.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvex {

inline uint32_t Load4(const char* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

inline uint64_t Load8(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// The high bit of every byte of x that is c, and of none below the first: its lowest bit
// set tells the first (a borrow may mark a byte above it as well).
constexpr uint64_t BytesOf(uint64_t x, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  const uint64_t zeroWhereC = x ^ (kOnes * static_cast<unsigned char>(c));
  return (zeroWhereC - kOnes) & ~zeroWhereC & kHighBits;
}

// The first CR or LF from p on, or end. The modern engine looks for them through comments
// and text written as it stands, most often dozens of bytes long: sixteen bytes are looked
// at at once where the machine compares them so, then eight, the last eight of a run of
// eight or more overlapping those before them.
inline const char* FirstLineEnd(const char* p, const char* end) {
  static_assert(std::endian::native == std::endian::little, "the first byte of a number is its lowest");
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')) | _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
    if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(ends))) return p + std::countr_zero(found);  // bit k: byte k
  }
#endif
  if (end - p >= 8) {
    for (;; p += 8) {
      if (end - p < 8) p = end - 8;  // the bytes before p, looked at already, hold neither
      const uint64_t x = Load8(p);
      if (const uint64_t found = BytesOf(x, '\n') | BytesOf(x, '\r')) return p + std::countr_zero(found) / 8;
      if (p + 8 == end) return end;
    }
  }
  while (p != end && *p != '\r' && *p != '\n') ++p;
  return p;
}

}  // namespace kolvex
