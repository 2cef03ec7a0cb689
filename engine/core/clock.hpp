#pragma once
// Time sources. The monotonic clock drives frames, timers and tweens (milliseconds);
// the device clock gives wall seconds and the local date, which the needs model, rents
// and gifts read. Both are injectable so tests and scripted runs are exact.
#include <cstdint>
#include <ctime>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, never going backwards.
  virtual double now_ms() const = 0;
};

class RealClock : public Clock {
 public:
  RealClock();
  double now_ms() const override;

 private:
  std::int64_t start_ns_;
};

class ManualClock : public Clock {
 public:
  double now_ms() const override { return now_; }
  void advance(double ms) { now_ += ms; }
  void set(double ms) { now_ = ms; }

 private:
  double now_ = 0;
};

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, min = 0, sec = 0;
  int wday = 0;   // 0 = Sunday
  int yday = 0;   // 0..365
  bool isdst = false;
};

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  // Wall-clock seconds since the epoch (what os.time gives).
  virtual double seconds() const = 0;
  LocalTime local() const;
  static LocalTime local_of(double seconds);
};

class RealDeviceClock : public DeviceClock {
 public:
  double seconds() const override;
};

// A device clock that stands still unless moved; scripted runs tie it to the game clock.
class ManualDeviceClock : public DeviceClock {
 public:
  explicit ManualDeviceClock(double start_seconds = 1'700'000'000.0) : now_(start_seconds) {}
  double seconds() const override { return now_; }
  void set(double s) { now_ = s; }
  void advance(double s) { now_ += s; }

 private:
  double now_;
};

}  // namespace engine
