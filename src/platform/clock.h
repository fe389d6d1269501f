// The time of day and the waits of the dialogs. Tests set the clock and never sleep.
#pragma once

#include <cstdint>

namespace kolvex {

struct TimeOfDay {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

TimeOfDay GetTime();
// Shows the screen first (so a press or flash effect is seen), then sleeps.
void Delay(uint16_t milliseconds);

}  // namespace kolvex
