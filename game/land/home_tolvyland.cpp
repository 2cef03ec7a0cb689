/*
 * Runs an outdoor room as a scene: it builds the layers, sky, sun switch and world, puts the pet
 * among them and passes input between them. init_scene builds from nothing each time, and most
 * methods then look up the world through the room and do nothing without one. A touch on the pet
 * goes through character_touch, which scrolls the world during a drag and on release asks drop
 * which place takes the pet. The edit methods move the map between the house and the ship. Hiding
 * stops the world and the pet, and the scene's removal is posted for later.
 */
#include "game/land/home_tolvyland.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/utils.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/objects/register_land_objects.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace inv = home_lib_inventory;

namespace {

double cx() { return rt().screen().content_width() / 2; }
double cy() { return rt().screen().content_height() / 2; }
double screen_left() { return lib_overlay::visible_area().left; }
double screen_right() { return lib_overlay::visible_area().right; }
// The clipping container stands at the content's middle, where the room does: it spans what the
// player sees and a unit beyond it each way.
void fit_frame(engine::display::Container& frame) {
  // The frame stays centred on the content, so the farther edge sets the size. With the middle at
  // 240 and a visible span from -40 to 500, the distances are 280 and 260, and the width becomes 2
  // * 280 + 2 = 562.
  const auto v = lib_overlay::visible_area();
  frame.set_width(2 * std::max(cx() - v.left, v.right - cx()) + 2);
  frame.set_height(2 * std::max(cy() - v.top, v.bottom - cy()) + 2);
}
// A missing value and one that is not a number both count as not set.
bool is_one(const char* key) {
  const Json* v = lib_stats::get_game_data(key);
  return v && v->is_number() && v->get<double>() == 1;
}

}  // namespace

HomeTolvyland::HomeTolvyland() : RoomScene(inv::RoomParams{"tolvyland", 970, std::nullopt, std::nullopt}) {}

// Looked up on each call instead of being kept, so it is null as soon as the room is gone. Callers
// must test the result.
WorldPtr HomeTolvyland::world() const {
  if (!room) return nullptr;
  auto it = room->items.find("world");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<World>(it->second);
}

std::shared_ptr<SunSwitch> HomeTolvyland::sun() const {
  if (!room) return nullptr;
  auto it = room->items.find("sun");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<SunSwitch>(it->second);
}

void HomeTolvyland::create(const engine::scene::SceneEvent&) {
  auto& scratch = lib_stats::state().scratch;
  home_lib_interface::fields().going_to_minigame = false;
  scratch.erase("minigame_return_scene");
  // The flag works once: it is read here and erased on the next line, so a later visit does not
  // restart the music.
  if (scratch.value("reset_music", false)) sounds::startRadioMusic(true);
  scratch.erase("reset_music");
  init_scene();
  onBackButtonPressed = [this] { back_pressed(); };
  onApplicationEvent = [this](const std::string& ev) {
    if (ev == "suspend")
      if (auto w = world()) w->on_suspend();
  };
}

// Can run again on a live scene, so the old room is destroyed before the view is emptied. The pet
// comes last, because add_scene_char needs the finished world to choose its layer and walking
// borders.
void HomeTolvyland::init_scene() {
  if (room) {
    room->destroy();
    room.reset();
  }
  view()->remove_all();
  frame_ = std::make_shared<engine::display::Container>(0, 0);
  fit_frame(*frame_);
  frame_->name = "room_frame";
  frame_->x = cx();
  frame_->y = cy();
  view()->insert(frame_);
  // The callback holds the frame weakly, so a resize after the scene has dropped its frame does
  // nothing.
  window_edges::follow(frame_, [w = std::weak_ptr<engine::display::Container>(frame_)] {
    if (auto f = w.lock()) fit_frame(*f);
  });
  build_room();
  if (auto w = world()) w->restart_frame_clock();
  lib_stats::start_updating(true);
  enable(true);
  if (auto w = world()) w->start(true);
  // A sleeping pet is left out unless it sleeps outside: char_sleeping 1 with
  // char_sleeping_outside 0 gives false, and with both at 1 the pet is shown. Friend mode and shop
  // mode leave it out in either case.
  const bool show = !lib_stats::state().friend_mode && !home_lib_interface::shop_mode() &&
                    (!is_one("char_sleeping") || is_one("char_sleeping_outside"));
  add_scene_char(show);
}

void HomeTolvyland::build_room() {
  room = inv::new_room(params_);
  room->name = "tolvyland";
  for (const char* l : {"back", "world", "darkness", "interface"}) room->add_layer(l)->name = l;
  auto sky = new_sky(0, 0);
  room->layers["back"]->insert(sky);
  room->items["sky"] = sky;
  auto sun = new_sun_switch(-150, -70);
  room->layers["back"]->insert(sun);
  room->items["sun"] = sun;
  register_land_objects();
  auto w = new_world(room->layers["world"].get(), -cx(), -cy());
  room->items["world"] = w;
  // The room owns the world through its items, so a strong pointer to the room inside the world's
  // callback would make a cycle and neither would be freed.
  std::weak_ptr<inv::Room> wr = room;
  w->character_source = [wr]() -> CharacterPtr {
    auto r = wr.lock();
    return r ? r->character() : nullptr;
  };
  std::weak_ptr<World> ww = w;
  std::weak_ptr<engine::display::Node> wsky = sky;
  // The sky takes touches on behalf of the world and hands itself over as the touched node. The
  // destroyed check covers a world that is still referenced after its teardown.
  sky->add_touch_listener([ww, wsky](const engine::TouchEvent& e) {
    auto world = ww.lock();
    auto s = wsky.lock();
    return world && s && !world->destroyed() && world->touch(e, *s);
  });
  sun->room_darkness = [this](bool night, bool instant) { set_darkness(night, instant); };
  sun->room_ready = [this] { return room && world(); };
  w->room_enable = [this](bool on) { enable(on); };
  // The scroll is ended first. The action is reported only when no health matter has priority and
  // the pet stands on the floor, so a pet in the air or in the sea does not react to the switch.
  sun->on_change = [this](const std::string& action) {
    if (auto world_ = world()) world_->spin();
    auto pet = room ? room->character() : nullptr;
    if (lib_stats::health_priority().is_null() && pet && pet->current_state == "floor")
      rt().bus().post("stats_update", Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}});
  };
  frame_->insert(room);
  lib_stats::set_game_data("room", "home_tolvyland");
  const bool night = is_one("night");
  // The switch stores the day state; the room is not whole yet, so no reaction is sent.
  auto ready = sun->room_ready;
  sun->room_ready = [] { return false; };
  sun->change(night ? "moon" : "sun");
  sun->room_ready = ready;
  // The switch was told the room is not ready, so the stored day or night is applied to the
  // objects directly, with the instant flag set.
  set_darkness(night, true);
}

// Reaches only the room's items that are land objects with a handler of their own; the others are
// skipped. The state is also kept in the room's props.
void HomeTolvyland::set_darkness(bool night, bool instant) {
  if (!room) return;
  for (auto& [k, item] : room->items)
    if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->set_darkness) land->set_darkness(night, instant);
  room->props["is_night"] = night;
}

void HomeTolvyland::enable(bool on) {
  if (!room) return;
  for (auto& [k, item] : room->items)
    if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->enable) land->enable(on);
  // The pet is switched through its own touch setting, apart from the handler loop above.
  if (auto pet = room->character()) pet->set_char_touch(on);
  room->enabled = on;
}

// Serves both ends of a drag, told apart by the pet's state. In the air the pet moves to the drag
// layer and the answer is a null Json; otherwise it moves to the layer of its landing spot and the
// answer tells where and how to fall.
Json HomeTolvyland::pickup() {
  auto w = world();
  auto pet = room ? room->character() : nullptr;
  if (!w || !pet) return Json();
  if (pet->current_state == "air") {
    rooms::move_keeping_place(pet, *w->layers["drag"]);
    return Json();
  }
  const std::string layer = w->check_character_layer();
  // A layer name the world lacks falls back to "character". Indexing with an unknown name would
  // give an empty pointer, which is dereferenced here.
  rooms::move_keeping_place(pet, *w->layers[w->layers.count(layer) ? layer : "character"]);
  Json drop = {{"drop_y", w->calc_character_y()}};
  // A landing in the sea bounces with an elastic easing instead of the plain fall.
  if (layer == "character_sea") {
    drop["easing"] = "outElastic";
    drop["easing_diff"] = 200;
    drop["dont_deny"] = true;
  }
  return drop;
}

// The old pet is removed before show is looked at, so a call with false just takes the pet away.
// In tutorial mode nothing changes, not even the old pet. The world is told the outcome in both
// cases at the end.
void HomeTolvyland::add_scene_char(bool show, bool) {
  if (lib_stats::state().tutorial_mode || !room) return;
  room->destroy_item("character");
  lib_stats::state().scratch.erase("random_animations");
  auto w = world();
  if (show && w) {
    lib_character::Options o;
    o.char_touch = true;
    o.char_flip = true;
    o.animation_file = "tolvyland";
    o.speech_group = w->layers["interface"];
    const Json* dirty = lib_stats::get_game_data("is_dirty");
    // Only a stored boolean true makes the pet dirty; a missing value or a number does not.
    o.is_dirty = dirty && dirty->is_boolean() && dirty->get<bool>();
    o.pickup_callback = [this] { return pickup(); };
    auto pet = lib_character::new_character(o);
    pet->name = "character";
    pet->position_offset_x = pet->position_offset_y = 0;
    pet->x = cx();
    pet->y = cy() + 125;
    pet->original_y = pet->y;
    pet->current_state = "floor";
    pet->x_scale = pet->y_scale = tables().constants.land_pet_scale;
    pet->props["idx"] = "character";
    // The layer check below takes no pet as an argument, so the pet must already have its position
    // and be registered in the room.
    room->items["character"] = pet;
    const std::string layer = w->check_character_layer();
    w->layers[w->layers.count(layer) ? layer : "character"]->insert(pet);
    pet->touch_override = [this](const engine::TouchEvent& e) { return character_touch(e); };
    pet->set_move_limits(constants::num("char_min_x_outside", -85), constants::num("char_max_x_outside", 565));
    std::weak_ptr<World> ww = w;
    // Gives the span for a random walk in content units: the visible screen, cut back by the
    // no-walk sections on either side of the pet. No value means the pet stands where walking is
    // not allowed.
    pet->get_random_walk_borders = [ww]() -> std::optional<lib_character::WalkBorders> {
      auto world = ww.lock();
      lib_character::WalkBorders b;
      b.min = screen_left();
      b.max = screen_right();
      if (!world) return b;
      const double here = world->get_character_position();
      if (!world->can_walk(here)) return std::nullopt;
      if (auto it = world->world_controls.find("no_walk_sections"); it != world->world_controls.end())
        for (const auto& s : it->second) {
          // Section edges are compared with the pet in world units but stored as borders in
          // content units. An edge that cannot be converted becomes -1e9, which lies left of the
          // screen and is ignored.
          const double start = world->world_to_content(s.x + s.x_start).value_or(-1e9);
          const double end = world->world_to_content(s.x + s.x_end).value_or(-1e9);
          // A section at 600 with edges -50 and 50 covers 550 to 650. For a pet at 500 its start
          // becomes the right border; for a pet at 700 its end becomes the left one. Since each
          // test uses the borders already narrowed, the nearest section wins whatever the order.
          if (start >= b.min && start <= b.max && s.x + s.x_start >= here) b.max = start;
          if (end >= b.min && end <= b.max && s.x + s.x_end <= here) b.min = end;
        }
      return b;
    };
    // Answers true, meaning go on, except for a check_condition with a numeric offset, which
    // depends on whether the pet could walk there. The offset is scaled by the pet: 100 at an
    // x_scale of -0.5 tests the point 50 to the left.
    pet->set_standing_command_callback([ww](const Json& info) -> Json {
      auto world = ww.lock();
      if (!world) return true;
      const std::string phase = info.value("phase", "");
      if (phase == "start_listening") world->center_camera();
      if (phase == "check_condition" && info.contains("data") && info["data"].contains("offset") && info["data"]["offset"].is_number()) {
        auto p = world->get_character();
        if (p) return world->can_walk(world->get_character_position(p->x + p->x_scale * info["data"]["offset"].get<double>()));
      }
      return true;
    });
    pet->add_animation_event_listener([ww, id = pet->event_id](const Json& ev) {
      auto world = ww.lock();
      // An event without an id counts as the pet's own; one with another id is ignored.
      if (!world || world->destroyed() || ev.value("event_id", id) != id) return;
      const std::string action = ev.value("action", "");
      if (action == "clif_jump" || action == "jump_clif") world->jump_off_cliff(true);
    });
    // The handler already set is kept and called after the water particles are removed. Replacing
    // it outright would lose the pet's own cleanup.
    auto own = pet->on_destroy;
    pet->on_destroy = [own] {
      lib_particles::Options gone;
      gone.destroy = true;
      lib_particles::character_water_waves(gone);
      lib_particles::character_water_drops(gone);
      if (own) own();
    };
  }
  if (w) w->on_add_scene_char(show);
}

// Sees the pet's touches before the pet does. False leaves the touch to the pet's own handling;
// true is returned only when a place has taken the dropped pet.
bool HomeTolvyland::character_touch(const engine::TouchEvent& e) {
  auto pet = room ? room->character() : nullptr;
  auto w = world();
  if (!pet || !w) return false;
  // A pet in a state not listed here, such as "toilet" or "unloading", gets no handling from this
  // method.
  static const char* const kStates[] = {"air", "floor", "dog_house", "shower", "cliff", "hanging_net", "ship", "sea", "bench"};
  bool known = false;
  for (const char* s : kStates) known = known || pet->current_state == s;
  if (!known) return false;
  if (e.phase == engine::TouchPhase::began) {
    lift_ = false;
    if (pet->current_state == "floor") w->spin();
    return false;
  }
  if (e.phase == engine::TouchPhase::moved && pet->isFocus && pet->current_state == "air") {
    // With the default limits of -85 and 565, a dragged pet left of -80 scrolls the world with
    // direction 1 and one right of 560 with -1. In between, a running scroll is stopped.
    const double px = pet->x - pet->position_offset_x;
    std::optional<int> dir;
    if (px < constants::num("char_min_x_outside", -85) + 5) dir = 1;
    else if (px > constants::num("char_max_x_outside", 565) - 5) dir = -1;
    if (dir) {
      // Moves arrive many times during a drag, so the scroll is started only when none is running.
      if (!w->is_spinning) w->spin(dir);
    } else if (w->is_spinning) {
      w->spin();
    }
    // The last answer is kept in lift_, so the start and end events go out once per change and not
    // on every move. Each new touch starts from false.
    const bool lift = w->check_character_lift_legs();
    if (lift != lift_) {
      rt().bus().post("stats_update", Json{{"action", lift ? "hanging_drop_start" : "hanging_drop_end"}, {"event_id", lib_stats::kMainCharacter}});
      lift_ = lift;
    }
    return false;
  }
  if (e.phase == engine::TouchPhase::moved && pet->isFocus) {
    // Screen y grows downwards, so up is positive for an upward swipe. The finger must also be on
    // the pet's body and more than 10 units from its start: 6 across and 8 up is exactly 10 and
    // not enough, while 6 and 9 passes.
    const double up = e.y_start - e.y;
    if (!pet->touch_on_spine(e.x, e.y) || up <= 0 || std::hypot(e.x - e.x_start, e.y - e.y_start) <= 10) return false;
    // A swipe up frees the pet from its place, so that its own pick-up follows.
    bool wet = false;
    // Copied because the calls below free the pet from its place and may change its state while
    // the chain is still being tested.
    const std::string state = pet->current_state;
    if (state == "hanging_net") w->put_character_on_hanging_net(false);
    else if (state == "sea") w->put_character_in_sea(false), wet = true;
    else if (state == "ship") w->put_character_on_ship(false);
    else if (state == "bench") w->put_character_on_bench(false, w->current_bench);
    else if (state == "dog_house") w->put_character_to_dog_house(false);
    else if (state == "shower") wet = true;
    // Kept until the drop, which reads it to decide on the out-of-water reaction. Only the sea and
    // the shower make the pet wet.
    pet->props["is_wet"] = wet;
    if (wet) {
      auto& kit = lib_particles::particles();
      if (!(kit.has_emitter("DropsEmitter") && kit.is_running("DropsEmitter"))) pet->play_any_particles("DropsEmitter");
      // The drops stop by themselves when the timer ends. It has a name so that an earlier release
      // of the pet can cancel it.
      start_pet_timer(*pet, "dry_up", 2000, [] {
        auto& k2 = lib_particles::particles();
        if (k2.has_emitter("DropsEmitter")) k2.stop("DropsEmitter");
      });
    }
    pet->current_state = "floor";
    return false;
  }
  if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && pet->isFocus) {
    auto& kit = lib_particles::particles();
    if (kit.has_emitter("DropsEmitter") && kit.is_running("DropsEmitter")) {
      pet->cancel_any_timer("dry_up");
      kit.stop("DropsEmitter");
    }
    // A pet that was touched but never lifted has nothing to drop.
    if (pet->current_state != "air") return false;
    // Runs before drop, which asks the world what lies under the pet.
    if (pet->new_position_callback) pet->new_position_callback(*pet);
    w->spin();
    const bool taken = drop(*pet, *w);
    // A true result keeps the event from the pet's own release handling, so the focus has to be
    // given up here.
    if (taken) {
      pet->release_focus(e.id);
      pet->isFocus = false;
    }
    return taken;
  }
  return false;
}

// Where a dropped pet goes: the place of the section under it, or its own landing.
bool HomeTolvyland::drop(lib_character::Character& pet, World& w) {
  auto [place, section] = w.check_character_state();
  const bool wet = pet.props.value("is_wet", false);
  bool ok = false, keep_state = false;
  // Each place answers whether it accepted the pet. The shower leaves ok false, so the pet still
  // makes its own landing there. The sea keeps the state its call has set, and a bench without a
  // section is treated as open ground.
  if (place == "toilet") ok = w.put_character_on_toilet();
  else if (place == "shower") w.put_character_in_shower(true);
  else if (place == "dog_house") ok = w.put_character_to_dog_house(true);
  else if (place == "cliff") ok = w.put_character_on_cliff();
  else if (place == "hanging_net") ok = w.put_character_on_hanging_net(true);
  else if (place == "ship") ok = w.put_character_on_ship(true);
  else if (place == "sea") ok = w.put_character_in_sea(true).first, keep_state = true;
  else if (place == "bench" && section) ok = w.put_character_on_bench(true, section);
  else if (wet) {
    // A wet pet dropped on open ground reacts only after landing, so the check for "floor" is made
    // inside the callback. The pointer is weak because the pet may be gone by then.
    std::weak_ptr<engine::display::Node> wp = pet.weak_from_this();
    pet.drop_callback = [wp] {
      auto p = std::static_pointer_cast<lib_character::Character>(wp.lock());
      if (!p || p->current_state != "floor") return;
      const Json ill = lib_stats::health_priority();
      const bool sick = !ill.is_null() && ill != false;
      rt().bus().post("stats_update", Json{{"action", sick ? "drop_out_of_water_sick" : "drop_out_of_water"},
                                          {"event_id", lib_stats::kMainCharacter}});
    };
  }
  // Cleared on every drop, after the value was read above, so one bath gives at most one reaction.
  pet.props["is_wet"] = false;
  if (place != "shower") w.put_character_in_shower(false);
  if (!ok) return false;
  if (!keep_state) pet.current_state = place;
  return true;
}

namespace {

// Where each editable part's stick stands and which parts follow it.
const Json& edit_layouts() {
  // The outer keys are the names the world knows its objects by. An entry without a matching
  // editable object is passed over.
  static const Json layouts = {
      {"tolvy_home",
       {{"walls", {{"x", -95}, {"y", 15}, {"r", true}}},
        {"walls_top", {{"x", 73}, {"y", -130}, {"r", false}}},
        {"porch", {{"x", 95}, {"y", 25}, {"r", true}}},
        {"roof", {{"x", -55}, {"y", 0}, {"r", true}}},
        {"roof_border", {{"x", -110}, {"y", 15}, {"r", true}}},
        {"fence_l", {{"x", 0}, {"y", -3}, {"r", true}, {"linked", {"fence_r"}}}},
        {"entrance", {{"x", -15}, {"y", -60}, {"r", true}}},
        {"door", {{"x", 10}, {"y", -5}, {"r", true}}},
        {"decor", {{"x", -5}, {"y", -5}, {"r", false}}},
        {"window_l", {{"x", 110}, {"y", 0}, {"r", false}, {"linked", {"window_r", "window_rnd", "window_t"}}}}}},
      {"ship",
       {{"body", {{"x", 70}, {"y", 0}}},
        {"sails", {{"x", 50}, {"y", -30}}},
        {"cabin", {{"x", 20}, {"y", -20}}},
        {"flag_s", {{"x", 5}, {"y", 3}, {"r", true}}},
        {"flag_t", {{"x", 5}, {"y", -3}}}}},
      {"scooter", {{"tolvy_mobile_body", {{"x", 15}, {"y", 9}, {"r", true}, {"linked", {"scooter_handle"}}}}}}};
  return layouts;
}

std::optional<double> entry_x(const World& w, const char* key) {
  // Map indexes count from 1, so index 1 is world_map[0]. A key that is not on the map gives no
  // value.
  auto i = w.get_world_map_index(key);
  if (!i) return std::nullopt;
  return w.world_map[std::size_t(*i - 1)].x;
}

}  // namespace

// Entering stops the scroll, jumps to the house or the ship and only then switches the world off
// and the parts into editing. Leaving does not move the map.
void HomeTolvyland::edit(bool on) {
  auto w = world();
  if (!room || !w) return;
  if (on) {
    w->spin();
    const double here = std::round((w->world_size - w->world_zero) * 10) / 10;
    const auto rock1 = entry_x(*w, "sea_rock_01"), rock4 = entry_x(*w, "sea_rock_04");
    // With the rocks at 3000 and 3600, a view position between 2900 and 3900 counts as the sea. If
    // either rock is not on the map, the house is edited.
    const bool at_sea = rock1 && rock4 && here > *rock1 - 100 && here < *rock4 + 300;
    if (at_sea) {
      if (auto ship = entry_x(*w, "ship")) w->load_map(*ship);
    } else {
      w->load_map(50.0);
    }
    // The button offers the place not being edited now.
    offer_ship_ = !at_sea;
    if (w->enable) w->enable(false);
  } else if (w->enable) {
    w->enable(true);
  }
  change_button(on);
  std::weak_ptr<inv::Room> wr = room;
  // Handed to every editable object, which passes its own key so that all the others are reset. It
  // holds the room weakly because the objects live inside that room.
  auto reset_others = [wr](const std::string& who) {
    auto r = wr.lock();
    auto world_ = r ? std::dynamic_pointer_cast<World>(r->items["world"]) : nullptr;
    if (!world_) return;
    for (auto& [key, layout] : edit_layouts().items())
      if (key != who)
        if (auto ed = std::dynamic_pointer_cast<EditableObject>(world_->object(key))) ed->reset_item();
  };
  // Hidden objects are skipped both on entering and on leaving.
  for (auto& [key, layout] : edit_layouts().items())
    if (auto ed = std::dynamic_pointer_cast<EditableObject>(w->object(key)); ed && ed->is_visible) ed->edit(on, layout, reset_others);
  if (auto s = sun()) s->enabled = !on;
  if (room->layers.count("darkness")) room->layers["darkness"]->is_visible = !on;
}

// The button that takes the editor between the house and the ship.
void HomeTolvyland::change_button(bool on) {
  auto w = world();
  if (!w) return;
  // Made on first use and then kept among the world's items, so later calls only change its
  // picture and visibility.
  auto button = w->items.count("button_change") ? std::dynamic_pointer_cast<LibObject>(w->items["button_change"]) : nullptr;
  if (!button) {
    button = std::make_shared<LibObject>();
    button->name = "button_change";
    auto circle = std::make_shared<engine::display::Circle>(27.5);
    // Almost clear, yet it gives the button a round touch area 55 units across, slightly more than
    // the 50 unit picture.
    circle->fill = engine::display::Color{1, 1, 1, 0.01f};
    circle->name = "circle";
    button->insert(circle);
    button->items["circle"] = circle;
    button->x = cx() - 180;
    button->y = rt().screen().screen_origin_y() + 115;
    w->insert(button);
    w->items["button_change"] = button;
    std::weak_ptr<engine::display::Node> wb = button;
    button->add_touch_listener([this, wb](const engine::TouchEvent& e) {
      auto b = wb.lock();
      if (!b) return false;
      if (e.phase == engine::TouchPhase::began) {
        b->set_focus(e.id);
        return true;
      }
      if (e.phase != engine::TouchPhase::ended && e.phase != engine::TouchPhase::cancelled) return true;
      b->release_focus(e.id);
      // Letting go outside the button gives up the press without switching.
      if (!home_lib_interface::is_within_bounds(b, Json{{"x", e.x}, {"y", e.y}})) return true;
      home_lib_interface::bounce_button(b, [this] { switch_place(); });
      return true;
    });
  }
  if (on) {
    // Rebuilt at each showing, since offer_ship_ may have changed since the last one.
    button->destroy_item("picture");
    auto made = LibObject::add_image(Json{{"image", offer_ship_ ? "images/shop/shop_ship.png" : "images/shop/shop_house.png"},
                                          {"width", 50}, {"height", 50}},
                                     button.get());
    if (made.object) {
      made.object->name = "picture";
      button->items["picture"] = made.object;
    }
    w->to_front(button.get());
  } else {
    // Ends a bounce still in progress and lets go of the touch before the button is hidden.
    button->cancel_transition();
    button->release_focus(0);
  }
  button->is_visible = on;
}

void HomeTolvyland::switch_place() {
  auto w = world();
  if (!w) return;
  for (auto& b : w->birds_out()) b->killed = true;
  if (auto hud = home_lib_interface::main_interface()) {
    if (hud->price_room_callback) hud->price_room_callback(false);
    hud->destroy_edit_buttons(true);
  }
  // Read before edit(true) sets it anew. The map must move between the two edit calls, because
  // edit(true) works out from the position which place is being edited.
  const bool to_ship = offer_ship_;
  edit(false);
  if (to_ship) {
    if (auto ship = entry_x(*w, "ship")) w->load_map(*ship);
  } else {
    w->load_map(50.0);
  }
  edit(true);
}

// Puts away what the shop would cover: the scroll, the recipe hint and, if it is open, the potion
// tree, which gets a call with its door as the target.
void HomeTolvyland::on_start_shop_mode() {
  auto w = world();
  if (!room || !w) return;
  w->spin();
  w->show_potions_recipe(false);
  if (auto tree = w->object("potion_tree"); tree && tree->props.value("is_open", false))
    w->setup_potion_cooking(Json{{"target", {{"idx", "door"}}}});
}

void HomeTolvyland::on_end_shop_mode() {
  auto w = world();
  if (!room || !w) return;
  // A place counts only when it is visible and marked as shown. At most one is set up again, and
  // the picnic comes first.
  auto seated = [&](const char* key) {
    auto o = w->object(key);
    return o && o->is_visible && o->props.value("shown", false);
  };
  if (seated("picnic_place")) w->setup_picnic_place(Json{{"back_from_shop", true}});
  else if (seated("potion_eat_table")) w->setup_potion_eating(Json{{"back_from_shop", true}});
}

// The back key goes to the HUD; the guard holds only while a press is being handled.
void HomeTolvyland::back_pressed() {
  // Also ignores the key before the scene has been shown and once it has begun to hide, as
  // is_loaded is false then too.
  if (!is_loaded) return;
  is_loaded = false;
  home_lib_interface::onBackButtonPressed();
  is_loaded = true;
}

void HomeTolvyland::show(const engine::scene::SceneEvent& e) {
  // Acts only when the transition is over and the room exists, so the interface is not made for a
  // scene still coming in.
  if (e.phase != engine::scene::Phase::did || !room) return;
  home_lib_interface::new_interface(Json{{"current_scene", "home_tolvyland"}});
  is_loaded = true;
  loaded = true;
}

void HomeTolvyland::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    if (auto w = world()) {
      w->spin();
      w->put_character_in_sea(false);
      w->start(false);
    }
    if (auto pet = room ? room->character() : nullptr) {
      // This state is not among those character_touch accepts, so touches during the transition no
      // longer move the pet.
      pet->current_state = "unloading";
      pet->stop_runtime();
    }
    is_loaded = false;
    return;
  }
  if (e.phase == engine::scene::Phase::did && globals().composer) {
    auto* composer = globals().composer;
    const std::string me = name();
    // Removal waits for the main loop, and the name is compared only then, so a scene the player
    // has returned to is kept. The name is captured and not the scene, which may no longer exist.
    rt().post_to_main([composer, me] {
      if (composer->current_name() != me) composer->remove_scene(me);
    });
  }
}

void HomeTolvyland::destroy(const engine::scene::SceneEvent&) {
  // The room goes before the frame that holds it. With the pointer reset, world() and sun() return
  // null and the methods that need a room stop early.
  if (room) room->destroy();
  room.reset();
  if (frame_) frame_->remove_self();
  frame_.reset();
}

void register_scene(engine::scene::SceneManager& composer) {
  // Registering again does nothing. The factory makes a fresh scene object each time it is called.
  if (!composer.has_scene("home_tolvyland"))
    composer.register_scene("home_tolvyland", [] { return std::make_shared<HomeTolvyland>(); });
}

}  // namespace game::land
