/*
 * Runs the pet's disco: it builds the room from a data table, fills it with a DJ, a guard and two
 * dancers, and turns dance-panel presses into moves. Characters are driven by actions posted on
 * the bus and addressed by event id; the callbacks sent along restart the idle loops, so each loop
 * feeds itself until its character is gone. Creation builds the set, then the extras and the
 * panel, and the lights and music start once the scene has been shown. Nearly every method returns
 * quietly when the room or the character it needs is absent.
 */
#include "game/leisure/home_disco.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/toggle.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_disco {

namespace inv = home_lib_inventory;
using engine::TouchPhase;

namespace {
double cw() { return rt().screen().content_width(); }
const Json& def() { return data_table("data/leisure/disco.json", "HOME_DISCO"); }
// A section that is not an object gives the fallback, so a broken or absent part of the data
// leaves the room with its built-in numbers.
double num(const Json& section, const char* key, double fallback) {
  return section.is_object() ? utils::number_field(section, key, fallback) : fallback;
}
// Returns a reference in both cases, to the data or to one static empty object, so callers may
// keep it and look up keys without testing whether the section exists.
const Json& section(const char* k) {
  static const Json empty = Json::object();
  auto it = def().find(k);
  return it != def().end() && it->is_object() ? *it : empty;
}
// Position of one item on one axis. An item without an entry under places takes the caller's
// fallback, so the desk stands at x 250 when the data says nothing about it.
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
  // The dance clips stay loaded while the room exists.
  std::vector<std::string> clips;
  // A sequence that has no array of clips is skipped, as is any entry that is not a string, so the
  // list may hold fewer clips than the table suggests but never a wrong type.
  for (const char* seq : {"dance_move_idle", "dance_move_1", "dance_move_2", "dance_move_3", "dance_move_4", "dance_move_5",
                          "dance_move_6", "dance_move_7", "dance_move_8", "disco_dance"}) {
    const Json raw = lib_stats::get_raw_animations(seq);
    if (raw.is_array())
      for (const Json& n : raw)
        if (n.is_string()) clips.push_back(n.get<std::string>());
  }
  lib_character::add_animations_to_storage(clips);
  std::weak_ptr<HomeDisco> self = weak_from_this();
  // The three callbacks add the extras, take the room's effects down and put up the panel. The
  // take-down one holds the scene weakly and does nothing if the scene has already gone.
  open_room([this] {
              // The floor and wall lights change with the music and the reflectors turn: a
              // picture of these layers would be drawn again every few frames.
              for (const char* l : {"back", "middle"})
                if (room->layers.count(l)) room->layers[l]->cached = false;
              add_extras();
            },
            [self] {
              auto s = self.lock();
              if (!s) return;
              lib_character::clear_animations_storage();
              // This must come before the player is dropped at the end, because start(false) is
              // what tells the music to stop. The dancer list is emptied too, since its names are
              // keys into this room's items and would mean nothing in the next one.
              s->start(false);
              s->smoke_timer(false);
              lib_particles::Options o;
              o.destroy = true;
              lib_particles::disco_smoke(o);
              s->dancers.clear();
              s->music_player.reset();
            },
            [this] { load_interface(true); });
}

// Fills an empty room in a fixed order: layers, floor and wall, door, props, then lights. The
// lights come last because they attach themselves to the floor, wall and desk made before them.
// Whatever other methods need later is registered under a key in the room's items.
void HomeDisco::build(inv::Room& r) {
  for (const Json& l : def().value("layers", Json::array()))
    if (l.is_string()) r.add_layer(l.get<std::string>())->name = l.get<std::string>();
  // Code here and in add_scene_char dereferences layers such as back, front and character without
  // a check, so those the data leaves out are added after its own. A layer the data already names
  // keeps its place in the order.
  for (const char* l : {"back", "dj_equipment", "middle", "character", "front", "table", "interface"})
    if (!r.layers.count(l)) r.add_layer(l)->name = l;
  // The data gives the height to raise by, while y grows downwards: a value of 40 puts the layer
  // at y -40. Names of unknown layers and values that are not numbers are passed over.
  for (const auto& [k, v] : section("raised_layers").items())
    if (r.layers.count(k) && v.is_number()) r.layers[k]->y = -v.get<double>();
  const Json& record = inv::def_list("disco");
  // Wraps one table of the record in an object under its own name, the shape the makers below take
  // together with a matching def_name. A missing table becomes an empty array.
  auto set_of = [&](const char* k) { return Json{{k, record.value(k, Json::array())}}; };
  // Registers a node under a key, which is how start, add_scene_char and the panel code find
  // things again. Props also carry the key as their idx; other nodes get only the name.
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
  // In a friend's disco the floor gets no callback, so taps there neither walk the pet nor alert
  // the guard.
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
  // The wall takes its perspective offset and floor height from the floor section, not its own, so
  // both pieces are worked out from the same numbers and change together.
  auto wall = inv::new_wall(Json{{"kind", "disco"}, {"def", set_of("wall")}, {"def_name", "wall"}, {"id", 1},
                                 {"height", num(wl, "height", 203)}, {"width", num(wl, "width", 830)},
                                 {"perspective_offset", num(fl, "perspective_offset", 300)}, {"floor_height", num(fl, "depth", 150)}});
  wall->x = cw() / 2 + num(wl, "x_offset", -125);
  wall->y = -20;
  // Goes in at index 0, behind the floor that is already in the layer.
  back.insert(0, wall);
  keep("wall", wall);
  auto door = inv::new_door(Json{{"def", set_of("doors")}, {"def_name", "doors"}, {"id", 1}, {"kind", "right"},
                                 {"x", place("door_right", "x", 687)}, {"y", place("door_right", "y", 299)}},
                            &back, r.layers["front"].get(), leisure_room::door_to_land(r));
  keep("door_right", door);
  // The row counts from 1, so the sidewall's row 2 reads rows[1] and needs a table of at least two
  // rows. With fewer, the error is logged and the item is simply not registered; code that looks
  // it up later has to cope with that.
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

  // The lights: under the floor, on the walls, on the console, the light wall and the reflectors.
  disco_lights::add_floor_light_functions(*floor);
  disco_lights::add_wall_glow_functions(*wall, record.value("extras", Json::array()));
  // If the desk's row was missing, the lookup yields a null pointer, the cast stays null and the
  // console gets no lights.
  if (auto desk = std::dynamic_pointer_cast<lib_object::LibObject>(r.items["dj_desk"])) disco_lights::add_dj_desk_functions(*desk);
  auto light_wall = disco_lights::new_light_wall();
  light_wall->x = place("light_wall", "x", 250);
  light_wall->y = place("light_wall", "y", 191);
  back.insert(light_wall);
  keep("light_wall", light_wall);
  struct Reflector {
    const char* key;
    double min_r;
    const char* layer;
    double mirror;
  };
  // One beam serves both sides: the left one is the same object mirrored by an x scale of -1. The
  // sign also picks the fallback x, 510 for the right and -20 for the left. The angle limit is
  // read under the key with _min_r added, for instance reflector_l_min_r.
  for (const Reflector& f : {Reflector{"reflector_r", -10, "front", 1}, Reflector{"reflector_l", -5, "middle", -1}}) {
    disco_lights::BeamParams bp;
    bp.min_r = num(section("reflectors"), (std::string(f.key) + "_min_r").c_str(), f.min_r);
    bp.light_height = num(section("reflectors"), "light_height", 300);
    auto beam = disco_lights::new_light_beam(bp);
    beam->x = place(f.key, "x", f.mirror > 0 ? 510 : -20);
    beam->y = place(f.key, "y", -30);
    beam->x_scale = f.mirror;
    r.layers[f.layer]->insert(beam);
    keep(f.key, beam);
  }
  music_player = disco_music::new_music_player();
}

// Switches all the lights and the music together. Each part is looked up and cast on its own, so a
// missing one is skipped and the rest still follow. The smoke is not included; it has its own
// timer.
void HomeDisco::start(bool on) {
  if (!room) return;
  auto as = [this](const char* key) -> lib_object::LibObject* {
    auto it = room->items.find(key);
    return it == room->items.end() ? nullptr : dynamic_cast<lib_object::LibObject*>(it->second.get());
  };
  if (auto* lw = dynamic_cast<disco_lights::LightWall*>(as("light_wall"))) lw->start(on);
  // The floor lights are kept among the floor's own items and the meters among the desk's, so
  // these two need a second lookup inside the object found in the room.
  if (auto* fl = as("floor"))
    if (auto it = fl->items.find("floor_lights"); it != fl->items.end())
      if (auto f = std::dynamic_pointer_cast<disco_lights::FloorLights>(it->second)) f->start(on);
  if (auto* desk = as("dj_desk"))
    if (auto it = desk->items.find("meters"); it != desk->items.end())
      if (auto c = std::dynamic_pointer_cast<disco_lights::DjConsole>(it->second)) c->start(on);
  for (const char* k : {"reflector_r", "reflector_l"})
    if (auto* b = dynamic_cast<disco_lights::LightBeam*>(as(k))) b->start(on);
  if (music_player) {
    if (on) music_player->start(true);
    else music_player->start(false, 1000);
  }
  effects_on = on;
}

// Starts or stops the smoke beside the DJ desk. Starting it again while it runs is allowed and
// moves it to the other side.
void HomeDisco::smoke(bool on) {
  if (!room) return;
  lib_particles::Options o;
  if (!on) {
    o.stop = true;
    lib_particles::disco_smoke(o);
    is_smoking = false;
    return;
  }
  // Zero means no side has been used yet, so the first puff picks one at random and each later one
  // swaps. With the desk at 250, 211 and direction -1, the smoke comes from 200, 191 at an angle
  // of -60; the next comes from 300 at 60.
  smoke_direction = smoke_direction == 0 ? (rt().random()(0, 1) == 0 ? -1 : 1) : -smoke_direction;
  const double dx = place("dj_desk", "x", 250), dy = place("dj_desk", "y", 211);
  o.x = dx + 50 * smoke_direction;
  o.y = dy - 20;
  o.r = 60.0 * smoke_direction;
  o.group = room->layers["back"];
  o.stop = true;
  o.play = true;
  lib_particles::disco_smoke(o);
  is_smoking = true;
}

// Keeps at most one smoke timer, since any earlier one is cancelled first. Turning it off also
// stops smoke already in the air. A given delay counts for the first puff alone, because the timer
// re-arms itself without one.
void HomeDisco::smoke_timer(bool on, std::optional<double> delay) {
  if (!room) return;
  room->cancel_timer("smoke_timer");
  if (!on) {
    smoke(false);
    return;
  }
  // The usual wait lies between 12000 and 14500.
  const double wait = delay ? *delay : 7000 + double(rt().random()(5000, 7500));
  std::weak_ptr<HomeDisco> self = weak_from_this();
  room->timers.set("smoke_timer", lib_object::timers().after(wait, room->guard([self](const engine::TimerEvent&) {
    if (auto s = self.lock()) {
      s->smoke(true);
      s->smoke_timer(true);
    }
  })));
}

// Puts a row of test buttons on the room's parent in builds with the developer tools; in others it
// does nothing. Existing buttons are removed first, so calling it twice does not double them.
void HomeDisco::debug_ui(bool on) {
#if TOLVY_DEVTOOLS
  if (!room) return;
  auto frame = room->parent();
  if (!frame) return;
  // The matches are gathered before any is removed, because removing a node changes the child list
  // being walked. The labels are caught as well, as their names begin with the button's name.
  std::vector<engine::display::NodePtr> old;
  for (const auto& n : frame->children())
    if (n->name.rfind("disco_debug_", 0) == 0) old.push_back(n);
  for (const auto& n : old) n->remove_self();
  if (!on) return;
  std::weak_ptr<HomeDisco> self = weak_from_this();
  using Act = std::function<void(HomeDisco&)>;
  struct Entry {
    const char* label;
    Act act;
  };
  const std::vector<Entry> entries = {
      {"P", [](HomeDisco& s) { s.add_scene_char(!(s.room && s.room->character())); }},
      {"DJ", [](HomeDisco& s) { s.add_dj(!s.extra("dj")); }},
      {"S", [](HomeDisco& s) { s.add_security(!s.extra("security")); }},
      {"D+", [](HomeDisco& s) { s.add_dancer(true, int(s.dancers.size()) + 1); }},
      {"D-", [](HomeDisco& s) {
         if (s.dancers.empty()) return;
         s.room->destroy_item(s.dancers.back());
         s.dancers.pop_back();
       }},
      {"SM", [](HomeDisco& s) { s.smoke_timer(!s.is_smoking, 0.0); }},
      {"W", [](HomeDisco& s) {
         if (auto lw = std::dynamic_pointer_cast<disco_lights::LightWall>(s.room->items["light_wall"])) lw->start(!lw->is_on);
       }},
      {"F", [](HomeDisco& s) {
         auto fl = std::dynamic_pointer_cast<lib_object::LibObject>(s.room->items["floor"]);
         if (auto f = fl ? std::dynamic_pointer_cast<disco_lights::FloorLights>(fl->items["floor_lights"]) : nullptr) f->start(!f->is_on);
       }},
      {"B", [](HomeDisco& s) {
         for (const char* k : {"reflector_r", "reflector_l"})
           if (auto b = std::dynamic_pointer_cast<disco_lights::LightBeam>(s.room->items[k])) b->start(!b->is_on);
       }},
      {"M", [](HomeDisco& s) {
         if (s.music_player) s.music_player->start(!s.music_player->is_on, 1000);
       }},
      {"ALL", [](HomeDisco& s) { s.start(!s.effects_on); }},
      {"CAM", [](HomeDisco& s) { s.room->start_camera(!s.room->camera_on()); }},
  };
  const auto& sh = inv::shared();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto b = std::make_shared<engine::display::Rect>(20, 20);
    b->name = "disco_debug_" + std::to_string(i);
    b->fill = engine::display::Color{0.1f, 0.1f, 0.1f, 0.7f};
    // Counts back from the right edge: the last of the twelve buttons is 12 in from it and the
    // first 12 + 11 * 22 = 254. Half the width is taken off because the frame's origin is the
    // middle of the screen.
    b->x = sh.screen_right - 12 - 22.0 * double(entries.size() - 1 - i) - cw() / 2;
    b->y = sh.screen_bottom - 12 - rt().screen().content_height() / 2;
    // The listener outlives the local list of entries, so it gets its own copy of the action.
    Act act = entries[i].act;
    b->add_touch_listener([self, act](const engine::TouchEvent& e) {
      auto s = self.lock();
      if (s && s->room && e.phase == TouchPhase::began) act(*s);
      return true;
    });
    auto t = std::make_shared<engine::display::Text>(entries[i].label, "", 8);
    b->props["label"] = entries[i].label;
    frame->insert(b);
    t->x = b->x;
    t->y = b->y;
    t->name = b->name + "_label";
    frame->insert(t);
  }
#else
  (void)on;
#endif
}

// Replaces the dance panel, or only removes it when off. The panel is drawn on the room's parent,
// yet it is registered in the room's items so that destroy_item and panel() can find it.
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
    if (auto s = self.lock()) s->reset_eyes();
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

// Sorts a panel press: the whistle and the dancers' switch are handled here, and everything else,
// including no id or an unknown one, goes to dance(). The switch only stores its state; the
// dancers notice it at the next move.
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
  dance(id);
}

void HomeDisco::floor_touch(const engine::TouchEvent& e) {
  if (!room) return;
  leisure_room::walk_on_floor(*room, e, num(section("floor"), "top_y", 191));
  // A tap left of the room's edge alerts the guard at the entrance, whether the pet walks or not.
  if (e.phase != TouchPhase::began) return;
  double rx = e.x, ry = e.y;
  // The edge is tested in the room's own coordinates, so it stays right when the camera has
  // shifted the room. The guard himself stands beyond it, at x -115 by default.
  room->content_to_local(e.x, e.y, rx, ry);
  if (rx < 0) start_security(true);
}

// ---- the characters ----

namespace {
// A character named in the looks table has a fixed appearance; any other gets a generated one each
// time it is made.
Json looks_of(const std::string& name) {
  const Json& t = section("looks");
  if (t.contains(name) && t[name].is_object()) return t[name];
  return inv::generate_friends_looks();
}
void send(Json action) { rt().bus().post("stats_update", action); }
}  // namespace

lib_character::CharacterPtr HomeDisco::extra(const std::string& name) const {
  if (!room) return nullptr;
  auto it = room->items.find(name);
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<lib_character::Character>(it->second);
}

// Makes a background character that takes no touches and does not talk. Its name doubles as item
// key, idx and event id, so the actions sent later must carry exactly that name. It uses the room
// without a check, so callers test it first.
lib_character::CharacterPtr HomeDisco::add_extra_character(const ExtraOptions& x) {
  lib_character::Options o;
  o.force_no_follow_eyes = true;
  o.cant_walk = x.cant_walk;
  o.cant_talk = true;
  o.custom_skin_data = looks_of(x.name);
  o.event_id = x.name;
  o.char_touch = false;
  o.force_no_touch = true;
  o.no_autoplay = x.no_autoplay;
  o.force_no_update = x.force_no_update;
  o.no_shadow = x.no_shadow;
  auto c = lib_character::new_character(o);
  // One draw from 1 to 3 sets both the layer and the default size, so they go together: extras_1
  // has scale 0.93, extras_2 0.86 and extras_3 0.79. Options that give a layer or scale override
  // it.
  const int k = int(rt().random()(1, 3));
  c->name = x.name;
  c->x = x.x ? *x.x : double(rt().random()(70, 570));
  c->y = x.y ? *x.y : constants::num("character_y", 305);
  c->idx = x.name;
  c->props["idx"] = x.name;
  c->props["original_x"] = c->x;
  c->original_y = c->y;
  double scale = x.scale ? *x.scale : (100.0 - 7.0 * k) / 100.0;
  // Extras at or right of the desk are mirrored by a negative x scale. The DJ is left out because
  // his scale is passed with its sign already chosen. The y scale takes the absolute value, or a
  // mirrored character would hang upside down.
  if (x.name != "dj" && c->x >= place("dj_desk", "x", 250)) scale = -scale;
  c->x_scale = scale;
  c->y_scale = std::abs(scale);
  c->set_move_limits(20, 620);
  c->get_random_walk_borders = [] { return std::optional<lib_character::WalkBorders>(lib_character::WalkBorders{true, 120, 520, 50}); };
  const std::string layer = x.layer.empty() ? "extras_" + std::to_string(k) : x.layer;
  // When the named layer does not exist, the character is still registered in the items but is put
  // in no layer.
  if (room->layers.count(layer)) room->layers[layer]->insert(c);
  room->items[x.name] = c;
  return c;
}

void HomeDisco::add_extras() {
  add_dj(true);
  // Two of three spots are used, each struck off once taken, so the dancers cannot share one. The
  // closest pair is 95 apart, and shifts of up to 20 each still leave at least 55 between them.
  std::vector<double> spots = {cw() / 2 - 100, cw() / 2 + 75, cw() / 2 + 170};
  for (int i = 1; i <= 2; ++i) {
    const std::size_t at = std::size_t(rt().random()(0, int(spots.size()) - 1));
    const double x = spots[at] + double(rt().random()(-20, 20));
    spots.erase(spots.begin() + std::ptrdiff_t(at));
    add_dancer(true, i, x);
  }
  add_security(true);
}

// Replaces the DJ or, when off, only removes him. The other add methods work the same way, so
// adding twice never leaves two under one name.
void HomeDisco::add_dj(bool on) {
  if (!room) return;
  room->destroy_item("dj");
  if (!on) return;
  ExtraOptions o;
  o.name = "dj";
  o.x = place("dj_desk", "x", 250) + 5;
  o.y = place("dj_desk", "y", 211) - 40;
  o.layer = "dj_character";
  o.scale = -0.75;
  // The DJ stands behind his console, which hides his feet and any shadow under them.
  o.no_shadow = true;
  auto c = add_extra_character(o);
  c->set_animations_storage_size(10);
  start_dj();
}

void HomeDisco::add_security(bool on) {
  if (!room) return;
  room->destroy_item("security");
  if (!on) return;
  ExtraOptions o;
  o.name = "security";
  o.x = place("sidewall_front", "x", -25) - 90;
  o.y = place("sidewall_back", "y", 191) + 15;
  o.layer = "middle";
  o.scale = 0.85;
  add_extra_character(o);
  start_security(false);
}

void HomeDisco::add_dancer(bool on, int index, std::optional<double> x) {
  if (!room) return;
  const std::string name = "character_" + std::to_string(index);
  room->destroy_item(name);
  // The name leaves the list along with the old character, which keeps the list in step with the
  // items. Without this, adding a dancer again would list it twice and send it each action twice.
  dancers.erase(std::remove(dancers.begin(), dancers.end(), name), dancers.end());
  if (!on) return;
  ExtraOptions o;
  o.name = name;
  o.x = x ? *x : double(rt().random()(int(cw() / 2 - 100), int(cw() / 2 + 100)));
  auto c = add_extra_character(o);
  c->set_animations_storage_size(20);
  dancers.push_back(name);
  start_char(name);
}

void HomeDisco::start_dj() {
  if (extra("dj")) send(Json{{"action", "disco_dj"}, {"event_id", "dj"}});
}

// Sets the guard's animation. Calm, he is held to idle number 3; alerted, the number is left open
// and three custom sequences are forced instead. Either way the callback calls this again with
// false, so an alert falls back to calm by itself and the calm state renews itself.
void HomeDisco::start_security(bool alert) {
  if (!extra("security")) return;
  std::weak_ptr<HomeDisco> self = weak_from_this();
  Json animation{{"anim_name", "idle"}, {"to_setup", true}};
  if (!alert) animation["id"] = 3;
  Json e{{"action", "security"},
         {"event_id", "security"},
         {"animation", animation},
         {"no_stats_check", true},
         {"anim_callback", event_callbacks::add([self](Json&) {
            if (auto s = self.lock()) s->start_security(false);
          })}};
  if (alert)
    e["forced_sequences"] = Json::array({Json{{"name", "custom_security"}, {"id", 1}, {"id_animation_start", Json::array({300})},
                                              {"id_animation_end", Json::array({301})}},
                                         Json{{"name", "custom_security"}, {"id", 2}, {"id_animation_start", Json::array({300})},
                                              {"id_animation_end", Json::array({304})}},
                                         Json{{"name", "custom_security"}, {"id", 3}, {"id_animation_start", Json::array({300})},
                                              {"id_animation_end", Json::array({95})}}});
  send(e);
}

// Starts a dancer's own dance and repeats it through the callback. The loop ends when the dancer
// is no longer in the room, as the next call then returns at once.
void HomeDisco::start_char(const std::string& name) {
  if (!extra(name)) return;
  std::weak_ptr<HomeDisco> self = weak_from_this();
  send(Json{{"action", "extra_dancers"},
            {"event_id", name},
            {"animation", Json{{"anim_name", "disco_dance"}, {"to_setup", true}}},
            {"anim_callback", event_callbacks::add([self, name](Json&) {
               if (auto s = self.lock()) s->start_char(name);
             })}});
}

// With an action and the dancers switched on, all of them copy it; otherwise each returns to its
// own looping dance. It walks a copy of the list, so changes to the list during the sends do not
// disturb the loop.
void HomeDisco::start_extra_dancers(const std::optional<std::string>& action) {
  for (const std::string& d : std::vector<std::string>(dancers)) {
    if (!extra(d)) continue;
    if (action && dancers_on) send(Json{{"action", *action}, {"event_id", d}});
    else start_char(d);
  }
}

// Chooses what the pet does and who joins in. A move button named spin would give dance_spin; no
// id, or a button that is not a move, gives dance_idle. With keep_dancers the background dancers
// are left as they are, which is used after a walk or a drop so that the move they are copying
// goes on.
void HomeDisco::dance(std::optional<int> id, bool keep_dancers) {
  auto pet = room ? room->character() : nullptr;
  if (!pet) return;
  bool flip = true;
  // Off the floor, for instance while carried, the pet starts no dance. Dancers that were copying
  // a move go back to their own, so they do not carry on without a lead.
  if (pet->current_state != "floor") {
    if (dancers_repeating) {
      dancers_repeating = false;
      start_extra_dancers(std::nullopt);
    }
    pet->set_char_flip(flip);
    return;
  }
  std::string action = "dance_idle";
  bool is_move = false, dj_joins = false;
  const disco_panel::DanceButton* row = id ? disco_panel::dance_button(*id) : nullptr;
  if (row && row->kind == "move") {
    action = "dance_" + row->name;
    is_move = true;
    dj_joins = row->dj && dancers_on;
  }
  const bool allowed =
      lib_stats::dispatchEvent(Json{{"action", action}, {"check_only", true}, {"dont_deny", true}}).allowed;
  if (!allowed) {
    action = "idle";
    is_move = false;
  } else {
    // A dance picked with a button turns flipping off; one started without an id leaves it on, as
    // does a refusal.
    flip = !id.has_value();
  }
  // A walking pet gets no action, but the dancers and the DJ can still answer the button.
  if (!pet->is_walking) send(Json{{"action", action}, {"event_id", lib_stats::kMainCharacter}});
  if (!keep_dancers) {
    if (is_move) {
      dancers_repeating = true;
      start_extra_dancers(action);
    } else if (dancers_repeating) {
      dancers_repeating = false;
      start_extra_dancers(std::nullopt);
    }
  }
  if (allowed && dj_joins && extra("dj")) {
    std::weak_ptr<HomeDisco> self = weak_from_this();
    // The DJ plays the move once, and his callback then brings back his usual loop at the desk.
    send(Json{{"action", action}, {"event_id", "dj"}, {"anim_callback", event_callbacks::add([self](Json&) {
                if (auto s = self.lock()) s->start_dj();
              })}});
  }
  pet->set_char_flip(flip);
}

// Looks at the pet's touches first. It claims them only while the pet is busy. Letting go in
// mid-air arranges for the pet to dance after the drop, and false is still returned so the release
// is handled as usual.
bool HomeDisco::character_touch(const engine::TouchEvent& e) {
  auto pet = room ? room->character() : nullptr;
  if (!pet || room->friend_mode) return false;
  if (pet->current_state == "busy") return true;
  if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && pet->current_state == "air") {
    std::weak_ptr<HomeDisco> self = weak_from_this();
    pet->drop_callback = [self] {
      if (auto s = self.lock()) s->dance(std::nullopt, true);
    };
  }
  return false;
}

void HomeDisco::reset_eyes() {
  if (auto p = room ? room->character() : nullptr) p->reset_eyes();
}

// Puts the pet in the disco or takes it out, replacing any pet already there. Nothing happens
// during the tutorial or without a room.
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
    // The pet's floor line is 35 above the usual character height, 270 with the fallback of 305.
    // The y it stands at is copied from this value, so the two agree from the start.
    p->original_y = constants::num("character_y", 305) - 35;
    p->y = *p->original_y;
    p->current_state = "floor";
    p->current_room = "disco";
    p->idx = "character";
    p->props["idx"] = "character";
    // The facing follows the direction of the scene change, with zero counted as positive, and is
    // reversed in a friend's disco.
    double facing = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
    if (room->friend_mode) facing = -facing;
    p->set_char_flip(true, facing);
    p->set_move_limits(params_.char_min_x.value_or(20), params_.char_max_x.value_or(620));
    p->extended_camera_limit_l = cw() / 2;
    p->props["original_x"] = p->x;
    p->touch_override = [self](const engine::TouchEvent& e) {
      auto s = self.lock();
      return s ? s->character_touch(e) : false;
    };
    p->new_position_callback = [self](lib_character::Character&) {
      if (auto s = self.lock()) s->dance(std::nullopt, true);
      return true;
    };
    room->layers["character"]->insert(p);
    room->items["character"] = p;
    // Comes after the pet is in the room and its state is floor, because dance() gives up without
    // a pet and starts nothing in any other state.
    dance();
  }
  room->on_add_scene_char(show);
}

void HomeDisco::on_show() {
  if (auto& hud = home_lib_interface::main_interface()) hud->set_menu("home_disco");
}

void HomeDisco::show(const engine::scene::SceneEvent& e) {
  // The base class goes first; the rest waits for the did phase, so the effects are not started in
  // the earlier one.
  LeisureRoom::show(e);
  // The lights and the music run from here until the room goes.
  if (e.phase != engine::scene::Phase::did || !room) return;
  start(true);
  if (utils::is_true(globals().zerilo_settings, "debug")) debug_ui(true);
}

void HomeDisco::on_hidden() {
  if (auto& hud = home_lib_interface::main_interface()) hud->set_menu("house");
}

void HomeDisco::destroy(const engine::scene::SceneEvent& e) {
  RoomScene::destroy(e);
  sounds::startRadioMusic(true);
}

void register_scenes(engine::scene::SceneManager& composer) {
  // The test makes a repeated call harmless, and the factory builds a fresh scene object whenever
  // it is asked.
  if (!composer.has_scene("home_disco")) composer.register_scene("home_disco", [] { return std::make_shared<HomeDisco>(); });
}

}  // namespace game::home_disco
