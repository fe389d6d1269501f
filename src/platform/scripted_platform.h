// The scripted platform of the in-process tests: a fresh console, keys taken from a script,
// a clock that stands where the test sets it, and waits that are recorded instead of slept.
//
//   ScriptedPlatform platform;
//   platform.Text(kam("ano")).Key(kKeyEnter);
//   RunTheDialog();
//   EXPECT_EQ(RowText(12, 20, 24), ...);
//
// A program that asks for a key after the script has run out gets KeyScriptExhausted, so a
// test fails instead of hanging. One ScriptedPlatform at a time; its destructor puts the
// previous key and clock sources back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "util/counted_string.h"

namespace kolvex {

class ScriptedPlatform {
 public:
  ScriptedPlatform();
  ~ScriptedPlatform();
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  // The key script, in the order the program reads it.
  ScriptedPlatform& Bytes(std::initializer_list<uint8_t> bytes);
  ScriptedPlatform& Key(uint8_t byte);
  // An extended key: 0, then its scan code.
  ScriptedPlatform& ExtendedKey(uint8_t scanCode);
  // Typed text, one key per byte (write Czech text with kam()).
  ScriptedPlatform& Text(const CountedString& text);
  // Runs when the program next asks for a key (through KeyPressed or ReadKey), after the
  // keys queued before it are read: a look at the screen mid-dialog, a change of the clock.
  ScriptedPlatform& Then(std::function<void()> action);
  // The next n calls of KeyPressed answer false although keys follow: a key that arrives
  // only after n lines of a run. ReadKey passes over it.
  ScriptedPlatform& IdlePolls(uint32_t n);
  // Keys not read yet.
  size_t KeysLeft() const;

  // The clock: GetTime gives the time set, or the queued times one per call, the last of
  // them staying.
  void SetTime(TimeOfDay time);
  void QueueTimes(std::initializer_list<TimeOfDay> times);

  // Every Delay asked for, in milliseconds, in order.
  const std::vector<uint16_t>& Waits() const { return waits_; }

 private:
  struct Entry {
    enum Kind { kByte, kAction, kIdle } kind = kByte;
    uint8_t byte = 0;
    std::function<void()> action;
    uint32_t idlePolls = 0;
  };

  static bool ScriptKeyPressed();
  static uint8_t ScriptReadKey();
  static TimeOfDay ScriptGetTime();
  static void ScriptDelay(uint16_t milliseconds);
  void RunDueActions();

  std::deque<Entry> script_;
  TimeOfDay time_{12, 0, 0, 0};
  std::deque<TimeOfDay> queuedTimes_;
  std::vector<uint16_t> waits_;
  KeySource previousKeys_;
  ClockSource previousClock_;
};

// Reading the screen in tests, in screen coordinates.
// The Kamenický bytes of a row, columns first..last.
std::string RowText(uint8_t row, uint8_t firstColumn = 1, uint8_t lastColumn = Console::kColumns);
uint8_t CharAt(uint8_t column, uint8_t row);
uint8_t AttributeAt(uint8_t column, uint8_t row);
// The whole screen as 25 lines of UTF-8, for a failing test's message.
std::string ScreenDump();

}  // namespace kolvex
