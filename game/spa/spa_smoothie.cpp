/*
 * Runs the smoothie bar scene, in which dragged fruit is blended, poured into a glass and
 * decorated, and the finished glass is saved as a picture for the scene that follows. Plates hand
 * their fruit to the blender, which picks a colour, plays its mixing sequence and then drops in
 * the glass. A per-frame step moves the poured drops and raises the drink; once the glass is full
 * and the jar is put down, the blender leaves and the decorating tools fall in. Progress is
 * carried by flags on the bar, blender and glass, so the order in which they are set matters.
 * Callbacks hold weak pointers and check for destruction, because tweens and timers may outlive
 * the objects they act on.
 */
#include "game/spa/spa_smoothie.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/capture.hpp"
#include "engine/display/node.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/spa/spa_nose.hpp"
#include "game/spa/spa_smoothie_decor.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;

namespace {
// Needed for the masks, which are given a full path; the picture helper takes bare file names.
constexpr const char* kBar = "images/spa/smoothie/";
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
const Json& sec(const char* k) { return bar_parts::section(k); }
NodePtr pic(engine::display::Group& into, const std::string& name, const std::string& file, double w, double h, double x = 0,
            double y = 0) {
  return bar_parts::picture(into, name, file, w, h, x, y);
}
void move_into(const NodePtr& n, engine::display::Group& into) { rooms::move_keeping_place(n, into); }
// Components run from 0 to 255 and are divided down to 0 to 1, so 51 becomes 0.2. A missing or
// short array gives white, which leaves a tinted picture unchanged.
engine::display::Color rgb(const Json& c) {
  if (!c.is_array() || c.size() < 3) return {1, 1, 1, 1};
  return {static_cast<float>(c[0].get<double>() / 255), static_cast<float>(c[1].get<double>() / 255),
          static_cast<float>(c[2].get<double>() / 255), 1};
}
using bar_parts::follow;
using bar_parts::go_back;
using bar_parts::pick;
}  // namespace

namespace {
// A fruit plate: the fruit on it is carried into the jar or back.
class Plate : public lib_object::LibObject {
 public:
  // Kept for the life of the plate, since a new fruit is built from it after the previous one goes
  // into the blender.
  Json row;
  // Weak, because the bar holds its plates in its items and a shared pointer back would keep both
  // alive.
  std::weak_ptr<SmoothieBar> bar;
  // Drag state by fruit address. An entry is erased when its fruit leaves for the blender.
  std::map<const engine::display::Node*, Carry> carries;
  void spawn_fruit(bool initial);
  bool fruit_touch(const NodePtr& fruit, const TouchEvent& e);
};

// With initial set, the fruit simply stands on the plate. Otherwise it replaces one just used and
// falls in from above the screen with a sound.
void Plate::spawn_fruit(bool initial) {
  destroy_item("fruit");
  auto fruit = pic(*layers["front"], "fruit", utils::text_field(row, "image"), num(row, "w", 50), num(row, "h", 50), at(row, "at", 0, 0),
                   at(row, "at", 1, -10));
  fruit->props["color"] = num(row, "color", 1);
  items["fruit"] = fruit;
  // The listener is stored in the fruit, which the plate owns, so capturing either one strongly
  // would form a cycle.
  std::weak_ptr<Plate> wp = std::static_pointer_cast<Plate>(shared_from_this());
  std::weak_ptr<engine::display::Node> wf = fruit;
  fruit->props["listener"] = fruit->add_touch_listener([wp, wf](const TouchEvent& e) {
    auto p = wp.lock();
    auto f = wf.lock();
    return p && f ? p->fruit_touch(f, e) : true;
  });
  if (initial) return;
  rooms::play("reset_fruit");
  const double rest = fruit->y;
  double lx = 0, ly = 0;
  // The start height is given in screen content units, half a fruit above the top edge, and has to
  // be converted into the layer's own units before it can be used as y.
  layers["front"]->content_to_local(0, lib_dimensions::min_y() - fruit->height() / 2, lx, ly);
  fruit->y = ly;
  // The fall lasts longer from further up: 300 units take 150 + 450 = 600 ms.
  chain(*this, "fall", fruit, {{{{"y", rest}}, 150 + 1.5 * std::abs(rest - ly), "myOutBounceTwice"}});
}

// A phase other than began or moved is treated as the release, so a cancelled touch also ends the
// drag.
bool Plate::fruit_touch(const NodePtr& fruit, const TouchEvent& e) {
  auto b = bar.lock();
  if (!b) return true;
  Carry& c = carries[fruit.get()];
  if (e.phase == TouchPhase::began) {
    // A home already stored is left alone; an empty one takes the present position, read before
    // the fruit changes its parent.
    if (!c.home) c.home = std::make_pair(fruit->x, fruit->y);
    // Home is kept in plate coordinates; the fruit is carried in the scene's front layer.
    auto home = c.home;
    move_into(fruit, *b->layers["front"]);
    // The home is taken out while pick runs and put back afterwards, because the fruit's position
    // is now in front layer units and must not be mixed with plate units.
    c.home.reset();
    pick(*this, fruit, c, e, fruit->width() * 0.25, fruit->height() * 0.25, "fruit_pickup");
    c.home = home;
    fruit->props["carried"] = true;
    return true;
  }
  if (!c.held) return true;
  if (e.phase == TouchPhase::moved) {
    follow(fruit, c, e);
    return true;
  }
  auto blender = b->blender();
  // While the blender is mixing the drop zone is not tested at all, so the fruit goes back to its
  // plate.
  if (blender && !blender->is_mixing) {
    // The zone is measured in the blender's units, with y growing downwards. With the default
    // limits, (0, -150) is accepted, while (0, -80) is too low and sends the fruit back.
    auto [bx, by] = point_in(*fruit->parent(), fruit->x, fruit->y, *blender);
    const Json& bl = sec("blender");
    if (bx > at(bl, "zone", 0, -65) && bx < at(bl, "zone", 1, 55) && by < at(bl, "zone", 2, -100)) {
      fruit->release_focus(e.id);
      c.held = false;
      // Must run before insert_fruit, which renames the fruit: the carry timer is keyed by the old
      // name.
      cancel_timer("carry_" + fruit->name);
      fruit->remove_touch_listener(fruit->props.value("listener", std::uint64_t{0}));
      // The plate gives up the fruit here, before spawn_fruit, whose first step destroys the item
      // stored as fruit and would otherwise destroy the one now in the blender.
      items.erase("fruit");
      // The reference c points into this entry and must not be used after it is erased.
      carries.erase(fruit.get());
      blender->insert_fruit(fruit, static_cast<int>(fruit->props.value("color", 1.0)), num(row, "w", 50), num(row, "h", 50));
      spawn_fruit(false);
      return true;
    }
  }
  // Back onto the plate: the glide runs in plate coordinates.
  move_into(fruit, *layers["front"]);
  go_back(*this, fruit, c, e, "fruit_drop");
  return true;
}

// The row is stored before spawn_fruit reads it. That call also needs a shared owner for
// shared_from_this, so it cannot move into the constructor.
std::shared_ptr<Plate> new_plate(const Json& row, const std::shared_ptr<SmoothieBar>& bar) {
  const Json& pd = sec("plate");
  auto p = std::make_shared<Plate>();
  p->row = row;
  p->bar = bar;
  auto back = p->add_layer("back");
  p->add_layer("front");
  auto sh = pic(*back, "shadow", "shadow_multiply.png", num(pd, "shadow_w", 100), num(pd, "shadow_h", 20), 0, 4);
  sh->set_blend("multiply");
  pic(*back, "plate", utils::text_field(pd, "image", "plate.png"), num(pd, "w", 96), num(pd, "h", 30));
  p->x = at(row, "plate", 0, 0);
  p->y = at(row, "plate", 1, 0);
  p->spawn_fruit(true);
  return p;
}
}  // namespace

// Chooses a colour from 1 to 3 by the two strongest classes among the last six fruits. For {1, 1,
// 2, 3}, class 1 leads with two; 2 and 3 tie with one each and the newer 3 wins, so the pair 1 and
// 3 gives 3. An empty list gives 1, since the stable sort leaves the starting order alone.
int smoothie_color(const std::vector<int>& classes) {
  struct G {
    int cls, count = 0, newest = 0;
  };
  std::vector<G> g{{1}, {2}, {3}};
  const int n = static_cast<int>(classes.size());
  // With eight fruits the loop runs from index 2 to 7. With fewer than six it starts at 0.
  for (int i = std::max(0, n - 6); i < n; ++i) {
    const int c = classes[static_cast<std::size_t>(i)];
    // An unknown class is not counted but still uses up one of the six places.
    if (c < 1 || c > 3) continue;
    ++g[static_cast<std::size_t>(c - 1)].count;
    // The position is stored from 1 up, so 0 means the class was not seen.
    g[static_cast<std::size_t>(c - 1)].newest = i + 1;
  }
  std::stable_sort(g.begin(), g.end(), [](const G& a, const G& b) { return a.count != b.count ? a.count > b.count : a.newest > b.newest; });
  // A runner-up with no fruit means there is nothing to combine, and the leading class is the
  // colour.
  if (g[1].count == 0) return g[0].cls;
  // Ordering the pair makes the result independent of which class led: 1 with 2 gives 1, 1 with 3
  // gives 3, and 2 with 3 gives 2.
  const int lo = std::min(g[0].cls, g[1].cls), hi = std::max(g[0].cls, g[1].cls);
  if (lo == 1 && hi == 2) return 1;
  if (lo == 1 && hi == 3) return 3;
  return 2;
}

// Keeps the fruit inside the jar's opening with a margin that grows with its width: for w = 50 the
// range is -22.5 to 22.5. The bounds stay in order for widths up to about 114, which std::clamp
// requires.
double fruit_entry_x(double x, double w) { return std::clamp(x, -40 + 0.35 * w, 40 - 0.35 * w); }

// ---- blender ----

std::pair<double, double> Blender::spout() const {
  double cx = 0, cy = 0;
  const auto& jar = items.at("jar");
  // The jar's origin is its spout and also its turning point, so this content position stays put
  // while the jar tilts. The jar item must exist, as at throws otherwise.
  local_to_content(jar->x, jar->y, cx, cy);
  return {cx, cy};
}

// Takes over a fruit released above the jar: it glides to the opening, then sinks to a resting
// height, and partway down it moves into the masked contents. The colour is recorded at once,
// before the fruit has landed.
void Blender::insert_fruit(const NodePtr& fruit, int color, double w, double h) {
  ++fruit_count;
  classes.push_back(color);
  const int n = fruit_count;
  // The running number makes the name unique. The same name is the key for the item, its tweens
  // and its timer, so it must be set before any of them is started.
  fruit->name = "fruit_" + std::to_string(n);
  items[fruit->name] = fruit;
  move_into(fruit, *layers["front"]);
  // Read after the move, so x is in the front layer's units like the target.
  const double tx = fruit_entry_x(fruit->x, w);
  const double ey = -183 - 0.4 * h;
  const double top = -160 + 0.35 * h, bottom = -100 - 0.35 * h;
  // The pile grows with the number of fruits. For h = 50, top is -142.5 and bottom -117.5; the
  // first fruit may rest from about -120 down, the tenth from -142.5, and later ones are held at
  // top.
  const double level = std::max(top, bottom - (bottom - top) * n / 10);
  const double rest = static_cast<double>(rt().random()(static_cast<long long>(level), static_cast<long long>(bottom)));
  const double d1 = std::hypot(tx - fruit->x, ey - fruit->y);
  std::weak_ptr<Blender> wb = std::static_pointer_cast<Blender>(shared_from_this());
  std::weak_ptr<engine::display::Node> wf = fruit;
  const std::string key = fruit->name;
  // The glide takes 100 ms plus 2 ms per unit, up to 300 ms, which is reached at a distance of 100
  // units.
  chain(*this, key, fruit, {{{{"x", tx}, {"y", ey}, {"xScale", 0.8}, {"yScale", 0.8}}, std::min(300.0, 100 + 2 * d1), "inSine"}}, [wb, wf, key, rest, ey] {
    auto b = wb.lock();
    auto f = wf.lock();
    if (!b || !f || b->destroyed()) return;
    rooms::play("insert_fruit");
    const double ms = std::min(300.0, 100 + 2 * std::abs(rest - ey));
    // Kept on the fruit so that the timer below can work out how much of the sink is left.
    f->props["sink_ms"] = ms;
    // Runs when a fruit comes to rest, whichever of the two sinking tweens finishes. Mixing is
    // unlocked from the second fruit on.
    auto settled = [wb] {
      auto q = wb.lock();
      if (!q || q->destroyed()) return;
      q->hide_too_much_fruits();
      if (q->fruit_count >= 2) q->enable_mix();
    };
    chain(*b, key, f, {{{{"y", rest}, {"xScale", 0.7}, {"yScale", 0.7}}, ms, "inSine"}}, settled);
    // Into the jar's contents on the way down, so the jar's mask clips it from there on.
    b->timers.set(key + "_into", lib_object::timers().after(200, [wb, wf, settled](const engine::TimerEvent&) {
      auto q = wb.lock();
      auto g = wf.lock();
      // The fruit or the blender may be gone by the time the 200 ms are over.
      if (!q || !g || q->destroyed()) return;
      auto contents = q->groups["middle"];
      const std::string slot = g->name;
      // The running sink keeps going in the new parent: its end point is carried over.
      const bool sinking = q->transitions.contains(slot);
      // The old tween aims at a y in the blender's units, which would be wrong under the new
      // parent, so it is stopped before the move.
      q->cancel_transition(slot);
      // The end point is converted along with the parent: the stored resting height is expressed
      // in the units of the jar's contents.
      auto [rx, ry] = point_in(*q, g->x, g->props.value("rest_y", g->y), *contents);
      move_into(g, *contents);
      // Inserting them again puts the drink and the swirl above a fruit that arrives after mixing
      // has begun.
      for (const char* k : {"mix", "swirl"})
        if (q->items.count(k)) contents->insert(q->items[k]);
      if (!sinking) return;
      // Finishes the sink in the time left, for example 266 - 200 = 66 ms, and at least 1 ms. The
      // callback is passed again because the cancelled tween no longer delivers it.
      chain(*q, slot, g, {{{{"x", rx}, {"y", ry}}, std::max(1.0, g->props.value("sink_ms", 300.0) - 200), "inSine"}}, settled);
    }));
    // Set after the timer is created but well before it fires, which is when the value is read.
    f->props["rest_y"] = rest;
  });
}

// Thins out the oldest fruits once there are more than ten, fading each further one by steps of
// 0.2. At 13 fruits, k is 3 and the first three get 0.6, 0.8 and 1. At 16 the first reaches 0 and
// is destroyed after its fade.
void Blender::hide_too_much_fruits() {
  const int k = fruit_count - 10;
  for (int i = fruits_hidden + 1; i <= k; ++i) {
    const std::string key = "fruit_" + std::to_string(i);
    if (!items.count(key)) continue;
    const double a = std::max(0.0, 1 - 0.2 * (k - i));
    engine::tween::Params p(250);
    if (a <= 0) {
      // Fruits fade out from the oldest on, so this count also marks where the next call starts.
      ++fruits_hidden;
      std::weak_ptr<Blender> wb = std::static_pointer_cast<Blender>(shared_from_this());
      p.on_complete = [wb, key] {
        if (auto b = wb.lock(); b && !b->destroyed()) b->destroy_item(key);
      };
    }
    // The suffix gives the fade its own key, so it does not displace the movement tween stored
    // under the fruit's name.
    transitions.set(key + "_fade", lib_object::tweens().to(items[key], {{"alpha", a}}, p));
  }
}

void Blender::enable_mix() {
  // Further fruits call this again; without the check a second blinking loop would start.
  if (mix_enabled) return;
  mix_enabled = true;
  auto light = items["light"];
  std::weak_ptr<Blender> wb = std::static_pointer_cast<Blender>(shared_from_this());
  auto blink = std::make_shared<std::function<void(bool)>>();
  // The function refers to itself weakly, and blinker_ is its owner. Releasing blinker_ therefore
  // ends the loop, whereas a strong capture would keep the function alive for good.
  std::weak_ptr<std::function<void(bool)>> again = blink;
  *blink = [wb, light, again](bool first) {
    auto b = wb.lock();
    if (!b || b->destroyed() || b->is_mixing) return;
    // One round is 100 ms of lighting up, 300 ms lit and 100 ms of going dark. Rounds after the
    // first wait 300 ms beforehand, and the loop ends when mixing has started.
    chain(*b, "light", light, {{{{"alpha", 1}}, 100, "", first ? 0.0 : 300.0}, {{{"alpha", 1}}, 300, ""}, {{{"alpha", 0}}, 100, ""}}, [again] {
      if (auto f = again.lock()) (*f)(false);
    });
  };
  blinker_ = blink;
  (*blink)(true);
}

// Plays the whole blending as a series of callbacks: the lid falls, light, shake and swirl start,
// and the drink fades in over the fruit. Then the swirl and light go out, the plates leave, the
// blender moves aside and the glass comes down.
void Blender::mix() {
  auto b = bar.lock();
  if (!b) return;
  // Fixed for the rest of the sequence. The button listener has already set is_mixing, so no
  // further fruit is accepted.
  color_id = smoothie_color(classes);
  // Cuts short a blink that is still running, which would otherwise switch the light off again.
  cancel_transition("light");
  auto contents = groups["middle"];
  const Json& bl = sec("blender");
  const Json box = bl.value("jar_box", Json::array({-67.5, -206, 93.5, -77}));
  const double jx = at(bl, "jar", 0, -57), jy = at(bl, "jar", 1, -177);
  // The pictures are placed from the jar's origin, not the blender's. With the default box the
  // centre is (13, -141.5), and taking away the jar's (-57, -177) gives (70, 35.5).
  const double cxj = (box[0].get<double>() + box[2].get<double>()) / 2 - jx, cyj = (box[1].get<double>() + box[3].get<double>()) / 2 - jy;
  const double jw = box[2].get<double>() - box[0].get<double>(), jh = box[3].get<double>() - box[1].get<double>();
  auto mixp = pic(*contents, "mix", "blender_smoothie" + std::to_string(color_id) + ".png", jw, jh, cxj, cyj);
  mixp->alpha = 0;
  items["mix"] = mixp;
  auto swirl = pic(*contents, "swirl", "swirl_swirl.png", 90, 90, cxj - 5, cyj + 10);
  swirl->alpha = 0;
  const Json tints = smoothie_data().value("swirl_tints", Json::array());
  // Without enough entries in the list the swirl keeps its own colours; colour 3 needs three
  // entries.
  if (tints.size() >= static_cast<std::size_t>(color_id)) swirl->tint = rgb(tints[static_cast<std::size_t>(color_id - 1)]);
  items["swirl"] = swirl;
  auto lid = items["lid"];
  const double rest = lid->y;
  double lx = 0, ly = 0;
  // The lid starts one of its heights above the top edge, converted into its parent's units, and
  // is shown after it has been placed there.
  lid->parent()->content_to_local(0, lib_dimensions::min_y() - lid->height(), lx, ly);
  lid->y = ly;
  lid->is_visible = true;
  std::weak_ptr<Blender> wb = std::static_pointer_cast<Blender>(shared_from_this());
  chain(*this, "lid", lid, {{{{"y", rest}}, num(bl, "lid_drop_ms_per_unit", 2) * std::abs(rest - ly), ""}}, [wb] {
    auto s = wb.lock();
    if (!s || s->destroyed()) return;
    rooms::play("close_lid");
    chain(*s, "light", s->items["light"], {{{{"alpha", 1}}, 100, ""}});
    rooms::play("blender_start");
    // The turning swirl plays by itself while it shows.
    engine::tween::Params spin(600);
    spin.iterations = 0;
    s->transitions.set("swirl_spin", lib_object::tweens().to(s->items["swirl"], {{"rotation", 360}}, spin));
    chain(*s, "swirl", s->items["swirl"], {{{{"alpha", 1}}, 1000, ""}});
    // The slowest fade sets the pace: the rest of the sequence waits for these 3000 ms, not for
    // the swirl.
    chain(*s, "mix", s->items["mix"], {{{{"alpha", 1}}, 3000, ""}}, [wb] {
      auto q = wb.lock();
      if (!q || q->destroyed()) return;
      chain(*q, "swirl", q->items["swirl"], {{{{"alpha", 0}}, 1500, ""}}, [wb] {
        auto r = wb.lock();
        if (!r || r->destroyed()) return;
        chain(*r, "light", r->items["light"], {{{{"alpha", 0}}, 100, ""}}, [wb] {
          auto t = wb.lock();
          if (!t || t->destroyed()) return;
          auto bb = t->bar.lock();
          // The plates are sent off first, while the blender's own move is still held back by its
          // 400 ms delay.
          if (bb) bb->hide_plates();
          rooms::play("reset_table");
          chain(*t, "move", t, {{{{"x", t->x + num(sec("blender"), "move", 95)}}, 250, "", 400}}, [wb] {
            auto u = wb.lock();
            if (!u || u->destroyed()) return;
            auto bar2 = u->bar.lock();
            if (!bar2) return;
            // The glass is built with colour 1, so it gets the mixed colour before it becomes
            // visible in its fall.
            if (auto g = bar2->glass()) {
              g->set_color(u->color_id);
              g->drop(nullptr);
            }
            // Until this point jar_touch ignores touches, so the jar cannot be picked up while the
            // blender is moving.
            u->carryable = true;
          });
          // The same 400 ms as the move's delay, so the sound begins together with the movement.
          t->timers.set("move_sound", lib_object::timers().after(400, [](const engine::TimerEvent&) { rooms::play("blender_move"); }));
        });
      });
    });
    // The shake: turns of the list's lengths, left and right by turns, then straight.
    auto list = std::make_shared<std::vector<double>>(smoothie_data().value("shake", std::vector<double>{}));
    auto step = std::make_shared<std::function<void(bool)>>();
    std::weak_ptr<std::function<void(bool)>> again = step;
    *step = [wb, list, again](bool left) {
      auto q = wb.lock();
      if (!q || q->destroyed()) return;
      // Used when the list has run out, which happens when it is empty or has an odd length.
      double ms = 100;
      if (!list->empty()) {
        ms = list->front();
        list->erase(list->begin());
      }
      // The shake can end after a right turn, not a left one. Three lengths give left, right, left
      // and then one more right turn of 100 ms; an empty list gives one turn to each side.
      const bool last = !left && list->empty();
      chain(*q, "shake", q, {{{{"rotation", left ? -0.2 : 0.2}}, ms, ""}}, [again, left, last, wb] {
        if (last) {
          if (auto r = wb.lock(); r && !r->destroyed()) chain(*r, "shake", r, {{{{"rotation", 0}}, 50, ""}});
          return;
        }
        if (auto f = again.lock()) (*f)(!left);
      });
    };
    // Holds the step function while the shake runs. The function itself has a weak pointer, so
    // dropping this one stops the chain.
    s->shaker_ = step;
    (*step)(true);
    engine::tween::Params jig(100, "continuousLoop");
    // Forty runs of 100 ms make 4 s, so the jiggle outlasts the 3 s fade of the drink.
    jig.iterations = 40;
    s->transitions.set("jiggle", lib_object::tweens().to(s->items["mix"], {{"x", s->items["mix"]->x - 3}}, jig));
  });
}

// Tilts the jar or sets it upright. It is called repeatedly during a drag, so a request for the
// present state returns at once.
void Blender::rotate(bool on) {
  auto jar = items["jar"];
  if (on == rotated) return;
  rotated = on;
  const double target = on ? num(sec("glass"), "tilt", -40) : 0;
  // Timed by the angle still to cover: a full tilt of 40 degrees takes 100 ms, and a turn back
  // from halfway takes 60 ms.
  const double ms = 20 + 2 * std::abs(target - jar->rotation);
  std::weak_ptr<Blender> wb = std::static_pointer_cast<Blender>(shared_from_this());
  if (on) {
    chain(*this, "tilt", jar, {{{{"rotation", target}}, ms, "outSine"}}, [wb] {
      auto b = wb.lock();
      if (!b || b->destroyed()) return;
      // Drops begin when the tilt is complete, not when it starts.
      b->props["pouring"] = true;
      // The sound loops, so a second one is not started over it, and a channel of zero or less is
      // not kept.
      if (!b->sound_channel) {
        const int ch = rooms::play("pour_juice", -1, 100);
        if (ch > 0) b->sound_channel = ch;
      }
    });
    return;
  }
  // Cleared before the turn back begins, so no drops are added while the jar is still swinging
  // upright.
  props["pouring"] = false;
  chain(*this, "tilt", jar, {{{{"rotation", 0}}, ms, "outSine"}});
  if (sound_channel) rooms::stop_channel(*sound_channel);
  sound_channel.reset();
}

// Drags the finished jar and decides from the spout's position over the glass whether it pours.
bool Blender::jar_touch(const TouchEvent& e) {
  auto b = bar.lock();
  if (!b || !carryable || b->blender_hided) return true;
  auto jar = items["jar"];
  if (e.phase == TouchPhase::began) {
    // While this is false, frame does not send the blender away, even if the glass fills up in the
    // player's hand.
    b->blender_released = false;
    const Json& bl = sec("blender");
    pick(*this, jar, carry, e, at(bl, "grab", 0, 70), at(bl, "grab", 1, 60), "blender_pickup");
    return true;
  }
  if (!carry.held) return true;
  if (e.phase == TouchPhase::moved) {
    follow(jar, carry, e);
    auto g = b->glass();
    // Before the glass has landed, and again once it is full, the jar can be carried but does not
    // tilt.
    if (g && g->can_pour) {
      auto [x, y] = spout();
      double gx = 0, gy = 0;
      g->parent()->local_to_content(g->x, g->y, gx, gy);
      const Json& gd = sec("glass");
      const double top = gy + at(gd, "inner", 2, -160);
      // The start range is narrower than the stop range. By default pouring starts between 14 left
      // and 26 right of the glass and stops beyond 19 left or 31 right. At 28 to the right the jar
      // keeps its present state, so it does not flicker at the border. The height limit is the
      // same for both.
      if (x > gx + at(gd, "inner", 0, -14) && x < gx + at(gd, "inner", 1, 26) && y < top) rotate(true);
      else if (x <= gx + at(gd, "outer", 0, -19) || x >= gx + at(gd, "outer", 1, 31) || y >= top) rotate(false);
    }
    return true;
  }
  go_back(*this, jar, carry, e, "blender_drop");
  rotate(false);
  // Lets frame send the blender off if the glass is full; otherwise the jar can be picked up
  // again.
  b->blender_released = true;
  return true;
}

// Stops the looping pour sound and drops the two self-repeating functions, so that pending blink
// and shake steps find nothing to call.
void Blender::destroy() {
  if (sound_channel) rooms::stop_channel(*sound_channel);
  sound_channel.reset();
  blinker_.reset();
  shaker_.reset();
  LibObject::destroy();
}

static std::shared_ptr<Blender> new_blender(const std::shared_ptr<SmoothieBar>& bar) {
  const Json& bl = sec("blender");
  auto b = std::make_shared<Blender>();
  b->name = "blender";
  b->bar = bar;
  auto stand = b->add_layer("stand");
  auto jar = std::make_shared<lib_object::LibObject>();
  jar->name = "jar";
  // Inserted between the two layers, so the jar is drawn over the stand and under the front layer
  // where fruit makes its approach.
  b->insert(jar);
  b->items["jar"] = jar;
  auto front = b->add_layer("front");
  (void)front;
  const double bw = num(bl, "base_w", 104), bh = num(bl, "base_h", 80), bx = num(bl, "base_x", 13);
  auto sh = pic(*stand, "shadow", "shadow_multiply.png", bw + 30, 22, bx, 0);
  sh->set_blend("multiply");
  pic(*stand, "base", "blender_base.png", bw, bh, bx, -bh / 2);
  auto button = std::make_shared<engine::display::Group>();
  button->name = "blender_button";
  button->x = at(bl, "button", 0, 13);
  button->y = at(bl, "button", 1, -36);
  stand->insert(button);
  const double bs = num(bl, "button_size", 30);
  pic(*button, "button_off", "blender_button_off.png", bs, bs);
  auto light = pic(*button, "button_on", "blender_button_on.png", bs, bs);
  // The lit button lies over the unlit one, and the light is switched by its alpha alone.
  light->alpha = 0;
  b->items["light"] = light;
  b->items["blender_button"] = button;
  std::weak_ptr<Blender> wb = b;
  button->add_touch_listener([wb](const TouchEvent& e) {
    auto s = wb.lock();
    if (s && e.phase == TouchPhase::began && s->mix_enabled && !s->is_mixing) {
      // Set before mix runs, so a second press is ignored and the blinking loop ends.
      s->is_mixing = true;
      s->mix();
    }
    return true;
  });
  // The jar turns about its spout; its pictures hang from there.
  const Json box = bl.value("jar_box", Json::array({-67.5, -206, 93.5, -77}));
  jar->x = at(bl, "jar", 0, -57);
  jar->y = at(bl, "jar", 1, -177);
  const double jw = box[2].get<double>() - box[0].get<double>(), jh = box[3].get<double>() - box[1].get<double>();
  const double cx = (box[0].get<double>() + box[2].get<double>()) / 2 - jar->x, cy = (box[1].get<double>() + box[3].get<double>()) / 2 - jar->y;
  // Inserted in drawing order. The middle group takes the fruit, the drink and the swirl, between
  // the back and front glass.
  for (const char* g : {"back", "middle", "front", "lid"}) {
    auto grp = std::make_shared<engine::display::Group>();
    grp->name = g;
    jar->insert(grp);
    b->groups[g] = grp;
  }
  pic(*b->groups["back"], "jar_back", "blender_back.png", jw, jh, cx, cy);
  b->groups["middle"]->set_mask(std::string(kBar) + "blender_mask.png");
  // The mask can be missing, in which case the contents are drawn unclipped. It is shifted to the
  // same centre as the jar's pictures, so that its outline meets theirs.
  if (b->groups["middle"]->mask) {
    b->groups["middle"]->mask->x = cx;
    b->groups["middle"]->mask->y = cy;
  }
  pic(*b->groups["front"], "jar_front", "blender_front.png", jw, jh, cx, cy);
  auto lid = pic(*b->groups["lid"], "lid", "blender_lid.png", jw * 0.8, 26, cx - 8, cy - jh / 2 + 4);
  lid->is_visible = false;
  b->items["lid"] = lid;
  jar->add_touch_listener([wb](const TouchEvent& e) {
    auto s = wb.lock();
    return s ? s->jar_touch(e) : true;
  });
  // On the counter, with the plates, in the content's units.
  b->x = lib_dimensions::content_center_x() + at(bl, "at", 0, 3);
  b->y = lib_dimensions::content_center_y() + at(bl, "at", 1, 100);
  return b;
}

// ---- glass ----

void Glass::set_color(int c) {
  // Replaces the drink's picture and sets it at its low starting height, so a change of colour
  // also resets the level.
  const Json& gd = sec("glass");
  auto g = groups["smoothie"];
  // Loops over a copy, because removing a child changes the list being walked.
  for (auto& ch : std::vector<NodePtr>(g->children()))
    if (ch->name == "smoothie_picture") g->remove(ch.get());
  auto p = pic(*g, "smoothie_picture", "glass_smoothie" + std::to_string(c) + ".png", num(gd, "w", 113), num(gd, "h", 200), 0,
               num(gd, "empty_y", 54));
  // At the bottom of the group, so falling drops are drawn in front of the drink.
  g->insert(0, p);
  // The frame step finds the picture through this entry to read and raise the level.
  items["smoothie_picture"] = p;
}

// Uses the present y as the landing place and lets the glass fall to it from above the screen.
// Pouring becomes possible on landing, about 900 ms after the call. The callback may be empty.
void Glass::drop(std::function<void()> landed) {
  const double rest = y;
  double lx = 0, ly = 0;
  parent()->content_to_local(0, lib_dimensions::min_y() - 30, lx, ly);
  y = ly;
  y_scale = 0.7;
  is_visible = true;
  engine::tween::Params p(400, "myOutBounceOnce");
  p.delay = 500;
  std::weak_ptr<Glass> wg = std::static_pointer_cast<Glass>(shared_from_this());
  p.on_complete = [wg, landed] {
    auto g = wg.lock();
    if (!g || g->destroyed()) return;
    rooms::play("glass_fall");
    g->can_pour = true;
    if (landed) landed();
  };
  transitions.set("drop", lib_object::tweens().to(shared_from_this(), {{"y", rest}, {"yScale", 1}}, p));
}

static std::shared_ptr<Glass> new_glass() {
  const Json& gd = sec("glass");
  auto g = std::make_shared<Glass>();
  g->name = "glass";
  // The order is the drawing order: candies in the middle layer or the one above it still lie
  // behind the front glass.
  for (const char* l : {"back", "smoothie", "middle", "decorations", "front"}) g->add_layer(l)->name = l;
  const double w = num(gd, "w", 113), h = num(gd, "h", 200), a = num(gd, "anchor", 0.88);
  auto sh = pic(*g->layers["back"], "glass_shadow", "shadow_multiply.png", w + 20, 22, 0, 2);
  sh->set_blend("multiply");
  g->items["glass_shadow"] = sh;
  auto back = pic(*g->layers["back"], "glass_back", "glass_back.png", w, h);
  // At 0.88 of a height of 200, 176 units stand above the origin and 24 below, so the glass is
  // positioned by a point near its foot.
  back->anchor_y = a;
  auto smoothie = std::make_shared<engine::display::Group>();
  smoothie->name = "smoothie";
  g->layers["smoothie"]->insert(smoothie);
  g->groups["smoothie"] = smoothie;
  g->layers["smoothie"]->set_mask(std::string(kBar) + "glass_mask.png");
  if (g->layers["smoothie"]->mask) g->layers["smoothie"]->mask->y = num(gd, "mask_dy", -77);
  auto front = pic(*g->layers["front"], "glass_front", "glass_front.png", w, h);
  front->anchor_y = a;
  g->is_visible = false;
  g->set_color(1);
  return g;
}

// ---- the candy plate ----

namespace {
// Holds the candies offered for decoration. A placed candy passes into the glass's items, but its
// touches are still handled here through the listener it was given.
class CandyPlate : public lib_object::LibObject {
 public:
  std::weak_ptr<SmoothieBar> bar;
  std::map<const engine::display::Node*, Carry> carries;
  void spawn_decoration(int slot, bool first);
  bool candy_touch(const NodePtr& candy, const TouchEvent& e);
  void fall_off(const NodePtr& candy);
};

// Slots count from 1, so slot 3 reads index 2. A slot outside the list gives a lasting empty
// object, which makes the callers use their defaults and keeps the returned reference valid.
const Json& slot_row(int slot) {
  static const Json empty = Json::object();
  const Json& c = sec("candies");
  if (!c.contains("slots") || slot < 1 || slot > static_cast<int>(c["slots"].size())) return empty;
  return c["slots"][static_cast<std::size_t>(slot - 1)];
}

void CandyPlate::spawn_decoration(int slot, bool first) {
  const Json& row = slot_row(slot);
  const std::string key = "decoration_" + std::to_string(slot);
  // On a refill the placed candy has already been taken out of the items, so this does not touch
  // it.
  destroy_item(key);
  auto candy = pic(*layers["front"], key, utils::text_field(row, "image"), num(row, "w", 40), num(row, "h", 40), at(row, "at", 0, 0),
                   at(row, "at", 1, -40));
  candy->anchor_y = num(row, "anchor", 0.5);
  candy->props["id"] = slot;
  items[key] = candy;
  std::weak_ptr<CandyPlate> wp = std::static_pointer_cast<CandyPlate>(shared_from_this());
  std::weak_ptr<engine::display::Node> wc = candy;
  candy->props["listener"] = candy->add_touch_listener([wp, wc](const TouchEvent& e) {
    auto p = wp.lock();
    auto c = wc.lock();
    return p && c ? p->candy_touch(c, e) : true;
  });
  if (first) return;
  rooms::play("candy_fruit_fall");
  const double rest = candy->y;
  double lx = 0, ly = 0;
  layers["front"]->content_to_local(0, lib_dimensions::min_y() - candy->height() / 2, lx, ly);
  candy->y = ly;
  chain(*this, key + "_fall", candy, {{{{"y", rest}}, 150 + 1.5 * std::abs(rest - ly), "myOutBounceTwice"}});
}

void CandyPlate::fall_off(const NodePtr& candy) {
  auto b = bar.lock();
  auto g = b ? b->glass() : nullptr;
  // Removed first, so the candy cannot be caught again on its way down.
  candy->remove_touch_listener(candy->props.value("listener", std::uint64_t{0}));
  rooms::play("decor_candy_off_table");
  double lx = 0, ly = 0;
  candy->parent()->content_to_local(0, lib_dimensions::max_y() + candy->height(), lx, ly);
  std::weak_ptr<Glass> wg = g;
  const std::string key = candy->props.value("glass_idx", std::string());
  chain(*this, "off_" + key, candy, {{{{"y", ly}}, 50 + std::abs(ly - candy->y), "inSine"}}, [wg, key] {
    // Placed candies are owned by the glass, so it is the glass that destroys this one once it has
    // fallen below the screen.
    if (auto gl = wg.lock(); gl && !gl->destroyed()) gl->destroy_item(key);
  });
}

bool CandyPlate::candy_touch(const NodePtr& candy, const TouchEvent& e) {
  auto b = bar.lock();
  auto g = b ? b->glass() : nullptr;
  if (!b || !g) return true;
  Carry& c = carries[candy.get()];
  const int slot = static_cast<int>(candy->props.value("id", 1.0));
  const Json& row = slot_row(slot);
  if (e.phase == TouchPhase::began) {
    if (!c.home) c.home = std::make_pair(candy->x, candy->y);
    auto home = c.home;
    const bool placed = candy->props.value("already_placed", false);
    move_into(candy, *b->layers["front"]);
    c.home.reset();
    pick(*this, candy, c, e, candy->width() * 0.25, candy->height() * 0.25, "candy_fruit_pickup");
    // A candy taken off the glass has no home on the plate; dropped beside the glass, it falls off
    // the table instead of gliding back.
    c.home = placed ? std::optional<std::pair<double, double>>() : home;
    return true;
  }
  if (!c.held) return true;
  if (e.phase == TouchPhase::moved) {
    follow(candy, c, e);
    return true;
  }
  candy->release_focus(e.id);
  c.held = false;
  // Keyed by the present name, so it has to come before the renaming further down.
  cancel_timer("carry_" + candy->name);
  const Json& rim = sec("candies").value("rim", Json::object());
  const double cx = at(rim, "centre", 0, 0), cy = at(rim, "centre", 1, -152);
  auto [x, y] = point_in(*candy->parent(), candy->x, candy->y, *g);
  // Distances from the rim's centre in half-axes: 27 across and 14 down give 0.25 + 0.25 = 0.5,
  // inside; 54 and 14 give 1.25, outside.
  const double ex = (x - cx) / at(rim, "half", 0, 54), ey = (y - cy) / at(rim, "half", 1, 28);
  const double w = num(row, "w", 40), h = num(row, "h", 40), anchor = num(row, "anchor", 0.5);
  double sx = 0, sy = 0;
  candy->parent()->local_to_content(candy->x, candy->y, sx, sy);
  const bool on_cream = g->check_in_cream(sx, sy);
  // Cream counts as a hit even outside the rim's ellipse.
  if (!on_cream && ex * ex + ey * ey > 1) {
    if (candy->props.value("already_placed", false)) {
      fall_off(candy);
      return true;
    }
    // Back onto its slot on the plate.
    move_into(candy, *layers["front"]);
    go_back(*this, candy, c, e, "candy_fruit_drop");
    return true;
  }
  const bool from_plate = !candy->props.value("already_placed", false);
  if (from_plate) {
    candy->props["already_placed"] = true;
    // The first placement hands the candy to the glass under a new running name. The old item
    // entry must go before the renaming, as it is found by the old name. Later placements keep the
    // name.
    const int n = ++g->cup_decoration_count;
    const std::string key = "cup_decoration_" + std::to_string(n);
    candy->props["glass_idx"] = key;
    items.erase(candy->name);
    candy->name = key;
    g->items[key] = candy;
    carries.erase(candy.get());
  }
  const bool cream = g->has_cream();
  candy->props["in_cream"] = cream;
  g->layers[cream ? "decorations" : "middle"]->insert(candy);
  // Inserting does not convert the position, so the point worked out in the glass's units before
  // the move is written afterwards.
  candy->x = x;
  candy->y = y;
  // The candy's lower edge: y = -150 with a height of 40 and an anchor of 0.5 gives -130.
  candy->props["end_y"] = y + h * (1 - anchor);
  candy->props["time_placed"] = rt().time_ms();
  // A candy dropped more than half its height above the rim's centre stays where it was let go, as
  // does one on cream.
  if (!on_cream && y > cy - h / 2) {
    // Inward onto the rim, within the snap ellipse.
    const bool edge = row.value("edge", false);
    const double sa = edge ? at(rim, "snap_edge", 0, 66) : at(rim, "snap", 0, 44), sb = edge ? at(rim, "snap_edge", 1, 9) : at(rim, "snap", 1, 18);
    const double lim = num(rim, "clamp", 41);
    // Other than edge pieces, candies are kept sideways within the rim by their width: 40 wide
    // with a limit of 41 leaves -21 to 21. The width must not exceed twice the limit.
    double tx = edge ? x : std::clamp(x, -lim + w / 2, lim - w / 2), ty = y;
    const double dx = (x - cx) / 100, dy = (y - cy) / 100;
    // Each step goes a hundredth of the way from the drop point to the centre, and the loop stops
    // at the ellipse. Dropped 20 straight below the centre with a half-axis of 18, the candy moves
    // in by about ten steps of 0.2. The count bounds the loop.
    for (int i = 0; i < 101; ++i) {
      const double qx = (tx - cx) / sa, qy = (ty - cy) / sb;
      if (qx * qx + qy * qy <= 1) break;
      tx -= dx;
      ty -= dy;
    }
    // Updated to the final spot now, because the reordering below runs before the 150 ms glide is
    // over.
    candy->props["end_y"] = ty + h * (1 - anchor);
    chain(*g, "place_" + candy->name, candy, {{{{"x", tx}, {"y", ty}}, 150, "inSine"}});
  }
  g->reorder_decorations();
  rooms::play("candy_fruit_insert");
  if (from_plate) spawn_decoration(slot, false);
  return true;
}
}  // namespace

static std::shared_ptr<lib_object::LibObject> new_decoration_plate(const std::shared_ptr<SmoothieBar>& bar) {
  const Json& pd = sec("candies").value("plate", Json::object());
  auto p = std::make_shared<CandyPlate>();
  p->name = "decoration_plate";
  p->bar = bar;
  auto back = p->add_layer("back");
  p->add_layer("front");
  auto img = pic(*back, "plate", utils::text_field(pd, "image", "decoration_plate.png"), num(pd, "w", 150), num(pd, "h", 120));
  // Anchored at its lower edge, so y is where the plate stands.
  img->anchor_y = 1;
  for (int i = 1; i <= static_cast<int>(sec("candies").value("slots", Json::array()).size()); ++i) p->spawn_decoration(i, true);
  p->x = at(pd, "at", 0, 380);
  p->y = at(pd, "at", 1, 285.75);
  p->is_visible = false;
  return p;
}

// The decorating tools fall in: from the top edge at 0.7, landing with their sound at the first
// impact; their shadows grow in under them and their contents hop.
static void drop_tool(SmoothieBar& bar, const NodePtr& tool, double delay, const std::string& sound) {
  const double rest = tool->y;
  double lx = 0, ly = 0;
  tool->parent()->content_to_local(0, lib_dimensions::min_y(), lx, ly);
  tool->y = ly;
  tool->x_scale = tool->y_scale = 0.7;
  // A fall of 200 units takes 275 ms, with the sound 200 ms after the start. Both scale with the
  // distance.
  const double t = 75 + std::abs(rest - ly);
  const double impact = t * 2 / 2.75;
  engine::tween::Params p(t, "myOutBounceOnce");
  p.delay = delay;
  std::weak_ptr<engine::display::Node> wt = tool;
  p.on_start = [wt] {
    // The tool is already at the top edge, so it stays hidden until its delay has passed.
    if (auto n = wt.lock()) n->is_visible = true;
  };
  bar.transitions.set("drop_" + tool->name, lib_object::tweens().to(tool, {{"y", rest}, {"xScale", 1}, {"yScale", 1}}, p));
  bar.timers.set("drop_sound_" + tool->name, lib_object::timers().after(delay + impact, [sound](const engine::TimerEvent&) { rooms::play(sound); }));
  // Plain nodes are skipped, since hop_contents works on the library's object type.
  if (auto* lo = dynamic_cast<lib_object::LibObject*>(tool.get())) bar_parts::hop_contents(*lo, delay + impact, t);
  auto sh = bar.items.count("shadow_" + tool->name) ? bar.items["shadow_" + tool->name] : nullptr;
  if (!sh) return;
  sh->alpha = 0;
  sh->x_scale = sh->y_scale = 0.5;
  engine::tween::Params q(0.75 * t, "myOutBounceOnce");
  // Starts a quarter into the fall and lasts the other three quarters, so shadow and tool settle
  // at the same moment.
  q.delay = delay + 0.25 * t;
  std::weak_ptr<engine::display::Node> ws = sh;
  q.on_start = [ws] {
    if (auto n = ws.lock()) n->is_visible = true;
  };
  bar.transitions.set("drop_shadow_" + tool->name, lib_object::tweens().to(sh, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, q));
}

// ---- the bar ----

std::shared_ptr<Blender> SmoothieBar::blender() const {
  auto it = items.find("blender");
  // Gives null when there is no blender, which the callers check. The cast relies on this key
  // holding a Blender.
  return it == items.end() ? nullptr : std::static_pointer_cast<Blender>(it->second);
}

void SmoothieBar::hide_plates() {
  for (int i = 1; i <= 6; ++i) {
    auto it = items.find("plate_" + std::to_string(i));
    if (it == items.end()) continue;
    auto p = it->second;
    // Each plate leaves by the side it is nearer to, ending 70 units past that edge.
    const double to = p->x < lib_dimensions::center_x() ? lib_dimensions::min_x() - 70 : lib_dimensions::max_x() + 70;
    transitions.set(p->name, lib_object::tweens().to(p, {{"x", to}}, engine::tween::Params(100 + std::abs(to - p->x))));
  }
}

void SmoothieBar::hide_blender() {
  if (blender_hided) return;
  // Also switches off the pouring part of frame and further touches on the jar.
  blender_hided = true;
  auto b = blender();
  auto g = glass();
  if (!b || !g) return;
  rooms::play("blender_move");
  const Json& gd = sec("glass");
  const double to = lib_dimensions::max_x() + num(gd, "blender_out", 150);
  const double t = 100 + std::abs(to - b->x);
  transitions.set("blender", lib_object::tweens().to(b, {{"x", to}}, engine::tween::Params(t)));
  std::weak_ptr<SmoothieBar> w = std::static_pointer_cast<SmoothieBar>(shared_from_this());
  // Given the same time as the blender's exit, so both movements end together and the tools wait
  // for them.
  chain(*this, "glass", g, {{{{"x", lib_dimensions::center_x() + num(gd, "center_dx", -10)}}, t, ""}}, [w] {
    auto s = w.lock();
    if (!s || s->destroyed()) return;
    auto gl = s->glass();
    if (gl && gl->items.count("glass_shadow")) {
      auto sh = gl->items["glass_shadow"];
      // The shadow is moved out of the glass and put at the bottom of the scene's layer. From then
      // on it counts neither in the glass's bounds nor in the saved picture.
      move_into(sh, *s->layers["middle"]);
      s->layers["middle"]->insert(0, sh);
      s->items["glass_shadow"] = sh;
      gl->items.erase("glass_shadow");
    }
    // From here on frame also calls watch_sprinkles.
    s->decorating = true;
    for (const Json& t : smoothie_data().value("tools", Json::array())) {
      const std::string item = utils::text_field(t, "item");
      if (s->items.count(item)) drop_tool(*s, s->items[item], num(t, "delay", 0), utils::text_field(t, "sound"));
    }
    s->show_next();
  });
}

void SmoothieBar::show_next() {
  auto it = items.find("next");
  // Returns if the button is already showing, so a second call does not start another bounce
  // timer.
  if (it == items.end() || it->second->is_visible) return;
  auto next = it->second;
  next->is_visible = true;
  next->x_scale = next->y_scale = 0.0001;
  const Json& nd = sec("next");
  std::weak_ptr<SmoothieBar> w = std::static_pointer_cast<SmoothieBar>(shared_from_this());
  auto bounce = [w, nd](const engine::TimerEvent&) {
    auto s = w.lock();
    if (!s || s->destroyed() || !s->items.count("next")) return;
    ui_effects::BounceParams p;
    p.name = "attention";
    p.scales = nd.value("scales", std::vector<double>{1.2, 0.9, 1.1, 0.95, 1});
    p.times = nd.value("times", std::vector<double>{100, 50, 50, 50, 50});
    ui_effects::bounce(s->items["next"], p);
  };
  // Bounces at once, since the timer waits a full interval before its first run.
  bounce(engine::TimerEvent{});
  timers.set("next_bounce", lib_object::timers().after(num(nd, "every_ms", 4000), bounce, 0));
}

// Draws the glass into an off-screen picture and writes it as a PNG. It returns false without a
// glass or when encoding or writing fails, and press then clears the hand-off.
bool SmoothieBar::save_smoothie() {
  auto g = glass();
  if (!g) return false;
  std::ostringstream t;
  // With the default of six digits, a time such as 1234567 would come out as 1.23457e+06 in the
  // file name.
  t.precision(14);
  t << rt().time_ms();
  const std::string file = "spa_smoothie_" + t.str() + ".png";
  // The glass alone, drawn into a transparent picture of its on-screen size.
  const auto b = g->content_bounds();
  const double w = std::max(1.0, b.x_max - b.x_min), h = std::max(1.0, b.y_max - b.y_min);
  double bx = 0, by = 0;
  g->parent()->local_to_content(g->x, g->y, bx, by);
  auto parent = g->parent();
  // The glass is lent to the snapshot, so its parent, depth and position are noted in order to put
  // it back exactly.
  const std::size_t at_index = parent ? static_cast<std::size_t>(std::max(0, parent->index_of(g.get()))) : 0;
  const double ox = g->x, oy = g->y;
  auto snap = std::make_shared<engine::display::Snapshot>(w, h);
  snap->group->insert(g);
  // Centres the bounds on the snapshot's origin. With bounds from 100 to 200 and the glass at 160,
  // x becomes 160 - 150 = 10.
  g->x = bx - (b.x_min + b.x_max) / 2;
  g->y = by - (b.y_min + b.y_max) / 2;
  auto& reader = rt().single<engine::display::SnapshotReader>();
  const auto px = reader.read ? reader.read(*snap) : engine::display::Pixels{};
  // Put back before the result is checked, so a failed write leaves the scene as it was.
  if (parent) parent->insert(at_index, g);
  g->x = ox;
  g->y = oy;
  const std::string bytes = engine::display::encode_png(px);
  if (bytes.empty() || !engine::native::write_file_atomic(globals().documents_dir / file, bytes)) {
    engine::log::always("SPA_SMOOTHIE", "the smoothie picture could not be made or written; nothing is handed on: " + file);
    return false;
  }
  // Recorded after the file has been written, so the session does not name a picture that failed
  // to save.
  globals().session["last_smoothie_image"] = file;
  utils::saveSession();
  if (auto* c = globals().composer) {
    c->set_variable("spa_smoothie", file);
    c->set_variable("spa_smoothie_width", w);
    c->set_variable("spa_smoothie_height", h);
    // How far the picture's centre lies from the glass's origin: 150 - 160 = -10 in the example
    // above. It lets the picture be placed by the glass's own position.
    c->set_variable("spa_smoothie_x_offset", (b.x_min + b.x_max) / 2 - bx);
  }
  return true;
}

// Advances the pour by one frame: it adds drops while the jar is tilted, moves them, lets landings
// raise the drink, and ends the pour when the glass is full.
void SmoothieBar::frame(double dt_ms) {
  if (decorating) watch_sprinkles();
  auto b = blender();
  auto g = glass();
  if (!b || !g || blender_hided) return;
  const Json& pd = sec("pour");
  const Json& gd = sec("glass");
  // Speeds and gravity are per second, while the frame time comes in milliseconds.
  const double dt = dt_ms / 1000;
  // New drops from the tilted jar.
  if (b->props.value("pouring", false) && g->can_pour) {
    double acc = props.value("pour_acc", 0.0) + dt_ms;
    // The time left over is carried to the next frame, so the rate does not depend on the frame
    // length: 100 ms at an interval of 40 gives two drops and keeps 20. The interval must be above
    // zero for the loop to end.
    while (acc >= num(pd, "every_ms", 40)) {
      acc -= num(pd, "every_ms", 40);
      auto [sx, sy] = b->spout();
      double lx = 0, ly = 0;
      layers["front"]->content_to_local(sx - 1, sy + 1, lx, ly);
      const double s = num(pd, "size", 9);
      auto d = pic(*layers["front"], "particle_" + std::to_string(drops.size() + 1), "spill" + std::to_string(b->color_id) + ".png", s, s, lx, ly);
      d->props["vx"] = -static_cast<double>(rt().random()(5, 20));
      d->props["vy"] = static_cast<double>(rt().random()(static_cast<long long>(at(pd, "speed", 0, 40)), static_cast<long long>(at(pd, "speed", 1, 80))));
      drops.push_back(d);
    }
    props["pour_acc"] = acc;
  }
  double mx = 0, my = 0;
  g->local_to_content(0, num(gd, "mouth", -150), mx, my);
  auto pic_s = g->items.count("smoothie_picture") ? g->items["smoothie_picture"] : nullptr;
  // The drink's surface moves with its picture. At the starting y of 54 the sum is -33, which is
  // capped at -40; at the full height of -76 it is -163.
  const double surface = pic_s ? std::min(pic_s->y - 100 + num(gd, "surface", 13), num(gd, "surface_max", -40)) : 0;
  bool landed = false;
  auto smoothie = g->groups["smoothie"];
  for (auto& d : drops) {
    if (d->props.value("gone", false)) continue;
    d->props["vy"] = d->props.value("vy", 0.0) + num(pd, "gravity", 600) * dt;
    d->x += d->props.value("vx", 0.0) * dt;
    d->y += d->props.value("vy", 0.0) * dt;
    // A drop in the glass fades when it meets the surface. The fading flag lets it count as a
    // landing once, although it keeps moving while it fades.
    if (d->parent() == smoothie.get()) {
      if (!d->props.value("fading", false) && d->y >= surface) {
        d->props["fading"] = true;
        landed = true;
        std::weak_ptr<engine::display::Node> wd = d;
        engine::tween::Params p(150);
        p.on_complete = [wd] {
          if (auto x = wd.lock()) x->props["gone"] = true;
        };
        transitions.set(d->name + "_fade", lib_object::tweens().to(d, {{"alpha", 0}}, p));
      }
      continue;
    }
    double cx = 0, cy = 0;
    d->parent()->local_to_content(d->x, d->y, cx, cy);
    // Past the mouth a drop moves into the masked group, so the glass clips it from there and its
    // y can be compared with the surface.
    if (cy >= my) move_into(d, *smoothie);
  }
  // Drops that are gone leave the tree.
  for (auto& d : drops)
    if (d->props.value("gone", false) && d->parent()) d->parent()->remove(d.get());
  // Finished drops were detached just above, so having no parent marks the ones to forget.
  drops.erase(std::remove_if(drops.begin(), drops.end(), [](const NodePtr& d) { return !d->parent(); }), drops.end());
  if (landed && pic_s && !g->is_done) {
    if (!g->lifted) {
      g->lifted = true;
      g->transitions.set("lift", lib_object::tweens().to(smoothie, {{"y", smoothie->y - 5}}, engine::tween::Params(500, "outQuad")));
    }
    if (!g->rising) {
      g->rising = true;
      const double full = num(gd, "full_y", -76);
      // Timed by the distance left, so the speed is the same after a pause: the whole way from 54
      // to -76 is 130 units and takes 2600 ms.
      engine::tween::Params p(num(gd, "rise_ms_per_unit", 20) * std::abs(pic_s->y - full));
      std::weak_ptr<Glass> wg = g;
      std::weak_ptr<Blender> wb = b;
      p.on_complete = [wg, wb] {
        auto gl = wg.lock();
        if (!gl) return;
        gl->rising = false;
        // A full glass takes no more drops, and the jar is set upright even if it is still held
        // over the glass.
        gl->is_done = true;
        gl->can_pour = false;
        if (auto bl = wb.lock()) bl->rotate(false);
      };
      g->transitions.set("rise", lib_object::tweens().to(pic_s, {{"y", full}}, p));
    }
    // A new landing restarts this timer. Once none has come for 100 ms the rise is halted, and the
    // next landing resumes it.
    g->cancel_timer("rise_stop");
    std::weak_ptr<Glass> wg = g;
    g->timers.set("rise_stop", lib_object::timers().after(num(gd, "stop_ms", 100), [wg](const engine::TimerEvent&) {
      auto gl = wg.lock();
      if (!gl || gl->is_done) return;
      gl->cancel_transition("rise");
      gl->rising = false;
    }));
  }
  // Drops still in the air are waited for. If the jar is still in the hand, a later frame sends
  // the blender away after it is put down.
  if (g->is_done && drops.empty()) {
    pouring_finished = true;
    if (blender_released) hide_blender();
  }
}

void SmoothieBar::destroy() {
  // The stage listener is registered with the runtime, not with the bar, so it has to be removed
  // by its id. Zero means none.
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  LibObject::destroy();
}

// ---- the scene ----

SpaSmoothie::SpaSmoothie() : SpaScene("spa_smoothie") {
  onBackButtonPressed = [this] {
    if (!is_loaded) return;
    auto b = bar();
    if (b && b->items.count("home_button")) {
      // The back button acts as the home button, and the smoothie is saved if the glass has
      // already reached the decorating stage.
      auto next = b->items.count("next") ? b->items["next"] : nullptr;
      press(b->items["home_button"], next && next->is_visible);
    }
  };
}

void SpaSmoothie::create(const engine::scene::SceneEvent& e) {
  SpaScene::create(e);
  // Clears what an earlier visit handed on, so leaving without a save passes nothing along.
  reset_smoothie_hand_off();
}

void SpaSmoothie::press(const NodePtr& button, bool save) {
  auto b = bar();
  // The first press wins; the flag is not cleared here, because the scene is being left.
  if (!b || b->is_pressed) return;
  b->is_pressed = true;
  rooms::play("button_sound");
  // Stops the repeated attention bounce, which would work against the press bounce on the same
  // button.
  b->cancel_timer("next_bounce");
  ui_effects::BounceParams p;
  p.name = "bounce";
  const Json& pr = sec("press");
  p.scales = pr.value("scales", std::vector<double>{0.9, 1.05, 1});
  p.times = pr.value("times", std::vector<double>{80, 100, 80});
  std::weak_ptr<SmoothieBar> w = b;
  p.callback = [w, save] {
    auto s = w.lock();
    if (!s || s->destroyed()) return;
    // A failed save still leaves the scene, but with the hand-off cleared.
    if (save && !s->save_smoothie()) reset_smoothie_hand_off();
    go_to(kReception);
  };
  ui_effects::bounce(button, p);
}

// Builds the bar from the data table. The layers come first because the rest is inserted into
// them, and the tools' shadows are placed after the tools they belong to.
lib_object::ObjectPtr SpaSmoothie::construct() {
  print("New spa smoothie");
  auto bar = std::make_shared<SmoothieBar>();
  bar->name = "spa_smoothie";
  const Json& d = smoothie_data();
  add_named_layers(*bar, d);
  if (const int ch = rooms::play("amb_smoothie", -1); ch > 0) bar->ambient_channel = ch;
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  const Json& bg = sec("bg");
  bar->items["bg"] = pic(*bar->layers["background"], "bg", utils::text_field(bg, "image", "bg.png"), num(bg, "w", 704), num(bg, "h", 360), cx, cy);
  int i = 0;
  for (const Json& row : d.value("fruits", Json::array())) {
    auto p = new_plate(row, bar);
    // Numbered from 1, which is how hide_plates finds them.
    p->name = "plate_" + std::to_string(++i);
    const std::string layer = utils::text_field(row, "layer", "back");
    bar->layers[bar->layers.count(layer) ? layer : "back"]->insert(p);
    bar->items[p->name] = p;
  }
  auto blender = new_blender(bar);
  bar->layers["middle"]->insert(blender);
  bar->items["blender"] = blender;
  bar->items["blender_button"] = blender->items["blender_button"];
  bar->items["lid"] = blender->items["lid"];
  auto glass = new_glass();
  const Json& gd = sec("glass");
  // Measured from the blender's first place, before mixing moves it aside.
  glass->x = blender->x + num(gd, "dx", -95);
  glass->y = lib_dimensions::max_y() - num(gd, "from_bottom", 33);
  // At index 0 the glass is drawn behind the blender.
  bar->layers["middle"]->insert(0, glass);
  bar->items["glass"] = glass;
  // The decorating tools, hidden until the glass is full.
  std::map<std::string, Json> places;
  for (const Json& t : d.value("tools", Json::array())) places[utils::text_field(t, "item")] = t;
  auto place = [&](const lib_object::ObjectPtr& tool, bool bottom) {
    const Json& t = places[tool->name];
    // A tool with no row in the table keeps the position it was built with.
    tool->x = at(t, "at", 0, tool->x);
    tool->y = at(t, "at", 1, tool->y);
    if (bottom) bar->layers["middle"]->insert(0, tool);
    else bar->layers["middle"]->insert(tool);
    tool->is_visible = false;
    bar->items[tool->name] = tool;
  };
  place(bar_parts::new_decoration_cup(bar), true);
  for (const Json& row : sec("bags").value("rows", Json::array())) place(bar_parts::new_bag(row, bar), false);
  for (const Json& row : sec("shakers").value("rows", Json::array())) place(bar_parts::new_sprinkler(row, bar), false);
  auto plate = new_decoration_plate(bar);
  bar->layers["middle"]->insert(plate);
  bar->items["decoration_plate"] = plate;
  // Shadows stand where their tools rest.
  for (auto& [k, n] : bar->items)
    if (k.rfind("shadow_", 0) == 0 && bar->items.count(k.substr(7))) {
      // The text after the seven characters of the prefix is the tool's name. Shadows without such
      // a tool stay where they are.
      n->x = bar->items[k.substr(7)]->x + n->props.value("dx", 0.0);
      n->y = bar->items[k.substr(7)]->y + 2;
    }
  // The buttons.
  const double safe = utils::get_safe_offset();
  // A screen offset larger than 10 is used when the view is wider than 480; otherwise the margin
  // is 10.
  const double inset = safe > 10 && lib_dimensions::W() > 480 ? safe : 10;
  std::weak_ptr<SmoothieBar> wbar = bar;
  auto make_button = [&](const std::string& id, const std::string& img, double size, double x, double y, bool save_always) {
    engine::widgets::ButtonOptions o;
    o.id = id;
    o.width = o.height = size;
    o.default_look = std::make_shared<Image>("images/interface/" + img, size, size);
    o.on_release = [this, id, save_always, wbar](const engine::widgets::ButtonEvent&) {
      auto s = wbar.lock();
      if (!s || !s->items.count(id)) return;
      auto next = s->items.count("next") ? s->items["next"] : nullptr;
      // The next button saves on each release that is accepted; the home button does so once next
      // is showing.
      press(s->items[id], save_always || (next && next->is_visible));
    };
    auto btn = engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
    btn->name = id;
    btn->x = x;
    btn->y = y;
    bar->layers["interface"]->insert(btn);
    bar->items[id] = btn;
    return btn;
  };
  auto home = make_button("home_button", "ui_button_home.png", 35, lib_dimensions::min_x() + 15 + inset, lib_dimensions::min_y() + 25, false);
  auto next = make_button("next", "ui_arrow.png", num(sec("next"), "size", 36), lib_dimensions::max_x() - 15 - inset, lib_dimensions::max_y() - 30, true);
  next->is_visible = false;
  window_edges::keep(bar, window_edges::Objects({home, next}));
  // The runtime holds this listener, so it captures the bar weakly. The id is kept for removal in
  // destroy.
  bar->frame_listener_ = rt().on_stage(engine::Stage::enter_frame, [wbar](const engine::FrameInfo& f) {
    if (auto s = wbar.lock(); s && !s->destroyed()) s->frame(f.delta_ms);
  });
  bar->on_destroy = [wbar] {
    auto s = wbar.lock();
    if (s && s->ambient_channel) rooms::stop_channel(*s->ambient_channel);
  };
  return bar;
}

void register_smoothie(engine::scene::SceneManager& composer) {
  // May be called more than once, as a scene already registered is left in place.
  if (!composer.has_scene("spa_smoothie")) composer.register_scene("spa_smoothie", [] { return std::make_shared<SpaSmoothie>(); });
}

}  // namespace game::spa
