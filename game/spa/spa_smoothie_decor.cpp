// The smoothie bar's decorating tools beyond the candies: two piping bags stacking cream swirls
// on the glass, two shakers whose sprinkles stick to the glass's top or to the cream, and the
// cup of straws that are pushed into the drink and lean as they were held. Also the glass's
// cream test, its sprinkle watcher and its draw order.
#include "game/spa/spa_smoothie_decor.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/spa/spa_nose.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180;
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
const Json& sec(const char* k) { return bar_parts::section(k); }
void move_into(const NodePtr& n, engine::display::Group& into) { rooms::move_keeping_place(n, into); }
double now() { return rt().time_ms(); }

// A tool's shadow fades while the tool is carried and comes back when it is home.
void shadow_to(lib_object::LibObject& owner, const NodePtr& shadow, bool shown) {
  if (!shadow) return;
  engine::tween::Params p(shown ? 150 : 100, shown ? "inSine" : "outSine");
  if (shown) p.delay = 100;
  owner.cancel_transition("shadow");
  owner.transitions.set("shadow", lib_object::tweens().to(shadow, {{"alpha", shown ? 1 : 0}}, p));
}

// ---- piping bags ----

class PipingBag : public lib_object::LibObject {
 public:
  Json row;
  std::weak_ptr<SmoothieBar> bar;
  Carry carry;
  // True while a swirl is being piped; touch() then ignores the finger, and the end of the swirl
  // sends the bag home.
  bool snapped = false;
  int touch_id = 0;
  bool touch(const TouchEvent& e);
  void pipe(Glass& g, int level);
  void item_touch_ended();
  void reorder_on_snap();
};

bool PipingBag::touch(const TouchEvent& e) {
  auto b = bar.lock();
  if (!b || snapped) return true;
  const Json& bd = sec("bags");
  auto self = std::static_pointer_cast<PipingBag>(shared_from_this());
  if (e.phase == TouchPhase::began) {
    touch_id = e.id;
    if (parent()) parent()->insert(self);
    bar_parts::pick(*this, self, carry, e, at(bd, "grab", 0, -10), at(bd, "grab", 1, -20), "decor_foam_pickup");
    shadow_to(*this, props.value("has_shadow", false) ? b->items["shadow_" + name] : nullptr, false);
    chain(*this, "turn", self, {{{{"rotation", num(bd, "held_tilt", -15)}}, 200, ""}});
    return true;
  }
  if (!carry.held) return true;
  if (e.phase == TouchPhase::moved) {
    bar_parts::follow(self, carry, e);
    auto g = b->glass();
    if (!g) return true;
    // The nozzle is measured in the glass's coordinates. With the fallback values its target is y
    // -155 for the first swirl, -175 for the second and -195 from the third on, and a tip within
    // 15 units starts the piping.
    auto [x, y] = point_in(*this, at(bd, "tip", 0, -72), at(bd, "tip", 1, -27), *g);
    const int level = std::min(g->cream_cnt, 2);
    const double ty = num(bd, "target_y", -155) - num(bd, "step_y", 20) * level;
    if (std::hypot(x, y - ty) < num(bd, "reach", 15)) pipe(*g, level);
    return true;
  }
  item_touch_ended();
  return true;
}

// Adds one swirl and sends the bag home once it has settled. cream_cnt counts swirls ever piped,
// so the names keep growing while at most three swirls stay: cream_1, cream_2 and the newest,
// which takes the place of the previous third.
void PipingBag::pipe(Glass& g, int level) {
  const Json& bd = sec("bags");
  const int n = ++g.cream_cnt;
  snapped = true;
  const double s = 1 - num(bd, "scale_step", 0.15) * level;
  const std::string kind = utils::text_field(row, "kind", "strawberry");
  double y0 = num(row, "cream_y", -133);
  // The swirl rests on the one numbered level, so the third and later ones rest on cream_2. A
  // second swirl on a first at -133 has s = 0.85 and goes to -133 - 29 * 0.85 = -157.65;
  // strawberry on chocolate uses 38 and goes to -165.3.
  if (level > 0 && g.items.count("cream_" + std::to_string(level))) {
    const auto& under = g.items["cream_" + std::to_string(level)];
    const bool on_chocolate = under->props.value("kind", std::string()) == "chocolate" && kind == "strawberry";
    y0 = under->y - (on_chocolate ? num(bd, "offset_on_chocolate", 38) : num(bd, "offset", 29)) * s;
  }
  const std::string key = "cream_" + std::to_string(n);
  auto swirl = bar_parts::picture(*g.layers["middle"], key, utils::text_field(row, "cream"), num(row, "cream_w", 85) * s,
                                  num(row, "cream_h", 80) * s, num(row, "cream_x", 0), y0 - 1);
  swirl->anchor_y = 1;
  swirl->props["kind"] = kind;
  swirl->x_scale = 0.3;
  swirl->y_scale = 0.1;
  g.items[key] = swirl;
  rooms::play("decor_foam_insert");
  if (n > 3) {
    const std::string old = "cream_" + std::to_string(n - 1);
    if (g.items.count(old)) {
      auto o = g.items[old];
      engine::tween::Params p(150, "outSine");
      std::weak_ptr<Glass> wg = std::static_pointer_cast<Glass>(g.shared_from_this());
      p.on_complete = [wg, old] {
        if (auto gl = wg.lock(); gl && !gl->destroyed()) gl->destroy_item(old);
      };
      g.cancel_transition(old + "_out");
      g.transitions.set(old + "_out", lib_object::tweens().to(o, {{"xScale", o->x_scale / 2}, {"yScale", o->y_scale / 2}, {"alpha", 0}}, p));
    }
  }
  std::weak_ptr<PipingBag> wb = std::static_pointer_cast<PipingBag>(shared_from_this());
  // The chain belongs to the glass, but its end frees the bag: snapped is cleared and the bag goes
  // home even with the finger still down. carry.held is then false, so further moves are ignored
  // and the next swirl needs a new pick-up.
  chain(g, key, swirl,
        {{{{"xScale", 1}, {"yScale", 1.05}, {"y", y0 - 4}}, 250, "outSine"},
         {{{"xScale", 1}, {"yScale", 0.95}, {"y", y0 + 1}}, 100, ""},
         {{{"xScale", 1}, {"yScale", 1}, {"y", y0}}, 75, ""}},
        [wb] {
          auto b = wb.lock();
          if (!b || b->destroyed()) return;
          b->snapped = false;
          b->item_touch_ended();
        });
  auto bag = items["bag"];
  chain(*this, "squeeze", bag, {{{{"xScale", 0.7}}, 250, ""}, {{{"xScale", 1}}, 100, ""}});
}

// Reached from the finger's release and from the end of a swirl; the held test makes the second of
// the two do nothing.
void PipingBag::item_touch_ended() {
  auto self = std::static_pointer_cast<PipingBag>(shared_from_this());
  if (!carry.held) return;
  TouchEvent e;
  e.id = touch_id;
  std::weak_ptr<PipingBag> wb = self;
  bar_parts::go_back(*this, self, carry, e, "decor_foam_drop", [wb] {
    if (auto b = wb.lock(); b && !b->destroyed()) b->reorder_on_snap();
  });
  chain(*this, "turn", self, {{{{"rotation", 0}}, 200, ""}});
  if (auto b = bar.lock(); b && props.value("has_shadow", false)) shadow_to(*this, b->items["shadow_" + name], true);
}

// Puts the chocolate bag and then the decoration plate in front again, since a pick-up raises the
// carried bag. The plate comes second so that it ends above the bag where both share a parent.
void PipingBag::reorder_on_snap() {
  auto b = bar.lock();
  if (!b) return;
  for (const char* k : {"bag_chocolate", "decoration_plate"})
    if (b->items.count(k) && b->items[k]->parent()) b->items[k]->parent()->insert(b->items[k]);
}

// ---- shakers ----

class Shaker : public lib_object::LibObject {
 public:
  Json row;
  std::weak_ptr<SmoothieBar> bar;
  Carry carry;
  // Stays set after the shaker is put down, so watch_sprinkles() goes on testing the sprinkles
  // still in the air.
  std::string emitter;
  int shake_channel = 0;
  bool touch(const TouchEvent& e);
  void emit(bool on);
  void destroy() override;
};

void Shaker::emit(bool on) {
  lib_particles::Options o;
  o.id = static_cast<int>(num(row, "particles", 1));
  if (!on) {
    o.stop = true;
    lib_particles::spa_sprinkler_particles(o);
    return;
  }
  auto b = bar.lock();
  if (!b) return;
  o.play = true;
  o.group = o.drawParent = b->layers["front"];
  o.target = items["opening"];
  emitter = lib_particles::spa_sprinkler_particles(o).emitter;
}

bool Shaker::touch(const TouchEvent& e) {
  auto b = bar.lock();
  if (!b) return true;
  const Json& sd = sec("shakers");
  auto self = std::static_pointer_cast<Shaker>(shared_from_this());
  auto picture = items["shaker"];
  if (e.phase == TouchPhase::began) {
    if (parent()) parent()->insert(self);
    bar_parts::pick(*this, self, carry, e, at(sd, "grab", 0, 30), at(sd, "grab", 1, -30), "candy_shaker_pickup");
    shadow_to(*this, b->items["shadow_" + name], false);
    std::weak_ptr<Shaker> ws = self;
    // The sprinkles start once the shaker has turned over. Letting go during those 250 ms clears
    // held, and the test then keeps the sprinkles and the sound from starting.
    chain(*this, "turn", picture, {{{{"rotation", num(sd, "turn", -135)}}, 250, ""}}, [ws] {
      auto s = ws.lock();
      if (!s || s->destroyed() || !s->carry.held) return;
      s->emit(true);
      if (!s->shake_channel) s->shake_channel = rooms::play("candy_shaker_shake", -1);
    });
    return true;
  }
  if (!carry.held) return true;
  if (e.phase == TouchPhase::moved) {
    bar_parts::follow(self, carry, e);
    return true;
  }
  chain(*this, "turn", picture, {{{{"rotation", 0}}, 250, ""}});
  std::weak_ptr<SmoothieBar> wbar = b;
  // Whichever shaker was carried, the red one is put in front on arrival, so the pair ends in the
  // same order each time.
  bar_parts::go_back(*this, self, carry, e, "candy_shaker_drop", [wbar] {
    auto s = wbar.lock();
    if (s && s->items.count("sprinkler_red") && s->items["sprinkler_red"]->parent())
      s->items["sprinkler_red"]->parent()->insert(s->items["sprinkler_red"]);
  });
  shadow_to(*this, b->items["shadow_" + name], true);
  emit(false);
  if (shake_channel && sounds::audio()) sounds::audio()->fade_out(shake_channel, 200);
  shake_channel = 0;
  return true;
}

void Shaker::destroy() {
  if (shake_channel) rooms::stop_channel(shake_channel);
  shake_channel = 0;
  lib_particles::Options o;
  o.destroy = true;
  o.id = static_cast<int>(num(row, "particles", 1));
  lib_particles::spa_sprinkler_particles(o);
  LibObject::destroy();
}

// ---- straws ----

class DecorationCup;

// A straw whose position is that of its lower end. Until it is first placed, the cup holds it
// under decoration_ plus its slot; fit() hands it to the glass under cup_decoration_ plus a
// number, and from then on letting it go away from the glass drops it off the screen. Its links to
// bar and cup are weak, since the cup holds the straws and a strong link back would keep both
// alive.
class Straw : public lib_object::LibObject {
 public:
  Json row;
  int slot = 1;
  std::weak_ptr<SmoothieBar> bar;
  std::weak_ptr<DecorationCup> cup;
  Carry carry;
  double target_tilt = 0;
  // Set when the easing has caught up with target_tilt; from then on moved() turns the picture
  // directly.
  bool reached = false;
  bool from_cup = true;
  std::uint64_t listener = 0;
  std::uint64_t frame_ = 0;
  NodePtr picture() { return items["decoration"]; }
  bool touch(const TouchEvent& e);
  void moved(const TouchEvent& e, Glass& g);
  void start_tilt();
  void stop_tilt();
  void fit(Glass& g, double x, double y);
  void item_touch_ended(const TouchEvent& e);
  void destroy() override {
    stop_tilt();
    LibObject::destroy();
  }
};

class DecorationCup : public lib_object::LibObject {
 public:
  std::weak_ptr<SmoothieBar> bar;
  int decoration_count = 5;
  void spawn_decoration(int slot, bool first);
  std::shared_ptr<Straw> new_decoration(int slot);
};

// Slots count from 1, so slot 1 reads slots[0]; a slot outside the list gives an empty row, and
// the callers' fallback values apply.
const Json& straw_row(int slot) {
  static const Json empty = Json::object();
  const Json& s = sec("straws");
  if (!s.contains("slots") || slot < 1 || slot > static_cast<int>(s["slots"].size())) return empty;
  return s["slots"][static_cast<std::size_t>(slot - 1)];
}

std::shared_ptr<Straw> DecorationCup::new_decoration(int slot) {
  const Json& row = straw_row(slot);
  auto s = std::make_shared<Straw>();
  s->row = row;
  s->slot = slot;
  s->bar = bar;
  s->cup = std::static_pointer_cast<DecorationCup>(shared_from_this());
  const double w = num(row, "w", 20), h = num(row, "h", 100), ax = num(row, "anchor_x", 0.5);
  auto p = bar_parts::picture(*s, "decoration", utils::text_field(row, "image"), w, h);
  p->anchor_x = ax;
  p->anchor_y = 1;
  p->rotation = num(row, "tilt", 0);
  if (row.contains("mask") && row["mask"].is_string()) {
    p->set_mask("images/spa/smoothie/" + row["mask"].get<std::string>() + ".png");
    // The offsets carry the mask from the picture's origin, which is the anchor at its lower edge,
    // to the picture's centre: with w = 20, h = 100 and anchor_x = 0.25 that is 5 right and 50 up.
    if (p->mask) {
      p->mask->x = (0.5 - ax) * w;
      p->mask->y = -h / 2;
    }
  }
  s->items["decoration"] = p;
  s->name = "decoration_" + std::to_string(slot);
  s->x = at(row, "at", 0, 0);
  s->y = at(row, "at", 1, -30);
  std::weak_ptr<Straw> ws = s;
  s->listener = s->add_touch_listener([ws](const TouchEvent& e) {
    auto t = ws.lock();
    return t ? t->touch(e) : true;
  });
  return s;
}

void DecorationCup::spawn_decoration(int slot, bool first) {
  const std::string key = "decoration_" + std::to_string(slot);
  // Clears whatever still stands in the slot. A straw that went to the glass is not touched,
  // because fit() has already taken it out of the cup's items.
  destroy_item(key);
  auto s = new_decoration(slot);
  layers["middle"]->insert(s);
  items[key] = s;
  if (first) return;
  rooms::play("decor_fall");
  const double rest = s->y;
  double lx = 0, ly = 0;
  // The new straw starts above the screen's top edge, and the time grows with the height: a fall
  // of 300 units takes 150 + 2 * 300 = 750 ms.
  layers["middle"]->content_to_local(0, lib_dimensions::min_y() - s->height() / 2, lx, ly);
  s->y = ly;
  chain(*this, key + "_fall", s, {{{{"y", rest}}, 150 + 2 * std::abs(rest - ly), "myOutBounceTwice"}});
}

// Eases the lean frame by frame, by 1 degree plus a twentieth of what is left: 20 degrees to go
// makes a step of 2. When the step covers the rest, the lean is set exactly and the listener ends.
// A call while one runs changes nothing, as the listener reads target_tilt anew each frame.
void Straw::start_tilt() {
  if (frame_) return;
  std::weak_ptr<Straw> ws = std::static_pointer_cast<Straw>(shared_from_this());
  frame_ = rt().on_stage(engine::Stage::enter_frame, [ws](const engine::FrameInfo&) {
    auto s = ws.lock();
    if (!s || s->destroyed()) return;
    auto p = s->picture();
    const double diff = s->target_tilt - p->rotation;
    const double step = 1 + 0.05 * std::abs(diff);
    if (step >= std::abs(diff)) {
      p->rotation = s->target_tilt;
      s->reached = true;
      s->stop_tilt();
      return;
    }
    p->rotation += diff > 0 ? step : -step;
  });
}

void Straw::stop_tilt() {
  if (frame_) rt().remove_stage(frame_);
  frame_ = 0;
}

bool Straw::touch(const TouchEvent& e) {
  auto b = bar.lock();
  auto g = b ? b->glass() : nullptr;
  if (!b || !g) return true;
  auto self = std::static_pointer_cast<Straw>(shared_from_this());
  auto p = picture();
  const Json& sd = sec("straws");
  if (e.phase == TouchPhase::began) {
    cancel_transition("tilt");
    cancel_transition("place");
    cancel_transition("sink");
    move_into(self, *b->layers["front"]);
    if (!carry.home && from_cup) carry.home = std::make_pair(x, y);
    const bool placed = props.value("already_placed", false);
    if (placed) {
      // The sinking offset goes back into the straw's place and the straw mask comes off.
      x += p->x;
      y += p->y;
      p->x = p->y = 0;
      set_mask("");
    }
    bar_parts::pick(*this, self, carry, e, at(row, "grab", 0, 0), at(row, "grab", 1, 0), "decor_pickup");
    // A straw from the glass starts with the lean it had, while one not yet placed swings towards
    // carry_tilt.
    if (placed) {
      moved(e, *g);
    } else {
      target_tilt = num(sd, "carry_tilt", -20);
      reached = false;
      start_tilt();
    }
    return true;
  }
  if (!carry.held) return true;
  if (e.phase == TouchPhase::moved) {
    moved(e, *g);
    return true;
  }
  stop_tilt();
  reached = false;
  auto [gx, gy] = point_in(*parent(), x, y, *g);
  if (std::hypot(gx - at(sd, "fit_point", 0, 0), gy - at(sd, "fit_point", 1, -175)) < num(sd, "fit_reach", 100)) {
    // Released by hand, as this path does not go through go_back(). The timer and the transition
    // must be cancelled before fit(), which renames a straw on its first placing and so changes
    // their key.
    release_focus(e.id);
    carry.held = false;
    cancel_timer("carry_" + name);
    cancel_transition("carry_" + name);
    fit(*g, gx, gy);
  } else {
    item_touch_ended(e);
  }
  return true;
}

void Straw::moved(const TouchEvent& e, Glass& g) {
  const Json& sd = sec("straws");
  auto self = std::static_pointer_cast<Straw>(shared_from_this());
  bar_parts::follow(self, carry, e);
  double sx = 0, sy = 0, gx = 0, gy = 0;
  parent()->local_to_content(x, y, sx, sy);
  g.local_to_content(at(sd, "glass_point", 0, 0), at(sd, "glass_point", 1, -100), gx, gy);
  const double limit = gy - num(sd, "lift_limit", 50);
  // Keeps the lower end at least lift_limit above glass_point on the screen; y grows downwards, so
  // a larger sy is lower.
  if (sy > limit) {
    double lx = 0, ly = 0;
    parent()->content_to_local(sx, limit, lx, ly);
    y = ly;
    sy = limit;
  }
  if (std::hypot(sx - gx, sy - (gy - num(sd, "aim_dy", 70))) >= num(sd, "near", 100)) return;
  // The angle from the lower end to glass_point is 90 degrees when the straw is right above it,
  // which gives no lean. With the end 30 to the left and 60 above, it is 63.4 degrees, so the lean
  // is (63.4 - 90) * 0.75 = -19.9, just inside the fallback limit of 20.
  double a = std::atan2(gy - sy, gx - sx) / kDeg;
  if (a < 0) a += 360;
  const double lean = num(sd, "lean_max", 20);
  target_tilt = std::clamp((a - 90) * 0.75, -lean, lean);
  if (reached) picture()->rotation = target_tilt;
  else start_tilt();
}

// Settles a straw let go at (x0, y0) in the glass's coordinates. It works out the room at that
// height, the sideways limit, the front edge and the depth, hands the straw to the glass, moves it
// to its entry point and then sinks the picture inside the group.
void Straw::fit(Glass& g, double x0, double y0) {
  const Json& sd = sec("straws");
  auto self = std::static_pointer_cast<Straw>(shared_from_this());
  auto p = picture();
  const double phi = target_tilt, h = num(row, "h", 100), k = num(row, "half", 5);
  const bool cream = g.has_cream();
  double wt = 0, wb = 0, yt = 0, yb = 0;
  const std::string top_key = "cream_" + std::to_string(g.cream_cnt);
  if (cream && g.items.count(top_key)) {
    auto top = g.items[top_key], bottom = g.items["cream_1"];
    wt = 0.4 * top->width() * top->x_scale - g.cream_cnt;
    wb = 0.4 * bottom->width() * bottom->x_scale;
    yt = top->y - 0.35 * top->height() * top->y_scale;
    yb = bottom->y - 0.35 * bottom->height() * bottom->y_scale;
  } else {
    const Json& band = sd.value("band_plain", Json::object());
    wt = num(band, "wt", 37), wb = num(band, "wb", 28), yt = num(band, "yt", -155), yb = num(band, "yb", -145);
  }
  const double theta = (90 - phi) * kDeg;
  const double t = std::abs(k / std::sin(theta));
  const double yc = std::clamp(y0, std::min(yt, yb), std::max(yt, yb));
  // The half-width is interpolated between the two heights. With the plain fallback values and yc
  // = -150 it is 28 + 0.5 * 9 = 32.5. A single swirl makes yt equal to yb, and the test then
  // avoids dividing by zero.
  double w = (wt == wb || yb == yt) ? wb : wb + (yc - yb) / (yt - yb) * (wt - wb);
  w -= t;
  double xe = 0, psi = 90 * kDeg;
  // With no room left the straw goes to the middle. Otherwise the clamp also keeps xe / w between
  // -1 and 1, as acos needs.
  if (w > 0) {
    xe = std::clamp(x0, -w, w);
    psi = std::acos(xe / w);
  }
  const Json& fl = sd.value("front_line", Json::object());
  const Json& line = fl.value(cream ? "cream" : "plain", Json::array({-150, 0.3}));
  // The front edge is an arc, lowest in the middle. With the fallback numbers it is -150 + 35 *
  // 0.3 = -139.5 at xe = 0 and rises to -150 at xe = w, where psi is 0.
  const double yr = line[0].get<double>() + std::sin(psi) * num(sd, "front_r", 35) * line[1].get<double>();
  double ye = std::clamp(y0, std::min(yt, yr), std::max(yt, yr));
  if (std::abs(ye - y0) < 5) ye = y0 - 5;
  // The depth runs from 5 to a fifth of the straw's length. Let go at -100 with ye = -139.5, a
  // straw of length 100 sinks 20, not 39.5; let go above ye, it sinks 5. The inner max keeps the
  // upper bound from falling below the lower one, as clamp requires.
  const double d = std::clamp(y0 - ye, 5.0, std::max(5.0, 0.2 * h));
  // The group stops dx to the side, and the sink takes that back while going down by d, so the
  // straw slides in the way it leans and its lower end finishes at xe.
  const double dx = std::cos(theta) * d;
  set_mask("images/spa/smoothie/" + utils::text_field(sd, "mask", "straws_mask") + ".png");
  if (mask) {
    mask->x_scale = at(sd, "mask_scale", 0, 2.25);
    mask->y_scale = at(sd, "mask_scale", 1, 4);
    mask->y = num(row, "mask_y", -62) - 100;
  }
  // The first placing hands the straw from the cup to the glass. The cup knows it by its old name,
  // so it is erased there before the rename, and before spawn_decoration() clears that slot; self
  // keeps the straw alive in between.
  const bool first = !props.value("already_placed", false);
  if (first) {
    const int n = ++g.cup_decoration_count;
    const std::string key = "cup_decoration_" + std::to_string(n);
    props["glass_idx"] = key;
    if (auto c = cup.lock()) c->items.erase(name);
    name = key;
    g.items[key] = self;
  }
  g.insert(self);
  x = x0;
  y = y0;
  props["end_y"] = ye;
  props["time_placed"] = now();
  props["in_cream"] = cream;
  auto into_layer = [cream](Glass& gl, const std::shared_ptr<Straw>& s) {
    gl.layers[cream ? "decorations" : "middle"]->insert(s);
    gl.reorder_decorations();
  };
  bool in_layer = false;
  // Let go above its resting height, the straw comes down within its layer from the start. Let go
  // lower, it rises in front of the glass's layers and enters its own on arrival.
  if (y0 < ye) {
    into_layer(g, self);
    in_layer = true;
  }
  std::weak_ptr<Straw> ws = self;
  std::weak_ptr<Glass> wg = std::static_pointer_cast<Glass>(g.shared_from_this());
  const bool came_from_cup = first;
  chain(*this, "place", self, {{{{"x", xe + dx}, {"y", ye}}, 250, ""}}, [ws, wg, in_layer, into_layer, dx, d, came_from_cup] {
    auto s = ws.lock();
    auto gl = wg.lock();
    if (!s || !gl || s->destroyed() || gl->destroyed()) return;
    if (!in_layer) into_layer(*gl, s);
    rooms::play("decor_insert");
    auto pic = s->picture();
    chain(*s, "sink", pic, {{{{"x", pic->x - dx}, {"y", pic->y + d}}, 250, ""}}, [ws, came_from_cup] {
      auto t = ws.lock();
      if (!t || t->destroyed() || !came_from_cup) return;
      if (auto c = t->cup.lock(); c && !c->destroyed()) c->spawn_decoration(t->slot, false);
    });
  });
  // Set before the moves have finished, so a grab during them already counts as taking the straw
  // out of the glass.
  props["already_placed"] = true;
  from_cup = false;
  (void)p;
}

void Straw::item_touch_ended(const TouchEvent& e) {
  release_focus(e.id);
  carry.held = false;
  cancel_timer("carry_" + name);
  cancel_transition("carry_" + name);
  auto self = std::static_pointer_cast<Straw>(shared_from_this());
  if (props.value("already_placed", false)) {
    // The listener goes first so that the straw cannot be caught on its way off the screen.
    remove_touch_listener(listener);
    rooms::play("decor_candy_off_table");
    double lx = 0, ly = 0;
    parent()->content_to_local(0, lib_dimensions::max_y() + height(), lx, ly);
    auto b = bar.lock();
    std::weak_ptr<Glass> wg = b ? b->glass() : nullptr;
    const std::string key = props.value("glass_idx", std::string());
    std::weak_ptr<Straw> ws = self;
    chain(*this, "off", self, {{{{"y", ly}}, 50 + std::abs(ly - y), "inSine"}}, [wg, ws, key] {
      auto gl = wg.lock();
      if (gl && !gl->destroyed() && gl->items.count(key)) {
        gl->destroy_item(key);
        return;
      }
      // Carried off before it ever sat in the glass: it goes by itself.
      if (auto s = ws.lock(); s && !s->destroyed()) s->destroy();
    });
    return;
  }
  auto c = cup.lock();
  if (!c || !carry.home) return;
  // Back into the cup in two moves: above its slot, then down into it.
  double cx = 0, cy = 0;
  c->layers["middle"]->local_to_content(carry.home->first, 0, cx, cy);
  double px = 0, py = 0;
  parent()->content_to_local(cx, cy - num(sec("straws"), "back_up", 70), px, py);
  const double d = std::hypot(px - x, py - y);
  // The first move grows with the distance, though less than in proportion: 100 units give 100 + 3
  // * 100^0.7, about 175 ms. The second takes 150 ms when the straw starts above the turning point
  // and 200 ms otherwise; the lean returns over both.
  const double t1 = 100 + 3 * std::pow(d, 0.7), t2 = y < py ? 150 : 200;
  chain(*this, "tilt", picture(), {{{{"rotation", num(row, "tilt", 0)}}, t1 + t2, ""}});
  std::weak_ptr<Straw> ws = self;
  std::weak_ptr<DecorationCup> wc = c;
  chain(*this, "place", self, {{{{"x", px}, {"y", py}}, t1, ""}}, [ws, wc, t2] {
    auto s = ws.lock();
    auto cp = wc.lock();
    if (!s || !cp || s->destroyed() || cp->destroyed() || !s->carry.home) return;
    // Once above the cup the straw changes into its middle layer, so that it goes down behind the
    // cup's front picture.
    move_into(s, *cp->layers["middle"]);
    chain(*s, "place", s, {{{{"x", s->carry.home->first}, {"y", s->carry.home->second}}, t2, ""}}, [] { rooms::play("decor_drop"); });
  });
}

// A tool's shadow in the bar's back layer, hidden until the tool falls in.
void add_shadow(SmoothieBar& bar, const NodePtr& tool, double w, double h, double dx = 0) {
  auto sh = bar_parts::picture(*bar.layers["back"], "shadow_" + tool->name, "shadow_multiply.png", w, h, tool->x + dx, tool->y + 2);
  sh->props["dx"] = dx;
  sh->set_blend("multiply");
  sh->is_visible = false;
  bar.items[sh->name] = sh;
}
}  // namespace

// ---- the tools ----

lib_object::ObjectPtr bar_parts::new_bag(const Json& row, const std::shared_ptr<SmoothieBar>& bar) {
  const Json& bd = sec("bags");
  auto b = std::make_shared<PipingBag>();
  b->row = row;
  b->bar = bar;
  b->name = utils::text_field(row, "item", "bag");
  auto bag = picture(*b, "bag", utils::text_field(row, "image"), num(bd, "w", 58), num(bd, "h", 96), num(bd, "hang_x", -65), 0);
  bag->anchor_x = 0;
  bag->anchor_y = 1;
  bag->rotation = num(bd, "tilt", -20);
  b->items["bag"] = bag;
  b->props["has_shadow"] = true;
  std::weak_ptr<PipingBag> wb = b;
  b->add_touch_listener([wb](const TouchEvent& e) {
    auto s = wb.lock();
    return s ? s->touch(e) : true;
  });
  add_shadow(*bar, b, num(bd, "shadow_w", 70), num(bd, "shadow_h", 16), num(bd, "shadow_dx", -40));
  return b;
}

lib_object::ObjectPtr bar_parts::new_sprinkler(const Json& row, const std::shared_ptr<SmoothieBar>& bar) {
  const Json& sd = sec("shakers");
  auto s = std::make_shared<Shaker>();
  s->row = row;
  s->bar = bar;
  s->name = utils::text_field(row, "item", "sprinkler");
  s->add_layer("back");
  auto front = s->add_layer("front");
  front->y = -num(sd, "raise", 48);
  auto shaker = std::make_shared<engine::display::Group>();
  shaker->name = "shaker";
  front->insert(shaker);
  picture(*shaker, "picture", utils::text_field(row, "image"), num(sd, "w", 34), num(sd, "h", 62));
  auto opening = std::make_shared<engine::display::Group>();
  opening->name = "opening";
  opening->x = at(sd, "opening", 0, -1);
  opening->y = at(sd, "opening", 1, -32);
  // Inside the shaker group the opening turns with it, so the sprinkles leave from the turned-over
  // neck.
  shaker->insert(opening);
  s->items["shaker"] = shaker;
  s->items["opening"] = opening;
  std::weak_ptr<Shaker> ws = s;
  s->add_touch_listener([ws](const TouchEvent& e) {
    auto t = ws.lock();
    return t ? t->touch(e) : true;
  });
  add_shadow(*bar, s, num(sd, "shadow_w", 44), num(sd, "shadow_h", 12));
  return s;
}

lib_object::ObjectPtr bar_parts::new_decoration_cup(const std::shared_ptr<SmoothieBar>& bar) {
  const Json& cd = sec("straws").value("cup", Json::object());
  auto c = std::make_shared<DecorationCup>();
  c->name = "decoration_cup";
  c->bar = bar;
  const double w = num(cd, "w", 70), h = num(cd, "h", 62);
  picture(*c->add_layer("back"), "cup_back", utils::text_field(cd, "back", "cup_back.png"), w, h)->anchor_y = 1;
  c->add_layer("middle");
  picture(*c->add_layer("front"), "cup_front", utils::text_field(cd, "front", "cup_front.png"), w, h)->anchor_y = 1;
  const int n = static_cast<int>(sec("straws").value("slots", Json::array()).size());
  c->decoration_count = n;
  for (int i = 1; i <= n; ++i) c->spawn_decoration(i, true);
  add_shadow(*bar, c, num(cd, "shadow_w", 80), num(cd, "shadow_h", 16));
  return c;
}

// Makes the candies or straws hop after a delay of i, for a time based on t - i; other tools are
// left alone.
void bar_parts::hop_contents(lib_object::LibObject& tool, double i, double t) {
  const bool candies = tool.name == "decoration_plate";
  const bool straws = tool.name == "decoration_cup";
  if (!candies && !straws) return;
  const Json hops = sec("candies").value("hops", Json::array());
  for (auto& [key, n] : std::map<std::string, NodePtr>(tool.items)) {
    if (key.rfind("decoration_", 0) != 0 || !n->parent()) continue;
    const int k = std::atoi(key.c_str() + 11);
    double h = 0, ms = 0;
    if (candies) {
      h = k >= 1 && k <= static_cast<int>(hops.size()) ? hops[static_cast<std::size_t>(k - 1)].get<double>() : 4;
      // Higher hops last longer: with t - i = 400 a hop of 6 takes 400 * 1.5 + 2 * 20 = 640 ms.
      ms = (t - i) * 1.5 + (h - 4) * 20;
    } else {
      h = static_cast<double>(rt().random()(10, 15));
      ms = (t - i) + (h - 10) * 15;
    }
    engine::tween::Params p(std::max(1.0, ms), "continuousLoop");
    p.delay = i;
    tool.cancel_transition(key + "_hop");
    tool.transitions.set(key + "_hop", lib_object::tweens().to(n, {{"y", n->y - h}}, p));
  }
}

// ---- the glass: cream, sprinkles and the draw order ----

bool inside_outline(const Json& outline, double x, double y) {
  bool in = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = outline[i][0].get<double>(), yi = outline[i][1].get<double>();
    const double xj = outline[j][0].get<double>(), yj = outline[j][1].get<double>();
    // An edge counts when its ends lie on different sides of y and it crosses to the right of x;
    // each crossing flips the answer. Such an edge has yi and yj apart, so the division cannot be
    // by zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

bool Glass::check_in_cream(double px, double py) const {
  const Json& outlines = smoothie_data().value("cream_outlines", Json::object());
  for (int i = 1; i <= cream_cnt; ++i) {
    auto it = items.find("cream_" + std::to_string(i));
    if (it == items.end() || !it->second->parent()) continue;
    const auto& s = it->second;
    const Json& outline = outlines.value(s->props.value("kind", std::string()) == "strawberry" ? "strawberry" : "chocolate", Json::array());
    if (outline.empty()) continue;
    const auto b = s->content_bounds();
    if (!(px > b.x_min && px < b.x_max && py > b.y_min && py < b.y_max)) continue;
    const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2;
    if (!inside_outline(outline, px - cx, py - cy)) continue;
    // The first swirl also wants the point 10 lower to be inside, so its lowest strip takes no
    // sprinkles: a point 25 below the centre fails where the outline ends at 30.
    if (i == 1 && !inside_outline(outline, px - cx, py + 10 - cy)) continue;
    return true;
  }
  return false;
}

void Glass::stick_sprinkle(const NodePtr& image, double when) {
  if (!image) return;
  const Json& sd = sec("sprinkles");
  if (image->parent()) move_into(image, *layers["middle"]);
  else layers["middle"]->insert(image);
  const int n = ++particles_cnt;
  image->name = "particle_" + std::to_string(n);
  items[image->name] = image;
  image->props["end_y"] = image->y;
  image->props["time_placed"] = when;
  image->props["is_particle"] = true;
  const double cell = num(sd, "cell", 5);
  // Cells are centred on multiples of the cell size: with 5, x = 12 falls in cell 2 and x = 13 in
  // cell 3.
  auto& list = particles_grid[{static_cast<int>(std::lround(image->x / cell)), static_cast<int>(std::lround(image->y / cell))}];
  list.push_back(image);
  // With the fallback limit of 3, a fourth sprinkle in a cell pushes out the oldest, which keeps
  // pictures from piling up in one spot.
  if (static_cast<int>(list.size()) > num(sd, "per_cell", 3)) {
    const std::string old = list.front()->name;
    list.erase(list.begin());
    destroy_item(old);
  }
}

std::vector<std::size_t> draw_order(const std::vector<DrawKey>& keys) {
  std::vector<std::size_t> deco, spr;
  for (std::size_t i = 0; i < keys.size(); ++i) (keys[i].sprinkle ? spr : deco).push_back(i);
  std::stable_sort(deco.begin(), deco.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a].end_y != keys[b].end_y) return keys[a].end_y < keys[b].end_y;
    return keys[a].time_placed < keys[b].time_placed;
  });
  std::stable_sort(spr.begin(), spr.end(), [&](std::size_t a, std::size_t b) { return keys[a].time_placed < keys[b].time_placed; });
  // Each sprinkle is drawn above every candy or straw placed before it: after the last of them
  // in their order. Later sprinkles never go before earlier ones, so both orders hold.
  std::vector<std::size_t> out;
  std::size_t at = 0;
  std::size_t j = 0;
  // Runs one step past the last decoration so that sprinkles belonging after it are written too.
  // With A (lower end -150, time 1), B (-140, time 5) and sprinkles at times 3 and 7, the result
  // is A, the first sprinkle, B, the second.
  for (std::size_t i = 0; i <= deco.size(); ++i) {
    for (; j < spr.size(); ++j) {
      std::size_t after = 0;
      for (std::size_t k = 0; k < deco.size(); ++k)
        if (keys[deco[k]].time_placed < keys[spr[j]].time_placed) after = k + 1;
      if (std::max(after, at) > i) break;
      out.push_back(spr[j]);
      at = std::max(after, at);
    }
    if (i < deco.size()) out.push_back(deco[i]);
  }
  return out;
}

void Glass::reorder_decorations() {
  const bool cream = has_cream();
  std::vector<std::pair<int, NodePtr>> placed;
  for (auto& [k, n] : items) {
    const bool deco = k.rfind("cup_decoration_", 0) == 0, sprinkle = k.rfind("particle_", 0) == 0;
    // Sprinkles take part while there is no cream. Once there is, decorations not marked in_cream
    // are left out as well and keep the order they had.
    if (!deco && !(sprinkle && !cream)) continue;
    if (deco && cream && !n->props.value("in_cream", false)) continue;
    if (!n->parent() || n->parent() == this) continue;
    // The items are ordered by text, which puts 10 before 2, so the numbers are read from the
    // names. The million sorts sprinkles after decorations: cup_decoration_10 gives 10, particle_3
    // gives 1000003.
    placed.push_back({std::atoi(k.c_str() + (deco ? 15 : 9)) + (sprinkle ? 1000000 : 0), n});
  }
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DrawKey> keys;
  for (auto& [i, n] : placed)
    keys.push_back({n->props.value("is_particle", false), n->props.value("end_y", 0.0), n->props.value("time_placed", 0.0)});
  for (std::size_t i : draw_order(keys)) {
    auto& n = placed[i].second;
    // Inserting again moves a node to the front of its parent, so going from back to front leaves
    // the wanted order.
    if (auto* p = n->parent()) p->insert(n);
  }
}

void SmoothieBar::watch_sprinkles() {
  auto g = glass();
  if (!g) return;
  const Json& sd = sec("sprinkles");
  auto& kit = lib_particles::particles();
  const double kit_now = kit.now_ms();
  double mx = 0, my = 0;
  g->local_to_content(at(sd, "mouth", 0, 0), at(sd, "mouth", 1, -153), mx, my);
  const int shown = std::min(g->cream_cnt, 3);
  std::set<std::uint64_t> seen;
  for (const char* key : {"sprinkler_blue", "sprinkler_red"}) {
    auto it = items.find(key);
    if (it == items.end()) continue;
    const auto& em = static_cast<Shaker&>(*it->second).emitter;
    if (em.empty()) continue;
    for (const auto& lp : kit.live_particles(em)) {
      seen.insert(lp.id);
      if (kit_now - lp.birth_ms <= num(sd, "age_ms", 100) || !lp.group) continue;
      double px = 0, py = 0;
      lp.group->local_to_content(lp.x, lp.y, px, py);
      double w = 0;
      if (shown == 0) {
        const double dx = px - mx, dy = py - my;
        // Without cream the target is a flat ellipse around the mouth: with the fallback values 40
        // to each side and 40 * 0.3 = 12 up and down.
        if (std::hypot(dx, dy / at(sd, "ellipse", 1, 0.3)) >= at(sd, "ellipse", 0, 40)) continue;
        w = (dy + 40) / 1000;
      } else {
        if (!g->check_in_cream(px, py)) continue;
        // With cream the weight is the depth below a line chosen by the number of swirls shown: 20
        // units below adds 0.02, and above it the chance goes down.
        w = (py - (my - at(sd, "top_lines", static_cast<std::size_t>(shown - 1), 45))) / 1000;
      }
      double& chance = stop_chance.try_emplace(lp.id, 1.0).first->second;
      chance += w;
      // Rolled each frame. At the mouth's centre the first frame makes the chance 1.04, so a roll
      // has to be below 5.2 to stick the sprinkle; the longer it stays in the target, the likelier
      // that gets.
      if (static_cast<double>(rt().random()(1, 100)) < 5 * chance) {
        stop_chance.erase(lp.id);
        g->stick_sprinkle(kit.detach_particle(lp.id), now());
      }
    }
  }
  // Forgets sprinkles that are no longer in flight, which would otherwise pile up in the map.
  for (auto it = stop_chance.begin(); it != stop_chance.end();)
    it = seen.count(it->first) ? std::next(it) : stop_chance.erase(it);
}

}  // namespace game::spa
