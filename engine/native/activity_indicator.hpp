#pragma once
// The platform's activity indicator: a spinner over the whole screen. While it shows, it
// takes every touch, as the phone's indicator does.
#include <cstdint>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"

namespace engine::native {

class ActivityIndicator {
 public:
  static constexpr double degrees_per_second = 360;

  ActivityIndicator(Runtime& rt, display::GroupPtr layer);
  ~ActivityIndicator();
  ActivityIndicator(const ActivityIndicator&) = delete;
  ActivityIndicator& operator=(const ActivityIndicator&) = delete;

  // Shows or hides the spinner; showing it twice keeps one.
  void set(bool on);
  bool shown() const { return view_ != nullptr; }
  // A group "activity_indicator" holding its backdrop and a "spinner" that turns each frame.
  display::GroupPtr view() const { return view_; }

 private:
  Runtime& rt_;
  std::weak_ptr<display::Group> layer_;
  display::GroupPtr view_;
  display::NodePtr spinner_;
  std::uint64_t stage_ = 0;
};

}  // namespace engine::native
