/*
 * Builds the bathroom from a JSON make-up and runs what the pet can do in it: showering, the
 * toilet, tooth and fur brushing, potions and laundry. Props are laid first, then tools, then
 * doors and lights, after which the saved state is restored. Touches come back through callbacks,
 * which test the pet's current_state before they act and often change it. Results leave as stats
 * and daily challenge events or are saved as game data. reset_character brings the pet from the
 * bath or toilet back to the floor.
 */
#include "game/rooms/home_bathroom.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/gift_box.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/sink_scene.hpp"
#include "game/rooms/small_props.hpp"
#include "game/rooms/structure.hpp"
#include "game/rooms/trash.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::TouchPhase;
using engine::display::NodePtr;

namespace {

// floor_touch compares with this fixed value, while place_value reads furniture_y from the
// constants and uses 265 only as the fallback.
constexpr double kFurnitureY = 265;
constexpr const char* kDropsEmitter = "DropsEmitter";

void post_stats(const Json& e) {
  Json ev = e;
  rt().bus().post("stats_update", ev);
}
// extra is taken by value, so the caller's object stays unchanged. An "action" already in it is
// overwritten.
void post_action(const std::string& action, Json extra = Json::object()) {
  extra["action"] = action;
  post_stats(extra);
}
void post_task(Json e) { rt().bus().post("daily_challenge", e); }
// The fallback counts only for an absent or null entry. A stored number is true only when it is
// exactly 1, so 2 reads as false, and so does a text, even with a true fallback.
bool game_flag(const std::string& key, bool missing = false) {
  const Json* v = lib_stats::get_game_data(key);
  if (!v || v->is_null()) return missing;
  if (v->is_boolean()) return v->get<bool>();
  return v->is_number() && v->get<double>() == 1;
}
bool pet_dirty() {
  const Json* v = lib_stats::get_game_data("is_dirty");
  return v && ((v->is_boolean() && v->get<bool>()) || (v->is_number() && v->get<double>() == 1));
}
// Wider than pet_dirty: whatever is stored counts as burned, except null, false and 0.
bool burned() {
  const Json* v = lib_stats::get_game_data("burned");
  return v && !v->is_null() && !(v->is_boolean() && !v->get<bool>()) && !(v->is_number() && v->get<double>() == 0);
}
engine::scene::GotoOptions fade_250() {
  engine::scene::GotoOptions o;
  o.effect = "fade";
  o.time = 250;
  return o;
}
// Whole seconds; the laundry and shower times are stored in this form.
double now_seconds() { return std::floor(rt().device_clock().seconds()); }

// The room's make-up (assets/data/home_bathroom.json), read once.
const Json& makeup() {
  return data_table("data/home_bathroom.json", "HOME_BATHROOM");
}

// A place value: a number, or a base ("half_width", "furniture_y", "sink.x", ...) with an
// offset that is a number or another base.
double place_value(const Json& v, const inv::Room& room) {
  // With a content width of 480, "half_width+20" gives 240 + 20 = 260. Only one operator is
  // understood, so a longer sum has to be worked out beforehand.
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return 0;
  const std::string text = v.get<std::string>();
  const auto& sh = inv::shared();
  auto base = [&](const std::string& b) -> double {
    if (b.empty()) return 0;
    // Text that starts with a digit is a plain number, which is how the offset in "half_width+20"
    // is read.
    if (std::isdigit(static_cast<unsigned char>(b[0]))) return std::stod(b);
    if (b == "half_width") return cw() / 2;
    if (b == "half_height") return ch() / 2;
    if (b == "furniture_y") return constants::num("furniture_y", 265);
    if (b == "character_y") return constants::num("character_y", 305);
    if (b == "y_safe_offset") return constants::num("y_safe_offset", -10);
    if (b == "screen_left") return sh.screen_left;
    if (b == "screen_bottom") return sh.screen_bottom;
    // A base such as "sink.x" needs that item to be in the room already, so an item must be built
    // after those its place refers to. An item not yet there falls through to the log line and
    // gives 0.
    if (auto dot = b.find('.'); dot != std::string::npos) {
      auto it = room.items.find(b.substr(0, dot));
      if (it != room.items.end() && it->second) return b.substr(dot + 1) == "y" ? it->second->y : it->second->x;
    }
    inv::log("ERROR - home_bathroom.json: unknown place " + b);
    return 0;
  };
  // The search starts at the second character, so a leading sign is not taken for the operator. A
  // negative place on its own belongs in the JSON as a number, not as text.
  const auto op = text.find_first_of("+-", 1);
  if (op == std::string::npos) return base(text);
  const double rest = base(text.substr(op + 1));
  return base(text.substr(0, op)) + (text[op] == '-' ? -rest : rest);
}

struct Place {
  double x = 0, y = 0;
};
// A missing item or coordinate gives 0 without a log line.
Place place(const inv::Room& room, const std::string& key) {
  const Json& item = makeup().value("items", Json::object()).value(key, Json::object());
  return {place_value(item.value("x", Json(0)), room), place_value(item.value("y", Json(0)), room)};
}

}  // namespace

HomeBathroom::HomeBathroom() : RoomScene(inv::RoomParams{"bathroom", 970, std::nullopt, std::nullopt}) {}

bool HomeBathroom::ill() const { return !lib_stats::health_priority().is_null(); }
// No answer from wc_priority counts as no need.
bool HomeBathroom::urgent() const { return lib_stats::wc_priority().value_or(false); }

int HomeBathroom::variant_of(const std::string& key) const {
  // Reads the member room, not the reference handed to build, so room must be set before the build
  // or every item gets variant 1.
  if (!room) return 1;
  auto it = room->room_data.find(key);
  return inv::bathroom_variant(it == room->room_data.end() ? Json() : *it, "bathroom item " + key);
}

// Only the number 1 counts as sleeping here; a stored true does not hide the pet.
bool HomeBathroom::shows_character() const {
  if (home_lib_interface::fields().shop_mode) return false;
  const Json* s = lib_stats::get_game_data("char_sleeping", true);
  return !(s && s->is_number() && s->get<double>() == 1);
}

// ---- scene phases ----

void HomeBathroom::create(const engine::scene::SceneEvent& e) {
  RoomScene::create(e);
  add_debug_zoom(view()->find("room_frame"));
  update_potions();
  onBackButtonPressed = [this] { back_pressed(); };
}

bool HomeBathroom::back_pressed() {
  if (!loaded) return false;
  // loaded is down while the interface handles the press, so a second press arriving in the
  // meantime is refused. Afterwards it takes the interface's answer, so a false answer also
  // refuses later presses.
  loaded = false;
  loaded = home_lib_interface::onBackButtonPressed();
  return loaded;
}

// ---- the build ----

void HomeBathroom::build(inv::Room& r) {
  // Layers are made in the order of the JSON list. The code below fetches them by name and uses
  // them unchecked, so the list must include names such as back, middle, front, table, laundry,
  // character and darkness.
  for (const Json& l : makeup().value("layers", Json::array()))
    if (l.is_string()) r.add_layer(l.get<std::string>())->name = l.get<std::string>();
  r.reset_character = [this](const Json& o) {
    // Without a numeric x the pet goes back to its original place.
    reset_character(o.contains("x") && o["x"].is_number() ? std::optional<double>(o["x"].get<double>()) : std::nullopt);
  };
  r.on_set_dirty = [this](const Json& e) {
    if (room) add_neglect_trash(*room, e);
  };
  r.on_destroy = [this] { on_room_destroy(); };
  // The order matters: the last step brings the toilet to the front, so the props must exist by
  // then. Callbacks made here that use later items, such as the brushes, check them for null when
  // they run.
  build_props(r);
  build_tools(r);
  build_lights(r);
}

void HomeBathroom::build_props(inv::Room& r) {
  const bool fm = r.friend_mode;
  inv::PropCallbacks floor_cb;
  // In a friend's home the floor and wall get no touch callback, so the pet cannot be sent walking
  // and the table cannot be closed this way.
  if (!fm) floor_cb.touch_callback = [this](const engine::TouchEvent& e) { floor_touch(e); };
  auto wall_cb = inv::PropCallbacks{};
  if (!fm)
    wall_cb.touch_callback = [this](const engine::TouchEvent& e) {
      if (e.phase == TouchPhase::began) hide_table();
    };
  // The wall first, so that it stands behind the floor.
  auto add_structure = [&](const std::string& key, const NodePtr& piece) {
    const Place at = place(r, key);
    piece->x = at.x;
    piece->y = at.y;
    piece->name = key;
    r.layers["back"]->insert(piece);
    r.items[key] = piece;
  };
  auto params = [&](const std::string& key) {
    return Json{{"kind", "bathroom"}, {"def_name", "bathroom_" + key}, {"id", variant_of(key)}};
  };
  add_structure("wall", inv::new_wall(params("wall"), wall_cb));
  add_structure("floor", inv::new_floor(params("floor"), floor_cb));

  inv::ToiletCallbacks tc;
  tc.callback = [this] { toilet_flush_pressed(); };
  tc.flushed_callback = [this] { toilet_flushed(); };
  tc.toilet_callback = [this](const engine::TouchEvent& e) { return toilet_touched(e); };
  tc.brush_began_callback = [this](const NodePtr& b) {
    // The pet watches the toilet brush for as long as it is held; the ended callback lets the eyes
    // go again.
    if (auto p = pet()) p->set_eyes_target(b);
  };
  tc.brush_ended_callback = [this](const NodePtr&) {
    if (auto p = pet()) {
      p->set_eyes_target(nullptr);
      p->reset_eyes();
    }
    post_task(Json{{"task", "toilet_broom"}});
  };
  toilet = inv::new_bathroom_toilet(Json{{"id", variant_of("toilet")}, {"x", place(r, "toilet").x}, {"y", place(r, "toilet").y}}, r.layers["middle"].get(), tc);
  toilet->name = "toilet";
  r.items["toilet"] = toilet;

  inv::PropCallbacks sink_cb;
  sink_cb.open_callback = [this](const NodePtr& part) {
    // Only sink variant 10 animates its opened layer; the other variants ignore this callback.
    if (!sink || sink->id != 10) return;
    auto p = std::dynamic_pointer_cast<inv::Part>(part);
    if (!p || !p->layers.count("opened")) return;
    auto layer = p->layers["opened"];
    if (p->opened) {
      // The layer starts squashed almost flat, so the 100 ms tween unfolds it to full size.
      // Closing runs the same way backwards.
      layer->x_scale = 0.75;
      layer->y_scale = 0.001;
      lib_object::tweens().to(layer, {{"xScale", 1}, {"yScale", 1}}, engine::tween::Params(100, "outSine"));
    } else {
      // The layer must stay visible while it shrinks; the end of the tween hides it.
      layer->is_visible = true;
      engine::tween::Params pr(100, "inSine");
      // The tween's callback holds the layer weakly, so it does nothing if the sink was rebuilt or
      // removed during the 100 ms.
      std::weak_ptr<engine::display::Node> wl = layer;
      pr.on_complete = [wl] {
        if (auto l = wl.lock()) l->is_visible = false;
      };
      lib_object::tweens().to(layer, {{"xScale", 0.75}, {"yScale", 0.001}}, pr);
    }
  };
  sink = inv::new_bathroom_sink(Json{{"def_name", "bathroom_sink"}, {"id", variant_of("sink")}, {"x", place(r, "sink").x}, {"y", place(r, "sink").y},
                                     {"friend_mode", fm}},
                                r.layers["middle"].get(), sink_cb, [] {
                                  // Without an interface the sink does not open its scene at all,
                                  // since the interface has to be hidden first.
                                  if (!home_lib_interface::main_interface()) return;
                                  home_lib_interface::main_interface()->is_visible = false;
                                  if (auto* c = globals().composer) c->goto_scene("sink_scene", fade_250());
                                });
  sink->name = sink->idx = "sink";
  r.items["sink"] = sink;

  // The first function answers no while the toothbrush or brush is still on its way back. Both
  // tools are made later, in build_tools, so they are tested for null.
  mirror = inv::new_bathroom_mirror(
      Json{{"def_name", "bathroom_mirror"}, {"id", variant_of("mirror")}, {"x", place(r, "mirror").x}, {"y", place(r, "mirror").y}}, r.layers["back"].get(),
      [this] { return !((toothbrush && toothbrush->is_parking) || (brush && brush->is_parking)); },
      [this](bool opened) { mirror_opened(opened); });
  mirror->name = mirror->idx = "mirror";
  r.items["mirror"] = mirror;

  inv::PropCallbacks washer_cb;
  washer_cb.callback = [this](const NodePtr&, const Json&) { washer_callback(); };
  washer = inv::new_bathroom_washer(Json{{"def_name", "bathroom_washer"}, {"id", variant_of("washer")}, {"x", place(r, "washer").x}, {"y", place(r, "washer").y}},
                                    r.layers["middle"].get(), washer_cb);
  washer->name = washer->idx = "washer";
  r.items["washer"] = washer;

  inv::BathCallbacks bc;
  bc.began_callback = [this](const NodePtr&) { shower_began(); };
  bc.moved_callback = [this](const NodePtr& h) { shower_moved(h); };
  bc.ended_callback = [this](const NodePtr&) { shower_ended(); };
  bc.bath_callback = [this](const engine::TouchEvent& e) { return bath_touched(e); };
  // Each bath variant names the shelf that goes with it in shelf_id, with 1 when the row has none.
  // The bath is made before the shelf, so a call during its creation finds no shelf and returns.
  bc.set_callback = [this](int id) {
    if (!shelf) return;
    const Json& row = inv::variant_row(inv::def_list("bathroom_bath"), id);
    shelf->set(inv::bathroom_variant(row.is_object() ? row.value("shelf_id", Json(1)) : Json(1), "the bath's shelf_id"));
  };
  bath = inv::new_bathroom_bath(Json{{"id", variant_of("bath")}, {"x", place(r, "bath").x}, {"y", place(r, "bath").y}}, r.layers["middle"].get(), bc);
  bath->name = "bath";
  r.items["bath"] = bath;

  // The shelf lives in the bath's own "shelf" layer, so the bath must exist first. on_room_destroy
  // moves it out again.
  shelf = inv::new_bathroom_shelf(Json{{"id", variant_of("shelf")}, {"x", place(r, "shampoo_shelf").x}, {"y", place(r, "shampoo_shelf").y}}, bath->layers["shelf"].get(),
                                  [this](const engine::TouchEvent&, const NodePtr& bottle) { shampoo_tapped(bottle); });
  r.items["shampoo_shelf"] = shelf;
  // Run by hand once, because the shelf was still missing while the bath was being created.
  bc.set_callback(bath->id);
  if (bath) bath->cb.set_callback = bc.set_callback;
}

void HomeBathroom::build_tools(inv::Room& r) {
  toothbrush = inv::new_bathroom_toothbrush(Json{{"x", place(r, "toothbrush").x}, {"y", place(r, "toothbrush").y}}, r.layers["back"].get());
  toothbrush->began_callback = [this](const NodePtr& g) { teeth_began(g); };
  toothbrush->moved_callback = [this](const NodePtr& g) { teeth_moved(g); };
  toothbrush->ended_callback = [this](const NodePtr& g) { teeth_ended(g); };
  // Both tools start hidden; mirror_opened shows them while the mirror cabinet is open.
  toothbrush->is_visible = false;
  r.items["toothbrush"] = toothbrush;
  brush = inv::new_bathroom_brush(Json{{"x", place(r, "brush").x}, {"y", place(r, "brush").y}}, r.layers["middle"].get());
  brush->began_callback = [this](const NodePtr& b) { fur_began(b); };
  brush->moved_callback = [this](const NodePtr& b) { fur_moved(b); };
  brush->ended_callback = [this](const NodePtr& b) { fur_ended(b); };
  brush->is_visible = false;
  r.items["brush"] = brush;

  inv::KitchenTableCallbacks tcb;
  tcb.eat_callback = [this](int food_id) { potion_eaten(food_id); };
  table = inv::new_kitchen_table(Json{{"kind", "bathroom"}, {"id", variant_of("table")}, {"x", place(r, "table").x}, {"y", place(r, "table").y},
                                      {"items_scale", 1}, {"table_top_y", 85}},
                                 r.layers["table"].get(), tcb);
  if (table) {
    table->name = "table";
    r.items["table"] = table;
  }
  inv::PropCallbacks cab;
  cab.callback = [this](const NodePtr& part, const Json&) { cabinet_callback(part); };
  med_cabinet = inv::new_furniture(Json{{"def_name", "bathroom_med_cabinet"}, {"id", variant_of("med_cabinet")}, {"x", place(r, "med_cabinet").x}, {"y", place(r, "med_cabinet").y}},
                                   r.layers["back"].get(), cab);
  med_cabinet->name = med_cabinet->idx = "med_cabinet";
  r.items["med_cabinet"] = med_cabinet;
}

void HomeBathroom::build_lights(inv::Room& r) {
  // The doors hold the room weakly, so a door that reports after the room is gone does nothing.
  std::weak_ptr<engine::display::Node> wr = r.weak_from_this();
  for (const char* side : {"left", "right"}) {
    const std::string key = std::string("door_") + side;
    Json p = {{"def_name", "doors"}, {"id", variant_of(key)}, {"kind", side}, {"x", place(r, key).x}, {"y", place(r, key).y}};
    // side points at a string literal, so the pointer stays valid after the loop ends.
    auto door = inv::new_door(p, r.layers["back"].get(), r.layers["front"].get(), [wr, side](bool opened) {
      auto room = std::static_pointer_cast<inv::Room>(wr.lock());
      if (!room || room->destroyed()) return;
      room->on_open_door(side, opened);
      rt().bus().post("daily_challenge", Json{{"task", "open_doors"}, {"subtask", "bathroom_doors"}});
    });
    door->name = key;
    door->idx = key;
    r.items[key] = door;
  }
  for (const char* side : {"left", "right"}) {
    const bool left = std::string(side) == "left";
    const std::string key = left ? "bathroom_switch_l" : "bathroom_switch_r";
    const Place at = place(r, std::string("switch_") + side);
    auto sw = inv::new_light_switch(Json{{"x", at.x}, {"y", at.y}, {"kind", side}}, r.layers["back"].get());
    sw->name = std::string("switch_") + side;
    std::weak_ptr<inv::LightSwitch> ws = sw;
    sw->callback = [this, ws, key](bool silent) {
      auto s = ws.lock();
      if (!s) return;
      // Each switch saves its own position under its own key, apart from the lamp. A missing
      // position counts as on.
      lib_stats::set_game_data(key, s->switched_on.value_or(true) ? 1 : 0);
      // No state is passed, so the lamp flips. Both switches drive one lamp, and either changes it
      // whatever the other's position. A silent change leaves the lamp alone.
      if (!silent) toggle_lamp();
    };
    (left ? switch_left : switch_right) = sw;
    r.items[sw->name] = sw;
  }
  const auto& sh = inv::shared();
  bin = inv::new_recycle_bin(Json{{"x", place(r, "bin").x}, {"y", place(r, "bin").y}, {"hideable", true}},
                             r.layers["table"].get());
  if (bin) {
    bin->name = "bin";
    // Worked out on every showing, because the laundry basket it must keep clear of may have come
    // or gone since.
    bin->on_show = [this](const Json&) { return Json{{"x", bin_x()}}; };
    r.items["bin"] = bin;
  }
  // The gift box stands here when the player's own data names the bathroom.
  const Json* gift_room = lib_stats::get_game_data("last_gift_box_room", true);
  if (gift_room && *gift_room == "bathroom") {
    const Place at = place(r, "gift_box");
    inv::show_new_gift_box(r, at.x, at.y);
  }
  auto dark = std::make_shared<engine::display::Rect>(970, sh.screen_bottom - sh.screen_top);
  dark->name = "darkness";
  dark->x = place(r, "darkness").x;
  dark->y = place(r, "darkness").y;
  // An opaque black whose strength comes from alpha, 0.6 by default. It starts hidden, and
  // toggle_lamp shows it when the lamp is off.
  dark->tint = engine::display::Color{0, 0, 0, 1};
  dark->alpha = constants::num("darkness_alpha", 0.6);
  dark->is_visible = false;
  r.layers["darkness"]->insert(dark);
  darkness = dark;
  r.items["darkness"] = dark;
  // Lifts the toilet above the sink, washer, bath and brush, which share this layer; a pet that
  // sits down becomes part of the toilet's group and is lifted with it.
  r.layers["middle"]->to_front(toilet.get());
}

void HomeBathroom::built(inv::Room&) {
  restore_state();
  // The basket and the loaded washer belong to the player's own home outside the tutorial.
  if (!friend_mode() && !lib_stats::state().tutorial_mode) start_laundry();
}

void HomeBathroom::restore_state() {
  // The toilet's flags default to off, while the lamp and its switches default to on, so a new
  // player finds a lit room with the lid down.
  if (game_flag("bathroom_toilet_opened")) toilet->open(true, true);
  if (game_flag("bathroom_toilet_smell")) toilet->smell(true);
  if (switch_left) switch_left->switch_on(game_flag("bathroom_switch_l", true), true);
  if (switch_right) switch_right->switch_on(game_flag("bathroom_switch_r", true), true);
  // The lamp is set last and from its own flag, not from the switches. Quiet keeps the pet and the
  // daily challenge from reacting to a mere restore.
  toggle_lamp(game_flag("bathroom_lamp_on", true), true);
}

// ---- lights ----

void HomeBathroom::toggle_lamp(std::optional<bool> on, bool quiet) {
  // Without an argument the saved state is flipped. A lamp never saved counts as on, so the first
  // flip turns it off.
  const bool state = on.value_or(!game_flag("bathroom_lamp_on", true));
  if (!quiet) {
    auto p = pet();
    // Only a healthy pet standing on the floor comments on the light. The challenge event below
    // goes out either way.
    if (p && !ill() && p->current_state == "floor")
      post_action(std::string(state ? "turn_light_on" : "turn_light_off") + (friend_mode() ? "_friend" : ""));
    post_task(Json{{"task", "bathroom_light"}});
  }
  if (darkness) darkness->is_visible = !state;
  lib_stats::set_game_data("bathroom_lamp_on", state ? 1 : 0);
}

// ---- medicine cabinet and potion table ----

void HomeBathroom::cabinet_callback(const NodePtr& door) {
  if (friend_mode() || !table) return;
  auto part = std::dynamic_pointer_cast<inv::Part>(door);
  // If the caller passes no part, the cabinet itself is asked whether it is open.
  const bool open = part ? part->opened : med_cabinet->check_opened();
  if (auto p = pet()) {
    if (open) {
      // Opening the cabinet calls the pet out of the shower to the table. If the water has run,
      // the dirt comes off before the pet leaves.
      if (p->current_state == "shower") clean_if_washed();
      room->set_char_for_eating(true);
      const auto g = lib_stats::dispatchEvent(Json{{"action", "open_med_cabinet"}, {"event_id", p->event_id}});
      (void)g;
    } else {
      room->set_char_for_eating(false);
    }
  }
  table->show(open);
  // Runs after the table has been shown or hidden, because the second button depends on
  // table->shown.
  update_potions();
}

void HomeBathroom::update_potions() {
  if (!med_cabinet) return;
  const int count = table ? static_cast<int>(table->food_table.size()) : 0;
  const bool open = med_cabinet->check_opened();
  meds_button = open;
  // With the cabinet open and two potions on the shown table, only the first button is on. Once
  // both are eaten the count is 0 and the second comes on too.
  meds_1_button = open && table && table->shown && count == 0;
  // The potion shop's two buttons, in the room's edit_buttons layer.
  engine::display::GroupPtr layer;
  if (room && room->layers.count("edit_buttons")) layer = room->layers["edit_buttons"];
  home_lib_interface::show_store_button(Json{{"which", "meds"}, {"mode", meds_button}}, layer);
  home_lib_interface::show_store_button(Json{{"which", "meds_1"}, {"mode", meds_1_button}}, layer);
}

void HomeBathroom::potion_eaten(int food_id) {
  // The buttons are refreshed before the early returns, so they stay right even without a pet or
  // for an unknown food.
  update_potions();
  auto p = pet();
  if (!p) return;
  const auto* def = items_def_food::get(food_id);
  if (!def) return;
  // A potion marked both clean and dirty cleans, since the first test wins.
  if (utils::is_true(def->raw, "clean")) p->set_clean();
  else if (utils::is_true(def->raw, "dirty")) p->set_dirty();
}

void HomeBathroom::hide_table() {
  if (med_cabinet && med_cabinet->check_opened()) {
    // The callback is taken off while the cabinet closes, or cabinet_callback would run in the
    // middle and move the table and the pet itself. It is put back straight after.
    auto cb = std::move(med_cabinet->cb.callback);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    med_cabinet->cb.callback = nullptr;
    med_cabinet->open(false);
    med_cabinet->cb.callback = std::move(cb);
    update_potions();
  }
  if (table && table->shown) table->show(false);
  // The pet leaves the table even when the cabinet was already shut.
  if (auto p = pet(); p && p->current_state == "table") room->set_char_for_eating(false);
  update_potions();
}

void HomeBathroom::on_end_shop_mode() {
  if (table && table->shown) {
    // The table is filled anew on leaving the shop, so its potions match what the player now owns,
    // and the pet is called to eat. The buttons come last because they count those potions.
    table->init_food_items();
    if (pet()) room->set_char_for_eating(true);
  }
  update_potions();
}

// The bin stands 150 from the left edge unless one of its edges falls on the basket. With the edge
// at 0, a bin 60 wide covers 120 to 180. A basket at 100 covers 55 to 145 and holds the left edge,
// so the bin moves to 100 + 45 + 30 + 10 = 185. A basket at 200 holds the right edge, and the bin
// goes to 115.
double HomeBathroom::bin_x() const {
  const double base = inv::shared().screen_left + 150;
  if (!laundry || !bin) return base;
  const double half_bin = bin->width() / 2;
  double lx = 0, ly = 0;
  // The basket's origin is taken in content coordinates and treated as its middle.
  laundry->local_to_content(0, 0, lx, ly);
  const double half_basket = 45;
  const auto inside = [&](double edge) { return edge >= lx - half_basket && edge <= lx + half_basket; };
  const bool left_in = inside(base - half_bin), right_in = inside(base + half_bin);
  if (!left_in && !right_in) return base;
  const double d = half_basket + half_bin + 10;
  return left_in ? lx + d : lx - d;
}

// ---- the pet ----

void HomeBathroom::add_scene_char(bool show, bool) {
  if (lib_stats::state().tutorial_mode || !room) return;
  // The old pet goes even when none is to be shown, so there are never two and hiding uses the
  // same path.
  room->destroy_item("character");
  if (show) {
    lib_character::Options o;
    o.char_touch = true;
    o.char_flip = true;
    o.animation_file = "bathroom";
    o.speech_group = room->layers["interface"];
    o.is_dirty = !friend_mode() && pet_dirty();
    auto p = lib_character::new_character(o);
    p->name = "character";
    // The callback is stored in the pet, so a strong pointer to the pet would keep it alive for
    // good.
    std::weak_ptr<lib_character::Character> wp = p;
    p->pickup_callback = [this, wp]() -> Json {
      auto c = wp.lock();
      if (!c || !room) return Json();
      // A pet held in the air is drawn in the table layer, otherwise in the character layer. The
      // parent is compared first, so a pet already there is not inserted again.
      auto& target = room->layers[c->current_state == "air" ? "table" : "character"];
      if (c->parent() != target.get()) target->insert(c);
      return Json();
    };
    p->x = place(*room, "character").x;
    p->y = place(*room, "character").y;
    p->original_y = p->y;
    // The starting x and y are kept because reset_character returns the pet to them when it is
    // given no other place.
    p->props["original_x"] = p->x;
    p->current_state = "floor";
    p->set_move_limits(room->char_min_x, room->char_max_x);
    p->touch_override = [this](const engine::TouchEvent& e) { return character_touch(e); };
    room->layers["character"]->insert(p);
    room->items["character"] = p;
    if (table) table->char_obj = p;
    // The pet faces the way the player came in, and a pet in a friend's home the opposite way.
    int facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (friend_mode()) facing = -facing;
    p->x_scale = facing;
  }
  room->on_add_scene_char(show);
  if (show) room->friend_walk_in();
}

bool HomeBathroom::character_touch(const engine::TouchEvent& e) {
  if (friend_mode()) return false;
  // Cancelled on every touch event, so the timer set during a drag fires only after 250 ms without
  // another one.
  if (room) room->cancel_timer("check_move_event");
  auto p = pet();
  if (!p || (p->current_state != "shower" && p->current_state != "air")) return false;
  if (e.phase == TouchPhase::began) {
    // Drop marks from an earlier drag are forgotten, so a touch that ends without moving cannot
    // drop the pet in the bath or on the toilet.
    p->props.erase("can_drop_in_bath");
    p->props.erase("can_drop_on_toilet");
    last_zone_.reset();
    if (p->touch_on_spine(e.x, e.y)) {
      p->set_focus(e.id);
      p->isFocus = true;
    }
    return true;
  }
  // Only a touch that began on the pet's spine has the focus. Others are answered with true and
  // change nothing.
  if (!p->isFocus) return true;
  if (e.phase == TouchPhase::moved && p->current_state == "air") {
    const double drop_offset = constants::num("drop_offset_y", -20);
    double px = 0, py = 0;  // the pet in room coordinates
    // The held pet may be in another layer than the bath, so its place goes through content
    // coordinates into the room's.
    p->parent()->local_to_content(p->x, p->y, px, py);
    room->content_to_local(px, py, px, py);
    // The bath takes 70 to each side and the toilet 30, and the bath wins where they meet. An ill
    // pet gets neither, and one that urgently needs the toilet cannot be dropped in the bath. With
    // the default offset of -20 a pet counts until 20 below the prop's origin.
    const bool in_bath = !ill() && !urgent() && px > bath->x - 70 && px < bath->x + 70 && py < bath->y - drop_offset;
    const bool on_toilet = !ill() && !in_bath && px > toilet->x - 30 && px < toilet->x + 30 && py < toilet->y - drop_offset;
    p->props["can_drop_in_bath"] = in_bath;
    p->props["can_drop_on_toilet"] = on_toilet;
    const bool over = in_bath || on_toilet;
    // Posted only when the pet enters or leaves the drop zones, not on every move. A drag that
    // starts outside counts as no change.
    if (over != last_zone_.value_or(false)) {
      post_action(over ? "hanging_drop_start" : "hanging_drop_end", Json{{"event_id", p->event_id}});
      last_zone_ = over;
    }
    if (in_bath && !bath->opened) bath->open(true);
    else if (!in_bath && bath->opened) bath->open(false);
    // The timer outlives this call, so it needs its own copy of the event.
    auto ev = e;
    room->timers.set("check_move_event", lib_object::timers().after(250, room->guard([this, ev](const engine::TimerEvent&) {
                                                                      room->timers.erase("check_move_event");
                                                                      if (auto c = pet()) c->on_character_touch(ev);
                                                                    })));
    return false;
  }
  if (e.phase == TouchPhase::moved && p->current_state == "shower") {
    const double dist = std::hypot(e.x - e.x_start, e.y - e.y_start);
    // Lifting out takes a move of more than 10 that ends above its start, so a tap or a downward
    // pull leaves the pet in the shower.
    if (p->touch_on_spine(e.x, e.y) && e.y < e.y_start && dist > 10) {
      clean_if_washed();
      p->mute();
      // The place and facing are saved first, since reset_character moves the pet to its original
      // x and turns a showering pet left. Afterwards both are put back, so the pet stays under the
      // finger.
      double sx = 0, sy = 0;
      p->parent()->local_to_content(p->x, p->y, sx, sy);
      const double facing = p->x_scale < 0 ? -1 : 1;
      reset_character();
      double lx = 0, ly = 0;
      room->layers["character"]->content_to_local(sx, sy, lx, ly);
      p->x = lx;
      p->y = ly;
      p->x_scale = facing;
      return false;
    }
    return true;
  }
  if (e.phase == TouchPhase::ended) {
    bool placed = false;
    if (p->current_state == "air") {
      if (p->props.value("can_drop_in_bath", false)) {
        placed = put_in_shower(true);
        // A refused drop keeps the focus, as the release below is reached only after a successful
        // placing.
        if (!placed) return false;
      } else if (p->props.value("can_drop_on_toilet", false)) {
        placed = put_on_toilet(urgent());
        if (!placed) return false;
      } else {
        return false;
      }
    } else {
      return false;
    }
    p->release_focus(e.id);
    p->isFocus = false;
    return true;
  }
  return true;
}

bool HomeBathroom::put_in_shower(bool dropped) {
  auto p = pet();
  if (friend_mode() || !p) return false;
  p->walk_to(std::nullopt);
  // A brushing still waiting to end would post its idle action over the shower clip.
  room->cancel_timer("stop_cleaning");
  // The mood is drawn once per shower and kept on the pet, so the start, stop and bubble actions
  // later match it.
  const std::string mood = rt().random()(1, 2) == 1 ? "happy" : "angry";
  p->props["shower_mood"] = mood;
  Json ev = {{"action", "shower_idle_" + mood}, {"event_id", p->event_id}};
  if (dropped) ev["speak"] = false;
  // Nothing has been moved yet, so a refusal leaves the pet where it stands.
  if (!lib_stats::dispatchEvent(ev).allowed) return false;
  if (!bath->opened) bath->open(true);
  p->cancel_transition("posy_reset");
  p->current_state = "shower";
  const double facing = p->x_scale < 0 ? -1 : 1;
  p->y_scale = 0.8;
  p->x_scale = 0.8 * facing;
  p->set_char_shadow("show", false);
  // Inserted before the place is set, because x and y are measured in the bath's own character
  // group.
  bath->character->insert(p);
  p->x = 0;
  p->y = -8;
  if (bath->opened) {
    close_bath_door_soon();
  }
  p->mute();
  p->fix_camera = true;
  return true;
}

bool HomeBathroom::put_on_toilet(bool has_to_go) {
  auto p = pet();
  // The lid must be up already; toilet_touched opens it with a separate touch.
  if (friend_mode() || !p || !toilet->is_opened) return false;
  p->walk_to(std::nullopt);
  p->cancel_transition("posy_reset");
  room->cancel_timer("stop_cleaning");
  p->mute();
  p->current_state = "toilet";
  std::string action;
  if (has_to_go) {
    // An urgent pet gets one of two actions with even chances. Only the first plays a sound here;
    // the second shakes the toilet later on.
    if (rt().random()(1, 2) == 1) {
      action = "use_toilet_pee";
      rooms::play(rt().random()(1, 2) == 1 ? "wc_pee_1" : "wc_pee_2");
    } else {
      action = "use_toilet_poop";
    }
    utils::logEvent("use_toilet_bathroom_has_to_go", Json{{"location", "bathroom"}});
  } else {
    action = "use_toilet_no_need";
    utils::logEvent("use_toilet_bathroom_doesnt_have_to_go", Json{{"location", "bathroom"}});
  }
  std::weak_ptr<inv::Room> wroom = room;
  // Runs when the toilet clip ends. By then the room may be gone, so it is held weakly and checked
  // before the toilet is used.
  auto done = [this, wroom, has_to_go](Json&) {
    auto r = wroom.lock();
    if (!r || r->destroyed() || !toilet) return;
    toilet->char_ref.reset();
    // The pet lands 100 to the right of the toilet, clear of it, instead of at its original place.
    reset_character(toilet->x + 100);
    // The pet is looked up again, since it may have been replaced while the clip played.
    auto c = pet();
    if (c) c->fix_camera = true;
    // The smell appears and is saved only after a real need, and only if it is not there already.
    if (has_to_go && !toilet->is_smelling.value_or(false)) {
      toilet->smell(true);
      lib_stats::set_game_data("bathroom_toilet_smell", 1);
    }
    post_action(has_to_go ? "use_toilet_end" : "idle", Json{{"event_id", c ? c->event_id : std::string()}});
  };
  // Straight to the store, never through the gate: the pet always goes.
  post_stats(Json{{"action", action}, {"event_id", p->event_id}, {"anim_callback", event_callbacks::add(done)}});
  p->x_scale = 0.8;
  p->y_scale = 0.8;
  p->set_char_touch(false);
  p->set_follow_eyes(false);
  p->set_char_shadow("show", false);
  // Into the toilet's own group, just below its empty top layer.
  const std::size_t count = toilet->children().size();
  // With four children the pet goes in at index 3, before the last one. An empty group takes it at
  // 0 instead of wrapping below zero.
  toilet->insert(count == 0 ? 0 : count - 1, p);
  p->x = 17;
  p->y = -43;
  toilet->char_ref = p;
  p->fix_camera = true;
  // A pet that strains on the toilet shakes it once, a second after it sat down.
  room->cancel_timer("wc_shake");
  if (action == "use_toilet_poop")
    room->timers.set("wc_shake", lib_object::timers().after(1000, room->guard([wroom, this](const engine::TimerEvent&) {
      auto r = wroom.lock();
      if (!r) return;
      r->timers.erase("wc_shake");
      auto c = pet();
      // The shake is skipped if the pet has left the toilet or another pet has taken its place.
      if (c && toilet && toilet->char_ref.lock() == c) rt().bus().post("wc_shake", Json::object());
    })));
  return true;
}

void HomeBathroom::reset_character(std::optional<double> x) {
  auto p = pet();
  if (!p || !room) return;
  room->cancel_timer("wc_shake");
  if (p->current_state == "toilet" && toilet) toilet->shake(false);
  if (p->current_state == "shower") {
    p->x_scale = -1;
    // A later shower counts as a new one. clean_if_washed reads this flag, so it must be called
    // before reset_character.
    if (bath) bath->is_used = false;
  } else {
    // Bath and toilet scale the pet to 0.8; this brings it back to full size and keeps the way it
    // faces.
    p->x_scale = p->x_scale < 0 ? -1 : 1;
  }
  p->y_scale = 1;
  room->layers["character"]->insert(p);
  // The given x wins, then the original one. Without either, the pet stands 10 right of the
  // middle, at 250 on a 480 wide screen.
  p->x = x.value_or(p->props.value("original_x", cw() / 2 + 10));
  p->y = p->original_y.value_or(constants::num("character_y", 305) + constants::num("y_safe_offset", -10));
  p->set_char_flip(true);
  p->set_follow_eyes(true);
  p->set_char_touch(true);
  p->set_char_shadow("show", true);
  p->current_state = "floor";
  auto& kit = lib_particles::particles();
  if (kit.has_emitter(kDropsEmitter) && kit.is_running(kDropsEmitter)) {
    // Stopped and cleared, so no drops hang in the air where the pet was.
    kit.stop(kDropsEmitter);
    kit.clear(kDropsEmitter);
  }
}

void HomeBathroom::close_bath_door_soon() {
  // Calling again starts the 150 ms afresh. The door is tested once more when the time is up, as a
  // touch may have shut it meanwhile.
  room->cancel_timer("close_door");
  room->timers.set("close_door", lib_object::timers().after(150, room->guard([this](const engine::TimerEvent&) {
                                                              room->timers.erase("close_door");
                                                              if (bath && bath->opened) bath->open(false);
                                                            })));
}

void HomeBathroom::reset_eyes() {
  if (auto p = pet()) p->reset_eyes();
}

void HomeBathroom::clean_if_washed() {
  auto p = pet();
  // Nothing happens unless the water has run over the pet during this stay. dirt_skin_name is
  // needed as well, because shower_moved has already set is_dirty to false.
  if (p && bath && bath->is_used && (pet_dirty() || burned() || p->dirt_skin_name)) p->clean_dirt(true);
}

bool HomeBathroom::floor_touch(const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began || friend_mode()) return false;
  auto p = pet();
  if (p && p->current_state == "shower" && e.y > kFurnitureY) {
    // The curtain of steps out of the bath: the door opens, shuts itself after 150 ms, and the pet
    // is cleaned before it is put on the floor.
    if (!bath->opened) bath->open(true);
    close_bath_door_soon();
    clean_if_washed();
    double lx = 0, ly = 0;
    room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
    // A touch beyond the walking range puts the pet at the nearest end of it.
    reset_character(std::clamp(lx, room->char_min_x, room->char_max_x));
    post_action("idle", Json{{"to_setup", true}, {"event_id", p->event_id}});
    p->fix_camera = true;
  } else if (p && (p->current_state == "floor" || p->current_state == "following_command") && e.y >= kFurnitureY) {
    double lx = 0, ly = 0;
    room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
    p->walk_to(lx);
  }
  // A touch on the floor also closes the cabinet and table, even when the pet did not move.
  hide_table();
  return true;
}

// ---- toilet ----

void HomeBathroom::toilet_flush_pressed() {
  auto p = pet();
  // The pet reacts to the flush only while it stands on the floor of the player's own room.
  if (friend_mode() || !p || p->current_state != "floor") return;
  lib_stats::dispatchEvent(Json{{"action", "flush_toilet"}, {"dont_deny", true}, {"event_id", p->event_id}});
}

void HomeBathroom::toilet_flushed() {
  // The smell is cleared on the screen and in the saved data together, or it would return on the
  // next visit.
  if (toilet->is_smelling.value_or(false)) {
    toilet->smell(false);
    lib_stats::set_game_data("bathroom_toilet_smell", 0);
    if (!friend_mode()) post_action("flush_toilet_effect");
  }
  post_task(Json{{"task", "toilet_flush"}});
}

bool HomeBathroom::toilet_touched(const engine::TouchEvent& e) {
  if (!toilet->enabled) return false;
  if (e.phase != TouchPhase::began) return true;
  // Three outcomes follow. A closed lid opens. An open one seats a healthy pet that has to go.
  // Otherwise the lid shuts and the pet refuses. While the pet sits there, none of them applies.
  const bool sick = ill(), need = urgent();
  auto p = pet();
  const std::string state = p ? p->current_state : "";
  if (!toilet->is_opened) {
    toilet->open(true);
    lib_stats::set_game_data("bathroom_toilet_opened", 1);
    if (!sick && p && need && state == "floor") post_action("flush_toilet", Json{{"event_id", p->event_id}});
  } else if (!sick && !friend_mode() && p && (state == "floor" || state == "table") && need) {
    // The table is put away first, so a pet called from its potions is not left half at the table.
    hide_table();
    put_on_toilet(true);
  } else if (state != "toilet") {
    if (p && (state == "floor" || state == "table") && !friend_mode()) {
      Json ev = {{"action", "deny_action"}, {"event_id", p->event_id}};
      // An ill pet says it needs the hospital; a healthy one that has no need refuses without
      // speaking.
      if (sick) ev["speech"] = "hospital";
      else ev["speak"] = false;
      post_stats(ev);
    }
    toilet->open(false);
    lib_stats::set_game_data("bathroom_toilet_opened", 0);
    // Shutting the lid ends the smell too, in the saved data as well.
    if (toilet->is_smelling.value_or(false)) {
      toilet->smell(false);
      lib_stats::set_game_data("bathroom_toilet_smell", 0);
    }
  }
  return true;
}

// ---- bath and shower ----

void HomeBathroom::shower_began() {
  if (auto p = pet()) {
    // A drying timer from the last release would otherwise stop the new drops up to two seconds
    // later.
    p->cancel_timer("drying");
    if (p->current_state == "shower") {
      room->cancel_timer("stop_cleaning");
      const std::string mood = p->props.value("shower_mood", "happy");
      post_action("shower_start_" + mood, Json{{"event_id", p->event_id}});
      post_task(Json{{"task", "shower_event"}, {"mode", "began"}});
    }
    p->set_eyes_target(bath->shower);
  }
  // tool_channel 0 means that no tool sound runs, so a repeated start does not lay a second sound
  // over the first.
  if (tool_channel == 0) tool_channel = rooms::play("shower", -1);
}

void HomeBathroom::shower_moved(const NodePtr& head) {
  auto p = pet();
  // The pet stands at x 0 in the bath, so the shower head must be within 15 of it for water to
  // fall on the pet.
  if (!p || p->current_state != "shower" || std::abs(head->x) >= 15) return;
  auto& kit = lib_particles::particles();
  // Drops already falling mean that this move has nothing new to start.
  if (kit.has_emitter(kDropsEmitter) && kit.is_running(kDropsEmitter)) return;
  p->play_any_particles(kDropsEmitter);
  if (bath->is_used) return;
  // Set once per stay in the bath, so the task, the stats and the shower time below are not
  // repeated as the head moves to and fro.
  bath->is_used = true;
  post_task(Json{{"task", "pet_shower"}});
  if (pet_dirty() || burned()) {
    p->clean_dirt(false);
    // Saved at once, so leaving the game in the middle of the shower does not bring the dirt back.
    lib_stats::set_game_data("is_dirty", false);
    post_action("clean_dirt", Json{{"event_id", p->event_id}});
    utils::logEvent("use_shower_bathroom_dirty", Json{{"location", "bathroom"}});
  } else {
    post_action("take_shower_not_dirty", Json{{"event_id", p->event_id}});
    utils::logEvent("use_shower_bathroom_not_dirty", Json{{"location", "bathroom"}});
  }
  lib_stats::set_game_data("last_shower", now_seconds());
}

void HomeBathroom::shower_ended() {
  if (auto p = pet()) {
    if (p->current_state == "shower") {
      const std::string mood = p->props.value("shower_mood", "happy");
      post_action("shower_stop_" + mood, Json{{"event_id", p->event_id}});
      post_task(Json{{"task", "shower_event"}, {"mode", "ended"}});
    }
    p->set_eyes_target(nullptr);
    p->reset_eyes();
    p->cancel_timer("drying");
    std::weak_ptr<lib_character::Character> wp = p;
    // The drops run on for two seconds after the head is let go. The timer belongs to the pet, so
    // a new shower can cancel it there.
    p->timers.set("drying", lib_object::timers().after(2000, [](const engine::TimerEvent&) {
      auto& kit = lib_particles::particles();
      if (kit.has_emitter(kDropsEmitter) && kit.is_running(kDropsEmitter)) kit.stop(kDropsEmitter);
    }));
  }
  // The head returns and the sound ends even when there is no pet in the room.
  bath->park();
  stop_tool_sound();
  rooms::play("shower_off");
}

bool HomeBathroom::bath_touched(const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began) return false;
  double lx = 0, ly = 0;
  bath->content_to_local(e.x, e.y, lx, ly);
  auto p = pet();
  // Local y grows downwards, so a touch at -100 sends the pet in, while one at -200, high above
  // the bath, does not.
  if (ly > -160 && !friend_mode() && p && p->current_state == "floor") {
    put_in_shower();
    return true;
  }
  return false;
}

void HomeBathroom::stop_tool_sound() {
  if (tool_channel > 0) rooms::stop_channel(tool_channel);
  // Zeroed even if no channel was stopped, so the next tool can start its sound.
  tool_channel = 0;
}

// ---- shampoo ----

void HomeBathroom::shampoo_tapped(const NodePtr& bottle) {
  if (!bottle || !bottle->props.value("is_shampoo", false) || !bath) return;
  // The two areas follow the bath's inside: from -100 to 100, bubbles rise between -60 and 60 and
  // foam between -50 and 50.
  const auto b = bath->inside->content_bounds();
  Json bubbles = Json::array({b.x_min + 40, b.y_min, b.x_max - 40, b.y_max + 2});
  Json foam = Json::array({b.x_min + 50, b.y_min, b.x_max - 50, b.y_max + 2});
  const std::string color = bottle->props.value("color", "green");
  rooms::play("bathroom_shampoo");
  lib_particles::Options stop;
  stop.stop = true;
  // The old foam stops being made but is not wiped away, so a second bottle does not blank the
  // bath.
  stop.clear = false;
  lib_particles::shower_foam(stop);
  lib_particles::Options o;
  o.group = bath->waterdrops;
  o.x = 0;
  o.y = 280.0 / 2;
  o.properties = Json::array({Json{{"area", bubbles}}, Json{{"area", foam}}});
  o.color = color;
  o.play = true;
  lib_particles::shower_foam(o);
  // In a friend's home the foam is only a show: no task is posted and the pet does not react.
  if (friend_mode()) return;
  post_task(Json{{"task", "spawn_foam"}, {"subtask", "foam_" + color}});
  auto p = pet();
  if (!p) return;
  if (p->current_state == "shower") {
    const std::string mood = p->props.value("shower_mood", "happy");
    // When the bubble clip ends, the pet goes back to idling in the same mood. The mood is
    // captured by value because the callback outlives this call.
    auto then = [mood](Json&) { post_action("shower_idle_" + mood); };
    post_action("shower_bubbles_" + mood, Json{{"event_id", p->event_id}, {"anim_callback", event_callbacks::add(then)}});
  } else if (p->current_state == "floor" && !ill()) {
    const double fun = lib_stats::stat("fun");
    // The limit itself counts as sad: at the default, fun 25 gives the angry clip and 26 the happy
    // one.
    const bool sad = fun <= constants::num("status_critical_limit", 25);
    post_action(std::string("floor_bubbles_") + (sad ? "angry" : "happy"), Json{{"event_id", p->event_id}});
  }
}

// ---- mirror cabinet and tools ----

void HomeBathroom::mirror_opened(bool opened) {
  // The tools can be reached only while the mirror cabinet is open.
  if (toothbrush) toothbrush->is_visible = opened;
  if (brush) brush->is_visible = opened;
  auto p = pet();
  if (!friend_mode() && p && !ill() && p->current_state == "floor") post_action("touch_mirror", Json{{"event_id", p->event_id}});
}

// Changes the parent without a visible jump: the place is read in content coordinates first and
// written back in the front layer's own.
void HomeBathroom::move_to_front(const NodePtr& node) {
  if (!room || !node) return;
  double cx = 0, cy = 0;
  if (node->parent()) node->parent()->local_to_content(node->x, node->y, cx, cy);
  auto& front = room->layers["front"];
  front->insert(node);
  front->content_to_local(cx, cy, node->x, node->y);
}

void HomeBathroom::fur_began(const NodePtr& b) {
  move_to_front(b);
  if (auto p = pet()) {
    // A walking pet stops, so the brush has a still target.
    p->walk_to(std::nullopt);
    p->set_eyes_target(b);
    // Starts false, so the first contact with the fur opens a new brushing and posts its "began"
    // event.
    p->props["cleaning"] = false;
  }
}

void HomeBathroom::fur_moved(const NodePtr& b) {
  auto p = pet();
  if (friend_mode() || !p || p->current_state != "floor") return;
  double cx = 0, cy = 0;
  // The point tested is 15 left of and 25 above the brush's origin, not where the finger is.
  b->parent()->local_to_content(b->x - 15, b->y - 25, cx, cy);
  if (!p->touch_on_spine(cx, cy)) return;
  if (!p->props.value("cleaning", false)) {
    p->props["cleaning"] = true;
    lib_stats::dispatchEvent(Json{{"action", "brush_fur"}, {"event_id", p->event_id}});
    post_task(Json{{"task", "brush_event"}, {"mode", "began"}});
  }
  double lx = 0, ly = 0;
  room->layers["character"]->content_to_local(cx, cy, lx, ly);
  p->play_any_particles("fur_emitter", lx, ly, room->layers["character"]);
  // While this timer is pending there is neither sound nor effect, which spaces them 300 to 600 ms
  // apart however fast the brush moves.
  if (!room->timers.contains("fur_pause")) {
    static const char* sounds[] = {"brush_fur_1", "brush_fur_2", "brush_fur_3"};
    rooms::play(sounds[rt().random()(0, 2)]);
    room->timers.set("fur_pause", lib_object::timers().after(static_cast<double>(rt().random()(300, 600)),
                                                             room->guard([this](const engine::TimerEvent&) {
                                                               room->timers.erase("fur_pause");
                                                             })));
    lib_stats::dispatchEvent(Json{{"action", "brush_fur_effect"}, {"dont_deny", true}, {"event_id", p->event_id}});
  }
  // Put off by every move over the fur, so brushing ends 500 ms after the last contact, even with
  // the brush still held.
  room->cancel_timer("stop_cleaning");
  room->timers.set("stop_cleaning", lib_object::timers().after(500, room->guard([this](const engine::TimerEvent&) {
                                                                 room->timers.erase("stop_cleaning");
                                                                 end_brushing();
                                                               })));
}

void HomeBathroom::fur_ended(const NodePtr&) {
  room->cancel_timer("stop_cleaning");
  if (auto p = pet()) {
    p->set_eyes_target(nullptr);
    p->reset_eyes();
    // Must come before end_brushing, which clears the flag. If the 500 ms timer has already ended
    // the brushing, no "ended" event is posted here.
    if (p->props.value("cleaning", false)) post_task(Json{{"task", "brush_event"}, {"mode", "ended"}});
  }
  end_brushing();
  std::weak_ptr<inv::GroomingTool> wb = brush;
  // The brush flies home in the front layer and returns to the middle layer on arrival, at the
  // same place on the screen.
  brush->park([this, wb] {
    auto b = wb.lock();
    if (!b || !room) return;
    double cx = 0, cy = 0;
    b->parent()->local_to_content(b->x, b->y, cx, cy);
    room->layers["middle"]->insert(b);
    room->layers["middle"]->content_to_local(cx, cy, b->x, b->y);
  });
}

void HomeBathroom::end_brushing() {
  if (room) room->cancel_timer("stop_cleaning");
  auto p = pet();
  // Both the timer and the release lead here; the flag makes the second call do nothing.
  if (!p || !p->props.value("cleaning", false)) return;
  p->props["cleaning"] = false;
  // A pet picked up during brushing keeps its hanging clip, as no idle action is posted.
  if (p->current_state == "air") return;
  post_action(p->current_state == "shower" ? "shower_idle" : "idle", Json{{"to_setup", true}, {"event_id", p->event_id}});
}

void HomeBathroom::teeth_began(const NodePtr& g) {
  move_to_front(g);
  toothbrush->is_used = false;
  // Counted from the pick-up, so the first effect comes 750 ms later at the earliest.
  toothbrush->last_effect = rt().clock().now_ms();
  toothbrush->is_ready = false;
  auto p = pet();
  if (!p) return;
  p->set_eyes_target(g);
  if (friend_mode()) return;
  p->walk_to(std::nullopt);
  if (p->current_state == "floor") {
    // Remembers whether the brushing was allowed. teeth_moved asks for this as well as is_ready,
    // which is set even after a refusal.
    p->props["brushing_teeth"] =
        lib_stats::dispatchEvent(Json{{"action", "brush_teeth"}, {"to_setup", true}, {"event_id", p->event_id}}).allowed;
    toothbrush->is_ready = true;
  }
}

void HomeBathroom::teeth_moved(const NodePtr& g) {
  auto p = pet();
  if (friend_mode() || !p || p->current_state != "floor" || !toothbrush->is_ready || !p->props.value("brushing_teeth", false))
    return;
  double cx = 0, cy = 0;
  // The point tested against the mouth is 60 left of and 10 above the toothbrush's origin.
  g->parent()->local_to_content(g->x - 60, g->y - 10, cx, cy);
  if (!p->touch_on_mouth(cx, cy)) {
    // Off the mouth the sound stops, and tool_channel drops to 0, so coming back starts it again.
    stop_tool_sound();
    return;
  }
  double lx = 0, ly = 0;
  room->layers["character"]->content_to_local(cx, cy, lx, ly);
  p->play_any_particles("TeethBubbleEmitter", lx, ly, room->layers["character"]);
  if (tool_channel == 0) tool_channel = rooms::play("tooth_brush", -1);
  const double now = rt().clock().now_ms();
  // With the last effect at 1000 ms, the next comes at 1750 at the earliest.
  if (now - toothbrush->last_effect >= 750) {
    post_action("brush_teeth_effect", Json{{"event_id", p->event_id}});
    toothbrush->last_effect = now;
  }
  // The task is posted once per pick-up, at the first contact with the mouth.
  if (!toothbrush->is_used) {
    toothbrush->is_used = true;
    post_task(Json{{"task", "teeth_brush"}});
  }
}

void HomeBathroom::teeth_ended(const NodePtr&) {
  if (auto p = pet()) {
    if (!friend_mode() && p->current_state == "floor" && p->props.value("brushing_teeth", false)) {
      post_action("brush_teeth_end", Json{{"to_setup", true}, {"event_id", p->event_id}});
      auto& kit = lib_particles::particles();
      if (kit.has_emitter("TeethBubbleEmitter")) {
        kit.stop("TeethBubbleEmitter");
        // Clears the bubbles as well, so none are left in front of the pet's closing clip.
        kit.clear("TeethBubbleEmitter");
      }
    }
    p->props["brushing_teeth"] = false;
    p->set_eyes_target(nullptr);
    p->reset_eyes();
  }
  // Done even without a pet, so the sound does not run on and the toothbrush finds its way back.
  stop_tool_sound();
  toothbrush->park();
}

// ---- laundry ----

void HomeBathroom::start_laundry() {
  const Json* l = lib_stats::get_game_data("laundry");
  // The wash is already in the machine, so it is loaded again and no basket comes.
  if (l && l->is_number() && l->get<double>() == 1) {
    washer->load(true);
    return;
  }
  const Json* t = lib_stats::get_game_data("laundry_time");
  double last = 0;
  if (!t || !t->is_number()) {
    if (t && !t->is_null()) inv::log("ERROR - laundry_time " + t->dump() + " is not a time: set to now");
    // A missing or unreadable time starts the wait now: the difference below is 0, so the basket
    // first comes after the full delay, 43200 s or 12 hours by default. Only an unreadable value
    // is logged.
    last = now_seconds();
    lib_stats::set_game_data("laundry_time", last);
  } else {
    last = t->get<double>();
  }
  const double delay = constants::num("laundry_delay", 43200);
  if (now_seconds() - last >= delay) add_laundry(true);
}

void HomeBathroom::add_laundry(bool show) {
  if (!room) return;
  // The old basket goes first in both cases, so showing twice leaves one.
  room->destroy_item("laundry");
  laundry.reset();
  if (!show) return;
  laundry = inv::new_laundry_basket(Json{{"x", place(*room, "laundry").x}, {"y", place(*room, "laundry").y}}, room->layers["laundry"].get(),
                                    [this](const engine::TouchEvent& e) { laundry_dragged(e); });
  room->items["laundry"] = laundry;
  // It stands by the lower edge: laid again at its place, with its bundle's drag bounds, when
  // the window takes another shape.
  window_edges::follow(laundry, [wr = std::weak_ptr<inv::Room>(room), wb = std::weak_ptr<inv::LaundryBasket>(laundry)] {
    auto r = wr.lock();
    auto b = wb.lock();
    if (!r || !b) return;
    const Place at = place(*r, "laundry");
    b->x = at.x;
    b->y = at.y;
    b->bound_to_view();
  });
}

void HomeBathroom::laundry_dragged(const engine::TouchEvent& e) {
  if (!laundry || !washer) return;
  auto b = laundry->bundle();
  double bx = 0, by = 0, wx = 0, wy = 0, rx = 0, ry = 0;
  if (b) b->parent()->local_to_content(b->x, b->y, bx, by);
  // The target is 45 above the washer's origin, and the bundle counts as near within 30 of it.
  washer->local_to_content(0, -45, wx, wy);
  laundry->local_to_content(0, -40, rx, ry);
  const bool near = b && std::hypot(bx - wx, by - wy) < 30;
  auto p = pet();
  if (e.phase == TouchPhase::began) {
    if (p && b) p->set_eyes_target(b);
    // A washer that was open before the drag is left open; only one that was shut follows the
    // bundle.
    washer_was_open_ = washer->check_opened();
  } else if (e.phase == TouchPhase::moved) {
    if (!washer_was_open_ && near != washer->check_opened()) washer->open(near);
    // Guards the division below against a washer target level with the basket.
    if (b && ry != wy) {
      // The bundle shrinks on its way up: with the basket at 300 and the washer at 200, a bundle
      // at 250 gives 1 - 0.2 * 0.5 = 0.9. It stays between 0.8 and 1 beyond either end.
      const double s = std::clamp(1 - 0.2 * (ry - by) / (ry - wy), 0.8, 1.0);
      b->x_scale = b->y_scale = s;
    }
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    if (near) {
      laundry->to_washer();
      washer->load(true);
      washer->open(false);
      washer->wash(true);
      // Saved at once, so start_laundry finds the loaded washer on the next visit.
      lib_stats::set_game_data("laundry", 1);
      if (p && p->current_state == "floor") post_action("load_laundry", Json{{"event_id", p->event_id}});
    } else {
      laundry->park([] { rooms::play("laundry_in_box"); });
    }
    reset_eyes();
  }
}

void HomeBathroom::washer_callback() {
  if (!washer->check_opened()) return;
  // The washer stops when its door is opened, loaded or not. Only a loaded one goes on to the
  // reward.
  washer->wash(false);
  if (friend_mode() || !washer->loaded) return;
  washer->load(false);
  lib_stats::set_game_data("laundry", Json(), false);
  // The stored entry is set to null directly as well, so the test for 1 in start_laundry no longer
  // holds.
  if (auto* g = lib_stats::get_game_data("laundry")) *g = Json();
  // The wait for the next basket is counted from the collecting, not from the loading.
  lib_stats::set_game_data("laundry_time", now_seconds());
  utils::logEvent("laundry_collect", Json{{"location", "bathroom"}});
  lib_particles::Options o;
  o.x = washer->x;
  o.y = washer->y - 40;
  // The washer's x and y are measured in its parent, so the particles have to go into that same
  // group.
  if (auto* parent = washer->parent()) o.group = std::static_pointer_cast<engine::display::Group>(parent->shared_from_this());
  o.play = true;
  lib_particles::cauldron_collect(o);
  rooms::play("wash_machine_finish");
  auto p = pet();
  // The reward is posted wherever the pet is; only its reaction below needs it on the floor.
  post_action("collect_laundry_xp");
  if (p && p->current_state == "floor") post_action("collect_laundry", Json{{"event_id", p->event_id}});
  post_task(Json{{"task", "wash_clothes"}});
}

// ---- edit mode and teardown ----

inv::EditLayout HomeBathroom::edit_layout() const {
  return inv::edit_layout_from_json(makeup().value("edit", Json()));
}

void HomeBathroom::edit(bool on) {
  if (on) {
    for (const char* key : {"door_left", "door_right"})
      if (auto d = std::dynamic_pointer_cast<inv::Door>(room->items[key]); d && d->opened) d->open(false, std::nullopt, true);
    if (bath && bath->opened) bath->open(false);
    for (const auto& f : {mirror, med_cabinet, std::static_pointer_cast<inv::Furniture>(sink)})
      if (f && f->check_opened()) f->open(false);
    if (washer) {
      // Editing starts with everything shut and still, so no running machine or open door is in
      // the way of the pieces.
      washer->wash(false);
      if (washer->check_opened()) washer->open(false);
    }
    if (table && table->shown) table->show(false);
    // The smell is taken off the screen but its saved flag is kept, and the branch below uses that
    // flag to bring it back after editing.
    if (toilet) toilet->smell(false, true);
  } else if (toilet && game_flag("bathroom_toilet_smell")) {
    toilet->smell(true);
  }
  RoomScene::edit(on);
  // While editing, touches on the shelf, toilet and bath must not start their normal actions.
  if (shelf) shelf->enable(!on);
  if (toilet) toilet->enable(!on);
  if (bath) bath->enable(!on);
}

void HomeBathroom::on_room_destroy() {
  // Comes first, while the layers still exist: it takes the pet out of the bath or toilet and
  // stops the falling drops.
  reset_character();
  stop_tool_sound();
  lib_particles::Options d;
  d.destroy = true;
  // These two effects are destroyed by name, since their emitters belong to the shared particles
  // and not to the room.
  lib_particles::shower_foam(d);
  lib_particles::cauldron_collect(d);
  // The shelf was put inside the bath, so it is handed back to the room before the room's own
  // teardown runs.
  if (shelf && room) room->insert(shelf);
  if (room) room->super_on_destroy();
}

void register_home_bathroom(engine::scene::SceneManager& composer) {
  composer.register_scene("home_bathroom", [] { return std::make_shared<HomeBathroom>(); });
  // The sink leads to this scene, so the two are registered together.
  register_sink_scene(composer);
}

}  // namespace game::rooms
