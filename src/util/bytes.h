// Bytes of a text loaded as one number, wherever they stand: the modern engine compares and
// hashes words eight bytes at a time, and a load through memcpy is one instruction where an
// access through a cast pointer would be undefined for bytes that are not aligned.
#pragma once

#include <cstdint>
#include <cstring>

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

}  // namespace kolvex
