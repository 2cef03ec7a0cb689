#pragma once
// Touch, key and accelerometer input. Events are queued as they arrive (from SDL or from a
// test) and delivered at the start of the next frame, in arrival order.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { began, moved, ended, cancelled };
const char* to_string(TouchPhase p);

struct TouchEvent {
  int id = 0;  // the mouse is touch 0
  TouchPhase phase = TouchPhase::began;
  double x = 0, y = 0;              // content units
  double x_start = 0, y_start = 0;  // where this touch began
  double time = 0;                  // ms of the game clock
};

enum class KeyPhase { down, up };

struct KeyEvent {
  std::string key_name;  // "back" for the device back key (Escape and "q" on a desktop)
  KeyPhase phase = KeyPhase::down;
  bool is_back() const { return key_name == "back"; }
};

struct AccelerometerEvent {
  double x_gravity = 0, y_gravity = 0, z_gravity = 0;
  double x_instant = 0, y_instant = 0, z_instant = 0;
  bool is_shake = false;
};

class Input {
 public:
  using TouchHandler = std::function<bool(const TouchEvent&)>;
  using KeyHandler = std::function<bool(const KeyEvent&)>;
  using AccelHandler = std::function<void(const AccelerometerEvent&)>;

  // The display tree's dispatcher receives every touch first; runtime-wide listeners after.
  void set_touch_dispatcher(TouchHandler h) { dispatcher_ = std::move(h); }
  std::uint64_t add_touch_listener(TouchHandler h);
  // Key listeners run newest first; the first that answers true ends the dispatch.
  std::uint64_t add_key_listener(KeyHandler h);
  std::uint64_t add_accelerometer_listener(AccelHandler h);
  void remove_listener(std::uint64_t id);

  // Queueing (SDL or tests). Touch coordinates are content units.
  void push_touch(int id, TouchPhase phase, double x, double y);
  void push_key(const std::string& key_name, KeyPhase phase);
  void push_accelerometer(const AccelerometerEvent& e);

  // Queues a "cancelled" phase, where the finger last was, for every touch still down (the
  // window lost its focus, so their ends will never come).
  void cancel_touches();
  // Delivers everything queued. Called by the frame loop.
  void deliver(double now_ms);
  bool touch_active(int id) const;
  void clear();

  // Off: while one touch is down, other fingers are not delivered at all, their moves and ends
  // neither. On (the default): every finger is its own touch.
  void set_multitouch(bool on) { multitouch_ = on; }
  bool multitouch() const { return multitouch_; }

 private:
  struct Pending {
    enum Kind { touch, key, accel } kind;
    TouchEvent t;
    KeyEvent k;
    AccelerometerEvent a;
  };
  struct Start {
    int id;
    double x, y;
    double last_x, last_y;
  };
  template <class H>
  struct Slot {
    std::uint64_t id;
    H fn;
  };
  std::deque<Pending> queue_;
  std::vector<Start> active_;
  TouchHandler dispatcher_;
  std::vector<Slot<TouchHandler>> touch_;
  std::vector<Slot<KeyHandler>> key_;
  std::vector<Slot<AccelHandler>> accel_;
  std::uint64_t next_ = 1;
  bool multitouch_ = true;
};

}  // namespace engine
