/*
 * Reads the bar's values and gives its tools one shared way to carry an item. pick() takes the
 * touch, notes the home and starts a timer that closes the gap between finger and grab point;
 * follow() sets the item from the finger plus the offset; go_back() frees the touch and glides
 * home. All three share one Carry, and the timer and transition key is "carry_" plus the item's
 * name, so the name must not change while these run.
 */
#include "game/spa/spa_smoothie_bar.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/spa/spa_nose.hpp"

namespace game::spa {

using engine::TouchEvent;

namespace {
constexpr const char* kBar = "images/spa/smoothie/";
}  // namespace

const Json& smoothie_data() { return data_table("data/spa/smoothie.json", "SPA_SMOOTHIE"); }

std::shared_ptr<Glass> SmoothieBar::glass() const {
  auto it = items.find("glass");
  return it == items.end() ? nullptr : std::static_pointer_cast<Glass>(it->second);
}

const Json& bar_parts::section(const char* k) {
  // The static empty object gives callers a reference that stays valid when the section is missing
  // or not an object.
  static const Json empty = Json::object();
  const Json& d = smoothie_data();
  return d.contains(k) && d[k].is_object() ? d[k] : empty;
}

NodePtr bar_parts::picture(engine::display::Group& into, const std::string& name, const std::string& file, double w, double h,
                           double x, double y) {
  return spa_picture(into, name, file.find('/') == std::string::npos ? kBar + file : file, w, h, x, y);
}

// Pick-up: the item takes the touch, remembers its place once, and glides so that its grab
// point (gx, gy in its own coordinates) comes under the finger.
void bar_parts::pick(lib_object::LibObject& owner, const NodePtr& item, Carry& c, const TouchEvent& e, double gx, double gy,
                     const std::string& sound) {
  item->set_focus(e.id);
  c.held = true;
  if (!c.home) c.home = std::make_pair(item->x, item->y);
  const std::string key = "carry_" + item->name;
  owner.cancel_transition(key);
  owner.cancel_timer(key);
  double lx = 0, ly = 0;
  item->parent()->content_to_local(e.x, e.y, lx, ly);
  c.offset_x = item->x - lx;
  c.offset_y = item->y - ly;
  const double tx = -gx * item->x_scale, ty = -gy * item->y_scale;
  const double d = std::hypot(tx - c.offset_x, ty - c.offset_y);
  // A gap of 100 gives ceil(10 / 1.5) + 5 = 12 ticks of 15 ms. The least is 5, so the divisions
  // below cannot be by zero.
  const int n = static_cast<int>(std::ceil(std::sqrt(d) / 1.5)) + 5;
  const double sx = (tx - c.offset_x) / n, sy = (ty - c.offset_y) / n;
  Carry* cp = &c;
  std::weak_ptr<engine::display::Node> wi = item;
  owner.timers.set(key, lib_object::timers().after(15, [cp, wi, sx, sy](const engine::TimerEvent&) {
    auto i = wi.lock();
    if (!i || !cp->held) return;
    // Offset and item move by the same step, so a follow() between two ticks keeps the glide's
    // progress.
    cp->offset_x += sx;
    cp->offset_y += sy;
    i->x += sx;
    i->y += sy;
  }, n));
  rooms::play(sound);
}

void bar_parts::follow(const NodePtr& item, const Carry& c, const TouchEvent& e) {
  double lx = 0, ly = 0;
  item->parent()->content_to_local(e.x, e.y, lx, ly);
  item->x = lx + c.offset_x;
  item->y = ly + c.offset_y;
}

void bar_parts::go_back(lib_object::LibObject& owner, const NodePtr& item, Carry& c, const TouchEvent& e, const std::string& sound,
                        std::function<void()> arrived) {
  item->release_focus(e.id);
  c.held = false;
  const std::string key = "carry_" + item->name;
  owner.cancel_timer(key);
  // With no home recorded, neither the callback nor the sound comes.
  if (!c.home) return;
  chain(owner, key, item, {{{{"x", c.home->first}, {"y", c.home->second}}, 250, ""}}, [arrived, sound] {
    if (arrived) arrived();
    rooms::play(sound);
  });
}

}  // namespace game::spa
