/*
 * Builds the living room scene and answers its touches. The build step lays out layers and props
 * and wires their callbacks; the built step then replays the stored fire, switch, lamp and radio
 * values onto those props. Callbacks find other props by key in the room's items map, then change
 * stored game data, send stats events or alter how the room looks. The pet's current_state string
 * ("floor", "air", "chair", "busy") steers the seating, lifting and falling code, so whatever
 * moves the pet must also keep that string right.
 */
#include "game/rooms/home_livingroom.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/gift_box.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/home_livingroom_chair.hpp"
#include "game/rooms/home_livingroom_fireplace.hpp"
#include "game/rooms/home_livingroom_hifi.hpp"
#include "game/rooms/painting.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::display::NodePtr;

namespace {

// Read afresh on each call, so a new content width reaches later calls but not props that were
// already placed.
double cx() { return rt().screen().content_width() / 2; }
double visible_height() { return inv::shared().screen_bottom - inv::shared().screen_top; }
const std::string kFolder = std::string(inv::kHomeImages) + "livingroom/";
constexpr double kDarknessAlpha = 0.6;

// Sends the action as an event of the main character and gives back whether it was allowed. Some
// callers, such as on_radio, send it just for its effect and ignore the answer; take_selfie stops
// on false.
bool gate_action(const std::string& action) {
  return lib_stats::dispatchEvent(Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}}).allowed;
}

}  // namespace

// A number other than 1, such as 2, reads as off rather than as the fallback. A JSON true is not a
// number and so gives the fallback; code that saves a flag for this function must write 1 or 0.
bool stored_flag(const std::string& key, bool fallback, bool own) {
  const Json* v = lib_stats::get_game_data(key, own);
  if (!v || !v->is_number()) return fallback;
  return v->get<double>() == 1;
}

HomeLivingroom::HomeLivingroom() : RoomScene(inv::RoomParams{"livingroom", 970, std::nullopt, std::nullopt}) {}

// Also false when there is no room or no pet, so callers need no null check of their own.
bool HomeLivingroom::pet_on_floor() const {
  auto pet = room ? room->character() : nullptr;
  return pet && pet->current_state == "floor";
}

// The pet counts as well when the stats report no health priority at all.
bool HomeLivingroom::pet_well() const { return lib_stats::health_priority().is_null(); }

// An empty subtask is left out of the event, so listeners find no such key rather than an empty
// string.
void HomeLivingroom::challenge(const std::string& task, const std::string& subtask) const {
  Json e = {{"task", task}};
  if (!subtask.empty()) e["subtask"] = subtask;
  rt().bus().post("daily_challenge", e);
}

// The order of the steps matters. Layers come first because props are created into them, the bird
// needs the stand's position, and the radio needs the bookshelf's. Creation works on the parameter
// r, while the callbacks read the room member when they fire and so have to cope with it being
// null.
void HomeLivingroom::build(inv::Room& r) {
  for (const char* l : {"back", "middle", "bird", "chair", "character", "box", "front", "goodies", "trash", "table",
                        "darkness", "interface"})
    r.add_layer(l)->name = l;
  const Json& section = home_rooms_data().value("rooms_section", Json::object()).value("livingroom", Json::object());
  auto def_of = [&](const std::string& key) { return utils::text_field(section, key); };
  const double F = constants::num("furniture_y", 265), S = constants::num("y_safe_offset", -10);
  // Files a node under its key, which is how item finds it later. Keeping a second node under the
  // same key replaces the map entry but does not take the first node out of its layer.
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
      // Starts as the touch's own coordinates, which stay in use if there is no character layer to
      // convert them to.
      double lx = e.x, ly = e.y;
      if (room->layers.count("character")) room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
      // A tap below the furniture line while the pet is seated sets it down at the tapped x. The
      // clamp keeps that x between char_min_x and char_max_x, so a tap near the edge of the screen
      // can't put the pet beyond its range.
      if (pet->current_state == "chair" && e.y > F) {
        put_on_chair(false, true, Json{{"x", std::clamp(lx, room->char_min_x, room->char_max_x)}});
        pet->fix_camera = true;
      } else if (pet->check_condition("walk") && ly >= F) {
        pet->walk_to(lx);
      }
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
  // The mantel perches follow the fireplace's variant.
  fireplace->on_set_callback = [this](int) {
    // Without a bird there are no perches to keep in step, so the change of variant is ignored.
    if (item<inv::Bird>("bird")) get_fly_points();
  };

  inv::PropCallbacks shelf_cb;
  // Variant 10's drawer is a flap that folds down and up again.
  shelf_cb.open_callback = [this](const NodePtr& part) {
    auto shelf = item<inv::Bookshelf>("bookshelf");
    auto p = std::dynamic_pointer_cast<inv::Part>(part);
    // Other shelf variants, and parts without an "opened" layer, need no folding and leave here.
    if (!shelf || !p || shelf->id != 10 || !p->layers.count("opened")) return;
    auto layer = p->layers["opened"];
    // Stops a fold still running in this slot, so that opening and closing don't pull on the same
    // scales at once when the drawer is tapped quickly.
    lib_object::cancel_tween_slot(*shelf, "open_drawer");
    // Held weakly, so the completion callback doesn't keep the layer alive and does nothing once
    // it is gone.
    std::weak_ptr<engine::display::Node> wl = layer;
    // The flag already holds the new state here: true means the drawer has just opened, so the
    // flap starts almost flat and grows to full size.
    if (p->opened) {
      layer->x_scale = 0.75;
      layer->y_scale = 0.001;
      lib_object::set_tween_slot(*shelf, "open_drawer",
                                 lib_object::tweens().to(layer, {{"xScale", 1}, {"yScale", 1}}, engine::tween::Params(100, "outQuad")));
    } else {
      layer->is_visible = true;  // folds up before it goes
      engine::tween::Params up(100, "inQuad");
      up.on_complete = [wl] {
        if (auto l = wl.lock()) l->is_visible = false;
      };
      lib_object::set_tween_slot(*shelf, "open_drawer", lib_object::tweens().to(layer, {{"xScale", 0.75}, {"yScale", 0.001}}, up));
    }
  };
  auto bookshelf = inv::new_livingroom_bookshelf(Json{{"id", variant("bookshelf")}, {"x", 70}, {"y", F - 10}},
                                                 r.layers["back"].get(), shelf_cb, nullptr);
  bookshelf->decor_callback = [this](const engine::TouchEvent&) {
    // The ornament is the one the last `nosing` named.
    if (auto o = inv::last_nosing().target.lock()) on_decor(o);
  };
  keep("bookshelf", bookshelf);
  auto stand = inv::new_livingroom_birdstand(Json{{"id", variant("birdstand")}, {"x", 130}, {"y", F + 5}},
                                            r.layers["middle"].get());
  keep("birdstand", stand);
  // The bird is placed relative to the stand. If the stand keeps the x of 130 and y of F + 5 given
  // above, and F is its default 265, the bird gets 130 + 15 = 145 and 270 - 58 = 212.
  make_bird(r, stand->x + 15, stand->y - 58);
  // Touching the tv acts as a press of the HUD's games button. On a visit to a friend it does
  // nothing, and neither does it without a HUD.
  auto tv = inv::new_livingroom_tv(Json{{"id", variant("tv")}, {"x", 375}, {"y", 100}}, r.layers["back"].get(), [this] {
    if (room && room->friend_mode) return;
    if (auto hud = home_lib_interface::main_interface()) hud->button_handler(Json{{"name", "button_games"}});
  });
  keep("tv", tv);

  keep("rocking_chair", inv::new_livingroom_rocking_chair(
                            Json{{"id", variant("rocking_chair")}, {"x", 410}, {"y", F + 40 + S}}, r.layers["chair"].get(),
                            [this](const engine::TouchEvent& e) { return on_chair_touch(e); }, [this] { throw_from_chair(); }));

  // Placed relative to the bookshelf, which therefore has to exist by now.
  auto hifi = inv::new_livingroom_hifi(Json{{"id", variant("hifi")}, {"x", bookshelf->x + 20}, {"y", bookshelf->y - 126}},
                                       r.layers["back"].get(), [this] { on_radio(); }, [this] { on_radio_play(); },
                                       [this](int id) {
                                         // Passes the radio's variant on so that the speakers
                                         // match it. Until the speakers are in the items map, item
                                         // returns null and this does nothing.
                                         for (const char* s : {"speaker_left", "speaker_right"})
                                           if (auto sp = item<inv::Speaker>(s)) sp->set(id);
                                       });
  keep("hifi", hifi);
  // The speakers have no variant of their own: both start from the one stored for the radio.
  keep("speaker_left", inv::new_livingroom_speaker(Json{{"id", variant("hifi")}, {"kind", "left"}, {"x", 5}, {"y", 83}},
                                                   r.layers["back"].get()));
  keep("speaker_right", inv::new_livingroom_speaker(
                            Json{{"id", variant("hifi")}, {"kind", "right"}, {"x", 480 - 5}, {"y", 83}}, r.layers["back"].get()));

  for (const char* side : {"left", "right"}) {
    const std::string key = std::string("door_") + side;
    const bool left = std::string(side) == "left";
    // The doors stand 375 units either side of x = 240: 240 - 375 = -135 and 240 + 375 = 615.
    // These are fixed numbers, unlike the floor and wall at cx(), so the two share a middle when
    // the content is 480 wide.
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
    // The callback has to exist before the switch it belongs to, so it shares this holder, which
    // is filled once the switch is made. A call before that finds nothing and returns. The holder
    // is weak because a strong pointer would let the switch own itself through its callback.
    std::shared_ptr<std::weak_ptr<inv::LightSwitch>> self = std::make_shared<std::weak_ptr<inv::LightSwitch>>();
    auto sw = inv::new_light_switch(Json{{"kind", side}, {"x", left ? -86 : 566}, {"y", 132}}, r.layers["back"].get(),
                                    [this, self, data_key](bool silent) {
                                      auto s = self->lock();
                                      if (!s) return;
                                      // Each switch stores its own position, apart from the lamp's
                                      // flag. A switch whose state was never set counts as on.
                                      lib_stats::set_game_data(data_key, s->switched_on.value_or(true) ? 1 : 0);
                                      // The lamp is toggled whatever position the switch lands in,
                                      // so the two switches work like a two-way pair: either one
                                      // can undo what the other did.
                                      if (!silent) set_lamp(std::nullopt);
                                    });
    *self = sw;
    keep(key, sw);
  }
  const auto& sh = inv::shared();
  auto bin = inv::new_recycle_bin(sh.screen_left + 150, sh.screen_bottom + 20, true, r.layers["table"].get());
  // Put straight into the map, so unlike the props passed to keep it gets no name or idx here.
  r.items["bin"] = bin;
  // The gift box, when the player's own data says it waits here.
  if (const Json* gift_room = lib_stats::get_game_data("last_gift_box_room", true);
      gift_room && gift_room->is_string() && *gift_room == "livingroom")
    inv::show_new_gift_box(r, 85, 270);

  // The darkness: the fire-lit picture between two side strips, or black over the whole room.
  // It stands at the view's middle and is as tall as the view, also after a change of shape.
  auto& dark = *r.layers["darkness"];
  window_edges::Objects darkness;
  const double mid_y = (sh.screen_top + sh.screen_bottom) / 2;
  auto lit = lib_object::add_image(Json{{"image", kFolder + "lightout/living_lightout_fire.png"}, {"width", 570}, {"height", 360},
                                        {"x", cx()}, {"y", mid_y}},
                                   &dark).object;
  keep("darkness", lit);
  darkness.middle.push_back(lit);
  // As wide as the fire-lit picture and both side strips together: 200 + 570 + 200 = 970.
  auto total = std::make_shared<engine::display::Rect>(970, visible_height());
  total->x = cx();
  total->y = mid_y;
  darkness.down_the_view.push_back(total);
  total->tint = {0, 0, 0, 1};
  total->alpha = kDarknessAlpha;
  dark.insert(total);
  keep("total_darkness", total);
  auto sides = r.add_group("darkness_sides", "darkness");
  sides->name = "darkness_sides";
  for (const char* side : {"left", "right"}) {
    const bool left = std::string(side) == "left";
    auto strip = std::make_shared<engine::display::Rect>(200, visible_height());
    // Each strip touches the picture's edge. The picture reaches 570 / 2 = 285 from the middle,
    // and a strip 200 wide centred 385 from the middle covers 285 to 485, so there is neither a
    // gap nor a darker overlap.
    strip->x = left ? cx() - 285 - 100 : cx() + 285 + 100;
    strip->y = mid_y;
    strip->tint = {0, 0, 0, 1};
    strip->alpha = kDarknessAlpha;
    sides->insert(strip);
    keep(std::string("darkness_side_") + side, strip);
    darkness.down_the_view.push_back(strip);
  }
  // The list is moved away here, so nodes that should follow a change of the view have to be added
  // to it before this call.
  window_edges::keep(r.shared_from_this(), std::move(darkness));

  // The callback is stored in the room itself, so a strong pointer would keep the room alive for
  // good.
  std::weak_ptr<engine::display::Node> wr = r.weak_from_this();
  r.on_set_dirty = [wr](const Json& e) {
    if (auto room = std::static_pointer_cast<inv::Room>(wr.lock())) add_neglect_trash(*room, e);
  };
}

// Reads the lamp from stored data and the fire from the fireplace itself, so call it after either
// has changed. With the lamp on nothing dark shows; with the lamp off and a fire burning the lit
// picture and its strips show; with both off the plain black covers the room.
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

// Without a state the stored flag is reversed, and a missing flag counts as on, so the first
// toggle turns the lamp off. A silent call skips the stats action and the challenge but still
// stores the value, redraws the darkness and tells the bird.
void HomeLivingroom::set_lamp(std::optional<bool> state, bool silent) {
  if (!room) return;
  const bool on = state ? *state : !stored_flag("livingroom_lamp_on", true);
  if (!silent) {
    // On a visit the action gets a suffix, as in "turn_light_on_friend". A pet that is unwell or
    // off the floor sends no action, though the challenge below still counts.
    if (pet_well() && pet_on_floor())
      lib_stats::post_action(std::string(on ? "turn_light_on" : "turn_light_off") + (room->friend_mode ? "_friend" : ""));
    challenge("livingroom_light");
  }
  // Has to be stored before set_darkness, which reads this flag and would otherwise draw the old
  // state.
  lib_stats::set_game_data("livingroom_lamp_on", on ? 1 : 0);
  set_darkness();
  bird_action("change_light");
}

void HomeLivingroom::on_fireplace(const NodePtr& target) {
  if (!room || !target) return;
  const std::string kind = target->props.value("kind", "");
  if (kind == "switch") {
    auto fire = item<inv::Fireplace>("fireplace");
    // By the time of this callback the fireplace holds its new state, so the value tells what the
    // fire has just become.
    const bool burning = fire && fire->is_burning.value_or(false);
    set_darkness();
    lib_stats::set_game_data("livingroom_fire", burning ? 1 : 0);
    if (!room->friend_mode && pet_well() && pet_on_floor()) lib_stats::post_action(burning ? "set_fire_on" : "set_fire_off");
    // Lighting the fire makes a cold bird fly, but not on a visit to a friend.
    if (auto bird = item<inv::Bird>("bird"); !room->friend_mode && burning && bird && bird->is_cold) bird_action("fly");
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
    // The answer is ignored: the book's sound plays whether or not the action was allowed.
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

// The flash picture is created once, stored among the shelf's items and reused. It grows from
// almost nothing to 1.25 in one tween of 75 and shrinks back in a second, then is hidden, so a
// flash lasts 150 in all.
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
  // A second flash during the first starts again from small; without this the older tween would go
  // on changing the same scales.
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

// The pet looks ahead at once, also at a friend's. The photo itself waits for a zero-delay timer,
// and a further call replaces a timer still waiting, so calls in quick succession give one photo.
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
    // Checked when the timer fires rather than at the tap, since the pet may have been picked up
    // or seated in between.
    if (!pet_on_floor()) return;
    look_ahead();
    if (!gate_action("take_selfie")) return;
    // The photo sits inside nested items: the fireplace's "selfie" frame holds a "painting", which
    // must be a SelfiePhoto. If a level is absent or of another type, no photo is loaded.
    if (auto fire = item<inv::Fireplace>("fireplace"); fire && fire->items.count("selfie"))
      if (auto frame = std::dynamic_pointer_cast<inv::Painting>(fire->items["selfie"]); frame && frame->items.count("painting"))
        if (auto photo = std::dynamic_pointer_cast<inv::SelfiePhoto>(frame->items["painting"]))
          photo->load_selfie(true, room->character());
    challenge("take_selfie");
  })));
}

// Runs after the radio has changed, so is_playing is the new state. Stats actions need the pet on
// the floor, while the bird and the speakers' notes follow the radio wherever the pet is.
void HomeLivingroom::on_radio() {
  auto hifi = item<inv::Hifi>("hifi");
  if (!room || !hifi) return;
  const std::string fr = room->friend_mode ? "_friend" : "";
  if (hifi->is_playing) {
    if (pet_on_floor()) {
      const Json& s = globals().session;
      int index = 0;
      // A missing or non-integer index leaves 0, so the action becomes "turn_radio_on_0", or
      // "turn_radio_on_0_friend" on a visit.
      if (s.contains("music_index") && s["music_index"].is_number_integer()) index = s["music_index"].get<int>();
      gate_action("turn_radio_on_" + std::to_string(index) + fr);
    }
    challenge("radio_on");
  } else if (pet_on_floor()) {
    gate_action("turn_radio_off" + fr);
  }
  bird_action("change_radio", Json{{"radio_on", hifi->is_playing}});
  for (const char* s : {"speaker_left", "speaker_right"})
    if (auto sp = item<inv::Speaker>(s)) sp->emit_notes(hifi->is_playing);
}

void HomeLivingroom::on_radio_play() {
  auto hifi = item<inv::Hifi>("hifi");
  if (!hifi) return;
  for (const char* s : {"speaker_left", "speaker_right"})
    if (auto sp = item<inv::Speaker>(s)) sp->play(hifi->is_playing);
  // Not stored in edit mode, because edit stops the radio by itself. Saving that stop would
  // overwrite the player's choice, which edit reads back when the mode ends.
  if (!home_lib_interface::fields().edit_mode) lib_stats::set_game_data("hifi", hifi->is_playing ? 1 : 0);
}

inv::EditLayout HomeLivingroom::edit_layout() const {
  return inv::edit_layout_from_json(home_rooms_data().value("edit_layouts", Json::object()).value("livingroom", Json()));
}

// Entering quiets the room: the tv and radio go off, the chair stops and opened furniture closes.
// Leaving turns the tv on, and the radio follows its stored flag, which is off when missing.
void HomeLivingroom::edit(bool on) {
  auto tv = item<inv::Tv>("tv");
  auto hifi = item<inv::Hifi>("hifi");
  if (on) {
    if (tv && tv->switched_on) tv->switch_on(false);
    if (auto chair = item<inv::RockingChair>("rocking_chair")) chair->rock(false);
    if (hifi && hifi->is_playing) hifi->play(false);
    if (room)
      for (auto& [key, n] : room->items)
        if (auto f = std::dynamic_pointer_cast<inv::Furniture>(n); f && f->opened) f->open(false);
  } else {
    if (tv && !tv->switched_on) tv->switch_on(true);
    if (hifi) hifi->play(stored_flag("hifi", false, true));
  }
  // Hides the layer as a whole, so the visibility set_darkness chose for the pictures inside it is
  // still there when editing ends.
  if (room && room->layers.count("darkness")) room->layers["darkness"]->is_visible = !on;
  auto bird = item<inv::Bird>("bird");
  if (bird && bird->on_edit_mode) bird->on_edit_mode(on);
  RoomScene::edit(on);
  // Comes after the base class's edit, so the bird ends up disabled whatever that call sets.
  if (bird && on) bird->enable(false);
}

void HomeLivingroom::create(const engine::scene::SceneEvent& e) {
  RoomScene::create(e);
  onBackButtonPressed = [this] { back_pressed(); };
}

bool HomeLivingroom::back_pressed() {
  // A key the HUD leaves unhandled stops the scene answering until it is shown again.
  if (!loaded) return false;
  // Cleared before the HUD is asked, so a back press arriving during that call is refused. The
  // HUD's answer then decides whether the flag is set again.
  loaded = false;
  loaded = home_lib_interface::onBackButtonPressed();
  return true;
}

void HomeLivingroom::leaving() {
  // The fall runs as separate sideways and vertical transitions, so both have to be cancelled.
  if (!room) return;
  room->cancel_transition("chair_fall_x");
  room->cancel_transition("chair_fall_y");
}

void HomeLivingroom::built(home_lib_inventory::Room&) {
  if (!room) return;
  auto base_destroy = room->on_destroy;
  // Wraps the handler already set instead of replacing it. The pet is put back on its own layer
  // first, while the room's layers are still there, and the earlier handler runs last.
  room->on_destroy = [this, base_destroy] {
    reset_pet();
    fly_points_.clear();
    if (base_destroy) base_destroy();
  };
  // The fire is restored before the lamp, because set_lamp ends in set_darkness, which looks at
  // whether the fire burns. A missing value means no fire, but switches and lamp on.
  if (auto fire = item<inv::Fireplace>("fireplace")) fire->set_fire(stored_flag("livingroom_fire", false), true);
  for (auto [key, data_key] : {std::pair{"switch_left", "livingroom_switch_l"}, {"switch_right", "livingroom_switch_r"}})
    if (auto sw = item<inv::LightSwitch>(key)) sw->switch_on(stored_flag(data_key, true), true);
  set_lamp(stored_flag("livingroom_lamp_on", true), true);
  if (!home_lib_interface::fields().edit_mode)
    if (auto hifi = item<inv::Hifi>("hifi")) hifi->play(stored_flag("hifi", false, true), true);
}

// ---- the pet and the rocking chair ----

// A sleeping pet stays in the bedroom.
bool HomeLivingroom::shows_character() const {
  // Hides the pet just for a stored number 1; a missing value, or one of another type, leaves the
  // choice to the base class.
  const Json* sleeping = lib_stats::get_game_data("char_sleeping");
  return RoomScene::shows_character() && !(sleeping && sleeping->is_number() && sleeping->get<double>() == 1);
}

CharacterPtr HomeLivingroom::make_character() {
  lib_character::Options o;
  o.char_touch = true;
  o.char_flip = true;
  o.animation_file = "livingroom";
  if (room && room->layers.count("interface")) o.speech_group = room->layers["interface"];
  const Json* dirty = lib_stats::get_game_data("is_dirty");
  // The value may be stored as true or as the number 1, and both count as dirty. On a visit to a
  // friend the pet is never created dirty.
  o.is_dirty = room && !room->friend_mode && dirty &&
               (dirty->is_boolean() ? dirty->get<bool>() : dirty->is_number() && dirty->get<double>() == 1);
  // Carried, the pet draws above the bin, the door leaves and the darkness.
  std::weak_ptr<engine::display::Node> wr = room;
  o.pickup_callback = [wr]() -> Json {
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    return r ? carry_layer_switch(*r) : Json();
  };
  return lib_character::new_character(o);
}

// The base class has to place the pet first, because the position it leaves is recorded here as
// the home place. reset_pet falls back to it, and throw_from_chair uses its y as the ground.
void HomeLivingroom::add_scene_char(bool show, bool from_shop) {
  RoomScene::add_scene_char(show, from_shop);
  auto pet = room ? room->character() : nullptr;
  if (!pet) return;
  original_x_ = pet->x;
  original_y_ = pet->y;
  pet->original_y = pet->y;
  pet->touch_override = [this](const engine::TouchEvent& e) { return character_touch(e); };
}

// Brings the pet back to the character layer in its normal standing state. A coordinate missing
// from pos comes from the recorded home place: with only x = 300 given, the pet stands at 300 and
// original_y_.
void HomeLivingroom::reset_pet(const Json& pos) {
  auto pet = room ? room->character() : nullptr;
  if (!pet) return;
  // Keeps the way the pet faces while undoing the smaller seated size: -0.85 becomes -1.
  const double sign = pet->x_scale < 0 ? -1 : 1;
  pet->x_scale = sign;
  pet->y_scale = 1;
  pet->x = utils::number_field(pos, "x", original_x_);
  pet->y = utils::number_field(pos, "y", original_y_);
  // Changes the parent without converting the position. A caller that wants the pet to stay where
  // it is seen must convert the coordinates before this call and set them again after it.
  pet->remove_self();
  room->layers["character"]->insert(pet);
  pet->set_char_flip(true);
  pet->set_follow_eyes(true);
  pet->set_char_touch(true);
  pet->set_char_shadow("show", true);
  pet->current_state = "floor";
}

bool HomeLivingroom::put_on_chair(bool on, bool quiet, const Json& pos) {
  auto chair = item<inv::RockingChair>("rocking_chair");
  auto pet = room ? room->character() : nullptr;
  if (!chair || !pet || room->friend_mode) return false;
  if (!on) {
    reset_pet(pos);
    // Follows reset_pet because that switches eye following back on.
    pet->set_follow_eyes(false);
    rt().bus().post("stats_update",
                    Json{{"action", "idle"}, {"to_setup", true}, {"speak", false}, {"event_id", lib_stats::kMainCharacter}});
    return true;
  }
  pet->walk_to(std::nullopt);
  Json request = {{"action", "chair_drop"}, {"event_id", lib_stats::kMainCharacter}};
  if (quiet) request["no_speech"] = true;
  // Nothing has been moved to the seat yet, so a refusal leaves the pet with its present parent
  // and state.
  if (!lib_stats::dispatchEvent(request).allowed) return false;
  // Remembered now because the state becomes "chair" below, and the first push of the chair
  // depends on where the pet came from.
  const std::string from = pet->current_state;
  lib_object::cancel_tween_slot(*pet, "posy_reset");
  pet->remove_self();
  // As a child of the seat the pet moves with the rocking chair. The position set next is
  // therefore in the seat's coordinates, not the room's.
  chair->seat()->insert(pet);
  pet->x = -10;
  pet->y = 15;
  pet->current_state = "chair";
  pet->set_char_flip(false);
  pet->x_scale = -0.85;
  pet->y_scale = 0.85;
  pet->set_char_shadow("show", false);
  pet->mute();
  challenge("put_on_chair");
  // Landing on the seat sets the chair rocking by 10 in its present direction, so a direction of
  // -1 gives -10. A chair with direction 0 gets a random side. A pet that was already seated gives
  // no new push.
  if (from == "air" || from == "floor") {
    int side = chair->direction;
    if (side == 0) side = rt().random()(2) == 1 ? 1 : -1;
    chair->rock(true, 10.0 * side);
  }
  pet->fix_camera = true;
  return true;
}

// Touching the chair seats a pet that stands on the floor. True is returned just when the pet was
// seated; the other paths answer false, also after the catapult actions below.
bool HomeLivingroom::on_chair_touch(const engine::TouchEvent& e) {
  auto chair = item<inv::RockingChair>("rocking_chair");
  auto pet = room ? room->character() : nullptr;
  if (!chair || !room || room->friend_mode) return false;
  if (e.phase == engine::TouchPhase::began) {
    if (!pet) return false;
    pet->set_follow_eyes(false);
    chair->will_catapult = false;
    if (pet->current_state != "floor") return false;
    // An unwell pet says its hospital line instead of sitting down.
    if (!pet_well()) {
      pet->speak("hospital");
      return false;
    }
    return put_on_chair(true, true);
  }
  if (e.phase == engine::TouchPhase::moved) {
    // will_catapult remembers the last value reported, so pulling past the limit or back sends one
    // action per change and not one per move event.
    if (chair->do_catapult && !chair->will_catapult) {
      chair->will_catapult = true;
      lib_stats::post_action("chair_pull");
    } else if (!chair->do_catapult && chair->will_catapult) {
      chair->will_catapult = false;
      lib_stats::post_action("chair_unpull");
    }
  }
  return false;
}

void HomeLivingroom::throw_from_chair() {
  auto chair = item<inv::RockingChair>("rocking_chair");
  auto pet = room ? room->character() : nullptr;
  if (chair) chair->will_catapult = false;
  if (!chair || !pet || pet->current_state != "chair") return;
  auto& layer = *room->layers["character"];
  double cxp = 0, cyp = 0, lx = 0, ly = 0;
  // The pet's place is converted from the seat to the character layer now, because put_on_chair
  // moves it to its home place and changes its parent.
  pet->local_to_content(0, 0, cxp, cyp);
  layer.content_to_local(cxp, cyp, lx, ly);
  put_on_chair(false, true);
  pet->x = lx;
  pet->y = ly;
  // put_on_chair has just restored the standing size, flip, shadow and state, so the look for the
  // flight must be set after it.
  pet->x_scale = -0.85;
  pet->y_scale = 0.85;
  pet->set_char_flip(false);
  pet->set_char_shadow("show", false);
  const bool hurt = rt().random()(2) == 1;
  lib_stats::post_action(hurt ? "chair_fall_hurt" : "chair_fall");
  // While the pet is busy character_touch swallows its touches, so it can't be grabbed in flight.
  // The landing callback sets the state back to "floor".
  pet->current_state = "busy";
  room->cancel_transition("chair_fall_x");
  room->cancel_transition("chair_fall_y");
  if (hurt) pet->check_get_sick("rocking_chair", Json{{"no_time_check", true}});
  // The pet lands 40 to 100 percent of 150 left of the middle, which is 60 to 150 units. With cx()
  // at 240 that is between x = 90 and x = 180.
  const double landing = cx() - 150 * double(rt().random()(40, 100)) / 100;
  const double x0 = pet->x;
  auto& tw = lib_object::tweens();
  std::weak_ptr<engine::display::Node> wp = pet;
  engine::tween::Params out(520);
  out.on_complete = room->guard([this, wp, landing] {
    if (auto p = wp.lock()) room->transitions.set("chair_fall_x", lib_object::tweens().to(p, {{"x", landing}}, engine::tween::Params(520)));
  });
  // The first leg covers three quarters of the way and the second the rest in the same time, so
  // the pet slows down. From 410 to a landing at 150 the distance is 260: the first leg ends at
  // 410 - 195 = 215, leaving 65.
  room->transitions.set("chair_fall_x", tw.to(pet, {{"x", x0 - 0.75 * std::abs(x0 - landing)}}, out));
  // Rising takes 520 and falling 780, together 1300, while the two sideways legs take 1040. The
  // sideways movement is therefore over 260 before the bounce settles.
  engine::tween::Params up(520, "outSine");
  const double ground = original_y_;
  up.on_complete = room->guard([this, wp, ground, hurt] {
    auto p = wp.lock();
    if (!p) return;
    engine::tween::Params down(780, "outBounce");
    down.on_complete = room->guard([this, wp, hurt] {
      auto pc = std::dynamic_pointer_cast<inv::RoomCharacter>(wp.lock());
      if (!pc) return;
      pc->set_char_shadow("show", true);
      pc->current_state = "floor";
      // A hurt pet cries out with one of three sounds and stays where it landed; an unhurt one
      // walks angrily to a point 50 left of the chair.
      if (hurt) {
        static const char* kOuch[] = {"sick_au_25_01", "sick_au_25_02", "sick_au_25_03"};
        rooms::play(kOuch[rt().random()(3) - 1]);
        lib_stats::post_action("chair_fall_stand_up");
      } else if (auto c = item<inv::RockingChair>("rocking_chair")) {
        double ccx = 0, ccy = 0, clx = 0, cly = 0;
        // The chair stands in another layer, so its place is converted before it serves as a
        // walking target.
        c->local_to_content(0, 0, ccx, ccy);
        room->layers["character"]->content_to_local(ccx, ccy, clx, cly);
        pc->walk_to(clx - 50, false, false, false, "walk_angry");
      }
    });
    room->transitions.set("chair_fall_y", lib_object::tweens().to(p, {{"y", ground}, {"xScale", -1}, {"yScale", 1}}, down));
  });
  room->transitions.set("chair_fall_y", tw.to(pet, {{"y", original_y_ - 230}, {"xScale", -0.95}, {"yScale", 0.95}}, up));
}

// True keeps the touch from the pet's own handler, false lets that handler go on. A busy pet
// swallows touches, a seated or held one is handled here, and other states are left to the pet.
bool HomeLivingroom::character_touch(const engine::TouchEvent& e) {
  auto pet = room ? room->character() : nullptr;
  if (!pet || room->friend_mode) return false;
  if (pet->current_state == "busy") return true;
  // Drops a waiting repeat of the drop test, so a newer event replaces it.
  room->cancel_timer("check_move_event");
  const std::string state = pet->current_state;
  if (state != "chair" && state != "air") return false;
  auto chair = item<inv::RockingChair>("rocking_chair");
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    can_drop_on_chair_ = can_drop_ = false;
    // Focused here, the pet's own handler carries on with the touch when this answers false.
    if (pet->touch_on_spine(e.x, e.y)) {
      pet->set_focus(e.id);
      pet->isFocus = true;
    }
    return true;
  }
  // A pet lifted from the floor took the touch in its own handler: that counts as held too.
  if (e.phase == TouchPhase::moved && pet->isFocus) {
    if (state == "air") {
      const double drop_offset_y = -20;
      bool over = false;
      if (chair && pet_well() && !lib_stats::wc_priority().value_or(false))
        over = std::abs(pet->x - chair->x) < 55 && pet->y < chair->y - drop_offset_y;
      can_drop_on_chair_ = over;
      // Sends an action just when the pet enters or leaves the drop area, not on every move.
      if (over != can_drop_) {
        lib_stats::post_action(over ? "hanging_drop_start" : "hanging_drop_end");
        can_drop_ = over;
      }
      engine::TouchEvent again = e;
      // Replays the same event after 250, so the drop test goes on while the finger rests and
      // sends nothing new. Each replay in the air sets up the next one.
      room->timers.set("check_move_event", lib_object::timers().after(250, room->guard([this, again](const engine::TimerEvent&) {
        room->timers.erase("check_move_event");
        character_touch(again);
      })));
      return false;
    }
    // Seated: an upward drag on the pet longer than 10 units lifts it out.
    if (pet->touch_on_spine(e.x, e.y) && e.y < e.y_start && std::hypot(e.x - e.x_start, e.y - e.y_start) > 10) {
      pet->mute();
      double px = 0, py = 0, lx = 0, ly = 0;
      // Converted while the pet is still a child of the seat. reset_pet then changes the parent
      // and moves the pet home, so the converted place is written back afterwards.
      pet->local_to_content(0, 0, px, py);
      room->layers["character"]->content_to_local(px, py, lx, ly);
      const double sign = pet->x_scale < 0 ? -1 : 1;
      reset_pet();
      pet->x = lx;
      pet->y = ly;
      pet->x_scale = sign;
      // The state is "floor" again, so answering false lets the pet's own handler take over the
      // rest of the drag.
      return false;
    }
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    if (pet->isFocus && state == "air" && can_drop_on_chair_) {
      if (put_on_chair(true, true)) {
        // The touch ends here with true, so the focus has to be given up here as well.
        pet->release_focus(e.id);
        pet->isFocus = false;
        return true;
      }
    }
    // Also reached when seating was refused, so the pet's own handler can finish the release.
    return false;
  }
  // What is left, such as a move without focus, is swallowed.
  return true;
}

}  // namespace game::rooms
