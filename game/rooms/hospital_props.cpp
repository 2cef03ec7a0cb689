/*
 * Builds four pieces of room furniture from images: a door that swaps between an opened and a
 * closed look, a glass entrance whose leaves slide, a tank that drains while it is held, and a row
 * of cabinets. The first three are props made in two steps, a constructor and then create(), which
 * adds layers and calls set(). set() throws away the old images, builds those of one definition
 * row and can be called again to change the look. Touches then drive open() or pour(). The
 * cabinets are a plain object laid out by arithmetic, with no behaviour.
 */
#include "game/rooms/hospital_props.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {

namespace {


// Builds the image of a row field into a group under the item key; nothing without the field.
void add_row_image(lib_object::LibObject& o, const Json& row, const char* field, const std::string& key,
                   engine::display::Group* parent) {
  // Rows may leave parts out, so a missing field is no error. Code that uses the items later has
  // to look them up and accept that they are not there.
  if (!row.is_object() || !row.contains(field) || !row[field].is_object()) return;
  if (auto made = lib_object::add_image(row[field], parent).object) {
    // The key serves as both the object's name and its place in items, where set() finds it again
    // to destroy it.
    made->name = key;
    o.items[key] = made;
  }
}

// The optional {image, y} mask of a row onto a group.
void apply_row_mask(const Json& row, const char* field, engine::display::Group& group) {
  // A row without a mask, or with one whose image is not a text, leaves the group as it is.
  const Json mask = row.is_object() ? row.value(field, Json()) : Json();
  if (!mask.is_object() || !mask.contains("image") || !mask["image"].is_string()) return;
  set_row_mask(group, mask["image"].get<std::string>(), 0, utils::number_field(mask, "y", 0));
}

}  // namespace

// ---- treatment door ----

HospitalDoor::HospitalDoor(Json p, engine::display::Group* group, Callback cb)
    : Prop(std::move(p), group, {}), callback(std::move(cb)) {
  if (def_name.empty()) def_name = "ordination_doors";
}

// Layers come first because the groups are added into them by name. Construction alone gives a
// door without any of these parts.
void HospitalDoor::create() {
  for (const char* l : {"back", "interior", "front"}) add_layer(l)->name = l;
  add_group("opened_back", "back");
  add_group("closed_back", "back");
  // The character group lies between the opened look and the closed one in the order they are
  // added.
  for (const char* g : {"interior_bg", "opened", "character", "closed"}) add_group(g, "interior");
  for (auto& [name, grp] : groups) grp->name = name;
  resolve_def();
  place_and_insert();
  set(id);
  // Listening on the layer and not on an image means that set() can replace every image without
  // connecting the touches again.
  send_touches_to(*this, *layers["interior"]);
}

void HospitalDoor::set(std::optional<int> wanted) {
  // Touches are refused until the new look is complete, so open() cannot be called from touch() on
  // a half-built door.
  enabled = false;
  // This list has to name each key that is added below. A key left out would keep the old image
  // whenever the new row lacks that part.
  for (const char* key : {"interior", "opened", "closed", "frame", "closed_r", "opened_r", "shadow_l", "shadow_r",
                          "sign_opened", "sign_closed"})
    destroy_item(key);
  layers["interior"]->set_mask("");
  const int shown = wanted.value_or(id);
  const Json& row = row_for(shown);
  // The field names and the item keys differ here: reflection_o becomes opened_r and reflection_c
  // becomes closed_r. Each goes into the back group that open() shows with the matching leaf.
  add_row_image(*this, row, "reflection_o", "opened_r", groups["opened_back"].get());
  add_row_image(*this, row, "reflection_c", "closed_r", groups["closed_back"].get());
  add_row_image(*this, row, "interior", "interior", groups["interior_bg"].get());
  add_row_image(*this, row, "shadow_l", "shadow_l", layers["front"].get());
  add_row_image(*this, row, "shadow_r", "shadow_r", layers["front"].get());
  add_row_image(*this, row, "frame", "frame", layers["front"].get());
  add_row_image(*this, row, "opened", "opened", groups["opened"].get());
  add_row_image(*this, row, "closed", "closed", groups["closed"].get());
  // The sign changes with the door: one look on each leaf.
  if (params.contains("sign_id") && params["sign_id"].is_number_integer()) {
    // A definition given in the params is handed to the sign lookup, otherwise an empty value goes
    // in its place.
    const Json& set_def = params.contains("def") && params["def"].is_object() ? params["def"] : Json();
    const Json& sign = variant_row(def_list("ordination_signs", set_def), params["sign_id"].get<int>());
    if (sign.is_object()) {
      // The two sign images join the groups of the leaves, so open() switches them along with the
      // door and needs no code for signs.
      add_row_image(*this, sign, "opened", "sign_opened", groups["opened"].get());
      add_row_image(*this, sign, "closed", "sign_closed", groups["closed"].get());
    } else {
      // An unknown sign is only logged, and the door is still finished and works without one.
      log("ERROR - hospital door: no sign " + params["sign_id"].dump());
    }
  }
  apply_row_mask(row, "mask", *layers["interior"]);
  // A new look starts closed, without a sound. This also sets the visibility of the groups that
  // have just been filled.
  open(false, std::nullopt, true);
  id = shown;
  enabled = true;
}

void HospitalDoor::close(std::optional<double> ms) {
  // open(false) calls close() without a time, and this callback calls open(false). So
  // schedule_auto_close must not run the callback at once when no time is given, or the two would
  // call each other without end.
  schedule_auto_close(*this, ms, [this] { open(false); });
}

void HospitalDoor::open(bool on, std::optional<double> auto_close_ms, bool silent) {
  // The automatic closing comes later and may find the prop already destroyed, in which case its
  // layers and groups are not touched.
  if (destroyed()) return;
  if (on) close(auto_close_ms);
  else close();
  // Whole groups are switched, not single images, so a row that lacks a part needs no special
  // case.
  groups["opened"]->is_visible = groups["opened_back"]->is_visible = on;
  groups["closed"]->is_visible = groups["closed_back"]->is_visible = !on;
  opened = on;
  if (!silent) rooms::play(on ? "door_open" : "door_close");
}

bool HospitalDoor::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    // Each new touch turns the door round. The 5000 ms count only when it opens, as open() passes
    // no time on when closing.
    open(!opened, 5000);
    // Called after open(), so the callback already sees the new value of opened.
    if (callback) callback(*this, e);
  }
  // Later phases of the touch are taken as well, though they do nothing.
  return true;
}

HospitalDoorPtr new_hospital_door(Json params, engine::display::Group* group, HospitalDoor::Callback callback) {
  auto d = std::make_shared<HospitalDoor>(std::move(params), group, std::move(callback));
  d->create();
  return d;
}

// ---- glass entrance ----

HospitalEntrance::HospitalEntrance(Json p, engine::display::Group* group, Callback cb)
    : Prop(std::move(p), group, {}), callback(std::move(cb)) {
  if (def_name.empty()) def_name = "entrance";
}

void HospitalEntrance::create() {
  for (const char* l : {"floor", "back", "front"}) add_layer(l)->name = l;
  // The clouds have a group of their own between sky and scenery, so a cloud added later still
  // lands between the two.
  for (const char* g : {"outside_sky", "outside_clouds", "outside_scenery", "doors"}) add_group(g, "back");
  add_group("reflections", "floor");
  for (auto& [name, grp] : groups) grp->name = name;
  resolve_def();
  place_and_insert();
  set(id);
  send_touches_to(*this, *layers["back"]);
}

void HospitalEntrance::set(std::optional<int> wanted) {
  enabled = false;
  // Clouds are not in this list, so those on their way drift on when the look of the entrance
  // changes.
  for (const char* key : {"outside_day", "outside_night", "outside_scenery", "frame", "shadow_l", "shadow_r", "door_l",
                          "door_r", "reflection_f", "reflection_l", "reflection_r"})
    destroy_item(key);
  layers["back"]->set_mask("");
  groups["reflections"]->set_mask("");
  const int shown = wanted.value_or(id);
  const Json& row = row_for(shown);
  add_row_image(*this, row, "outside_day", "outside_day", groups["outside_sky"].get());
  add_row_image(*this, row, "outside_night", "outside_night", groups["outside_sky"].get());
  add_row_image(*this, row, "outside_scenery", "outside_scenery", groups["outside_scenery"].get());
  add_row_image(*this, row, "door_l", "door_l", groups["doors"].get());
  add_row_image(*this, row, "door_r", "door_r", groups["doors"].get());
  add_row_image(*this, row, "reflection_l", "reflection_l", groups["reflections"].get());
  add_row_image(*this, row, "reflection_r", "reflection_r", groups["reflections"].get());
  add_row_image(*this, row, "shadow_l", "shadow_l", layers["front"].get());
  add_row_image(*this, row, "shadow_r", "shadow_r", layers["front"].get());
  add_row_image(*this, row, "reflection_f", "reflection_f", layers["floor"].get());
  add_row_image(*this, row, "frame", "frame", layers["front"].get());
  // How far each leaf slides, 60 unless the row says otherwise. It belongs to the row, so each
  // call of set() reads it again.
  door_offset_ = utils::number_field(row, "door_offset", 60);
  apply_row_mask(row, "mask", *layers["back"]);
  apply_row_mask(row, "mask_reflection", *groups["reflections"]);
  // Placed closed at once, with no slide and no sound.
  open(false, std::nullopt, true);
  id = shown;
  enabled = true;
  // The day and night images are new and both in place, so one of them has to be hidden again.
  // This also brings is_night up to date.
  set_daytime();
}

void HospitalEntrance::close(std::optional<double> ms) {
  schedule_auto_close(*this, ms, [this] { open(false); });
}

void HospitalEntrance::open(bool on, std::optional<double> auto_close_ms, bool instant) {
  if (destroyed()) return;
  if (on) close(auto_close_ms);
  else close();
  const char* parts[] = {"door_l", "door_r", "reflection_l", "reflection_r"};
  // Slides under way are stopped first. A door turned round halfway then moves on from where it
  // stands, and no two slides pull at the same part.
  for (const char* p : parts) cancel_transition(p);
  const double d = on ? door_offset_ : 0;
  for (const char* p : parts) {
    auto it = items.find(p);
    if (it == items.end()) continue;
    // The last letter of the name gives the side. With an offset of 60, door_l and reflection_l go
    // to -60, door_r and reflection_r to 60, and closing brings all four back to 0.
    const double to = p[std::string(p).size() - 1] == 'l' ? -d : d;
    if (instant) it->second->x = to;
    else transitions.set(p, lib_object::tweens().to(it->second, {{"x", to}}, engine::tween::Params(250, "outSine")));
  }
  if (!instant) rooms::play(on ? "clinic_servo_open" : "clinic_servo_close");
  // Changes at the start of the slide and not at its end, so a touch during those 250 ms already
  // turns the door back.
  opened = on;
}

void HospitalEntrance::set_daytime(std::optional<bool> day) {
  if (!day) {
    // Without an argument the stored game data decides. Only the number 1 means night; a missing
    // value or one of another type counts as day.
    const Json* night = lib_stats::get_game_data("night");
    day = !(night && night->is_number() && night->get<double>() == 1);
  }
  if (auto it = items.find("outside_day"); it != items.end()) it->second->is_visible = *day;
  if (auto it = items.find("outside_night"); it != items.end()) it->second->is_visible = !*day;
  // Read when a cloud is made. Clouds already in the sky keep the colour they were given.
  is_night = !*day;
}

void HospitalEntrance::clouds(std::optional<double> start_x) {
  // Zero means not chosen yet. The direction is drawn once and kept, so all clouds of one entrance
  // drift the same way.
  if (clouds_direction == 0) clouds_direction = rnd(1, 100) <= 50 ? 1 : -1;
  const Json& all = inventory_items();
  const Json list = all.contains("clouds") ? all["clouds"] : Json();
  if (!list.is_object()) return;
  const char* height = rnd(1, 2) == 1 ? "low" : "high";
  const Json& specs = list.value(height, Json());
  // The next cloud is started by the end of the last one, so returning without a cloud also ends
  // that chain. Both heights therefore need at least one image.
  if (!specs.is_array() || specs.empty()) return;
  const Json& spec = specs[static_cast<std::size_t>(rnd(1, static_cast<long long>(specs.size())) - 1)];
  ++clouds_cnt;
  // The running number keeps keys apart, as more than one cloud can be in the sky and each key
  // names both the item and its movement.
  const std::string key = "cloud_" + std::to_string(clouds_cnt);
  auto cloud = lib_object::add_image(spec, groups["outside_clouds"].get()).object;
  if (!cloud) return;
  cloud->name = key;
  items[key] = cloud;
  if (is_night) {
    cloud->tint = {233.f / 255.f, 189.f / 255.f, 1.f, 1.f};
    cloud->alpha = 0.8;
  }
  const double half = cloud->width() * std::abs(cloud->x_scale) / 2;
  // The point where the whole cloud is past 90, with the sign of the direction. A cloud 60 wide at
  // scale 1 going right has half = 30 and e = 120, and without a given start it begins at -120.
  const double e = (90 + half) * clouds_direction;
  const double start = start_x.value_or(-e);
  cloud->x = start;
  // Low clouds all pass at -20, high ones at one of five heights from -70 to -110.
  cloud->y = std::string(height) == "low" ? -20 : -10.0 * rnd(7, 11);
  // A full crossing takes 41 to 45 seconds, cut down to the share of the way that is left.
  // Starting at 0 with e = 120 leaves 120 of 240, so the time is halved and the speed stays the
  // same.
  const double time = (40000 + 1000.0 * rnd(1, 5)) * std::abs(e - start) / std::abs(2 * e);
  engine::tween::Params p(time);
  // The finished movement is forgotten, its cloud destroyed and a new one sent from the edge. Each
  // chain thus replaces its own cloud and their number does not grow.
  p.on_complete = guard([this, key] {
    transitions.erase(key);
    destroy_item(key);
    clouds();
  });
  transitions.set(key, lib_object::tweens().to(cloud, {{"x", e}}, p));
}

bool HospitalEntrance::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    open(!opened, 2000);
    if (callback) callback(*this);
  }
  return true;
}

HospitalEntrancePtr new_hospital_entrance(Json params, engine::display::Group* group, HospitalEntrance::Callback callback) {
  auto en = std::make_shared<HospitalEntrance>(std::move(params), group, std::move(callback));
  en->create();
  // One cloud starts in the middle of the view, one at its edge.
  en->clouds(0);
  en->clouds();
  return en;
}

// ---- water tank ----

WaterTank::WaterTank(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  if (def_name.empty()) def_name = "water_tank";
}

// No touches are connected here. They go to the stand, an image that set() replaces, so set()
// connects them itself.
void WaterTank::create() {
  for (const char* l : {"back", "fill", "front", "stand"}) add_layer(l)->name = l;
  resolve_def();
  set(id);
  place_and_insert();
}

void WaterTank::set(std::optional<int> wanted) {
  enabled = false;
  // The listener has to come off the old stand before that image is destroyed. A value of 0 means
  // that none is connected.
  if (touch_listener_) {
    if (auto it = items.find("stand"); it != items.end()) it->second->remove_touch_listener(touch_listener_);
    touch_listener_ = 0;
  }
  for (const char* key : {"stand", "back", "front", "fill"}) destroy_item(key);
  layers["fill"]->set_mask("");
  if (wanted) id = *wanted;
  const Json& row = row_for(id);
  add_row_image(*this, row, "stand", "stand", layers["stand"].get());
  add_row_image(*this, row, "back", "back", layers["back"].get());
  add_row_image(*this, row, "front", "front", layers["front"].get());
  add_row_image(*this, row, "fill", "fill", layers["fill"].get());
  apply_row_mask(row, "mask", *layers["fill"]);
  if (auto it = items.find("stand"); it != items.end()) touch_listener_ = send_touches_to(*this, *it->second);
  enabled = true;
  // The height scale of the fill is the water level itself, so a new tank starts between 75 and
  // 100 percent full.
  if (auto it = items.find("fill"); it != items.end()) it->second->y_scale = rnd(75, 100) / 100.0;
}

double WaterTank::level() const {
  auto it = items.find("fill");
  // A tank without a fill image counts as empty.
  return it == items.end() ? 0 : it->second->y_scale;
}

void WaterTank::enable(bool on) { enabled = on; }

void WaterTank::stop_bubbles() {
  lib_particles::Options o;
  o.stop = true;
  lib_particles::water_tank_bubbles(o);
}

void WaterTank::remove_bubble_check() {
  // May be called when no check is running, since the number is set to 0 each time the listener is
  // removed.
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
}

void WaterTank::pour(bool on) {
  // Both the draining and the delayed removal are stopped first. A new touch within the second
  // after the last one would otherwise lose its bubble check halfway through.
  cancel_transition("pour");
  cancel_timer("remove_listener");
  auto fill = items.count("fill") ? items["fill"] : nullptr;
  if (on) {
    const double lvl = level();
    if (!fill || lvl <= 0.01) return;  // an emptied tank stays empty
    // The time follows the level, so the water sinks at the same speed from any height: a full
    // tank takes 10 seconds, one at 0.75 takes 7.5.
    engine::tween::Params p(lvl * 10000);
    p.on_complete = guard([this] {
      transitions.erase("pour");
      stop_bubbles();
    });
    // Ends at 0.001 and not at 0. That is below the limit of 0.01 above, so the next touch finds
    // the tank empty and does nothing.
    transitions.set("pour", lib_object::tweens().to(fill, {{"yScale", 0.001}}, p));
    lib_particles::Options o;
    o.group = layers["fill"];
    o.x = 0;
    o.y = -50;
    o.stop = o.play = true;
    lib_particles::water_tank_bubbles(o);
    // Checked after the frame's particle pass and before drawing, so a bubble born above the
    // surface is never drawn.
    if (!frame_listener_)
      frame_listener_ = rt().on_stage(engine::Stage::skeletons, guard([this](const engine::FrameInfo&) { check_bubbles(); }));
    return;
  }
  stop_bubbles();
  // Bubbles still rising are cut at the surface for one more second.
  timers.set("remove_listener", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                                                              timers.erase("remove_listener");
                                                              remove_bubble_check();
                                                            })));
}

// Ends bubbles that have risen above the water. The top edge of the fill is turned into the
// layer's own coordinates, the same layer the bubbles are given as their group.
void WaterTank::check_bubbles() {
  auto it = items.find("fill");
  if (it == items.end()) return;
  const auto b = it->second->content_bounds();
  double lx = 0, surface = 0;
  layers["fill"]->content_to_local(b.x_min, b.y_min, lx, surface);
  auto& kit = lib_particles::particles();
  for (const auto& p : kit.live_particles("E_WATER_TANK_BUBBLES"))
    if (p.y - 0.4 * p.height < surface) kit.end_particle(p.id);
}

bool WaterTank::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled) return false;
  auto stand = items.count("stand") ? items["stand"] : nullptr;
  if (e.phase == TouchPhase::began) {
    // With the focus on the stand, the end of this touch comes back to it even when the finger has
    // left the image, so the pouring can be stopped.
    if (stand) stand->set_focus(e.id);
    focused_ = true;
    pour(true);
  } else if (focused_ && (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled)) {
    if (stand) stand->release_focus(e.id);
    focused_ = false;
    pour(false);
  }
  return true;
}

void WaterTank::destroy() {
  if (destroyed()) return;
  // The timer and the frame check both work on this tank, so they are stopped before the base
  // class takes it apart. The guard above makes a second call do nothing.
  cancel_timer("remove_listener");
  remove_bubble_check();
  lib_particles::Options o;
  o.destroy = true;
  lib_particles::water_tank_bubbles(o);
  Prop::destroy();
}

WaterTankPtr new_water_tank(Json params, engine::display::Group* group) {
  auto t = std::make_shared<WaterTank>(std::move(params), group);
  t->create();
  return t;
}

// ---- cabinets ----

lib_object::ObjectPtr new_hospital_closets(int color, const std::vector<int>& types, double x, double y,
                                           engine::display::Group* parent) {
  // Lays out one upper and one lower cabinet for each entry of types. In the upper row 1 gives a
  // closed door with a handle and 2 gives shelves, while the lower row has doors throughout. The
  // object is returned with all its images listed under their keys.
  auto o = lib_object::new_object();
  o->x = x;
  o->y = y;
  if (parent) parent->insert(o);
  const std::string dir = "images/interiors/hospital_rooms/";
  auto image = [&](const std::string& key, const std::string& file, double w, double h, double ix, double iy,
                   engine::display::Group* into, bool mirrored = false) {
    auto made = lib_object::add_image(Json{{"image", dir + file}, {"width", w}, {"height", h}, {"x", ix}, {"y", iy}}, into).object;
    // An image that could not be made is not listed, and the rest of the furniture is still built.
    if (!made) return made;
    made->name = key;
    // The art for the edges is drawn for the right side, and the left side uses the same file
    // turned over.
    if (mirrored) made->x_scale = -1;
    o->items[key] = made;
    return made;
  };
  const std::string cover = "closet_cover" + std::to_string(color) + ".png";
  const int n = static_cast<int>(types.size());
  auto top = o->add_group("top");
  top->name = "top";
  top->y = -190;
  auto bottom = o->add_group("bottom");
  bottom->name = "bottom";
  bottom->y = -45;

  for (int i = 1; i <= n; ++i) {
    // Upper cabinets share a frame in pairs: i = 1 and 2 give k = 1, i = 3 and 4 give k = 2.
    const int k = (i - 1) / 2 + 1;
    const std::string ks = std::to_string(k), is = std::to_string(i);
    // Two doors of 78 make a frame 156 wide, and a last one without a partner gets 78. With three
    // cabinets the first frame is 156 wide and the second, begun at i = 3, is 78.
    const double w = std::min(156, (n - i + 1) * 78);
    const std::string pair_name = "closet_" + ks;
    if (!o->groups.count(pair_name) && types[i - 1] > 0) {
      // A pair takes up 156 plus two edges of 8, so frames stand 172 apart and touch without a
      // gap.
      const double pair_x = (k - 1) * 172.0;
      auto shadow = image("top_shadow_" + ks, "closet_shadow.png", w + 16, 15, pair_x + w / 2 + 8, 42, top.get());
      if (shadow) top->to_back(shadow.get());
      auto pair = lib_object::new_object();
      pair->name = pair_name;
      pair->x = pair_x;
      top->insert(pair);
      o->groups[pair_name] = pair;
      image("top_middle_" + ks, "closet_bg_middle.png", w, 90, w / 2 + 8, 0, pair.get());
      image("top_left_edge_" + ks, "closet_bg_edge.png", 8, 90, 4, 0, pair.get(), true);
      image("top_right_edge_" + ks, "closet_bg_edge.png", 8, 90, w + 12, 0, pair.get());
    }
    // The row's shadow stops half a unit short at both ends.
    if (auto sh = o->items.find("top_shadow_" + ks); sh != o->items.end()) {
      auto& img = *sh->second;
      // Taking 1 off the width and moving the middle by 0.5 shortens one end and leaves the other
      // where it was. The first cabinet trims the left end of the row, the last one its right end.
      if (i == 1) {
        img.set_width(img.width() - 1);
        img.x += 0.5;
      }
      if (i == n) {
        img.set_width(img.width() - 1);
        img.x -= 0.5;
      }
    }
    auto pair_it = o->groups.find(pair_name);
    // No frame means that no cabinet of this pair has asked for one so far, so this place on the
    // wall stays bare.
    if (pair_it == o->groups.end()) continue;
    // The middle of the door inside its frame: 47 for the first of a pair and 125 for the second.
    // The handles sit 30 toward the other door, at 77 and 95, so they meet in the middle.
    const double c = ((i - 1) % 2 + 0.5) * 78 + 8;
    if (types[i - 1] == 1) {
      image("top_closet_cover_" + is, cover, 78, 74, c, 0, pair_it->second.get());
      image("top_closet_handle_" + is, "closet_handle_upper.png", 10, 10, i % 2 == 1 ? c + 30 : c - 30, 30,
            pair_it->second.get());
    } else if (types[i - 1] == 2) {
      image("top_closet_shelfs_" + is, "closet_shelfs.png", 78, 74, c, 0, pair_it->second.get());
    }
  }

  // The lower row is as wide as all upper frames together. Three cabinets give 234 + 2 * 16 = 266,
  // which is also where the second upper frame ends: 172 + 78 + 16.
  const double W = n * 78.0 + std::ceil(n / 2.0) * 16;
  image("bottom_shadow", "closet_shadow.png", W - 2, 15, (W - 2) / 2 + 1, 42, bottom.get());
  image("bottom_middle", "closet_bg_middle.png", W - 16, 90, W / 2, 0, bottom.get());
  image("bottom_left_edge", "closet_bg_edge.png", 8, 90, 4, 0, bottom.get(), true);
  image("bottom_right_edge", "closet_bg_edge.png", 8, 90, W - 4, 0, bottom.get());
  image("bottom_top_middle", "closet_top_middle.png", W - 16, 15, W / 2, -52.5, bottom.get());
  image("bottom_top_left_edge", "closet_top_edge.png", 8, 15, 4, -52.5, bottom.get(), true);
  image("bottom_top_right_edge", "closet_top_edge.png", 8, 15, W - 4, -52.5, bottom.get());
  for (int i = 1; i <= n; ++i) {
    // The lower row is one single frame, so its doors are spread evenly between margins of 6. With
    // three cabinets the first stands at about 48.3 and the last at about 217.7, equally far from
    // both ends.
    const double cx = (W - 12) / n * (i - 0.5) + 6;
    const std::string is = std::to_string(i);
    image("bottom_closet_cover_" + is, cover, 78, 74, cx, 0, bottom.get());
    image("bottom_closet_handle_" + is, "closet_handle_lower.png", 30, 21, cx, -15, bottom.get());
  }
  return o;
}

}  // namespace game::home_lib_inventory
