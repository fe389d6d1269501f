// Turning what the terminal sends into the key bytes a DOS program reads: curses key codes
// and typed characters by table, and the raw escape sequences of the terminals whose
// description lacks a key (tmux sends Home as ESC [ 1 ~, which xterm's does not list).
//
// Extended keys become 0 and their scan code; typed characters their Kamenický byte; what
// has no DOS key is dropped. The decoder is pure, so the tables are tested without a
// terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace kolvex {

// How long the terminal waits after an ESC for the rest of a sequence before it takes the
// ESC as the Esc key.
inline constexpr int kEscapeDelayMs = 25;

// The DOS bytes of one key: none, one byte, or 0 and a scan code.
struct DosKey {
  uint8_t count = 0;
  uint8_t bytes[2] = {0, 0};
  friend bool operator==(const DosKey&, const DosKey&) = default;
};

// A curses key code (KEY_UP, KEY_F(1), ...).
DosKey DecodeKeyCode(int keyCode);
// A typed character (a code point): Enter, Tab, Backspace, Esc, Ctrl-C as Esc, and every
// character of the code page; anything else gives no key.
DosKey DecodeCharacter(char32_t character);
// A complete escape sequence without its ESC ("[A", "OH", "[5~", "[[B"); no key when the
// sequence is not one of ours (mouse reports, modified keys).
DosKey DecodeEscapeSequence(std::string_view afterEsc);

// One input as wget_wch gives it: a character, or (isKeyCode) a curses key code.
struct TerminalInput {
  bool isKeyCode = false;
  uint32_t value = 0;
};

// Collects escape sequences across inputs and appends the key bytes to a queue.
class KeyDecoder {
 public:
  void Feed(TerminalInput input, std::deque<uint8_t>& keys);
  // Nothing followed within the escape delay: a lone ESC is the Esc key; an unfinished
  // sequence is dropped.
  void Timeout(std::deque<uint8_t>& keys);
  // An ESC was read and what follows is still awaited.
  bool InEscape() const { return inEscape_; }

 private:
  void FeedEscape(char32_t c, std::deque<uint8_t>& keys);
  void Finish(std::deque<uint8_t>& keys);

  bool inEscape_ = false;
  std::string sequence_;  // the bytes after the ESC so far
};

}  // namespace kolvex
