/*
 * Builds the reception's doors, wall lights, mandala corner and desk, gong and shelf out of
 * pictures, and animates them when they are touched. A builder stores each part in its object's
 * `items` under a key; the touch listeners find the parts again by that key and move them with
 * chain(), which keeps one running tween per named slot. Sizes, positions and timings are partly
 * read from sections of reception_data(), with fallbacks in the code. Listeners hold their objects
 * weakly and report outwards through the Hall callbacks. Where a busy flag guards a prop, it is
 * set before the animation starts and cleared by a completion callback or a timer.
 */
#include "game/spa/reception_props.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/spa_mandala.hpp"
#include "game/spa/spa_reception.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::GroupPtr;
using engine::display::Image;
namespace tw = engine::tween;
namespace lp = lib_particles;

namespace {
// Returns a reference into the shared data rather than a copy. Touch handlers call it again at the
// time of the touch instead of capturing a section.
const Json& sec(const char* name) { return reception_data()[name]; }
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
// Reads an [x, y] pair. Both elements must be numbers, otherwise the whole fallback pair is used;
// a valid x is never mixed with a fallback y. The key is checked first because indexing a const
// Json with a missing key is undefined.
std::pair<double, double> at(const Json& j, const char* k, double fx = 0, double fy = 0) {
  if (j.contains(k) && j[k].is_array() && j[k].size() >= 2 && j[k][0].is_number() && j[k][1].is_number())
    return {j[k][0].get<double>(), j[k][1].get<double>()};
  return {fx, fy};
}
// Reads one element of a number array and falls back for that element alone, so a short array is
// fine: with "rises" holding two numbers, indexes 0 and 1 come from the data and index 2 gives
// `f`.
double idx(const Json& j, const char* k, std::size_t i, double f) {
  if (j.contains(k) && j[k].is_array() && j[k].size() > i && j[k][i].is_number()) return j[k][i].get<double>();
  return f;
}
// A touch listener that acts on "began" only and takes every touch.
void on_began(const NodePtr& n, std::function<void()> fn) {
  // The node keeps this closure, and `fn` inside it. A callback that held the same node by shared
  // pointer would keep the node alive for good, which is why the callers capture weak pointers.
  n->add_touch_listener([fn](const TouchEvent& e) {
    if (e.phase == TouchPhase::began) fn();
    return true;
  });
}
std::shared_ptr<engine::widgets::Button> image_button(const std::string& off, const std::string& on, double size,
                                                      std::function<void()> release) {
  engine::widgets::ButtonOptions o;
  o.id = "button";
  o.width = o.height = size;
  o.default_look = std::make_shared<Image>(std::string(kImages) + off, size, size);
  o.over_look = std::make_shared<Image>(std::string(kImages) + on, size, size);
  // An empty `release` is allowed; the button then simply does nothing when let go.
  o.on_release = [release](const engine::widgets::ButtonEvent&) {
    if (release) release();
  };
  return engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
}
// A null node, or one whose flag was never set, counts as not busy.
bool busy(const NodePtr& n) { return n && n->props.value("is_busy", false); }
// Takes a weak pointer because it runs at the end of an animation, when the node may already be
// gone; then it does nothing.
void set_busy(const std::weak_ptr<engine::display::Node>& w, bool on) {
  if (auto n = w.lock()) n->props["is_busy"] = on;
}
// Remembers the node's y on the first call and returns that value from then on. An animation
// started while the part is in the air therefore still lands on the true resting height. Code that
// moves a part for good after its first hop must also update "rest_y", or the next hop returns it
// to the old place.
double rest_y(const NodePtr& n) {
  if (!n->props.contains("rest_y")) n->props["rest_y"] = n->y;
  return n->props["rest_y"].get<double>();
}
}  // namespace

// With a null `layer` the picture goes straight into the owner. Keys must be unique within an
// owner: a second picture with the same key takes over the `items` entry, while the first stays in
// its group and can no longer be found by key.
NodePtr picture(LibObject& owner, const GroupPtr& layer, const std::string& key, const std::string& file, double w, double h,
                double x, double y) {
  auto img = std::make_shared<Image>(std::string(kImages) + file, w, h);
  img->name = key;
  img->x = x;
  img->y = y;
  if (layer) layer->insert(img);
  else owner.insert(img);
  owner.items[key] = img;
  return img;
}

NodePtr floor_shadow(LibObject& owner, const GroupPtr& layer, const std::string& key, double w, double h, double x, double y) {
  auto s = picture(owner, layer, key, "shadow.png", w, h, x, y);
  s->set_blend("multiply");
  // The shadow animations in hop() and in the brush cup end on this same opacity, written there as
  // 0.4. Change them together, or a shadow changes its strength after the first touch.
  s->alpha = 0.4;
  return s;
}

// Runs the first step as a tween and calls itself with the remaining steps when that tween
// completes. Starting a chain cancels whatever holds the slot, so chains that should run side by
// side, even on one node, need different slots. With no steps or a null node, `done` is called at
// once, before chain() returns.
void chain(LibObject& owner, const std::string& slot, const NodePtr& node, std::vector<Step> steps, std::function<void()> done) {
  owner.cancel_transition(slot);
  if (steps.empty() || !node) {
    if (done) done();
    return;
  }
  // Copying from begin() + 1 is valid only because the empty list has been dealt with above.
  auto rest = std::make_shared<std::vector<Step>>(steps.begin() + 1, steps.end());
  const Step first = steps.front();
  tw::Params p(first.time, first.easing);
  p.delay = first.delay;
  // The owner is held weakly, so a pending tween does not keep it alive. If it is gone or
  // destroyed when a step ends, the chain stops there and `done` is not called. The node itself is
  // held strongly until the callback is released.
  std::weak_ptr<engine::display::Node> wo = owner.weak_from_this();
  p.on_complete = [wo, slot, node, rest, done] {
    auto o = std::static_pointer_cast<LibObject>(wo.lock());
    if (!o || o->destroyed()) return;
    // The finished tween leaves its slot before the next call. After the last step that call gets
    // an empty list and runs `done` with the slot free, so `done` may start a new chain in the
    // same slot, as the gong's stick does.
    o->transitions.erase(slot);
    chain(*o, slot, node, *rest, done);
  };
  owner.transitions.set(slot, lib_object::tweens().to(node, first.props, p));
}

// Moves the part from its resting y up by `rise` and back: resting at -48 with a rise of 30, it
// goes to -78 and returns to -48. The shadow runs in its own slot with the same two durations, so
// both land together. `done` hangs on the part's chain only. A null part ends the call without
// `done`; a null shadow is just left out.
void hop(LibObject& owner, const std::string& slot, const NodePtr& part, const NodePtr& shadow, double fall_ms,
         std::function<void()> done, double rise, double rise_ms) {
  if (!part) return;
  const double r = rest_y(part);
  chain(owner, slot, part, {{{{"y", r - rise}}, rise_ms, "outSine"}, {{{"y", r}}, fall_ms, "myOutBounceOnce"}}, done);
  const Json& hp = sec("hop");
  const double s = num(hp, "shadow_scale", 0.6);
  if (shadow)
    chain(owner, slot + "_shadow", shadow,
          {{{{"xScale", s}, {"yScale", s}, {"alpha", num(hp, "shadow_alpha", 0.15)}}, rise_ms, "outSine"},
           {{{"xScale", 1}, {"yScale", 1}, {"alpha", 0.4}}, fall_ms, "myOutBounceOnce"}});
}

// ---- doors and lights ----

void Door::open(bool on, bool silent) {
  is_opened = on;
  layers["opened"]->is_visible = on;
  layers["closed"]->is_visible = !on;
  if (!silent) rooms::play(on ? "door_open" : "door_close");
}

std::shared_ptr<Door> new_door(const Json& row, std::function<void(Door&)> touched) {
  auto d = std::make_shared<Door>();
  d->scene = utils::text_field(row, "scene");
  const Json& hs = sec("heights");
  for (const char* l : {"inside", "closed", "opened"}) d->add_layer(l)->name = l;
  picture(*d, d->layers["inside"], "view", utils::text_field(row, "inside"), 76, 126, 0, 6);
  picture(*d, d->layers["closed"], "door", "door_closed.png", 86, 136, 0, 4);
  picture(*d, d->layers["closed"], "sign", utils::text_field(row, "sign_closed"), 40, 20, 0, -40);
  picture(*d, d->layers["closed"], "handle", "door_handle.png", 8, 18, 28, 14);
  // The parts of the open door are placed relative to this shifted layer. With the fallbacks, the
  // open sign lies at -18 + 18 = 0 and 17.5 - 58 = -40.5 in the door, almost exactly where the
  // closed sign hangs.
  auto opened = d->layers["opened"];
  opened->x = num(hs, "door_opened_dx", -18);
  opened->y = num(hs, "door_opened_dy", 17.5);
  picture(*d, opened, "leaf", "door_opened.png", 30, 150, -26, -14);
  picture(*d, opened, "sign_open", utils::text_field(row, "sign_open"), 40, 20, 18, -58);
  auto area = std::make_shared<engine::display::Rect>(num(hs, "door_touch_w", 80), num(hs, "door_touch_h", 130));
  area->name = "touch_area";
  area->y = num(hs, "door_touch_dy", 15);
  // The rectangle is not drawn but still receives touches, so the touch surface has its own size
  // and stays the same whether the door is open or closed.
  area->is_visible = false;
  area->is_hit_testable = true;
  d->insert(area);
  d->items["touch_area"] = area;
  std::weak_ptr<engine::display::Node> w = d;
  // A touch does not open the door by itself; it hands the door to `touched`, which decides what
  // happens.
  on_began(area, [w, touched] {
    auto s = std::static_pointer_cast<Door>(w.lock());
    if (s && touched) touched(*s);
  });
  // Brings the layers in line with the closed state without a sound. It must come after the layers
  // have been added.
  d->open(false, true);
  return d;
}

// Plays the switch sound on every call, which is why new_light() sets the initial state directly
// instead of calling this.
void Light::turn_on(bool on) {
  is_on = on;
  items["glow"]->is_visible = on;
  rooms::play("light_on_off");
}

std::shared_ptr<Light> new_light(const Hall& hall) {
  auto l = std::make_shared<Light>();
  auto glow = picture(*l, nullptr, "glow", "lamp_add.png", 70, 56, 0, 12);
  glow->set_blend("add");
  glow->alpha = num(sec("light"), "glow_alpha", 0.75);
  auto lamp = picture(*l, nullptr, "lamp", "lamp.png", 30, 24);
  // The lights start lit, so that every touch changes glow, state, sound and action together.
  l->is_on = true;
  std::weak_ptr<engine::display::Node> w = l;
  // The callback is copied out of `hall`, so the listener does not depend on the caller's Hall
  // object still existing when the light is touched.
  auto send = hall.send;
  on_began(lamp, [w, send] {
    auto s = std::static_pointer_cast<Light>(w.lock());
    if (!s) return;
    // The state flips before the action is chosen, so the action names the new state: the first
    // touch on a lit lamp sends "turn_light_off".
    s->turn_on(!s->is_on);
    if (send) send(s->is_on ? "turn_light_on" : "turn_light_off");
  });
  return l;
}

// ---- the mandala corner ----

void Mandala::set_color(int region, const Json& id) {
  auto it = items.find("img_" + std::to_string(region));
  if (it == items.end()) return;
  if (auto r = std::dynamic_pointer_cast<engine::display::Rect>(it->second))
    mandala::fill_color(*r, id.is_number_integer() ? id.get<int>() : mandala::kWhite);
}

void Mandala::set_glitter(int region, const std::string& name) {
  auto it = items.find("glitter_" + std::to_string(region));
  if (it == items.end()) return;
  if (auto r = std::dynamic_pointer_cast<engine::display::Rect>(it->second)) mandala::fill_glitter(*r, name);
}

std::shared_ptr<Mandala> new_mandala(const Hall& hall) {
  auto m = std::make_shared<Mandala>();
  const Json& mc = sec("mandala_corner");
  for (const char* l : {"frame", "mandala", "lines", "interface"}) m->add_layer(l)->name = l;
  const auto fs = at(mc, "frame", 96, 96);
  picture(*m, m->layers["frame"], "frame", "mandala_frame.png", fs.first, fs.second);
  // `chosen` counts from 1, so both the definitions and the saved colours are read at chosen - 1.
  int chosen = 1;
  if (globals().session.contains("choosen_mandala") && globals().session["choosen_mandala"].is_number_integer())
    chosen = globals().session["choosen_mandala"].get<int>();
  // A chosen id the set does not name shows mandala 1.
  const auto& defs = mandala::definitions();
  if (chosen < 1 || static_cast<std::size_t>(chosen) > defs.size()) chosen = 1;
  const mandala::ColorState saved = mandala::read_colors();
  // With nothing saved for this mandala, `colors` stays an empty object of size 0. The size check
  // in the loop below then yields null for each region, and the object is never indexed by
  // position.
  if (static_cast<std::size_t>(chosen) <= saved.size()) {
    const mandala::Entry& e = saved[static_cast<std::size_t>(chosen - 1)];
    m->colors = e.colors;
    for (const auto& [region, name] : e.glitter) m->glitter[std::to_string(region)] = name;
  }
  double sx = 0, sy = 0;
  int n = 0;
  const std::vector<mandala::Object> none;
  for (const mandala::Object& o : defs.empty() ? none : defs[static_cast<std::size_t>(chosen - 1)].objects) {
    // The line drawing is counted too, so a region's number is its place in the object list. With
    // the lines in third place the regions are 1, 2 and 4, and saved colours are looked up by
    // these same numbers.
    ++n;
    if (o.is_lines()) {
      auto img = std::make_shared<Image>(std::string(mandala::kImages) + o.file, o.width, o.height);
      img->name = "lines";
      img->x = sx = o.x;
      img->y = sy = o.y;
      m->layers["lines"]->insert(img);
      m->items["lines"] = img;
      continue;
    }
    // Cuts the four-character extension, because the mask is named without it: "leaf.png" becomes
    // "leaf". A name of four characters or fewer is kept whole.
    const std::string mask = o.file.size() > 4 ? o.file.substr(0, o.file.size() - 4) : o.file;
    // Each region gets two rectangles of the same place, size and mask: one for the colour, then
    // one for the glitter.
    for (const char* kind : {"img_", "glitter_"}) {
      auto r = std::make_shared<engine::display::Rect>(o.width, o.height);
      r->name = kind + std::to_string(n);
      r->x = o.x;
      r->y = o.y;
      r->rotation = o.rotation;
      utils::set_thumb_mask(r.get(), std::string(mandala::kImages) + mask);
      m->layers["mandala"]->insert(r);
      m->items[r->name] = r;
    }
    const Json color = m->colors.size() >= static_cast<std::size_t>(n) ? m->colors[static_cast<std::size_t>(n - 1)] : Json();
    // The rectangles must already be in `items`, since set_color() and set_glitter() look them up
    // there and silently skip a region they can't find.
    m->set_color(n, color);
    const std::string key = std::to_string(n);
    m->set_glitter(n, m->glitter.contains(key) && m->glitter[key].is_string() ? m->glitter[key].get<std::string>() : "");
  }
  const double scale = num(mc, "scale", 0.343), lift = num(mc, "lift", 2.5);
  for (const char* l : {"mandala", "lines"}) {
    auto layer = m->layers[l];
    layer->x_scale = layer->y_scale = scale;
    // Shifts both layers so that the line drawing's own position lands at x 0, `lift` above y 0.
    // With the drawing at x 200 and scale 0.343, the layer moves to -68.6, which cancels 200 *
    // 0.343. This runs after the loop because `sx` and `sy` are known only once the lines have
    // been met.
    layer->x = -sx * scale;
    layer->y = -sy * scale - lift;
  }
  auto go = hall.go_to_minigame;
  // The mandala owns the button and the button owns its release callback, so a strong pointer here
  // would close a cycle.
  std::weak_ptr<Mandala> wm = m;
  auto button = image_button("button_mandala_off.png", "button_mandala_on.png", num(mc, "button_size", 40), [go, wm] {
    auto s = wm.lock();
    if (!s) return;
    sounds::buttonSound();
    if (go) go("spa_mandala", s->button);
  });
  button->name = "mandala_button";
  button->y = num(mc, "button_dy", 56);
  m->layers["interface"]->insert(button);
  m->button = button;
  m->items["button"] = button;
  return m;
}

std::shared_ptr<LibObject> new_mandala_desk(const Hall& hall) {
  auto d = std::make_shared<LibObject>();
  const Json& mc = sec("mandala_corner");
  auto back = d->add_layer("back");
  auto front = d->add_layer("front");
  // Half the height upwards puts the bottom edge of the centred picture at y 0: at height 56 it is
  // centred on -28. The props on the desk therefore have negative y values.
  picture(*d, back, "desk", "mandala_desk.png", idx(mc, "desk", 2, 130), idx(mc, "desk", 3, 56), 0, -idx(mc, "desk", 3, 56) / 2);
  auto send = hall.send;
  std::weak_ptr<LibObject> wd = d;
  // The brush cup: it jumps, and its three brushes rise and land together 500 ms after the touch.
  auto cup = std::make_shared<LibObject>();
  cup->name = "brushes";
  std::tie(cup->x, cup->y) = at(mc, "brushes", -40, -58);
  floor_shadow(*cup, nullptr, "shadow", 28, 8, 0, 14);
  picture(*cup, nullptr, "cup_back", "brush_cup_back.png", 22, 28);
  for (int i = 1; i <= 3; ++i)
    picture(*cup, nullptr, "brush_" + std::to_string(i), "brush_" + std::to_string(i) + ".png", 8, 38, -6.0 + (i - 1) * 6, -20);
  picture(*cup, nullptr, "cup_front", "brush_cup_front.png", 22, 20, 0, 4);
  front->insert(cup);
  d->items["brushes"] = cup;
  std::weak_ptr<engine::display::Node> wc = cup;
  on_began(cup, [wc, send] {
    auto c = std::static_pointer_cast<LibObject>(wc.lock());
    if (!c || busy(c)) return;
    c->props["is_busy"] = true;
    rooms::play("brush_glass_touch");
    if (send) send("touch_coloring_table");
    const Json& b = sec("brushes");
    const double up = num(b, "cup_up_ms", 150), down = num(b, "cup_down_ms", 350), rise = num(b, "cup_rise", 30);
    // The two cup halves move one by one rather than as a group, because the shadow lies in the
    // same group and has to stay on the floor.
    for (const char* part : {"cup_back", "cup_front"}) {
      auto n = c->items[part];
      const double r = rest_y(n);
      chain(*c, part, n, {{{{"y", r - rise}}, up, "outSine"}, {{{"y", r}}, down, "myOutBounceOnce"}});
    }
    chain(*c, "shadow", c->items["shadow"],
          {{{{"xScale", 0.6}, {"yScale", 0.6}, {"alpha", 0.15}}, up, "outSine"},
           {{{"xScale", 1}, {"yScale", 1}, {"alpha", 0.4}}, down, "myOutBounceOnce"}});
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string key = "brush_" + std::to_string(i + 1);
      auto n = c->items[key];
      const double r = rest_y(n);
      // Each brush has its own rise and timing from the data. Each also clears the busy flag when
      // it lands, so the first brush down makes the cup touchable again; with the fallbacks all
      // three land at 150 + 350 = 500 ms.
      chain(*c, key, n,
            {{{{"y", r - idx(b, "rises", i, 40)}}, idx(b, "up_ms", i, 150), "outSine"},
             {{{"y", r}}, idx(b, "down_ms", i, 350), "myOutBounceOnce"}},
            [wc] { set_busy(wc, false); });
    }
  });
  // The pencils turn about their own pivots through five angles in 600 ms.
  auto pencils = std::make_shared<LibObject>();
  pencils->name = "pencils";
  std::tie(pencils->x, pencils->y) = at(mc, "pencils", -6, -40);
  const Json& pt = sec("pencils");
  floor_shadow(*pencils, nullptr, "shadow", 40, 8, 0, 6);
  // The pencils are inserted in the order 1, 3, 2, while keys, files and data rows still go by
  // number, hence the i - 1.
  for (int i : {1, 3, 2}) {
    const Json& row = pt["rows"][static_cast<std::size_t>(i - 1)];
    auto p = picture(*pencils, nullptr, "pencil_" + std::to_string(i), "pencil_" + std::to_string(i) + ".png", 40, 8, 0, -2.0 - i);
    p->anchor_x = idx(row, "pivot", 0, 0.5);
    p->anchor_y = idx(row, "pivot", 1, 0.5);
    // Moving the anchor alone would shift the picture, so the position moves by the same distance:
    // a pivot x of 0.25 gives (0.25 - 0.5) * 40 = -10. The 40 and 8 are the picture's size and
    // must change with it.
    p->x += (p->anchor_x - 0.5) * 40;
    p->y += (p->anchor_y - 0.5) * 8;
  }
  front->insert(pencils);
  d->items["pencils"] = pencils;
  std::weak_ptr<engine::display::Node> wp = pencils;
  on_began(pencils, [wp, send] {
    auto c = std::static_pointer_cast<LibObject>(wp.lock());
    if (!c || busy(c)) return;
    c->props["is_busy"] = true;
    rooms::play("crayon_tuch");
    if (send) send("touch_coloring_table");
    const Json& t = sec("pencils");
    for (std::size_t i = 0; i < 3; ++i) {
      std::vector<Step> steps;
      // All pencils share the list "times" and differ only in their angles, so the three chains
      // take equally long and clear the flag together.
      for (std::size_t k = 0; k < 5; ++k) steps.push_back({{{"rotation", idx(t["rows"][i], "angles", k, 0)}}, idx(t, "times", k, 100), ""});
      chain(*c, "pencil_" + std::to_string(i + 1), c->items["pencil_" + std::to_string(i + 1)], steps, [wp] { set_busy(wp, false); });
    }
  });
  // The glass and the palette hop.
  for (const std::string key : {"glass", "palette"}) {
    const auto pos = at(mc, key.c_str(), 22, -48);
    const bool glass = key == "glass";
    auto sh = floor_shadow(*d, front, key + "_shadow", 22, 6, pos.first, pos.second + (glass ? 12 : 4));
    auto img = picture(*d, front, key, glass ? "mandala_glass.png" : "mandala_palette.png", glass ? 18 : 30, glass ? 24 : 12, pos.first,
                       pos.second);
    // The sound name travels with the picture, so one listener body serves both props.
    img->props["sound"] = glass ? "glass_water_touch" : "colour_palete_touch";
    std::weak_ptr<engine::display::Node> wi = img, ws = sh;
    on_began(img, [wd, wi, ws, send, key] {
      auto desk = wd.lock();
      auto i = wi.lock();
      // The flag sits on the picture, not on the desk, so the glass and the palette can hop at the
      // same time. Their slots differ as well, because the key is the slot name.
      if (!desk || !i || busy(i)) return;
      i->props["is_busy"] = true;
      rooms::play(i->props.value("sound", ""));
      if (send) send("touch_coloring_table");
      hop(*desk, key, i, ws.lock(), num(sec("hop"), "fall_ms", 300), [wi] { set_busy(wi, false); });
    });
  }
  // Takes the touches that reach the desk itself, without reacting to them.
  d->add_touch_listener([](const TouchEvent&) { return true; });
  return d;
}

// ---- the gong and the shelf ----

void Gong::shake() {
  const Json& g = sec("gong");
  const int steps = static_cast<int>(num(g, "steps", 14));
  std::vector<Step> plate_steps, shadow_steps;
  for (int k = 1; k <= steps; ++k) {
    const double ms = num(g, "first_ms", 600) - num(g, "step_less_ms", 15) * (k - 1);
    Json row = Json::object();
    if (k % 2 == 1)
      for (const Json& r : g.value("offsets", Json::array()))
        if (r.value("step", 0) == k) row = r;
    tw::Props pr;
    for (std::size_t c = 0; c < 4; ++c) {
      pr.push_back({"path.x" + std::to_string(c + 1), idx(row, "x", c, 0)});
      pr.push_back({"path.y" + std::to_string(c + 1), idx(row, "y", c, 0)});
    }
    plate_steps.push_back({pr, ms, ""});
    shadow_steps.push_back({{{"yScale", num(row, "shadow", 1)}}, ms, ""});
  }
  std::weak_ptr<Gong> w = std::static_pointer_cast<Gong>(shared_from_this());
  // The end of the swing also clears the flag, though the timer set in new_gong() normally does so
  // much sooner.
  chain(*this, "plate", items["plate"], plate_steps, [w] {
    if (auto s = w.lock()) s->is_busy = false;
  });
  chain(*this, "shadow", items["shadow"], shadow_steps);
}

std::shared_ptr<Gong> new_gong(const Hall& hall) {
  auto g = std::make_shared<Gong>();
  for (const char* l : {"back", "middle", "front"}) g->add_layer(l)->name = l;
  auto shadow = picture(*g, g->layers["back"], "shadow", "gong_shadow.png", 96, 16, 0, 0);
  shadow->set_blend("multiply");
  shadow->alpha = 0.4;
  picture(*g, g->layers["back"], "stand", "gong_stand.png", 86, 120, 0, -60);
  picture(*g, g->layers["middle"], "plate", "gong_plate.png", 62, 62, 0, -66);
  auto stick = picture(*g, g->layers["middle"], "stick", "gong_stick.png", 10, 56, 34, -104);
  // Anchored at its top end, the stick hangs from y -104 and turns about that point.
  stick->anchor_y = 0;
  picture(*g, g->layers["front"], "top", "gong-top.png", 96, 18, 0, -116);
  std::weak_ptr<Gong> w = g;
  auto send = hall.send;
  on_began(g, [w, send] {
    auto s = w.lock();
    if (!s || s->is_busy) return;
    const Json& gs = sec("gong");
    s->is_busy = true;
    s->shake();
    rooms::play("gong_hit");
    // A timer left from an earlier hit must not clear the flag that this hit has just set.
    s->cancel_timer("busy");
    // The strike uses the same slot as the slow return swing, so a new hit cuts off a return still
    // under way. With the fallbacks the gong accepts the next hit after 250 + 250 = 500 ms, while
    // plate and stick are still moving; that hit then restarts the plate's chain.
    chain(*s, "stick", s->items["stick"], {{{{"rotation", num(gs, "strike_angle", 30)}}, num(gs, "strike_ms", 250), "inSine"}}, [w] {
      auto s2 = w.lock();
      if (!s2) return;
      const Json& gs2 = sec("gong");
      s2->timers.set("busy", lib_object::timers().after(num(gs2, "busy_after_ms", 250), [w](const engine::TimerEvent&) {
        if (auto s3 = w.lock()) s3->is_busy = false;
      }));
      chain(*s2, "stick", s2->items["stick"], {{{{"rotation", 0}}, num(gs2, "back_ms", 3500), "outElastic"}});
    });
    if (send) send("reception_gong");
  });
  return g;
}

std::shared_ptr<LibObject> new_shelf(const Hall& hall) {
  auto shelf = std::make_shared<LibObject>();
  picture(*shelf, nullptr, "plank", "shelf.png", 120, 14, 0, 0);
  auto mortar = std::make_shared<LibObject>();
  mortar->name = "mortar";
  mortar->x = -34;
  mortar->y = -7;
  floor_shadow(*mortar, nullptr, "shadow", 30, 6, 0, 0);
  picture(*mortar, nullptr, "back", "mortar_back.png", 28, 20, 0, -10);
  auto pestle = picture(*mortar, nullptr, "stick", "mortar_stick.png", 6, 30, 2, -6);
  // The pestle turns about its lower end, which stays inside the mortar.
  pestle->anchor_y = 1;
  pestle->rotation = num(sec("mortar"), "rest", 17);
  picture(*mortar, nullptr, "front", "mortar_front.png", 28, 16, 0, -8);
  shelf->insert(mortar);
  shelf->items["mortar"] = mortar;
  std::weak_ptr<engine::display::Node> wm = mortar;
  on_began(mortar, [wm] {
    auto m = std::static_pointer_cast<LibObject>(wm.lock());
    if (!m || busy(m)) return;
    m->props["is_busy"] = true;
    rooms::play("mortar_pestle");
    const Json& t = sec("mortar");
    std::vector<Step> turn, skew;
    const double k = num(t, "skew", 0.5);
    for (std::size_t i = 0; i < 6; ++i) {
      turn.push_back({{{"rotation", idx(t, "angles", i, 0)}}, idx(t, "times", i, 400), "outSine"});
      // The skew changes sign with each step: +0.5 on steps 0, 2 and 4 and -0.5 on the others,
      // with path.x4 opposite to path.x1.
      const double s = i % 2 == 0 ? k : -k;
      skew.push_back({{{"path.x1", s}, {"path.x4", -s}}, idx(t, "times", i, 400), "continuousLoop"});
    }
    chain(*m, "turn", m->items["stick"], turn, [wm] { set_busy(wm, false); });
    // Turn and skew act on the same picture but on different properties, so they run side by side
    // in two slots. Both use the same "times" and stay in step; only the turn clears the busy
    // flag.
    chain(*m, "skew", m->items["stick"], skew);
  });
  // The incense sticks: no busy guard, every touch sends its action.
  auto sticks = std::make_shared<LibObject>();
  sticks->name = "sticks";
  sticks->x = 34;
  sticks->y = -7;
  floor_shadow(*sticks, nullptr, "shadow", 26, 6, 0, 0);
  picture(*sticks, nullptr, "back", "aroma_sticks_back.png", 22, 18, 0, -9);
  auto mid = picture(*sticks, nullptr, "middle", "aroma_sticks_middle.png", 4, 34, 0, -26);
  mid->rotation = 17;
  picture(*sticks, nullptr, "one_stick_shadow", "aroma_one_stick_shadow.png", 4, 30, -6, -24);
  picture(*sticks, nullptr, "one_stick", "aroma_one_stick.png", 4, 32, -5, -26);
  picture(*sticks, nullptr, "front", "aroma_sticks_front.png", 22, 12, 0, -6);
  shelf->insert(sticks);
  shelf->items["sticks"] = sticks;
  std::weak_ptr<engine::display::Node> ws = sticks;
  auto send = hall.send;
  on_began(sticks, [ws, send] {
    auto s = std::static_pointer_cast<LibObject>(ws.lock());
    if (!s) return;
    lp::Options o;
    o.x = 0;
    o.y = -44;
    // The particles are placed relative to the sticks' group, so y -44 is 44 above the shelf point
    // where the sticks stand.
    o.group = s;
    o.play = true;
    lp::spa_reception_aroma(o);
    if (send) send("reception_incense_sticks");
    sounds::play_full_sound(s, "smell_sticks");
  });
  // Ends the aroma effect when the sticks are destroyed. The callback captures nothing, so it does
  // not depend on the sticks still being reachable.
  sticks->on_destroy = [] {
    lp::Options o;
    o.destroy = true;
    lp::spa_reception_aroma(o);
  };
  return shelf;
}

}  // namespace game::spa
