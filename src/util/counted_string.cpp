// The string helpers on CountedString values.
#include "util/counted_string.h"

namespace kolvex {

CountedString CopyRange(const CountedString& s, uint8_t first, uint8_t last) {
  const int from = first < 1 ? 1 : first;
  const int to = last < s.Length() ? last : s.Length();
  if (from > to) return {};
  return CountedString(s.View().substr(from - 1, to - from + 1));
}

uint8_t PosFrom(const CountedString& text, const CountedString& pattern, uint8_t start) {
  const int lastStart = text.Length() - pattern.Length() + 1;
  for (int p = start < 1 ? 1 : start; p <= lastStart; ++p) {
    if (text.View().substr(p - 1, pattern.Length()) == pattern.View()) return static_cast<uint8_t>(p);
  }
  return 0;
}

CountedString LowerCaseString(const CountedString& s) { return CountedString::Mapped(s.View(), LowerCaseChar); }

CountedString UpperCaseString(const CountedString& s) { return CountedString::Mapped(s.View(), UpperCaseChar); }

CountedString Spaces(uint8_t n) {
  CountedString result;
  for (int i = 0; i < n; ++i) result.Append(' ');
  return result;
}

CountedString CenterText(const CountedString& s, uint8_t width) {
  const int d = width - s.Length();
  if (d <= 0) return s;
  return Spaces(static_cast<uint8_t>(d / 2)) + s + Spaces(static_cast<uint8_t>(d - d / 2));
}

CountedString JustifyText(const CountedString& s, uint8_t width) {
  int spaces = 0;
  for (int i = 1; i <= s.Length(); ++i) spaces += s.At(i) == ' ';
  const int extra = width - s.Length();
  if (spaces == 0 || extra <= 0) return s;
  const int each = extra / spaces;
  int remainder = extra % spaces;
  CountedString result;
  for (int i = 1; i <= s.Length(); ++i) {
    result.Append(s.At(i));
    if (s.At(i) != ' ') continue;
    result.Append(Spaces(static_cast<uint8_t>(each)));
    if (remainder > 0) {
      result.Append(' ');
      --remainder;
    }
  }
  return result;
}

CountedString AlignRight(const CountedString& s, uint8_t width) {
  const int d = width - s.Length();
  if (d <= 0) return s;
  return Spaces(static_cast<uint8_t>(d)) + s;
}

bool ContainsChar(uint8_t c, const CountedString& s) {
  return s.View().find(static_cast<char>(c)) != std::string_view::npos;
}

CountedString TrimRight(const CountedString& s) {
  int n = s.Length();
  while (n > 0 && s.At(n) == ' ') --n;
  return CountedString(s.View().substr(0, n));
}

CountedString TrimLeft(const CountedString& s) {
  int drop = 0;
  while (drop < s.Length() - 1 && s.At(drop + 1) == ' ') ++drop;
  return CountedString(s.View().substr(drop));
}

CountedString RemoveSpaces(const CountedString& s) {
  CountedString result;
  for (int i = 1; i <= s.Length(); ++i) {
    if (s.At(i) != ' ') result.Append(s.At(i));
  }
  return result;
}

void DeleteCharAt(CountedString& s, uint8_t pos) {
  if (pos < 1 || pos > s.Length()) return;
  // Not through CopyRange: pos + 1 of the last of 255 positions does not fit in a byte.
  CountedString result = s;
  result.Truncate(pos - 1);
  s = result.Append(s.View().substr(pos));
}

CountedString NumberToText(int32_t n) {
  // Built from the last digit up; widened so that the most negative number has a magnitude.
  int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : n;
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  CountedString result;
  if (n < 0) result.Append('-');
  while (count > 0) result.Append(static_cast<uint8_t>(digits[--count]));
  return result;
}

}  // namespace kolvex
