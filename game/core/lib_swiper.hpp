#pragma once
// Swipe recognisers: invisible touch areas that record strokes, name each by its compass
// direction, join strokes that follow each other quickly into one gesture ("n", "n_e", "c")
// and send the gesture as a `swipe` event on the recogniser.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_swiper {

struct SwipeEvent {
  std::string name = "swipe";
  double id = 0;
  std::string direction;  // the gesture name; empty when the first stroke already failed
};

struct Point {
  double x = 0, y = 0;
};

struct Stroke {
  double duration = 0;
  Point start_point, end_point;
  double angle = 0;  // bearing, 0 up, 90 right, 0 to below 360
  double distance = 0;
  std::string direction;
};

struct Options {
  std::optional<double> width, height;  // default: the visible screen
  std::optional<double> x, y;           // default: the content centre
  std::shared_ptr<engine::display::Group> group;
  std::optional<double> id;
  bool dont_test_halfs = false;  // four directions only
  double min_distance = 50;
  double max_time = 500;
  double notify_time = 500;
  int max_swipes = 100;
  std::function<void(const SwipeEvent&)> on_swipe;
  bool localize = false;
  bool allow_touch = false;  // a stroke under 10 units is a tap, "c"
  std::function<void(const engine::TouchEvent&)> touch_callback;
  std::function<bool(const engine::TouchEvent&, double distance, double duration)> touch_override;
  bool show = false;
};

// The bearing from one point to another (y grows downwards): 0 up, 90 right.
double bearing(double dx, double dy);

class Swiper : public lib_object::LibObject {
 public:
  explicit Swiper(Options o);
  Options options;
  double id = 0;
  double start_time = 0;
  std::optional<std::vector<Stroke>> strokes;  // the gesture in progress; none between gestures

  void reset();
  void notify(const std::vector<Stroke>& list);
  std::string check_direction(double angle) const;
  bool touch(const engine::TouchEvent& e);
  void swipe(const SwipeEvent& e);
  void start(bool on);

  // Listeners of the recogniser's `swipe` events.
  std::uint64_t add_swipe_listener(std::function<void(const SwipeEvent&)> fn);
  void remove_swipe_listener(std::uint64_t id);

 private:
  friend std::shared_ptr<Swiper> make(Options o);
  void create();
  // Debug builds (setting `debug`): marks where a stroke began and ended, green when it counts.
  void draw_stroke(const Stroke& s, bool good);
  // With allow_touch, a stroke under 10 units is a tap ("c"); a stroke counts when it is long
  // (or a tap) and quick enough.
  bool is_tap(const Stroke& s) const;
  bool counts(const Stroke& s) const;
  std::vector<std::pair<std::uint64_t, std::function<void(const SwipeEvent&)>>> listeners_;
  std::uint64_t next_listener_ = 1;
  std::uint64_t own_listener_ = 0;
  std::optional<int> held_touch_;
};

// `new` of the module: a ready recogniser, already listening.
std::shared_ptr<Swiper> make(Options o = {});

}  // namespace game::lib_swiper
