/*
 * Builds a rocking chair from layered images, turns sideways drags into an angle and lets it swing
 * out after release. The chair layer's rotation is the one shared value: touches, the tween in
 * rock and the timed swing write it, and a per-frame handler derives the height, shadow, seat tilt
 * and direction from it. A press stops the motion at its current angle, moves add to that angle,
 * and a release starts a decaying swing with its sound. The layers and groups have to exist before
 * a variant is set, because setting one measures the body and places the groups.
 */
#include "game/rooms/home_livingroom_chair.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"

namespace game::home_lib_inventory {

namespace {
constexpr double kPi = 3.14159265358979323846;
// In degrees. Both sides stop at 30; 40 applies only to the right, once enough pushes have
// counted.
constexpr double kLimit = 30, kOverLimit = 40;
constexpr int kPushesForOver = 10;
}  // namespace

// Takes the size of the angle, so both sides swing equally long: 30 gives 6667, raised to 10000
// ms; 18 gives 11111; 5 gives 40000, cut to 12000.
double chair_swing_time(double angle) {
  const double a = std::abs(angle);
  if (a == 0) return 0;
  return std::clamp(200000 / a, 10000.0, 12000.0);
}

// From 30 degrees T is 10000 and P is 750: half a period in, the angle is about -23, and after a
// full one about 17.8. At T the factor is 1/1024, so ending at 0 skips only about 0.03 degrees.
double chair_swing_angle(double r, double t) {
  const double T = chair_swing_time(r);
  // An upright chair (T = 0) does not swing at all: nothing divides by T or P.
  if (T <= 0 || t >= T) return 0;
  const double P = 0.075 * T;
  return r * std::pow(2, -10 * t / T) * std::cos(2 * kPi * t / P);
}

RockingChair::RockingChair(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  def_name = "livingroom_rocking_chair";
}

// Removes the per-frame handler if on_destroy has not done so; a zero handle means there is none
// left to remove.
RockingChair::~RockingChair() {
  if (frame_listener_ && runtime_) runtime_->remove_stage(frame_listener_);
}

// Sets up layers, groups and the touch zone, then the variant, then the handlers.
void RockingChair::create() {
  add_layer("shadow")->name = "shadow";
  auto body = add_layer("chair");
  body->name = "chair";
  // The seat goes in between back and front, so what sits in it is drawn in front of the one and
  // behind the other.
  for (const char* g : {"back", "seat", "front"}) add_group(g, "chair")->name = g;
  auto zone_layer = add_layer("interface");
  zone_layer->name = "interface";
  auto zone = std::make_shared<engine::display::Circle>(75);
  zone->name = "touch_zone";
  zone->x = -15;
  zone->y = -50;
  zone->y_scale = 0.65;
  zone->is_visible = false;
  // The zone is invisible, so it has to be marked to receive touches all the same.
  zone->is_hit_testable = true;
  zone_layer->insert(zone);
  items["touch_zone"] = zone;
  resolve_def();
  set(id);
  place_and_insert();
  if (callback) {
    std::weak_ptr<Node> w = weak_from_this();
    zone->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<RockingChair>(w.lock());
      return s && !s->destroyed() && s->touch(e);
    });
  }
  // A weak pointer, so the runtime's handler does not keep a removed chair alive.
  std::weak_ptr<Node> w = weak_from_this();
  // Kept so that the handler is later removed from the same runtime it was added to.
  runtime_ = &rt();
  frame_listener_ = rt().on_enter_frame([w](const engine::FrameInfo&) {
    if (auto s = std::static_pointer_cast<RockingChair>(w.lock()); s && !s->destroyed()) s->frame();
  });
  auto* raw = this;
  // The chair holds this callback itself, so a shared pointer here would form a cycle. Zeroing the
  // handle keeps the destructor from removing it twice.
  on_destroy = [raw] {
    if (raw->frame_listener_) raw->runtime_->remove_stage(raw->frame_listener_);
    raw->frame_listener_ = 0;
    raw->play_rocking_sound(false);
  };
}

// Swaps the images for those of another variant and keeps the current angle. No value changes
// nothing; a piece missing from the row is simply not made.
void RockingChair::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  for (const char* key : {"back", "front", "shadow", "base"}) destroy_item(key);
  const Json& row = row_for(*wanted);
  auto add = [&](const char* key, engine::display::Group* parent) -> NodePtr {
    if (!row.contains(key) || !row[key].is_object()) return nullptr;
    auto made = lib_object::add_image(row[key], parent);
    if (made.object) {
      made.object->name = key;
      items[key] = made.object;
    }
    return made.object;
  };
  add("back", groups["back"].get());
  add("front", groups["front"].get());
  // The shadow's resting x, which frame() shifts by the angle.
  if (auto s = add("shadow", layers["shadow"].get())) shadow_x_ = s->x;
  add("base", layers["shadow"].get());
  auto& body = *layers["chair"];
  const auto b = body.bounds_under(engine::display::Affine{});
  // Half the height, negated: a body 120 high rests at y -60, and its pieces sit at 60 inside it,
  // so they stay in place while the turning point moves to the middle.
  rest_y_ = -(b.y_max - b.y_min) / 2;
  body.y = rest_y_ + 0.1 * body.rotation;
  // The body turns about its middle; its pieces stand half its height lower inside it.
  for (const char* g : {"back", "front"}) groups[g]->y = -rest_y_;
  groups["seat"]->x = -15 + utils::number_field(row, "char_offset_x", 0);
  groups["seat"]->y = 15 + utils::number_field(row, "char_offset_y", 0);
  id = *wanted;
  enabled = true;
}

double RockingChair::angle() const { return layers.count("chair") ? layers.at("chair")->rotation : 0; }

// Moves the body sideways along with the turn: 30 degrees shift it by 39. The parts that follow
// the angle are left to frame().
void RockingChair::set_angle(double a) {
  auto& body = *layers["chair"];
  body.rotation = a;
  body.x = 1.3 * a;
}

// The swing is advanced first, so everything below uses this frame's angle. Drags and the tween
// need no code of their own here, since the angle is read back from the layer: at 30 the body
// drops by 3, the shadow moves by 30 and the seat tilts by 6.
void RockingChair::frame() {
  if (swing_start_ms_) {
    const double t = rt().time_ms() - *swing_start_ms_;
    set_angle(chair_swing_angle(swing_from_, t));
    if (t >= swing_time_) {
      swing_start_ms_.reset();
      is_rocking = false;
    }
  }
  const double a = angle();
  layers["chair"]->y = rest_y_ + 0.1 * a;
  if (items.count("shadow")) items["shadow"]->x = shadow_x_ + a;
  groups["seat"]->rotation = 0.2 * a;
  direction = a > last_angle_ ? 1 : (a < last_angle_ ? -1 : 0);
  last_angle_ = a;
}

// One drag runs from a press that takes the focus to its end or cancel. Moves and releases without
// that focus change nothing.
bool RockingChair::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled) return false;
  if (e.phase == TouchPhase::began) {
    send_nosing(shared_from_this(), std::static_pointer_cast<Prop>(shared_from_this()), 0,
                utils::number_field(row_for(id), "prize_spawn_offset_y", 0));
    // Passing the current angle stops swing and sound without setting the chair upright.
    rock(false, angle());
    // When the callback takes the press, no focus is set, so the rest of that touch does not drag
    // the chair.
    if (callback && callback(e)) return true;
    if (items.count("touch_zone")) items["touch_zone"]->set_focus(e.id);
    focused_ = true;
    prev_x = e.x;
    push_over = 0;
    do_catapult = false;
  } else if (e.phase == TouchPhase::moved && focused_) {
    const double dx = e.x - prev_x;
    if (dx < 0) push_over = 0;
    // prev_x stays put for smaller moves, so a slow drag adds up until it passes one unit.
    if (std::abs(dx) > 1) {
      prev_x = e.x;
      const double s = dx > 0 ? 1 : -1;
      const bool over = push_over >= kPushesForOver;
      // Reflects the latest move only, so pulling back to the left before letting go calls the
      // throw off.
      do_catapult = over;
      // A third of the distance, at least 1 and at most 10 degrees: 6 units turn it by 2, 60 by
      // 10.
      const double step = std::clamp(std::abs(dx) / 3, 1.0, 10.0);
      const double a = std::clamp(angle() + s * step, -kLimit, over ? kOverLimit : kLimit);
      // An angle clamped to the limit is not applied; to the right it counts as a push instead.
      // From 28, a step of 5 is cut to 30 and counted; after ten of those the same step reaches
      // 33.
      if ((s < 0 && a > -kLimit) || (s > 0 && a < kLimit) || (over && a < kOverLimit))
        set_angle(a);
      else if (s > 0)
        ++push_over;
    }
    if (callback) callback(e);
  } else if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused_) {
    if (items.count("touch_zone")) items["touch_zone"]->release_focus(e.id);
    focused_ = false;
    if (do_catapult && turn_callback) turn_callback();
    rock(true);
  }
  return true;
}

void RockingChair::start_swing() {
  swing_from_ = angle();
  swing_time_ = chair_swing_time(swing_from_);
  // An upright chair has no swing for frame() to finish, so is_rocking has to be cleared here.
  if (swing_time_ > 0)
    swing_start_ms_ = rt().time_ms();
  else
    is_rocking = false;
  play_rocking_sound(true);
}

// Both a running tween and a running swing are dropped first, so only one of them drives the
// angle.
void RockingChair::rock(bool on, std::optional<double> to) {
  cancel_transition("rock");
  swing_start_ms_.reset();
  if (on) {
    is_rocking = true;
    if (to) {
      // 30 ms per degree, so moving from 0 to 20 takes 600 ms. x is tweened by the same factor as
      // in set_angle, which keeps body and angle in step.
      const double ms = 30 * std::abs(*to - angle());
      engine::tween::Params p(ms, "outSine");
      p.on_complete = guard([this] {
        transitions.erase("rock");
        start_swing();
      });
      transitions.set("rock", lib_object::tweens().to(layers["chair"], {{"rotation", *to}, {"x", 1.3 * *to}}, p));
    } else {
      start_swing();
    }
    return;
  }
  if (!to) {
    set_angle(0);
    layers["chair"]->y = rest_y_;
  }
  is_rocking = false;
  play_rocking_sound(false);
}

// Stops the sound already held before starting another, so the chair never holds two channels.
void RockingChair::play_rocking_sound(bool on) {
  if (rocking_channel) {
    if (auto* a = sounds::audio()) a->stop(*rocking_channel);
    rocking_channel.reset();
  }
  if (!on) return;
  // Only a positive channel is kept; otherwise there is nothing to stop later.
  if (const int ch = rooms::play("chair_swing"); ch > 0) rocking_channel = ch;
}

RockingChairPtr new_livingroom_rocking_chair(Json params, engine::display::Group* group,
                                             std::function<bool(const engine::TouchEvent&)> callback,
                                             std::function<void()> turn_callback) {
  // The callbacks are set before create(), which adds the touch listener only if there is one to
  // call.
  auto c = std::make_shared<RockingChair>(std::move(params), group);
  c->callback = std::move(callback);
  c->turn_callback = std::move(turn_callback);
  c->create();
  return c;
}

}  // namespace game::home_lib_inventory
