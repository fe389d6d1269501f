// The keyboard as a DOS program reads it: a non-blocking test for a waiting key and a
// blocking read of one byte, an extended key giving 0 and then its scan code.
//
// Keys come from the terminal (terminal.h installs it) or, in tests, from a script; a script
// that runs out throws KeyScriptExhausted, so a test fails instead of hanging.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace kolvex {

inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;

// Scan codes of the extended keys, read after a 0 byte.
inline constexpr uint8_t kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanIns = 82;
inline constexpr uint8_t kScanDel = 83;

bool KeyPressed();
uint8_t ReadKey();

// Where KeyPressed and ReadKey take their keys from. Plain function pointers: the terminal
// and the test script are the only two sources.
struct KeySource {
  bool (*keyPressed)() = nullptr;
  uint8_t (*readKey)() = nullptr;
};
// A source with a missing function reads as no key at all (ReadKey then throws
// KeyScriptExhausted).
void SetKeySource(KeySource source);
// The source installed now, so that a scoped replacement can put it back.
KeySource CurrentKeySource();

struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the key script ran out: the program wanted another key") {}
};

}  // namespace kolvex
