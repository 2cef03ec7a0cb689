/*
 * Runs a radio with its meters and speakers. A tap asks the sound code for the next station, and
 * set_play_radio() turns the answer into play(true) or play(false) when the state changes;
 * Hifi::play() passes it to the meters and then to play_callback. Meters and speakers move in
 * endless chains: the end of one tween starts the next through bounce(), under a fixed transition
 * key, so cancelling that key ends the chain.
 */
#include "game/rooms/home_livingroom_hifi.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/sound/sounds.hpp"

namespace game::home_lib_inventory {

namespace {
double rnd() { return rt().random()(); }
double num(const Json& t, const char* k, double f) { return utils::number_field(t, k, f); }
}  // namespace

// ---- meter ----

void RadioMeter::play(bool on, bool instant) {
  cancel_transition("on");
  cancel_transition("off");
  const double t = num(fields, on ? "turn_on_time" : "turn_off_time", 500);
  for (const char* name : {"on", "off"}) {
    auto it = layers.find(name);
    if (it == layers.end()) continue;
    // The layer named after the new state goes to 1 and the other to 0: with on false, "on" gets 0
    // and "off" gets 1.
    const double target = (std::string(name) == "on") == on ? 1 : 0;
    if (instant)
      it->second->alpha = target;
    else
      transitions.set(name, lib_object::tweens().to(it->second, {{"alpha", target}}, engine::tween::Params(t, "outSine")));
  }
  playing = on;
  // instant is dropped when turning on, because an instant bounce of a digital bar blanks the bars
  // and starts no chain.
  bounce(on, on ? false : instant);
}

// Plays one beat and, while active, arranges the next. Each beat first cancels its own key, so a
// second call restarts the chain instead of running two side by side. If the item it moves is
// missing, the chain ends there.
void RadioMeter::bounce(bool active, bool instant) {
  auto& tw = lib_object::tweens();
  auto item = [this](const std::string& key) { return items.count(key) ? items[key] : nullptr; };
  if (meter_kind == "light_bulb") {
    auto bulb = item(utils::text_field(fields, "bulb_name", "bulb"));
    if (!bulb) return;
    cancel_transition("bulb");
    if (!active) {
      if (instant)
        bulb->alpha = 0;
      else
        transitions.set("bulb", tw.to(bulb, {{"alpha", 0}}, engine::tween::Params(500, "outSine")));
      return;
    }
    engine::tween::Params up(200, "inSine");
    std::weak_ptr<Node> wb = bulb;
    up.on_complete = guard([this, wb] {
      auto b = wb.lock();
      if (!b) return;
      engine::tween::Params down(300, "outSine");
      down.on_complete = guard([this] { bounce(true); });
      transitions.set("bulb", lib_object::tweens().to(b, {{"alpha", 0.25}}, down));
    });
    // A draw of 0 to 30 gives a peak of 0.5 to 0.8. One beat lasts 200 + 300 = 500 ms.
    const double peak = 0.5 + double(rt().random()(0, 30)) / 100;
    transitions.set("bulb", tw.to(bulb, {{"alpha", peak}}, up));
  } else if (meter_kind == "digital_bar") {
    const int n = int(num(fields, "bar_cnt", 0));
    const std::string prefix = utils::text_field(fields, "bar_name");
    if (n <= 0 || prefix.empty()) return;
    // With 5 bars, (5 + 1) / 2 = 3, so the level is 3, 4 or 5 and at least half the bars light up.
    level = active ? int(rt().random()((n + 1) / 2, n)) : 0;
    for (int i = 1; i <= n; ++i) {
      const std::string key = "bar_" + std::to_string(i);
      cancel_transition(key);
      auto bar = item(prefix + std::to_string(i));
      if (!bar) continue;
      if (active) {
        bar->is_visible = i <= level;
        bar->alpha = 1;
      }
      if (instant) {
        bar->alpha = 0;
        continue;
      }
      engine::tween::Params fade(100, "outSine");
      // The top bar goes first. With 5 bars, bar 5 starts at 0 ms and bar 1 at 200 ms, so the beat
      // ends at 300 ms.
      fade.delay = (n - i) * 50.0;
      // Bar 1 fades last, so its end starts the next beat. Bars above the level are hidden but
      // tweened all the same; the chain needs bar 1 to exist.
      if (i == 1 && active) fade.on_complete = guard([this] { bounce(true); });
      transitions.set(key, tw.to(bar, {{"alpha", 0}}, fade));
    }
  } else if (meter_kind == "analog") {
    auto pointer = item(utils::text_field(fields, "pointer_name", "pointer"));
    if (!pointer) return;
    cancel_transition("pointer");
    const double rest = num(fields, "min_rotation", 0), top = num(fields, "max_rotation", 0);
    if (!active) {
      if (instant)
        pointer->rotation = rest;
      else
        transitions.set("pointer", tw.to(pointer, {{"rotation", rest}}, engine::tween::Params(500, "outSine")));
      return;
    }
    // The lower bound is half the rest angle: with a rest of -40 and a top of 30, the pointer
    // swings to a whole angle between -20 and 30.
    const double angle = double(rt().random()((long long)std::ceil(rest / 2), (long long)std::floor(top)));
    engine::tween::Params swing(200, "inSine");
    std::weak_ptr<Node> wp = pointer;
    swing.on_complete = guard([this, wp, rest] {
      auto p = wp.lock();
      if (!p) return;
      engine::tween::Params back(300, "outSine");
      back.on_complete = guard([this] { bounce(true); });
      transitions.set("pointer", lib_object::tweens().to(p, {{"rotation", rest}}, back));
    });
    transitions.set("pointer", tw.to(pointer, {{"rotation", angle}}, swing));
  }
}

RadioMeterPtr new_radio_meter(Json params, engine::display::Group* group) {
  // The preloader builds the meter's images and reads its "_control" entry.
  auto pre = new_preloader(params);
  auto m = std::make_shared<RadioMeter>(params);
  // Move what the preloader made into the meter object.
  m->fields = pre->fields;
  for (auto& [name, layer] : pre->layers) {
    layer->remove_self();
    m->insert(layer);
    m->layers[name] = layer;
  }
  for (auto& [k, v] : pre->items) m->items[k] = v;
  for (auto& [k, v] : pre->groups) m->groups[k] = v;
  pre->layers.clear();
  pre->items.clear();
  pre->groups.clear();
  m->meter_kind = utils::text_field(m->fields, "kind");
  m->x = num(params, "x", 0);
  m->y = num(params, "y", 0);
  if (group) group->insert(m);
  // Puts the meter at rest without a fade. It comes last because it reads the fields, layers,
  // items and kind filled in above.
  m->play(false, true);
  return m;
}

// ---- hifi ----

Hifi::Hifi(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) { def_name = "livingroom_hifi"; }

void Hifi::create() {
  for (const char* l : {"back", "front"}) add_layer(l)->name = l;
  resolve_def();
  set(id);
  place_and_insert();
  if (callback) listen_own_touches();
}

// Null when the variant has no meter of that number, so play() can try 1 to 3 every time.
RadioMeterPtr Hifi::meter(int n) const {
  auto it = items.find("meter_" + std::to_string(n));
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<RadioMeter>(it->second);
}

void Hifi::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  for (const char* key : {"image", "image_front", "meter_1", "meter_2", "meter_3"}) destroy_item(key);
  const Json& row = row_for(*wanted);
  for (const char* key : {"image", "image_front"})
    if (row.contains(key) && row[key].is_object())
      if (auto made = lib_object::add_image(row[key], layers["front"].get()); made.object) {
        made.object->name = key;
        items[key] = made.object;
      }
  const Json meters = row.value("meters", Json::array());
  const Json& kinds = def_list("livingroom_hifi_meters");
  int n = 0;
  for (const auto& m : meters) {
    // Numbers follow the place in the list, so a skipped entry leaves a gap: null followed by an
    // object gives meter_2 and no meter_1. Entries after the third are ignored.
    if (++n > 3) break;
    if (!m.is_object()) continue;
    const Json& kind = variant_row(kinds, int(num(m, "id", 1)));
    // A kind is either the image list itself or an object holding it under "images"; anything else
    // gives an empty list.
    Json data = kind.is_array() ? kind : (kind.is_object() ? kind.value("images", Json::array()) : Json::array());
    const std::string layer = utils::text_field(m, "layer");
    engine::display::Group* parent = layers.count(layer) ? layers[layer].get() : this;
    auto meter = new_radio_meter(Json{{"data", data}, {"x", num(m, "x", 0)}, {"y", num(m, "y", 0)}}, parent);
    meter->name = "meter_" + std::to_string(n);
    items[meter->name] = meter;
  }
  id = *wanted;
  enabled = true;
}

void Hifi::play(bool on, bool instant) {
  for (int i = 1; i <= 3; ++i)
    if (auto m = meter(i)) m->play(on, instant);
  is_playing = on;
  if (play_callback) play_callback();
}

// Going from one station to another changes nothing here: the meters keep dancing and
// play_callback is not run.
void Hifi::set_play_radio(const std::optional<std::string>& station) {
  if (!station) {
    if (is_playing) play(false);
  } else if (!is_playing) {
    play(true);
  }
}

bool Hifi::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase != engine::TouchPhase::began) return true;
  // Runs before the callback, which therefore finds is_playing up to date.
  set_play_radio(sounds::setNextRadioStation());
  if (callback) callback();
  send_nosing(items.count("image") ? items["image"] : nullptr, std::static_pointer_cast<Prop>(shared_from_this()), 0, 0);
  return true;
}

HifiPtr new_livingroom_hifi(Json params, engine::display::Group* group, std::function<void()> callback,
                            std::function<void()> play_callback, std::function<void(int)> edit_callback) {
  auto h = std::make_shared<Hifi>(std::move(params), group);
  h->callback = std::move(callback);
  h->play_callback = std::move(play_callback);
  h->edit_callback = std::move(edit_callback);
  // The callbacks must be in place by now, because create() adds the touch listener only if
  // callback is filled.
  h->create();
  auto* raw = h.get();
  h->on_destroy = [raw] {
    (void)raw;
    if (auto* s = sounds::state(); s && !s->music) sounds::radioSoundEffect(std::nullopt, false);
  };
  return h;
}

// ---- speaker ----

Speaker::Speaker(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  def_name = "livingroom_speaker";
}

void Speaker::create() {
  auto back = add_layer("back");
  back->name = "back";
  if (kind == "right") back->x_scale = -1;
  // Emitters are looked up by name in one global kit, so a speaker without a kind draws a random
  // number to make sharing one unlikely.
  emitter_name = kind.empty() ? std::to_string(rt().random()(1, 100000)) : kind;
  resolve_def();
  set(id);
  place_and_insert();
}

void Speaker::set(std::optional<int> wanted) {
  if (!wanted) return;
  // Ends the pumping and the notes before the membrane is destroyed. The speaker then stays still
  // until play(true) is called again.
  play(false);
  for (const char* key : {"image", "membrane"}) destroy_item(key);
  const Json& row = row_for(*wanted);
  for (const char* key : {"image", "membrane"})
    if (row.contains(key) && row[key].is_object())
      if (auto made = lib_object::add_image(row[key], layers["back"].get()); made.object) {
        made.object->name = key;
        items[key] = made.object;
      }
  id = *wanted;
}

// Grows for 150 ms to between 1.05 and 1.10, then shrinks for 300 ms to between 0.95 and 1, with a
// fresh draw for each axis. It does not settle by itself; play(false) brings the scale back to 1.
void Speaker::bounce() {
  auto membrane = items.count("membrane") ? items["membrane"] : nullptr;
  if (!membrane) return;
  cancel_transition("membrane");
  engine::tween::Params grow(150, "outSine");
  std::weak_ptr<Node> wm = membrane;
  grow.on_complete = guard([this, wm] {
    auto m = wm.lock();
    if (!m) return;
    engine::tween::Params shrink(300, "inSine");
    shrink.on_complete = guard([this] { bounce(); });
    transitions.set("membrane", lib_object::tweens().to(m, {{"xScale", 1 - rnd() * 0.05}, {"yScale", 1 - rnd() * 0.05}}, shrink));
  });
  transitions.set("membrane",
                  lib_object::tweens().to(membrane, {{"xScale", 1.05 + rnd() * 0.05}, {"yScale", 1.05 + rnd() * 0.05}}, grow));
}

void Speaker::play(bool on) {
  if (on && !is_playing) {
    bounce();
  } else if (!on && is_playing) {
    cancel_transition("membrane");
    if (items.count("membrane"))
      transitions.set("membrane", lib_object::tweens().to(items["membrane"], {{"xScale", 1}, {"yScale", 1}},
                                                           engine::tween::Params(100)));
  }
  // Called even when the state has not changed, so a repeated play(true) also moves the emitter to
  // the speaker's present place.
  emit_notes(on);
  is_playing = on;
}

void Speaker::emit_notes(bool on) {
  auto& kit = engine::particles::Kit::global(rt());
  // init_notes_particles gets the bare name, so the emitter it makes must carry this full name;
  // otherwise the second check below gives up and no notes appear.
  const std::string emitter = "NotesEmmiter_" + emitter_name;
  if (!on) {
    if (kit.has_emitter(emitter) && kit.is_running(emitter)) kit.stop(emitter);
    return;
  }
  if (!kit.has_emitter(emitter)) init_notes_particles(Json{{"name", emitter_name}, {"orientation", 60 * mirror()}});
  if (!kit.has_emitter(emitter)) return;
  if (auto* parent = this->parent()) kit.set_group(emitter, std::static_pointer_cast<engine::display::Group>(parent->shared_from_this()));
  const auto b = content_bounds();
  // The notes start 0.85 of the speaker's width from x: for a width of 40, at x + 34, or x - 34
  // for the right speaker. x and y are measured in the parent, which is why the emitter was put
  // into that group first.
  kit.set_position(emitter, x + 0.85 * (b.x_max - b.x_min) * mirror(), y);
  if (!kit.is_running(emitter)) kit.start(emitter);
}

SpeakerPtr new_livingroom_speaker(Json params, engine::display::Group* group) {
  auto s = std::make_shared<Speaker>(std::move(params), group);
  s->create();
  auto* raw = s.get();
  // The emitter lives in the global kit, not in the speaker, so it is removed here by name.
  s->on_destroy = [raw] { init_notes_particles(Json{{"name", raw->emitter_name}, {"destroy", true}}); };
  return s;
}

}  // namespace game::home_lib_inventory
