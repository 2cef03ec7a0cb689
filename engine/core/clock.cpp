/*
 * Reads the steady clock for elapsed milliseconds and the system clock for wall seconds, which
 * local_of breaks into calendar fields in the process's time zone.
 */
#include "engine/core/clock.hpp"

#include <chrono>

namespace engine {

static std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

RealClock::RealClock() : start_ns_(steady_ns()) {}
double RealClock::now_ms() const { return double(steady_ns() - start_ns_) / 1e6; }

double RealDeviceClock::seconds() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalTime DeviceClock::local() const { return local_of(seconds()); }

LocalTime DeviceClock::local_of(double seconds) {
  // The cast drops the fraction, so 12.9 seconds is read as second 12.
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.min = tm.tm_min;
  lt.sec = tm.tm_sec;
  lt.wday = tm.tm_wday;
  lt.yday = tm.tm_yday;
  // tm_isdst is negative when the answer is unknown, which counts here as no daylight time.
  lt.isdst = tm.tm_isdst > 0;
  return lt;
}

}  // namespace engine
