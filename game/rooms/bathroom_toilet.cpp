// The toilet: its lid, the flusher that lights while it flushes, the smell over the bowl and
// the brush that scrubs the bowl while the lid is open.
#include <cmath>

#include "engine/display/stage.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/home_bathroom_internal.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/effects/lib_particles.hpp"
#include "engine/particles/kit.hpp"

namespace game::home_lib_inventory {

using namespace bathroom_detail;
using engine::TouchPhase;
using engine::display::Node;

namespace {
// The toilet keeps no handle to its emitter and finds it in the shared particle kit by this name
// each time.
constexpr const char* kSmellEmitter = "BTH_E_SMELL";
// The channel the scrubbing plays on.
constexpr int kScrubChannel = 31;
}  // namespace

// Turns a saved or configured id into a usable variant number. A missing id gives 1 silently; a
// wrong one such as 0, 1.5 or "x" gives 1 with a log line.
int bathroom_variant(const Json& value, const std::string& what) {
  if (value.is_null()) return 1;
  if (value.is_number()) {
    const double v = value.get<double>();
    // A whole number stored as a double, such as 2.0, is accepted as 2. The upper bound keeps the
    // cast within the range of int.
    if (v >= 1 && std::floor(v) == v && v < 1e6) return static_cast<int>(v);
  }
  log("ERROR - " + what + " has variant " + value.dump() + ", not a whole number from 1: showing variant 1");
  return 1;
}

// The id goes in and out: asking for a variant the list lacks rewrites it to 1, so the caller
// records what is really shown. The result may still not be an object if the list has no variant
// 1, so callers check it.
Json bathroom_row(const std::string& def_name, int& id) {
  const Json& list = def_list(def_name);
  const Json& row = variant_row(list, id);
  if (row.is_object()) return row;
  log("ERROR - " + def_name + " has no variant " + std::to_string(id) + ": showing variant 1");
  id = 1;
  return variant_row(list, 1);
}

// Stores the parameters and the id but builds no pictures, because shared_from_this works only
// once a shared pointer owns the object; create does the rest.
Toilet::Toilet(Json p, ToiletCallbacks callbacks) : cb(std::move(callbacks)) {
  params = p.is_object() ? std::move(p) : Json::object();
  id = bathroom_variant(params.value("id", Json()), "the toilet");
}

// Gives null for a picture the current variant does not have, so each use tests the result.
NodePtr Toilet::item(const std::string& key) const { return find_item(items, key); }

// The layers have to exist before set runs, since set looks them up by name to place the pictures.
void Toilet::create(engine::display::Group* group) {
  for (const char* l : {"back", "brush", "front", "smell", "front_1", "character"}) add_layer(l)->name = l;
  layers["brush"]->name = "brush_layer";  // "brush" on screen is the room's fur brush
  set(id);
  x = utils::number_field(params, "x", 0);
  y = utils::number_field(params, "y", 0);
  if (group) group->insert(shared_from_this());
  // Dropping an earlier listener first keeps a second create from shaking the toilet twice for one
  // event.
  if (shake_listener_) rt().bus().remove(shake_listener_);
  // The bus holds a weak pointer, so a registered listener does not keep the toilet alive.
  std::weak_ptr<Node> w = weak_from_this();
  shake_listener_ = rt().bus().add("wc_shake", [w](Json&) {
    if (auto s = std::static_pointer_cast<Toilet>(w.lock()); s && !s->destroyed()) s->shake(true);
  });
}

// Changes the variant by destroying the pictures and building them again from the row. Touches are
// refused through enabled until the new pictures and the lid state are in place.
void Toilet::set(int wanted) {
  enabled = false;
  // These keys must match the table of fields below; a picture added to just one of the two lists
  // would be left behind on a variant change or not be shown.
  for (const char* key : {"shadow", "flusher_frame", "flusher_shadow", "flusher_off", "flusher_on", "cover", "shadow_brush",
                          "toilet", "lights_closed", "brush_cup", "brush", "toilet_front", "cover_closed"})
    destroy_item(key);
  const Json row = bathroom_row(def_name, wanted);
  id = wanted;
  struct Field {
    const char* key;
    const char* layer;
  };
  static const Field fields[] = {{"shadow", "back"},        {"flusher_frame", "back"}, {"flusher_shadow", "back"},
                                 {"flusher_off", "back"},   {"flusher_on", "back"},    {"cover", "back"},
                                 {"shadow_brush", "back"},  {"toilet", "front"},       {"lights_closed", "front"},
                                 {"brush_cup", "front"},    {"brush", "brush"},        {"toilet_front", "front_1"},
                                 {"cover_closed", "front_1"}};
  for (const auto& f : fields) {
    // Variants may leave pictures out, so an absent or malformed field is skipped and its item
    // stays missing.
    if (!row.is_object() || !row.contains(f.key) || !row[f.key].is_object()) continue;
    auto made = lib_object::add_image(row[f.key], layers[f.layer].get());
    if (!made.object) continue;
    // The brush's picture is "toilet_brush" on screen: "brush" is the room's fur brush.
    made.object->name = std::string(f.key) == "brush" ? "toilet_brush" : f.key;
    items[f.key] = made.object;
  }
  // The lit flusher starts invisible over the unlit one; flush shows it and fades it out.
  if (auto on = item("flusher_on")) on->alpha = 0;
  if (auto brush = item("brush")) {
    // The place from the row is the brush's home, which park flies back to.
    x0 = brush->x;
    y0 = brush->y;
    brush_inserted = false;
    // The toilet owns the brush and the brush owns this listener, so a strong pointer here would
    // be a cycle that keeps both alive.
    std::weak_ptr<Node> w = weak_from_this();
    brush->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Toilet>(w.lock());
      return s && !s->destroyed() && s->brush_touch(e);
    });
  }
  if (auto off = item("flusher_off")) {
    std::weak_ptr<Node> w = weak_from_this();
    off->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Toilet>(w.lock());
      return s && !s->destroyed() && s->touch(e);
    });
  }
  // Bowl and open lid share one callback, and without it the touch is reported as not taken.
  for (const char* key : {"toilet", "cover"}) {
    auto part = item(key);
    if (!part) continue;
    std::weak_ptr<Node> w = weak_from_this();
    part->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Toilet>(w.lock());
      return s && !s->destroyed() && s->cb.toilet_callback && s->cb.toilet_callback(e);
    });
  }
  // The closed lid lets touches through to the bowl.
  if (auto closed = item("cover_closed")) closed->is_hit_testable = false;
  // The new pictures know nothing of the lid, so its current state is applied again, without
  // sound.
  open(is_opened, true);
  enabled = true;
}

// Opening shows cover and hides cover_closed and lights_closed; closing does the reverse. A silent
// call stops after the pictures and the flag, and a close with sound still sends no nosing.
void Toilet::open(bool on, bool silent) {
  if (auto cover = item("cover")) cover->is_visible = on;
  if (auto closed = item("cover_closed")) closed->is_visible = !on;
  if (auto lights = item("lights_closed")) lights->is_visible = !on;
  is_opened = on;
  if (silent) return;
  rooms::play("toilet_cover");
  if (on) send_nosing(std::static_pointer_cast<Node>(shared_from_this()), nullptr, 0, -40);
}

// Starts a flush of 1300 ms. It does not check for one already under way; touch does that. The
// flag is cleared before done runs, so done may start the next flush.
void Toilet::flush(std::function<void()> done) {
  is_flushing = true;
  rooms::play("toilet_flush");
  auto self = std::static_pointer_cast<Toilet>(shared_from_this());
  // The end of the flush hangs on the flusher light's fade: 300 ms fully lit, then 1000 ms down to
  // 0.
  if (auto on = item("flusher_on")) {
    cancel_transition("flusher_on");
    on->alpha = 1;
    transitions.set("flusher_on", move(on, {{"alpha", 0}}, 1000, "", guard([this, done] {
                                         is_flushing = false;
                                         if (done) done();
                                       }),
                                       300));
  } else {
    // Without a light there is no fade to wait for, so a timer of the same 300 + 1000 ms ends the
    // flush.
    cancel_timer("flush");
    timers.set("flush", lib_object::timers().after(1300, guard([this, done](const engine::TimerEvent&) {
                                                     is_flushing = false;
                                                     if (done) done();
                                                   })));
  }
  // The shadow runs opposite to the light on the same timing, gone at the press and back when the
  // flush ends.
  if (auto shadow = item("flusher_shadow")) {
    cancel_transition("flusher_shadow");
    shadow->alpha = 0;
    transitions.set("flusher_shadow", move(shadow, {{"alpha", 1}}, 1000, "", nullptr, 300));
  }
}

// Handles the flusher. The flush starts before the press callback, so that callback already sees
// is_flushing set; phases other than began are taken without effect.
bool Toilet::touch(const engine::TouchEvent& e) {
  if (!enabled || is_flushing) return false;
  if (e.phase == TouchPhase::began) {
    flush(cb.flushed_callback);
    if (cb.callback) cb.callback();
  }
  return true;
}

void Toilet::smell(bool on, bool immediate) {
  // is_smelling is empty before the first call, so that call gets through with either value.
  // Repeating the current state does nothing, even with immediate set.
  if (is_smelling && *is_smelling == on) return;
  auto& kit = lib_particles::particles();
  if (!kit.has_emitter(kSmellEmitter)) {
    init_smell_particles();
    // Asked again because the creation may not have produced an emitter, and there would be
    // nothing to place.
    if (kit.has_emitter(kSmellEmitter)) {
      kit.set_group(kSmellEmitter, layers["smell"]);
      kit.set_position(kSmellEmitter, 0, -55);
    }
  }
  if (on) {
    if (!kit.is_running(kSmellEmitter)) kit.start(kSmellEmitter);
  } else {
    if (kit.is_running(kSmellEmitter)) kit.stop(kSmellEmitter);
    if (immediate) kit.clear(kSmellEmitter);
  }
  is_smelling = on;
}

// Drags the brush and decides when it is in the bowl. Heights are negative upwards with the rim at
// -h. For h = 100 the brush enters on a downward move from above -80 to -100 or lower, goes no
// deeper than -60, and leaves on an upward move past -85.
bool Toilet::brush_touch(const engine::TouchEvent& e) {
  auto brush = item("brush");
  if (!brush) return false;
  // While the brush flies home a new grab would fight the running transition, so it is refused, as
  // it is with a pet on the seat.
  if (!enabled || is_parking || seated()) return false;
  const double h = item("toilet") ? item("toilet")->height() : 0;
  const double w = item("toilet") ? item("toilet")->width() : 0;
  double lx = 0, ly = 0;
  content_to_local(e.x, e.y, lx, ly);
  if (e.phase == TouchPhase::began) {
    brush->set_focus(e.id);
    held_ = true;
    rooms::play("wc_brush_touch");
    // The offset between finger and brush is kept for the whole drag, so the brush does not jump
    // to the finger. Grabbed 5 to its left, it stays 5 to the right.
    dx_ = brush->x - lx;
    dy_ = brush->y - ly;
    prev_x_ = brush->x;
    prev_y_ = brush->y;
    layers["front_1"]->insert(brush);
    if (cb.brush_began_callback) cb.brush_began_callback(brush);
    return true;
  }
  // Without an accepted press there is no offset to drag by, so the event is swallowed.
  if (!held_) return true;
  if (e.phase == TouchPhase::moved) {
    double nx = lx + dx_, ny = ly + dy_;
    if (is_opened) {
      if (brush_inserted) {
        static const char* scrub[] = {"wc_brush_1", "wc_brush_2", "wc_brush_3", "wc_brush_4"};
        rooms::play_on(scrub[rt().random()(0, 3)], kScrubChannel, 1);
        // Depth is limited before the exit test below, so that test compares the height the brush
        // will really have.
        ny = std::min(ny, -h + 40);
        if (ny < prev_y_ && ny < -h + 15) {
          layers["front_1"]->insert(brush);
          brush_inserted = false;
          // Only the scrubbing channel stops; the pet's voice on the next channel goes on.
          rooms::stop_channel(kScrubChannel);
        } else {
          // Keeps the brush 23.5 from either side of the bowl: a width of 120 allows -36.5 to
          // 36.5. The bowl must be at least 47 wide, because std::clamp needs its low bound not
          // above its high one.
          nx = std::clamp(nx, -w / 2 + 23.5, w / 2 - 23.5);
        }
      } else if (prev_y_ < -h + 20 && ny > prev_y_ && ny >= -h && nx > -w / 2 && nx < w / 2) {
        // Index 0 places the brush beneath toilet_front in the same layer, so the bowl's front
        // hides its lower part.
        layers["front_1"]->insert(0, brush);
        brush_inserted = true;
      }
    }
    brush->x = nx;
    brush->y = ny;
    if (auto& check = globals().utils.check_object_position) check(brush.get(), Json::object());
    // Read back from the brush after the position check, so if that check moved it, the next move
    // compares with where it really is.
    prev_x_ = brush->x;
    prev_y_ = brush->y;
    if (cb.brush_moved_callback) cb.brush_moved_callback(brush);
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    brush->release_focus(e.id);
    held_ = false;
    // Parking starts before the callback, which therefore finds is_parking already set.
    park();
    if (cb.brush_ended_callback) cb.brush_ended_callback(brush);
  }
  return true;
}

// Sends the brush home in steps, each started by the end of the one before. From the bowl it rises
// for 100 ms, then flies 250 and drops 50; from outside the rise is left out. is_parking holds off
// new grabs until the drop ends.
void Toilet::park() {
  auto brush = item("brush");
  if (!brush) return;
  is_parking = true;
  const double h = item("toilet") ? item("toilet")->height() : 0;
  // Each step looks the brush up again, since a variant change in between replaces the picture.
  auto fly = guard([this] {
    auto b = item("brush");
    if (!b) return;
    transitions.set("brush", move(b, {{"x", x0}, {"y", y0 - 20}}, 250, "inSine", guard([this] {
                                    auto b2 = item("brush");
                                    if (!b2) return;
                                    // The flight ends 20 above home, and there the brush goes back
                                    // into its own layer for the final drop.
                                    layers["brush"]->insert(b2);
                                    rooms::play("wc_brush_touch");
                                    transitions.set("brush", move(b2, {{"x", x0}, {"y", y0}}, 50, "outSine",
                                                                  guard([this] { is_parking = false; })));
                                  })));
  });
  cancel_transition("brush");
  if (brush_inserted) {
    // The brush first clears the rim by 5, still beneath toilet_front, and is put on top only
    // then, so it does not appear to pass through the bowl.
    transitions.set("brush", move(brush, {{"y", -h - 5}}, 100, "outSine", guard([this, fly] {
                                    brush_inserted = false;
                                    if (auto b = item("brush")) layers["front_1"]->insert(b);
                                    fly();
                                  })));
  } else {
    fly();
  }
}

// Squashes the bowl and bounces a seated pet with it. Turning it off resets the bowl and forgets
// the pet.
void Toilet::shake(bool on) {
  cancel_transition("shake");
  // A cancelled transition may leave the bowl half squashed, so its scale is put back before
  // anything else.
  if (auto bowl = item("toilet")) bowl->x_scale = bowl->y_scale = 1;
  auto pet = seated();
  if (pet) lib_object::tweens().cancel_slot(pet.get(), "wc_shake");
  if (!on) {
    is_shaking = false;
    char_ref.reset();
    return;
  }
  if (is_shaking) return;
  double t1 = 500, t2 = 300;
  const double h = item("toilet") ? item("toilet")->height() : 0;
  is_shaking = true;
  if (pet) {
    const double base = pet->y;
    double target = base + 0.05 * h;
    // One time in two the pet hops up 20 in 250 ms; otherwise it sinks by a twentieth of the
    // bowl's height in 500, 10 for a bowl of 200. The bowl uses the same t1, so both turn back
    // together.
    if (rt().random()(1, 2) == 1) {
      t1 = 250;
      target = base - 20;
    }
    std::weak_ptr<Node> wp = pet;
    auto id = move(pet, {{"y", target}}, t1, "outSine", guard([this, wp, base, t2] {
                     auto p = wp.lock();
                     // The pet may be gone or replaced by the time the first half ends, and then
                     // it must not be moved back to the old height.
                     if (!p || seated() != p) {
                       char_ref.reset();
                       return;
                     }
                     auto back = move(p, {{"y", base}}, t2, "outBounce", guard([this] { char_ref.reset(); }));
                     lib_object::tweens().set_slot(p.get(), "wc_shake", back);
                   }));
    // The pet belongs to someone else, so its tween is stored in a slot on the pet, where the next
    // shake can find and cancel it.
    lib_object::tweens().set_slot(pet.get(), "wc_shake", id);
  }
  if (auto bowl = item("toilet")) {
    // 5% wider and 5% lower, then back over 300 ms, which makes 800 or 550 ms in all before
    // is_shaking clears.
    transitions.set("shake", move(bowl, {{"xScale", 1.05}, {"yScale", 0.95}}, t1, "outSine", guard([this, t2] {
                                    if (auto b = item("toilet"))
                                      transitions.set("shake", move(b, {{"xScale", 1}, {"yScale", 1}}, t2, "outBounce",
                                                                    guard([this] { is_shaking = false; })));
                                  })));
  } else {
    is_shaking = false;
  }
}

void Toilet::destroy() {
  if (shake_listener_) rt().bus().remove(shake_listener_);
  // Zero marks the listener as removed, so a second destroy does not remove it again.
  shake_listener_ = 0;
  // The smell emitter sits in the shared kit and would outlive the toilet's layers if it were not
  // taken out here.
  init_smell_particles(Json{{"destroy", true}});
  LibObject::destroy();
}

// create needs the shared pointer that make_shared has just made, so toilets are built through
// here and not by the constructor alone.
ToiletPtr new_bathroom_toilet(Json params, engine::display::Group* group, ToiletCallbacks callbacks) {
  auto t = std::make_shared<Toilet>(std::move(params), std::move(callbacks));
  t->create(group);
  return t;
}

}  // namespace game::home_lib_inventory
