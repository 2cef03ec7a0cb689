/*
 * Turns touches on a rectangle into named gestures. make() builds a recogniser and calls create(),
 * which adds the touch area and the listeners; touch() then measures a stroke when the finger
 * lifts and appends it to `strokes`. The gesture ends when max_swipes is reached or when the
 * "notify" timer runs out, and notify() joins the names, sends the event and clears `strokes`. The
 * recogniser's own listener, set by start(), passes the event on to options.on_swipe.
 */
#include "game/core/lib_swiper.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"

namespace game::lib_swiper {

namespace {

struct Direction {
  const char* name;
  double centre;
};
// Centres are bearings in degrees. Neighbours share their edge angle, so the table order decides
// there: 22.5 is "n", not "ne".
constexpr Direction k_eight[] = {{"n", 0},   {"ne", 45},  {"e", 90},  {"se", 135},
                                 {"s", 180}, {"sw", 225}, {"w", 270}, {"nw", 315}};
constexpr Direction k_four[] = {{"n", 0}, {"e", 90}, {"s", 180}, {"w", 270}};
constexpr double k_tap_distance = 10;

double now() { return globals().rt->time_ms(); }

bool debug_on() { return settings::flag(globals().zerilo_settings, "debug"); }

// A debug mark that grows threefold and fades over `ms`, then goes.
void fade_mark(engine::display::Group& parent, const engine::display::NodePtr& mark, double ms) {
  parent.insert(mark);
  engine::tween::Params p(ms);
  std::weak_ptr<engine::display::Node> w = mark;
  // The callback holds the mark weakly, so it does not keep alive a mark that went with its parent
  // before the fade ended.
  p.on_complete = [w] {
    if (auto m = w.lock()) m->remove_self();
  };
  lib_object::tweens().to(mark, {{"xScale", 3}, {"yScale", 3}, {"alpha", 0}}, p);
}

std::shared_ptr<engine::display::Circle> dot(double x, double y, engine::display::Color c) {
  auto d = std::make_shared<engine::display::Circle>(4);
  d->fill = c;
  d->x = x;
  d->y = y;
  return d;
}

}  // namespace

// atan2 measures from the x axis, so a quarter turn is added to put 0 at the top. Straight up, (0,
// -10), gives -90, then 270, then 360, which fmod brings back to 0. No movement at all gives 90.
double bearing(double dx, double dy) {
  double a = std::atan2(dy, dx) * 180 / M_PI;
  if (a < 0) a += 360;
  return std::fmod(a + 90, 360);
}

Swiper::Swiper(Options o) : options(std::move(o)) {}

std::shared_ptr<Swiper> make(Options o) {
  auto s = std::make_shared<Swiper>(std::move(o));
  s->create();
  return s;
}

// Separate from the constructor because shared_from_this() and weak_from_this() work only once a
// shared_ptr owns the object.
void Swiper::create() {
  auto& g = globals();
  auto& screen = g.rt->screen();
  const double w = options.width.value_or(screen.actual_content_width());
  const double h = options.height.value_or(screen.actual_content_height());
  auto area = std::make_shared<engine::display::Rect>(w, h);
  area->fill = {1, 0, 0, 0.25f};
  area->is_visible = options.show && settings::flag(g.zerilo_settings, "debug");
  // The area is normally not drawn, yet it must still receive touches.
  area->is_hit_testable = true;
  insert(area);
  items["swipe_listener"] = area;
  id = options.id.value_or(1000 * g.rt->time_ms() * double(g.rt->random()(1, 10000)));
  x = options.x.value_or(screen.content_width() / 2);
  y = options.y.value_or(screen.content_height() / 2);
  if (options.group) {
    options.group->insert(shared_from_this());
    // Dropped after the insert, so that the recogniser does not hold a strong reference to its own
    // parent.
    options.group.reset();
  }
  std::weak_ptr<Node> w_self = weak_from_this();
  add_touch_listener([w_self](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Swiper>(w_self.lock());
    return s && !s->destroyed() ? s->touch(e) : false;
  });
  on_destroy = [this] {
    start(false);
    options.touch_callback = nullptr;
  };
  if (options.show && area->is_visible) {
    const double r = std::min(w, h) / 3;
    for (const auto& d : k_eight) {
      if (options.dont_test_halfs && std::string(d.name).size() > 1) continue;
      auto t = std::make_shared<engine::display::Text>(d.name, "native.systemFontBold", 12);
      // A bearing becomes a point with y downwards: "e" (90) lands at (r, 0) and "n" (0) at (0,
      // -r).
      t->x = r * std::sin(d.centre * M_PI / 180);
      t->y = -r * std::cos(d.centre * M_PI / 180);
      insert(t);
    }
  }
  start(true);
}

void Swiper::draw_stroke(const Stroke& s, bool good) {
  const engine::display::Color c = good ? engine::display::Color{0, 1, 0, 1} : engine::display::Color{1, 0, 0, 1};
  double sx, sy, ex, ey;
  // Strokes are in content coordinates unless localized; the marks live in the recogniser.
  if (options.localize) {
    sx = s.start_point.x, sy = s.start_point.y, ex = s.end_point.x, ey = s.end_point.y;
  } else {
    content_to_local(s.start_point.x, s.start_point.y, sx, sy);
    content_to_local(s.end_point.x, s.end_point.y, ex, ey);
  }
  fade_mark(*this, dot(sx, sy, c), options.max_time);
  auto line = std::make_shared<engine::display::Line>(std::vector<double>{0, 0, ex - sx, ey - sy});
  line->x = sx;
  line->y = sy;
  line->stroke = c;
  line->stroke_width = 2;
  fade_mark(*this, line, options.max_time);
  fade_mark(*this, dot(ex, ey, c), options.max_time);
}

void Swiper::reset() { strokes.reset(); }

std::string Swiper::check_direction(double angle) const {
  const double half = options.dont_test_halfs ? 45 : 22.5;
  // The "n" sector wraps past 360, and its upper part is beyond the reach of the table's 0 entry.
  // With eight directions it starts at 337.5, with four at 315.
  if (angle >= 360 - half) return "n";
  auto pick = [&](const auto& table) -> std::string {
    for (const auto& d : table)
      if (d.centre - half <= angle && angle <= d.centre + half) return d.name;
    return "";
  };
  return options.dont_test_halfs ? pick(k_four) : pick(k_eight);
}

bool Swiper::touch(const engine::TouchEvent& e) {
  if (options.touch_callback) options.touch_callback(e);
  if (e.phase == engine::TouchPhase::began) {
    set_focus(e.id);
    held_touch_ = e.id;
    start_time = now();
    // A new stroke joins the gesture in progress, so the quiet time stops while the finger is
    // down.
    cancel_timer("notify");
    return true;
  }
  // Only the lift of the finger that went down last ends a stroke; moves and other fingers are
  // consumed without effect.
  if (e.phase == engine::TouchPhase::moved || held_touch_ != e.id) return true;
  held_touch_.reset();
  Stroke s;
  s.duration = now() - start_time;
  s.start_point = {e.x_start, e.y_start};
  s.end_point = {e.x, e.y};
  // Converted before measuring, so angle, distance and the limits are then in the recogniser's own
  // units.
  if (options.localize) {
    content_to_local(e.x_start, e.y_start, s.start_point.x, s.start_point.y);
    content_to_local(e.x, e.y, s.end_point.x, s.end_point.y);
  }
  const double dx = s.end_point.x - s.start_point.x, dy = s.end_point.y - s.start_point.y;
  s.angle = bearing(dx, dy);
  s.distance = std::hypot(dx, dy);
  s.direction = check_direction(s.angle);
  // A short, quick touch that the override accepts adds no stroke and starts no timer. Strokes
  // recorded earlier stay until a later stroke completes the gesture.
  if (options.touch_override && s.distance < k_tap_distance && s.duration < 250 &&
      options.touch_override(e, s.distance, s.duration)) {
    release_focus(e.id);
    return true;
  }
  if (debug_on()) draw_stroke(s, counts(s));
  if (!strokes) strokes.emplace();
  strokes->push_back(s);
  if (int(strokes->size()) >= options.max_swipes) {
    notify(*strokes);
  } else {
    cancel_timer("notify");
    timers.set("notify", lib_object::timers().after(options.notify_time, guard([this](const engine::TimerEvent&) {
      timers.erase("notify");
      // reset() may have emptied the gesture while the timer ran; listeners then get an empty
      // direction.
      notify(strokes ? *strokes : std::vector<Stroke>{});
    })));
  }
  release_focus(e.id);
  return true;
}

bool Swiper::is_tap(const Stroke& s) const { return options.allow_touch && s.distance < k_tap_distance; }

bool Swiper::counts(const Stroke& s) const {
  // With the default limits, 80 units in 100 ms counts, while 80 units in 700 ms or 20 units in
  // 100 ms does not.
  return (is_tap(s) || s.distance >= options.min_distance) && s.duration <= options.max_time;
}

void Swiper::notify(const std::vector<Stroke>& list) {
  std::string name;
  for (const auto& s : list) {
    // The first stroke that fails cuts the name: up, too short, down gives "n".
    if (!counts(s)) break;
    if (!name.empty()) name += '_';
    name += is_tap(s) ? std::string_view("c") : std::string_view(s.direction);
  }
  SwipeEvent e;
  e.id = id;
  e.direction = name;
  // Iterates over a copy, so a listener may add or remove listeners during the event; the change
  // applies from the next event.
  auto listeners = listeners_;
  for (auto& [lid, fn] : listeners) fn(e);
  // Comes last because `list` may be a reference to `strokes` itself.
  reset();
}

void Swiper::swipe(const SwipeEvent& e) {
  if (options.on_swipe) options.on_swipe(e);
}

void Swiper::start(bool on) {
  // Removing first keeps a repeated start(true) from delivering a swipe twice. Ids begin at 1, so
  // 0 stands for no listener.
  if (own_listener_) remove_swipe_listener(own_listener_);
  own_listener_ = 0;
  if (on) own_listener_ = add_swipe_listener([this](const SwipeEvent& e) { swipe(e); });
}

std::uint64_t Swiper::add_swipe_listener(std::function<void(const SwipeEvent&)> fn) {
  listeners_.emplace_back(next_listener_, std::move(fn));
  return next_listener_++;
}

void Swiper::remove_swipe_listener(std::uint64_t lid) {
  std::erase_if(listeners_, [lid](const auto& p) { return p.first == lid; });
}

}  // namespace game::lib_swiper
