/*
 * Builds the wound and virus rooms from the treatment data and turns the drag of a hand tool into
 * the entry to the close-up. HospitalRoom::build() sets up the furniture, the pet and the
 * interface in a fixed order, and the two rooms add their tool in build_after_interface().
 * RoomTool follows one finger and reports through its callbacks; when reached() says yes, the room
 * glides the tool to the pet and opens the overlay. On the way back hand_over() tidies the tool
 * and after_care() cures the pet. Tool targets are offsets from the pet, so the pet must be placed
 * before a tool can be used.
 */
#include "game/hospital/hospital_rooms.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/hospital/hospital_overlay.hpp"
#include "game/hospital/hospital_stomach_room.hpp"
#include "game/hospital/hospital_virus.hpp"
#include "game/hospital/hospital_wound.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::hospital {

namespace inv = home_lib_inventory;

namespace {

const auto image = detail::row_image;

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

// ---------------------------------------------------------------- a hand tool

bool RoomTool::touch(const engine::TouchEvent& e) {
  // Once snapped, the tool belongs to the room's glide. Touches are still answered with true, so
  // they do not pass through to what lies below.
  if (snapped) return true;
  if (e.phase == TouchPhase::began) {
    // A second finger is swallowed while the first holds the tool. Its moves and its release then
    // fail the id check further down, so it can neither drag nor drop the tool.
    if (touch_id >= 0) return true;
    set_focus(e.id);
    touch_id = e.id;
    // A tool caught on its way home stops here; otherwise the glide and the finger would both set
    // its place.
    cancel_transition();
    // Home is recorded at the first grab alone. A later grab can come in the middle of a glide,
    // and that passing place must not become the home.
    if (!home_known()) {
      props["home_x"] = x;
      props["home_y"] = y;
    }
    // The offset keeps the tool from jumping under the finger: a tool at 140 grabbed at 150 has an
    // offset of -10, so with the finger at 200 it stands at 190.
    grab_dx = x - e.x;
    grab_dy = y - e.y;
    if (on_began) on_began();
    return true;
  }
  if (e.id != touch_id) return true;
  if (e.phase == TouchPhase::moved) {
    x = e.x + grab_dx;
    y = e.y + grab_dy;
    // The touch is given up and snapped is set before on_snap() runs, so the callback finds the
    // drag already over. on_let_go() is not called on this way out, and the finger's later events
    // change nothing.
    if (reached && reached()) {
      release_focus(e.id);
      touch_id = -1;
      snapped = true;
      if (on_snap) on_snap();
    }
    return true;
  }
  // Whatever is neither a start nor a move, an end or a cancel, counts as letting go.
  release_focus(e.id);
  touch_id = -1;
  if (on_let_go) on_let_go();
  return true;
}

// ---------------------------------------------------------------- the shared room

HospitalRoom::HospitalRoom(const std::string& key, const std::string& section) : TreatmentRoom(pair_params(key)), section_(section) {}

const Json& HospitalRoom::data() const { return sec(treatment_data(), section_.c_str()); }

// The order matters. The base build comes first because the pieces go into its layers; the pet
// stands before build_after_pet() and the interface before build_after_interface(), so each hook
// can use what its name promises. Optional furniture is skipped when its section is empty.
void HospitalRoom::build() {
  TreatmentRoom::build();
  const Json& d = data();
  build_structure(d, num(sec(d, "floor"), "width", 670));
  // The opened sign is drawn in perspective on the mirrored door.
  const Json& dr = sec(d, "door");
  if (auto door = std::dynamic_pointer_cast<lib_object::LibObject>(items["door"]))
    if (auto it = door->items.find("sign_opened"); it != door->items.end()) {
      auto& q = it->second->path;
      // The pointer tables let one index reach the four named corners, so entry i of quad_x and
      // quad_y goes to corner i + 1. A missing entry counts as 0.
      double* xs[] = {&q.x1, &q.x2, &q.x3, &q.x4};
      double* ys[] = {&q.y1, &q.y2, &q.y3, &q.y4};
      for (std::size_t i = 0; i < 4; ++i) {
        *xs[i] = list_at(dr, "quad_x", i, 0);
        *ys[i] = list_at(dr, "quad_y", i, 0);
      }
    }
  if (const Json& rc = sec(d, "right_closets"); !rc.empty()) {
    auto c = inv::new_hospital_closets(int(num(rc, "color", 1)), rc.value("types", std::vector<int>{0}), num(rc, "x", 0),
                                       num(rc, "y", 233), layers["back"].get());
    c->name = "right_closets";
    items["right_closets"] = c;
  }
  if (const Json& dk = sec(d, "desk"); !dk.empty()) {
    auto desk = inv::new_preloader(Json{{"data", sec(d, "defs").value("desk", Json::array())}, {"x", num(dk, "x", 0)}, {"y", num(dk, "y", 0)}},
                                   layers["front"].get());
    desk->name = "desk";
    items["desk"] = desk;
  }
  // The key becomes the image's name in items, so a key already used by a piece above, such as
  // "desk", would take over that entry.
  for (const Json& row : d.value("images", Json::array())) {
    auto img = image(row, utils::text_field(row, "key"));
    layers["back"]->insert(img);
    items[img->name] = img;
  }
  // The water tank and the clock are not defined by this room's data: their looks come from the
  // reception's list, picked by id, while the place comes from the room.
  const Json& set = inv::def_list("hospital_reception");
  if (const Json& wt = sec(d, "water_tank"); !wt.empty()) {
    auto tank = inv::new_water_tank(Json{{"def", set}, {"def_name", "water_tank"}, {"id", num(wt, "id", 1)}, {"x", num(wt, "x", 0)},
                                         {"y", num(wt, "y", 0)}},
                                    layers["back"].get());
    tank->name = "water_tank";
    items["water_tank"] = tank;
  }
  if (const Json& ck = sec(d, "clock"); !ck.empty()) {
    auto clock = inv::new_kitchen_clock(Json{{"def", set}, {"def_name", "clock"}, {"id", num(ck, "id", 1)}, {"x", num(ck, "x", 0)},
                                             {"y", num(ck, "y", 0)}},
                                        layers["back"].get());
    clock->name = "clock";
    items["clock"] = clock;
  }
  place_pet();
  build_after_pet();
  add_interface();
  build_after_interface();
}

CharacterPtr HospitalRoom::place_pet() {
  const Json& pp = sec(data(), "pet");
  const double cx = lib_dimensions::center_x();
  // An "x" in the data is absolute and wins; without it the pet stands "dx" from the centre. With
  // a centre of 240 and a dx of -30 it stands at 210. The height adds up in the same way: 305 with
  // a dy of -10 gives 295.
  const double x = pp.contains("x") ? num(pp, "x", cx) : cx + num(pp, "dx", 0);
  auto p = add_pet(x, num(pp, "character_y", 305) + num(pp, "dy", 0), pp.value("follow_eyes", true),
                   pp.value("force_no_follow_eyes", false));
  // Taking the absolute value first makes the result negative whichever way the pet faced: 0.8 and
  // -0.8 both end as -0.8.
  if (pp.value("mirrored", false)) p->x_scale = -std::abs(p->x_scale);
  return p;
}

NodePtr HospitalRoom::add_table() {
  const Json& t = sec(data(), "glass_table");
  // The old table goes first, so a second call replaces it instead of stacking another on top.
  destroy_item("glass_table");
  auto g = std::make_shared<Group>();
  g->name = "glass_table";
  g->x = num(t, "x", 0);
  g->y = num(t, "y", 0);
  int n = 0;
  for (const Json& part : t.value("parts", Json::array())) g->insert(image(part, "glass_table_" + std::to_string(++n)));
  layers["front"]->insert(g);
  items["glass_table"] = g;
  return g;
}

void HospitalRoom::glide_tool(const RoomToolPtr& tool, double x, double y, double rotation, double scale, double ms,
                              std::function<void()> done) {
  // A glide replaces the one under way, so two tweens never pull the tool at once.
  tool->cancel_transition();
  lib_object::set_tween_slot(*tool, "transition",
                             move(tool, {{"x", x}, {"y", y}, {"rotation", rotation}, {"xScale", scale}, {"yScale", scale}}, ms, "",
                                  guard([t = std::weak_ptr<RoomTool>(tool), done = std::move(done)] {
                                    // The slot is cleared before done() runs, because done() may
                                    // start a new tween in it; clearing afterwards would forget
                                    // that one. The weak pointer keeps the tween from holding the
                                    // tool alive.
                                    if (auto s = t.lock()) lib_object::clear_tween_slot(*s, "transition");
                                    if (done) done();
                                  })));
}

void HospitalRoom::pet_clip(const std::string& action, int id, bool to_setup) {
  // The clip is not played directly but posted as a "stats_update" for the pet's event id. Without
  // a pet it is addressed to "main_character".
  auto p = pet();
  Json anim = {{"anim_name", action}, {"id", id}};
  if (to_setup) anim["to_setup"] = true;
  rt().bus().post("stats_update",
                  Json{{"action", action}, {"animation", anim}, {"event_id", p ? p->event_id : "main_character"}});
}

// ---------------------------------------------------------------- the wound room

WoundRoom::WoundRoom() : HospitalRoom("wound", "wound_room") {}

void WoundRoom::target(double& x, double& y) const {
  const Json& m = sec(data(), "magnifier");
  auto p = pet();
  // With the fallback offsets a pet at 240, 305 puts the target at 260, 240.
  x = (p ? p->x : 0) + num(m, "target_dx", 20);
  y = (p ? p->y : 0) + num(m, "target_dy", -65);
}

void WoundRoom::build_after_interface() {
  const Json& m = sec(data(), "magnifier");
  magnifier = std::make_shared<RoomTool>();
  detail::dress_magnifier(*magnifier, m);
  layers["front"]->insert(magnifier);
  items["magnifier"] = magnifier;
  // It rests by the view's lower right corner at any shape the window takes.
  window_edges::keep(shared_from_this(), window_edges::Objects({magnifier}));
  const double glide = num(m, "glide_ms", 250), snap = num(m, "snap", 50);
  magnifier->on_began = [] { rooms::play("hand_lens_pickup"); };
  // reached has to return a bool, so it checks for itself that the room still lives and answers
  // false once it is gone.
  std::weak_ptr<Node> self = weak_from_this();
  magnifier->reached = [this, self, snap] {
    if (self.expired()) return false;
    double tx = 0, ty = 0;
    target(tx, ty);
    // The distance must be strictly below the snap range. With 50, an offset of 30, 40 is exactly
    // 50 and does not snap, while 30, 39 is about 49.2 and does.
    return dist(magnifier->x, magnifier->y, tx, ty) < snap;
  };
  // The target is worked out again at the snap, and the overlay opens from that same point once
  // the glide has ended.
  magnifier->on_snap = guard([this, glide] {
    double tx = 0, ty = 0;
    target(tx, ty);
    glide_tool(magnifier, tx, ty, magnifier->rotation, 1, glide, guard([this, tx, ty] { open_overlay(tx, ty); }));
  });
  // Let go short of the pet, the lens returns to its recorded home, and the pet's eyes are freed
  // from their target.
  magnifier->on_let_go = guard([this, glide] {
    glide_tool(magnifier, magnifier->home_x(), magnifier->home_y(), magnifier->rotation, 1, glide);
    if (auto p = pet()) p->set_eyes_target(nullptr);
    rooms::play("hand_lens_drop");
  });
  // The listener is stored in the tool itself, so a strong pointer here would make a cycle and the
  // tool would never be freed. Once the tool is gone the touch is simply answered as handled.
  std::weak_ptr<RoomTool> w = magnifier;
  magnifier->add_touch_listener([w](const engine::TouchEvent& e) {
    auto t = w.lock();
    return !t || t->destroyed() || t->touch(e);
  });
  // The pet wears plaster 1 until the treatment is done; after_care() then attaches the one
  // chosen.
  if (auto p = pet()) p->attach_skin(utils::text_field(data(), "plaster_skin", "doctor_w_plaster_") + "1");
}

void WoundRoom::hand_over() {
  if (magnifier) magnifier->is_visible = false;
}

int WoundRoom::plaster_color() const {
  const Json* v = nullptr;
  if (scene)
    if (auto it = scene->vars.find("plaster_color"); it != scene->vars.end()) v = &*it;
  const int most = int(num(data(), "plaster_count", 10));
  // The value must be a whole number from 1 to the plaster count, 10 by default. A 7 stays 7; 0,
  // 11, a text, a 3.0 and a missing entry all give 1, so the skin name built from it stays within
  // the set.
  if (!v || !v->is_number_integer()) return 1;
  const int n = v->get<int>();
  return n >= 1 && n <= most ? n : 1;
}

void WoundRoom::after_care() {
  cure();
  const std::string skin = utils::text_field(data(), "plaster_skin", "doctor_w_plaster_") + std::to_string(plaster_color());
  if (auto p = pet()) {
    p->clean_dirt(true);
    // The skin goes on before the setup pose is taken, so the pose is applied with the new plaster
    // in place.
    p->attach_skin(skin);
    if (p->char_skeleton) p->char_skeleton->set_to_setup_pose();
    p->set_eyes_target(nullptr);
  }
  // The skin is also kept in the globals, as this room's pet does not outlive the room. For colour
  // 3 it is "doctor_w_plaster_3".
  globals().cured_skin = skin;
  play_end_clip(num(sec(treatment_data(), "rooms_finish"), "dialog_after_ms", 250));
}

// ---------------------------------------------------------------- the virus room

VirusRoom::VirusRoom() : HospitalRoom("virus", "virus_room") {}

void VirusRoom::build() {
  // The pet comes in with the virus, on every visit.
  Json infection = sec(data(), "infection");
  // This stands in when the data names no infection: a bad potion whose one effect is the virus.
  // infection is a copy, so neither this nor the event id below changes the loaded data.
  if (infection.empty()) infection = Json{{"action", "eat_potion_bad"}, {"effects", Json::array({{{"name", "virus"}}})}};
  infection["event_id"] = "main_character";
  // Posted before the shared build, so the virus is already in the stats when the pet is made.
  rt().bus().post("stats_update", infection);
  HospitalRoom::build();
}

void VirusRoom::target(double& x, double& y) const {
  const Json& t = sec(data(), "thermometer");
  auto p = pet();
  // With the fallback values a pet at 240, 305 has its target at 230, 210.
  x = (p ? p->x : 0) + list_at(t, "target", 0, -10);
  y = (p ? p->y : 0) + list_at(t, "target", 1, -95);
}

void VirusRoom::tip(double& x, double& y) const {
  const Json& t = sec(data(), "thermometer");
  // The snap is measured from the tip, not from the tool's own point. Resting at 140, 261, the
  // thermometer has its tip at 168, 233.
  x = (thermometer ? thermometer->x : 0) + list_at(t, "tip", 0, 28);
  y = (thermometer ? thermometer->y : 0) + list_at(t, "tip", 1, -28);
}

void VirusRoom::build_after_interface() {
  // The table and the thermometer share the front layer, so the table goes in first to lie
  // underneath.
  add_table();
  const Json& t = sec(data(), "thermometer");
  thermometer = std::make_shared<RoomTool>();
  thermometer->name = "thermometer";
  thermometer->x = num(t, "x", 140);
  thermometer->y = num(t, "y", 261);
  const double rest = num(t, "rotation", -90);
  thermometer->rotation = rest;
  // The row's place is already on the tool, and the image sits inside it. Left in the copy, the
  // 140 would count twice and the image would be drawn at 280.
  Json look = t;
  look["x"] = 0;
  look["y"] = 0;
  thermometer->insert(image(look, "thermometer_image"));
  layers["front"]->insert(thermometer);
  items["thermometer"] = thermometer;
  const double glide = num(t, "glide_ms", 250), snap = num(t, "snap", 40);
  // RoomTool::touch() cancels the running tween before it calls this, so the turn started here
  // survives. It changes the rotation alone and leaves x and y to the finger.
  thermometer->on_began = guard([this, t] {
    lib_object::set_tween_slot(*thermometer, "transition",
                               move(thermometer, {{"rotation", num(t, "held_rotation", -60)}}, num(t, "turn_ms", 250)));
    rooms::play("thermometer_pickup");
  });
  std::weak_ptr<Node> self = weak_from_this();
  thermometer->reached = [this, self, snap] {
    if (self.expired()) return false;
    double tx = 0, ty = 0, px = 0, py = 0;
    target(tx, ty);
    tip(px, py);
    return dist(px, py, tx, ty) < snap;
  };
  thermometer->on_snap = guard([this, t, glide] {
    auto p = pet();
    const double x = (p ? p->x : 0) + list_at(t, "snapped_at", 0, 5), y = (p ? p->y : 0) + list_at(t, "snapped_at", 1, -60);
    // With the fallback times the glide takes 250 ms, the clip has 1100 ms to itself and the cover
    // takes 500, so the cover is complete about 1850 ms after the snap.
    glide_tool(thermometer, x, y, num(t, "snapped_rotation", -80), num(t, "snapped_scale", 0.5), glide, guard([this, t] {
                 rooms::play("thermometer_insert");
                 pet_clip("sick_thermometer", 1);
                 thermometer->is_visible = false;
                 // The timer sits in the room's timers under a name and removes its own entry
                 // first, so no finished timer is left there when the cover starts.
                 timers.set("end_overlay", lib_object::timers().after(num(t, "cover_after_ms", 1100), guard([this, t](const engine::TimerEvent&) {
                                                                      timers.erase("end_overlay");
                                                                      if (!pair.opening_sound.empty()) rooms::play(pair.opening_sound);
                                                                      cover_and_enter(0, 0, num(t, "cover_ms", 500));
                                                                    })));
               }));
  });
  // The way home also turns the thermometer back to its resting angle, undoing the turn made when
  // it was picked up.
  thermometer->on_let_go = guard([this, rest, glide] {
    glide_tool(thermometer, thermometer->home_x(), thermometer->home_y(), rest, 1, glide);
    if (auto p = pet()) p->set_eyes_target(nullptr);
    rooms::play("thermometer_drop");
  });
  std::weak_ptr<RoomTool> w = thermometer;
  thermometer->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = w.lock();
    return !s || s->destroyed() || s->touch(e);
  });
}

void VirusRoom::hand_over() {
  if (auto it = items.find("glass_table"); it != items.end()) it->second->is_visible = false;
  if (thermometer) {
    // A glide still running would go on moving the thermometer after it has been put back, so it
    // is cancelled before the place and the angle are set.
    thermometer->cancel_transition();
    thermometer->x = thermometer->home_x();
    thermometer->y = thermometer->home_y();
    thermometer->rotation = num(sec(data(), "thermometer"), "rotation", -90);
  }
}

void VirusRoom::after_care() {
  if (auto p = pet()) p->clean_dirt(true);
  // The cure comes before the end clip, so by the time the closing dialog is due the disease is
  // already gone.
  cure();
  play_end_clip(num(sec(treatment_data(), "rooms_finish"), "dialog_after_ms", 250));
}

// ---------------------------------------------------------------- registration

void register_treatment_rooms(engine::scene::SceneManager& composer) {
  // The lambda runs at once, so it may hold the composer by reference. The function it registers
  // lives on with the scene and keeps its own copy of make, which builds a new room each time the
  // scene is created.
  auto room = [&composer](const std::string& key, std::function<TreatmentRoomPtr()> make) {
    const PairParams& pair = pair_params(key);
    // A room scene that is already known is left alone, so calling this again changes nothing.
    if (!composer.has_scene(pair.room_scene))
      composer.register_scene(pair.room_scene, [&pair, make] { return std::make_shared<TreatmentRoomScene>(pair, make); });
  };
  room("wound", [] { return std::make_shared<WoundRoom>(); });
  room("virus", [] { return std::make_shared<VirusRoom>(); });
  room("stomach", [] { return std::make_shared<StomachRoom>(); });
  // The wound and the virus get their overlay here as well; the stomach is registered as a room
  // alone.
  register_hospital_overlay(composer, "wound", [] { return std::make_unique<WoundGame>(); });
  register_hospital_overlay(composer, "virus", [] { return std::make_unique<VirusGame>(); });
}

}  // namespace game::hospital
