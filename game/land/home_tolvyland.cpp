#include "game/land/home_tolvyland.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/objects/register_land_objects.hpp"
#include "game/rooms/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace inv = home_lib_inventory;

namespace {

double cx() { return rt().screen().content_width() / 2; }
double cy() { return rt().screen().content_height() / 2; }
double screen_left() { return rt().screen().screen_origin_x(); }
double screen_right() { return rt().screen().content_width() - screen_left(); }
bool is_one(const char* key) {
  const Json* v = lib_stats::get_game_data(key);
  return v && v->is_number() && v->get<double>() == 1;
}

}  // namespace

HomeTolvyland::HomeTolvyland() : RoomScene(inv::RoomParams{"tolvyland", 970, std::nullopt, std::nullopt}) {}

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
  if (scratch.value("reset_music", false)) sounds::startRadioMusic(true);
  scratch.erase("reset_music");
  init_scene();
  onBackButtonPressed = [this] { back_pressed(); };
  onApplicationEvent = [this](const std::string& ev) {
    if (ev == "suspend")
      if (auto w = world()) w->on_suspend();
  };
}

void HomeTolvyland::init_scene() {
  if (room) {
    room->destroy();
    room.reset();
  }
  view()->remove_all();
  // The clipping container: the visible screen and a unit beyond it each way.
  const double vw = screen_right() - screen_left();
  const double vh = rt().screen().content_height() - 2 * rt().screen().screen_origin_y();
  frame_ = std::make_shared<engine::display::Container>(vw + 2, vh + 2);
  frame_->name = "room_frame";
  frame_->x = cx();
  frame_->y = cy();
  view()->insert(frame_);
  build_room();
  if (auto w = world()) w->restart_frame_clock();
  lib_stats::start_updating(true);
  enable(true);
  if (auto w = world()) w->start(true);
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
  std::weak_ptr<inv::Room> wr = room;
  w->character_source = [wr]() -> CharacterPtr {
    auto r = wr.lock();
    return r ? r->character() : nullptr;
  };
  std::weak_ptr<World> ww = w;
  sky->add_touch_listener([ww](const engine::TouchEvent& e) {
    auto world = ww.lock();
    return world && !world->destroyed() && world->touch(e);
  });
  sun->room_darkness = [this](bool night, bool instant) { set_darkness(night, instant); };
  sun->room_ready = [this] { return room && world(); };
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
  set_darkness(night, true);
}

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
  if (auto pet = room->character()) pet->set_char_touch(on);
  room->enabled = on;
}

Json HomeTolvyland::pickup() {
  auto w = world();
  auto pet = room ? room->character() : nullptr;
  if (!w || !pet) return Json();
  if (pet->current_state == "air") {
    rooms::move_keeping_place(pet, *w->layers["drag"]);
    return Json();
  }
  const std::string layer = w->check_character_layer();
  rooms::move_keeping_place(pet, *w->layers[w->layers.count(layer) ? layer : "character"]);
  Json drop = {{"drop_y", w->calc_character_y()}};
  if (layer == "character_sea") {
    drop["easing"] = "outElastic";
    drop["easing_diff"] = 200;
    drop["dont_deny"] = true;
  }
  return drop;
}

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
    room->items["character"] = pet;
    const std::string layer = w->check_character_layer();
    w->layers[w->layers.count(layer) ? layer : "character"]->insert(pet);
    pet->touch_override = [this](const engine::TouchEvent& e) { return character_touch(e); };
    pet->set_move_limits(constants::num("char_min_x_outside", -85), constants::num("char_max_x_outside", 565));
    std::weak_ptr<World> ww = w;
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
          const double start = world->world_to_content(s.x + s.x_start).value_or(-1e9);
          const double end = world->world_to_content(s.x + s.x_end).value_or(-1e9);
          if (start >= b.min && start <= b.max && s.x + s.x_start >= here) b.max = start;
          if (end >= b.min && end <= b.max && s.x + s.x_end <= here) b.min = end;
        }
      return b;
    };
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
  }
  if (w) w->on_add_scene_char(show);
}

bool HomeTolvyland::character_touch(const engine::TouchEvent& e) {
  auto pet = room ? room->character() : nullptr;
  auto w = world();
  if (!pet || !w) return false;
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
    const double px = pet->x - pet->position_offset_x;
    std::optional<int> dir;
    if (px < constants::num("char_min_x_outside", -85) + 5) dir = 1;
    else if (px > constants::num("char_max_x_outside", 565) - 5) dir = -1;
    if (dir) {
      if (!w->is_spinning) w->spin(dir);
    } else if (w->is_spinning) {
      w->spin();
    }
    const bool lift = w->check_character_lift_legs();
    if (lift != lift_) {
      rt().bus().post("stats_update", Json{{"action", lift ? "hanging_drop_start" : "hanging_drop_end"}, {"event_id", lib_stats::kMainCharacter}});
      lift_ = lift;
    }
    return false;
  }
  if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && pet->isFocus &&
      pet->current_state == "air") {
    if (pet->new_position_callback) pet->new_position_callback(*pet);
    w->spin();
  }
  return false;
}

void HomeTolvyland::edit(bool on) {
  auto w = world();
  if (!room || !w) return;
  if (on) {
    w->spin();
    if (w->enable) w->enable(false);
  } else if (w->enable) {
    w->enable(true);
  }
  if (auto s = sun()) s->enabled = !on;
  if (room->layers.count("darkness")) room->layers["darkness"]->is_visible = !on;
}

void HomeTolvyland::on_start_shop_mode() {
  if (auto w = world()) w->spin();
}

void HomeTolvyland::on_end_shop_mode() {}

// The back key goes to the HUD; the guard holds only while a press is being handled.
void HomeTolvyland::back_pressed() {
  if (!is_loaded) return;
  is_loaded = false;
  home_lib_interface::onBackButtonPressed();
  is_loaded = true;
}

void HomeTolvyland::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did || !room) return;
  home_lib_interface::new_interface(Json{{"current_scene", "home_tolvyland"}});
  is_loaded = true;
  loaded = true;
}

void HomeTolvyland::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    if (auto w = world()) {
      w->spin();
      w->start(false);
    }
    if (auto pet = room ? room->character() : nullptr) {
      pet->current_state = "unloading";
      pet->stop_runtime();
    }
    is_loaded = false;
    return;
  }
  if (e.phase == engine::scene::Phase::did && globals().composer) {
    auto* composer = globals().composer;
    const std::string me = name();
    rt().post_to_main([composer, me] {
      if (composer->current_name() != me) composer->remove_scene(me);
    });
  }
}

void HomeTolvyland::destroy(const engine::scene::SceneEvent&) {
  if (room) room->destroy();
  room.reset();
  if (frame_) frame_->remove_self();
  frame_.reset();
}

void register_scene(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("home_tolvyland"))
    composer.register_scene("home_tolvyland", [] { return std::make_shared<HomeTolvyland>(); });
}

}  // namespace game::land
