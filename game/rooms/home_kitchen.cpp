#include "game/rooms/home_kitchen.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/gift_box.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/rooms/structure.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::TouchEvent;
using engine::TouchPhase;

namespace {

// The kitchen's debug line: "KITCHEN (seconds): message".
void klog(const std::string& message) {
  if (!utils::is_true(globals().zerilo_settings, "debug")) return;
  const long long secs = static_cast<long long>(std::floor(rt().device_clock().seconds()));
  engine::log::always("", "KITCHEN (" + std::to_string(secs) + "): " + message);
}

bool own_flag(const std::string& key) {
  const Json* v = lib_stats::get_game_data(key, true);
  return v && !v->is_null() && !(v->is_boolean() && !v->get<bool>());
}

// A stored 1/0 switch: unset or 1 is on.
bool stored_on(const std::string& key) {
  const Json* v = lib_stats::get_game_data(key);
  return !v || v->is_null() || (v->is_number() && v->get<double>() == 1);
}

std::optional<int> stored_food_id(const std::string& key) {
  const Json* v = lib_stats::get_game_data(key);
  if (!v || !v->is_number_integer()) return std::nullopt;
  return v->get<int>();
}

Json effects_with_wc(const items_def_food::FoodDef& d) {
  Json fx = Json::array();
  for (const auto& e : d.effects) fx.push_back(Json{{"name", e.name}, {"value", e.value}});
  if (!fx.empty()) fx.push_back(Json{{"name", "wc"}, {"value", 1}});
  return fx;
}

const std::map<std::string, std::string> kCookingScenes = {
    {"pancake", "cooking_pancakes"}, {"pie", "cooking_pie"}, {"pizza", "cooking_pizza"}};

}  // namespace

const Dish* dish_of(const std::string& name) {
  static const std::map<std::string, Dish> dishes = {{"pie", {"pie", 48, 49, true}},
                                                     {"pancake", {"pancake", 47, 47, false}},
                                                     {"pizza", {"pizza", 39, 40, true}}};
  auto it = dishes.find(name);
  return it == dishes.end() ? nullptr : &it->second;
}

MinigameDishPtr new_minigame_dish(const Json& params, engine::display::Group* group) {
  auto dish = std::make_shared<MinigameDish>();
  dish->params = params;
  const int id = static_cast<int>(utils::number_field(params, "id", 0));
  const double scale = utils::number_field(params, "scale", 0.75);
  const items_def_food::FoodDef* d = items_def_food::get(id);
  const Json raw = d ? d->raw : Json::object();
  const Json sh = raw.value("shadow", Json::object());
  const double w = utils::number_field(raw, "width", 48), h = utils::number_field(raw, "height", 48);
  auto shadow = lib_object::add_image(Json{{"image", "images/shop/food/shadow_food.png"},
                                           {"width", w * utils::number_field(sh, "s_x", 1) * scale},
                                           {"height", 15 * utils::number_field(sh, "s_y", 1) * scale},
                                           {"x", utils::number_field(sh, "x", 0)},
                                           {"y", utils::number_field(sh, "y", 0) - h / 2 * scale},
                                           {"alpha", utils::number_field(sh, "a", 1)},
                                           {"blend", "multiply"}},
                                      dish.get());
  if (shadow.object) {
    shadow.object->name = "shadow";
    dish->items["shadow"] = shadow.object;
  }
  auto food = lib_object::add_image(Json{{"image", utils::text_field(raw, "image")}, {"width", w}, {"height", h}, {"anchor_y", 1}},
                                    dish.get());
  if (food.object) {
    food.object->name = "food";
    food.object->x_scale = food.object->y_scale = scale;
    dish->items["food"] = food.object;
  }
  dish->x = utils::number_field(params, "x", 0);
  dish->y = utils::number_field(params, "y", 0);
  if (group) group->insert(dish);
  return dish;
}

// ---- the scene ----

HomeKitchen::HomeKitchen() : RoomScene(inv::RoomParams{"kitchen", 970, std::nullopt, std::nullopt}) {}

std::shared_ptr<inv::KitchenTable> HomeKitchen::table() const {
  if (!room || !room->items.count("table")) return nullptr;
  return std::dynamic_pointer_cast<inv::KitchenTable>(room->items.at("table"));
}
std::shared_ptr<inv::KitchenOven> HomeKitchen::oven() const {
  if (!room || !room->items.count("oven")) return nullptr;
  return std::dynamic_pointer_cast<inv::KitchenOven>(room->items.at("oven"));
}
std::shared_ptr<inv::KitchenFridge> HomeKitchen::fridge() const {
  if (!room || !room->items.count("fridge")) return nullptr;
  return std::dynamic_pointer_cast<inv::KitchenFridge>(room->items.at("fridge"));
}

void HomeKitchen::create(const engine::scene::SceneEvent& e) {
  is_first_run = !own_flag("kitchen_visited");
  if (is_first_run) {
    allow_gift_box = false;
    disable_ui_rv = true;
    klog("WARNING: rv force disabled - first scene run");
  }
  RoomScene::create(e);
  update_food_bag();
  onBackButtonPressed = [this] { onBackButton(); };
}

bool HomeKitchen::onBackButton() {
  if (!loaded) return false;
  loaded = false;
  loaded = home_lib_interface::onBackButtonPressed();
  return true;
}

bool HomeKitchen::shows_character() const {
  if (home_lib_interface::fields().shop_mode) return false;
  const Json* sleeping = lib_stats::get_game_data("char_sleeping");
  return !(sleeping && sleeping->is_number() && sleeping->get<double>() == 1);
}

CharacterPtr HomeKitchen::make_character() {
  lib_character::Options o;
  o.char_touch = true;
  o.char_flip = true;
  o.animation_file = "kitchen";
  if (room && room->layers.count("interface")) o.speech_group = room->layers["interface"];
  const Json* dirty = lib_stats::get_game_data("is_dirty");
  o.is_dirty = room && !room->friend_mode && dirty && dirty->is_boolean() && dirty->get<bool>();
  std::weak_ptr<engine::display::Node> wr = room;
  o.pickup_callback = [wr]() -> Json {
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    if (!r) return nullptr;
    auto pet = r->character();
    if (!pet) return nullptr;
    const std::string layer = pet->current_state == "air" ? "table" : "character";
    if (r->layers.count(layer) && pet->parent() != r->layers[layer].get()) r->layers[layer]->insert(pet);
    return nullptr;
  };
  return lib_character::new_character(o);
}

void HomeKitchen::add_scene_char(bool show, bool from_shop) {
  if (lib_stats::state().tutorial_mode || !room) return;
  RoomScene::add_scene_char(show, from_shop);
  auto pet = room->character();
  if (show && pet) {
    pet->original_y = pet->y;
    if (auto t = table()) t->char_obj = pet;
    int facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) facing = -facing;
    pet->set_char_flip(true, facing);
    check_first_time_room_visit();
  }
}

void HomeKitchen::check_first_time_room_visit() {
  if (own_flag("kitchen_visited")) return;
  if (lib_stats::state().tutorial_mode) {
    klog("ERROR: check_first_time_room_visit - tutorial mode");
    return;
  }
  if (room && room->friend_mode) {
    klog("ERROR: check_first_time_room_visit - friend mode");
    return;
  }
  auto f = fridge();
  if (!room || !room->character() || !f || !f->items.count("drawer_bottom")) return;
  auto part = f->items["drawer_bottom"];
  f->touch_part(TouchEvent{0, TouchPhase::began, 0, 0}, part);
  lib_stats::set_game_data("kitchen_visited", true, true);
}

void HomeKitchen::on_set_dirty(const Json& e) {
  if (!room) return;
  const Json range = constants::get("trash_cnt_level_" + std::to_string(e.value("dirt_level", 0)));
  if (!range.is_array() || range.size() != 2 || !range[0].is_number() || !range[1].is_number()) return;
  room->add_trash(static_cast<int>(rt().random()(range[0].get<long long>(), range[1].get<long long>())));
}

void HomeKitchen::build(inv::Room& r) {
  for (const char* l : {"back", "middle", "character", "box", "front", "goodies", "trash", "table", "darkness", "interface"})
    r.add_layer(l)->name = l;
  const bool own = !r.friend_mode;
  const double fy = constants::num("furniture_y", 265);
  auto variant = [&](const std::string& key) {
    auto it = r.room_data.find(key);
    return inv::safe_variant(it == r.room_data.end() ? Json() : *it, "kitchen " + key);
  };
  auto add = [&](const std::string& key, const NodePtr& item) {
    if (!item) return;
    item->name = key;
    r.items[key] = item;
  };
  std::weak_ptr<engine::display::Node> wself = r.weak_from_this();
  auto floor_touch = [this](const TouchEvent& e) {
    if (e.phase != TouchPhase::began || !room) return;
    auto pet = room->character();
    if (pet && pet->check_condition("walk") && e.y >= constants::num("furniture_y", 265)) {
      double lx = 0, ly = 0;
      room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
      pet->walk_to(lx);
    }
    hide_table();
  };
  inv::PropCallbacks floor_cb, wall_cb;
  if (own) {
    floor_cb.touch_callback = floor_touch;
    wall_cb.touch_callback = [this](const TouchEvent& e) {
      if (e.phase == TouchPhase::began) hide_table();
    };
  }
  auto floor = inv::new_floor(Json{{"kind", "kitchen"}, {"def_name", "kitchen_floor"}, {"id", variant("floor")}}, floor_cb);
  floor->x = cw() / 2;
  floor->y = 340;
  r.layers["back"]->insert(floor);
  add("floor", floor);
  auto wall = inv::new_wall(Json{{"kind", "kitchen"}, {"def_name", "kitchen_wall"}, {"id", variant("wall")}}, wall_cb);
  wall->x = cw() / 2;
  wall->y = -20;
  r.layers["back"]->insert(wall);
  add("wall", wall);
  auto tiles = inv::new_kitchen_tiles(Json{{"kind", "kitchen"}, {"def_name", "kitchen_tiles"}, {"id", variant("tiles")}});
  tiles->x = cw() / 2;
  tiles->stand_at_view_top();
  r.layers["back"]->insert(tiles);
  add("tiles", tiles);

  auto& middle = r.layers["middle"];
  auto furniture_cb = [this](const std::string& key) {
    inv::PropCallbacks cb;
    cb.open_callback = [this, key](const NodePtr& part) { furniture_open_callback(key, part); };
    cb.set_callback = [this](int) { fix_sink_top(); };
    return cb;
  };
  const double ox = 70;
  inv::PropCallbacks oven_cb = furniture_cb("oven");
  auto oven = inv::new_kitchen_oven(Json{{"id", variant("oven")}, {"x", ox}, {"y", fy}, {"sound_open", "owen_open"},
                                         {"sound_close", "owen_close"}, {"food_scale", 0.5}},
                                    middle.get(), oven_cb);
  oven->move_food = [this](const TouchEvent& e) { return move_food(e); };
  add("oven", oven);
  auto sink = inv::new_kitchen_sink(Json{{"id", variant("sink")}, {"x", ox + 110 + 0.5}, {"y", fy}}, middle.get(), furniture_cb("sink"));
  add("sink", sink);
  inv::PropCallbacks drawer_cb = furniture_cb("drawer_right");
  drawer_cb.callback = [this](const NodePtr& part, const Json&) {
    auto p = std::dynamic_pointer_cast<inv::Part>(part);
    if (!room || room->friend_mode || !p || !p->opened) return;
    if (auto pet = room->character(); pet && pet->current_state == "floor") send("open_drawer", false);
  };
  auto drawer = inv::new_furniture(Json{{"def_name", "kitchen_drawer"}, {"id", variant("drawer_right")}, {"x", ox + 220 + 0.5}, {"y", fy}},
                                   middle.get(), drawer_cb);
  add("drawer_right", drawer);
  inv::PropCallbacks fridge_cb;
  fridge_cb.callback = [this](const NodePtr& part, const Json&) { fridge_callback(part); };
  fridge_cb.open_callback = [this](const NodePtr& part) { furniture_open_callback("fridge", part); };
  auto fr = inv::new_kitchen_fridge(Json{{"id", variant("fridge")}, {"x", ox + 333 - 5}, {"y", fy}, {"sound_open", "fridge_open"},
                                         {"sound_close", "fridge_close"}},
                                    middle.get(), fridge_cb);
  add("fridge", fr);

  // The three upper drawers, edge to edge.
  struct Upper {
    const char* key;
    const char* food;
    const char* variation;
    double shadow_offset;
  };
  const Upper uppers[] = {{"upper_drawer_1", "pie", "left", 14}, {"upper_drawer_2", "pancake", "", 0}, {"upper_drawer_3", "pizza", "right", -4}};
  double ux = ox - 13;
  inv::KitchenUpperDrawerPtr last;
  for (const auto& u : uppers) {
    Json p = {{"id", variant(u.key)}, {"x", ux}, {"y", 120}, {"food_id", u.food}};
    if (*u.variation) p["variation"] = u.variation;
    if (u.shadow_offset != 0) p["shadow_offset"] = u.shadow_offset;
    if (!own) p["no_inside"] = true;
    const std::string key = u.key;
    inv::PropCallbacks cb;
    cb.open_callback = [this, key](const NodePtr& part) { drawer_open_callback(key, part); };
    auto d = inv::new_kitchen_upper_drawer(p, middle.get(), cb, [this, key](const TouchEvent& e) { return food_callback(key, e); });
    d->idx = key;
    add(key, d);
    const Json& row = d->row();
    ux += row.contains("image") ? utils::number_field(row["image"], "width", 65) : 65;
    last = d;
  }
  auto clock = inv::new_kitchen_clock(Json{{"id", variant("clock")}, {"x", last->x + 78}, {"y", last->y - 36}}, r.layers["back"].get());
  add("clock", clock);
  auto tools = inv::new_kitchen_tools(Json{{"x", ox + 22}, {"y", 120 + 5}}, r.layers["back"].get(), [this] {
    rooms::play("cutlery");
    if (room)
      if (auto pet = room->character(); pet && pet->current_state == "floor") send("touch_cutlery", true, true);
    rt().bus().post("daily_challenge", Json{{"task", "cutlery_swing"}});
  });
  add("tools", tools);
  auto spices = inv::new_kitchen_spices(Json{{"x", fr->x - 105}, {"y", 120 + 23}}, middle.get(), [this](const TouchEvent& e) {
    if (!room) return;
    auto pet = room->character();
    if (!pet) return;
    if (e.phase == TouchPhase::began) {
      if (!room->friend_mode && !lib_stats::health_priority().is_object() && pet->current_state == "floor") send("touch_spices", false);
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      pet->set_follow_eyes(false);
      pet->reset_eyes();
    }
  });
  add("spices", spices);

  inv::KitchenTableCallbacks tcb;
  tcb.eat_callback = [this](int id) { eat_callback(id); };
  tcb.oven_callback = [this](int id) { oven_callback(id); };
  tcb.edit_callback = [this](const Json&) {
    if (auto t = table()) t->hide_food_items();
  };
  tcb.hide_store_button = [this] {
    store_buttons["food_1"] = false;
    home_lib_interface::show_store_button(Json{{"which", "food_1"}, {"mode", false}});
  };
  auto tbl = inv::new_kitchen_table(Json{{"kind", "kitchen"}, {"id", variant("table")}, {"x", cw() / 2}, {"y", ch() / 2},
                                         {"force_disable_rv_item", is_first_run}},
                                    r.layers["table"].get(), tcb, oven);
  add("table", tbl);

  // The side doors.
  for (const std::string side : {"left", "right"}) {
    const std::string key = "door_" + side;
    auto door = inv::new_door(Json{{"def_name", "doors"}, {"id", variant(key)}, {"kind", side}, {"x", side == "left" ? -135 : 615}, {"y", 315}},
                              r.layers["back"].get(), r.layers["front"].get(), [wself, side](bool opened) {
                                auto rm = std::static_pointer_cast<inv::Room>(wself.lock());
                                if (!rm || rm->destroyed()) return;
                                rm->on_open_door(side, opened);
                                rt().bus().post("daily_challenge", Json{{"task", "open_doors"}, {"subtask", "kitchen_doors"}});
                              });
    door->idx = key;
    add(key, door);
  }
  for (const std::string side : {"left", "right"}) {
    const std::string key = "switch_" + side;
    auto sw = inv::new_light_switch(Json{{"kind", side}, {"x", side == "left" ? -86 : 566}, {"y", 132}}, r.layers["back"].get());
    std::weak_ptr<inv::LightSwitch> wsw = sw;
    sw->callback = [this, side, wsw](bool silent) {
      auto s = wsw.lock();
      if (s) switch_callback(side, s->switched_on.value_or(true), silent);
    };
    add(key, sw);
  }
  auto bin = inv::new_recycle_bin(Json{{"x", inv::shared().screen_left + 150}, {"y", inv::shared().screen_bottom + 20}, {"hideable", true}},
                                  r.layers["table"].get());
  add("bin", bin);
  const double visible_h = inv::shared().screen_bottom - inv::shared().screen_top;
  auto dark = std::make_shared<engine::display::Rect>(970, visible_h);
  dark->fill = {0, 0, 0, 1};
  dark->alpha = constants::num("darkness_alpha", 0.6);
  dark->x = cw() / 2;
  dark->y = (inv::shared().screen_top + inv::shared().screen_bottom) / 2;
  dark->is_visible = false;
  r.layers["darkness"]->insert(dark);
  add("darkness", dark);
  // As tall as the view and at its middle, also after a change of shape.
  window_edges::Objects darkness;
  darkness.down_the_view.push_back(dark);
  window_edges::keep(r.shared_from_this(), std::move(darkness));
  // The gift box, when it waits here.
  const Json* gift_room = lib_stats::get_game_data("last_gift_box_room", true);
  if (gift_room && gift_room->is_string() && *gift_room == "kitchen") inv::show_new_gift_box(r, 420, 270);

  // The drawer unit above the other furniture, the sink above everything.
  middle->to_front(drawer.get());
  middle->to_front(sink.get());
  fix_sink_top();
  r.on_set_dirty = [this](const Json& e) { on_set_dirty(e); };
}

void HomeKitchen::built(inv::Room& r) {
  // Each switch shows its stored position without effect; its callback writes the key back.
  for (const auto& [key, data_key] : std::vector<std::pair<std::string, std::string>>{{"switch_left", "kitchen_switch_l"}, {"switch_right", "kitchen_switch_r"}})
    if (auto sw = std::dynamic_pointer_cast<inv::LightSwitch>(r.items[key])) sw->switch_on(stored_on(data_key), true);
  toggle_lamp(stored_on("kitchen_lamp_on"), true);
  if (auto o = oven()) {
    const auto id = stored_food_id("oven_food_id");
    if (id && !items_def_food::get(*id)) klog("ERROR: oven_food_id " + std::to_string(*id) + " has no food: the oven stays empty");
    o->add_food(id && items_def_food::get(*id) ? id : std::nullopt, true);
  }
  check_cooked_food();
}

// ---- the lamp and switches ----

void HomeKitchen::switch_callback(const std::string& side, bool up, bool silent) {
  lib_stats::set_game_data(side == "left" ? "kitchen_switch_l" : "kitchen_switch_r", up ? 1 : 0);
  if (!silent) toggle_lamp();
}

void HomeKitchen::toggle_lamp(std::optional<bool> state, bool silent) {
  const bool on = state.value_or(!stored_on("kitchen_lamp_on"));
  if (!silent) {
    auto pet = room ? room->character() : nullptr;
    if (!lib_stats::health_priority().is_object() && pet && pet->current_state == "floor")
      send(on ? "turn_light_on" : "turn_light_off", false, true);
    rt().bus().post("daily_challenge", Json{{"task", "kitchen_light"}});
  }
  if (room && room->items.count("darkness")) room->items["darkness"]->is_visible = !on;
  lib_stats::set_game_data("kitchen_lamp_on", on ? 1 : 0);
}

void HomeKitchen::send(const std::string& action, bool through_gate, bool friend_suffix) {
  const std::string a = friend_suffix && room && room->friend_mode ? action + "_friend" : action;
  if (through_gate) lib_stats::dispatchEvent(Json{{"action", a}});
  else rt().bus().post("stats_update", Json{{"action", a}});
}

// ---- fridge, table, bags ----

bool HomeKitchen::fridge_bottom_open() const {
  auto f = fridge();
  if (!f || !f->items.count("drawer_bottom")) return false;
  auto p = std::dynamic_pointer_cast<inv::Part>(f->items.at("drawer_bottom"));
  return p && p->opened;
}

void HomeKitchen::fridge_callback(const NodePtr& part) {
  if (!room) return;
  auto f = fridge();
  if (!room->friend_mode && part && part->name == "drawer_bottom") {
    if (auto t = table()) {
      const bool open = fridge_bottom_open();
      room->set_char_for_eating(open);
      t->show(open);
    }
    update_food_bag();
  }
  if (f && f->check_opened()) send(room->friend_mode ? "open_fridge_friend" : "open_fridge", true);
}

void HomeKitchen::update_food_bag() {
  auto f = fridge();
  if (!room || !f) return;
  if (room->friend_mode) {
    const Json* cnt = lib_stats::get_game_data("tmp_food_cnt");
    double n = 0;
    if (cnt && cnt->is_number_integer() && cnt->get<long long>() >= 0 && cnt->get<long long>() <= 27) n = cnt->get<double>();
    else if (cnt && !cnt->is_null()) klog("ERROR: tmp_food_cnt " + cnt->dump() + " is not a whole number from 0 to 27: counting 0");
    f->set_food_bag(n);
    return;
  }
  f->set_food_bag();
  const bool open = fridge_bottom_open();
  auto t = table();
  store_buttons["food_1"] = open && (!t || t->food_table.empty());
  store_buttons["food"] = open;
  auto layer = room->layers.count("edit_buttons") ? room->layers["edit_buttons"] : nullptr;
  for (const char* which : {"food_1", "food"})
    home_lib_interface::show_store_button(Json{{"which", which}, {"mode", store_buttons[which]}}, layer);
}

void HomeKitchen::hide_table() {
  if (!room) return;
  if (auto f = fridge(); f && f->check_opened()) {
    f->open(false);
    update_food_bag();
  }
  if (auto t = table(); t && t->shown) t->show(false);
  if (auto pet = room->character(); pet && pet->current_state == "table") room->set_char_for_eating(false);
}

void HomeKitchen::eat_callback(int) {
  update_food_bag();
  if (!room) return;
  if (static_cast<double>(rt().random()(1, 100)) <= constants::num("trash_probability_on_eat", 10)) {
    if (auto t = table()) {
      // Between the table's left edge + 10 and its right edge - 10, in screen units.
      const double w = t->items.count("table") ? t->items["table"]->width() : 200;
      double cx = 0, cy = 0;
      t->local_to_content(0, 0, cx, cy);
      room->add_trash(1, Json{{"x_min", cx - w / 2 + 10}, {"x_max", cx + w / 2 - 10}});
    }
  }
  if (auto pet = room->character()) pet->check_get_sick("eat");
}

void HomeKitchen::fix_sink_top() {
  if (!room || !room->items.count("sink")) return;
  auto sink = std::dynamic_pointer_cast<inv::Furniture>(room->items["sink"]);
  if (!sink) return;
  sink->destroy_item("oven_fix");
  sink->destroy_item("drawer_fix");
  auto front = sink->layers["front"];
  if (auto o = oven()) {
    auto m = lib_object::add_image(Json{{"image", "images/home/kitchen/triangles/kitch_triangle_l_" + std::to_string(o->id) + ".png"},
                                        {"width", 9}, {"height", 7}, {"anchor_x", 0}, {"anchor_y", 0}, {"x", -55}, {"y", -95}},
                                   front.get());
    if (m.object) {
      m.object->name = "oven_fix";
      sink->items["oven_fix"] = m.object;
    }
  }
  if (room->items.count("drawer_right")) {
    auto d = std::dynamic_pointer_cast<inv::Furniture>(room->items["drawer_right"]);
    if (d) {
      auto m = lib_object::add_image(Json{{"image", "images/home/kitchen/triangles/kitch_triangle_r_" + std::to_string(d->id) + ".png"},
                                          {"width", 7}, {"height", 7}, {"anchor_x", 1}, {"anchor_y", 0}, {"x", 55}, {"y", -95}},
                                     front.get());
      if (m.object) {
        m.object->name = "drawer_fix";
        sink->items["drawer_fix"] = m.object;
      }
    }
  }
}

void HomeKitchen::furniture_open_callback(const std::string& key, const NodePtr& part) {
  auto p = std::dynamic_pointer_cast<inv::Part>(part);
  if (!room || !p) return;
  auto f = std::dynamic_pointer_cast<inv::Furniture>(room->items[key]);
  if (!f) return;
  const bool opened = p->opened;
  if (key == "fridge" && p->name == "drawer_top" && f->id != 10) {
    if (auto fr = fridge()) fr->set_freezer_box(opened && !room->friend_mode);
  }
  if (f->id != 10) return;
  auto& tw = lib_object::tweens();
  auto closed = p->layers.count("closed") ? p->layers["closed"] : nullptr;
  auto open_layer = p->layers.count("opened") ? p->layers["opened"] : nullptr;
  if (key == "oven" && closed) {
    closed->is_visible = true;
    lib_object::cancel_tween_slot(*f, "door_slide");
    lib_object::set_tween_slot(*f, "door_slide", tw.to(closed, {{"y", opened ? 30.0 : 0.0}}, engine::tween::Params(150, opened ? "outSine" : "inSine")));
  } else if ((key == "sink" || key == "drawer_right") && open_layer) {
    const std::string slot = "unfold_" + p->name;
    lib_object::cancel_tween_slot(*f, slot);
    open_layer->is_visible = true;
    if (opened) {
      open_layer->x_scale = 0.75;
      open_layer->y_scale = 0.001;
      lib_object::set_tween_slot(*f, slot, tw.to(open_layer, {{"xScale", 1}, {"yScale", 1}}, engine::tween::Params(100, "outSine")));
    } else {
      engine::tween::Params pr(100, "inSine");
      std::weak_ptr<engine::display::Node> wl = open_layer;
      pr.on_complete = [wl] {
        if (auto l = wl.lock()) l->is_visible = false;
      };
      lib_object::set_tween_slot(*f, slot, tw.to(open_layer, {{"xScale", 0.75}, {"yScale", 0.001}}, pr));
    }
  } else if (key == "fridge" && closed) {
    closed->is_visible = true;
    if (p->name == "drawer_bottom") {
      int i = 0;
      for (const auto& leaf : closed->children()) {
        const bool left = i++ == 0;
        const double tx = opened ? (left ? -55 : 52) : (left ? 0 : -3);
        const double ty = opened ? 30 : 0;
        const std::string slot = left ? "leaf_left" : "leaf_right";
        lib_object::cancel_tween_slot(*f, slot);
        lib_object::set_tween_slot(*f, slot, tw.to(leaf, {{"x", tx}, {"y", ty}}, engine::tween::Params(200, opened ? "inSine" : "outSine")));
        if (i >= 2) break;
      }
    } else if (p->name == "drawer_top") {
      auto fr = fridge();
      if (opened && fr) fr->set_freezer_box(!room->friend_mode);
      lib_object::cancel_tween_slot(*f, "freezer");
      engine::tween::Params pr(200, opened ? "inSine" : "outSine");
      std::weak_ptr<engine::display::Node> wf = fr;
      if (!opened)
        pr.on_complete = [wf] {
          if (auto x = std::static_pointer_cast<inv::KitchenFridge>(wf.lock())) x->set_freezer_box(false);
        };
      if (!closed->children().empty())
        lib_object::set_tween_slot(*f, "freezer", tw.to(closed->children()[0], {{"y", opened ? -60.0 : 0.0}}, pr));
    }
  }
}

// ---- the oven ----

void HomeKitchen::put_in_oven(int food_id) {
  auto o = oven();
  if (!o) return;
  // The stock and the oven's content are stored together.
  lib_stats::Change change;
  // A done meal already inside goes back to the stock before it is replaced.
  if (o->is_full && !o->is_cooking) {
    if (auto old = stored_food_id("oven_food_id"); old && items_def_food::get(*old)) lib_stats::inc_food_qty(*old, 1, true);
  }
  o->add_food(food_id);
  o->open(false);
  std::weak_ptr<engine::display::Node> wr = room;
  o->cook(true, [wr] {
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    if (!r || r->destroyed()) return;
    if (auto pet = r->character(); pet && (pet->current_state == "floor" || pet->current_state == "table"))
      rt().bus().post("stats_update", Json{{"action", "oven_baked"}});
  });
  lib_stats::set_game_data("oven_food_id", food_id);
  lib_stats::set_game_data("oven_food_smoked", nullptr);
}

void HomeKitchen::oven_callback(int food_id) {
  update_food_bag();
  put_in_oven(food_id);
}

void HomeKitchen::take_mouth_point(FoodDrag& d) const {
  auto pet = room ? room->character() : nullptr;
  if (!pet) return;
  double cx = 0, cy = 0;
  pet->local_to_content(pet->coords_mouth[0], pet->coords_mouth[1], cx, cy);
  room->layers.at("table")->content_to_local(cx, cy, d.mouth_x, d.mouth_y);
  d.mouth_y += 15;
  pet->mouth_point = std::make_pair(d.mouth_x, d.mouth_y);
}

void HomeKitchen::follow(engine::display::Node& item, double lx, double ly, const FoodDrag& d) {
  item.x = lx + d.dx;
  item.y = ly + d.dy;
  if (auto& check = globals().utils.check_object_position) check(&item, Json::object());
}

void HomeKitchen::mouth_reaction(const engine::display::Node& item, const FoodDrag& d) {
  auto pet = room ? room->character() : nullptr;
  if (!pet || pet->current_state != "table") return;
  const bool near = std::hypot(item.x - d.mouth_x, item.y - d.mouth_y) <= 50;
  if (near && !pet->mouth_opened) {
    pet->mouth_opened = true;
    lib_stats::dispatchEvent(Json{{"action", pet->dont_want_it ? "eat_no" : "open_mouth"}});
  } else if (!near && pet->mouth_opened) {
    pet->mouth_opened = false;
    lib_stats::dispatchEvent(Json{{"action", "idle"}});
  }
}

void HomeKitchen::release_pet_if_idle(bool bottom_only) {
  if (!room) return;
  auto t = table();
  auto f = fridge();
  const bool closed = bottom_only ? !fridge_bottom_open() : !(f && f->check_opened());
  if (closed && !(t && t->shown))
    if (auto pet = room->character(); pet && pet->current_state == "table") room->set_char_for_eating(false);
}

bool HomeKitchen::move_food(const TouchEvent& e) {
  if (home_lib_interface::fields().shop_mode || !room) return false;
  auto o = oven();
  if (!o || !o->items.count("food")) return false;
  auto food = o->items["food"];
  auto& layer = room->layers["table"];
  auto pet = room->character();
  double lx = 0, ly = 0;
  layer->content_to_local(e.x, e.y, lx, ly);
  FoodDrag& d = oven_drag_;
  if (e.phase == TouchPhase::began) {
    if (oven_food_moving_ || d.active) return true;
    food->set_focus(e.id);
    d = FoodDrag{};
    d.active = true;
    double cx = 0, cy = 0;
    food->parent()->local_to_content(food->x, food->y, cx, cy);
    layer->content_to_local(cx, cy, d.start_x, d.start_y);
    layer->insert(food);
    food->x = d.start_x;
    food->y = d.start_y;
    o->smoke(false);
    d.dx = food->x - lx;
    d.dy = food->y - ly;
    lib_object::tweens().to(food, {{"xScale", 0.75}, {"yScale", 0.75}}, engine::tween::Params(750, "outElastic"));
    if (pet) {
      pet->set_eyes_target(food);
      pet->mouth_opened = false;
      auto f = fridge();
      if (!(f && f->check_opened()) && pet->current_state == "floor") room->set_char_for_eating(true, true, true);
      pet->dont_want_it = lib_stats::health_priority().is_object();
      take_mouth_point(d);
    }
    return true;
  }
  if (!d.active) return true;
  if (e.phase == TouchPhase::moved) {
    follow(*food, lx, ly, d);
    mouth_reaction(*food, d);
    return true;
  }
  if (e.phase != TouchPhase::ended && e.phase != TouchPhase::cancelled) return true;
  food->release_focus(e.id);
  d.active = false;
  auto back = [this, o, food] {
    oven_food_moving_ = true;
    engine::tween::Params p(300, "outSine");
    std::weak_ptr<engine::display::Node> wo = o, wf = food;
    p.on_complete = guard_scene([this, wo, wf] {
      oven_food_moving_ = false;
      auto ov = std::static_pointer_cast<inv::KitchenOven>(wo.lock());
      auto fd = wf.lock();
      if (!ov || !fd) return;
      ov->layers["back"]->insert(fd);
      fd->x = 0;
      fd->y = -24;
      ov->open(false);
    });
    lib_object::tweens().to(food, {{"x", oven_drag_.start_x}, {"y", oven_drag_.start_y}, {"xScale", o->food_scale}, {"yScale", o->food_scale}}, p);
  };
  if (!pet) {
    back();
    return true;
  }
  pet->set_follow_eyes(false);
  pet->reset_eyes();
  const bool near = std::hypot(food->x - d.mouth_x, food->y - d.mouth_y) <= 50;
  if (pet->current_state == "table" && near) {
    if (!lib_stats::dispatchEvent(Json{{"action", "eat"}, {"check_only", true}}).allowed) {
      back();
    } else if (pet->dont_want_it) {
      back();
      lib_stats::dispatchEvent(Json{{"action", "eat_no"}});
    } else {
      rooms::play("suck_food");
      rt().bus().post("stats_update", Json{{"action", "open_mouth"}});
      pet->mute();
      lib_stats::set_game_data("oven_food_smoked", nullptr);
      const int id = static_cast<int>(food->props.value("item_id", 0));
      oven_food_moving_ = true;
      engine::tween::Params p(250, "inSine");
      p.on_complete = guard_scene([this, id] {
        oven_food_moving_ = false;
        const items_def_food::FoodDef* def = items_def_food::get(id);
        Json fx = Json::array();
        if (def) {
          for (const auto& x : def->effects) fx.push_back(Json{{"name", x.name}, {"value", x.value}});
          rt().bus().post("daily_challenge", Json{{"task", def->name + "_eat"}});
        }
        fx.push_back(Json{{"name", "wc"}, {"value", 1}});
        if (auto ov = oven()) ov->add_food(std::nullopt);
        lib_stats::set_game_data("oven_food_id", nullptr);
        rt().bus().post("stats_update", Json{{"action", "eat"}, {"effects", fx}});
        rt().bus().post("daily_challenge", Json{{"task", "eat_cooked_food"}});
      });
      lib_object::tweens().to(food, {{"x", d.mouth_x - 7 * pet->x_scale}, {"y", d.mouth_y - 8}, {"xScale", 0.25}, {"yScale", 0.25}}, p);
    }
  } else {
    back();
    lib_stats::dispatchEvent(Json{{"action", "idle"}});
  }
  release_pet_if_idle(false);
  return true;
}

// ---- the dish on the counter ----

void HomeKitchen::check_cooked_food() {
  if (!room) return;
  const Json* v = lib_stats::get_game_data("cooking_mng");
  if (!v || !v->is_string()) return;
  const Dish* dish = dish_of(v->get<std::string>());
  if (!dish) {
    klog("ERROR: cooking_mng " + v->dump() + " is no dish: left as it is");
    return;
  }
  auto drawer = room->items.count("drawer_right") ? room->items["drawer_right"] : nullptr;
  if (!drawer) return;
  const std::string key = "mng_food_" + dish->name;
  room->destroy_item(key);
  auto d = new_minigame_dish(Json{{"id", dish->raw_id}, {"x", drawer->x}, {"y", drawer->y - 85}}, room->layers["middle"].get());
  d->kind = dish->name;
  d->data = *dish;
  d->id = dish->raw_id;
  d->item_id = dish->cooked_id;
  d->is_cooked = dish->raw_id == dish->cooked_id;
  d->orig_x = d->x;
  d->orig_y = d->y;
  d->idx = key;
  d->name = key;
  d->props["idx"] = key;
  room->items[key] = d;
  d->add_touch_listener([this](const TouchEvent& e) { return move_dish(e); });
}

void HomeKitchen::dish_back() {
  if (!room) return;
  MinigameDishPtr dish;
  for (auto& [k, v] : room->items)
    if (auto m = std::dynamic_pointer_cast<MinigameDish>(v)) dish = m;
  if (!dish) return;
  dish_moving_ = true;
  engine::tween::Params p(300, "outSine");
  std::weak_ptr<engine::display::Node> wd = dish;
  p.on_complete = guard_scene([this, wd] {
    dish_moving_ = false;
    auto m = std::static_pointer_cast<MinigameDish>(wd.lock());
    if (!m || !room) return;
    if (m->items.count("shadow")) m->items["shadow"]->is_visible = true;
    room->layers["middle"]->insert(m);
  });
  lib_object::tweens().to(dish, {{"x", dish->orig_x}, {"y", dish->orig_y}}, p);
}

bool HomeKitchen::move_dish(const TouchEvent& e) {
  if (!room) return false;
  MinigameDishPtr dish;
  for (auto& [k, v] : room->items)
    if (auto m = std::dynamic_pointer_cast<MinigameDish>(v)) dish = m;
  if (!dish) return false;
  auto& layer = room->layers["table"];
  auto pet = room->character();
  auto o = oven();
  double lx = 0, ly = 0;
  layer->content_to_local(e.x, e.y, lx, ly);
  FoodDrag& d = dish_drag_;
  double opx = 0, opy = 0;
  if (o) {
    double cx = 0, cy = 0;
    o->local_to_content(0, -30, cx, cy);
    layer->content_to_local(cx, cy, opx, opy);
  }
  if (e.phase == TouchPhase::began) {
    if (dish_moving_ || d.active) return true;
    dish->set_focus(e.id);
    d = FoodDrag{};
    d.active = true;
    layer->insert(dish);  // the layers share the room's coordinates
    d.dx = dish->x - lx;
    d.dy = dish->y - ly;
    if (pet) {
      pet->set_eyes_target(dish);
      pet->mouth_opened = false;
      if (pet->current_state == "floor") room->set_char_for_eating(true, true, true);
      pet->dont_want_it = lib_stats::health_priority().is_object() || !dish->is_cooked;
      take_mouth_point(d);
    }
    if (o) {
      d.was_opened = o->check_opened();
      if (!d.was_opened && !dish->is_cooked && !o->is_cooking) {
        o->open(true);
        d.hint_pending = true;
        room->cancel_timer("dish_hint");
        room->timers.set("dish_hint", lib_object::timers().after(300, guard_scene([this](const engine::TimerEvent&) {
          dish_drag_.hint_pending = false;
          room->timers.erase("dish_hint");
          auto ov = oven();
          if (!ov) return;
          if (!dish_drag_.active) ov->open(false);
        })));
      }
    }
    return true;
  }
  if (!d.active) return true;
  if (e.phase == TouchPhase::moved) {
    follow(*dish, lx, ly, d);
    if (std::hypot(e.x - e.x_start, e.y - e.y_start) > 0 && dish->items.count("shadow")) dish->items["shadow"]->is_visible = false;
    mouth_reaction(*dish, d);
    if (o && !dish->is_cooked && !o->is_cooking) {
      const bool over = std::hypot(dish->x - opx, dish->y - opy) <= 30;
      if (over && !o->check_opened()) o->open(true);
      else if (!over && o->check_opened() && !d.was_opened && !d.hint_pending) o->open(false);
    }
    return true;
  }
  if (e.phase != TouchPhase::ended && e.phase != TouchPhase::cancelled) return true;
  room->cancel_timer("dish_hint");
  d.hint_pending = false;
  dish->release_focus(e.id);
  d.active = false;
  if (pet) {
    pet->set_follow_eyes(false);
    pet->reset_eyes();
  }
  const bool near = pet && std::hypot(dish->x - d.mouth_x, dish->y - d.mouth_y) <= 50;
  if (pet && pet->current_state == "table" && near) {
    if (!lib_stats::dispatchEvent(Json{{"action", "eat"}, {"check_only", true}}).allowed || pet->dont_want_it) {
      dish_back();
    } else {
      rooms::play("suck_food");
      rt().bus().post("stats_update", Json{{"action", "open_mouth"}});
      pet->mute();
      lib_stats::set_game_data("cooking_mng", nullptr);
      dish_moving_ = true;
      const int cooked = dish->item_id;
      const std::string key = dish->idx;
      engine::tween::Params p(250, "inSine");
      p.on_complete = guard_scene([this, cooked, key] {
        dish_moving_ = false;
        if (room) room->destroy_item(key);
        const items_def_food::FoodDef* def = items_def_food::get(cooked);
        if (!def) return;
        rt().bus().post("stats_update", Json{{"action", "eat"}, {"effects", effects_with_wc(*def)}});
        rt().bus().post("daily_challenge", Json{{"task", def->name + "_eat"}});
      });
      lib_object::tweens().to(dish, {{"x", d.mouth_x - 7}, {"y", d.mouth_y - 10}, {"xScale", 0.25}, {"yScale", 0.25}}, p);
    }
  } else if (!dish->is_cooked && o) {
    if (!o->is_cooking && std::hypot(dish->x - opx, dish->y - opy) <= 30) {
      dish_moving_ = true;
      const int cooked = dish->item_id;
      const std::string key = dish->idx;
      engine::tween::Params p(250, "inSine");
      p.on_complete = guard_scene([this, cooked, key] {
        dish_moving_ = false;
        if (room) room->destroy_item(key);
        lib_stats::set_game_data("cooking_mng", nullptr);
        put_in_oven(cooked);
      });
      lib_object::tweens().to(dish, {{"x", opx}, {"y", opy + 5}, {"xScale", 0.75}, {"yScale", 0.75}}, p);
    } else {
      if (o->check_opened() && !d.was_opened) o->open(false);
      dish_back();
    }
  } else {
    dish_back();
    if (pet && pet->current_state == "table") lib_stats::dispatchEvent(Json{{"action", "idle"}});
  }
  release_pet_if_idle(true);
  return true;
}

// ---- the cooking boxes ----

void HomeKitchen::drawer_open_callback(const std::string& key, const NodePtr& part) {
  if (!room) return;
  auto d = std::dynamic_pointer_cast<inv::KitchenUpperDrawer>(room->items[key]);
  auto p = std::dynamic_pointer_cast<inv::Part>(part);
  if (!d || !p) return;
  const bool opened = p->opened;
  const bool own = !room->friend_mode;
  if (d->id == 10) {
    auto layer = p->layers.count("opened") ? p->layers["opened"] : nullptr;
    if (!layer) return;
    const std::string slot = "unfold";
    lib_object::cancel_tween_slot(*d, slot);
    if (opened) {
      layer->is_visible = true;
      layer->x_scale = 1;
      layer->y_scale = 0.001;
      if (own) d->set_food_box(true, d->variation == "left" ? 3.5 : d->variation == "right" ? -3.5 : 0, 18, layer.get());
      lib_object::set_tween_slot(*d, slot, lib_object::tweens().to(layer, {{"yScale", 1}}, engine::tween::Params(100, "outSine")));
    } else {
      layer->is_visible = true;
      engine::tween::Params pr(100, "inSine");
      std::weak_ptr<engine::display::Node> wl = layer, wd = d;
      pr.on_complete = [wl, wd] {
        if (auto l = wl.lock()) l->is_visible = false;
        if (auto dd = std::static_pointer_cast<inv::KitchenUpperDrawer>(wd.lock())) dd->set_food_box(false);
      };
      lib_object::set_tween_slot(*d, slot, lib_object::tweens().to(layer, {{"yScale", 0.001}}, pr));
    }
    return;
  }
  if (own) d->set_food_box(opened);
}

bool HomeKitchen::food_callback(const std::string& key, const TouchEvent& e) {
  if (!room) return true;
  auto d = std::dynamic_pointer_cast<inv::KitchenUpperDrawer>(room->items[key]);
  if (!d || !d->items.count("food_box")) return true;
  auto box = d->items["food_box"];
  auto& layer = room->layers["table"];
  double lx = 0, ly = 0;
  layer->content_to_local(e.x, e.y, lx, ly);
  FoodDrag& b = box_drag_;
  if (e.phase == TouchPhase::began) {
    began_time_ = rt().clock().now_ms();
    box->set_focus(e.id);
    b = FoodDrag{};
    b.active = true;
    double cx = 0, cy = 0;
    box->parent()->local_to_content(box->x, box->y, cx, cy);
    layer->insert(box);
    layer->content_to_local(cx, cy, box->x, box->y);
    b.dx = box->x - lx;
    b.dy = box->y - ly;
    box->x_scale = box->y_scale = 1;
    engine::tween::Params p1(100, "outSine");
    std::weak_ptr<engine::display::Node> wb = box;
    p1.on_complete = [wb] {
      if (auto x = wb.lock()) lib_object::set_tween_slot(*x, "squash", lib_object::tweens().to(x, {{"xScale", 1}, {"yScale", 1}}, engine::tween::Params(1000, "outElastic")));
    };
    lib_object::set_tween_slot(*box, "squash", lib_object::tweens().to(box, {{"xScale", 0.8}, {"yScale", 1.2}}, p1));
    return true;
  }
  if (!b.active) return true;
  if (e.phase == TouchPhase::moved) {
    follow(*box, lx, ly, b);
    return true;
  }
  if (e.phase != TouchPhase::ended && e.phase != TouchPhase::cancelled) return true;
  box->release_focus(e.id);
  b.active = false;
  if (!box->is_visible) return true;
  double bx = 0, by = 0, hx = 0, hy = 0;
  box->parent()->local_to_content(box->x, box->y, bx, by);
  d->local_to_content(0, -32, hx, hy);
  const bool home = std::hypot(bx - hx, by - hy) < 30;
  const bool tap = std::abs(e.x - e.x_start) + std::abs(e.y - e.y_start) < 3 && rt().clock().now_ms() - began_time_ < 500;
  const Json* mng = lib_stats::get_game_data("cooking_mng");
  const bool waits = mng && !mng->is_null();
  const std::string food_id = box->props.value("food_id", std::string());
  if (tap && !waits) {
    go_to_cooking(food_id);
    return true;
  }
  if (home || waits) {
    // Park it in its drawer, then close the drawer.
    engine::display::Group* rest = d->layers["front"].get();
    if (d->id == 10)
      if (auto door = std::dynamic_pointer_cast<inv::Part>(d->items.count("door") ? d->items["door"] : nullptr); door && door->layers.count("opened"))
        rest = door->layers["opened"].get();
    double rx = 0, ry = 0, tx = 0, ty = 0;
    rest->local_to_content(box->props.value("orig_x", 0.0), box->props.value("orig_y", -10.0), rx, ry);
    layer->content_to_local(rx, ry, tx, ty);
    engine::tween::Params p(300, "outSine");
    std::weak_ptr<engine::display::Node> wb = box, wd = d;
    std::weak_ptr<engine::display::Group> wrest = std::static_pointer_cast<engine::display::Group>(rest->shared_from_this());
    p.on_complete = [wb, wd, wrest] {
      auto x = wb.lock();
      auto dd = std::static_pointer_cast<inv::KitchenUpperDrawer>(wd.lock());
      auto r = wrest.lock();
      if (!x || !dd || !r) return;
      lib_object::cancel_tween_slot(*x, "squash");
      x->x_scale = x->y_scale = 1;
      r->insert(x);
      x->x = x->props.value("orig_x", 0.0);
      x->y = x->props.value("orig_y", -10.0);
      dd->open(false);
    };
    lib_object::set_tween_slot(*box, "park", lib_object::tweens().to(box, {{"x", tx}, {"y", ty}}, p));
    return true;
  }
  auto unit = room->items.count("drawer_right") ? room->items["drawer_right"] : nullptr;
  if (!unit) return true;
  room->enable(false);
  home_lib_interface::enable_interface(false);
  auto& mid = room->layers["middle"];
  double cx = 0, cy = 0, mx = 0, my = 0;
  box->parent()->local_to_content(box->x, box->y, cx, cy);
  mid->insert(box);
  mid->content_to_local(cx, cy, mx, my);
  box->x = mx;
  box->y = my;
  engine::tween::Params p(250, "outSine");
  p.on_complete = guard_scene([this, food_id] {
    rooms::play("cook_box");
    go_to_cooking(food_id);
  });
  lib_object::tweens().to(box, {{"x", unit->x}, {"y", unit->y - 90}}, p);
  return true;
}

void HomeKitchen::go_to_cooking(const std::string& food_id) {
  auto it = kCookingScenes.find(food_id);
  if (it == kCookingScenes.end()) return;
  utils::logEvent("cooking_minigame", Json{{"cooking_game", it->second}});
  if (auto* c = globals().composer) c->goto_scene(it->second);
}

// ---- modes ----

inv::EditLayout HomeKitchen::edit_layout() const {
  return inv::edit_layout_from_json(home_rooms_data().value("edit_layouts", Json::object()).value("kitchen", Json()));
}

void HomeKitchen::edit(bool on) {
  if (!room) return;
  auto t = table();
  if (on) {
    for (auto& [k, v] : room->items)
      if (auto f = std::dynamic_pointer_cast<inv::Furniture>(v); f && f->check_opened()) f->open(false);
    if (t) {
      if (!t->shown) t->show(true);
      t->hide_food_items();
    }
  } else if (t && t->shown) {
    t->show(false);
  }
  RoomScene::edit(on);
}

void HomeKitchen::on_end_shop_mode() {
  if (auto t = table(); t && t->shown) {
    t->init_food_items();
    if (room) room->set_char_for_eating(true);
  }
  update_food_bag();
}

void register_home_kitchen(engine::scene::SceneManager& composer) {
  composer.register_scene("home_kitchen", [] { return std::make_shared<HomeKitchen>(); });
}

}  // namespace game::rooms
