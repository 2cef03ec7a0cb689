/*
 * Runs the gym room: it builds the room and its machines from tables, lets the player drag the pet
 * onto a machine, and turns that machine's on-screen control into animations. A drag goes through
 * character_touch() and drop_target() to put_on_equipment(), which seats the pet and creates the
 * control; the control's events come back to the on_..._control() handlers, which send actions on
 * the "stats_update" bus event. current_equipment and the room's "character" and "controls" items
 * are the shared state. Callbacks that may outlive the scene hold it weakly and check the room
 * before they act.
 */
#include "game/leisure/home_gym.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/gym_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/props.hpp"
#include "game/rooms/structure.hpp"
#include "game/rooms/window.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_gym {

namespace inv = home_lib_inventory;
namespace gc = gym_controls;
using engine::TouchPhase;
using Json = nlohmann::json;

namespace {
double cw() { return rt().screen().content_width(); }
double ch() { return rt().screen().content_height(); }
const Json& def() { return data_table("data/leisure/gym.json", "HOME_GYM"); }
double num(const Json& row, const char* key, double fallback) { return utils::number_field(row, key, fallback); }

// An end callback that runs once, for the pet or its reflection (both play the clip; the
// handle answers only the first end).
Json on_end(std::weak_ptr<HomeGym> self, std::function<void(HomeGym&)> fn) {
  // Holds the scene weakly, so an animation that ends after the gym has gone does nothing. An end
  // reported with another idx, or with none, is ignored.
  return event_callbacks::add([self, fn = std::move(fn)](Json& arg) {
    auto s = self.lock();
    if (!s || !s->room) return;
    const std::string idx = arg.value("idx", Json()).is_string() ? arg["idx"].get<std::string>() : "";
    if (idx != "character" && idx != "reflection") return;
    fn(*s);
  });
}
}  // namespace

// The table is read from the data on the first call and never changed afterwards, so the pointers
// that equipment() returns into it stay valid for the life of the program.
const std::vector<Equipment>& gym_equipment() {
  static const std::vector<Equipment> table = [] {
    std::vector<Equipment> t;
    for (const Json& row : def().value("gym_equipment", Json::array())) {
      Equipment e;
      e.name = row.value("name", "");
      e.shadow = row.value("shadow", true);
      e.scale = num(row, "scale", 1);
      e.x = num(row, "x", 0);
      e.y = num(row, "y", 0);
      // Left empty when the row has no number; drop_target() then derives the reach from the
      // machine's width.
      if (row.contains("drop_offset") && row["drop_offset"].is_number()) e.drop_offset = row["drop_offset"].get<double>();
      e.eq_layer = row.value("eq_layer", "");
      e.use_direction = row.value("use_direction", false);
      t.push_back(e);
    }
    return t;
  }();
  return table;
}

namespace {
// A linear search by exact name. The result is null for an unknown kind, so callers have to check
// it.
const Equipment* equipment(const std::string& kind) {
  for (const auto& e : gym_equipment())
    if (e.name == kind) return &e;
  return nullptr;
}
}  // namespace

HomeGym::HomeGym() : LeisureRoom(inv::RoomParams{"gym", 1180, -170, 650}) {}

lib_character::CharacterPtr HomeGym::pet() const { return room ? room->character() : nullptr; }

// Looks up with find(), since operator[] would add an empty "controls" entry. The result is null
// when there is no room, no control, or an item of another type.
std::shared_ptr<gc::GymControl> HomeGym::controls() const {
  if (!room) return nullptr;
  auto it = room->items.find("controls");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<gc::GymControl>(it->second);
}

// Takes the action by value because it adds the main character's id to it. Everything the gym asks
// the pet to do goes through here, apart from the permission check in put_on_equipment().
void HomeGym::send(Json action) {
  action["event_id"] = lib_stats::kMainCharacter;
  rt().bus().post("stats_update", action);
}

void HomeGym::create(const engine::scene::SceneEvent&) {
  std::weak_ptr<HomeGym> self = weak_from_this();
  open_room(
      [this] {
        const Json* daytime = lib_stats::get_game_data("daytime");
        // Only the number 2 counts as night and picks views 4 and 6; any other value, or a missing
        // one, gives views 3 and 5.
        const bool night = daytime && daytime->is_number() && daytime->get<double>() == 2;
        if (auto w = std::dynamic_pointer_cast<inv::Window>(room->items["window_left"])) w->set_view(night ? 4 : 3);
        if (auto w = std::dynamic_pointer_cast<inv::Window>(room->items["window_right"])) w->set_view(night ? 6 : 5);
        start(true);
      },
      [self] {
        if (auto s = self.lock()) {
          // Stops listening first, then takes the pet off its machine without speech. With no
          // machine in use the second call returns false and changes nothing.
          s->start(false);
          s->put_on_equipment(false, true);
        }
      });
}

// Fills the room's layers and registers each prop in r.items under a fixed key. The rest of the
// scene finds props by those keys, and the machines' keys must equal the names in the equipment
// table, because drop_target() and put_on_equipment() look them up by that name.
void HomeGym::build(inv::Room& r) {
  for (const char* l : {"back", "middle", "character", "front", "goodies", "trash", "table", "darkness", "interface"})
    r.add_layer(l)->name = l;
  const Json& record = inv::def_list("gym");
  std::weak_ptr<HomeGym> self = weak_from_this();
  auto& back = *r.layers["back"];
  auto& middle = *r.layers["middle"];
  const double fy = constants::num("furniture_y", 265), safe = constants::num("y_safe_offset", -10);
  const Json& places = def().value("items", Json::object());
  // The table's x wins over the fallback given here, for example 430 for the squat machine when
  // the data has no entry for it.
  auto px = [&](const char* k, double fallback) { return places.contains(k) ? num(places[k], "x", fallback) : fallback; };
  // Gives the display name, the prop's idx and the item key the same value, so that a prop can be
  // found by any of them.
  auto keep = [&](const std::string& key, const engine::display::NodePtr& n) {
    n->name = key;
    if (auto p = std::dynamic_pointer_cast<inv::Prop>(n)) p->idx = key;
    r.items[key] = n;
  };
  // Wraps one list of the gym's record in an object under its own key, the shape the prop makers
  // take together with "def_name". A missing list becomes an empty array.
  auto set_of = [&](const char* k) { return Json{{k, record.value(k, Json::array())}}; };

  inv::PropCallbacks floor_cb;
  // In a friend's gym the floor gets no touch callback, so a tap there does not make the pet walk.
  if (!r.friend_mode)
    floor_cb.touch_callback = [self](const engine::TouchEvent& e) {
      if (auto s = self.lock(); s && s->room) leisure_room::walk_on_floor(*s->room, e, constants::num("furniture_y", 265));
    };
  auto floor = inv::new_floor(Json{{"kind", "gym"}, {"def", set_of("floor")}, {"def_name", "floor"}, {"id", 1}, {"width", 820},
                                   {"perspective_offset", 200}},
                              floor_cb);
  floor->x = cw() / 2;
  floor->y = 340;
  back.insert(floor);
  keep("floor", floor);
  auto wall = inv::new_wall(Json{{"kind", "gym"}, {"def", set_of("wall")}, {"def_name", "wall"}, {"id", 1}, {"width", 820},
                                 {"perspective_offset", 200}});
  wall->x = cw() / 2;
  wall->y = -20;
  back.insert(wall);
  keep("wall", wall);
  for (auto [key, dx] : {std::pair{"window_left", -150.0}, {"window_right", 150.0}}) {
    auto w = inv::new_window(Json{{"def", set_of("window")}, {"def_name", "window"}, {"kind", "gym"}, {"id", 1},
                                  {"x", cw() / 2 + dx}, {"y", 85}},
                             &back);
    keep(key, w);
  }
  auto mirror = inv::new_gym_mirror(Json{{"def", set_of("mirror")}, {"def_name", "mirror"}, {"id", 1}, {"x", cw() / 2}, {"y", 149.5}},
                                    &back, [self](const engine::TouchEvent& e) {
                                      auto s = self.lock();
                                      if (!s || !s->room) return true;
                                      auto p = s->pet();
                                      // The pet poses only when a touch begins while it stands on
                                      // the floor, so a tap on the mirror cannot interrupt
                                      // training, a carry or a fall. The touch is reported as
                                      // handled either way.
                                      if (e.phase == TouchPhase::began && p && p->current_state == "floor") s->send(Json{{"action", "gym_pose"}});
                                      return true;
                                    });
  keep("mirror", mirror);
  auto door = inv::new_door(Json{{"def", set_of("doors")}, {"def_name", "doors"}, {"id", 1}, {"kind", "left"}, {"x", -135}, {"y", 315}},
                            &back, r.layers["front"].get(), leisure_room::door_to_land(r));
  keep("door_left", door);
  // One set with all four machine lists is shared by the machines; "def_name" tells each maker
  // which list is its own.
  const Json machine_set = Json{{"squat_machine", record.value("squat_machine", Json::array())},
                                {"hand_weights", record.value("hand_weights", Json::array())},
                                {"room_bicycle", record.value("room_bicycle", Json::array())},
                                {"halfball", record.value("halfball", Json::array())}};
  auto machine_params = [&](const char* name, double mx, double my) {
    return Json{{"def", machine_set}, {"def_name", name}, {"id", 1}, {"x", mx}, {"y", my}};
  };
  auto squat = inv::new_squat_machine(machine_params("squat_machine", px("squat_machine", 430), fy - 3), &middle);
  // Mirrored by a negative scale. Code that measures this machine must take the absolute value, as
  // drop_target() does.
  squat->x_scale = -1;
  keep("squat_machine", squat);
  keep("hand_weights", inv::new_hand_weights(machine_params("hand_weights", cw() / 2, fy - 7), &middle));
  auto bike = inv::new_room_bicycle(machine_params("room_bicycle", cw() / 2 - 250, fy + 20), &middle);
  bike->x_scale = -0.9;
  bike->y_scale = 0.9;
  keep("room_bicycle", bike);
  keep("halfball", inv::new_halfball(machine_params("halfball", cw() / 2 - 150, fy + 35 + safe), &middle));
  auto poster = inv::new_furniture(Json{{"def", set_of("poster")}, {"def_name", "poster"}, {"id", 1}, {"x", 560}, {"y", ch() / 2 - 50}}, &back);
  keep("poster", poster);
  auto bars = inv::new_furniture(Json{{"def", set_of("wall_bars")}, {"def_name", "wall_bars"}, {"id", 1}, {"x", 636}, {"y", 320}}, &back);
  keep("wall_bars", bars);
  // The props' own "character" layers carry their prop's name, so that the pet is the one
  // display object named "character".
  for (const char* k : {"mirror", "squat_machine", "hand_weights", "room_bicycle", "halfball"})
    if (auto prop = std::dynamic_pointer_cast<lib_object::LibObject>(r.items[k]); prop && prop->layers.count("character"))
      prop->layers["character"]->name = std::string(k) + "_character";
}

// Replaces the pet rather than updating it: the old pet and any control are destroyed first, and
// current_equipment is cleared so that it cannot name a machine the new pet is not on. With show
// false the room is left without a pet. Nothing happens in the tutorial or before the room exists.
void HomeGym::add_scene_char(bool show, bool) {
  if (lib_stats::state().tutorial_mode || !room) return;
  room->destroy_item("character");
  room->destroy_item("controls");
  current_equipment.clear();
  std::shared_ptr<lib_character::Character> p;
  if (show) {
    lib_character::Options o;
    o.follow_eyes = o.char_touch = o.char_flip = true;
    o.animation_file = "gym";
    o.speech_group = room->layers["interface"];
    o.is_dirty = !room->friend_mode && [] {
      const Json* v = lib_stats::get_game_data("is_dirty");
      return v && v->is_number() && v->get<double>() == 1;
    }();
    // Reads one number of the saved look, or the fallback when the state is not initialised yet or
    // the field is not a number.
    auto look = [](const char* k, int fallback) {
      const Json* v = lib_stats::state().initialized ? lib_stats::get_character_data(k) : nullptr;
      return v && v->is_number() ? int(v->get<double>()) : fallback;
    };
    // Colour, eyes, hat and eyelashes follow the saved pet, while clothes, shoes and bottoms are
    // fixed for the gym whatever the pet wears elsewhere.
    o.custom_skin_data = Json{{"color", look("color", 1)}, {"eyes_color", look("eyes_color", 1)}, {"hat", look("hat", 0)},
                              {"eyelashes", look("eyelashes", 0)}, {"clothes", 64}, {"shoes", 2}, {"bottoms", 22}};
    std::weak_ptr<HomeGym> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      if (!s || !s->room) return Json();
      rooms::carry_layer_switch(*s->room);
      return Json{{"dont_deny", false}, {"sleep_priority", true}, {"food_priority", true}};
    };
    p = lib_character::new_character(o);
    p->name = "character";
    p->x = cw() / 2 + 10;
    p->original_y = constants::num("character_y", 305) + constants::num("y_safe_offset", -10);
    p->y = *p->original_y;
    // Remembered as the place to return to: reset_character() uses it when its caller gives no x.
    p->props["original_x"] = p->x;
    p->current_state = "floor";
    p->current_room = "gym";
    p->touch_override = [self](const engine::TouchEvent& e) {
      auto s = self.lock();
      return s ? s->character_touch(e) : false;
    };
    room->layers["character"]->insert(p);
    room->items["character"] = p;
    p->idx = "character";
    p->props["idx"] = "character";
    double facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    // The pet faces the other way in a friend's gym: a scene direction of -1 gives -1 at home and
    // 1 there.
    if (room->friend_mode) facing = -facing;
    p->set_char_flip(true, facing);
    p->set_move_limits(-170, 650);
    p->in_gym = true;
    p->refresh_skin_data();
    p->set_full_skin();
  }
  room->on_add_scene_char(show);
  if (auto m = std::dynamic_pointer_cast<inv::GymMirror>(room->items["mirror"])) {
    m->add_reflection(show && p, p);
    // The reflection needs its own idx because on_end() accepts ends from "character" and
    // "reflection" only.
    if (auto it = m->items.find("reflection"); it != m->items.end())
      if (auto r = std::dynamic_pointer_cast<lib_character::Character>(it->second)) r->idx = "reflection";
  }
}

// Resets the pet and its mirror image together, so that the two do not look in different
// directions.
void HomeGym::reset_eyes() {
  if (auto p = pet()) p->reset_eyes();
  if (!room) return;
  if (auto m = std::dynamic_pointer_cast<inv::GymMirror>(room->items["mirror"]))
    if (auto it = m->items.find("reflection"); it != m->items.end())
      if (auto r = std::dynamic_pointer_cast<lib_character::Character>(it->second)) r->reset_eyes();
}

void HomeGym::destroy(const engine::scene::SceneEvent& e) {
  // The bus listener is removed before the base class tears the room down, so no interface touch
  // reaches a room that is half gone.
  start(false);
  RoomScene::destroy(e);
}

// ---- training ----

void HomeGym::start(bool on) {
  // Removing the old listener first means that a second start(true) still leaves just one; an id
  // of 0 stands for none.
  if (interface_listener_) rt().bus().remove(interface_listener_);
  interface_listener_ = 0;
  if (!on) return;
  std::weak_ptr<HomeGym> self = weak_from_this();
  interface_listener_ = rt().bus().add("interface_touch", [self](Json&) {
    if (auto s = self.lock()) s->interface_touch();
  });
}

// Takes the pet off its machine where it stands. The pet may be a child of one of the machine's
// layers, so its origin is converted through content coordinates into the "character" layer. Only
// x is passed on, since reset_character() puts y back to the floor height. The squat and halfball
// handlers also call this.
void HomeGym::interface_touch() {
  auto p = pet();
  if (!p || current_equipment.empty()) return;
  double cx = 0, cy = 0, lx = 0, ly = 0;
  p->local_to_content(0, 0, cx, cy);
  room->layers["character"]->content_to_local(cx, cy, lx, ly);
  put_on_equipment(false, false, "", Json{{"x", lx}});
}

std::string HomeGym::drop_target(double x, double y) const {
  if (!room) return "";
  const double drop_offset_y = constants::num("drop_offset_y", -20);
  // The first match in table order wins, so where two machines' areas overlap the earlier row gets
  // the pet.
  for (const auto& eq : gym_equipment()) {
    auto it = room->items.find(eq.name);
    if (it == room->items.end() || !it->second) continue;
    const auto& m = *it->second;
    // Half the width of the catching area. Without a drop_offset it is 0.4 of the drawn width: a
    // machine 200 wide at scale -0.9 reaches 0.4 * 200 * 0.9 = 72 to each side. The bounds are
    // exclusive.
    const double z = eq.drop_offset ? *eq.drop_offset : 0.4 * m.width() * std::abs(m.x_scale);
    // With drop_offset_y at its fallback of -20, the pet may be up to 20 below the machine's y.
    // There is no upper limit, so a pet held high above a machine still counts as over it.
    if (m.x - z < x && x < m.x + z && y < m.y - drop_offset_y) return eq.name;
  }
  return "";
}

bool HomeGym::character_touch(const engine::TouchEvent& e) {
  auto p = pet();
  if (!p || !room || room->friend_mode) return false;
  if (p->current_state == "busy") return true;
  // Any new touch event replaces the pending repeat set below, so at most one is waiting, and a
  // release ends the repeats.
  room->cancel_timer("check_move_event");
  const std::string state = p->current_state;
  // In other states, such as "failing" during a fall from the halfball, the touch is left
  // unhandled here.
  if (state != "air" && state != "equipment" && state != "floor") return false;
  if (e.phase == TouchPhase::began) {
    // A new touch forgets the drop target of the last drag; otherwise a release without a move
    // could use a stale one.
    can_drop_on_equipment.clear();
    can_drop = false;
    if (p->touch_on_spine(e.x, e.y)) {
      p->set_focus(e.id);
      p->isFocus = true;
    }
    return true;
  }
  if (!p->isFocus) return true;
  if (e.phase == TouchPhase::moved && state == "air") {
    // Tests the pet's own position, not the finger's.
    can_drop_on_equipment = drop_target(p->x, p->y);
    const bool over = !can_drop_on_equipment.empty();
    // The hanging animations are sent only when the pet enters or leaves a machine's area, not on
    // each move, which would restart them again and again.
    if (over != can_drop) {
      send(Json{{"action", over ? "hanging_drop_start" : "hanging_drop_end"}});
      can_drop = over;
    }
    std::weak_ptr<HomeGym> self = weak_from_this();
    engine::TouchEvent again = e;
    // Repeats the last move after 250 ms without a newer event. A finger held still sends no
    // moves, yet the pet's position may have changed, so the drop target has to be looked at
    // again. Each repeat sets the next one while the pet stays in the air.
    room->timers.set("check_move_event", lib_object::timers().after(250, room->guard([self, again](const engine::TimerEvent&) {
      auto s = self.lock();
      if (!s || !s->room) return;
      s->room->timers.erase("check_move_event");
      s->character_touch(again);
    })));
    return false;
  }
  if (e.phase == TouchPhase::moved && (state == "floor" || state == "equipment")) {
    // A drag counts as lifting only if it stays on the pet, goes upwards and is longer than 10.
    // From (100, 200) to (106, 191) it rises 9 and is about 10.8 long, so it lifts; straight up to
    // (100, 192) is only 8 and does not.
    if (p->touch_on_spine(e.x, e.y) && e.y_start - e.y > 0 && std::hypot(e.x - e.x_start, e.y - e.y_start) > 10) {
      p->mute();
      // The position and facing are noted before the pet leaves the machine, because
      // put_on_equipment() and reset_character() move it back to its standing place. They are
      // restored afterwards, so the pet does not jump away from the finger.
      double cx = 0, cy = 0, lx = 0, ly = 0;
      p->local_to_content(0, 0, cx, cy);
      room->layers["character"]->content_to_local(cx, cy, lx, ly);
      const double facing = p->x_scale < 0 ? -1 : 1;
      if (state == "equipment") put_on_equipment(false, true);
      reset_character();
      p->x = lx;
      p->y = ly;
      p->x_scale = facing;
    }
    return false;
  }
  if (e.phase == TouchPhase::ended && state == "air") {
    // The focus is released only if the machine took the pet. When nothing is below or the drop is
    // refused, the result is false and the pet keeps its focus.
    if (!can_drop_on_equipment.empty() && put_on_equipment(true, true, can_drop_on_equipment)) {
      p->release_focus(e.id);
      p->isFocus = false;
      return true;
    }
    return false;
  }
  if (e.phase == TouchPhase::ended && (state == "floor" || state == "equipment")) return false;
  return true;
}

// Puts the pet on a machine or takes it off, and returns true only if that happened. Getting on
// first asks lib_stats for permission and changes the pet's state, place and controls only after
// it is given. Getting off undoes these and sends the pet back to idle.
bool HomeGym::put_on_equipment(bool on, bool silent, const std::string& kind_in, const Json& options) {
  auto p = pet();
  if (!room || !p || room->friend_mode) return false;
  // Getting off without a name means the machine in use: put_on_equipment(false, true) during a
  // halfball session resolves to "halfball". With none in use no equipment row is found and the
  // call returns false.
  const std::string kind = on || !kind_in.empty() ? kind_in : current_equipment;
  const Equipment* eq = equipment(kind);
  auto machine = eq ? std::dynamic_pointer_cast<inv::GymMachine>(room->items[kind]) : nullptr;
  if (!machine) return false;
  // Cleared both on getting on and on getting off, which is why on_halfball_control() sets the
  // flag again after interface_touch().
  machine->data["failed"] = false;
  if (on) {
    p->walk_to(std::nullopt);
    const auto gate = lib_stats::dispatchEvent(Json{{"action", "gym_" + kind},
                                                    {"event_id", lib_stats::kMainCharacter},
                                                    {"speak", !silent},
                                                    {"sleep_priority", true},
                                                    {"food_priority", true}});
    if (!gate.allowed) {
      std::weak_ptr<lib_character::Character> wp = p;
      const std::string reason = gate.reason;
      // The refusal is not spoken here but left for the pet's drop callback. The callback holds
      // the pet weakly, since the pet owns it and a strong pointer would keep the pet alive for
      // good.
      p->drop_callback = [wp, reason] {
        if (auto q = wp.lock()) q->speak(reason);
      };
      return false;
    }
    current_equipment = kind;
    p->cancel_transition("posy_reset");
    p->mute();
    p->current_state = "equipment";
    // With a layer in the table the pet becomes a child of the machine, and x and y are relative
    // to that layer. Otherwise it stays where it is in the tree and the same offsets are added to
    // the machine's position.
    if (!eq->eq_layer.empty() && machine->layers.count(eq->eq_layer)) {
      p->remove_self();
      machine->layers[eq->eq_layer]->insert(p);
      p->x = eq->x;
      p->y = eq->y;
    } else {
      p->x = machine->x + eq->x;
      p->y = machine->y + eq->y;
    }
    double s = eq->scale;
    Json init = Json::object();
    // Keeps the way the pet faced when it was dropped. A pet facing left on a machine with scale
    // 0.9 gets x_scale -0.9 and y_scale 0.9, and the control is told the direction -1.
    if (eq->use_direction) {
      const double f = p->x_scale < 0 ? -1 : 1;
      s *= f;
      init["char_direction"] = f;
    }
    p->set_char_flip(false, s);
    p->y_scale = std::abs(s);
    p->set_char_shadow("show", eq->shadow);
    p->center_camera = p->fix_camera = true;
    machine->on_add_character(true, p);
    create_equipment_controls(true, kind, init);
    // The door is switched off while the pet is on a machine and on again when it gets off.
    if (auto door = std::dynamic_pointer_cast<inv::Door>(room->items["door_left"])) door->enable(false);
    rt().bus().post("daily_challenge", Json{{"task", "gym_played"}});
    return true;
  }
  // A lift still waiting in its 100 ms window would otherwise start after the pet has left the
  // weights.
  room->cancel_timer("lift");
  machine->on_add_character(false, p);
  // Cleared before the controls and the pet are reset, so a further interface touch finds no
  // machine to leave.
  current_equipment.clear();
  create_equipment_controls(false);
  if (auto door = std::dynamic_pointer_cast<inv::Door>(room->items["door_left"])) door->enable(true);
  reset_character(options);
  p->set_animation_timescale(1);
  is_cycling = is_resetting = false;
  send(Json{{"action", "idle"}, {"to_setup", true}, {"speak", false}});
  return true;
}

void HomeGym::reset_character(const Json& options) {
  auto p = pet();
  if (!p || !room) return;
  const double sign = p->x_scale < 0 ? -1 : 1;
  p->x_scale = sign;
  p->y_scale = 1;
  const double ox = p->props.value("original_x", Json(cw() / 2 + 10)).get<double>();
  p->x = utils::number_field(options, "x", ox);
  p->y = p->original_y.value_or(p->y);
  if (p->parent() != room->layers["character"].get()) {
    p->remove_self();
    room->layers["character"]->insert(p);
  }
  p->set_char_flip(true);
  p->set_follow_eyes(true);
  p->set_char_touch(true);
  p->set_char_shadow("show", true);
  p->current_state = "floor";
  p->rotation = 0;
  reset_eyes();
}

void HomeGym::create_equipment_controls(bool on, const std::string& kind, const Json& init_params) {
  if (!room) return;
  // The control that is sliding away is destroyed when its slide ends; an older one goes now.
  if (auto old = controls()) {
    // Taken out of the items at once, so controls() no longer finds a control that is only sliding
    // away.
    room->items.erase("controls");
    if (on) {
      old->destroy();
    } else {
      std::weak_ptr<gc::GymControl> w = old;
      old->show(false, [w](bool) {
        if (auto c = w.lock()) c->destroy();
      });
      leaving_ = old;
    }
  }
  if (!on) return;
  // If the pet changes machines quickly, the control still sliding out is destroyed now, so that
  // it does not overlap the new one.
  if (auto l = leaving_.lock()) l->destroy();
  std::weak_ptr<HomeGym> self = weak_from_this();
  gc::ControlParams cp;
  cp.group = room->parent();
  cp.kind = kind;
  cp.init_params = init_params;
  cp.pet = pet();
  // Wraps a handler so that the control holds the scene weakly; events that arrive after the scene
  // has gone are dropped.
  auto relay = [self](void (HomeGym::*fn)(const gc::ControlEvent&)) {
    return [self, fn](const gc::ControlEvent& e) {
      if (auto s = self.lock()) ((*s).*fn)(e);
    };
  };
  std::shared_ptr<gc::GymControl> c;
  if (kind == "squat_machine") {
    cp.callback = relay(&HomeGym::on_squat_machine_control);
    c = gc::new_squat_control(cp);
  } else if (kind == "hand_weights") {
    cp.callback = relay(&HomeGym::on_hand_weights_control);
    c = gc::new_hand_weights_control(cp);
  } else if (kind == "room_bicycle") {
    cp.callback = relay(&HomeGym::on_room_bicycle_control);
    c = gc::new_bicycle_control(cp);
  } else if (kind == "halfball") {
    cp.callback = relay(&HomeGym::on_halfball_control);
    c = gc::new_halfball_control(cp);
  }
  // A kind without a control of its own leaves the room with none.
  if (c) room->items["controls"] = c;
}

// A press lowers the pet and starts the control; the release stops it and lets check() decide
// between standing up and the failing clip. The control stays disabled until that clip ends, so a
// new squat cannot begin halfway through.
void HomeGym::on_squat_machine_control(const gc::ControlEvent& e) {
  auto c = std::dynamic_pointer_cast<gc::SquatControl>(controls());
  auto p = pet();
  if (!c || !p) return;
  std::weak_ptr<HomeGym> self = weak_from_this();
  if (e.touch.phase == TouchPhase::began) {
    send(Json{{"action", "gym_squat_machine_down"}});
    c->start(true);
    return;
  }
  if (e.touch.phase != TouchPhase::ended && e.touch.phase != TouchPhase::cancelled) return;
  c->start(false);
  c->enable(false);
  std::weak_ptr<gc::SquatControl> wc = c;
  auto enable_again = [wc](HomeGym& s) {
    s.send(Json{{"action", "gym_squat_machine"}});
    if (auto cc = wc.lock()) cc->enable(true);
  };
  if (!c->check()) {
    Json up{{"action", "gym_squat_machine_up"}, {"anim_callback", on_end(self, enable_again)}};
    // Starts the rising clip at the mirrored time, so that the pose does not jump when the button
    // is let go early. After 0.5 s of a 2 s descent it starts at 1.5 s; after a complete descent
    // it plays from its beginning.
    if (auto a = p->get_animation_data(); a && a->duration - a->time != 0) up["animation_start_time"] = a->duration - a->time;
    send(up);
  } else {
    // Read before reset() is called on the control. The attempt that failed is not counted, so a
    // counter of 8 reports 7 repeats.
    const int n = c->counter - 1;
    c->enable(false);
    c->reset();
    send(Json{{"action", "gym_squat_machine_fail"}, {"anim_callback", on_end(self, [enable_again](HomeGym& s) {
                // If a health matter has priority by the time the clip ends, the pet leaves the
                // machine instead of getting its button back.
                if (lib_stats::health_priority().is_object()) {
                  s.interface_touch();
                } else {
                  enable_again(s);
                }
              })}});
    p->check_get_sick("gym_squat_machine", Json{{"repeats", n}});
  }
  reset_eyes();
}

void HomeGym::on_hand_weights_control(const gc::ControlEvent& e) {
  auto c = std::dynamic_pointer_cast<gc::HandWeightsControl>(controls());
  if (!c || !room) return;
  if (e.touch.phase == TouchPhase::began) {
    // A press on the second button while the first still waits turns the lift into "both".
    const std::string w = !c->which.empty() && c->which != e.id ? "both" : e.id;
    // Nothing is accepted during a lift, and a repeated press of the waiting button does not
    // restart the wait. A change to "both" does restart the 100 ms, which give two fingers time to
    // land as one lift.
    if (!c->is_lifting && w != c->which) {
      c->which = w;
      room->cancel_timer("lift");
      std::weak_ptr<HomeGym> self = weak_from_this();
      room->timers.set("lift", lib_object::timers().after(100, room->guard([self](const engine::TimerEvent&) {
        auto s = self.lock();
        auto cc = s ? std::dynamic_pointer_cast<gc::HandWeightsControl>(s->controls()) : nullptr;
        if (!cc) return;
        s->room->timers.erase("lift");
        cc->is_lifting = true;
        const std::string which = cc->which;
        // Cleared for the next lift; from here is_lifting blocks new presses until the clip has
        // ended.
        cc->which.clear();
        if (which.empty()) return;
        cc->check(which);
        std::weak_ptr<gc::HandWeightsControl> wc = cc;
        s->send(Json{{"action", "gym_hand_weights_" + which}, {"anim_callback", on_end(self, [wc](HomeGym& g) {
                       g.send(Json{{"action", "gym_hand_weights"}});
                       if (auto x = wc.lock()) x->is_lifting = false;
                     })}});
      })));
    }
  } else if (e.touch.phase == TouchPhase::ended || e.touch.phase == TouchPhase::cancelled) {
    reset_eyes();
  }
}

// A speed other than 0 starts the looping ride or changes its rate; speed 0 winds it down.
// is_cycling keeps repeated events from starting the ride twice, and is_resetting marks the
// winding-down clip.
void HomeGym::on_room_bicycle_control(const gc::ControlEvent& e) {
  auto p = pet();
  if (!p) return;
  const double s = e.speed;
  std::weak_ptr<HomeGym> self = weak_from_this();
  if (s != 0) {
    if (!is_cycling) {
      is_cycling = true;
      std::optional<double> t;
      // Pedalling again during the winding-down clip takes over at that clip's current time, so
      // the legs do not jump.
      if (is_resetting) {
        is_resetting = false;
        if (auto a = p->get_animation_data()) t = a->time;
      }
      // The ride loops: each end asks for the ride again.
      auto ride = std::make_shared<std::function<void(HomeGym&, std::optional<double>)>>();
      // The function refers to itself weakly, because a strong pointer inside it would form a
      // cycle that is never freed. ride_ keeps it alive between calls, and each pending end
      // callback holds it too.
      std::weak_ptr<std::function<void(HomeGym&, std::optional<double>)>> wride = ride;
      *ride = [self, wride](HomeGym& g, std::optional<double> at) {
        auto again = wride.lock();
        Json r{{"action", "gym_room_bicycle_ride"}};
        if (at) r["animation_start_time"] = *at;
        r["anim_callback"] = on_end(self, [again](HomeGym& h) {
          if (again && h.is_cycling) (*again)(h, std::nullopt);
        });
        g.send(r);
      };
      ride_ = ride;
      (*ride)(*this, t);
    }
    // Sets the clip's rate on each event: speed 0.5 plays it at normal rate and speed 1 at double.
    p->set_animation_timescale(2 * s);
    return;
  }
  if (!is_cycling) return;
  is_cycling = false;
  ride_.reset();
  p->set_animation_timescale(1);
  reset_eyes();
  if (auto a = p->get_animation_data()) {
    is_resetting = true;
    // The ending clip begins at the time the ride had reached, so the movement carries on from the
    // same pose.
    send(Json{{"action", "gym_room_bicycle_ride_end"}, {"animation_start_time", a->time}, {"anim_callback", on_end(self, [](HomeGym& g) {
                g.is_resetting = false;
                g.send(Json{{"action", "gym_room_bicycle"}});
              })}});
  } else {
    send(Json{{"action", "gym_room_bicycle"}});
  }
}

void HomeGym::on_halfball_control(const gc::ControlEvent& e) {
  auto p = pet();
  auto ball = room ? std::dynamic_pointer_cast<inv::GymMachine>(room->items["halfball"]) : nullptr;
  if (!p || !ball) return;
  if (e.name == "enterFrame") {
    // After a fall the remaining frames are ignored until put_on_equipment() clears the flag.
    if (ball->data.value("failed", false)) return;
    ball->layers["front"]->rotation = e.angle;
    // The shadow slides half as far as the ball tilts: an angle of 10 puts it at x 5.
    if (auto it = ball->items.find("shadow"); it != ball->items.end()) it->second->x = e.angle * 0.5;
    if (!e.failed) return;
    ball->data["failed"] = true;
    double sx = 0, sy = 0;
    // The pet's place, tilt and facing are saved before interface_touch() moves it upright to the
    // floor, then restored so that the fall starts from the pose on the ball.
    p->local_to_content(0, 0, sx, sy);
    const double tilt = ball->layers["front"]->rotation;
    const double facing = p->x_scale;
    interface_touch();
    // Set a second time because interface_touch() got the pet off and thereby cleared it.
    ball->data["failed"] = true;
    p->current_state = "failing";
    p->set_char_shadow("show", false);
    p->set_char_flip(false);
    double lx = 0, ly = 0;
    if (auto* parent = p->parent()) parent->content_to_local(sx, sy, lx, ly);
    p->x = lx;
    p->y = ly;
    p->rotation = tilt;
    p->x_scale = facing;
    p->y_scale = std::abs(facing);
    // A tilt against the facing is a backward fall: facing 1 with angle -12 gives the "_b" clip,
    // and so does facing -1 with angle 12.
    const bool back = (facing > 0 && e.angle < 0) || (facing < 0 && e.angle > 0);
    p->check_get_sick("gym_halfball", Json{{"repeats", e.count}});
    std::weak_ptr<HomeGym> self = weak_from_this();
    send(Json{{"action", back ? "gym_halfball_fail_b" : "gym_halfball_fail_f"}, {"anim_callback", on_end(self, [](HomeGym& g) {
                auto q = g.pet();
                if (!q) return;
                // Only now does the pet return to floor height and stand upright; its state goes
                // back to "floor" last, which lets it be touched again.
                q->y = q->original_y.value_or(q->y);
                q->rotation = 0;
                q->x_scale = q->x_scale < 0 ? -1 : 1;
                q->y_scale = 1;
                g.send(Json{{"action", "idle"}});
                q->set_char_shadow("show", true);
                q->current_state = "floor";
              })}});
    return;
  }
  const bool right = p->x_scale >= 0;
  if (e.touch.phase == TouchPhase::began) {
    const bool left_button = e.id == "left";
    // The clips are relative to the pet, so the buttons swap when it faces left: the left button
    // plays "gym_halfball_left" facing right and "gym_halfball_right" facing left.
    send(Json{{"action", left_button == right ? "gym_halfball_left" : "gym_halfball_right"}});
  } else if (e.touch.phase == TouchPhase::ended || e.touch.phase == TouchPhase::cancelled) {
    reset_eyes();
  }
}

void register_scenes(engine::scene::SceneManager& composer) {
  // The check makes a repeated call harmless: the scene is registered once and each creation makes
  // a new HomeGym.
  if (!composer.has_scene("home_gym")) composer.register_scene("home_gym", [] { return std::make_shared<HomeGym>(); });
}

}  // namespace game::home_gym
