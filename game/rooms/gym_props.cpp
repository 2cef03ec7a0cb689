/*
 * Builds the gym's wall mirror and its four machines on top of the layered prop. The mirror puts a
 * second pet in its character layer; while it stands there, a listener late in each frame copies
 * the first pet's pose onto it, and a touch listener forwards touches if a callback was given.
 * start switches both listeners together. The machines share one class, whose machine name decides
 * what changes when the pet gets on or off. The factories call create after construction, so a
 * prop made without them needs that call too.
 */
#include "game/rooms/gym_props.hpp"

#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace game::home_lib_inventory {

// ---- the mirror ----

GymMirror::GymMirror(Json params, engine::display::Group* group, std::function<bool(const engine::TouchEvent&)> cb)
    : LayeredProp(std::move(params), group, "gym_mirror", {"back", "character", "front"},
                  {{"mirror", "back"}, {"shine", "front"}}),
      callback(std::move(cb)) {
  // The mask's y is measured from the mirror and the layer has its own y, which is taken off: a
  // mask y of 10 on a layer at -30 gives 40. A row without a mask image leaves the layer's mask
  // untouched.
  after_set = [this](const Json& row) {
    auto& layer = *layers["character"];
    const Json mask = row.is_object() ? row.value("mask", Json()) : Json();
    if (mask.is_object() && mask.contains("image") && mask["image"].is_string())
      set_row_mask(layer, mask["image"].get<std::string>(), 0, utils::number_field(mask, "y", 0) - layer.y);
  };
}

void GymMirror::add_reflection(bool on, const lib_character::CharacterPtr& pet) {
  // The old listeners and reflection go before the early returns, so switching off, passing no pet
  // and calling twice all start from nothing, and two reflections cannot pile up.
  start(false);
  destroy_item("reflection");
  character_handle.reset();
  character_parent = nullptr;
  if (!on) return;
  character_handle = pet;
  if (!pet) return;
  // The parent at this moment fixes the space in which the pet's place is measured, even if the
  // pet moves to another group later. It is a raw pointer that lateUpdate calls through, so the
  // group must outlive the reflection.
  character_parent = pet->parent();
  lib_character::Options o;
  o.cant_walk = o.cant_talk = o.no_shadow = true;
  o.custom_skin_data = pet->custom_skin_data;
  o.is_dirty = pet->is_dirty;
  // A likeness of the pet: it rolls for no dirt or sickness and writes nothing.
  o.no_rolls = true;
  o.no_autoplay = true;
  auto reflection = lib_character::new_character(o);
  reflection->name = "reflection";
  reflection->x = reflection->y = 0;
  reflection->x_scale = reflection->y_scale = 0.75;
  reflection->in_gym = true;
  reflection->mute_event_sounds = true;
  layers["character"]->insert(reflection);
  items["reflection"] = reflection;
  start(true);
}

// On a 480 wide screen a pet at x 340 gives 0.5 * (340 - 240) = 50. Facing left, the layer is
// flipped and x becomes -50, which the flip shows at 50 again. So turning round does not move the
// reflection.
void GymMirror::lateUpdate() {
  auto pet = character_handle.lock();
  auto it = items.find("reflection");
  if (!pet || it == items.end()) return;
  auto reflection = std::static_pointer_cast<lib_character::Character>(it->second);
  double px = pet->x, py = pet->y;
  const double s = pet->x_scale < 0 ? -1 : 1;
  if (auto* parent = pet->parent(); parent && character_parent) {
    // The pet now sits in another group, such as a machine's layer, so its place is carried
    // through content coordinates back into the first parent's space.
    if (parent != character_parent) {
      double cx = 0, cy = 0;
      parent->local_to_content(px, py, cx, cy);
      character_parent->content_to_local(cx, cy, px, py);
    }
    // Only the direct parent's tilt is added: a pet at 5 on a part at 20, facing left, gives -25.
    reflection->rotation = (pet->rotation + parent->rotation) * s;
  }
  layers["character"]->x_scale = s;
  const auto& screen = rt().screen();
  reflection->x = 0.5 * (px - screen.content_width() / 2) * s;
  reflection->y = 15 + 0.5 * (py - screen.content_height() / 2);
  reflection->follow_eyes = pet->follow_eyes;
  reflection->eyes_target = pet->eyes_target;
}

// Removes what is running before adding anything, so repeated calls do not stack listeners. A zero
// id means no listener.
void GymMirror::start(bool on) {
  if (late_listener_) rt().remove_stage(late_listener_);
  late_listener_ = 0;
  if (touch_listener_) remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  if (!on) return;
  late_listener_ = rt().on_stage(engine::Stage::late_enter_frame, guard([this](const engine::FrameInfo&) { lateUpdate(); }));
  if (callback) {
    // The listener holds the mirror weakly and checks it on each touch, so it does not keep the
    // mirror alive and answers false once it is gone.
    std::weak_ptr<Node> w = weak_from_this();
    touch_listener_ = add_touch_listener([w](const engine::TouchEvent& e) {
      auto m = std::static_pointer_cast<GymMirror>(w.lock());
      return m && !m->destroyed() && m->callback && m->callback(e);
    });
  }
}

void GymMirror::destroy() {
  if (destroyed()) return;
  // The listeners stop before the base class takes the layers down, so no late frame works on a
  // half-removed mirror.
  start(false);
  character_handle.reset();
  character_parent = nullptr;
  callback = nullptr;
  LayeredProp::destroy();
}

GymMirrorPtr new_gym_mirror(Json params, engine::display::Group* group, std::function<bool(const engine::TouchEvent&)> callback) {
  auto m = std::make_shared<GymMirror>(std::move(params), group, std::move(callback));
  m->create();
  return m;
}

// ---- the machines ----

void GymMachine::on_add_character(bool on, const lib_character::CharacterPtr&) {
  // Looks the part up with find, so a machine whose definition lacks it is simply left alone.
  auto show = [&](const char* key, bool visible) {
    if (auto it = items.find(key); it != items.end()) it->second->is_visible = visible;
  };
  if (machine == "squat_machine") show("weights", !on);
  else if (machine == "hand_weights") show("weights_l", !on);
  else if (machine == "room_bicycle") layers["front"]->is_visible = !on;
  else if (machine == "halfball") reset(on);
}

void GymMachine::reset(bool instant) {
  // Running tweens are cancelled first, or they would overwrite the values set at once below.
  cancel_transition("reset_front");
  cancel_transition("reset_shadow");
  auto front = layers["front"];
  auto shadow = items.count("shadow") ? items["shadow"] : nullptr;
  if (instant) {
    front->rotation = 0;
    if (shadow) shadow->x = 0;
    return;
  }
  auto& tw = lib_object::tweens();
  transitions.set("reset_front", tw.to(front, {{"rotation", 0}}, engine::tween::Params(1000, "outElastic")));
  if (shadow) transitions.set("reset_shadow", tw.to(shadow, {{"x", 0}}, engine::tween::Params(1000, "outElastic")));
}

namespace {
// The one name serves twice: it goes to the constructor as the default definition name and becomes
// the key that on_add_character tests.
GymMachinePtr make_machine(const std::string& machine, Json params, engine::display::Group* group,
                           std::vector<std::string> layer_names, LayeredProp::Items fields) {
  auto m = std::make_shared<GymMachine>(std::move(params), group, machine, std::move(layer_names), std::move(fields));
  m->machine = machine;
  m->create();
  return m;
}
}  // namespace

GymMachinePtr new_squat_machine(Json params, engine::display::Group* group) {
  auto m = make_machine("squat_machine", std::move(params), group, {"back", "character", "front"},
                        {{"base", "back"}, {"shadow", "back"}, {"stand", "back"}, {"weights", "front"}});
  // The base is drawn skewed: its lower corners lean left.
  auto skew = [w = std::weak_ptr<GymMachine>(m)] {
    // The function is stored in the machine itself, so it holds the machine weakly; a strong
    // pointer would be a cycle that never frees it.
    auto s = w.lock();
    if (!s || !s->items.count("base")) return;
    s->items["base"]->path.x2 = -5;
    s->items["base"]->path.x3 = -8;
  };
  // create has already run inside make_machine, before after_set was assigned, so the first skew
  // is applied by hand.
  skew();
  m->after_set = [skew](const Json&) { skew(); };
  return m;
}

GymMachinePtr new_hand_weights(Json params, engine::display::Group* group) {
  return make_machine("hand_weights", std::move(params), group, {"back", "front", "character"},
                      {{"shadow", "back"}, {"rack", "front"}, {"weights_l", "front"}, {"weights_c", "front"}, {"weights_r", "front"}});
}

GymMachinePtr new_room_bicycle(Json params, engine::display::Group* group) {
  return make_machine("room_bicycle", std::move(params), group, {"back", "character", "front"},
                      {{"shadow", "back"}, {"stand", "front"}, {"handles", "front"}, {"pedal", "front"}});
}

GymMachinePtr new_halfball(Json params, engine::display::Group* group) {
  return make_machine("halfball", std::move(params), group, {"back", "front", "character"}, {{"shadow", "back"}, {"stand", "front"}});
}

}  // namespace game::home_lib_inventory
