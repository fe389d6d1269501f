// Fuzz target: the key decoding, fed any mixture of typed characters, curses key codes and
// escape-delay timeouts. Checks: what comes out is always whole DOS keys (a non-zero byte,
// or 0 and one of our scan codes), one input gives at most a pending Esc and one key, a
// typed character of the code page comes out as its own byte, a timeout always ends an
// escape, and after it a typed letter is read as that letter whatever came before.
//
// Input layout (fuzz/corpus/key_decoding_fuzz holds seeds in it), one input after another:
//   0xFF hi lo       the curses key code hi * 256 + lo
//   0xFE             the escape delay passes with nothing more
//   0xFD b1 b2 b3    the character with code point (b1 * 65536 + b2 * 256 + b3) mod 0x110000
//   any other byte   the character of that code point (ESC, "[", digits, letters, ...)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/keyboard.h"
#include "platform/terminal/key_decoding.h"
#include "util/kamenicky.h"

namespace kolvex {
namespace {

[[noreturn]] void Fail(const char* what, uint32_t value) {
  std::fprintf(stderr, "key_decoding_fuzz: %s (input value %u)\n", what, value);
  std::abort();
}

void Check(bool holds, const char* what, uint32_t value = 0) {
  if (!holds) Fail(what, value);
}

bool IsOurScanCode(uint8_t scan) {
  if (scan >= kScanF1 && scan <= kScanF1 + 9) return true;
  switch (scan) {
    case kScanHome: case kScanUp: case kScanPgUp: case kScanLeft: case kScanRight:
    case kScanEnd: case kScanDown: case kScanPgDn: case kScanIns: case kScanDel:
      return true;
  }
  return false;
}

// The bytes a program reads must split into whole keys.
void CheckWholeKeys(const std::deque<uint8_t>& keys, uint32_t value) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) continue;
    Check(i + 1 < keys.size(), "an extended key without its scan code", value);
    Check(IsOurScanCode(keys[i + 1]), "an extended key with an unknown scan code", value);
    ++i;
  }
}

// A single typed character: a printable one that the code page holds is its byte.
void CheckCharacter(char32_t c) {
  const DosKey key = DecodeCharacter(c);
  Check(key.count <= 1, "a typed character gave more than one byte", c);
  if (key.count == 1 && key.bytes[0] >= 0x20 && key.bytes[0] != 0x7F) {
    Check(kKamenickyToUnicode[key.bytes[0]] == c, "a typed character gave another character's byte", c);
  }
  if (c >= 0x20 && c != 0x7F && UnicodeToKamenicky(c) >= 0) {
    Check(key.count == 1, "a character of the code page gave no key", c);
  }
}

struct Input {
  bool timeout = false;
  TerminalInput terminal;
};

bool NextInput(const uint8_t*& data, const uint8_t* end, Input& input) {
  if (data == end) return false;
  const uint8_t kind = *data++;
  input = Input{};
  if (kind == 0xFF) {
    if (end - data < 2) return false;
    input.terminal = {true, static_cast<uint32_t>(data[0] << 8 | data[1])};
    data += 2;
  } else if (kind == 0xFE) {
    input.timeout = true;
  } else if (kind == 0xFD) {
    if (end - data < 3) return false;
    input.terminal = {false, static_cast<uint32_t>((data[0] << 16 | data[1] << 8 | data[2]) % 0x110000)};
    data += 3;
  } else {
    input.terminal = {false, kind};
  }
  return true;
}

}  // namespace
}  // namespace kolvex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvex;
  KeyDecoder decoder;
  std::deque<uint8_t> keys;
  const uint8_t* end = data + size;
  Input input;
  while (NextInput(data, end, input)) {
    if (input.timeout) {
      decoder.Timeout(keys);
      Check(!decoder.InEscape(), "a timeout left the decoder inside an escape");
    } else {
      decoder.Feed(input.terminal, keys);
      if (!input.terminal.isKeyCode) CheckCharacter(input.terminal.value);
    }
    // At most the Esc of an escape that turned out alone, and one extended key.
    Check(keys.size() <= 3, "one input gave more than an Esc and a key", input.terminal.value);
    CheckWholeKeys(keys, input.terminal.value);
    keys.clear();  // so that each input's keys are checked on their own
  }
  // Whatever came before, after the escape delay a typed letter is that letter.
  decoder.Timeout(keys);
  keys.clear();
  decoder.Feed(TerminalInput{false, 'x'}, keys);
  Check(keys.size() == 1 && keys.front() == 'x', "a letter after the escape delay was not read as typed");
  return 0;
}
