// CountedString: the byte string of 0 to 255 characters in which every line, word, path
// and message of the system lives, and the string helpers shared by all layers.
//
// Positions count from 1. Every result longer than 255 bytes keeps its first 255, so no
// operation here can fail. Positions, counts and widths are 8-bit values: a caller whose
// arithmetic leaves 0..255 passes the value reduced modulo 256 (0 - 1 arrives as 255).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace kolvex {

class CountedString {
 public:
  static constexpr int kMaxLength = 255;

  // The bytes past Length() are left as they happen to be at run time: zeroing 255 bytes
  // for every string made cost the formatter more than its work. At compile time every
  // byte gets a value, as constant evaluation requires.
  constexpr CountedString() {
    if (std::is_constant_evaluated()) bytes_.fill(0);
  }
  // Keeps the first 255 bytes of a longer text.
  constexpr CountedString(std::string_view text) : CountedString() { Append(text); }
  constexpr CountedString(const char* text) : CountedString(std::string_view(text)) {}

  constexpr uint8_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  constexpr bool Full() const { return length_ == kMaxLength; }

  // The byte at position pos, 1 <= pos <= Length().
  constexpr uint8_t At(int pos) const { return static_cast<uint8_t>(bytes_[pos - 1]); }
  constexpr void Set(int pos, uint8_t c) { bytes_[pos - 1] = static_cast<char>(c); }
  // The first and last bytes; 0 for an empty string, which no caller needs to tell apart.
  constexpr uint8_t First() const { return length_ ? At(1) : 0; }
  constexpr uint8_t Last() const { return length_ ? At(length_) : 0; }

  constexpr std::string_view View() const { return {bytes_.data(), length_}; }
  std::string Str() const { return std::string(View()); }

  // Appending to a full string drops what does not fit.
  constexpr CountedString& Append(uint8_t c) {
    if (length_ < kMaxLength) bytes_[length_++] = static_cast<char>(c);
    return *this;
  }
  constexpr CountedString& Append(std::string_view text) {
    const std::size_t room = kMaxLength - length_;
    const std::size_t count = text.size() < room ? text.size() : room;
    if (std::is_constant_evaluated()) {
      std::copy_n(text.data(), count, bytes_.data() + length_);
    } else {
      CopyShort(bytes_.data() + length_, text.data(), count);
    }
    length_ = static_cast<uint8_t>(length_ + count);
    return *this;
  }
  constexpr CountedString& Append(const CountedString& text) { return Append(text.View()); }
  // The string becomes text (its first 255 bytes), without a temporary of 256 bytes.
  constexpr CountedString& Assign(std::string_view text) {
    length_ = 0;
    return Append(text);
  }
  // A literal would convert to both of the above.
  constexpr CountedString& Append(const char* text) { return Append(std::string_view(text)); }
  // Each byte of text through map, keeping the first 255.
  template <class Map>
  static constexpr CountedString Mapped(std::string_view text, Map map) {
    CountedString result;
    const std::size_t n = text.size() < kMaxLength ? text.size() : kMaxLength;
    for (std::size_t i = 0; i < n; ++i) result.bytes_[i] = static_cast<char>(map(static_cast<uint8_t>(text[i])));
    result.length_ = static_cast<uint8_t>(n);
    return result;
  }
  // count copies of c (what fits of them).
  constexpr CountedString& AppendRepeated(uint8_t c, int count) {
    const int n = std::clamp(count, 0, kMaxLength - length_);
    std::fill_n(bytes_.begin() + length_, n, static_cast<char>(c));
    length_ = static_cast<uint8_t>(length_ + n);
    return *this;
  }
  // The string becomes the bytes of text through map, up to the first byte that map refuses
  // (gives a negative value for) or the 255th; returns how many bytes of text it took.
  template <class Map>
  constexpr std::size_t AssignWhile(std::string_view text, Map map) {
    const std::size_t n = text.size() < kMaxLength ? text.size() : kMaxLength;
    std::size_t i = 0;
    for (; i < n; ++i) {
      const int mapped = map(static_cast<uint8_t>(text[i]));
      if (mapped < 0) break;
      bytes_[i] = static_cast<char>(mapped);
    }
    length_ = static_cast<uint8_t>(i);
    return i;
  }
  // Cuts the string to its first n bytes (no-op when it is shorter).
  constexpr void Truncate(int n) {
    if (n < length_) length_ = static_cast<uint8_t>(n < 0 ? 0 : n);
  }
  // Removes the first n bytes (all of them when n >= Length()).
  constexpr void DropFront(int n);
  constexpr void Clear() { length_ = 0; }

  constexpr CountedString& operator+=(const CountedString& text) { return Append(text); }
  constexpr CountedString& operator+=(uint8_t c) { return Append(c); }
  friend constexpr CountedString operator+(CountedString a, const CountedString& b) { return a.Append(b); }
  friend constexpr CountedString operator+(CountedString a, uint8_t c) { return a.Append(c); }
  friend constexpr bool operator==(const CountedString& a, const CountedString& b) { return a.View() == b.View(); }

 private:
  // Most appends are a word or a symbol: a few bytes, too few to be worth a call to a block
  // move. Two overlapping moves of eight or four bytes copy them; the bytes written are all
  // within the n to be copied.
  static void CopyShort(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      Move<8>(to, from);
      Move<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
      Move<4>(to, from);
      Move<4>(to + n - 4, from + n - 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  template <std::size_t kBytes>
  static void Move(char* to, const char* from) {
    char word[kBytes];
    std::memcpy(word, from, kBytes);
    std::memcpy(to, word, kBytes);
  }

  uint8_t length_ = 0;
  std::array<char, kMaxLength> bytes_;
};

constexpr void CountedString::DropFront(int n) {
  if (n <= 0) return;
  if (n >= length_) {
    length_ = 0;
    return;
  }
  std::copy(bytes_.begin() + n, bytes_.begin() + length_, bytes_.begin());
  length_ = static_cast<uint8_t>(length_ - n);
}

// The string helpers. Arguments in the order the rest of the system calls them.

// Positions first..last of s, skipping positions past its end; empty when first > last.
CountedString CopyRange(const CountedString& s, uint8_t first, uint8_t last);
// The first position p >= start at which pattern occurs in text; 0 when there is none.
uint8_t PosFrom(const CountedString& text, const CountedString& pattern, uint8_t start);
// ASCII letters only: the accented letters of the code page are never converted.
constexpr uint8_t LowerCaseChar(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }
constexpr uint8_t UpperCaseChar(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
CountedString LowerCaseString(const CountedString& s);
CountedString UpperCaseString(const CountedString& s);
CountedString Spaces(uint8_t n);
CountedString CenterText(const CountedString& s, uint8_t width);
CountedString JustifyText(const CountedString& s, uint8_t width);
CountedString AlignRight(const CountedString& s, uint8_t width);
bool ContainsChar(uint8_t c, const CountedString& s);
// Removes trailing spaces (0x20 only); spaces alone give the empty string.
CountedString TrimRight(const CountedString& s);
// Removes leading spaces but never the last character: spaces alone give one space.
CountedString TrimLeft(const CountedString& s);
CountedString RemoveSpaces(const CountedString& s);
// Removes the character at pos when 1 <= pos <= Length(); a pos past the end changes nothing.
void DeleteCharAt(CountedString& s, uint8_t pos);
// A whole number as plain decimal text, with a leading minus sign when negative.
CountedString NumberToText(int32_t n);

}  // namespace kolvex
