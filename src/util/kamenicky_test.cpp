// The Kamenický code page both ways, against the code page's table kept as a test fixture,
// and kam(), the compile-time conversion of the system's messages.
#include "util/kamenicky.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "util/utf8.h"

namespace kolvex {
namespace {

// byte -> code point, from the fixture's lines "0x87<TAB>U+010D<TAB>č".
std::array<long, 256> FixtureTable() {
  std::array<long, 256> table;
  table.fill(-1);
  const char* source = std::getenv("KOLVEX_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/e2e/kamenicky.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0x", 0) != 0) continue;
    std::istringstream fields(line);
    std::string byte, code;
    fields >> byte >> code;
    table[std::stoi(byte, nullptr, 16)] = std::stol(code.substr(2), nullptr, 16);
  }
  return table;
}

TEST(Kamenicky, ScreenTableIsTheCodePage) {
  const auto fixture = FixtureTable();
  for (int b = 0; b < 256; ++b) {
    ASSERT_NE(fixture[b], -1) << "fixture lacks byte " << b;
    EXPECT_EQ(static_cast<long>(kKamenickyToUnicode[b]), fixture[b]) << "byte " << b;
  }
}

TEST(Kamenicky, EveryPrintableByteComesBackFromItsCharacter) {
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    const int back = UnicodeToKamenicky(kKamenickyToUnicode[b]);
    // § is in the table twice (0x15 and 0xAD); typed, it gives the printable 0xAD.
    EXPECT_EQ(back, b) << "byte " << b;
  }
}

TEST(Kamenicky, ControlGlyphsAndMissingCharactersAreNoTypedText) {
  const char32_t notTyped[] = {0x00, 0x09, 0x0D, 0x1B, 0x7F, 0x263A, 0x2302, 0x25BA, 0x0151 /* ő */, 0x20AC /* € */, 0x1F600};
  for (char32_t code : notTyped) EXPECT_EQ(UnicodeToKamenicky(code), -1) << std::hex << static_cast<long>(code);
  EXPECT_EQ(UnicodeToKamenicky(U' '), 0x20);
  EXPECT_EQ(UnicodeToKamenicky(U'§'), 0xAD);
}

TEST(Kamenicky, KamConvertsUtf8LiteralsAtCompileTime) {
  static constexpr CountedString pangram = kam("Příliš žluťoučký kůň úpěl ďábelské ódy ČŘŠŽÝÁÍÉÚŮĚŤĎŇÓ");
  static_assert(pangram.Length() == 54);
  const std::string expected =
      "P\xA9\xA1li\xA8 \x91lu\x9Fou\x87k\x98 k\x96\xA4 \xA3p\x88l \x83\xA0" "belsk\x82 \xA2" "dy "
      "\x80\x9E\x9B\x92\x9D\x8F\x8B\x90\x97\xA6\x89\x86\x85\xA5\x95";
  EXPECT_EQ(pangram.Str(), expected);
  EXPECT_EQ(CountedString(kam("Ano")).Str(), "Ano");
  EXPECT_EQ(CountedString(kam("")).Length(), 0);
  // Box drawing and shades are in the code page as well.
  EXPECT_EQ(CountedString(kam("╔═╗░▒▓█")).Str(), "\xC9\xCD\xBB\xB0\xB1\xB2\xDB");
}

TEST(Kamenicky, ToUtf8KeepsControlBytesAndMapsTheRest) {
  EXPECT_EQ(KamenickyToUtf8("a\r\n\t\x1A"), "a\r\n\t\x1A");
  EXPECT_EQ(KamenickyToUtf8(CountedString(kam("Řádek č. 5 ≈ ╬")).View()), "Řádek č. 5 ≈ ╬");
  std::string everyHighByte;
  for (int b = 0x80; b < 0x100; ++b) everyHighByte += static_cast<char>(b);
  std::string expected;
  for (int b = 0x80; b < 0x100; ++b) AppendUtf8(expected, kKamenickyToUnicode[b]);
  EXPECT_EQ(KamenickyToUtf8(everyHighByte), expected);
  // On the screen the control bytes are glyphs.
  EXPECT_EQ(ScreenGlyphsToUtf8(std::string_view("\x00\x01\x10\x7F", 4)), " ☺►⌂");
}

TEST(Utf8, EncodesEachLengthAndDecodesItBack) {
  const char32_t codes[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0x2554, 0xFFFF, 0x10000, 0x1F600};
  for (char32_t code : codes) {
    std::string text;
    AppendUtf8(text, code);
    std::size_t i = 0;
    EXPECT_EQ(DecodeUtf8(text.data(), text.size(), i), static_cast<long>(code)) << std::hex << static_cast<long>(code);
    EXPECT_EQ(i, text.size());
  }
  const std::string malformed[] = {"\x80", "\xC4", "\xE2\x95", "\xC4\x41", "\xFF"};
  for (const std::string& m : malformed) {
    std::size_t i = 0;
    EXPECT_EQ(DecodeUtf8(m.data(), m.size(), i), -1) << m.size();
  }
}

}  // namespace
}  // namespace kolvex
