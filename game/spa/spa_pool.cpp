/*
 * Builds the pool scene from its data file and runs its candles, the pet's actions and the
 * carrying of props. The construct method makes the room, then the pool with the pet in it, then
 * the candles, props and darkness, and starts the idle last, because an action is dropped until
 * the pet can be found. Actions go out as "stats_update" events whose callbacks lead back to the
 * idle. A carried prop goes through pick-up, drag and drop, or through water_entry and land when
 * it is let go over the water. These steps share the names "touch_offset" and "back_to_original",
 * so that one can cancel the motion another left running.
 */
#include "game/spa/spa_pool.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "engine/particles/kit.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;

namespace {
constexpr const char* kPool = "images/spa/pool/";
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double idx(const Json& j, const char* k, std::size_t i, double f) { return pool_at(j, k, i, f); }
}  // namespace

double pool_num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
// Reads one number of an array field, such as index 1 of "pet" for its y. The fallback is returned
// when the key is missing, the field is no array, the array is too short or the entry is no
// number.
double pool_at(const Json& j, const char* k, std::size_t i, double f) {
  if (j.contains(k) && j[k].is_array() && j[k].size() > i && j[k][i].is_number()) return j[k][i].get<double>();
  return f;
}
// As far as the view's lower edge lies below the content's: half the extra height of a tall
// screen, and none beside a banner's band at the top, where the view grows upwards only.
double tall_shift() { return lib_overlay::visible_area().bottom - 2 * lib_dimensions::content_center_y(); }
NodePtr pool_picture(const engine::display::GroupPtr& layer, const std::string& name, const std::string& file, double w, double h,
                     double x, double y) {
  auto img = std::make_shared<Image>(std::string(kPool) + file, w, h);
  img->name = name;
  img->x = x;
  img->y = y;
  layer->insert(img);
  return img;
}

const Json& pool_data() { return data_table("data/spa/pool.json", "SPA_POOL"); }

// ---- candles ----

void switch_flame(lib_object::LibObject& owner, bool on, bool instant) {
  auto fire = owner.layers["fire"];
  // value() returns a copy; binding it to a const reference keeps that copy alive to the end of
  // the function.
  const Json& fl = pool_data().value("flame", Json::object());
  // A fade still running from the last toggle would go on writing alpha and scale over the values
  // set below, in the instant case too.
  owner.cancel_transition("switch");
  const double a = on ? 1 : 0, s = on ? 1 : 0.1;
  if (instant) {
    fire->alpha = a;
    fire->x_scale = fire->y_scale = s;
  } else {
    owner.transitions.set("switch", lib_object::tweens().to(fire, {{"alpha", a}, {"xScale", s}, {"yScale", s}},
                                                            engine::tween::Params(num(fl, "switch_ms", 250), "outSine")));
  }
  // The flicker is switched at once for both parts, while the fade of the layer around them may
  // still be running.
  for (const char* part : {"flame", "glow"}) {
    auto n = owner.items[part];
    if (on) {
      n->set_effect("flag_shader_h");
      n->set_number("effect.amount", std::string(part) == "glow" ? 0.025 : 0.005);
      n->set_number("effect.offset", std::string(part) == "glow" ? 0 : 1);
      n->set_number("effect.intensity", 4);
      // The speed is drawn anew for each part at each lighting, between 9 and 11, so that flames
      // do not all wave in step.
      n->set_number("effect.speed", 10 + static_cast<double>(rt().random()(-1, 1)));
    } else {
      n->set_effect("");
    }
  }
}

const Json& pool_section(const char* key) {
  // The empty record is static because a reference is returned; a local one would be gone by the
  // time the caller reads it.
  static const Json empty = Json::object();
  const Json& d = pool_data();
  return d.contains(key) && d[key].is_object() ? d[key] : empty;
}

void PoolCandle::glow(bool on, bool instant) {
  // Set before anything else, since the room's darkness is worked out from is_on when `changed`
  // runs at the end.
  is_on = on;
  switch_flame(*this, on, instant);
  auto fire = layers["fire"];
  // The instant form stops here, with no smoke, no sound and no call of `changed`; new_candle uses
  // it to set the unlit state.
  if (instant) return;
  // The smoke starts at the flame's place but goes into the "candle" layer, because the "fire"
  // layer is fading out and shrinking at that moment.
  if (!on) {
    lib_particles::Options o;
    o.x = fire->x;
    o.y = fire->y;
    o.group = layers["candle"];
    o.play = true;
    o.one_shot = true;
    lib_particles::spa_candle_smoke_particles(o);
  }
  rooms::play(on ? "candle_on" : "candle_off");
  if (changed) changed();
}

std::shared_ptr<PoolCandle> new_candle(const Json& row) {
  auto c = std::make_shared<PoolCandle>();
  c->id = static_cast<int>(num(row, "candle", 0));
  c->name = "candle_" + std::to_string(c->id);
  const double w = num(row, "w", 30), h = num(row, "h", 40);
  auto base = c->add_layer("candle");
  auto fire = c->add_layer("fire");
  // The candle's origin is the middle of its foot: the shadow lies at y 0 and the picture, h high,
  // is centred at -h / 2.
  auto shadow = pool_picture(base, "shadow", "floor_shadow.png", w + 10, 8, 0, 0);
  shadow->set_blend("multiply");
  pool_picture(base, "candle", utils::text_field(row, "image"), w, h, 0, -h / 2);
  const Json& fl = pool_data().value("flame", Json::object());
  // The flame's lower end dips 6 units below the candle's top. With h 40 and a flame 36 high the
  // layer stands at -40 - 18 + 6 = -52, so the flame reaches from -70 to -34.
  fire->y = -h - num(fl, "h", 36) / 2 + 6;
  auto glow = pool_picture(fire, "glow", utils::text_field(fl, "glow"), num(fl, "glow_w", 38), num(fl, "glow_h", 38));
  glow->alpha = num(fl, "glow_alpha", 0.5);
  glow->set_blend("add");
  c->items["glow"] = glow;
  c->items["flame"] = pool_picture(fire, "flame", utils::text_field(fl, "image"), num(fl, "w", 25), num(fl, "h", 36));
  // A circle stretched into an ellipse a little smaller than the picture. For 30 by 40 the radius
  // is 13 and y_scale 35 / 26, which gives 26 by 35, and the centre at -17.5 rests it on the foot.
  auto area = std::make_shared<engine::display::Circle>((w - 4) / 2);
  area->y_scale = (h - 5) / (w - 4);
  area->name = "touch_area";
  area->y = -(h - 5) / 2;
  // The area is not drawn, so it needs the hit-test flag to receive touches all the same.
  area->is_visible = false;
  area->is_hit_testable = true;
  c->insert(area);
  // The candle owns the area and the area owns the listener, so a shared pointer in it would keep
  // the candle alive for good.
  std::weak_ptr<PoolCandle> wc = c;
  area->add_touch_listener([wc](const TouchEvent& e) {
    auto s = wc.lock();
    // Toggling on the began phase alone makes one press one toggle; the later phases of the same
    // touch change nothing.
    if (s && e.phase == TouchPhase::began) s->glow(!s->is_on, false);
    return true;
  });
  c->glow(false, true);
  return c;
}

// ---- the room ----

std::shared_ptr<lib_character::Character> PoolRoom::get_character() const {
  // The pet is kept in the pool's items, not the room's, so the result is null until both have
  // been put in place.
  auto p = pool();
  if (!p) return nullptr;
  auto c = p->items.find("character");
  return c == p->items.end() ? nullptr : std::dynamic_pointer_cast<lib_character::Character>(c->second);
}

std::shared_ptr<Pool> PoolRoom::pool() const { return item<Pool>("pool"); }

std::shared_ptr<PoolCandle> PoolRoom::candle(int id) const {
  auto it = items.find("candle_" + std::to_string(id));
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<PoolCandle>(it->second);
}

// Asks for an action of the pet; an empty name means the idle. The event carries a callback that
// chooses what follows, and so the idle and the reactions keep taking turns.
void PoolRoom::set_character_animation(const std::string& name, bool force) {
  const std::string action = name.empty() ? "pool_idle" : name;
  // The block comes before the test of `force`, so even a forced action is dropped while tea is
  // being drunk.
  if (block_animations || !get_character()) return;
  if (action == curr_animation && !force) return;
  std::weak_ptr<PoolRoom> w = std::static_pointer_cast<PoolRoom>(shared_from_this());
  Json e{{"action", action}};
  if (action == "pool_idle") {
    e["anim_callback"] = event_callbacks::add([w](Json&) {
      auto s = w.lock();
      if (!s || s->destroyed()) return;
      const long long n = rt().random()(1, 100);
      // With the default of 33 a draw of 1 to 33 gives the touch reaction and 34 to 100 the random
      // one. Either then returns to the idle through the callback of the other branch.
      s->set_character_animation(n <= num(pool_data().value("idle", Json::object()), "touch_below", 33) ? "pool_touch" : "pool_random", true);
    });
  } else if (action != "pool_open_mouth" && action != "pool_water_bowl_start" && action != "pool_water_bowl") {
    // The three actions excluded by the condition get no callback, so nothing here leads them back
    // to the idle; another call has to. Tea blocks all other requests until its callback runs.
    if (action == "pool_tea") block_animations = true;
    e["anim_callback"] = event_callbacks::add([w](Json&) {
      auto s = w.lock();
      if (!s || s->destroyed()) return;
      // The block must be lifted first, or the request for the idle on the next line would be
      // dropped.
      s->block_animations = false;
      s->set_character_animation("pool_idle");
    });
  }
  // Recorded before the event is posted, so a listener that asks for the same action again without
  // force is turned away as a repeat.
  curr_animation = action;
  rt().bus().post("stats_update", e);
}

void PoolRoom::check_candle_filter() {
  int lit = 0;
  // Candles are looked up by ids 1 to 9; an id with no candle counts as unlit.
  for (int i = 1; i <= 9; ++i)
    if (auto c = candle(i); c && c->is_on) ++lit;
  const Json& f = pool_data().value("filter", Json::object());
  // With the default numbers one lit candle gives 0.3, three give 0.1, and from the fourth on the
  // darkness stays at 0 through the clamp.
  const double target = std::clamp(num(f, "alpha", 0.4) - num(f, "step", 0.1) * lit, 0.0, 1.0);
  cancel_transition("dark_filter");
  // The darkness joins the items near the end of construct; a check made before that changes
  // nothing.
  if (items.count("filter"))
    transitions.set("dark_filter", lib_object::tweens().to(items["filter"], {{"alpha", target}}, engine::tween::Params(num(f, "ms", 250))));
}


// ---- the shared pick-up, drag and drop ----

void PoolRoom::pick_up(PoolProp& prop, const NodePtr& part, const TouchEvent& e) { carry_pick_up(prop, part, e, get_character()); }

void PoolRoom::drag(PoolProp& prop, const NodePtr& part, const TouchEvent& e) { carry_drag(prop, part, e); }

void PoolRoom::drop(PoolProp& prop, const NodePtr& part, const TouchEvent& e) { carry_drop(prop, part, e, get_character()); }

// `part` is what moves, and the positions kept in the prop are the part's, in its parent's
// coordinates. The shadow, timers and transitions belong to the prop. The focus taken here is held
// until carry_drop or water_entry gives it back.
void carry_pick_up(PoolProp& prop, const NodePtr& part, const TouchEvent& e, const std::shared_ptr<lib_character::Character>& pet) {
  const Json& dd = pool_data().value("drag", Json::object());
  part->set_focus(e.id);
  prop.held = true;
  // Recorded at the first pick-up only: a prop caught again on its way back would otherwise take
  // that halfway point for its resting place.
  if (!prop.original_x) {
    prop.original_x = part->x;
    prop.original_y = part->y;
  }
  if (auto* p = prop.parent()) p->to_front(&prop);
  prop.cancel_transition("shadow");
  // A return still under way would pull the part out from under the finger.
  prop.cancel_transition("back_to_original");
  auto shadow = prop.items.count("shadow") ? prop.items["shadow"] : nullptr;
  if (prop.hide_shadow_on_move && shadow)
    prop.transitions.set("shadow", lib_object::tweens().to(shadow, {{"alpha", 0}, {"xScale", 0.5}, {"yScale", 0.5}},
                                                           engine::tween::Params(num(dd, "shadow_out_ms", 100), "outSine")));
  double fx = 0, fy = 0;
  part->parent()->content_to_local(e.x, e.y, fx, fy);
  // Keeps the distance from the finger to the part, so that the first drag does not make the part
  // jump.
  prop.move_offset_x = part->x - fx;
  prop.move_offset_y = part->y - fy;
  // The grab point: 75 % across and down the part's bounds, or the prop's own point.
  double gx = 0, gy = 0;
  // Both coordinates must be set for the prop's own point to count; it is given in the prop's
  // coordinates and turned into content ones, like the bounds in the other branch.
  if (prop.grab_x && prop.grab_y) {
    prop.local_to_content(*prop.grab_x, *prop.grab_y, gx, gy);
  } else {
    const auto b = part->content_bounds();
    gx = b.x_min + 0.75 * (b.x_max - b.x_min);
    gy = b.y_min + 0.75 * (b.y_max - b.y_min);
  }
  double lgx = 0, lgy = 0;
  part->parent()->content_to_local(gx, gy, lgx, lgy);
  // The way from the grab point to the finger; moving the part by it brings the grab point under
  // the finger.
  const double dx = fx - lgx, dy = fy - lgy, d = std::hypot(dx, dy);
  // The number of steps grows slowly with the distance: 100 units give ceil(10 / 1.5) + 5 = 12
  // steps, or 180 ms at 15 ms each. A distance of 0 still gives 5, so the division by steps holds.
  const int steps = static_cast<int>(std::ceil(std::sqrt(d) / 1.5)) + 5;
  prop.cancel_timer("touch_offset");
  std::weak_ptr<Node> wp = part;
  std::weak_ptr<Node> wprop = prop.shared_from_this();
  prop.timers.set("touch_offset", lib_object::timers().after(num(dd, "glide_step_ms", 15), [wp, wprop, dx, dy, steps](const engine::TimerEvent&) {
    auto p = wp.lock();
    auto o = std::static_pointer_cast<PoolProp>(wprop.lock());
    if (!p || !o) return;
    p->x += dx / steps;
    p->y += dy / steps;
    // The offset takes the same share as the part. Without it the next drag would work from the
    // old offset and undo the glide so far.
    o->move_offset_x += dx / steps;
    o->move_offset_y += dy / steps;
  }, steps));
  if (pet) pet->set_eyes_target(part);
  if (!prop.pick_sound.empty()) rooms::play(prop.pick_sound);
}

void carry_drag(PoolProp& prop, const NodePtr& part, const TouchEvent& e) {
  double fx = 0, fy = 0;
  part->parent()->content_to_local(e.x, e.y, fx, fy);
  // The place is worked out from the finger each time rather than by adding up movements, so a
  // drag during the glide fits in with it.
  part->x = fx + prop.move_offset_x;
  part->y = fy + prop.move_offset_y;
}

void carry_drop(PoolProp& prop, const NodePtr& part, const TouchEvent& e, const std::shared_ptr<lib_character::Character>& pet) {
  const Json& dd = pool_data().value("drag", Json::object());
  // Steps of the glide still to come would otherwise push the part about during its return.
  prop.cancel_timer("touch_offset");
  part->release_focus(e.id);
  prop.held = false;
  prop.cancel_transition("back_to_original");
  std::weak_ptr<Node> wprop = prop.shared_from_this();
  engine::tween::Params back(num(dd, "back_ms", 250));
  back.on_complete = [wprop] {
    auto o = std::static_pointer_cast<PoolProp>(wprop.lock());
    if (o && !o->destroyed() && o->reorder_on_snap) o->reorder_on_snap();
  };
  // The resting place is read at the drop, so a shift made by follow_lower_edge while the prop was
  // held is taken in. With none recorded, the part stays where it is.
  prop.transitions.set("back_to_original",
                       lib_object::tweens().to(part, {{"x", prop.original_x.value_or(part->x)}, {"y", prop.original_y.value_or(part->y)}}, back));
  auto shadow = prop.items.count("shadow") ? prop.items["shadow"] : nullptr;
  if (prop.hide_shadow_on_move && shadow) {
    prop.cancel_transition("shadow");
    engine::tween::Params sp(num(dd, "shadow_in_ms", 150), "inSine");
    // By default the shadow waits 100 ms and grows for 150, so it is complete as the part ends its
    // 250 ms return.
    sp.delay = num(dd, "shadow_in_delay_ms", 100);
    prop.transitions.set("shadow", lib_object::tweens().to(shadow, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, sp));
  }
  if (pet) {
    pet->set_eyes_target(nullptr);
    pet->reset_eyes();
  }
  if (!prop.drop_sound.empty()) rooms::play(prop.drop_sound);
}

void PoolRoom::into_pool(PoolProp& prop) {
  auto p = pool();
  if (!p) return;
  // Keeps the prop alive while the room's items let go of it and before the pool's items take it
  // up.
  auto self = std::static_pointer_cast<PoolProp>(prop.shared_from_this());
  items.erase(prop.idx);
  rooms::move_keeping_place(self, *p->layers["toys"]);
  p->items[prop.idx] = self;
  // From here follow_lower_edge moves the prop's resting place but not the prop itself.
  prop.in_pool = true;
}

// The reverse of into_pool. With no pool the prop still goes back to the room's "moveable" layer
// and items.
void PoolRoom::out_of_pool(PoolProp& prop) {
  auto self = std::static_pointer_cast<PoolProp>(prop.shared_from_this());
  if (auto p = pool()) p->items.erase(prop.idx);
  rooms::move_keeping_place(self, *layers["moveable"]);
  items[prop.idx] = self;
  prop.in_pool = false;
}

// Returns false with nothing changed when the prop is not over the water, so the caller can drop
// it as usual. After true the focus is released and `held` cleared; a drop as well would replace
// the fall with a return to the resting place.
bool PoolRoom::water_entry(PoolProp& prop, const TouchEvent& e, double landing_y, const std::string& easing,
                           std::function<void()> landed) {
  auto p = pool();
  if (!p) return false;
  const Json& we = pool_data().value("water_entry", Json::object());
  double px = 0, py = 0, cx = 0, cy = 0;
  prop.parent()->local_to_content(prop.x, prop.y, cx, cy);
  p->content_to_local(cx, cy, px, py);
  // Tested in the pool's coordinates, with the limits themselves outside. There is no upper limit
  // on height: by default anything with x between -103 and 147 and y under 30 falls in.
  if (!(px > num(we, "min_x", -103) && px < num(we, "max_x", 147) && py < num(we, "max_y", 30))) return false;
  prop.cancel_timer("touch_offset");
  prop.release_focus(e.id);
  prop.held = false;
  into_pool(prop);
  // Keeps the whole width between the sides: a prop 40 wide lands between -58 and 102, so one let
  // go at 140 goes to 102. For a prop wider than the span, max lifts the upper bound to the lower
  // one, as std::clamp needs them in order.
  const double tx = std::clamp(px, num(we, "clamp_min", -78) + prop.def_width / 2,
                               std::max(num(we, "clamp_min", -78) + prop.def_width / 2, num(we, "clamp_max", 122) - prop.def_width / 2));
  // Measured after into_pool, when the prop's position is in the pool's coordinates like the
  // target. A fall of 50 units takes 100 + 2 * 50 = 200 ms, and from 100 units on it stays at 300.
  const double d = std::hypot(tx - prop.x, landing_y - prop.y);
  engine::tween::Params g(std::min(num(we, "max_ms", 300), num(we, "base_ms", 100) + 2 * d), easing);
  g.on_complete = std::move(landed);
  // The fall uses the name of the return, so a new pick-up cancels it in the same way.
  prop.cancel_transition("back_to_original");
  prop.transitions.set("back_to_original", lib_object::tweens().to(prop.shared_from_this(), {{"x", tx}, {"y", landing_y}}, g));
  return true;
}

// The prop must already be in the pool, as its position is used directly for particles in the
// pool's layers.
void PoolRoom::land(PoolProp& prop, const std::string& action) {
  auto p = pool();
  if (!p) return;
  lib_particles::Options o;
  o.x = prop.x;
  o.y = prop.y;
  o.group = p->layers["particles_back"];
  o.radius = 3;
  o.emission_rate = 10;
  o.properties = Json{{"images", p->get_water_particle()}};
  o.play = true;
  lib_particles::water_splash(o);
  const double rx = prop.x + prop.rings_x_offset, ry = prop.y - 4;
  std::weak_ptr<Pool> wp = p;
  // The landing place is captured as numbers, so the later rings open there even if the prop has
  // moved on. The pool is held weakly, since the timer may fire after it is gone.
  auto ring = [wp, rx, ry] {
    auto pl = wp.lock();
    if (!pl) return;
    lib_particles::Options r;
    r.x = rx;
    r.y = ry;
    r.group = pl->layers["particles_back"];
    r.one_shot = true;
    r.play = true;
    lib_particles::spa_pool_water_ring(r);
  };
  ring();
  prop.cancel_timer("splash");
  // Two more rings follow the first, by default 750 and 1500 ms after the landing.
  prop.timers.set("splash", lib_object::timers().after(num(pool_data().value("water_entry", Json::object()), "ring_ms", 750),
                                                       [ring](const engine::TimerEvent&) { ring(); }, 2));
  if (auto pet = get_character()) {
    pet->set_eyes_target(nullptr);
    pet->reset_eyes();
  }
  // Forced, so that a second landing starts the same action afresh.
  set_character_animation(action, true);
}

void PoolRoom::reorder_bombs() {
  auto& mv = *layers["moveable"];
  // Each to_front puts its node over those before it, so the order of calls is the stacking from
  // below: bombs, tea set, then the held prop. The parent is tested because things that have left
  // the layer must not be ordered in it.
  for (int i = 1; i <= 3; ++i)
    if (auto b = item<PoolProp>("bath_bomb_" + std::to_string(i)); b && b->props.value("can_reorder", false) && b->parent() == &mv)
      mv.to_front(b.get());
  for (const char* k : {"teapot", "teacup", "teapot_particles"})
    if (items.count(k) && items[k]->parent() == &mv) mv.to_front(items[k].get());
  // Goes through a copy of the list, since to_front changes the order of the children being
  // walked. The walk ends at the first held prop.
  for (const auto& c : std::vector<NodePtr>(mv.children())) {
    auto prop = std::dynamic_pointer_cast<PoolProp>(c);
    const bool focused = prop && prop->held;
    if (focused) {
      mv.to_front(c.get());
      // While tea is being poured, the cup goes over even the prop in the hand.
      if (auto cup = item<PoolProp>("teacup"); cup && cup->props.value("is_pouring", false)) mv.to_front(cup.get());
      break;
    }
  }
}

void PoolRoom::follow_lower_edge(double dy) {
  if (dy == 0) return;
  for (const auto& w : lower_edge) {
    auto n = w.lock();
    if (!n) continue;
    auto* prop = dynamic_cast<PoolProp*>(n.get());
    // The resting place moves even for a prop in the hand or in the water, so that it later
    // returns to the right height. One never picked up has none yet; its own y moves below and is
    // recorded at the first pick-up.
    if (prop && prop->original_y) *prop->original_y += dy;
    if (prop && (prop->held || prop->in_pool)) continue;
    n->y += dy;
  }
}

SpaPool::SpaPool() : SpaScene("spa_pool") {}

lib_object::ObjectPtr SpaPool::construct() {
  print("New spa pool");
  auto room = std::make_shared<PoolRoom>();
  room->name = "pool_room";
  const Json& d = pool_data();
  add_named_layers(*room, d);
  // The channel is kept in the props so that on_destroy can stop the sound.
  room->props["ambient_channel"] = rooms::play("pool_bg_sound", -1);
  // The hall, the pool and the pet stand on the floor, in the content's units.
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  const double tall = tall_shift();
  const Json& hall = d.value("hall", Json::object());
  pool_picture(room->layers["background"], "hall", utils::text_field(hall, "image"), num(hall, "width", 704), num(hall, "height", 360), cx, cy);
  for (const Json& pr : d.value("pillars", Json::array())) {
    const std::string layer = utils::text_field(pr, "layer", "back");
    // Pillars of the "front" layer are moved down on tall screens with their shadows, while the
    // others keep their place against the hall.
    auto sh = pool_picture(room->layers["background"], "pillar_shadow", "floor_shadow.png", num(pr, "shadow_w", 60), 12, num(pr, "x", 0),
                           num(pr, "y", 0) + (layer == "front" ? tall : 0));
    sh->set_blend("multiply");
    auto img = pool_picture(room->layers[layer], utils::text_field(pr, "name"), utils::text_field(pr, "image"), num(pr, "w", 40), num(pr, "h", 200),
                            num(pr, "x", 0), num(pr, "y", 0) + (layer == "front" ? tall : 0));
    // Anchored at the lower end, so the y in the data is the pillar's foot, where its shadow lies.
    img->anchor_y = 1;
    if (layer == "front") {
      room->by_lower_edge(sh);
      room->by_lower_edge(img);
    }
  }
  // The pool and the pet in it.
  const Json& pd = d.value("pool", Json::object());
  auto pool = std::make_shared<Pool>();
  // A weak link back, since the room owns the pool through its items.
  pool->room = room;
  pool->name = "pool";
  pool->x = cx;
  pool->y = cy + num(pd, "dy", 3);
  add_named_layers(*pool, d, "pool_layers");
  const double pw = num(pd, "width", 402), ph = num(pd, "height", 219);
  // The shadow belongs to the room's background, not the pool, so it is placed from the pool's
  // position: by default 219 / 2 - 14 = 95.5 below its centre.
  auto pool_shadow = pool_picture(room->layers["background"], "pool_shadow", "floor_shadow.png", pw + 20, 40, pool->x, pool->y + ph / 2 - 14);
  pool_shadow->set_blend("multiply");
  pool_picture(pool->layers["back"], "pool_back", "pool_back_nowater.png", pw, ph);
  auto water = pool_picture(pool->layers["water"], "water", "pool_back_water.png", pw, ph);
  // The data gives the colour from 0 to 255 and the tint takes 0 to 1, so 148 becomes about 0.58.
  water->tint = {static_cast<float>(idx(pd, "water_tint", 0, 148) / 255), static_cast<float>(idx(pd, "water_tint", 1, 251) / 255),
                 static_cast<float>(idx(pd, "water_tint", 2, 255) / 255), 1};
  // The water surface: the colour rings are drawn into it.
  auto surface = std::make_shared<engine::display::Snapshot>(idx(pd, "surface", 0, 290), idx(pd, "surface", 1, 115));
  surface->name = "water_surface";
  surface->x = idx(pd, "surface_at", 0, 22.5);
  surface->y = idx(pd, "surface_at", 1, -9);
  surface->alpha = num(pd, "surface_alpha", 0.7);
  pool->layers["water"]->insert(surface);
  pool->water_surface = surface;
  pool_picture(pool->layers["after_water"], "edge", "pool_back_edge.png", pw, ph);
  pool_picture(pool->layers["after_water"], "fence", "pool_fence.png", pw, ph);
  pool_picture(pool->layers["front"], "pool_front", "pool_front.png", pw, ph);
  for (const Json& m : d.value("masks", Json::array())) {
    const std::string layer = utils::text_field(m, "layer");
    // A mask that names a layer the pool does not have is skipped; indexing without this test
    // would add an empty entry.
    if (pool->layers.count(layer))
      utils::set_thumb_mask(pool->layers[layer].get(), std::string(kPool) + utils::text_field(m, "mask"),
                            Json{{"offset_x", num(m, "x", 0)}, {"offset_y", num(m, "y", 0)}, {"scale", num(m, "scale", 1)}});
  }
  room->layers["middle"]->insert(pool);
  room->items["pool"] = pool;
  add_faucet(*room, *pool);
  lib_stats::wake_up_character();
  lib_character::Options o;
  o.follow_eyes = true;
  o.cant_talk = true;
  o.cant_walk = true;
  o.char_touch = true;
  o.char_flip = false;
  o.fully_naked = true;
  o.speech_group = room->layers["interface"];
  o.is_dirty = false;
  o.hide_tail = true;
  auto pet = lib_character::new_character(o);
  pet->name = "character";
  pet->current_state = "floor";
  pet->x = idx(pd, "pet", 0, 15);
  pet->y = idx(pd, "pet", 1, 80);
  pet->custom_clothes = Json{{"costume", 0}};
  std::weak_ptr<PoolRoom> wr = room;
  pet->touch_override = [wr](const TouchEvent& e) {
    auto s = wr.lock();
    // Forced, so each press starts the reaction anew, even during another touch reaction.
    if (s && e.phase == TouchPhase::began) s->set_character_animation("pool_touch", true);
    return true;
  };
  pool->layers["character"]->insert(pet);
  pool->items["character"] = pet;
  // The water surface is drawn again every frame and on resume, so the rings move in it.
  std::weak_ptr<Pool> wp = pool;
  // The ids of this and the next two registrations are kept because they live in the runtime, not
  // in the pool, and on_destroy has to remove them.
  const auto frame_id = rt().on_enter_frame([wp](const engine::FrameInfo&) {
    if (auto p = wp.lock()) p->redraw();
  });
  const auto app_id = rt().on_app_event([wp](engine::AppEvent e) {
    if (auto p = wp.lock(); p && e == engine::AppEvent::resume) p->redraw();
  });
  const auto particles_id = rt().bus().add("character_particles", [wp](Json& e) {
    auto p = wp.lock();
    if (!p || e.value("which", "") != "wave") return;
    auto r = p->room.lock();
    auto pet = r ? r->get_character() : nullptr;
    if (!pet) return;
    // Splashes at both paws, where the arms meet the water.
    for (double side : {-1.0, 1.0}) {
      lib_particles::Options s;
      // One splash to each side of the pet: at x 15 with the default 30 they stand at -15 and 45.
      s.x = pet->x + side * pool_num(pool_data().value("pool", Json::object()), "paw_dx", 30);
      s.y = pool_num(pool_data().value("pool", Json::object()), "paw_y", 30);
      s.group = p->layers["particles_back"];
      s.radius = 3;
      s.emission_rate = 10;
      s.properties = Json{{"images", p->get_water_particle()}};
      s.play = true;
      lib_particles::water_splash(s);
    }
    lib_particles::particles().update(0);
  });
  pool->on_destroy = [wp, frame_id, app_id, particles_id] {
    if (auto p = wp.lock()) {
      // Each effect's animation is ended before its mesh is destroyed, and the map is cleared
      // afterwards.
      for (auto& [n, r] : p->meshes) {
        p->end_mesh_animation(*r);
        if (r->mesh) r->mesh->destroy();
      }
      p->meshes.clear();
    }
    // Outside the test above, so the listeners are removed even if the pool can no longer be
    // locked.
    rt().remove_stage(frame_id);
    rt().remove_app_listener(app_id);
    rt().bus().remove(particles_id);
    // Bubbles and foam are released once for each of the colours 1 to 3, the other particles once
    // in all.
    for (int c = 1; c <= 3; ++c) {
      lib_particles::Options o;
      o.destroy = true;
      o.color = c;
      lib_particles::spa_pool_bubbles(o);
      lib_particles::spa_pool_foam(o);
    }
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::water_splash(o);
    lib_particles::spa_pool_water_ring(o);
    lib_particles::water_splash_panic(o);
  };
  // The candles, each whole in the view: one by a side edge stands in from it in a narrower view.
  auto candles = std::make_shared<std::vector<std::pair<std::weak_ptr<PoolCandle>, double>>>();
  auto stand_candle = [](PoolCandle& c, double home_x) {
    // Works on copies and takes back x alone, so the height stays as the data and the lower edge
    // set it.
    double x = home_x, y = c.y;
    window_edges::stand_whole(c, x, y);
    c.x = x;
  };
  for (const Json& row : d.value("candles", Json::array())) {
    auto c = new_candle(row);
    c->y = num(row, "y", 0) + (row.value("tall_screen", false) ? tall : 0);
    stand_candle(*c, num(row, "x", 0));
    // The x from the data is kept beside the candle, since its own x may have been moved in from
    // the edge. Starting from it each time lets the candle go back when the view widens.
    candles->emplace_back(c, num(row, "x", 0));
    if (row.value("tall_screen", false)) room->by_lower_edge(c);
    const std::string layer = utils::text_field(row, "layer", "middle");
    // A row that names an unknown layer puts its candle in "middle".
    room->layers[room->layers.count(layer) ? layer : "middle"]->insert(c);
    room->items[c->name] = c;
    c->changed = [wr] {
      auto s = wr.lock();
      if (!s) return;
      s->check_candle_filter();
      // Not forced, so toggling a second candle while this action is current does not restart it.
      s->set_character_animation("pool_candle");
    };
  }
  add_pool_props(*room);
  add_tea_set(*room);
  // The darkness.
  const Json& f = d.value("filter", Json::object());
  auto filter = pool_picture(room->layers["overlay"], "filter", utils::text_field(f, "image"), lib_dimensions::W() + 4, num(f, "height", 360), cx, cy);
  filter->set_blend("multiply");
  filter->alpha = num(f, "alpha", 0.4);
  room->items["filter"] = filter;
  // At another shape of the window the darkness takes the view's width, and what stands by the
  // lower edge moves with it.
  window_edges::follow(room, [wr, wf = std::weak_ptr<Node>(filter), was = std::make_shared<double>(tall), candles, stand_candle] {
    if (auto f = wf.lock()) f->set_width(lib_dimensions::W() + 4);
    const double now = tall_shift();
    // Passes on the difference alone: going from a shift of 20 to one of 50 moves things down by
    // 30, and the new shift becomes the base for the next change.
    if (auto s = wr.lock()) s->follow_lower_edge(now - *was);
    *was = now;
    // Done after the lower edge has moved, as the fitting also reads each candle's y.
    for (const auto& [w, home_x] : *candles)
      if (auto c = w.lock()) stand_candle(*c, home_x);
  });
  room->start_fireflies();
  room->on_destroy = [wr] {
    auto s = wr.lock();
    if (!s) return;
    if (s->props.contains("ambient_channel")) rooms::stop_channel(s->props["ambient_channel"].get<int>());
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_candle_smoke_particles(o);
  };
  scene_object = room;
  add_home_button(home_button_x(), home_button_y(), room->layers["interface"]);
  // Starts the round of idle and reactions; it has to come after the pet is in the pool's items,
  // or the request would be dropped.
  room->set_character_animation("pool_idle");
  return room;
}

void register_pool(engine::scene::SceneManager& composer) {
  // The test lets this be called more than once without registering the scene twice.
  if (!composer.has_scene("spa_pool")) composer.register_scene("spa_pool", [] { return std::make_shared<SpaPool>(); });
}

}  // namespace game::spa
