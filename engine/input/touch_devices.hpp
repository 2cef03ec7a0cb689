#pragma once
// Whether the device has an input source that reports several fingers (a touch screen or a
// touch pad). The window counts SDL's touch devices once it is open; a mouse-only desktop and a
// headless run have none. A test may set the answer outright.
#include <optional>

namespace engine {

class Runtime;

class TouchDevices {
 public:
  explicit TouchDevices(Runtime&) {}
  void set_count(int count) { count_ = count; }
  void set_answer(std::optional<bool> on) { answer_ = on; }
  bool has_multitouch_device() const { return answer_.value_or(count_ > 0); }

 private:
  int count_ = 0;
  std::optional<bool> answer_;
};

// The runtime's one record.
TouchDevices& touch_devices(Runtime& rt);
// Counts SDL's touch devices into the record (none when headless).
void detect_touch_devices(Runtime& rt, bool headless);

}  // namespace engine
