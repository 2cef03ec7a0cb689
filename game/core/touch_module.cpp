/*
 * Plays the ripple by putting one circle on the stage at once and leaving two rings to timers,
 * with grow_and_fade tweening each shape and removing it at the end. The module record and the
 * completion callbacks refer to the shapes through weak pointers, so a shape that goes away early
 * is simply skipped.
 */
#include "game/core/touch_module.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_object.hpp"

namespace game::touch_module {

namespace {
struct Ripples {
  std::vector<std::weak_ptr<engine::display::Node>> circles;
};

void grow_and_fade(const std::shared_ptr<engine::display::Circle>& c, double to_scale, double ms) {
  engine::tween::Params p(ms);
  std::weak_ptr<engine::display::Node> w = c;
  p.on_complete = [w] {
    if (auto n = w.lock()) n->remove_self();
  };
  lib_object::tweens().to(c, {{"xScale", to_scale}, {"yScale", to_scale}, {"alpha", 0}}, p);
}
}  // namespace

void start(std::optional<double> x, std::optional<double> y, double size, std::array<double, 3> colour) {
  auto& g = globals();
  if (!g.stage) return;
  auto& ripples = g.module<Ripples>();
  ripples.circles.clear();  // earlier ripples finish on their own
  const double cx = x.value_or(lib_dimensions::center_x());
  const double cy = y.value_or(lib_dimensions::center_y());
  const engine::display::Color col{float(colour[0]), float(colour[1]), float(colour[2]), 1};
  // The dot is built with half the size given to a ring: 15 against 30 by default.
  auto dot = std::make_shared<engine::display::Circle>(size / 2);
  dot->fill = col;
  dot->x = cx;
  dot->y = cy;
  dot->x_scale = dot->y_scale = 0.3;
  g.stage->insert(dot);
  ripples.circles.push_back(dot);
  grow_and_fade(dot, 1, 550);
  std::weak_ptr<engine::display::Group> stage = g.stage;
  // The rings start at about 0 and 50 ms and run for 300 ms, so the second ends near 350 ms,
  // before the dot at 550.
  for (auto [delay, to] : {std::pair{0.0, 1.0}, std::pair{50.0, 0.65}}) {
    lib_object::timers().after(delay, [=](const engine::TimerEvent&) {
      // The stage may be gone when the timer fires, and then no ring is made.
      auto s = stage.lock();
      if (!s) return;
      auto ring = std::make_shared<engine::display::Circle>(size);
      ring->fill = {0, 0, 0, 0};
      ring->stroke = col;
      ring->stroke_width = 5;
      ring->x = cx;
      ring->y = cy;
      ring->x_scale = ring->y_scale = 0.3;
      s->insert(ring);
      globals().module<Ripples>().circles.push_back(ring);
      grow_and_fade(ring, to, 300);
    });
  }
}

}  // namespace game::touch_module
