/*
 * Builds the bedroom scene, wires its props together and keeps the light, the window cover, the
 * toy and the pet's seat in step with saved game data. create makes the room and its create hook
 * runs build, which lays out layers, props and darkness, before restore_states applies the saved
 * values. Prop callbacks then write a changed value with set_game_data and refresh what depends on
 * it, mainly through set_darkness, set_lights and check_sleep. Saved data is the source of truth
 * for the room light, so it must be written before darkness is recomputed. The pet's current_state
 * decides how it answers touches on the floor, books, bed and desk. Scene callbacks on props hold
 * the scene weakly and do nothing once it is gone.
 */
#include "game/rooms/home_bedroom.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/curtain.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/gift_box.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/structure.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::TouchPhase;
namespace tw = engine::tween;

namespace {
double furniture_y() { return constants::num("furniture_y", 265); }
const std::string kBedroom = std::string(inv::kHomeImages) + "bedroom/";
// Wraps a prop of any type that has switched_on and switch_on, so lamp and light switches can
// share one interface. The closures hold the prop weakly: once it is gone, is_on answers false and
// switch_on does nothing.
template <class P>
Switchable switchable(const std::shared_ptr<P>& prop) {
  std::weak_ptr<P> w = prop;
  return Switchable{prop,
                    [w] {
                      auto p = w.lock();
                      return p && p->switched_on == true;
                    },
                    [w](bool on, bool silent) {
                      if (auto p = w.lock()) p->switch_on(on, silent);
                    }};
}
}  // namespace

namespace bedroom_data {
// Just the numbers 1 and 0 count as stored answers. An absent key, a JSON true or a number such as
// 2 gives the caller's default, so flag("bedroom_light_on", true) with 2 stored returns true.
bool flag(const std::string& key, bool missing) {
  const Json* v = lib_stats::get_game_data(key);
  if (!v || !v->is_number()) return missing;
  const double n = v->get<double>();
  if (n == 1) return true;
  if (n == 0) return false;
  return missing;
}
// Clamping keeps a stored offset outside the window's travel from pushing the cover past either
// end. An absent or non-numeric value gives 0.
double window_cover() {
  const Json* v = lib_stats::get_game_data("bedroom_window_cover");
  if (!v || !v->is_number()) return 0;
  return std::clamp(v->get<double>(), -inv::Window::kTravel, inv::Window::kTravel);
}
}  // namespace bedroom_data

HomeBedroom::HomeBedroom() : RoomScene(inv::RoomParams{"bedroom", 970, std::nullopt, std::nullopt}) {}

CharacterPtr HomeBedroom::pet() const { return room ? room->character() : nullptr; }
bool HomeBedroom::friend_mode() const { return lib_stats::state().friend_mode; }
bool HomeBedroom::light_on() const { return bedroom_data::flag("bedroom_light_on", true); }
// is_on is empty until build_props has assigned lamp, and calling an empty function would fail,
// hence the test before the call.
bool HomeBedroom::lamp_on() const { return lamp.is_on && lamp.is_on(); }

double HomeBedroom::window_darkness() const { return window ? window->get_light() : 0; }

// How dark the surroundings of the screen are, for the desk's glow: 0 with the room light on, 1
// when the saved night value is 1, otherwise whatever the window cover gives. The desk asks for it
// through a callback, so callers that change the light also call set_glow.
double HomeBedroom::computer_lightness() const {
  if (light_on()) return 0;
  const Json* night = lib_stats::get_game_data("night");
  if (night && night->is_number() && night->get<double>() == 1) return 1;
  return window_darkness();
}

// ---- the scene ----

void HomeBedroom::create(const engine::scene::SceneEvent&) {
  auto frame = new_room_frame(1);
  room = inv::new_room(params_);
  room->friend_mode = friend_mode();
  // weak_from_this yields a usable pointer here because the scene is already owned by a
  // shared_ptr; in the constructor it would be empty. The room stores these callbacks, and a
  // strong pointer in them would make scene and room keep each other alive.
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  // The order matters: restore_states switches and moves props that build has to create first.
  room->create = [this] {
    build(*room);
    cache_still_layers();
    room->on_create();
    restore_states();
  };
  room->on_destroy = [self] {
    if (auto s = self.lock()) s->on_destroy_room();
  };
  room->select_bed_action = [self] {
    if (auto s = self.lock()) s->select_bed_action();
  };
  room->reset_character = [self](const Json& pos) {
    if (auto s = self.lock()) s->reset_character(pos);
  };
  room->create();
  room->x = -cw() / 2;
  room->y = -ch() / 2;
  frame->insert(room);
  // The light switch beside the bed starts in view, left of the HUD's buttons along the right
  // edge (the first run's tutorial asks to turn the light off). A window given another shape
  // moves the camera as far as this rule moves it, keeping what the player scrolled.
  if (switch_bed.node) {
    constexpr double hud_column = 70;
    std::weak_ptr<inv::Room> wr = room;
    std::weak_ptr<engine::display::Node> ws = switch_bed.node;
    // Finds the room x for the start view. Subtracting r->x and adding start gives the switch's
    // right edge as it would be unscrolled, so the answer doesn't depend on the current scroll.
    // With start -240, right 430 and limit 410 the room shifts 20 further left, to -260; at 410 or
    // less it stays at -240.
    auto opening = [wr, ws] {
      auto r = wr.lock();
      auto sw = ws.lock();
      if (!r || !sw) return 0.0;
      const double start = -cw() / 2;
      const double right = sw->content_bounds().x_max - r->x + start;
      const double limit = inv::shared().screen_right - hud_column;
      return right > limit ? start - (right - limit) : start;
    };
    if (const double at = opening(); at != room->x) room->position_camera(at);
    // The shopping bag stands at x 78 on the floor, or right of the HUD's left room arrow where
    // the start view would put the arrow over it.
    std::weak_ptr<engine::display::Node> wb = room->items.count("bag") ? room->items["bag"] : nullptr;
    // Works out the bag's x afresh from the current window shape, so it can run once now and again
    // after each change of shape without drifting.
    auto place_bag = [wr, wb, opening] {
      auto r = wr.lock();
      auto bag = wb.lock();
      if (!r || !bag) return;
      constexpr double home = 78, gap = 4;
      // The bag's room x less its left edge's, and how far the start view moves the room on
      // the screen.
      const double reach = bag->x - (bag->content_bounds().x_min - (r->x + cw() / 2));
      const double shown = opening() + cw() / 2;
      // With the arrow ending at 60, reach 25 and shown -20, the second value is 60 + 4 + 25 + 20
      // = 109. The bag's left edge then shows at 109 - 25 - 20 = 64, which is 4 clear of the
      // arrow. A smaller result than 78 leaves the bag at home.
      bag->x = std::max(home, home_lib_interface::room_arrow_box(true).x_max + gap + reach - shown);
    };
    place_bag();
    // Start position for the last known window shape, shared with the callback so that each change
    // is measured from the one before.
    auto was = std::make_shared<double>(opening());
    window_edges::follow(room, [wr, opening, was, place_bag] {
      auto r = wr.lock();
      if (!r) return;
      const double now = opening();
      // Adds just the change in the start position. A room scrolled to -300 whose start goes from
      // -260 to -250 moves to -290, so the player's scroll of 40 survives.
      r->position_camera(r->x + now - *was);
      *was = now;
      place_bag();
    });
  }
  add_scene_char(!home_lib_interface::fields().shop_mode && !bedroom_data::flag("char_sleeping_outside", false));
  // Clearing loaded before the call makes a second press during the handler return at once. The
  // handler's result then becomes loaded, so presses are taken again just when it returns true.
  onBackButtonPressed = [self] {
    auto s = self.lock();
    if (!s || !s->loaded) return;
    s->loaded = false;
    s->loaded = home_lib_interface::onBackButtonPressed();
  };
  add_debug_zoom(frame);
}

// Forgets that the pet was in bed when it leaves awake. Storing null, which is not a number, makes
// later reads through flag fall back to their default; a sleeping pet keeps its place.
void HomeBedroom::leaving() {
  if (!bedroom_data::flag("char_sleeping", false)) lib_stats::set_game_data("in_bed", Json());
}

// Layers from the room definition go in first, in their listed order, and the ones the code relies
// on are added after them if absent. The props step dereferences layers by name, so it has to
// follow both loops.
void HomeBedroom::build(inv::Room& r) {
  for (const Json& l : inv::bedroom_def().value("layers", Json::array()))
    if (l.is_string()) r.add_layer(l.get<std::string>())->name = l.get<std::string>();
  for (const char* l : {"back", "middle", "character", "front", "table", "darkness", "toy_drag", "interface"})
    if (!r.layers.count(l)) r.add_layer(l)->name = l;
  build_props(r);
  build_darkness(r);
  // The room owns this callback, so it holds the room weakly; a shared pointer would keep the room
  // alive through its own member.
  std::weak_ptr<engine::display::Node> wr = r.weak_from_this();
  r.on_set_dirty = [wr](const Json& e) {
    if (auto room = std::static_pointer_cast<inv::Room>(wr.lock())) add_neglect_trash(*room, e);
  };
}

// Creation order matters because later props take their place from earlier ones: the curtain from
// the window, the bed, toy, clock and lamp from the shelf, and the bed's light switch from the
// bed.
void HomeBedroom::build_props(inv::Room& r) {
  const double cx = cw() / 2, F = furniture_y();
  const Json section = home_rooms_data().value("rooms_section", Json::object()).value("bedroom", Json::object());
  auto def_of = [&](const std::string& key, const std::string& fallback) { return utils::text_field(section, key, fallback); };
  // Registers a node under its key, which is how other methods find it in room->items. A node that
  // is a Prop also gets the key as its idx.
  auto keep = [&](const std::string& key, const engine::display::NodePtr& n) {
    n->name = key;
    if (auto p = std::dynamic_pointer_cast<inv::Prop>(n)) p->idx = key;
    r.items[key] = n;
  };
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  auto& back = *r.layers["back"];
  auto& middle = *r.layers["middle"];

  inv::PropCallbacks floor_cb;
  // In friend mode the floor gets no callback, so tapping it neither walks the pet nor takes it
  // out of a seat.
  if (!r.friend_mode)
    floor_cb.touch_callback = [self](const engine::TouchEvent& e) {
      if (auto s = self.lock()) s->floor_touch(e);
    };
  auto floor = inv::new_floor(Json{{"kind", "bedroom"}, {"def_name", def_of("floor", "bedroom_floor")}, {"id", variant("floor")}}, floor_cb);
  floor->x = cx;
  floor->y = 340;
  back.insert(floor);
  keep("floor", floor);
  auto wall = inv::new_wall(Json{{"kind", "bedroom"}, {"def_name", def_of("wall", "bedroom_wall")}, {"id", variant("wall")}});
  wall->x = cx;
  wall->y = -20;
  back.insert(wall);
  keep("wall", wall);
  // The floor picture's top edge: 100 above its bottom at 340.
  wardrobe = inv::new_bedroom_wardrobe(Json{{"id", variant("wardrobe")}, {"x", 72}, {"y", 340 - 100 + 8.5}}, &back,
                                       [self](inv::BedroomWardrobe& w) {
                                         if (auto s = self.lock()) s->wardrobe_changed(w);
                                       });
  keep("wardrobe", wardrobe);
  window = inv::new_window(Json{{"kind", "bedroom"}, {"def_name", def_of("window", "window")}, {"id", variant("window")},
                                {"x", cx - 30}, {"y", 110}},
                           &back);
  // Runs as the cover moves, so darkness and desk glow follow the drag. Nothing is saved until
  // ended_callback.
  window->moved_callback = [self] {
    if (auto s = self.lock()) {
      s->set_darkness();
      if (s->desk) s->desk->set_glow();
    }
  };
  // Saves the final offset, releases the pet's eyes, then checks sleep last, when the new cover
  // value is already stored.
  window->ended_callback = [self](double offset) {
    auto s = self.lock();
    if (!s) return;
    lib_stats::set_game_data("bedroom_window_cover", offset);
    if (auto p = s->pet()) {
      p->reset_eyes();
      p->set_follow_eyes(false);
    }
    s->check_sleep();
  };
  // Puts the cover back to its saved offset, dropping a position that was never stored.
  window->edit_callback = [self] {
    if (auto s = self.lock(); s && s->window) s->window->set_cover(bedroom_data::window_cover());
  };
  keep("window", window);
  auto curtain = inv::new_curtain(Json{{"id", variant("curtain")}, {"x", window->x}, {"y", window->y - 49}}, &back);
  keep("curtain", curtain);

  auto shelf_prop = inv::new_bedroom_shelf(Json{{"id", variant("shelf")}, {"x", 382}, {"y", 137}}, &back,
                                           [self](const engine::TouchEvent& e) {
                                             if (auto s = self.lock()) s->books_touch(e);
                                           });
  shelf = shelf_prop;
  // Not finding a books group leaves shelf_books unset, and books_touch then ignores the touch.
  if (auto it = shelf_prop->groups.find("books"); it != shelf_prop->groups.end()) shelf_books = it->second;
  keep("shelf", shelf);

  bed = inv::new_bedroom_bed(Json{{"id", variant("bed")}, {"x", shelf->x + 8}, {"y", F + 3}}, &middle,
                             [self](const engine::TouchEvent& e) {
                               auto s = self.lock();
                               return s && s->furniture_touch(e, true);
                             });
  keep("bed", bed);
  // The blanket is a child of the bed's own blanket layer, so its 0, 0 is measured there and it
  // moves with the bed. on_destroy_room takes it out again.
  auto blanket = inv::new_furniture(Json{{"def_name", def_of("blanket", "bedroom_blanket")}, {"id", variant("blanket")}, {"x", 0}, {"y", 0}},
                                    bed->layers["blanket"].get());
  keep("blanket", blanket);
  desk = inv::new_bedroom_desk(
      Json{{"id", variant("desk")}, {"x", cx - 17}, {"y", F + 11}}, &middle,
      [self](const engine::TouchEvent& e) {
        auto s = self.lock();
        return s && s->furniture_touch(e, false);
      },
      [self] {
        auto s = self.lock();
        return s ? s->computer_lightness() : 0.0;
      });
  desk->globe_callback = [self](const engine::TouchEvent& e) {
    auto s = self.lock();
    if (s && e.phase == TouchPhase::ended)
      if (auto p = s->pet()) p->reset_eyes();
  };
  keep("desk", desk);
  toy = inv::new_bedroom_toy(Json{{"id", variant("toy")}, {"x", shelf->x - 50}, {"y", shelf->y - 20.5}}, &middle);
  toy->began_callback = [self](inv::BedroomToy& t) {
    if (auto s = self.lock()) s->toy_began(t);
  };
  toy->ended_callback = [self](inv::BedroomToy& t) {
    if (auto s = self.lock()) s->toy_ended(t);
  };
  keep("toy", toy);
  keep("clock", inv::new_bedroom_clock(Json{{"id", variant("clock")}, {"x", shelf->x - 6}, {"y", shelf->y - 21}}, &middle));
  // The callback reads the new state through lamp_on rather than receiving it. A silent switch, as
  // used when restoring, posts no stats event but still refreshes the pools, saves the state and
  // checks sleep. The event also needs a pet on the floor, no health priority and a window
  // darkness above 0.75.
  lamp = switchable(inv::new_bedroom_lamp(Json{{"id", variant("lamp")}, {"x", shelf->x + 62}, {"y", shelf->y - 21}}, &middle,
                                            [self](bool silent) {
                                              auto s = self.lock();
                                              if (!s) return;
                                              const bool on = s->lamp_on();
                                              if (!silent) {
                                                auto p = s->pet();
                                                if (p && lib_stats::health_priority().is_null() && s->window_darkness() > 0.75 &&
                                                    p->current_state == "floor")
                                                  rt().bus().post("stats_update",
                                                                  Json{{"action", std::string(on ? "turn_light_on" : "turn_light_off") +
                                                                                      (s->friend_mode() ? "_friend" : "")}});
                                              }
                                              s->set_lights();
                                              lib_stats::set_game_data("bedroom_lamp_on", on ? 1 : 0);
                                              s->check_sleep();
                                            }));
  keep("lamp", lamp.node);

  // The side doors: the shut leaf in the wall, the open one in front.
  for (const char* side : {"left", "right"}) {
    const std::string key = std::string("door_") + side;
    Json p = {{"def_name", def_of(key, "doors")}, {"id", variant(key)}, {"kind", side},
              {"x", std::string(side) == "left" ? -135 : 615}, {"y", 315}};
    const std::string s_side = side;
    auto door = inv::new_door(p, &back, r.layers["front"].get(), [self, s_side](bool opened) {
      auto s = self.lock();
      // The door may report after the room has been torn down, so both the scene and the room are
      // tested before use.
      if (!s || !s->room || s->room->destroyed()) return;
      s->room->on_open_door(s_side, opened);
      rt().bus().post("daily_challenge", Json{{"task", "open_doors"}, {"subtask", "bedroom_doors"}});
    });
    keep(key, door);
  }
  // Takes a pointer to the member because the Switchable is assigned only after the switch is
  // constructed; reading it at call time sees the finished one. A non-silent flip toggles the room
  // light whatever position the switch is in, so the two work as a two-way pair: with both at 1
  // and the light on, flipping the left one turns it off and flipping the bed one turns it on
  // again.
  auto switch_cb = [self](const char* key, Switchable HomeBedroom::*which) {
    return [self, key, which](bool silent) {
      auto s = self.lock();
      if (!s) return;
      const Switchable& sw = (*s).*which;
      lib_stats::set_game_data(key, sw.is_on && sw.is_on() ? 1 : 0);
      if (!silent) s->set_room_light(std::nullopt, false);
    };
  };
  switch_left = switchable(inv::new_light_switch(Json{{"kind", "left"}, {"x", -86}, {"y", 132}}, &back,
                                                 switch_cb("bedroom_switch_l", &HomeBedroom::switch_left)));
  keep("switch_left", switch_left.node);
  switch_bed = switchable(inv::new_light_switch(Json{{"kind", "center"}, {"x", bed->x + 110}, {"y", 140}}, &back,
                                                switch_cb("bedroom_switch", &HomeBedroom::switch_bed)));
  keep("switch", switch_bed.node);
  auto bin = inv::new_recycle_bin(inv::shared().screen_left + 150, inv::shared().screen_bottom + 20, true, r.layers["table"].get());
  r.items["bin"] = bin;
  if (const Json* last = lib_stats::get_game_data("last_gift_box_room", true); last && *last == "bedroom")
    inv::show_new_gift_box(r, 400, 270);
  // A friend's room has no bag, so code that looks it up in items has to allow for its absence.
  if (!r.friend_mode) {
    auto bag = inv::new_bedroom_bag(Json{{"x", 78}, {"y", 310}}, r.layers["front"].get());
    if (home_lib_interface::fields().keep_edit_mode) bag->is_visible = false;
    keep("bag", bag);
  }
}

// Prepares the overlays hidden; set_lights later picks which of them show. Pool images take their
// names from the room definition, and those names must match the ones set_lights looks up.
void HomeBedroom::build_darkness(inv::Room& r) {
  const double cx = cw() / 2, cy = ch() / 2;
  const double top = inv::shared().screen_top, bottom = inv::shared().screen_bottom;
  const double h = bottom - top;
  const double mid_y = (top + bottom) / 2;
  auto& layer = *r.layers["darkness"];
  const Json def = inv::bedroom_def().value("darkness", Json::object());
  for (const Json& pool : def.value("pools", Json::array())) {
    auto img = std::make_shared<engine::display::Image>(kBedroom + utils::text_field(pool, "image"),
                                                        utils::number_field(pool, "width", 570), utils::number_field(pool, "height", 360));
    img->name = utils::text_field(pool, "name");
    img->x = cx;
    img->y = cy;
    img->is_visible = false;
    layer.insert(img);
    r.items[img->name] = img;
  }
  const double side_w = utils::number_field(def, "side_width", 200);
  const double alpha = constants::num("darkness_alpha", 0.6);
  // Makes a black strip as tall as the visible screen and registers it by name. The x passed in is
  // the strip's centre.
  auto rect = [&](const std::string& name, double w, double x, engine::display::Group& into) {
    auto rc = std::make_shared<engine::display::Rect>(w, h);
    rc->name = name;
    rc->fill = {0, 0, 0, 1};
    rc->alpha = alpha;
    rc->x = x;
    rc->y = mid_y;
    into.insert(rc);
    r.items[name] = rc;
    return rc;
  };
  auto side = std::make_shared<engine::display::Group>();
  side->name = "darkness_side";
  side->is_visible = false;
  layer.insert(side);
  r.items["darkness_side"] = side;
  // The strips flank a pool 570 wide. With cx 240 and a side width of 200 the left one is centred
  // at -145 and covers -245 to -45, and the right one is centred at 625 and covers 525 to 725,
  // leaving -45 to 525 for the pool.
  rect("darkness_side_left", side_w, cx - 285 - side_w / 2, *side);
  rect("darkness_side_right", side_w, cx + 285 + side_w / 2, *side);
  auto total = rect("total_darkness", utils::number_field(def, "total_width", 970), cx, layer);
  total->y = cy;
  total->is_visible = false;
}

// Applies saved values silently, so that opening the room posts no stats events and the switches
// don't toggle the light. Cover and daytime are set before set_room_light because the darkness it
// computes reads both.
void HomeBedroom::restore_states() {
  if (window) window->set_cover(bedroom_data::window_cover());
  if (lamp.switch_on) lamp.switch_on(bedroom_data::flag("bedroom_lamp_on", false), true);
  const Json* dt = lib_stats::get_game_data("daytime");
  // Any saved value other than the number 2 counts as daytime 1.
  daytime = dt && dt->is_number() && dt->get<double>() == 2 ? 2 : 1;
  if (window) window->set_view(static_cast<int>(daytime));
  if (switch_left.switch_on) switch_left.switch_on(bedroom_data::flag("bedroom_switch_l", true), true);
  if (switch_bed.switch_on) switch_bed.switch_on(bedroom_data::flag("bedroom_switch", true), true);
  // Passes the saved state explicitly; an empty state would flip the light each time the room
  // opens.
  set_room_light(light_on(), true);
  if (!home_lib_interface::fields().shop_mode && bedroom_data::flag("bedroom_toy_in_bed", false) && bed && toy)
    bed->insert_toy(toy, nullptr, true);
}

// ---- light ----

void HomeBedroom::set_room_light(std::optional<bool> state, bool silent) {
  const bool on = state ? *state : !light_on();
  if (!silent) {
    auto p = pet();
    if (p && lib_stats::health_priority().is_null() && p->current_state == "floor")
      rt().bus().post("stats_update", Json{{"action", std::string(on ? "turn_light_on" : "turn_light_off") + (friend_mode() ? "_friend" : "")}});
  }
  // Saved before the refresh, since set_darkness, the desk glow and light_on all read the stored
  // value.
  lib_stats::set_game_data("bedroom_light_on", on ? 1 : 0);
  set_darkness();
  if (desk) desk->set_glow();
  check_sleep();
}

// Shows one of four overlays: lamp alone, computer alone, both, or total darkness when neither is
// lit. The side strips accompany the three pools, which don't reach the room's ends. The computer
// counts as lit by the pet's current_state, so callers must change that state first. Names not
// found in items are skipped.
void HomeBedroom::set_lights() {
  if (!room) return;
  const bool l = lamp_on();
  auto p = pet();
  const bool comp = p && p->current_state == "comp";
  auto show = [&](const char* name, bool on) {
    if (auto it = room->items.find(name); it != room->items.end()) it->second->is_visible = on;
  };
  show("darkness_lamp", l && !comp);
  show("darkness_comp", !l && comp);
  show("darkness_both", l && comp);
  show("darkness_side", l || comp);
  show("total_darkness", !l && !comp);
}

// The overlays chosen by set_lights live in this layer, so hiding it with the room light on hides
// them together. With daytime 2 the alpha is left as it is and the window cover has no effect on
// it.
void HomeBedroom::set_darkness() {
  if (!room || !room->layers.count("darkness")) return;
  auto& layer = *room->layers["darkness"];
  layer.is_visible = !light_on();
  if (daytime != 2) layer.alpha = window_darkness();
}

// ---- touches of the room's props ----

void HomeBedroom::floor_touch(const engine::TouchEvent& e) {
  auto p = pet();
  if (!p || e.phase != TouchPhase::began) return;
  const double F = furniture_y();
  double lx = e.x, ly = e.y;
  room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
  const double x = std::clamp(lx, room->char_min_x, room->char_max_x);
  // The furniture line is taken in room units, where the props stand.
  double ry = e.y, rx = e.x;
  room->content_to_local(e.x, e.y, rx, ry);
  if (p->current_state == "bed" && ry > F) {
    put_in_bed(false, std::nullopt, Json{{"x", x}});
    p->fix_camera = true;
  } else if (p->current_state == "comp" && ry > F) {
    put_at_comp(false, Json{{"x", x}});
    p->fix_camera = true;
  } else if (p->check_condition("walk") && ry >= F) {
    p->walk_to(lx);
  }
}

void HomeBedroom::books_touch(const engine::TouchEvent& e) {
  // in_animation stays set until the books have gone up and come back down, so touches in between
  // neither restart the jump nor ask for another reading.
  if (e.phase != TouchPhase::began || !shelf_books || shelf_books->props.value("in_animation", false)) return;
  shelf_books->props["in_animation"] = true;
  room->cancel_transition("books_jump");
  std::weak_ptr<engine::display::Node> wb = shelf_books;
  std::weak_ptr<engine::display::Node> wr = room;
  tw::Params up(150, "outQuart");
  // The fall is started from the end of the rise and stored under the same name, so cancelling
  // books_jump stops whichever half is running. It isn't started for a destroyed room.
  up.on_complete = [wb, wr] {
    auto b = wb.lock();
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    if (!b || !r || r->destroyed()) return;
    tw::Params down(250, "outBounce");
    down.on_complete = [wb, wr] {
      if (auto r2 = std::static_pointer_cast<inv::Room>(wr.lock())) r2->transitions.erase("books_jump");
      if (auto b2 = wb.lock()) b2->props["in_animation"] = false;
    };
    r->transitions.set("books_jump", lib_object::tweens().to(b, {{"y", 0}}, down));
  };
  room->transitions.set("books_jump", lib_object::tweens().to(shelf_books, {{"y", -20}}, up));
  rooms::play("school_book_touch");
  auto p = pet();
  if (friend_mode() || !p || p->current_state != "bed") return;
  // Touching the books while the pet sleeps wakes it instead of starting to read.
  if (bedroom_data::flag("char_sleeping", false)) {
    wake_up(true);
    return;
  }
  p->mute();
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  // Used for both the finished reading and the refusal, so either way the pet returns to choosing
  // what it does in bed.
  auto again = [self](Json&) {
    if (auto s = self.lock()) s->select_bed_action();
  };
  lib_stats::dispatchEvent(Json{{"action", "read_book"},
                                {"food_priority", true},
                                {"deny_action", "deny_action_bed"},
                                {"anim_callback", event_callbacks::add(again)},
                                {"deny_callback", event_callbacks::add(again)}});
}

// The store button follows both opening and closing, except in friend mode. The pet reacts to
// opening alone, and just when it stands on the floor.
void HomeBedroom::wardrobe_changed(inv::BedroomWardrobe& w) {
  if (!friend_mode() && room)
    home_lib_interface::show_store_button(Json{{"which", "clothes"}, {"mode", w.opened}}, room->layers["front"]);
  auto p = pet();
  if (w.opened && p && p->current_state == "floor") {
    rt().bus().post("stats_update", Json{{"action", std::string("open_wardrobe") + (friend_mode() ? "_friend" : "")}});
    p->request_wardrobe();
  }
}

// Moves the toy to the drag layer without a visible jump and makes the pet watch it. toy_ended
// clears that eye target.
void HomeBedroom::toy_began(inv::BedroomToy& t) {
  auto node = std::static_pointer_cast<engine::display::Node>(t.shared_from_this());
  move_keeping_place(node, *room->layers["toy_drag"]);
  auto p = pet();
  if (p) p->set_eyes_target(node);
  if (!friend_mode() && p && p->current_state == "floor") lib_stats::dispatchEvent(Json{{"action", "pick_up_toy"}});
}

void HomeBedroom::toy_ended(inv::BedroomToy& t) {
  if (auto p = pet()) {
    p->set_eyes_target(nullptr);
    p->reset_eyes();
  }
  if (!bed || !room) return;
  // The toy's place in room units (the drag layer sits at the room's origin).
  double cx = 0, cy = 0, rx = 0, ry = 0;
  if (t.parent()) t.parent()->local_to_content(t.x, t.y, cx, cy);
  room->content_to_local(cx, cy, rx, ry);
  auto self_toy = std::static_pointer_cast<inv::BedroomToy>(t.shared_from_this());
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  // The drop zone is an open box above the bed's origin. For a bed at 390, 268 it spans x 340 to
  // 440 and y 148 to 228; a toy exactly on an edge goes back to the shelf.
  if (std::abs(rx - bed->x) < 50 && ry > bed->y - 120 && ry < bed->y - 40) {
    bed->insert_toy(self_toy, [] {
      lib_stats::set_game_data("bedroom_toy_in_bed", 1);
      rooms::play("toy_drop_bed");
      rt().bus().post("daily_challenge", Json{{"task", "toy_in_bed"}});
    }, false);
    return;
  }
  // Back to the shelf: the parked place is in the middle layer's units.
  std::weak_ptr<engine::display::Node> wt = self_toy;
  auto& middle = *room->layers["middle"];
  double mx = 0, my = 0;
  // The toy is still in the drag layer while it travels, so its parking place is converted from
  // middle-layer units to its present parent's. The original params are kept in target and put
  // back once it has arrived and rejoined the middle layer; otherwise the next parking would start
  // from converted values.
  middle.local_to_content(utils::number_field(t.params, "x", 0), utils::number_field(t.params, "y", 0), cx, cy);
  t.parent()->content_to_local(cx, cy, mx, my);
  Json target = t.params;
  t.params["x"] = mx;
  t.params["y"] = my;
  t.park([self, wt, target] {
    auto s = self.lock();
    auto tt = std::static_pointer_cast<inv::BedroomToy>(wt.lock());
    if (!s || !tt || !s->room) return;
    s->room->layers["middle"]->insert(tt);
    tt->params = target;
    tt->x = utils::number_field(target, "x", tt->x);
    tt->y = utils::number_field(target, "y", tt->y);
    lib_stats::set_game_data("bedroom_toy_in_bed", 0);
    rooms::play("toy_drop_table");
  }, false);
}

// Returns true for every phase while the furniture is enabled, even if the pet does nothing, and
// false when it is disabled. A pet on the floor with a health priority speaks instead of taking
// the seat.
bool HomeBedroom::furniture_touch(const engine::TouchEvent& e, bool is_bed) {
  const bool enabled = is_bed ? (bed && bed->enabled) : (desk && desk->enabled);
  if (!enabled) return false;
  auto p = pet();
  if (e.phase == TouchPhase::began && !friend_mode() && p && p->current_state == "floor") {
    if (!lib_stats::health_priority().is_null()) p->speak("hospital");
    else if (is_bed) put_in_bed(true);
    else put_at_comp(true);
  }
  return true;
}

// ---- the pet's seat at the computer ----

void HomeBedroom::put_at_comp(bool on, const Json& pos) {
  auto p = pet();
  if (p) p->mute();
  if (on && p && desk) {
    p->walk_to(std::nullopt);
    p->cancel_transition("posy_reset");
    p->current_state = "comp";
    // From here the pet is a child of the desk, so the position and the 0.8 scale below are in the
    // desk layer's units, not the room's.
    desk->layers["character"]->insert(p);
    p->x = -35;
    p->y = -40;
    p->y_scale = 0.8;
    p->set_char_flip(false, 0.8);
    p->set_follow_eyes(false);
    p->set_char_shadow("show", false);
    desk->set_computer_on(true);
    rt().bus().post("stats_update", Json{{"action", "play_comp"}, {"to_setup", true}, {"speak", false}});
    rt().bus().post("daily_challenge", Json{{"task", "put_at_comp"}});
    p->fix_camera = true;
  } else if (!on) {
    if (p) {
      reset_character(pos);
      p->set_follow_eyes(false);
    }
    if (desk) desk->set_computer_on(false);
    if (p) rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}, {"speak", false}});
  }
  // Comes last because it reads current_state, which seating the pet changes above.
  set_lights();
}

// Returns the pet to standing size while keeping its facing: an x_scale of -0.8 becomes -1. Each
// coordinate falls back separately, so a caller may pass x alone. Without y it uses original_y, or
// failing that the two constants, 305 - 10 = 295 by their defaults.
void HomeBedroom::reset_character(const Json& pos) {
  auto p = pet();
  if (!p || !room) return;
  const double sx = p->x_scale < 0 ? -1 : 1;
  p->x_scale = sx;
  p->y_scale = 1;
  p->x = pos.is_object() && pos.contains("x") && pos["x"].is_number() ? pos["x"].get<double>() : cw() / 2;
  p->y = pos.is_object() && pos.contains("y") && pos["y"].is_number()
             ? pos["y"].get<double>()
             : p->original_y.value_or(constants::num("character_y", 305) + constants::num("y_safe_offset", -10));
  stand_pet(p);
  hint(false);
}

inv::EditLayout HomeBedroom::edit_layout() const {
  return inv::edit_layout_from_json(inv::bedroom_def().value("edit_layout", Json()));
}

// Tidies the room before the base class enters edit mode: pet away from the computer, toy on its
// shelf place, wardrobe and doors shut, bag hidden.
void HomeBedroom::edit(bool on) {
  if (!room) return;
  if (on) {
    if (desk && desk->computer_on) {
      if (auto p = pet(); p && p->current_state == "comp") reset_character();
      desk->set_computer_on(false);
      set_lights();
    }
    if (toy) {
      // A parking move may still be running, so it is cancelled and its mark cleared before the
      // toy is parked at once in the middle layer.
      toy->cancel_transition("park");
      toy->is_parking = false;
      room->layers["middle"]->insert(toy);
      toy->park(nullptr, true);
    }
    if (wardrobe && wardrobe->opened) wardrobe->open(false);
    for (const char* d : {"door_left", "door_right"})
      if (auto it = room->items.find(d); it != room->items.end())
        if (auto door = std::dynamic_pointer_cast<inv::Door>(it->second); door && door->opened) door->open(false);
    if (auto it = room->items.find("bag"); it != room->items.end()) it->second->is_visible = false;
  } else if (bedroom_data::flag("bedroom_toy_in_bed", false) && bed && toy) {
    bed->insert_toy(toy, nullptr, true);
  }
  RoomScene::edit(on);
  if (!on) set_darkness();
}

// Replaces the room's own on_destroy, so it has to finish with super_on_destroy. The blanket
// leaves the bed and the pet is reset before that, while the room and its items can still be used.
void HomeBedroom::on_destroy_room() {
  set_dreaming(false);
  if (auto p = pet()) {
    p->cancel_timer("cuddle_timer");
    p->cancel_timer("cuddle_event");
  }
  if (room && room->items.count("blanket")) room->insert(room->items["blanket"]);
  reset_character();
  inv::init_potions_eat_particles(Json{{"destroy", true}});
  if (room) room->super_on_destroy();
}

// The has_scene test makes repeated calls harmless. The factory must return a shared_ptr, because
// the scene's callbacks are built on weak_from_this.
void register_home_bedroom(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("home_bedroom")) composer.register_scene("home_bedroom", [] { return std::make_shared<HomeBedroom>(); });
}

}  // namespace game::rooms
