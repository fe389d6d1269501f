// KeyPressed and ReadKey, taken from whichever key source is installed: the terminal in the
// program, a key script in tests. With none installed the keyboard is an empty script, so
// a program that asks for a key where nobody can give one fails instead of hanging.
#include "platform/keyboard.h"

namespace kolvex {

namespace {

bool NoKeyPressed() { return false; }
uint8_t NoKeyToRead() { throw KeyScriptExhausted(); }

KeySource& CurrentSource() {
  static KeySource source{NoKeyPressed, NoKeyToRead};
  return source;
}

}  // namespace

bool KeyPressed() { return CurrentSource().keyPressed(); }

uint8_t ReadKey() { return CurrentSource().readKey(); }

void SetKeySource(KeySource source) {
  CurrentSource() = KeySource{source.keyPressed ? source.keyPressed : NoKeyPressed,
                              source.readKey ? source.readKey : NoKeyToRead};
}

KeySource CurrentKeySource() { return CurrentSource(); }

}  // namespace kolvex
