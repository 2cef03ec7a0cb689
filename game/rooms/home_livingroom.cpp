#include "game/rooms/home_livingroom.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/home_lib_inventory.hpp"
#include "game/rooms/home_livingroom_fireplace.hpp"
#include "game/rooms/home_livingroom_hifi.hpp"
#include "game/rooms/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::display::NodePtr;

namespace {

engine::Runtime& rt() { return *globals().rt; }
double cx() { return rt().screen().content_width() / 2; }
double cy() { return rt().screen().content_height() / 2; }
double visible_height() { return inv::shared().screen_bottom - inv::shared().screen_top; }
const std::string kFolder = std::string(inv::kHomeImages) + "livingroom/";
constexpr double kDarknessAlpha = 0.6;

void bus_action(const std::string& action) {
  rt().bus().post("stats_update", Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}});
}
bool gate_action(const std::string& action) {
  return lib_stats::dispatchEvent(Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}}).allowed;
}

}  // namespace

bool stored_flag(const std::string& key, bool fallback, bool own) {
  const Json* v = lib_stats::get_game_data(key, own);
  if (!v || !v->is_number()) return fallback;
  return v->get<double>() == 1;
}

HomeLivingroom::HomeLivingroom() : RoomScene(inv::RoomParams{"livingroom", 970, std::nullopt, std::nullopt}) {}

template <class T>
std::shared_ptr<T> HomeLivingroom::item(const std::string& key) const {
  if (!room) return nullptr;
  auto it = room->items.find(key);
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
}

bool HomeLivingroom::pet_on_floor() const {
  auto pet = room ? room->character() : nullptr;
  return pet && pet->current_state == "floor";
}

bool HomeLivingroom::pet_well() const { return lib_stats::health_priority().is_null(); }

void HomeLivingroom::challenge(const std::string& task, const std::string& subtask) const {
  Json e = {{"task", task}};
  if (!subtask.empty()) e["subtask"] = subtask;
  rt().bus().post("daily_challenge", e);
}

void HomeLivingroom::build(inv::Room& r) {
  for (const char* l : {"back", "middle", "bird", "chair", "character", "box", "front", "goodies", "trash", "table",
                        "darkness", "interface"})
    r.add_layer(l)->name = l;
  const Json& section = home_rooms_data().value("rooms_section", Json::object()).value("livingroom", Json::object());
  auto def_of = [&](const std::string& key) { return utils::text_field(section, key); };
  const double F = constants::num("furniture_y", 265), S = constants::num("y_safe_offset", -10);
  auto keep = [&r](const std::string& key, const NodePtr& n) {
    n->name = key;
    if (auto p = std::dynamic_pointer_cast<inv::Prop>(n)) p->idx = key;
    r.items[key] = n;
  };

  // Floor (its touch only at home) and wall.
  inv::PropCallbacks floor_cb;
  if (!r.friend_mode)
    floor_cb.touch_callback = [this, F](const engine::TouchEvent& e) {
      auto pet = room ? room->character() : nullptr;
      if (e.phase != engine::TouchPhase::began || !pet) return;
      double lx = e.x, ly = e.y;
      if (room->layers.count("character")) room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
      if (pet->check_condition("walk") && ly >= F) pet->walk_to(lx);
    };
  auto floor = inv::new_floor(Json{{"kind", "livingroom"}, {"def_name", def_of("floor")}, {"id", variant("floor")}}, floor_cb);
  floor->x = cx();
  floor->y = 340;
  r.layers["back"]->insert(floor);
  keep("floor", floor);
  auto wall = inv::new_wall(Json{{"kind", "livingroom"}, {"def_name", def_of("wall")}, {"id", variant("wall")}});
  wall->x = cx();
  wall->y = -20;
  r.layers["back"]->insert(wall);
  keep("wall", wall);
  keep("carpet", inv::new_furniture(Json{{"def_name", "carpet"}, {"id", variant("carpet")}, {"x", cx()}, {"y", 300}},
                                    r.layers["back"].get()));

  auto fireplace = inv::new_livingroom_fireplace(
      Json{{"id", variant("fireplace")}, {"x", cx()}, {"y", F - 2}}, r.layers["middle"].get(),
      [this](const NodePtr& target) { on_fireplace(target); });
  keep("fireplace", fireplace);

  inv::PropCallbacks shelf_cb;
  auto bookshelf = inv::new_livingroom_bookshelf(Json{{"id", variant("bookshelf")}, {"x", 70}, {"y", F - 10}},
                                                 r.layers["back"].get(), shelf_cb, nullptr);
  bookshelf->decor_callback = [this](const engine::TouchEvent&) {
    // The ornament is the one the last `nosing` named.
    if (auto o = inv::last_nosing().target.lock()) on_decor(o);
  };
  keep("bookshelf", bookshelf);
  keep("birdstand", inv::new_livingroom_birdstand(Json{{"id", variant("birdstand")}, {"x", 130}, {"y", F + 5}},
                                                  r.layers["middle"].get()));
  auto tv = inv::new_livingroom_tv(Json{{"id", variant("tv")}, {"x", 375}, {"y", 100}}, r.layers["back"].get(), [this] {
    if (room && room->friend_mode) return;
    if (auto hud = home_lib_interface::main_interface()) hud->button_handler(Json{{"name", "button_games"}});
  });
  keep("tv", tv);

  auto hifi = inv::new_livingroom_hifi(Json{{"id", variant("hifi")}, {"x", bookshelf->x + 20}, {"y", bookshelf->y - 126}},
                                       r.layers["back"].get(), [this] { on_radio(); }, [this] { on_radio_play(); },
                                       [this](int id) {
                                         for (const char* s : {"speaker_left", "speaker_right"})
                                           if (auto sp = item<inv::Speaker>(s)) sp->set(id);
                                       });
  keep("hifi", hifi);
  keep("speaker_left", inv::new_livingroom_speaker(Json{{"id", variant("hifi")}, {"kind", "left"}, {"x", 5}, {"y", 83}},
                                                   r.layers["back"].get()));
  keep("speaker_right", inv::new_livingroom_speaker(
                            Json{{"id", variant("hifi")}, {"kind", "right"}, {"x", 480 - 5}, {"y", 83}}, r.layers["back"].get()));

  for (const char* side : {"left", "right"}) {
    const std::string key = std::string("door_") + side;
    const bool left = std::string(side) == "left";
    Json p = {{"def_name", def_of(key)}, {"id", variant(key)}, {"kind", side}, {"x", left ? -135 : 615}, {"y", 315}};
    std::string s = side;
    auto door = inv::new_door(p, r.layers["back"].get(), r.layers["front"].get(), [this, s](bool opened) {
      if (!room) return;
      room->on_open_door(s, opened);
      challenge("open_doors", "livingroom_doors");
    });
    keep(key, door);
  }
  for (const char* side : {"left", "right"}) {
    const bool left = std::string(side) == "left";
    const std::string key = std::string("switch_") + side;
    const std::string data_key = left ? "livingroom_switch_l" : "livingroom_switch_r";
    std::shared_ptr<std::weak_ptr<inv::LightSwitch>> self = std::make_shared<std::weak_ptr<inv::LightSwitch>>();
    auto sw = inv::new_light_switch(Json{{"kind", side}, {"x", left ? -86 : 566}, {"y", 132}}, r.layers["back"].get(),
                                    [this, self, data_key](bool silent) {
                                      auto s = self->lock();
                                      if (!s) return;
                                      lib_stats::set_game_data(data_key, s->switched_on.value_or(true) ? 1 : 0);
                                      if (!silent) set_lamp(std::nullopt);
                                    });
    *self = sw;
    keep(key, sw);
  }
  const auto& sh = inv::shared();
  auto bin = inv::new_recycle_bin(sh.screen_left + 150, sh.screen_bottom + 20, true, r.layers["table"].get());
  r.items["bin"] = bin;

  // The darkness: the fire-lit picture between two side strips, or black over the whole room.
  auto& dark = *r.layers["darkness"];
  auto lit = lib_object::add_image(Json{{"image", kFolder + "lightout/living_lightout_fire.png"}, {"width", 570}, {"height", 360},
                                        {"x", cx()}, {"y", cy()}},
                                   &dark).object;
  keep("darkness", lit);
  auto total = std::make_shared<engine::display::Rect>(970, visible_height());
  total->x = cx();
  total->y = cy();
  total->tint = {0, 0, 0, 1};
  total->alpha = kDarknessAlpha;
  dark.insert(total);
  keep("total_darkness", total);
  auto sides = r.add_group("darkness_sides", "darkness");
  sides->name = "darkness_sides";
  for (const char* side : {"left", "right"}) {
    const bool left = std::string(side) == "left";
    auto strip = std::make_shared<engine::display::Rect>(200, visible_height());
    strip->x = left ? cx() - 285 - 100 : cx() + 285 + 100;
    strip->y = cy();
    strip->tint = {0, 0, 0, 1};
    strip->alpha = kDarknessAlpha;
    sides->insert(strip);
    keep(std::string("darkness_side_") + side, strip);
  }

  std::weak_ptr<engine::display::Node> wr = r.weak_from_this();
  r.on_set_dirty = [wr](const Json& e) {
    if (auto room = std::static_pointer_cast<inv::Room>(wr.lock())) add_neglect_trash(*room, e);
  };
}

void HomeLivingroom::set_darkness() {
  if (!room) return;
  auto fire = item<inv::Fireplace>("fireplace");
  const bool lamp = stored_flag("livingroom_lamp_on", true);
  const bool burning = fire && fire->is_burning.value_or(false);
  auto lit = room->items.count("darkness") ? room->items["darkness"] : nullptr;
  const bool show_lit = !lamp && burning;
  if (lit) {
    lit->is_visible = show_lit;
    if (show_lit) {
      lit->set_effect("filter.custom.flag_shader_h");
      lit->effect.set("amount", 0.02);
      lit->effect.set("intensity", 8);
      lit->effect.set("speed", 10);
      lit->effect.set("offset", 0);
    } else {
      lit->set_effect("");
    }
  }
  if (room->groups.count("darkness_sides")) room->groups["darkness_sides"]->is_visible = show_lit;
  if (room->items.count("total_darkness")) room->items["total_darkness"]->is_visible = !lamp && !burning;
}

void HomeLivingroom::set_lamp(std::optional<bool> state, bool silent) {
  if (!room) return;
  const bool on = state ? *state : !stored_flag("livingroom_lamp_on", true);
  if (!silent) {
    if (pet_well() && pet_on_floor())
      bus_action(std::string(on ? "turn_light_on" : "turn_light_off") + (room->friend_mode ? "_friend" : ""));
    challenge("livingroom_light");
  }
  lib_stats::set_game_data("livingroom_lamp_on", on ? 1 : 0);
  set_darkness();
}

void HomeLivingroom::on_fireplace(const NodePtr& target) {
  if (!room || !target) return;
  const std::string kind = target->props.value("kind", "");
  if (kind == "switch") {
    auto fire = item<inv::Fireplace>("fireplace");
    const bool burning = fire && fire->is_burning.value_or(false);
    set_darkness();
    lib_stats::set_game_data("livingroom_fire", burning ? 1 : 0);
    if (!room->friend_mode && pet_well() && pet_on_floor()) bus_action(burning ? "set_fire_on" : "set_fire_off");
  } else if (kind == "selfie") {
    if (auto pet = room->character()) {
      pet->set_follow_eyes(false);
      pet->reset_eyes();
    }
  }
}

void HomeLivingroom::on_decor(const NodePtr& o) {
  if (!room) return;
  const std::string kind = o->props.value("kind", "");
  if (kind == "book") {
    if (!room->friend_mode && pet_on_floor()) gate_action("school_touch_book");
    rooms::play("school_book_touch");
  } else if (kind == "duck") {
    rooms::play("livingroom_duck");
  } else if (kind == "camera") {
    rooms::play("camera_flash");
    flash();
    take_selfie();
  }
}

void HomeLivingroom::flash() {
  auto shelf = item<inv::Bookshelf>("bookshelf");
  if (!shelf || !shelf->items.count("camera")) return;
  auto camera = shelf->items["camera"];
  NodePtr f = shelf->items.count("camera_flash") ? shelf->items["camera_flash"] : nullptr;
  if (!f) {
    f = lib_object::add_image(Json{{"image", kFolder + "lvr_camera_flash.png"}, {"width", 170}, {"height", 146},
                                   {"blend", "add"}, {"alpha", 0.5}, {"x", camera->x + 5}, {"y", camera->y - 5}},
                              shelf->layers["front"].get()).object;
    f->name = "camera_flash";
    shelf->items["camera_flash"] = f;
  }
  f->is_visible = true;
  f->x_scale = f->y_scale = 0.01;
  lib_object::cancel_tween_slot(*f, "transition");
  engine::tween::Params up(75);
  std::weak_ptr<engine::display::Node> wf = f;
  up.on_complete = [wf] {
    auto n = wf.lock();
    if (!n) return;
    engine::tween::Params down(75);
    down.on_complete = [wf] {
      if (auto m = wf.lock()) m->is_visible = false;
    };
    lib_object::set_tween_slot(*n, "transition", lib_object::tweens().to(n, {{"xScale", 0.001}, {"yScale", 0.001}}, down));
  };
  lib_object::set_tween_slot(*f, "transition", lib_object::tweens().to(f, {{"xScale", 1.25}, {"yScale", 1.25}}, up));
}

void HomeLivingroom::take_selfie() {
  if (!room) return;
  auto look_ahead = [this] {
    if (auto pet = room ? room->character() : nullptr) {
      pet->set_follow_eyes(false);
      pet->reset_eyes();
    }
  };
  look_ahead();
  if (room->friend_mode) return;
  room->cancel_timer("take_selfie");
  room->timers.set("take_selfie", lib_object::timers().after(0, room->guard([this, look_ahead](const engine::TimerEvent&) {
    if (!room) return;
    room->timers.erase("take_selfie");
    if (!pet_on_floor()) return;
    look_ahead();
    if (!gate_action("take_selfie")) return;
    // The picture itself goes into the fireplace's selfie frame once that frame is built.
    challenge("take_selfie");
  })));
}

void HomeLivingroom::on_radio() {
  auto hifi = item<inv::Hifi>("hifi");
  if (!room || !hifi) return;
  const std::string fr = room->friend_mode ? "_friend" : "";
  if (hifi->is_playing) {
    if (pet_on_floor()) {
      const Json& s = globals().session;
      int index = 0;
      if (s.contains("music_index") && s["music_index"].is_number_integer()) index = s["music_index"].get<int>();
      gate_action("turn_radio_on_" + std::to_string(index) + fr);
    }
    challenge("radio_on");
  } else if (pet_on_floor()) {
    gate_action("turn_radio_off" + fr);
  }
  for (const char* s : {"speaker_left", "speaker_right"})
    if (auto sp = item<inv::Speaker>(s)) sp->emit_notes(hifi->is_playing);
}

void HomeLivingroom::on_radio_play() {
  auto hifi = item<inv::Hifi>("hifi");
  if (!hifi) return;
  for (const char* s : {"speaker_left", "speaker_right"})
    if (auto sp = item<inv::Speaker>(s)) sp->play(hifi->is_playing);
  if (!home_lib_interface::fields().edit_mode) lib_stats::set_game_data("hifi", hifi->is_playing ? 1 : 0);
}

void HomeLivingroom::edit(bool on) {
  auto tv = item<inv::Tv>("tv");
  auto hifi = item<inv::Hifi>("hifi");
  if (on) {
    if (tv && tv->switched_on) tv->switch_on(false);
    if (hifi && hifi->is_playing) hifi->play(false);
    if (room)
      for (auto& [key, n] : room->items)
        if (auto f = std::dynamic_pointer_cast<inv::Furniture>(n); f && f->opened) f->open(false);
  } else {
    if (tv && !tv->switched_on) tv->switch_on(true);
    if (hifi) hifi->play(stored_flag("hifi", false, true));
  }
  if (room && room->layers.count("darkness")) room->layers["darkness"]->is_visible = !on;
  RoomScene::edit(on);
}

void HomeLivingroom::built(home_lib_inventory::Room&) {
  if (!room) return;
  if (auto fire = item<inv::Fireplace>("fireplace")) fire->set_fire(stored_flag("livingroom_fire", false), true);
  for (auto [key, data_key] : {std::pair{"switch_left", "livingroom_switch_l"}, {"switch_right", "livingroom_switch_r"}})
    if (auto sw = item<inv::LightSwitch>(key)) sw->switch_on(stored_flag(data_key, true), true);
  set_lamp(stored_flag("livingroom_lamp_on", true), true);
  if (!home_lib_interface::fields().edit_mode)
    if (auto hifi = item<inv::Hifi>("hifi")) hifi->play(stored_flag("hifi", false, true), true);
}

}  // namespace game::rooms
