#include "game/leisure/home_disco.hpp"

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/toggle.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/home_lib_inventory.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_disco {

namespace inv = home_lib_inventory;
using engine::TouchPhase;

namespace {
double cw() { return rt().screen().content_width(); }
const Json& def() { return data_table("data/leisure/disco.json", "HOME_DISCO"); }
double num(const Json& section, const char* key, double fallback) {
  return section.is_object() ? utils::number_field(section, key, fallback) : fallback;
}
const Json& section(const char* k) {
  static const Json empty = Json::object();
  auto it = def().find(k);
  return it != def().end() && it->is_object() ? *it : empty;
}
double place(const char* item, const char* axis, double fallback) {
  const Json& p = section("places");
  return p.contains(item) ? num(p[item], axis, fallback) : fallback;
}
}  // namespace

HomeDisco::HomeDisco()
    : LeisureRoom(inv::RoomParams{"disco", num(section("room"), "width", 1180), num(section("room"), "char_min_x", 20),
                                num(section("room"), "char_max_x", 620)}) {}

void HomeDisco::create(const engine::scene::SceneEvent&) {
  sounds::bgMusic(std::nullopt);
  // The disco starts clean every visit.
  if (Json* trash = lib_stats::get_game_data("disco_trash", true); trash && !trash->is_null())
    lib_stats::set_game_data("disco_trash", Json(), true);
  open_room(nullptr, nullptr, [this] { load_interface(true); });
}

void HomeDisco::build(inv::Room& r) {
  for (const Json& l : def().value("layers", Json::array()))
    if (l.is_string()) r.add_layer(l.get<std::string>())->name = l.get<std::string>();
  for (const char* l : {"back", "dj_equipment", "middle", "character", "front", "table", "interface"})
    if (!r.layers.count(l)) r.add_layer(l)->name = l;
  for (const auto& [k, v] : section("raised_layers").items())
    if (r.layers.count(k) && v.is_number()) r.layers[k]->y = -v.get<double>();
  const Json& record = inv::def_list("disco");
  auto set_of = [&](const char* k) { return Json{{k, record.value(k, Json::array())}}; };
  auto keep = [&](const std::string& key, const engine::display::NodePtr& n) {
    n->name = key;
    if (auto p = std::dynamic_pointer_cast<inv::Prop>(n)) p->idx = key;
    r.items[key] = n;
  };
  std::weak_ptr<HomeDisco> self = weak_from_this();
  auto& back = *r.layers["back"];
  const Json& fl = section("floor");
  const Json& wl = section("wall");

  inv::PropCallbacks floor_cb;
  if (!r.friend_mode)
    floor_cb.touch_callback = [self](const engine::TouchEvent& e) {
      if (auto s = self.lock()) s->floor_touch(e);
    };
  auto floor = inv::new_floor(Json{{"kind", "disco"}, {"def", set_of("floor")}, {"def_name", "floor"}, {"id", 1},
                                   {"width", num(fl, "width", 580)}, {"height", num(fl, "depth", 150)},
                                   {"perspective_offset", num(fl, "perspective_offset", 300)}},
                              floor_cb);
  floor->x = cw() / 2;
  floor->y = 340;
  back.insert(floor);
  keep("floor", floor);
  auto wall = inv::new_wall(Json{{"kind", "disco"}, {"def", set_of("wall")}, {"def_name", "wall"}, {"id", 1},
                                 {"height", num(wl, "height", 203)}, {"width", num(wl, "width", 830)},
                                 {"perspective_offset", num(fl, "perspective_offset", 300)}, {"floor_height", num(fl, "depth", 150)}});
  wall->x = cw() / 2 + num(wl, "x_offset", -125);
  wall->y = -20;
  back.insert(0, wall);
  keep("wall", wall);
  auto door = inv::new_door(Json{{"def", set_of("doors")}, {"def_name", "doors"}, {"id", 1}, {"kind", "right"},
                                 {"x", place("door_right", "x", 687)}, {"y", place("door_right", "y", 299)}},
                            &back, r.layers["front"].get(), leisure_room::door_to_land(r));
  keep("door_right", door);
  auto preloader = [&](const char* item, const char* def_name, std::size_t row, engine::display::Group* layer) {
    const Json& rows = record.value(def_name, Json::array());
    if (!rows.is_array() || rows.size() < row) {
      inv::log(std::string("ERROR - the disco has no ") + def_name + " row " + std::to_string(row));
      return;
    }
    auto p = inv::new_preloader(Json{{"data", rows[row - 1]}, {"x", place(item, "x", 0)}, {"y", place(item, "y", 0)}}, layer);
    keep(item, p);
  };
  preloader("plant", "plant", 1, &back);
  preloader("dj_desk", "dj_desk", 1, r.layers["dj_equipment"].get());
  preloader("sidewall_back", "sidewall", 2, &back);
  preloader("sidewall_front", "sidewall", 1, r.layers["front"].get());
}

void HomeDisco::load_interface(bool on) {
  if (!room) return;
  room->destroy_item("interface");
  if (!on || !room->parent()) return;
  std::weak_ptr<HomeDisco> self = weak_from_this();
  disco_panel::PanelParams pp;
  pp.group = room->parent();
  pp.callback = [self](std::optional<int> id, const engine::display::NodePtr& object) {
    if (auto s = self.lock()) s->on_panel(id, object);
  };
  pp.condition = [](const engine::TouchEvent&) { return true; };
  pp.touch_callback = [self](const engine::TouchEvent&) {
    auto s = self.lock();
    if (s && s->room)
      if (auto p = s->room->character()) p->reset_eyes();
  };
  auto panel = disco_panel::new_dance_panel(pp);
  panel->name = "interface";
  room->items["interface"] = panel;
}

disco_panel::DancePanelPtr HomeDisco::panel() const {
  if (!room) return nullptr;
  auto it = room->items.find("interface");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<disco_panel::DancePanel>(it->second);
}

void HomeDisco::on_panel(std::optional<int> id, const engine::display::NodePtr& object) {
  const disco_panel::DanceButton* row = id ? disco_panel::dance_button(*id) : nullptr;
  if (row && row->kind == "sound") {
    sounds::play_sound("disco_whistle_button");
    return;
  }
  if (row && row->kind == "dancers") {
    if (auto t = std::dynamic_pointer_cast<toggle::Toggle>(object)) dancers_on = t->state;
    return;
  }
  // The pet dances the move, or goes back to the idle dance when the queue ran empty.
  auto p = room ? room->character() : nullptr;
  if (!p || p->current_state != "floor") return;
  lib_stats::dispatchEvent(Json{{"action", row ? "dance_" + row->name : std::string("dance_idle")},
                                {"event_id", lib_stats::kMainCharacter}, {"speak", false}});
}

void HomeDisco::floor_touch(const engine::TouchEvent& e) {
  if (room) leisure_room::walk_on_floor(*room, e, num(section("floor"), "top_y", 191));
}

void HomeDisco::add_scene_char(bool show, bool) {
  if (lib_stats::state().tutorial_mode || !room) return;
  room->destroy_item("character");
  if (show) {
    lib_character::Options o;
    o.follow_eyes = o.char_touch = o.char_flip = true;
    o.animation_file = "disco";
    o.speech_group = room->layers["interface"];
    std::weak_ptr<HomeDisco> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      return s && s->room ? rooms::carry_layer_switch(*s->room) : Json();
    };
    auto p = lib_character::new_character(o);
    p->name = "character";
    p->x = cw() / 2 + 10;
    p->original_y = constants::num("character_y", 305) - 35;
    p->y = *p->original_y;
    p->current_state = "floor";
    p->current_room = "disco";
    p->idx = "character";
    p->props["idx"] = "character";
    double facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) facing = -facing;
    p->set_char_flip(true, facing);
    p->set_move_limits(params_.char_min_x.value_or(20), params_.char_max_x.value_or(620));
    room->layers["character"]->insert(p);
    room->items["character"] = p;
  }
  room->on_add_scene_char(show);
}

void HomeDisco::on_show() {
  if (auto& hud = home_lib_interface::main_interface()) hud->set_menu("home_disco");
}

void HomeDisco::on_hidden() {
  if (auto& hud = home_lib_interface::main_interface()) hud->set_menu("house");
}

void HomeDisco::destroy(const engine::scene::SceneEvent& e) {
  RoomScene::destroy(e);
  sounds::startRadioMusic(true);
}

void register_scenes(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("home_disco")) composer.register_scene("home_disco", [] { return std::make_shared<HomeDisco>(); });
}

}  // namespace game::home_disco
