/*
 * Builds and runs the hospital's entry hall. A JSON table, read once, supplies doors, props,
 * timings and extra dogs, and create() turns it into a room of layers and items. The item keys tie
 * the parts together: pet aside, doors, entrance and doctor are found again by looking them up in
 * room->items. starting_x carries the start position from select_room_position() to the room's
 * placement and then to the pet, which uses it up. Leaving by a treatment door or the entrance
 * locks the hall, waits on a room timer and then asks the scene manager for the next scene.
 */
#include "game/hospital/home_hospital_reception.hpp"

#include "game/hospital/reception_internal.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/rooms/home_bedroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/rooms/painting.hpp"
#include "game/rooms/plant.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/structure.hpp"
#include "game/rooms/trash.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace inv = home_lib_inventory;
using engine::TouchPhase;
using engine::display::NodePtr;
namespace tw = engine::tween;

using detail::post_stats;

namespace {
using rooms::ch;
double geo(const char* key, double fallback) { return detail::value("geometry", key, fallback); }
const Json& timing() { return reception_data()["timings"]; }
double timing_ms(const char* key, double fallback) { return detail::value("timings", key, fallback); }
const Json& reception_set() { return inv::def_list("hospital_reception"); }

// The scene the hall was entered from. The hall is built while the scene manager still names
// the scene being left as its current one.
std::string previous_scene() {
  auto* c = globals().composer;
  if (!c) return "";
  // Once the manager names the hall itself as current, the scene before it is the answer. Without
  // a composer the result is empty, which callers take as no known origin.
  return c->current_name() != "home_hospital_reception" ? c->current_name() : c->previous_name();
}

// The scenes the radio plays in again once the hall is gone.
bool radio_scene(const std::string& name) {
  static const char* const kScenes[] = {"home_tolvyland", "home_bedroom", "home_bathroom", "home_livingroom",
                                        "home_kitchen",   "home_school",  "home_gym"};
  return std::any_of(std::begin(kScenes), std::end(kScenes), [&](const char* s) { return name == s; });
}
}  // namespace

// ---- data ----

const Json& reception_data() {
  // The parsed table lives in a globals module; ready makes later calls return it without reading
  // the file again.
  struct Data {
    bool ready = false;
    Json table = Json::object();
  };
  auto& d = globals().module<Data>();
  if (!d.ready) {
    auto text = utils::read_file(globals().resource_dir / "data/hospital/reception.json");
    // A file that cannot be read gives an empty object without a log line; text that does not
    // yield an object is logged below and replaced by an empty one.
    d.table = text ? engine::native::parse_json_value(*text) : Json::object();
    if (!d.table.is_object()) {
      inv::log("ERROR - data/hospital/reception.json does not parse");
      d.table = Json::object();
    }
    // Callers index these sections through a const reference, where a missing key is not allowed,
    // so each section is forced to exist with the right type. Keys not listed here, such as props,
    // have to be read with value() and a fallback.
    for (const char* k : {"geometry", "timings", "extra_dogs", "doctor_visit", "plant", "trash"})
      if (!d.table.contains(k) || !d.table[k].is_object()) d.table[k] = Json::object();
    for (const char* k : {"doors", "layers", "staff_looks", "desk_items", "toy_spots"})
      if (!d.table.contains(k) || !d.table[k].is_array()) d.table[k] = Json::array();
    d.ready = true;
  }
  return d.table;
}

// Turns the doors section into typed rows once. The vector is not changed after that, so the row
// pointers given out by door_of_scene() stay usable.
const std::vector<DoorRow>& doors_table() {
  struct Data {
    bool ready = false;
    std::vector<DoorRow> rows;
  };
  auto& d = globals().module<Data>();
  if (!d.ready) {
    int i = 0;
    for (const Json& r : reception_data()["doors"]) {
      DoorRow row;
      // Indexes count from 1, and i has already moved on when sign_id falls back to it: the third
      // row without a sign_id gets index 3 and sign 3.
      row.index = ++i;
      row.name = utils::text_field(r, "name");
      row.disease_name = utils::text_field(r, "disease_name");
      row.scene_name = utils::text_field(r, "scene_name");
      row.sign_id = static_cast<int>(utils::number_field(r, "sign_id", i));
      row.disease_id = static_cast<int>(utils::number_field(r, "disease_id", 0));
      row.potion_id = static_cast<int>(utils::number_field(r, "potion_id", 0));
      row.x = utils::number_field(r, "x", 0);
      d.rows.push_back(row);
    }
    d.ready = true;
  }
  return d.rows;
}

// Gives the door that leads to a scene, or null. The check for an empty name keeps a row without a
// scene_name from matching an unknown origin.
const DoorRow* door_of_scene(const std::string& scene_name) {
  for (const DoorRow& d : doors_table())
    if (!scene_name.empty() && d.scene_name == scene_name) return &d;
  return nullptr;
}

// ---- the scene ----

HospitalReception::HospitalReception()
    : RoomScene(inv::RoomParams{"hospital_reception", 2040, -470.0, 950.0}) {
  // The data's numbers replace the literals above before create() makes the room from params_.
  params_.width = geo("room_width", 2040);
  params_.char_min_x = geo("char_min_x", -470);
  params_.char_max_x = geo("char_max_x", 950);
}

CharacterPtr HospitalReception::pet() const { return room ? room->character() : nullptr; }

// Finds the doctor by its item key, so the lookup works whichever node is its parent at the
// moment. Null when there is no room, no such item or an item of another type.
CharacterPtr HospitalReception::doctor() const {
  if (!room) return nullptr;
  auto it = room->items.find("doctor");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<inv::RoomCharacter>(it->second);
}

// Looks a door up under its row's name, the key build_props() filed it under.
std::shared_ptr<inv::HospitalDoor> HospitalReception::door_object(const DoorRow& d) const {
  if (!room) return nullptr;
  auto it = room->items.find(d.name);
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<inv::HospitalDoor>(it->second);
}

std::shared_ptr<inv::HospitalEntrance> HospitalReception::entrance() const {
  if (!room) return nullptr;
  auto it = room->items.find("entrance");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<inv::HospitalEntrance>(it->second);
}

// Sets the hall up in a fixed order: the room with its callbacks, the contents, the room's
// position, then the pet. The position has to come before the pet, because add_scene_char() clears
// starting_x.
void HospitalReception::create(const engine::scene::SceneEvent&) {
  utils::log_error_data({"hospital reception - create scene"});
  const std::string previous = previous_scene();
  // The test is for a name that begins with hospital, so coming from such a scene leaves the music
  // as it is, while home_tolvyland or an empty name starts the clinic track.
  if (previous.rfind("hospital", 0) != 0) sounds::bgMusic("clinic_bg_music", timing_ms("music_fade_ms", 1000));
  auto frame = new_room_frame(2);
  room = inv::new_room(params_);
  room->friend_mode = lib_stats::state().friend_mode;
  // The scene owns the room and the room keeps these callbacks, so a shared pointer in them would
  // keep both alive for ever.
  std::weak_ptr<HospitalReception> self = weak_from_this();
  // Run once, directly, further down. build() must come first: staff need the layers and the bin,
  // and select_room_position() needs the doors it opens.
  room->create = [this] {
    build(*room);
    cache_still_layers();
    room->on_create();
    add_staff(*room);
    select_room_position();
    room->enable(true);
  };
  room->on_destroy = [self] {
    if (auto s = self.lock()) s->on_room_destroy();
  };
  room->reset_character = [self](const Json& pos) {
    if (auto s = self.lock()) s->reset_character(pos);
  };
  room->on_set_dirty = [](const Json&) {};  // the hall shows no dirt
  room->create();
  // The negative offset brings the start point to the frame's origin: a door at x 300 gives a room
  // x of -300. Without a start point the hall is centred on center_x.
  room->x = -starting_x.value_or(geo("center_x", 240));
  room->y = -ch() / 2;
  frame->insert(room);
  lib_stats::wake_up_character();
  // In shop mode the hall opens without the pet.
  add_scene_char(!home_lib_interface::fields().shop_mode);
  onBackButtonPressed = [self] {
    auto s = self.lock();
    if (!s || !s->loaded) return;
    // loaded is cleared while the interface handles the press, so a second press arriving
    // meanwhile returns at the check above; the handler's result then decides whether the hall
    // accepts presses again.
    s->loaded = false;
    s->loaded = home_lib_interface::onBackButtonPressed();
  };
  return_scene_data = "home_tolvyland";
}

void HospitalReception::interface_shown(const std::shared_ptr<home_lib_interface::Interface>& hud) {
  if (hud) hud->set_menu("hospital");
}

// Undoes interface_shown() by putting the house menu back, since the interface is shared with the
// other scenes.
void HospitalReception::leaving() {
  if (auto& hud = home_lib_interface::main_interface()) hud->set_menu("house");
  // The look a cured pet wears after some treatments ends when it leaves the hospital.
  globals().cured_skin.clear();
}

// The radio depends on the scene that is current after the base class has finished. The treatment
// rooms are not in the radio list, so going into one does not start it.
void HospitalReception::destroy(const engine::scene::SceneEvent& e) {
  RoomScene::destroy(e);
  if (globals().composer && radio_scene(globals().composer->current_name())) sounds::startRadioMusic(true);
}

// Shuts open doors and the entrance before edit mode begins; leaving edit mode does not reopen
// them.
void HospitalReception::edit(bool on) {
  if (!room) return;
  if (on) {
    for (const DoorRow& d : doors_table())
      if (auto door = door_object(d); door && door->opened) door->open(false);
    if (auto ent = entrance(); ent && ent->opened) ent->open(false);
  }
  // Nothing in the hall is offered for exchange.
  room->edit(on, {});
}

// ---- building ----

void HospitalReception::build(inv::Room& r) {
  // The data's layers are added first and in their listed order; rows without a name are skipped.
  for (const Json& l : reception_data()["layers"]) {
    const std::string name = utils::text_field(l, "name");
    if (name.empty()) continue;
    auto layer = r.add_layer(name);
    layer->name = name;
    layer->y = utils::number_field(l, "y", 0);
  }
  // Other methods use several of these layers without a check, such as middle and front for the
  // toy and character for the pet, so any that the data leaves out are added here.
  for (const char* l : {"back", "middle", "character", "front", "trash", "table", "interface"})
    if (!r.layers.count(l)) r.add_layer(l)->name = l;
  // Trash never carries over from an earlier visit.
  lib_stats::set_game_data(r.room_name + "_trash", Json(), true);
  build_props(r);
}

// Creates the hall's fixed objects. Positions, ids and layers come from the props rows, with a
// literal fallback for each value, so a missing row still gives an object in a usable place.
void HospitalReception::build_props(inv::Room& r) {
  const Json& set = reception_set();
  std::weak_ptr<HospitalReception> self = weak_from_this();
  // Files a node under its key, which is how the lookups find it later. A key used twice would
  // leave the first node on display but out of reach through items.
  auto keep = [&](const std::string& key, const NodePtr& n) {
    n->name = key;
    if (auto p = std::dynamic_pointer_cast<inv::Prop>(n)) p->idx = key;
    else n->props["idx"] = key;
    r.items[key] = n;
  };
  // Returns a copy, because value() yields a temporary array. An unknown key gives an empty
  // object, so every field read from it takes its fallback.
  auto prop_row = [&](const std::string& key) -> Json {
    for (const Json& p : reception_data().value("props", Json::array()))
      if (utils::text_field(p, "key") == key) return p;
    return Json::object();
  };
  auto at = [&](const std::string& key, const char* f, double fallback) { return utils::number_field(prop_row(key), f, fallback); };
  // A layer name the room does not have falls back to back, which build() has made sure exists.
  auto layer = [&](const std::string& key) {
    const std::string l = utils::text_field(prop_row(key), "layer", "back");
    return r.layers.count(l) ? r.layers[l].get() : r.layers["back"].get();
  };

  inv::PropCallbacks floor_cb;
  // On a visit to a friend the floor gets no touch callback, so the pet cannot be sent walking.
  if (!r.friend_mode)
    floor_cb.touch_callback = [self](const engine::TouchEvent& e) {
      if (auto s = self.lock()) s->floor_touch(e);
    };
  auto floor = inv::new_floor(Json{{"kind", "hospital_reception"}, {"def", set}, {"def_name", "floor"}, {"id", 1},
                                   {"width", geo("floor_width", 1440)}, {"height", geo("floor_height", 145)},
                                   {"perspective_offset", geo("floor_offset", 300)}},
                              floor_cb);
  floor->x = at("floor", "x", 240);
  floor->y = at("floor", "y", 340);
  layer("floor")->insert(floor);
  keep("floor", floor);
  // The wall reads the same floor_height and floor_offset values as the floor, so a change to
  // either reaches both shapes.
  auto wall = inv::new_wall(Json{{"kind", "hospital_reception"}, {"def", set}, {"def_name", "wall"}, {"id", 1},
                                 {"width", geo("wall_width", 1440)}, {"height", geo("wall_height", 208)},
                                 {"floor_height", geo("floor_height", 145)}, {"perspective_offset", geo("floor_offset", 300)}});
  wall->x = at("wall", "x", 240);
  wall->y = at("wall", "y", -20);
  layer("wall")->insert(wall);
  keep("wall", wall);

  auto ent = inv::new_hospital_entrance(Json{{"def", set}, {"def_name", "entrance"}, {"id", 1}, {"x", at("entrance", "x", 205)},
                                             {"y", at("entrance", "y", 196)}},
                                        layer("entrance"), [self](inv::HospitalEntrance&) {
                                          if (auto s = self.lock()) s->entrance_tapped();
                                        });
  keep("entrance", ent);
  for (const DoorRow& d : doors_table()) {
    auto door = inv::new_hospital_door(Json{{"def", set}, {"def_name", "ordination_doors"}, {"id", 1}, {"sign_id", d.sign_id},
                                            {"x", d.x}, {"y", at("doors", "y", 196)}},
                                       layer("doors"), [self](inv::HospitalDoor& door, const engine::TouchEvent& e) {
                                         if (auto s = self.lock()) s->door_tapped(door, e);
                                       });
    // Keeps the row's 1-based index on the door itself, so code holding just the door can tell
    // which row it belongs to.
    door->props["ordination_id"] = d.index;
    keep(d.name, door);
  }

  for (const char* key : {"decoration_1", "decoration_3", "decoration_4", "bench_1", "bench_2"}) {
    auto f = inv::new_furniture(Json{{"def", set}, {"def_name", "decorations"}, {"id", at(key, "id", 1)}, {"x", at(key, "x", 0)},
                                     {"y", at(key, "y", 0)}, {"kind", "hospital_reception"}},
                                layer(key));
    keep(key, f);
  }
  for (const char* key : {"poster_1", "poster_2"}) {
    auto p = inv::new_painting(Json{{"def", set}, {"def_name", "decorations"}, {"id", at(key, "id", 2)}, {"x", at(key, "x", 0)},
                                    {"y", at(key, "y", 0)}, {"kind", "hospital_reception"}},
                               layer(key), [self](double) {
                                 if (auto s = self.lock()) s->reset_eyes();
                               });
    keep(key, p);
  }
  auto clock = inv::new_kitchen_clock(Json{{"def", set}, {"def_name", "clock"}, {"id", 1}, {"x", at("clock", "x", 542)},
                                           {"y", at("clock", "y", 70)}},
                                      layer("clock"));
  keep("clock", clock);
  make_flower(true);
  auto tank = inv::new_water_tank(Json{{"def", set}, {"def_name", "water_tank"}, {"id", 1}, {"x", at("water_tank", "x", 625)},
                                       {"y", at("water_tank", "y", 205)}},
                                  layer("water_tank"));
  keep("water_tank", tank);
  inv::PlantParams pp;
  pp.x = at("plant", "x", 695);
  pp.y = at("plant", "y", 340);
  pp.group = layer("plant");
  auto pl = inv::new_hospital_plant(pp);
  keep("plant", pl);
  build_desk(r);
  // The potion shelf: its image takes the touches itself, whatever the hall's switch says.
  const Json& shelves = inv::def_list("potion_shelf", set);
  if (shelves.is_array() && !shelves.empty()) {
    auto shelf = inv::new_preloader(Json{{"data", shelves[0]}, {"x", at("potion_shelf", "x", 348)}, {"y", at("potion_shelf", "y", 205)}},
                                    layer("potion_shelf"));
    keep("potion_shelf", shelf);
    // The touch listener goes on the image inside the preloader, and is left off if the preloader
    // has no item called shelf.
    if (auto it = shelf->items.find("shelf"); it != shelf->items.end())
      it->second->add_touch_listener([self](const engine::TouchEvent& e) {
        auto s = self.lock();
        return s && s->shelf_touch(e);
      });
  } else {
    inv::log("ERROR - the reception has no potion shelf row");
  }
  // The bin by the benches, its trash sinking out of sight at the collect point.
  const Json& trash = reception_data()["trash"];
  auto bin = inv::new_recycle_bin(Json{{"x", at("bin", "x", -50)}, {"y", at("bin", "y", 205)}, {"hideable", false}}, layer("bin"));
  bin->collect_y = utils::number_field(trash, "collect_y", -35);
  keep("bin", bin);
  // A roll of 1 to 100 gives the hall a toy on about three visits in four.
  if (rt().random()(1, 100) <= 75) add_toy(r);
  const double range = utils::number_field(trash, "drag_range", 400);
  // Dragged trash is kept near the bin: with the fallbacks, x -50 and range 400 allow -450 to 350.
  r.trash_move_x_min = bin->x - range;
  r.trash_move_x_max = bin->x + range;
}

// Puts one random toy at one random spot. Each spot is an x and y pair; with no spots in the data
// nothing is added.
void HospitalReception::add_toy(inv::Room& r) {
  const Json& spots = reception_data()["toy_spots"];
  if (spots.empty()) return;
  // Spots are picked by array index, 0 to size - 1, while the toy id below counts from 1 to size.
  const Json& spot = spots[rt().random()(0, static_cast<long long>(spots.size()) - 1)];
  const Json& toys = inv::def_list("bedroom_toy");
  Json p = {{"def_name", "bedroom_toy"}, {"x", spot[0]}, {"y", spot[1]}, {"no_nosing", true}};
  if (toys.is_array() && !toys.empty()) p["id"] = rt().random()(1, static_cast<long long>(toys.size()));
  auto toy = inv::new_bedroom_toy(p, r.layers["middle"].get());
  toy->x_scale = toy->y_scale = utils::number_field(reception_data(), "toy_scale", 0.9);
  toy->name = "toy";
  toy->idx = "toy";
  r.items["toy"] = toy;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  toy->began_callback = [self](inv::BedroomToy& t) {
    auto s = self.lock();
    if (!s || !s->room) return;
    // The held toy moves to the front layer without shifting on screen; ended_callback brings it
    // back once it has been parked.
    rooms::move_keeping_place(t.shared_from_this(), *s->room->layers["front"]);
    auto p = s->pet();
    if (!p) return;
    p->set_eyes_target(t.shared_from_this());
    // The pick-up is reported just when the pet is on the floor, not in its other states.
    if (p->current_state == "floor") lib_stats::dispatchEvent(Json{{"action", "pick_up_toy"}});
  };
  toy->ended_callback = [self](inv::BedroomToy& t) {
    auto s = self.lock();
    if (!s || !s->room) return;
    s->reset_eyes();
    // Parking finishes later, so the callback holds the toy weakly and does nothing if the toy or
    // the hall has gone by then.
    std::weak_ptr<engine::display::Node> wt = t.shared_from_this();
    t.park(
        [self, wt] {
          auto s2 = self.lock();
          auto toy = wt.lock();
          if (!s2 || !s2->room || !toy) return;
          rooms::move_keeping_place(toy, *s2->room->layers["middle"]);
          rooms::play("toy_drop_table");
        },
        false);
  };
}

// Adds what varies from visit to visit: trash by the bin, and either the nurse or a visitor, never
// both from here. The doctor is created on every visit but kept hidden.
void HospitalReception::add_staff(inv::Room& r) {
  const Json& dogs = reception_data()["extra_dogs"];
  // The bin's trash: a piece by the bin on half the visits.
  const Json& trash = reception_data()["trash"];
  if (auto bin = r.bin(); bin && rt().random()(1, 100) <= utils::number_field(trash, "chance", 50)) {
    // With the fallbacks, a bin at -50 and a range of 150 place the piece between -200 and 100.
    const double range = utils::number_field(trash, "add_range", 150);
    r.add_trash(1, Json{{"x_min", bin->x - range}, {"x_max", bin->x + range}, {"local", true}});
  }
  const bool nurse = rt().random()(1, 100) <= utils::number_field(reception_data(), "nurse_chance", 50);
  if (nurse) {
    add_extra_character(dogs.value("nurse", Json::object()));
    post_stats(Json{{"action", "nurse_comp"}, {"event_id", "nurse"}});
  }
  // The desk computer follows the nurse, so this is called for either outcome of the roll.
  computer_on(nurse, false);
  // The data row has to name this dog doctor. Otherwise it gets a generated name and doctor()
  // cannot find it.
  if (auto doc = add_extra_character(dogs.value("doctor", Json::object()))) {
    // Hidden and with its runtime stopped, the doctor waits until a visit calls for it;
    // go_to_room() returns it to this same state when a scene change fails.
    doc->is_visible = false;
    doc->stop_runtime();
  }
  if (!nurse) add_extra_character(dogs.value("visitor", Json::object()));
}

// ---- the extra dogs ----

CharacterPtr HospitalReception::add_extra_character(const Json& options) {
  // Makes a background dog from a data row. Position, size, layer and looks are random where the
  // row is silent, and the dog neither talks nor takes touches.
  if (!room) return nullptr;
  const Json o = options.is_object() ? options : Json::object();
  const Json& dogs = reception_data()["extra_dogs"];
  auto& rnd = rt().random();
  // A row without a name gets one made from the clock, so that unnamed dogs do not replace each
  // other in items.
  const std::string name = o.contains("name") && o["name"].is_string()
                               ? o["name"].get<std::string>()
                               : "char_" + std::to_string(static_cast<long long>(rt().clock().now_ms() * 10000));
  const long long band = rnd(1, 3);
  const double x = o.contains("x") && o["x"].is_number()
                       ? o["x"].get<double>()
                       : static_cast<double>(rnd(static_cast<long long>(utils::number_field(dogs, "x_min", -420)),
                                                 static_cast<long long>(utils::number_field(dogs, "x_max", 900))));
  const double y = utils::number_field(o, "y", utils::number_field(dogs, "y", 295));
  double scale = 0;
  if (o.contains("scale") && o["scale"].is_number()) {
    scale = o["scale"].get<double>();
  } else {
    // Higher bands are drawn smaller: band 1 gives 0.97, band 2 gives 0.94 and band 3 gives 0.91.
    // A negative value mirrors the dog, which happens half the time.
    scale = (100.0 - 3.0 * static_cast<double>(band)) / 100.0;
    if (rnd(1, 100) <= 50) scale = -scale;
  }
  // The same band picks the layer, so a dog at 0.94 goes to extras_2 unless the row names its own
  // layer.
  const std::string layer = utils::text_field(o, "layer", "extras_" + std::to_string(band));

  lib_character::Options co;
  co.event_id = name;
  co.follow_eyes = false;
  co.force_no_follow_eyes = true;
  co.cant_talk = true;
  co.char_touch = false;
  co.force_no_touch = true;
  co.cant_walk = utils::is_true(o, "cant_walk");
  co.no_autoplay = utils::is_true(o, "no_autoplay");
  co.force_no_update = utils::is_true(o, "force_no_update");
  co.skip_off_screen_check = utils::is_true(o, "skip_off_screen_check");
  co.animation_file = "hospital_reception";
  const Json& looks = dogs.value("looks", Json::object());
  // A name listed under looks always gets that outfit; other dogs get generated ones.
  co.custom_skin_data = looks.contains(name) ? looks[name] : inv::generate_friends_looks();
  co.speech_group.reset();
  auto dog = lib_character::new_character(co);
  dog->name = name;
  dog->idx = name;
  dog->x = x;
  dog->y = y;
  dog->original_y = y;
  dog->props["original_x"] = x;
  dog->props["original_y"] = y;
  dog->x_scale = scale;
  // The sign stays out of the vertical scale, or a mirrored dog would stand on its head.
  dog->y_scale = std::abs(scale);
  if (o.contains("events_sound_channel") && o["events_sound_channel"].is_number())
    dog->events_sound_channel = o["events_sound_channel"].get<int>();
  if (o.contains("events_sound_volume") && o["events_sound_volume"].is_number())
    dog->events_sound_volume = o["events_sound_volume"].get<double>();
  dog->original_sound_event_id = utils::is_true(o, "original_sound_event_id");
  if (o.contains("events_sound_pitch")) {
    // The dog's voice: its channel's pitch, set back to 1 before it goes.
    const double pitch = o["events_sound_pitch"].is_number() ? o["events_sound_pitch"].get<double>() : 1;
    // Read after events_sound_channel was set above. A dog without a channel gets 0, and apply()
    // then leaves the audio alone.
    const int channel = dog->events_sound_channel.value_or(0);
    auto apply = [channel](double p) {
      if (channel > 0 && settings::flag(globals().zerilo_settings, "allow_pitch"))
        if (auto* a = sounds::audio()) a->set_pitch(channel, p);
    };
    apply(pitch);
    dog->data["pitch"] = pitch;
    // The handler already on the dog is kept and called after the pitch reset, since assigning
    // on_destroy would otherwise drop it.
    auto previous = dog->on_destroy;
    dog->on_destroy = [previous, apply] {
      apply(1);
      if (previous) previous();
    };
  }
  dog->can_random_walk = !co.cant_walk;
  dog->set_move_limits(geo("char_min_x", -470), geo("char_max_x", 950));
  // Copied by value, because the function below is stored on the dog and called long after this
  // method returns.
  const Json borders = dogs.value("walk_borders", Json::object());
  dog->get_random_walk_borders = [borders]() -> std::optional<lib_character::WalkBorders> {
    lib_character::WalkBorders b;
    b.min = utils::number_field(borders, "min", -370);
    b.max = utils::number_field(borders, "max", 850);
    // A borders section without local_coords counts as local; an explicit value decides for
    // itself.
    b.local_coords = !borders.contains("local_coords") || utils::is_true(borders, "local_coords");
    return b;
  };
  // Clears an earlier item of the same name first, so that adding a dog again does not leave two
  // in the hall.
  room->destroy_item(name);
  room->items[name] = dog;
  if (room->layers.count(layer)) room->layers[layer]->insert(dog);
  else room->insert(dog);
  return dog;
}

// ---- the start position and the pet ----

void HospitalReception::select_room_position() {
  const std::string previous = previous_scene();
  if (previous.empty() || !room) return;
  const double close_ms = timing_ms("door_auto_close_ms", 1000);
  if (const DoorRow* d = door_of_scene(previous)) {
    starting_x = d->x;
    if (auto door = door_object(*d)) door->open(true, close_ms, true);
    return;
  }
  if (auto ent = entrance()) ent->open(true, close_ms, true);
}

// Puts the pet in the hall or takes it away. In tutorial mode, or before there is a room, it does
// nothing at all.
void HospitalReception::add_scene_char(bool show, bool) {
  if (lib_stats::state().tutorial_mode || !room) return;
  // When the shop takes the pet away its place is remembered, so the next call that shows it puts
  // it back there. This has to happen before the item is destroyed.
  if (!show && home_lib_interface::fields().shop_mode)
    if (auto p = pet()) starting_x = p->x;
  // Done for showing too, so a repeated call replaces the pet instead of adding a second one.
  room->destroy_item("character");
  if (show) {
    lib_character::Options o;
    o.char_touch = true;
    o.follow_eyes = true;
    o.char_flip = true;
    o.animation_file = "hospital_reception";
    o.speech_group = room->layers["interface"];
    o.is_dirty = false;  // always clean in the hospital
    std::weak_ptr<HospitalReception> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      return s && s->room ? rooms::carry_layer_switch(*s->room) : Json();
    };
    auto p = lib_character::new_character(o);
    p->name = "character";
    const double px = geo("pet_original_x", 250);
    // The home position stays at pet_original_x even when the pet starts at a door, so a later
    // reset without an x sends it there and not back to the door.
    p->props["original_x"] = px;
    p->x = starting_x.value_or(px);
    p->original_y = geo("character_y", 295);
    p->y = *p->original_y;
    p->current_state = "floor";
    p->props["idx"] = "character";
    p->touch_override = [self](const engine::TouchEvent& e) {
      auto s = self.lock();
      if (!s) return false;
      auto r = s->character_touch(e);
      // The handler may return no value; that and false both count as not handled here.
      return r.has_value() && *r;
    };
    // The pet faces the way the scene change moved, and the other way on a friend visit: direction
    // -1 gives -1 normally and 1 in friend mode.
    double d = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) d = -d;
    p->set_char_flip(true, d);
    p->set_move_limits(geo("char_min_x", -470), geo("char_max_x", 950));
    room->layers["character"]->insert(p);
    room->items["character"] = p;
    p->clean_dirt(true);
    // The stored dirt value is cleared along with the one on display, so the two agree.
    lib_stats::set_game_data("is_dirty", 0);
    // The start point serves once; left set, it would override the home position the next time the
    // pet is shown.
    starting_x.reset();
  }
  room->on_add_scene_char(show);
}

void HospitalReception::reset_eyes() {
  if (auto p = pet()) {
    p->set_eyes_target(nullptr);
    p->reset_eyes();
  }
}

// Returns the pet to standing on the floor line, at the x given in the options or else at its home
// position.
void HospitalReception::reset_character(const Json& options) {
  auto p = pet();
  if (!p || !room) return;
  // Resets the size but keeps the facing: an x_scale of -0.8 becomes -1.
  p->x_scale = p->x_scale < 0 ? -1 : 1;
  p->y_scale = 1;
  const double ox = utils::number_field(p->props, "original_x", geo("pet_original_x", 250));
  p->x = options.is_object() && options.contains("x") && options["x"].is_number() ? options["x"].get<double>() : ox;
  p->y = p->original_y.value_or(geo("character_y", 295));
  stand_pet(p);
  reset_eyes();
}

// Sends the pet walking to a tapped point. It acts on the start of a touch, and just while the pet
// is on the floor or following a command, so a carried pet is left alone.
void HospitalReception::floor_touch(const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began || !room || room->friend_mode) return;
  auto p = pet();
  if (!p || !(p->current_state == "floor" || p->current_state == "following_command")) return;
  // Screen y: the hall's top edge is the screen's, so a tap on the floor line counts.
  if (e.y < geo("floor_line", 196)) return;
  // The pet is a child of the character layer, so the target has to be in that layer's
  // coordinates. The y is converted as well but not used, as the pet walks along one line.
  double lx = e.x, ly = e.y;
  room->layers["character"]->content_to_local(e.x, e.y, lx, ly);
  p->walk_to(lx);
}

// Switches the interface and the room together, so neither takes input while a scene change is
// pending.
void HospitalReception::enable_hall(bool on) {
  if (auto& hud = home_lib_interface::main_interface()) hud->enable(on);
  if (room) room->enable(on);
}

// ---- leaving ----

void HospitalReception::go_to_room(const DoorRow& door) {
  // Once the entrance has been chosen, a treatment door no longer counts.
  if (exiting || !room) return;
  changing_scene = true;
  // A pet still held in the air is let go first, by a made-up end of touch at its own position, so
  // the hold does not run on into the locked hall.
  if (auto p = pet(); p && p->current_state == "air") {
    engine::TouchEvent end;
    end.phase = TouchPhase::ended;
    p->parent()->local_to_content(p->x, p->y, end.x, end.y);
    p->on_character_touch(end);
  }
  // A change already waiting is dropped, so two calls cannot lead to two scene changes.
  room->cancel_timer("ordination");
  enable_hall(false);
  // The timer fires later, so it keeps its own copy of the name.
  const std::string scene = door.scene_name;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  room->timers.set("ordination", lib_object::timers().after(timing_ms("scene_change_ms", 1000), [self, scene](const engine::TimerEvent&) {
    auto s = self.lock();
    // The hall may have gone while the timer waited.
    if (!s || !s->room || s->room->destroyed()) return;
    s->room->timers.erase("ordination");
    engine::scene::GotoOptions g;
    g.effect = utils::text_field(timing(), "transition", "fade");
    g.time = timing_ms("transition_ms", 250);
    // The checks run from left to right, so goto_scene() is tried just for a registered scene; a
    // failure of any of them leads to the recovery below.
    if (!globals().composer || !globals().composer->has_scene(scene) || !globals().composer->goto_scene(scene, g)) {
      // No such room in this build: the hall comes back to life instead of staying locked.
      inv::log("ERROR - hospital reception: no treatment room " + scene);
      s->changing_scene = false;
      s->trying_to_enter = false;
      if (auto doc = s->doctor()) {
        doc->is_visible = false;
        doc->stop_runtime();
        // The doctor may be attached to a door by now, so it goes back to the room itself.
        s->room->insert(doc);
      }
      // The visit state starts over, so the pet can try a door again.
      s->visit_state = "away";
      s->visit_door = 0;
      s->enable_hall(true);
      return;
    }
    // Reached after goto_scene() succeeded; on failure the interface has to stay visible.
    if (auto& hud = home_lib_interface::main_interface()) hud->is_visible = false;
  }));
}

// Leaves for home_tolvyland, but just while the entrance stands open; a tap on a closed one is
// ignored.
void HospitalReception::entrance_tapped() {
  auto ent = entrance();
  if (!ent || !room || !ent->opened) return;
  room->cancel_timer("entrance");
  enable_hall(false);
  // From here go_to_room() refuses to start, so the exit cannot be overtaken by a treatment door.
  exiting = true;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  room->timers.set("entrance", lib_object::timers().after(timing_ms("scene_change_ms", 1000), [self](const engine::TimerEvent&) {
    auto s = self.lock();
    if (!s || !s->room || s->room->destroyed()) return;
    s->room->timers.erase("entrance");
    engine::scene::GotoOptions g;
    g.effect = utils::text_field(timing(), "transition", "fade");
    g.time = timing_ms("transition_ms", 250);
    if (globals().composer) globals().composer->goto_scene("home_tolvyland", g);
  }));
}

// Clears what would otherwise outlast the hall: the dust particles and the stored trash.
void HospitalReception::on_room_destroy() {
  if (!room) return;
  lib_particles::Options o;
  o.destroy = true;
  lib_particles::dust(o);
  lib_stats::set_game_data(room->room_name + "_trash", Json(), true);
  // The doctor goes with the room, not with the door that may hold it.
  if (auto doc = doctor(); doc && doc->parent() != room.get()) room->insert(doc);
  // Called last, so the doctor is already back among the room's children when the room's own
  // clean-up runs.
  room->super_on_destroy();
}

// The check lets this be called more than once. The factory makes a new scene object each time it
// is run, so no state carries over in the scene's fields.
void register_scenes(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("home_hospital_reception"))
    composer.register_scene("home_hospital_reception", [] { return std::make_shared<HospitalReception>(); });
}

}  // namespace game::hospital
