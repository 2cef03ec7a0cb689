/*
 * Runs a room as a scene. Creation centres a frame in the view, lets the room's create callback
 * build, cache and restore its content in a fixed order, and adds the pet last. Showing makes the
 * HUD before it touches the room arrows, and hiding posts the scene's own removal to the main
 * loop, so a later visit builds the room afresh. The plain home rooms are filled from a data
 * table, with variant ids from the room's stored choices. Everything meets in the room's `layers`
 * and `items` maps, so a layer has to exist before a prop goes into it.
 */
#include "game/rooms/room_scene.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/node.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/curtain.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/home_kitchen.hpp"
#include "game/rooms/gift_box.hpp"
#include "game/rooms/home_bathroom.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/home_livingroom.hpp"
#include "game/rooms/structure.hpp"
#include "game/rooms/window.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;

double cw() { return rt().screen().content_width(); }
double ch() { return rt().screen().content_height(); }

RoomScene::RoomScene(inv::RoomParams params) : params_(std::move(params)) {}

// Only a JSON integer counts: a stored 3 gives 3, while 3.0, "3" or a missing key gives 1. So does
// a call made before there is a room.
int RoomScene::variant(const std::string& key) const {
  if (!room) return 1;
  auto it = room->room_data.find(key);
  return it != room->room_data.end() && it->is_number_integer() ? it->get<int>() : 1;
}

// In shop mode create passes false on to add_scene_char, so the room starts without a pet.
bool RoomScene::shows_character() const {
  if (home_lib_interface::fields().shop_mode) return false;
  return true;
}

void RoomScene::create(const engine::scene::SceneEvent&) {
  auto frame = std::make_shared<engine::display::Group>();
  frame->name = "room_frame";
  frame->x = cw() / 2;
  frame->y = ch() / 2;
  view()->insert(frame);
  room = inv::new_room(params_);
  // The order matters: build makes the layers that cache_still_layers marks, on_create finds
  // layers, props and callbacks in place, and built comes last. The callback holds a bare `this`,
  // so the room must not run it once the scene is gone.
  room->create = [this] {
    build(*room);
    cache_still_layers();
    room->on_create();
    built(*room);
  };
  // This reads the scene's `room` member, which is why the room is destroyed before the member is
  // reset, here and in new_room_frame.
  room->on_destroy = [this] {
    if (room) room->super_on_destroy();
  };
  room->create();
  // The offsets cancel the frame's own place, so room units equal content units while the camera
  // rests: 240 - 240 = 0 for content 480 wide. Scaling the frame then works about the screen's
  // centre.
  room->x = -cw() / 2;
  room->y = -ch() / 2;
  frame->insert(room);
  add_scene_char(shows_character());
  onBackButtonPressed = [] { home_lib_interface::onBackButtonPressed(); };
}

// Empties the whole view, so anything else the scene shows there has to be added after this call.
// The caller makes the new room itself, since `room` is null on return.
std::shared_ptr<engine::display::Container> RoomScene::new_room_frame(double margin) {
  if (room) {
    room->destroy();
    room.reset();
  }
  view()->remove_all();
  // The clip spans the design area, which the visible screen never exceeds, so the room fills
  // any window shape (and one resized later) with no strip and no cut-off taps.
  const auto area = lib_overlay::design_area(globals().zerilo_settings, rt().screen());
  // The margin counts on both sides: an area 570 wide with a margin of 10 gives a frame 590 wide.
  auto frame = std::make_shared<engine::display::Container>(std::max(cw(), area.width) + 2 * margin,
                                                            std::max(ch(), area.height) + 2 * margin);
  frame->name = "room_frame";
  frame->x = cw() / 2;
  frame->y = ch() / 2;
  view()->insert(frame);
  return frame;
}

// Does nothing without a frame or unless both flags are on. The buttons go into the view, not the
// frame, so they keep their size and place while the frame scales.
void RoomScene::add_debug_zoom(const std::shared_ptr<engine::display::Node>& frame) {
  if (!frame || constants::get("debug_scaling") != true || !utils::is_true(globals().zerilo_settings, "debug")) return;
  // The listeners hold the frame weakly, so a button that outlives a replaced frame does nothing
  // instead of keeping it alive.
  std::weak_ptr<engine::display::Node> wf = frame;
  const double bottom = inv::shared().screen_bottom;
  for (int i = 0; i < 2; ++i) {
    auto b = std::make_shared<engine::display::Rect>(20, 20);
    b->name = i == 0 ? "debug_zoom_out" : "debug_zoom_in";
    b->x = cw() / 2 + (i == 0 ? -15 : 15);
    b->y = bottom - 15;
    const double step = i == 0 ? -0.05 : 0.05;
    b->add_touch_listener([wf, step](const engine::TouchEvent& e) {
      auto f = wf.lock();
      if (!f || e.phase != engine::TouchPhase::began) return true;
      // One press takes 1.0 to 0.95 or 1.05, and at 1.5 a further press leaves it there. The
      // height takes the width's scale, so the two stay equal.
      const double s = std::clamp(f->x_scale + step, 0.1, 1.5);
      f->x_scale = f->y_scale = s;
      return true;
    });
    view()->insert(b);
  }
}

void move_keeping_place(const engine::display::NodePtr& node, engine::display::Group& into) {
  // The place is worked out through the old parent before the insert changes the parent. A node
  // without a parent has its x and y taken as content units. Position alone is converted, so
  // groups of different scale would still change the node's size on screen.
  double cx = node->x, cy = node->y, lx = 0, ly = 0;
  if (node->parent()) node->parent()->local_to_content(node->x, node->y, cx, cy);
  into.content_to_local(cx, cy, lx, ly);
  into.insert(node);
  node->x = lx;
  node->y = ly;
}

// Does nothing without a pet, and leaves the pet where it is when the wanted layer is missing. It
// returns null JSON either way, as the callback needs some value.
Json carry_layer_switch(inv::Room& room) {
  auto p = room.character();
  if (!p) return Json();
  const char* layer = p->current_state == "air" ? "table" : "character";
  if (room.layers.count(layer)) move_keeping_place(p, *room.layers[layer]);
  return Json();
}

// Acts on the "did" phase alone. The HUD is made first because set_interface looks the arrows up
// in it, and `loaded` is already true when the room's on_scene_show runs.
void RoomScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did || !room) return;
  interface_shown(home_lib_interface::new_interface(Json{{"current_scene", scene_name()}}));
  if (hides_room_arrows()) set_interface(true);
  loaded = true;
  room->on_scene_show();
  // A kitchen is logged as "home_kitchen", or as "friend_home_kitchen" in friend mode.
  utils::logScreen((room->friend_mode ? "friend_home_" : "home_") + params_.room_name);
}

void RoomScene::hide(const engine::scene::SceneEvent& e) {
  // The room hears of both phases, while the scene's own hooks split them: leaving on "will", left
  // on "did".
  if (room) room->on_scene_hide(e.phase);
  if (e.phase == engine::scene::Phase::will) {
    leaving();
    loaded = false;
    return;
  }
  if (hides_room_arrows()) set_interface(false);
  left();
  if (e.phase == engine::scene::Phase::did && globals().composer) {
    // The name and the composer are copied because the scene may be gone when the posted call
    // runs, so it must not use `this`.
    const std::string me = name();
    auto* composer = globals().composer;
    // Removed once the change is over, never from inside its own hide.
    rt().post_to_main([composer, me] {
      // If the player has come back to this scene by then, it is current again and stays.
      if (composer->current_name() != me) composer->remove_scene(me);
    });
  }
}

// Has to run after the layers are added, since it marks those it finds and skips a missing one.
// The other layers hold what moves, such as the pet and the open door leaf.
void RoomScene::cache_still_layers() {
  for (const char* l : {"back", "middle"})
    if (room && room->layers.count(l)) room->layers[l]->cached = true;
}

void RoomScene::set_interface(bool on) {
  auto& hud = home_lib_interface::main_interface();
  if (!hud) return;
  for (const char* b : {"button_next", "button_prev"})
    if (auto it = hud->items.find(b); it != hud->items.end()) it->second->is_visible = !on;
}

// The room is destroyed while the member still points to it, and a second call finds none and does
// nothing.
void RoomScene::destroy(const engine::scene::SceneEvent&) {
  if (room) room->destroy();
  room.reset();
}

// Needs a room that has a "character" layer; neither is checked here.
void RoomScene::stand_pet(const CharacterPtr& p) {
  room->layers["character"]->insert(p);
  p->set_char_flip(true);
  p->set_follow_eyes(true);
  p->set_char_touch(true);
  p->set_char_shadow("show", true);
  p->current_state = "floor";
}

// Returns false, changing nothing, when there is no room, no such item, or the item is not a Prop.
// The variant number is passed on unchecked and is not written to the room's stored choices here.
bool RoomScene::show_item_variant(const std::string& item, int variant) {
  if (!room) return false;
  auto it = room->items.find(item);
  auto prop = it == room->items.end() ? nullptr : std::dynamic_pointer_cast<home_lib_inventory::Prop>(it->second);
  if (!prop) return false;
  prop->set(variant);
  return true;
}

void RoomScene::edit(bool on) {
  if (room) room->edit(on, edit_layout());
}

CharacterPtr RoomScene::make_character() {
  lib_character::Options o;
  o.char_touch = true;
  o.char_flip = true;
  o.animation_file = params_.room_name;
  return lib_character::new_character(o);
}

void RoomScene::add_scene_char(bool show, bool) {
  // While the first-run tutorial runs, its own dialog shows the pet; the room shows none.
  if (!room || lib_stats::state().tutorial_mode) return;
  // The old pet goes first, so repeated calls never leave two. The tutorial return above comes
  // earlier still, so during the tutorial an existing pet is not removed either.
  room->destroy_item("character");
  if (show) {
    auto pet = make_character();
    pet->name = "character";
    pet->x = cw() / 2 + 10;
    // With the default constants the pet stands at 305 - 10 = 295.
    pet->y = constants::num("character_y", 305) + constants::num("y_safe_offset", -10);
    pet->current_state = "floor";
    pet->set_move_limits(room->char_min_x, room->char_max_x);
    // Entering with a negative scene direction gives the mirrored scale -1, anything else 1, and a
    // friend's room turns that round.
    int facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) facing = -facing;
    pet->x_scale = facing;
    pet->props["idx"] = "character";
    if (room->layers.count("character")) room->layers["character"]->insert(pet);
    else room->insert(pet);
    room->items["character"] = pet;
  }
  // The room is told even when no pet is shown. The friend's walk-in follows once the pet is in
  // `items`, where the room can find it.
  room->on_add_scene_char(show);
  if (show) room->friend_walk_in();
}

// ---- the home rooms ----

const std::vector<std::string>& home_room_names() {
  static const std::vector<std::string> names = {"bathroom", "kitchen", "livingroom", "bedroom"};
  return names;
}

const Json& home_rooms_data() {
  return data_table("data/home_rooms.json", "HOME_ROOMS");
}

// A room 970 wide over content 480 wide leaves (970 - 480) / 2 = 245 units of scrolling to each
// side.
HomeRoom::HomeRoom(const std::string& room_name) : RoomScene(inv::RoomParams{room_name, 970, std::nullopt, std::nullopt}) {}

void HomeRoom::build(inv::Room& r) { build_home_room(r, [this](const std::string& key) { return variant(key); }); }

// Needs a room without these layers yet, and must run before the room's on_create, which may call
// the on_set_dirty handler set at the end.
void build_home_room(inv::Room& r, const std::function<int(const std::string&)>& variant) {
  // The layers are listed from back to front, so a pet moved to "table" draws over the furniture
  // and the "front" door leaf.
  for (const char* l : {"back", "middle", "box", "character", "front", "goodies", "trash", "table", "darkness", "interface"})
    r.add_layer(l)->name = l;
  const std::string name = r.room_name;
  const Json& data = home_rooms_data();
  // A room the table lacks gets empty objects: it has no furniture, doors, window or curtain, but
  // the wall, the floor and the bin are still made.
  const Json section = data.value("rooms_section", Json::object()).value(name, Json::object());
  const Json layout = data.value("layouts", Json::object()).value(name, Json::object());
  auto def_of = [&](const std::string& key) { return utils::text_field(section, key); };

  auto wall = inv::new_wall(Json{{"kind", name}, {"def_name", def_of("wall")}, {"id", variant("wall")}});
  wall->x = cw() / 2;
  wall->y = -20;
  wall->name = "wall";
  r.layers["back"]->insert(wall);
  r.items["wall"] = wall;
  // The tiles go in after the wall and before the floor, so they cover the wall and the floor
  // covers them.
  if (section.contains("tiles")) {
    auto tiles = inv::new_kitchen_tiles(Json{{"kind", name}, {"def_name", def_of("tiles")}, {"id", variant("tiles")}});
    tiles->x = cw() / 2;
    tiles->stand_at_view_top();
    tiles->name = "tiles";
    r.layers["back"]->insert(tiles);
    r.items["tiles"] = tiles;
  }
  auto floor = inv::new_floor(Json{{"kind", name}, {"def_name", def_of("floor")}, {"id", variant("floor")}});
  floor->x = cw() / 2;
  floor->y = 340;
  floor->name = "floor";
  r.layers["back"]->insert(floor);
  r.items["floor"] = floor;

  const Json furniture = layout.value("furniture", Json::object());
  for (auto& [key, place] : furniture.items()) {
    Json p = {{"def_name", def_of(key)}, {"id", variant(key)}, {"x", place.value("x", 0.0)}, {"y", place.value("y", 0.0)}};
    // The search at position 0 tests for a prefix, so "upper_drawer_1" matches. In a friend's room
    // those pieces are made with `no_inside` set.
    if (r.friend_mode && key.rfind("upper_drawer_", 0) == 0) p["no_inside"] = true;
    const std::string layer = utils::text_field(place, "layer", "middle");
    // The layout's layer name has to be one of the ten added above, since an unknown one would
    // hand over a null layer.
    auto f = inv::new_furniture(p, r.layers[layer].get());
    f->name = key;
    f->idx = key;
    r.items[key] = f;
  }
  // The side doors: the frame in the back layer, the open leaf in front so the pet walks behind it.
  std::weak_ptr<engine::display::Node> wd = r.weak_from_this();
  for (const char* side : {"left", "right"}) {
    const std::string key = std::string("door_") + side;
    if (!section.contains(key)) continue;
    const Json place = layout.value("doors", Json::object()).value(side, Json::object());
    // The default places, -110 and 590, lie 25 units outside the usual walking limits of -85 and
    // 565.
    Json p = {{"def_name", def_of(key)}, {"id", variant(key)}, {"kind", side},
              {"x", utils::number_field(place, "x", std::string(side) == "left" ? -110 : 590)},
              {"y", utils::number_field(place, "y", 300)}};
    // The room owns the door through `items`, so holding the room strongly here would make a cycle
    // that never frees. The destroyed check covers a room that is still held somewhere after its
    // end.
    auto door = inv::new_door(p, r.layers["back"].get(), r.layers["front"].get(), [wd, side, name](bool opened) {
      auto room = std::static_pointer_cast<inv::Room>(wd.lock());
      if (!room || room->destroyed()) return;
      room->on_open_door(side, opened);
      rt().bus().post("daily_challenge", Json{{"task", "open_doors"}, {"subtask", name + "_doors"}});
    });
    door->name = key;
    door->idx = key;
    r.items[key] = door;
  }
  // The window: the view by daytime, the blind where the player left it.
  if (section.contains("window")) {
    const Json place = layout.value("window", Json::object());
    Json p = {{"def_name", def_of("window")}, {"id", variant("window")}, {"kind", name},
              {"x", utils::number_field(place, "x", 240)}, {"y", utils::number_field(place, "y", 110)}};
    const std::string cover_key = name + "_window_cover";
    // The blind's place is passed on only when a number is stored; otherwise the window gets no
    // `cover_y` at all.
    if (const Json* c = lib_stats::get_game_data(cover_key); c && c->is_number()) p["cover_y"] = *c;
    auto window = inv::new_window(p, r.layers["back"].get());
    const Json* daytime = lib_stats::get_game_data("daytime");
    // A stored daytime of 2 picks view 2. Any other number, a wrong type or no value picks view 1.
    window->set_view(daytime && daytime->is_number() && daytime->get<double>() == 2 ? 2 : 1);
    // The blind's end position is stored under a key of its own for each room, such as
    // "kitchen_window_cover", and read back above at the next build.
    window->ended_callback = [cover_key](double y) { lib_stats::set_game_data(cover_key, y); };
    window->name = "window";
    window->idx = "window";
    r.items["window"] = window;
  }
  if (section.contains("curtain")) {
    const Json place = layout.value("curtain", Json::object());
    auto curtain = inv::new_curtain(Json{{"id", variant("curtain")},
                                         {"x", utils::number_field(place, "x", 240)},
                                         {"y", utils::number_field(place, "y", 110)}},
                                    r.layers["back"].get());
    curtain->name = "curtain";
    curtain->idx = "curtain";
    r.items["curtain"] = curtain;
  }
  const Json b = layout.value("bin", Json::object());
  auto bin = inv::new_recycle_bin(utils::number_field(b, "x", 455), utils::number_field(b, "y", 304), false,
                                  r.layers["middle"].get());
  r.items["bin"] = bin;

  // The gift box stands in the room the player's own data names.
  const Json* gift_room = lib_stats::get_game_data("last_gift_box_room", true);
  // The box needs a place for this room and a stored name equal to it. A stored value that is not
  // text never matches.
  if (auto place = inv::gift_box_place(name); place && gift_room && *gift_room == name)
    inv::show_new_gift_box(r, place->first, place->second);

  // The handler is kept in the room itself, so it holds the room weakly to avoid a cycle.
  std::weak_ptr<engine::display::Node> wr = r.weak_from_this();
  r.on_set_dirty = [wr](const Json& e) {
    if (auto room = std::static_pointer_cast<inv::Room>(wr.lock())) add_neglect_trash(*room, e);
  };
}

// Level 2 and up use the second range, everything below the first, a missing level included. A
// range that is not two numbers falls back to 1 and 3 for either level.
void add_neglect_trash(inv::Room& room, const Json& e) {
  const int level = e.value("dirt_level", 0);
  const Json range = constants::get(level >= 2 ? "trash_cnt_level_2" : "trash_cnt_level_1");
  long long lo = 1, hi = 3;
  if (range.is_array() && range.size() == 2 && range[0].is_number() && range[1].is_number()) {
    lo = range[0].get<long long>();
    hi = range[1].get<long long>();
  }
  room.add_trash(static_cast<int>(rt().random()(lo, hi)));
}

void register_home_rooms(engine::scene::SceneManager& composer) {
  for (const auto& n : home_room_names()) {
    const std::string scene = "home_" + n;
    // Scenes already registered are left alone, so a repeated call changes nothing.
    if (composer.has_scene(scene)) continue;
    if (n == "livingroom")
      composer.register_scene(scene, [] { return std::make_shared<HomeLivingroom>(); });
    else if (n == "kitchen")
      register_home_kitchen(composer);
    else if (n == "bathroom")
      register_home_bathroom(composer);
    else
      composer.register_scene(scene, [n] { return std::make_shared<HomeRoom>(n); });
  }
}

}  // namespace game::rooms
