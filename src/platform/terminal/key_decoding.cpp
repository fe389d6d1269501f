// The key tables and the escape sequence collector.
#include "platform/terminal/key_decoding.h"

#include <curses.h>

#include "platform/keyboard.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

constexpr DosKey None() { return DosKey{}; }
constexpr DosKey Byte(uint8_t b) { return DosKey{1, {b, 0}}; }
constexpr DosKey Extended(uint8_t scan) { return DosKey{2, {0, scan}}; }

struct KeyCodeEntry {
  int keyCode;
  DosKey key;
};

// KEY_A1, KEY_A3, KEY_C1 and KEY_C3 are the corners of the numeric keypad.
const KeyCodeEntry kKeyCodes[] = {
    {KEY_UP, Extended(kScanUp)},       {KEY_DOWN, Extended(kScanDown)},   {KEY_LEFT, Extended(kScanLeft)},
    {KEY_RIGHT, Extended(kScanRight)}, {KEY_HOME, Extended(kScanHome)},   {KEY_END, Extended(kScanEnd)},
    {KEY_PPAGE, Extended(kScanPgUp)},  {KEY_NPAGE, Extended(kScanPgDn)},  {KEY_IC, Extended(kScanIns)},
    {KEY_DC, Extended(kScanDel)},      {KEY_A1, Extended(kScanHome)},     {KEY_A3, Extended(kScanPgUp)},
    {KEY_C1, Extended(kScanEnd)},      {KEY_C3, Extended(kScanPgDn)},     {KEY_ENTER, Byte(kKeyEnter)},
    {KEY_BACKSPACE, Byte(kKeyBackspace)},
};

struct SequenceEntry {
  std::string_view afterEsc;
  DosKey key;
};

// The sequences of the xterm, VT220, rxvt and Linux console families.
const SequenceEntry kSequences[] = {
    {"[A", Extended(kScanUp)},     {"[B", Extended(kScanDown)},   {"[C", Extended(kScanRight)},
    {"[D", Extended(kScanLeft)},   {"OA", Extended(kScanUp)},     {"OB", Extended(kScanDown)},
    {"OC", Extended(kScanRight)},  {"OD", Extended(kScanLeft)},   {"[H", Extended(kScanHome)},
    {"[F", Extended(kScanEnd)},    {"OH", Extended(kScanHome)},   {"OF", Extended(kScanEnd)},
    {"[1~", Extended(kScanHome)},  {"[7~", Extended(kScanHome)},  {"[4~", Extended(kScanEnd)},
    {"[8~", Extended(kScanEnd)},   {"[2~", Extended(kScanIns)},   {"[3~", Extended(kScanDel)},
    {"[5~", Extended(kScanPgUp)},  {"[6~", Extended(kScanPgDn)},  {"OM", Byte(kKeyEnter)},
    {"OP", Extended(kScanF1)},     {"OQ", Extended(kScanF1 + 1)}, {"OR", Extended(kScanF1 + 2)},
    {"OS", Extended(kScanF1 + 3)}, {"[11~", Extended(kScanF1)},   {"[12~", Extended(kScanF1 + 1)},
    {"[13~", Extended(kScanF1 + 2)}, {"[14~", Extended(kScanF1 + 3)}, {"[15~", Extended(kScanF1 + 4)},
    {"[17~", Extended(kScanF1 + 5)}, {"[18~", Extended(kScanF1 + 6)}, {"[19~", Extended(kScanF1 + 7)},
    {"[20~", Extended(kScanF1 + 8)}, {"[21~", Extended(kScanF1 + 9)}, {"[[A", Extended(kScanF1)},
    {"[[B", Extended(kScanF1 + 1)},  {"[[C", Extended(kScanF1 + 2)},  {"[[D", Extended(kScanF1 + 3)},
    {"[[E", Extended(kScanF1 + 4)},
};

// A sequence longer than this is no key of ours.
constexpr std::size_t kLongestSequence = 16;

void Append(DosKey key, std::deque<uint8_t>& keys) {
  for (int i = 0; i < key.count; ++i) keys.push_back(key.bytes[i]);
}

}  // namespace

DosKey DecodeKeyCode(int keyCode) {
  for (const KeyCodeEntry& e : kKeyCodes) {
    if (e.keyCode == keyCode) return e.key;
  }
  if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) return Extended(static_cast<uint8_t>(kScanF1 + keyCode - KEY_F(1)));
  return None();
}

DosKey DecodeCharacter(char32_t character) {
  switch (character) {
    case 3: return Byte(kKeyEsc);  // Ctrl-C leads to the quit question, as Esc does
    case 8:
    case 127: return Byte(kKeyBackspace);
    case 9: return Byte(kKeyTab);
    case 10:
    case 13: return Byte(kKeyEnter);
    case 27: return Byte(kKeyEsc);
  }
  const int b = UnicodeToKamenicky(character);
  return b < 0 ? None() : Byte(static_cast<uint8_t>(b));
}

DosKey DecodeEscapeSequence(std::string_view afterEsc) {
  for (const SequenceEntry& e : kSequences) {
    if (e.afterEsc == afterEsc) return e.key;
  }
  return None();
}

void KeyDecoder::Feed(TerminalInput input, std::deque<uint8_t>& keys) {
  if (input.isKeyCode) {
    // A decoded key ends whatever sequence was being collected.
    if (inEscape_ && sequence_.empty()) keys.push_back(kKeyEsc);
    inEscape_ = false;
    sequence_.clear();
    Append(DecodeKeyCode(static_cast<int>(input.value)), keys);
    return;
  }
  const char32_t c = input.value;
  if (inEscape_) {
    FeedEscape(c, keys);
  } else if (c == 27) {
    inEscape_ = true;
  } else {
    Append(DecodeCharacter(c), keys);
  }
}

// c follows an ESC: "[" and "O" begin a sequence, which ends at its final byte; any other
// character after a lone ESC means that the ESC was the Esc key.
void KeyDecoder::FeedEscape(char32_t c, std::deque<uint8_t>& keys) {
  if (sequence_.empty()) {
    if (c == '[' || c == 'O') {
      sequence_ += static_cast<char>(c);
      return;
    }
    keys.push_back(kKeyEsc);
    inEscape_ = false;
    Feed(TerminalInput{false, static_cast<uint32_t>(c)}, keys);
    return;
  }
  const bool linuxFunctionKey = sequence_ == "[[";
  if (sequence_ == "O" || linuxFunctionKey) {
    sequence_ += static_cast<char>(c < 0x80 ? c : '?');
    Finish(keys);
    return;
  }
  if (sequence_ == "[" && c == '[') {
    sequence_ += '[';
    return;
  }
  if (c >= 0x20 && c <= 0x3F) {  // parameter and intermediate bytes
    // Past the longest of ours the sequence matches none; it is kept at that length and
    // swallowed up to its final byte.
    if (sequence_.size() <= kLongestSequence) sequence_ += static_cast<char>(c);
    return;
  }
  if (c >= 0x40 && c <= 0x7E) {  // the final byte
    sequence_ += static_cast<char>(c);
    Finish(keys);
    return;
  }
  // Not part of any sequence: the broken sequence is dropped, the character typed.
  inEscape_ = false;
  sequence_.clear();
  Feed(TerminalInput{false, static_cast<uint32_t>(c)}, keys);
}

void KeyDecoder::Finish(std::deque<uint8_t>& keys) {
  Append(DecodeEscapeSequence(sequence_), keys);
  inEscape_ = false;
  sequence_.clear();
}

void KeyDecoder::Timeout(std::deque<uint8_t>& keys) {
  if (inEscape_ && sequence_.empty()) keys.push_back(kKeyEsc);
  inEscape_ = false;
  sequence_.clear();
}

}  // namespace kolvex
