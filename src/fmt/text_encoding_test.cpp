// The encodings of sources: the bytes of Czech letters in each, the way there and back,
// and the refusals of bytes that are no text and of characters that the target lacks.
#include "fmt/text_encoding.h"

#include <gtest/gtest.h>

namespace kolvex {
namespace {

TEST(EncodingNames, AreThoseOfTheCommandLine) {
  for (const char* name : {"utf-8", "kamenicky", "cp1250", "cp852", "latin1"}) {
    ASSERT_TRUE(EncodingFromName(name).has_value()) << name;
    EXPECT_STREQ(EncodingName(*EncodingFromName(name)), name);
  }
  EXPECT_FALSE(EncodingFromName("UTF8").has_value());
  EXPECT_FALSE(EncodingFromName("keybcs2").has_value());
}

// Each letter as the code pages write it; "" where one lacks it.
struct Letter {
  const char* utf8;
  const char* kamenicky;
  const char* cp1250;
  const char* cp852;
  const char* latin1;
};

constexpr Letter kLetters[] = {
    {"á", "\xA0", "\xE1", "\xA0", "\xE1"},
    {"Č", "\x80", "\xC8", "\xAC", ""},
    {"ů", "\x96", "\xF9", "\x85", ""},
    {"ř", "\xA9", "\xF8", "\xFD", ""},
    {"ö", "\x94", "\xF6", "\x94", "\xF6"},
    {"§", "\xAD", "\xA7", "\xF5", "\xA7"},
    {"ß", "\xE1", "\xDF", "\xE1", "\xDF"},
};

TEST(ConvertText, CzechLettersInEveryEncodingThereAndBack) {
  for (const Letter& letter : kLetters) {
    const std::pair<Encoding, const char*> forms[] = {{Encoding::Kamenicky, letter.kamenicky},
                                                       {Encoding::Cp1250, letter.cp1250},
                                                       {Encoding::Cp852, letter.cp852},
                                                       {Encoding::Latin1, letter.latin1}};
    for (const auto& [encoding, bytes] : forms) {
      const Conversion to = ConvertText(std::string("x:='") + letter.utf8 + "';\r\n", Encoding::Utf8, encoding);
      if (*bytes == 0) {
        EXPECT_FALSE(to.ok) << letter.utf8 << " in " << EncodingName(encoding);
        continue;
      }
      ASSERT_TRUE(to.ok) << letter.utf8 << " in " << EncodingName(encoding);
      EXPECT_EQ(to.text, std::string("x:='") + bytes + "';\r\n") << letter.utf8 << " in " << EncodingName(encoding);
      const Conversion back = ConvertText(to.text, encoding, Encoding::Utf8);
      ASSERT_TRUE(back.ok);
      EXPECT_EQ(back.text, std::string("x:='") + letter.utf8 + "';\r\n");
      // To Kamenický and back: the engine's way.
      const Conversion forEngine = ConvertText(to.text, encoding, Encoding::Kamenicky);
      ASSERT_TRUE(forEngine.ok) << letter.utf8;
      EXPECT_EQ(forEngine.text, std::string("x:='") + letter.kamenicky + "';\r\n");
      EXPECT_EQ(ConvertText(forEngine.text, Encoding::Kamenicky, encoding).text, to.text);
    }
  }
}

TEST(ConvertText, EveryKamenickyByteGoesThereAndBackUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const Conversion utf8 = ConvertText(all, Encoding::Kamenicky, Encoding::Utf8);
  ASSERT_TRUE(utf8.ok);
  EXPECT_EQ(utf8.text.substr(0, 128), all.substr(0, 128));  // ASCII and the control bytes as they are
  const Conversion back = ConvertText(utf8.text, Encoding::Utf8, Encoding::Kamenicky);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.text, all);
}

TEST(ConvertText, RefusesBytesThatAreNoTextAndCharactersTheTargetLacks) {
  struct Case {
    std::string bytes;
    Encoding from;
    Encoding to;
    uint32_t line;
    bool undecodable;
    char32_t missing;
    uint8_t badByte;
  };
  const Case cases[] = {
      {"a\r\nb\r\n\xFF", Encoding::Utf8, Encoding::Kamenicky, 3, true, 0, 0xFF},
      {"a\n\xC3", Encoding::Utf8, Encoding::Kamenicky, 2, true, 0, 0xC3},  // cut off at the end
      {"a\r\xED\xA0\x80", Encoding::Utf8, Encoding::Kamenicky, 2, true, 0, 0xED},  // a surrogate
      {"\x81", Encoding::Cp1250, Encoding::Kamenicky, 1, true, 0, 0x81},  // no character of CP1250
      {"a\n\nx:='\xE2\x82\xAC'", Encoding::Utf8, Encoding::Kamenicky, 3, false, 0x20AC, 0},
      {"\n\xC5\xAF", Encoding::Utf8, Encoding::Latin1, 2, false, 0x016F, 0},
      {"\xFF", Encoding::Latin1, Encoding::Kamenicky, 1, false, 0x00FF, 0},
  };
  for (const Case& c : cases) {
    const Conversion result = ConvertText(c.bytes, c.from, c.to);
    EXPECT_FALSE(result.ok) << c.bytes;
    EXPECT_EQ(result.line, c.line) << c.bytes;
    EXPECT_EQ(result.undecodable, c.undecodable) << c.bytes;
    EXPECT_EQ(result.missing, c.missing) << c.bytes;
    if (c.undecodable) {
      EXPECT_EQ(result.badByte, c.badByte) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace kolvex
