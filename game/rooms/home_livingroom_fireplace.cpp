/*
 * Builds a hearth from layered images and runs its fire, glow, sound and decorations. create()
 * makes the lasting parts and set() swaps those that belong to a variant, so a change of variant
 * leaves a burning fire burning. A tap goes from the invisible switch through touch() to
 * set_fire(), which drives sound, flame and glow, and then the callback reports it. setting_fire
 * covers the flame's tween and turns away calls made meanwhile. Objects have to be held by a
 * shared pointer before create() runs, since the listeners take weak pointers to them.
 */
#include "game/rooms/home_livingroom_fireplace.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/painting.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/sound/sounds.hpp"

namespace game::home_lib_inventory {

namespace {
const std::string kFolder = std::string(kHomeImages) + "livingroom/";

// Missing channels count as 1, so {"r": 0.5} gives (0.5, 1, 1), and anything but an object gives
// white. Alpha is fixed at 1.
engine::display::Color colour_of(const Json& t) {
  if (!t.is_object()) return {1, 1, 1, 1};
  return {float(utils::number_field(t, "r", 1)), float(utils::number_field(t, "g", 1)), float(utils::number_field(t, "b", 1)), 1};
}
}  // namespace

Fireplace::Fireplace(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  def_name = "livingroom_fireplace";
}

// Order matters here: set() writes to the glow, the firewood and the layers without checking for
// them, so they must exist before it runs. With an empty id set() returns at once.
void Fireplace::create() {
  for (const char* l : {"back", "middle", "front", "decor", "interface"}) add_layer(l)->name = l;
  auto& middle = *layers["middle"];
  auto glow = lib_object::add_image(Json{{"image", kFolder + "fireplace/living_fireplace_1_fireglow.png"},
                                         {"width", 120}, {"height", 86}, {"anchor_y", 1}, {"y", 0}},
                                    &middle).object;
  glow->name = "glow";
  glow->x_scale = glow->y_scale = 0.01;
  glow->alpha = 0;
  glow->is_visible = false;
  items["glow"] = glow;
  auto wood = lib_object::add_image(Json{{"image", kFolder + "fireplace/living_fireplace_wood.png"},
                                         {"width", 50}, {"height", 14}, {"anchor_y", 1}, {"y", -6}},
                                    &middle).object;
  wood->name = "firewood";
  items["firewood"] = wood;
  auto made = lib_object::add_image(Json{{"image", "images/outside/sprite_fire.png"},
                                         {"sprite_data", "sprites.sprite_fire"},
                                         {"width", 45}, {"height", 70}, {"anchor_y", 0.95}, {"y", -12}},
                                    &middle);
  // If the image does not come back as a sprite, fire stays null. Later code checks for that, and
  // the hearth then works with glow and sound alone.
  fire = std::dynamic_pointer_cast<engine::display::Sprite>(made.object);
  if (fire) {
    fire->name = "fire";
    fire->x_scale = fire->y_scale = 0.01;
    items["fire"] = fire;
    sprites["fire"] = made.sheet;
  }
  auto hearth = std::make_shared<engine::display::Rect>(130, 110);
  hearth->name = "switch";
  hearth->y = -65;
  hearth->is_visible = false;
  hearth->is_hit_testable = true;
  hearth->props["kind"] = "switch";
  layers["interface"]->insert(hearth);
  items["switch"] = hearth;
  listen_own_touches_on(hearth);
  resolve_def();
  set(id);
  place_and_insert();
}

// The fireplace holds the part in items and the part holds this listener, so a shared pointer here
// would close a cycle and neither would be freed.
void Fireplace::listen_own_touches_on(const NodePtr& part) {
  std::weak_ptr<Node> w = weak_from_this();
  part->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Fireplace>(w.lock());
    return s && !s->destroyed() && s->touch(e);
  });
}

void Fireplace::enable(bool on) {
  enabled = on;
  if (auto it = items.find("selfie"); it != items.end())
    if (auto frame = std::dynamic_pointer_cast<Prop>(it->second)) frame->enable(on);
}

// The old parts go first, so a variant without a "front" entry shows none instead of keeping the
// last one. Touches are refused until the end, even while on_set_callback runs, and the fireplace
// then ends enabled whatever it was before.
void Fireplace::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  for (const char* key : {"shadow", "back", "front", "selfie"}) destroy_item(key);
  const Json& row = row_for(*wanted);
  auto add = [&](const char* key, const char* layer) {
    if (!row.contains(key) || !row[key].is_object()) return;
    if (auto made = lib_object::add_image(row[key], layers[layer].get()); made.object) {
      made.object->name = key;
      items[key] = made.object;
    }
  };
  add("shadow", "back");
  add("back", "back");
  add("front", "front");
  // The selfie frame: a painting that tilts under the finger; letting go reports it.
  if (row.contains("selfie") && row["selfie"].is_object()) {
    Json sp = row["selfie"];
    sp["kind"] = "selfie";
    std::weak_ptr<Node> w = weak_from_this();
    auto frame = new_painting(sp, layers["front"].get(), [w](double) {
      auto s = std::static_pointer_cast<Fireplace>(w.lock());
      if (s && !s->destroyed() && s->callback && s->items.count("selfie")) s->callback(s->items["selfie"]);
    });
    frame->name = "selfie";
    frame->idx = "selfie";
    frame->props["kind"] = "selfie";
    items["selfie"] = frame;
  }
  items["firewood"]->is_visible = !utils::is_true(row, "no_wood");
  layers["middle"]->y = utils::number_field(row, "fire_offset_y", 0);
  if (fire) fire->tint = colour_of(row.value("fire_tint", Json()));
  items["glow"]->tint = colour_of(row.value("glow_tint", Json()));
  id = *wanted;
  set_decor(row.value("decor", Json::array()));
  if (on_set_callback) on_set_callback(id);
  enabled = true;
}

// While fire_channel is set a second start is skipped, so sounds do not pile up and the channel
// needed for stopping is not lost.
void Fireplace::play_fire_sound(bool on, double fade_ms) {
  if (on) {
    if (fire_channel) return;
    // With the sound off nothing plays and no channel is held; the next lighting tries again.
    const int ch = rooms::play("fireplace", -1, fade_ms);
    if (ch > 0) fire_channel = ch;
  } else if (fire_channel) {
    if (auto* a = sounds::audio()) {
      if (fade_ms > 0)
        a->fade_out(*fire_channel, fade_ms);
      else
        a->stop(*fire_channel);
    }
    fire_channel.reset();
  }
}

// Flame and glow run on separate clocks. The flame grows for 300 ms or shrinks for 250 ms, and a
// call in that time is dropped whole, leaving glow and is_burning alone. The glow takes 500 ms and
// can be turned round: lit at 0 ms and put out at 400 ms, its tween is replaced 100 ms before its
// end.
void Fireplace::set_fire(bool on, bool instant) {
  if (setting_fire) return;
  setting_fire = true;
  auto& tw = lib_object::tweens();
  auto glow = items["glow"];
  if (on) {
    if (is_burning.value_or(false)) {
      // Already burning: flame and sound stay as they are and the glow is set again below. No
      // tween will clear the flag, so it is cleared here.
      setting_fire = false;
    } else {
      play_fire_sound(true, 300);
      cancel_transition("set_fire");
      if (fire) {
        fire->is_visible = true;
        if (!fire->is_playing()) fire->play();
        if (instant) {
          fire->x_scale = fire->y_scale = 1;
          setting_fire = false;
        } else {
          engine::tween::Params p(300, "outSine");
          p.on_complete = guard([this] {
            transitions.erase("set_fire");
            setting_fire = false;
          });
          transitions.set("set_fire", tw.to(fire, {{"xScale", 1}, {"yScale", 1}}, p));
        }
      } else {
        setting_fire = false;
      }
    }
  } else {
    play_fire_sound(false, 250);
    cancel_transition("set_fire");
    if (!fire || instant) {
      if (fire) {
        fire->pause();
        fire->is_visible = false;
        fire->x_scale = fire->y_scale = 0.01;
      }
      setting_fire = false;
    } else {
      engine::tween::Params p(250, "inSine");
      p.on_complete = guard([this] {
        transitions.erase("set_fire");
        fire->is_visible = false;
        fire->pause();
        setting_fire = false;
      });
      transitions.set("set_fire", tw.to(fire, {{"xScale", 0.01}, {"yScale", 0.01}}, p));
    }
  }
  cancel_transition("set_glow");
  const double scale = on ? 1 : 0.01, alpha = on ? 1 : 0;
  if (instant) {
    glow->x_scale = glow->y_scale = scale;
    glow->alpha = alpha;
    glow->is_visible = on;
  } else {
    if (on) glow->is_visible = true;
    engine::tween::Params p(500, on ? "outSine" : "inSine");
    std::weak_ptr<Node> wg = glow;
    p.on_complete = guard([this, wg, on] {
      transitions.erase("set_glow");
      if (auto g = wg.lock(); g && !on) g->is_visible = false;
    });
    transitions.set("set_glow", tw.to(glow, {{"xScale", scale}, {"yScale", scale}, {"alpha", alpha}}, p));
  }
  if (on) {
    glow->set_effect("filter.custom.flag_shader");
    glow->effect.set("amount", 0.05);
    glow->effect.set("intensity", 8);
    glow->effect.set("speed", 10);
    glow->effect.set("offset", 0);
  } else {
    glow->set_effect("");
  }
  // Set at once, not when the tweens end, so it tells the state aimed at and the next touch
  // reverses that.
  is_burning = on;
}

// A tap during the flame's tween changes nothing in set_fire() but still runs the callback. The
// challenge is posted when the fire is known to be out and is not busy; while is_burning is unset,
// a tap lights the fire without posting.
bool Fireplace::touch(const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::began) return enabled;
  if (!enabled) return false;
  if (is_burning.has_value() && !*is_burning && !setting_fire)
    globals().rt->bus().post("daily_challenge", Json{{"task", "fire_start"}});
  set_fire(!is_burning.value_or(false));
  if (callback) callback(items["switch"]);
  return true;
}

void Fireplace::set_decor(const Json& list) {
  for (auto it = decor_items.rbegin(); it != decor_items.rend(); ++it) {
    cancel_transition("hop_" + *it);
    destroy_item(*it);
  }
  decor_items.clear();
  if (!list.is_array()) return;
  std::size_t n = 0;
  for (const auto& spec : list) {
    // Counts skipped entries too, so in a list of null and one unnamed object the object becomes
    // decor_2.
    ++n;
    if (!spec.is_object()) continue;
    std::string key = utils::text_field(spec, "name");
    // A decor without a name takes its place in the list.
    if (key.empty()) key = "decor_" + std::to_string(n);
    auto made = lib_object::add_image(spec, layers["decor"].get());
    if (!made.object) continue;
    auto node = made.object;
    node->name = key;
    // Recorded while the piece stands still; hop() passes it on as the resting height, whatever y
    // is at that moment.
    node->props["rest_y"] = node->y;
    items[key] = node;
    decor_items.push_back(key);
    // Swords get no touch listener. They are already in decor_items, so the next call still
    // removes them.
    if (key == "swords") continue;
    std::weak_ptr<Node> w = weak_from_this(), wn = node;
    node->add_touch_listener([w, wn](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Fireplace>(w.lock());
      auto d = wn.lock();
      if (!s || !d || s->destroyed()) return false;
      if (e.phase == engine::TouchPhase::began) s->hop(d);
      return true;
    });
  }
}

bool Fireplace::hop(const NodePtr& d) {
  if (!hop_item(*this, d, d->props.value("rest_y", d->y), 20, 150)) return false;
  rooms::play("school_book_touch");
  return true;
}

// Both callbacks are set before create(), because its set(id) already runs on_set_callback, before
// the caller has the pointer.
FireplacePtr new_livingroom_fireplace(Json params, engine::display::Group* group, std::function<void(const NodePtr&)> callback,
                                      std::function<void(int)> on_set_callback) {
  auto f = std::make_shared<Fireplace>(std::move(params), group);
  f->callback = std::move(callback);
  f->on_set_callback = std::move(on_set_callback);
  f->create();
  auto* raw = f.get();
  // A raw pointer, since a shared one stored inside the object would keep it alive. The sound is
  // cut without a fade.
  f->on_destroy = [raw] { raw->play_fire_sound(false, 0); };
  return f;
}

}  // namespace game::home_lib_inventory
