// The time of day and the waits of the dialogs. Tests set the clock and never sleep.
#pragma once

#include <cstdint>

namespace kolvex {

struct TimeOfDay {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The local time of day (or the test clock's).
TimeOfDay GetTime();
// Shows the screen first (so a press or flash effect is seen), then sleeps.
void Delay(uint16_t milliseconds);

// Where the time comes from and what a wait does: the host's clock and a real sleep unless
// a test installs its own. Plain function pointers; a missing one means the host's.
struct ClockSource {
  TimeOfDay (*getTime)() = nullptr;
  void (*delay)(uint16_t milliseconds) = nullptr;
};
void SetClockSource(ClockSource source);
ClockSource CurrentClockSource();

// What shows the console on a real screen before a wait: the terminal presenter installs
// its refresh here. Nothing is installed in tests and in the batch formatter.
void SetScreenFlush(void (*flush)());
void FlushScreen();

}  // namespace kolvex
