// The clock and the waits: the host's local time and real sleeps, or a test's clock and a
// record of the waits, whichever source is installed.
#include "platform/clock.h"

#include <ctime>
#include <sys/time.h>
#include <thread>
#include <chrono>

namespace kolvex {

namespace {

TimeOfDay HostTime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_usec / 10000)};
}

void HostDelay(uint16_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ClockSource& Source() {
  static ClockSource source{HostTime, HostDelay};
  return source;
}

void (*&Flush())() {
  static void (*flush)() = nullptr;
  return flush;
}

}  // namespace

TimeOfDay GetTime() { return Source().getTime(); }

void Delay(uint16_t milliseconds) {
  FlushScreen();
  Source().delay(milliseconds);
}

void SetClockSource(ClockSource source) {
  Source() = ClockSource{source.getTime ? source.getTime : HostTime, source.delay ? source.delay : HostDelay};
}

ClockSource CurrentClockSource() { return Source(); }

void SetScreenFlush(void (*flush)()) { Flush() = flush; }

void FlushScreen() {
  if (Flush()) Flush()();
}

}  // namespace kolvex
