/*
 * Turns two JSON documents, one for the ride and one for the road, into a single Tables record. A
 * Reader wraps each document and looks values up by path; both readers write to the same error
 * string, so the first fault met is the one kept, while reading goes on with zeros and empty
 * values. The ride is read first, then the road, and last a set of named constants is copied into
 * plain fields of t.f. tables() puts this behind a cache, and tier_for picks a difficulty row from
 * the finished tables by hill number.
 */
#include "game/minigames/moto_racer/tables.hpp"

#include <initializer_list>

#include "game/minigames/frame/scene.hpp"

namespace game::minigame_moto_racer {

namespace {

constexpr const char* kRide = "data/minigames/minigame_moto_racer.json";
constexpr const char* kRoad = "data/minigames/minigame_moto_racer_road.json";

// Reads values by JSON pointer, keeping the first fault as "file: /place: what".
struct Reader {
  // Held by reference, so the document has to outlive the reader and the pointers that at() hands
  // out.
  const Json& doc;
  std::string file;
  // Refers to the error field of the Tables being filled. Both readers share it, which is why a
  // fault in the ride's file hides later ones from the road's.
  std::string& error;

  // Later faults are dropped, and the callers count on it: a missing number comes back as 0, may
  // then break a range check too, and the message still names the real cause. A missing wheel size
  // gives "minigame_moto_racer.json: /car/wheel/size: missing".
  void fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = file + ": " + where + ": " + what;
  }
  // Returns null after recording the fault, so callers test the pointer and add a message of their
  // own just for a value that is there but has the wrong type.
  const Json* at(const std::string& where) {
    const Json::json_pointer p(where);
    // The test comes before doc.at(p) because that call throws on an absent place. A document
    // whose root is not an object is reported as missing whatever was asked for.
    if (!doc.is_object() || !doc.contains(p)) {
      fail(where, "missing");
      return nullptr;
    }
    return &doc.at(p);
  }
  // Gives 0 for a missing or non-numeric value, with the fault recorded. The 0 is a filler, so the
  // tables are meaningful only while the error is empty.
  double num(const std::string& where) {
    const Json* j = at(where);
    if (j && j->is_number()) return j->get<double>();
    if (j) fail(where, "not a number");
    return 0;
  }
  // A number, or `fallback` when the field is absent.
  double opt(const std::string& where, double fallback) {
    const Json::json_pointer p(where);
    // Absence is no fault here, but a field that is present with the wrong type is: it goes
    // through num() and yields 0, not the fallback.
    if (!doc.is_object() || !doc.contains(p)) return fallback;
    return num(where);
  }
  // An empty string counts as a fault, just like a value of another type, so a name read this way
  // without a fault has at least one character.
  std::string text(const std::string& where) {
    const Json* j = at(where);
    if (j && j->is_string() && !j->get<std::string>().empty()) return j->get<std::string>();
    if (j) fail(where, "not a name");
    return {};
  }
  // A flat list of numbers with an even count of at least `min_points` points.
  std::vector<double> points(const std::string& where, std::size_t min_points) {
    std::vector<double> out;
    const Json* j = at(where);
    if (!j) return out;
    // Two numbers make a point. With min_points 3, a list of 6 numbers passes, 4 is too short and
    // 7 fails for being odd. A list refused here comes back empty.
    if (!j->is_array() || j->size() % 2 || j->size() < 2 * min_points) {
      fail(where, "not a list of at least " + std::to_string(min_points) + " points");
      return out;
    }
    // Going through num() with the index in the path makes the fault point at the exact entry,
    // such as "/car/chassis/polygon/4". A bad entry is stored as 0, so the list keeps its length
    // and the x and y pairs stay aligned.
    for (std::size_t i = 0; i < j->size(); ++i) out.push_back(num(where + "/" + std::to_string(i)));
    return out;
  }
  // An empty list is a fault too. The 0 returned then makes the caller's loop run no rounds, so
  // nothing reads rows that do not exist.
  std::size_t count(const std::string& where) {
    const Json* j = at(where);
    if (j && j->is_array() && !j->empty()) return j->size();
    if (j) fail(where, "not a list with rows");
    return 0;
  }
  Picture picture(const std::string& where) {
    // Braces evaluate their parts from left to right, so with several fields missing the image is
    // the one reported.
    return Picture{text(where + "/image"), num(where + "/width"), num(where + "/height")};
  }
  std::vector<Picture> pictures(const std::string& where) {
    std::vector<Picture> out;
    for (std::size_t i = 0, n = count(where); i < n; ++i) out.push_back(picture(where + "/" + std::to_string(i)));
    return out;
  }
  // Scales file values of 0 to 255 down to 0 to 1: 51 becomes 0.2. A value outside the range is
  // recorded as a fault but still divided and stored.
  void colour(const std::string& where, double out[3]) {
    for (int i = 0; i < 3; ++i) {
      const double v = num(where + "/" + std::to_string(i));
      if (v < 0 || v > 255) fail(where, "a colour goes from 0 to 255");
      out[i] = v / 255;
    }
  }
};

void read_ride(Reader& r, Tables& t) {
  // Copies whatever numbers the record holds, under their own names. An entry of another type is
  // passed over without a fault; the list of names that follows catches that for the constants it
  // covers.
  if (const Json* c = r.at("/constants"); c && c->is_object())
    for (auto& [key, value] : c->items())
      if (value.is_number()) t.c[key] = value.get<double>();
  // The values were stored above already; num() is called again for its fault alone, and its
  // result is dropped.
  for (const char* key : {"star_points", "flip_points", "flip_angle", "frame_factor_60", "fuel_drain_30", "fuel_empty",
                          "low_fuel", "top_motor_speed", "airborne_motor_limit", "scooter_scale", "camera_x_fraction",
                          "clip_time_divisor", "jump_cooldown", "death_delay", "gas_loop_delay", "airborne_check_delay"})
    r.num(std::string("/constants/") + key);
  auto popup = [&](const std::string& w, Popup& p) {
    p.x = r.num(w + "/x");
    p.y = r.num(w + "/y");
    p.size = r.num(w + "/size");
    p.fade = r.num(w + "/fade");
    p.distance = r.num(w + "/distance");
    p.text_y = r.opt(w + "/text_y", 0);
    // Falls back on p.size, so this line has to stay below the one that reads the size.
    p.text_size = r.opt(w + "/text_size", p.size);
    p.landing_y = r.opt(w + "/landing_y", 0);
  };
  popup("/constants/flip_popup", t.flip_popup);
  popup("/constants/star_popup", t.star_popup);

  t.chassis = r.points("/car/chassis/polygon", 3);
  t.chassis_density = r.num("/car/chassis/density");
  t.chassis_bounce = r.num("/car/chassis/bounce");
  t.chassis_friction = r.num("/car/chassis/friction");
  t.group_index = int(r.num("/car/chassis/group_index"));
  t.angular_damping = r.num("/car/chassis/angular_damping");
  for (int i = 0; i < 4; ++i) {
    t.ground_sensor[i] = r.num("/car/chassis/ground_sensor/" + std::to_string(i));
    t.head_sensor[i] = r.num("/car/chassis/head_sensor/" + std::to_string(i));
  }
  t.front_width = r.num("/car/body_front/width");
  t.front_height = r.num("/car/body_front/height");
  t.front_x = r.num("/car/body_front/x");
  t.base_width = r.num("/car/shock_base/width");
  t.base_height = r.num("/car/shock_base/height");
  t.base_density = r.num("/car/shock_base/density");
  t.base_bounce = r.num("/car/shock_base/bounce");
  t.base_friction = r.num("/car/shock_base/friction");
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      t.base_offsets[i][j] = r.num("/car/shock_base/offsets/" + std::to_string(i) + "/" + std::to_string(j));
      t.base_reset[i][j] = r.num("/car/shock_base/reset_offsets/" + std::to_string(i) + "/" + std::to_string(j));
    }
  t.piston_anchor_y = r.num("/car/shock_base/piston_anchor_y");
  t.piston_lower = r.num("/car/shock_base/limits/0");
  t.piston_upper = r.num("/car/shock_base/limits/1");
  t.wheel_image = r.text("/car/wheel/image");
  t.wheel_size = r.num("/car/wheel/size");
  t.wheel_radius = r.num("/car/wheel/radius");
  t.wheel_density = r.num("/car/wheel/density");
  t.wheel_bounce = r.num("/car/wheel/bounce");
  t.wheel_friction = r.num("/car/wheel/friction");
  t.wheel_below = r.num("/car/wheel/below_base");
  t.wheel_torque = r.num("/car/wheel/max_torque");
  t.seat_x = r.num("/car/pet_seat/0");
  t.seat_y = r.num("/car/pet_seat/1");
  for (std::size_t i = 0, n = r.count("/car/lights"); i < n; ++i) {
    const std::string w = "/car/lights/" + std::to_string(i);
    Light l;
    // Assigns just the Picture part of the light; its name and position are filled by the lines
    // after it. The pedal parts, obstacles and land strips use the same cast.
    static_cast<Picture&>(l) = r.picture(w);
    l.name = r.text(w + "/name");
    l.x = r.num(w + "/x");
    l.y = r.num(w + "/y");
    t.lights.push_back(l);
  }

  t.pedal_above_bottom = r.num("/pedal_ui/above_bottom");
  t.spread_base = r.num("/pedal_ui/spread/base");
  t.spread_from = r.num("/pedal_ui/spread/from_width");
  t.spread_per_unit = r.num("/pedal_ui/spread/per_unit");
  t.zone_gap = r.num("/pedal_ui/zone_gap");
  for (std::size_t i = 0, n = r.count("/pedal_ui/parts"); i < n; ++i) {
    const std::string w = "/pedal_ui/parts/" + std::to_string(i);
    PedalPart p;
    static_cast<Picture&>(p) = r.picture(w);
    p.name = r.text(w + "/name");
    p.x = r.num(w + "/x");
    p.y = r.num(w + "/y");
    p.spread = r.opt(w + "/spread", 0);
    p.anchor_x = r.opt(w + "/anchor_x", 0.5);
    p.rotation = r.opt(w + "/rotation", 0);
    // The contains() test keeps an absent flag from being recorded as missing by at(). A value
    // that is not a boolean reads as false, without a fault.
    if (const Json* m = r.doc.contains(Json::json_pointer(w + "/mirrored")) ? r.at(w + "/mirrored") : nullptr)
      p.mirrored = m->is_boolean() && m->get<bool>();
    // A part may refer to another by name, but just to one listed earlier in the file. The current
    // part is added after the check, so it cannot name itself, and the first part cannot name any.
    // Reordering the rows can therefore bring up a fault.
    if (r.doc.contains(Json::json_pointer(w + "/from"))) {
      p.from = r.text(w + "/from");
      bool known = false;
      for (const auto& q : t.pedal_parts) known = known || q.name == p.from;
      if (!known) r.fail(w + "/from", "names no part before it");
    }
    t.pedal_parts.push_back(p);
  }
  t.lever_rest_left = r.num("/pedal_ui/levers/rest_left");
  t.lever_rest_right = r.num("/pedal_ui/levers/rest_right");
  t.lever_pressed_left = r.num("/pedal_ui/levers/pressed_left");
  t.lever_pressed_right = r.num("/pedal_ui/levers/pressed_right");
  t.monitor_rest = r.num("/pedal_ui/monitor/rest");
  t.monitor_sweep = r.num("/pedal_ui/monitor/sweep");
  // The scales set the length and the times are read at the same indexes. With 4 scales and 3
  // times, "/pedal_ui/jump_bounce/times/3" is reported missing; times beyond the last scale are
  // ignored.
  for (std::size_t i = 0, n = r.count("/pedal_ui/jump_bounce/scales"); i < n; ++i) {
    t.jump_scales.push_back(r.num("/pedal_ui/jump_bounce/scales/" + std::to_string(i)));
    t.jump_times.push_back(r.num("/pedal_ui/jump_bounce/times/" + std::to_string(i)));
  }
  for (const char* k : {"idle", "gas", "stop", "jump"}) {
    const std::string w = std::string("/clips/") + k;
    // The fraction is cut off before the check, so 0.9 becomes 0 and is refused.
    const int n = int(r.num(w + "/count"));
    if (n < 1) r.fail(w + "/count", "at least one clip");
    t.clips[k] = {r.text(w + "/prefix"), n};
  }
  t.crash_scale = r.num("/crash/scale");
  t.crash_flight = r.num("/crash/flight");
  t.crash_x_from = r.num("/crash/x_from");
  t.crash_x_to = r.num("/crash/x_to");
  t.crash_y_from = r.num("/crash/y_from");
  t.crash_y_to = r.num("/crash/y_to");
  t.crash_turn = r.num("/crash/turn");
  t.crash_end_scale = r.num("/crash/end_scale");
  // The blink picture is square: one size in the file serves as both width and height.
  t.blink = Picture{r.text("/crash/blink/image"), r.num("/crash/blink/size"), r.num("/crash/blink/size")};
  t.blink_step = r.num("/crash/blink/step");
  t.blink_turn_1 = r.num("/crash/blink/turns/0");
  t.blink_turn_2 = r.num("/crash/blink/turns/1");
  t.blink_end_scale = r.num("/crash/blink/end_scale");
  for (const char* k : {"exhaust", "crash_smoke", "hay", "hay_dust"}) {
    const std::string w = std::string("/particles/") + k;
    ParticleRow p;
    p.type = r.text(w + "/type");
    p.emitter = r.text(w + "/emitter");
    p.draw_in = r.text(w + "/draw_in");
    p.x = r.opt(w + "/x", 0);
    p.y = r.opt(w + "/y", 0);
    p.direction = r.num(w + "/direction");
    p.rate = r.num(w + "/rate");
    p.duration = r.num(w + "/duration");
    // The flag has to be present, unlike "mirrored" in the pedal parts, yet a value that is not a
    // boolean still reads as false.
    if (const Json* rep = r.at(w + "/repeating")) p.repeating = rep->is_boolean() && rep->get<bool>();
    // The settings are copied as raw JSON; this code checks that they form a record and does not
    // look at what is inside.
    if (const Json* s = r.at(w + "/settings"); s && s->is_object()) p.settings = *s;
    else r.fail(w + "/settings", "not a record");
    t.particles[k] = p;
  }
  // An entry that is not a string is kept under its key with an empty name.
  if (const Json* s = r.at("/sounds"); s && s->is_object())
    for (auto& [key, value] : s->items()) t.sounds[key] = value.is_string() ? value.get<std::string>() : "";
  // Reads the document again instead of t.sounds, so that a sound in this list gets a fault when
  // it is absent, empty or not a string. Sounds outside the list are stored unchecked.
  for (const char* k : {"idle", "acc_1", "acc_2", "gas_off", "brake", "landing", "jump", "crash", "fall", "flip", "gas_low",
                        "star", "refill", "hay", "hay_rack"})
    r.text(std::string("/sounds/") + k);
}

void read_road(Reader& r, Tables& t) {
  t.angle_step = r.num("/geometry/angle_step");
  // A step of 20 passes, as 360 / 20 gives 18 segments; 15 divides 360 evenly too but is refused,
  // because it gives 24.
  if (t.angle_step <= 0 || 360 % int(t.angle_step) || int(360 / t.angle_step) != 18) r.fail("/geometry/angle_step", "a hill has 18 steps");
  t.slab_depth = r.num("/geometry/slab_depth");
  t.fill_overlap = r.num("/geometry/fill_overlap");
  t.blend_height = r.num("/geometry/blend_height");
  t.road_height = r.num("/geometry/road_height");
  // The same word is the key in the file and in the map, so a new kind of hill needs its stretch
  // in the file and its name in this list.
  for (const char* k : {"normal", "bridge", "special", "jump"}) t.road_stretch[k] = r.num(std::string("/geometry/road_stretch/") + k);
  for (const char* k : {"floor", "bridge", "swing"})
    t.landing_thresholds[k] = r.num(std::string("/geometry/landing_thresholds/") + k);
  t.new_hill_margin = r.num("/geometry/new_hill_margin");
  t.old_hill_margin = r.num("/geometry/old_hill_margin");
  r.colour("/ground_colours/top", t.ground_top);
  r.colour("/ground_colours/bottom", t.ground_bottom);
  for (std::size_t i = 0, n = r.count("/hill_tiers"); i < n; ++i) {
    const std::string w = "/hill_tiers/" + std::to_string(i);
    Tier tier;
    // The tier fields are whole numbers: a fraction in the file is cut off, and the checks further
    // down see the cut value.
    tier.from = int(r.num(w + "/from"));
    tier.special_poss = int(r.num(w + "/special_poss"));
    tier.bridge_poss = int(r.num(w + "/bridge_poss"));
    tier.jump_poss = int(r.num(w + "/jump_poss"));
    tier.rock1_poss = int(r.num(w + "/rock1_poss"));
    tier.rock2_poss = int(r.num(w + "/rock2_poss"));
    tier.hill_height = int(r.num(w + "/hill_height"));
    tier.gass_delay = int(r.num(w + "/gass_delay"));
    if (i == 0 && tier.from != 1) r.fail(w + "/from", "the first tier starts at hill 1");
    // Equal starts are refused as well as falling ones. tier_for depends on this order, since it
    // keeps the last tier that fits.
    if (i > 0 && tier.from <= t.tiers.back().from) r.fail(w + "/from", "tiers go up by hill number");
    if (tier.hill_height < 1) r.fail(w + "/hill_height", "at least 1");
    // The tier is added even after a fault, so back() has an element to compare with when the next
    // row is read.
    t.tiers.push_back(tier);
  }
  for (std::size_t i = 0, n = r.count("/flat_hill_stretches"); i < n; ++i) {
    const double k = r.num("/flat_hill_stretches/" + std::to_string(i));
    if (k <= 0) r.fail("/flat_hill_stretches/" + std::to_string(i), "above 0");
    t.flat_stretches.push_back(k);
  }
  for (std::size_t i = 0, n = r.count("/obstacles_def"); i < n; ++i) {
    const std::string w = "/obstacles_def/" + std::to_string(i);
    Obstacle o;
    static_cast<Picture&>(o) = r.picture(w);
    o.polygon = r.points(w + "/polygon", 3);
    // Two numbers a point, so 16 numbers are 8 points. With the lower limit given to points(), an
    // obstacle's outline has 3 to 8 corners.
    if (o.polygon.size() > 16) r.fail(w + "/polygon", "at most 8 points");
    t.obstacles.push_back(o);
  }
  // The picture and the rock's physics values sit in one record: picture() takes image, width and
  // height from it, and the next lines take the rest.
  t.swing_rock = r.picture("/swing/rock");
  t.swing_rock_lift = r.num("/swing/rock/lift");
  t.swing_radius = r.num("/swing/rock/radius");
  t.swing_rock_density = r.num("/swing/rock/density");
  t.swing_rock_bounce = r.num("/swing/rock/bounce");
  t.swing_rock_friction = r.num("/swing/rock/friction");
  t.swing_log = r.picture("/swing/log");
  t.swing_log_lift = r.num("/swing/log/lift");
  t.swing_log_rotation = r.num("/swing/log/rotation");
  t.swing_log_density = r.num("/swing/log/density");
  t.swing_log_bounce = r.num("/swing/log/bounce");
  t.swing_log_friction = r.num("/swing/log/friction");
  t.swing_polygon = r.points("/swing/log/polygon", 3);
  t.rack_back = r.picture("/hay_rack/back");
  t.rack_front = r.text("/hay_rack/front_image");
  t.rack_lift = r.num("/hay_rack/lift");
  t.rack_front_lift = r.num("/hay_rack/front_lift");
  t.rack_chicken = r.picture("/hay_rack/chicken");
  t.chicken_x = r.num("/hay_rack/chicken/x");
  t.chicken_y = r.num("/hay_rack/chicken/y");
  t.rack_density = r.num("/hay_rack/density");
  t.rack_bounce = r.num("/hay_rack/bounce");
  t.rack_friction = r.num("/hay_rack/friction");
  t.rack_sound_gap = r.num("/hay_rack/sound_gap");
  t.rack_roof = r.points("/hay_rack/roof", 3);
  if (t.swing_polygon.size() > 16 || t.rack_roof.size() > 16) r.fail("/swing", "an outline has at most 8 points");

  t.star_sheet = r.text("/pickups/star_sheet");
  t.star_frames = r.num("/pickups/star_frames");
  t.star_time = r.num("/pickups/star_time");
  t.star_scale = r.num("/pickups/star_scale");
  t.star_lift = r.num("/pickups/star_lift");
  t.star_delay = r.num("/pickups/star_delay");
  t.gas = r.picture("/pickups/gas");
  t.gas_lift = r.num("/pickups/gas_lift");
  t.gas_delay = r.num("/pickups/gas_delay");
  t.bob_up = r.num("/pickups/bob_up");
  t.bob_down = r.num("/pickups/bob_down");
  t.bob_time = r.num("/pickups/bob_time");
  t.hay_pile = r.picture("/pickups/hay_pile");
  t.hay_radius = r.num("/pickups/hay_pile/radius");
  t.hay_lift_normal = r.num("/pickups/hay_pile_lift_normal");
  t.hay_lift_special = r.num("/pickups/hay_pile_lift_special");

  t.river_left = r.picture("/river/left");
  t.left_bank_x = r.num("/river/left/x");
  t.bank_y = r.num("/river/left/y");
  t.river_right = r.picture("/river/right");
  t.right_bank_x = r.num("/river/right/x");
  // The file is not asked for a width, and the 0 stands in its place; the same goes for the sky,
  // mist and band pictures below. Code using these pictures has to get the width elsewhere.
  t.river_water = Picture{r.text("/river/water/image"), 0, r.num("/river/water/height")};
  t.water_narrower = r.num("/river/water/narrower");
  t.water_x = r.num("/river/water/x");
  t.river_rocks_left = r.picture("/river/rocks_left");
  t.rocks_left_x = r.num("/river/rocks_left/x");
  t.rocks_left_y = r.num("/river/rocks_left/y");
  t.river_rocks_right = r.picture("/river/rocks_right");
  t.rocks_right_x = r.num("/river/rocks_right/x");
  t.rocks_right_y = r.num("/river/rocks_right/y");
  t.reed_x = r.num("/river/reed/x");
  t.reed_y = r.num("/river/reed/y");
  t.board = r.picture("/river/board");
  t.board_y = r.num("/river/board/y");
  t.board_density = r.num("/river/board/density");
  t.board_friction = r.num("/river/board/friction");
  t.board_bounce = r.num("/river/board/bounce");
  t.board_angular_damping = r.num("/river/board/angular_damping");
  t.board_linear_damping = r.num("/river/board/linear_damping");
  t.rock_density = r.num("/rock/density");
  t.rock_friction = r.num("/rock/friction");
  t.rock_bounce = r.num("/rock/bounce");
  t.rock_scale_from = int(r.num("/rock/scale_from"));
  t.rock_scale_to = int(r.num("/rock/scale_to"));

  t.sky = Picture{r.text("/background/sky/image"), 0, r.num("/background/sky/height")};
  t.mist = Picture{r.text("/background/mist/image"), 0, r.num("/background/mist/height")};
  t.band = Picture{r.text("/background/band/image"), 0, r.num("/background/band/height")};
  t.band_y = r.num("/background/band/y");
  t.land_y = r.num("/background/land_y");
  t.sun = Picture{r.text("/background/sun/image"), r.num("/background/sun/size"), r.num("/background/sun/size")};
  t.sun_x = r.num("/background/sun/x");
  t.sun_y = r.num("/background/sun/y");
  for (const char* k : {"land", "hill", "mountains"}) t.bg_speeds[k] = r.num(std::string("/background/speeds/") + k);
  t.far_scale = r.num("/background/far_scale");

  for (std::size_t i = 0, n = r.count("/scenery_def/land"); i < n; ++i) {
    const std::string w = "/scenery_def/land/" + std::to_string(i);
    LandStrip l;
    static_cast<Picture&>(l) = r.picture(w);
    // count() refuses an empty list, so a land strip needs at least one tree row. Each row is a
    // pair of numbers.
    for (std::size_t j = 0, m = r.count(w + "/trees"); j < m; ++j)
      l.trees.emplace_back(r.num(w + "/trees/" + std::to_string(j) + "/0"), r.num(w + "/trees/" + std::to_string(j) + "/1"));
    t.lands.push_back(l);
  }
  t.bg_hills = r.pictures("/scenery_def/hills");
  t.mountains = r.pictures("/scenery_def/mountains");
  t.trees = r.pictures("/scenery_def/trees");
  t.land_trees = r.pictures("/scenery_def/land_trees");
  t.reeds = r.pictures("/scenery_def/reeds");
  // With ranged false, the y and count fields keep the values a new BushSet starts with, and the
  // file needs no such entries; the shadow and images are read either way.
  auto bushes = [&](const std::string& w, BushSet& b, bool ranged) {
    if (ranged) {
      b.y_from = r.num(w + "/y_from");
      b.y_to = r.num(w + "/y_to");
      b.count_from = int(r.num(w + "/count_from"));
      b.count_to = int(r.num(w + "/count_to"));
      // Equal ends are allowed: a count from 2 to 2 is a fixed number.
      if (b.count_to < b.count_from || b.y_to < b.y_from) r.fail(w, "a range runs upwards");
    }
    b.shadow = r.picture(w + "/shadow");
    b.images = r.pictures(w + "/images");
  };
  bushes("/scenery_def/big_bushes", t.big_bushes, true);
  bushes("/scenery_def/small_bushes", t.small_bushes, true);
  bushes("/scenery_def/mushrooms", t.mushrooms, false);
}

}  // namespace

// Reports faults through the error field of the result and returns the tables even when it is set,
// so a caller has to look at the error before using the values.
Tables read_tables(const Json& ride, const Json& road) {
  Tables t;
  Reader a{ride, "minigame_moto_racer.json", t.error};
  read_ride(a, t);
  // The road is read even if the ride had a fault, but its own faults are then not kept.
  Reader b{road, "minigame_moto_racer_road.json", t.error};
  read_road(b, t);
  auto& f = t.f;
  // Each row ties a field of t.f to the name of its constant. A field added to t.f needs a row
  // here, or it stays at its initial value. The rows hold pointers into the local t, which is fine
  // as they are used up before it is returned.
  for (auto [field, key] : std::initializer_list<std::pair<double*, const char*>>{
           {&f.fuel_drain_30, "fuel_drain_30"}, {&f.top_motor_speed, "top_motor_speed"},
           {&f.airborne_motor_limit, "airborne_motor_limit"}, {&f.gas_step, "gas_step"}, {&f.air_impulse, "air_impulse"},
           {&f.air_gas_loss, "air_gas_loss"}, {&f.brake_ground, "brake_ground"}, {&f.brake_air, "brake_air"},
           {&f.coast_ground, "coast_ground"}, {&f.coast_air, "coast_air"}, {&f.fuel_empty, "fuel_empty"},
           {&f.low_fuel, "low_fuel"}, {&f.dead_slow_down, "dead_slow_down"}, {&f.dead_drift, "dead_drift"},
           {&f.camera_x_fraction, "camera_x_fraction"}, {&f.frame_factor_60, "frame_factor_60"},
           {&f.frame_factor_other, "frame_factor_other"}, {&f.front_wheel_share, "front_wheel_share"}})
    *field = t.k(key);
  return t;
}

// Hands out a reference to the cached tables, not a copy. The loader gets the ride from the cache
// and fetches the road itself, so read_tables sees both documents in one call.
const Tables& tables() {
  // Both files are read together, once a run; the ride's file is the one the cache is kept by.
  return minigame_scene::cached_tables<Tables>(kRide, "MINIGAME MOTO RACER", [](const Json& ride) {
    return read_tables(ride, read_data_table(kRoad, "MINIGAME MOTO RACER"));
  });
}

// Finds the last tier that starts at or before the hill. With tiers from 1, 5 and 12, hill 7 gets
// the one from 5 and hill 12 the one from 12. The result refers into t, so it is valid only as
// long as t's tiers stay unchanged.
const Tier& tier_for(const Tables& t, int index) {
  // A default tier that outlives the call, so a reference can be returned even when there are no
  // tiers.
  static const Tier none;
  // Starting from the first tier means a hill number below its start, such as 0, gets that tier
  // too.
  const Tier* out = t.tiers.empty() ? &none : &t.tiers.front();
  // There is no early exit: later matches replace earlier ones, which gives the nearest start only
  // because the tiers go up.
  for (const Tier& tier : t.tiers)
    if (tier.from <= index) out = &tier;
  return *out;
}

}  // namespace game::minigame_moto_racer
