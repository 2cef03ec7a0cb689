/*
 * Collects touch, key and accelerometer events in one queue and hands them to handlers when
 * deliver runs. Pushing only appends; deliver stamps touches with the time, matches them against
 * the list of touches still down to fill in their start, and drops those that don't fit. Listener
 * ids come from one counter shared by the three listener lists.
 */
#include "engine/input/input.hpp"

#include <algorithm>

namespace engine {

const char* to_string(TouchPhase p) {
  switch (p) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::ended: return "ended";
    case TouchPhase::cancelled: return "cancelled";
  }
  return "?";
}

std::uint64_t Input::add_touch_listener(TouchHandler h) {
  touch_.push_back({next_, std::move(h)});
  return next_++;
}
std::uint64_t Input::add_key_listener(KeyHandler h) {
  key_.push_back({next_, std::move(h)});
  return next_++;
}
std::uint64_t Input::add_accelerometer_listener(AccelHandler h) {
  accel_.push_back({next_, std::move(h)});
  return next_++;
}
void Input::remove_listener(std::uint64_t id) {
  // An id occurs in at most one list, so searching all three removes just that listener; an
  // unknown id changes nothing.
  std::erase_if(touch_, [id](auto& s) { return s.id == id; });
  std::erase_if(key_, [id](auto& s) { return s.id == id; });
  std::erase_if(accel_, [id](auto& s) { return s.id == id; });
}

void Input::push_touch(int id, TouchPhase phase, double x, double y) {
  Pending p{Pending::touch, {}, {}, {}};
  p.t.id = id;
  p.t.phase = phase;
  p.t.x = x;
  p.t.y = y;
  queue_.push_back(p);
}
void Input::push_key(const std::string& key_name, KeyPhase phase) {
  Pending p{Pending::key, {}, {}, {}};
  p.k.key_name = key_name;
  p.k.phase = phase;
  queue_.push_back(p);
}
void Input::push_accelerometer(const AccelerometerEvent& e) {
  Pending p{Pending::accel, {}, {}, e};
  queue_.push_back(p);
}

bool Input::touch_active(int id) const {
  return std::any_of(active_.begin(), active_.end(), [id](const Start& s) { return s.id == id; });
}

void Input::cancel_touches() {
  // The touches stay active until deliver handles these events. If an end is already queued ahead,
  // it removes the touch and the cancel is dropped.
  for (const Start& s : active_) push_touch(s.id, TouchPhase::cancelled, s.last_x, s.last_y);
}

void Input::clear() {
  // Listeners stay registered; later moves or ends of forgotten touches are dropped.
  queue_.clear();
  active_.clear();
}

void Input::deliver(double now_ms) {
  // Events queued by a handler wait for the next frame.
  std::deque<Pending> batch;
  batch.swap(queue_);
  for (auto& p : batch) {
    if (p.kind == Pending::touch) {
      TouchEvent& t = p.t;
      t.time = now_ms;
      auto it = std::find_if(active_.begin(), active_.end(), [&](const Start& s) { return s.id == t.id; });
      if (t.phase == TouchPhase::began) {
        if (!multitouch_ && it == active_.end() && !active_.empty()) continue;  // a second finger
        // A repeated beginning restarts the touch from its new position.
        if (it != active_.end()) active_.erase(it);
        active_.push_back({t.id, t.x, t.y, t.x, t.y});
        t.x_start = t.x;
        t.y_start = t.y;
      } else {
        if (it == active_.end()) continue;  // a move or end without a beginning
        // Began at 100, moved to 110: x_start stays 100, while last_x becomes 110 for a later
        // cancel.
        t.x_start = it->x;
        t.y_start = it->y;
        it->last_x = t.x;
        it->last_y = t.y;
        if (t.phase == TouchPhase::ended || t.phase == TouchPhase::cancelled) active_.erase(it);
      }
      if (dispatcher_) dispatcher_(t);
      // Iterating a copy lets handlers add or remove listeners; changes apply from the next event.
      auto listeners = touch_;
      for (auto& s : listeners) s.fn(t);
    } else if (p.kind == Pending::key) {
      auto listeners = key_;
      for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (it->fn(p.k)) break;
    } else {
      auto listeners = accel_;
      for (auto& s : listeners) s.fn(p.a);
    }
  }
}

}  // namespace engine
