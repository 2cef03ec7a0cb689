/*
 * Runs a sea battle in which the player drags back from a cannon to fire arcing balls at ships,
 * zeppelins and planes. build() sets up layers, pools, physics, scenery, ship and emitters in an
 * order where later steps use earlier ones. After that on_frame() moves the enemies, sweeps the
 * projectiles and ends them in the water, while touches go through touch() to shoot() and fire().
 * Physics events and the sweep both lead to projectile_collision(), which settles score, damage
 * and retirement. The flags play_running, planes_running, touch_enabled and paused decide what
 * still runs during death, continue and pause.
 */
#include "game/minigames/minigame_pirate_battle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/minigame_pirate_battle_internal.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;
using engine::TouchPhase;

namespace {

const Json& doc() { return tables().doc; }

// A ship variant of the outdoor land: a whole number 1..n, else 1.
int variant(const char* field, int n) {
  const Json* v = lib_stats::get_room_data("tolvyland", field);
  if (!v || !v->is_number()) return 1;
  const double d = v->get<double>();
  // With n = 3 a stored 2 gives 2, while 2.5, 0 and 4 give 1, so the result can go straight into
  // an image name.
  if (d != std::floor(d) || d < 1 || d > n) return 1;
  return static_cast<int>(d);
}

// Replaces the first "%d" with n: "hole_%d.png" and 2 give "hole_2.png". A pattern without "%d"
// comes back unchanged, so a part with a single picture can go through the same call.
std::string format(const std::string& pattern, int n) {
  const auto at = pattern.find("%d");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
}

// The projectiles pass -1 for the player's side and -2 for the enemy's. The number is narrowed to
// 16 bits, so it has to fit that range.
ph::Filter group_filter(int group) {
  ph::Filter f;
  f.group_index = static_cast<std::int16_t>(group);
  return f;
}

// Returns null when the sheet's data is not a JSON object. Callers test for that before they hand
// the sprite to a pool.
std::shared_ptr<d::Sprite> sheet_sprite(const std::string& file, const Json& data, const Json& sequences) {
  if (!data.is_object()) return nullptr;
  auto s = std::make_shared<d::Sprite>(d::ImageSheet::make(file, data), sequences);
  return s;
}

// One frame at 60 a second, about 16.7 ms; on_frame() divides the real frame time by it to get a
// count of frames.
constexpr double kFrameMs = 1000.0 / 60;

}  // namespace

// Fills in the floating notice that goes with a score change. `points` is the amount just won, not
// the new total, which the caller passes beside it to set_score_text().
minigame_lib_ui::MinigameUi::Notice MinigamePirateBattle::notice(double points, double x, double y) {
  minigame_lib_ui::MinigameUi::Notice n;
  n.inc_score = points;
  n.group = layer("score");
  n.x = x;
  n.y = y;
  n.size = 15;
  n.fade = 125;
  n.distance = 10;
  return n;
}

namespace {

}  // namespace

MinigamePirateBattle::MinigamePirateBattle() { name = kScene; }

ph::World& MinigamePirateBattle::world() const { return rt().single<ph::World>(); }

// Also keeps the names of the last 64 sounds asked for, oldest first: the 65th pushes out the
// first.
void MinigamePirateBattle::sound(const std::string& name) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

void MinigamePirateBattle::create() {
  paused = false;
  build();
}

// The order matters. Layers come first because the pieces are inserted into them, the physics
// world and shapes come before the ship that takes a body from them, and the ship comes before the
// touch area and the hint, which are placed from its position. The weak_from_this() calls need a
// shared owner, so this cannot run from the constructor.
void MinigamePirateBattle::build() {
  const Tables& t = tables();
  const Json& st = doc()["state"];
  lives = st.value("lives", 8);
  impulse_factor = st.value("impulse_factor", 2.0);
  // Counted in frames at 60 a second, not in milliseconds: on_frame() takes off 1 for a 16.7 ms
  // frame.
  plane_countdown = t.first_plane_countdown;
  // This and the cloud margin are kept as members because the frame handler uses them and would
  // otherwise look them up in the JSON each time.
  speed_divisor_ = doc()["waves"].value("speed_divisor", 200.0);
  cloud_margin_ = doc()["clouds"].value("margin", 150.0);

  // 1. The layers, back to front; the pooled pieces wait in the hidden one.
  for (const auto& l : t.layers) add_layer(l)->name = l;
  layer("recycle")->is_visible = false;
  // The layers named line1 to line24 are looked up once and stored under their own number.
  // line_layer() clamps to the same 1 to 24, so a line number can be used as the index without an
  // offset.
  for (int l = 1; l <= 24; ++l) line_layers_[static_cast<std::size_t>(l)] = layer("line" + std::to_string(l));
  pools = std::make_unique<minigame_pool::Pools>(*this, layer("recycle"), kPrefix);

  // 2. The clouds.
  build_clouds();

  // 3. The physics world of this game.
  if (const auto* row = minigame_scene::scene_row(kScene); row && row->physics) started_physics_ = minigame_scene::start_game_physics(*row);
  // When the scene row did not start the physics, the world is started here with its own gravity
  // and scale.
  if (!started_physics_) {
    auto& w = world();
    w.set_gravity(0, 8);
    w.set_scale(100);
    w.start(true);
    // Set on both ways of starting, because destroy() resets the physics only when this flag is
    // true.
    started_physics_ = true;
  }
  // Every moving piece is a sensor or moved by position: only contacts are reported.
  const Json& bodies = doc()["bodies"];
  // The result may be empty; build_ship() then passes a null shape along with a 96 by 48 box.
  player_shape_ = shape_tables::physicsData(bodies["player_ship"].value("table", ""), bodies["player_ship"].value("scale", 0.25));
  zeppelin_shape_ = shape_tables::physicsData(bodies["zeppelin"].value("table", ""), bodies["zeppelin"].value("scale", 0.35));
  // One hull outline is prepared for each size reading. A reading of 150 is scaled by 150 / 200 =
  // 0.75 and stored under the key 150; a reading whose shape cannot be had is left out of the map.
  for (const auto& n : doc()["enemy"]["shape_readings"])
    if (auto s = shape_tables::physicsData(bodies["enemy_ship"].value("table", ""), n.get<double>() / 200))
      ship_shapes_.emplace(n.get<int>(), *s);

  // 4. The backdrop; 5. the rescue plane; 6. the player's ship.
  build_backdrop();
  build_rescue_plane();
  // Needs player_shape_ and the running world, since it ends by adding the ship's body.
  build_ship();

  // 7. The touch area around the cannon.
  const Json& ta = doc()["ship"]["touch_area"];
  auto area = std::make_shared<d::Circle>(ta.value("radius", 75.0));
  area->name = "touch_area";
  // Placed from the ship, so it follows a change of the ship's start. With the defaults the ship
  // stands 100 from the left edge and the circle's centre 75 from it.
  area->x = my_ship->x + ta.value("dx", -25.0);
  area->y = my_ship->y + ta.value("dy", 10.0);
  area->is_visible = false;
  // The circle is not drawn, so it is marked hit-testable to go on taking touches.
  area->is_hit_testable = true;
  layer("touch")->insert(area);
  items["touch_area"] = area;
  touch_area = area;
  // The listener holds the game weakly. A touch that comes after destroy() or after the game is
  // gone is declined with false instead of reaching a dead object.
  std::weak_ptr<d::Node> self = weak_from_this();
  touch_listener_ = area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return false;
    return touch(Touch{e.phase, e.x, e.y, e.id});
  });

  // 8. The water and explosion particles; 9. the first wave; 10. the trail and smoke types.
  build_particles();
  spawn_new_wave();

  // 11. Three-way fire off; 12. the per-frame handler; 13. the aiming hint.
  my_ship->shot_three = false;
  // The listener's id is kept because destroy() has to remove it from the stage by that id.
  frame_listener_ = rt().on_stage(engine::Stage::enter_frame, guard([this](const engine::FrameInfo& f) { on_frame(f.delta_ms); }));
  add_hint();
}

// ---- the backdrop and the clouds ----

void MinigamePirateBattle::build_backdrop() {
  const auto b = minigame_scene::screen_bounds();
  const Json& bd = doc()["backdrop"];
  const std::string g = kImages;
  auto sky = picture(g + bd["sky"].value("image", ""), b.W, bd["sky"].value("height", 360.0), "bg_sky", b.cx, b.top);
  // Anchored at its top edge, so at any height the picture hangs down from the top of the screen.
  sky->anchor_y = 0;
  layer("back")->insert(sky);
  items["bg_sky"] = sky;
  // The glow and the sun share this one point, which keeps the glow centred on the sun. The glow
  // is inserted first and so lies behind it.
  const double sun_x = b.cx + bd["sun"].value("dx", 75.0), sun_y = b.bottom - bd["sun"].value("up", 105.0);
  const Json& sh = bd["sun_shine"];
  auto shine = picture(g + sh.value("image", ""), sh.value("size", 99.0), sh.value("size", 99.0), "sun_shine", sun_x, sun_y);
  shine->blend = d::BlendMode::add;
  shine->alpha = sh.value("alpha", 0.25);
  layer("back")->insert(shine);
  items["sun_shine"] = shine;
  auto sun = picture(g + bd["sun"].value("image", ""), bd["sun"].value("size", 48.0), bd["sun"].value("size", 48.0), "sun", sun_x, sun_y);
  layer("back")->insert(sun);
  items["sun"] = sun;
  {
    engine::tween::Params p(sh.value("ms", 3000.0), "continuousLoop");
    p.iterations = 0;
    // The loop sits in the node's "transition" slot, the same slot name the other looping pieces
    // use.
    lib_object::set_tween_slot(*shine, "transition",
                               lib_object::tweens().to(shine, {{"alpha", sh.value("to_alpha", 0.15)}, {"xScale", sh.value("to_scale", 1.2)}, {"yScale", sh.value("to_scale", 1.2)}}, p));
  }
  auto sea = picture(g + bd["sea"].value("image", ""), b.W, bd["sea"].value("height", 106.0), "gr_sea", b.cx, b.bottom);
  // Anchored at its bottom edge, so the sea stands on the bottom of the screen whatever its
  // height.
  sea->anchor_y = 1;
  layer("water")->insert(sea);
  items["gr_sea"] = sea;
  const Json& sr = bd["sun_reflection"];
  auto refl = picture(g + sr.value("image", ""), sr.value("width", 90.0), sr.value("height", 29.0), "sun_reflection",
                      b.cx + sr.value("dx", 75.0), b.bottom - sr.value("up", 92.0));
  refl->blend = d::BlendMode::add;
  refl->alpha = sr.value("alpha", 0.25);
  layer("water")->insert(refl);
  items["sun_reflection"] = refl;
  {
    engine::tween::Params p(sr.value("ms", 3000.0), "continuousLoop");
    p.iterations = 0;
    lib_object::set_tween_slot(*refl, "transition", lib_object::tweens().to(refl, {{"alpha", sr.value("to_alpha", 0.1)}}, p));
  }
  const Json& tint = bd["shadow_tint"];
  int n = 0;
  // Each island is a group of a shadow and a picture. Position, scale and mirroring are set on the
  // group, so the two cannot drift apart; the shadow goes in first and lies below.
  for (const auto& is : bd["islands"]) {
    auto group = std::make_shared<d::Group>();
    group->name = "island_" + std::to_string(++n);
    group->x = b.cx + is.value("dx", 0.0);
    group->y = b.bottom - bd.value("islands_up", 88.0);
    group->x_scale = group->y_scale = bd.value("islands_scale", 0.5);
    // A scale of 0.5 becomes -0.5 across only, which flips the island and its shadow together.
    if (is.value("mirrored", false)) group->x_scale = -group->x_scale;
    auto shadow = picture(std::string(kLand) + is.value("shadow", ""), is.value("width", 0.0), is.value("shadow_height", 62.0), "shadow");
    // The table holds tints as 0 to 255 and the colour wants 0 to 1: 51 becomes 0.2.
    shadow->tint = d::Color{tint[0].get<float>() / 255, tint[1].get<float>() / 255, tint[2].get<float>() / 255, 1};
    group->insert(shadow);
    group->insert(picture(std::string(kLand) + is.value("image", ""), is.value("width", 0.0), is.value("height", 0.0), "island", 0,
                          is.value("y", 0.0)));
    layer("water")->insert(group);
    items[group->name] = group;
  }
  auto front = picture(g + bd["front_sea"].value("image", ""), b.W, bd["front_sea"].value("height", 96.0), "gr_sea_front", b.cx, b.bottom);
  front->anchor_y = 1;
  // This strip goes into the "front" layer, the one new_splash() also uses for a splash with no
  // depth.
  layer("front")->insert(front);
  items["gr_sea_front"] = front;
}

void MinigamePirateBattle::build_clouds() {
  const auto b = minigame_scene::screen_bounds();
  const Json& c = doc()["clouds"];
  const Json& tint = c["tint"];
  const double margin = c.value("margin", 150.0);
  // One draw for the whole sky: all clouds drift the same way for the length of the game.
  cloud_direction_ = rnd(1, 2) == 1 ? -1 : 1;
  for (const auto& kind : c["kinds"]) {
    const int count = kind.value("count", 0);
    const Json& images = kind["images"];
    // The test for an empty list keeps rnd() from being asked for a number between 1 and 0 and the
    // index from running outside the list.
    for (int i = 1; i <= count && !images.empty(); ++i) {
      const Json& look = images[static_cast<std::size_t>(rnd(1, static_cast<long long>(images.size())) - 1)];
      auto img = picture(std::string(kLand) + look[0].get<std::string>(), look[1].get<double>(), look[2].get<double>(),
                         "cloud_" + kind.value("kind", std::string()) + "_" + std::to_string(i));
      img->anchor_y = kind.value("anchor_y", 0.5);
      img->tint = d::Color{tint[0].get<float>() / 255, tint[1].get<float>() / 255, tint[2].get<float>() / 255, 1};
      // Spreads the clouds evenly over the screen and both margins. With the left edge at 0, a
      // width of 600, a margin of 150 and 3 clouds, the spacing is 900 / 3 = 300 and they start at
      // -150, 150 and 450.
      img->x = b.left - margin + (i - 1) * (b.W + 2 * margin) / count;
      // Steps the height by 60 and folds it back into the band of 245. With the top at 0 the
      // clouds get 0, 60, 120, 180 and 240, and the sixth gets 300 - 245 = 55.
      const double raw = std::fmod(2 * b.top + (i - 1) * c.value("y_step", 60.0), c.value("y_mod", 245.0));
      // std::fmod keeps the sign of its first argument, so a top edge above 0 can give a negative
      // remainder: -40 becomes 205. The last term shifts the cloud up by half of what the screen
      // lacks to a height of 360, which is 20 for 320.
      img->y = (raw < 0 ? raw + c.value("y_mod", 245.0) : raw) - (360 - b.H) / 2;
      // Whole tenths are drawn, so a draw of 8 gives a scale of 0.8.
      img->x_scale = img->y_scale = rnd(c["scale"][0].get<int>(), c["scale"][1].get<int>()) / 10.0;
      layer("clouds")->insert(img);
      items[img->name] = img;
      // The height is stored with the cloud as its first height, from which drift_clouds() works
      // out later ones.
      clouds_.push_back({img, kind.value("kind", std::string()) == "high",
                         rnd(c["speed"][0].get<int>(), c["speed"][1].get<int>()) / c.value("speed_divisor", 15.0), img->y});
    }
  }
}

void MinigamePirateBattle::drift_clouds() {
  const auto b = minigame_scene::screen_bounds();
  const double margin = cloud_margin_;
  for (auto& cloud : clouds_) {
    cloud.image->x += cloud_direction_ * cloud.speed * impulse_factor;
    bool wrapped = false;
    // A cloud is moved exactly onto the opposite limit. Both comparisons are strict, so it does
    // not jump back in the next frame.
    if (cloud.image->x < b.left - margin) {
      cloud.image->x = b.right + margin;
      wrapped = true;
    } else if (cloud.image->x > b.right + margin) {
      cloud.image->x = b.left - margin;
      wrapped = true;
    }
    if (wrapped && cloud.high) {
      const Json& c = doc()["clouds"];
      // The new height starts from the first height, not from the present one, so the random
      // shifts do not add up and carry a cloud away over many rounds.
      cloud.image->y = cloud.first_y + rnd(c["high_wrap_y"][0].get<int>(), c["high_wrap_y"][1].get<int>()) + c.value("high_wrap_shift", -25.0);
    }
  }
}

// ---- the player's ship ----

void MinigamePirateBattle::rock(const d::GroupPtr& g, double delay) {
  const Json& r = doc()["ship"]["rocking"];
  // The old tween is stopped before the start angle is set, or it could overwrite that angle. The
  // rocking moves the group it is given, which for the ship is `all`; sink() and unsink() move the
  // hull inside it, so the two motions do not fight over one node.
  lib_object::cancel_tween_slot(*g, "transition");
  g->rotation = r.value("rotation_from", -1.0);
  engine::tween::Params p(r.value("ms", 2000.0), "continuousLoop");
  p.iterations = 0;
  p.delay = delay;
  lib_object::set_tween_slot(*g, "transition", lib_object::tweens().to(g, {{"y", r.value("y", 2.0)}, {"rotation", r.value("rotation_to", 1.0)}}, p));
}

void MinigamePirateBattle::build_ship() {
  const auto b = minigame_scene::screen_bounds();
  const Json& s = doc()["ship"];
  // The ship is a nest of groups: `all` rocks and holds the hull and the aiming dots, and the hull
  // holds the pictures, the holes, the pet and the cannon. The ship node itself stays where it is
  // placed here, which suits its static body.
  auto ship = std::make_shared<PlayerShip>();
  ship->name = "my_ship";
  ship->props["type"] = "ship";
  ship->x = b.left + s.value("x_from_left", 100.0);
  ship->y = b.bottom - s.value("y_from_bottom", 90.0);
  ship->life = s.value("life", 8);
  ship->line = s.value("line", 18);
  layer("ship")->insert(ship);
  items["my_ship"] = ship;
  my_ship = ship;

  ship->all = ship->add_layer("all");
  ship->all->name = "all";
  ship->hull = std::make_shared<d::Group>();
  ship->hull->name = "hull";
  ship->hull->x_scale = ship->hull->y_scale = s.value("hull_scale", 0.4);
  ship->all->insert(ship->hull);

  for (const auto& part : s["parts"]) {
    const std::string key = part.value("key", "");
    if (!part.value("drawn", true)) {
      if (part["variant"].is_string()) variant(part["variant"].get<std::string>().c_str(), part.value("variants", 1));
      if (key == "cabin") {
        // The pet stands where the cabin would be.
        ship->dog = minigame_figure::create_character(kScene);
        // There may be no figure; the ship then sails without a pet, and on_frame() tests for
        // that.
        if (ship->dog) {
          ship->dog->name = "dog";
          ship->dog->x = s["pet"].value("x", 5.0);
          ship->dog->y = s["pet"].value("y", 30.0);
          ship->dog->x_scale = ship->dog->y_scale = s["pet"].value("scale", 0.65);
          ship->hull->insert(ship->dog);
          ship->items["dog"] = ship->dog;
        }
      }
      continue;
    }
    // A part whose "variant" is a string takes its picture number from the room data under that
    // name; other parts use 1.
    const int v = part["variant"].is_string() ? variant(part["variant"].get<std::string>().c_str(), part.value("variants", 1)) : 1;
    const std::string folder = part.value("game_folder", false) ? kImages : kShip;
    auto img = picture(folder + format(part.value("image", ""), v), part.value("width", 0.0), part.value("height", 0.0), key,
                       part.value("x", 0.0), part.value("y", 0.0));
    if (part.value("hidden", false)) img->is_visible = false;
    ship->items[key] = img;
    if (key == "cannon" || key == "golden_cannon") {
      // Whichever cannon part comes first in the table makes the shared group. Both pictures then
      // turn and recoil as one, and show_golden_cannon() only has to switch which of them is
      // visible.
      if (!ship->cannon) {
        const Json& cg = s["cannon_group"];
        ship->cannon = std::make_shared<d::Group>();
        ship->cannon->name = "cannon_group";
        ship->cannon->x = cg.value("x", 68.0);
        ship->cannon->y = cg.value("y", -26.0);
        ship->cannon->rotation = cg.value("rotation", -25.0);
        ship->hull->insert(ship->cannon);
      }
      // The place comes from the group, so the part's own x and y are dropped. With an anchor of
      // 0.2 the barrel turns about a point a fifth of the way along its length.
      img->x = img->y = 0;
      img->anchor_x = s["cannon_group"].value("anchor_x", 0.2);
      ship->cannon->insert(img);
      (key == "cannon" ? ship->cannon_image : ship->golden_cannon) = img;
      // The picture is already inside the cannon group; going on would insert it into the hull as
      // well.
      continue;
    }
    if (key == "flag_square" || key == "flag_triangle") {
      const Json& fe = s["flag_effect"];
      img->set_effect(fe.value("effect", ""));
      // These values come from the table once. pause_callback() later sets "amount" to 0 and back
      // again to still the flags.
      for (const char* p : {"amount", "intensity", "speed", "offset"}) img->effect.set(p, fe.value(p, 0.0));
      (key == "flag_square" ? ship->flag_square : ship->flag_triangle) = img;
    }
    if (key == "sails") ship->sails = img;
    ship->hull->insert(img);
  }
  const Json& holes = s["holes"];
  // The three holes are there from the start at alpha 0, numbered 0 to 2 here and 1 to 3 in the
  // picture names. hit() fades them in and heal() fades them out.
  for (int i = 0; i < 3; ++i) {
    auto h = picture(std::string(kImages) + format(holes.value("image", ""), i + 1), holes.value("width", 240.0), holes.value("height", 122.0),
                     "hole_" + std::to_string(i + 1));
    h->alpha = 0;
    ship->hull->insert(h);
    ship->holes[static_cast<std::size_t>(i)] = h;
  }
  // The mask is set on the ship, the parent of `all`, so the tweens that sink the hull move it
  // under a mask they do not touch.
  ship->set_mask(std::string(kImages) + s["sea_mask"].value("image", ""));
  if (ship->mask) {
    ship->mask->x_scale = ship->mask->y_scale = s["sea_mask"].value("scale", 0.5);
    ship->mask->y = s["sea_mask"].value("y", -67.0);
  }
  const Json& dots = s["dots"];
  for (int p = 0; p < 3; ++p)
    for (int i = 1; i <= dots.value("count", 10); ++i) {
      // The dots grow a little along the path: with the defaults the first is 2.1 across and the
      // tenth 3.0.
      const double size = dots.value("size", 2.0) + dots.value("size_step", 0.1) * i;
      auto dot = picture(dots.value("image", ""), size, size, dots["paths"][static_cast<std::size_t>(p)].get<std::string>() + std::to_string(i));
      dot->alpha = 0;
      // The dots are children of `all`, so place_dots() has to give their places in the
      // coordinates of that group.
      ship->all->insert(dot);
      ship->dots[static_cast<std::size_t>(p)].push_back(dot);
    }
  rock(ship->all, 0);

  const Json& pb = doc()["bodies"]["player_ship"];
  ph::BodyDef def;
  def.type = ph::BodyType::static_body;
  auto fixtures = shape_tables::fixtures_or_box(player_shape_ ? &*player_shape_ : nullptr, pb.value("shape", "pet_ship"), 96, 48);
  for (auto& f : fixtures) {
    f = f.with(0, 0, 0);
    // A fixture that already brings a group from the shape table keeps it; those with group 0 are
    // put on the player's side.
    if (f.filter.group_index == 0) f.filter = group_filter(pb.value("group", -1));
  }
  ship->body = world().add_body(ship, def, fixtures);
}

// Two counters go down together: `life` is the state of the hull and picks the damage shown, and
// `lives` is what the progress bar shows and what ends the game. At life 1 the ship sinks and
// `life` stays at 1, so it does not reach 0 and a later heal() starts from 1.
void MinigamePirateBattle::hit() {
  auto& s = *my_ship;
  const Json& h = doc()["ship"]["holes"];
  if (s.life == 1) {
    sink();
  } else {
    --s.life;
    if (s.life >= 5 && s.life <= 7 && s.sails) {
      // The first three hits tear the sails: life 7, 6 and 5 use mask 1, 2 and 3.
      s.sails->set_mask(std::string(kImages) + format(doc()["ship"].value("sails_mask", ""), 8 - s.life));
    } else if (s.life >= 2 && s.life <= 4) {
      // The next three open the holes: life 4, 3 and 2 show hole 0, 1 and 2. The step from 2 to 1
      // adds no mark.
      auto hole = s.holes[static_cast<std::size_t>(4 - s.life)];
      lib_object::set_tween_slot(*hole, "transition", tween(hole, {{"alpha", 1}}, h.value("fade_ms", 75.0), "inSine"));
    }
  }
  lose_life();
}

void MinigamePirateBattle::heal() {
  auto& s = *my_ship;
  // A whole ship gains nothing, not even in `lives`.
  if (s.life >= 8) return;
  const Json& h = doc()["ship"]["holes"];
  // Undoes the marks of hit() in reverse, judged by the life before it rises. From 7 the mask
  // goes, from 6 it falls back to mask 1 and from 5 to mask 2.
  if (s.life == 7 && s.sails) s.sails->set_mask("");
  else if ((s.life == 6 || s.life == 5) && s.sails)
    s.sails->set_mask(std::string(kImages) + format(doc()["ship"].value("sails_mask", ""), 7 - s.life));
  else if (s.life >= 2 && s.life <= 4) {
    // Must pick the hole that hit() opened at this life: life 4 gives 0, 3 gives 1 and 2 gives 2.
    auto hole = s.holes[static_cast<std::size_t>(5 - s.life - 1)];
    lib_object::set_tween_slot(*hole, "transition", tween(hole, {{"alpha", 0}}, h.value("fade_ms", 75.0)));
  }
  s.life = std::min(s.life + 1, 8);
  lives = std::min(lives + 1, tables().max_lives);
  if (auto u = ui.lock()) u->set_progress_life(tables().max_lives, lives);
}

void MinigamePirateBattle::sink() {
  auto& s = *my_ship;
  // Both hit() and death_callback() may call this for the same death; the second call changes
  // nothing.
  if (s.sank) return;
  hide_dots();
  if (s.body) s.body->set_sensor(true);
  s.sank = true;
  // The rocking stops here and is started again at the end of unsink().
  lib_object::cancel_tween_slot(*s.all, "transition");
  const Json& k = doc()["ship"]["sink"];
  auto hull = s.hull;
  // The two tweens act on the same hull one after the other: the second waits 200 ms, which is how
  // long the first takes with the default times.
  s.transitions.set("sink_1", tween(hull, {{"rotation", k[0].value("rotation", 30.0)}, {"x", k[0].value("x", 20.0)}, {"y", k[0].value("y", 40.0)}},
                                    k[0].value("ms", 200.0)));
  s.transitions.set("sink_2", tween(hull, {{"alpha", k[1].value("alpha", 0.5)}, {"x", k[1].value("x", 50.0)}, {"y", k[1].value("y", 115.0)},
                                           {"rotation", k[1].value("rotation", 10.0)}},
                                    k[1].value("ms", 500.0), {}, nullptr, k[1].value("delay", 200.0)));
}

void MinigamePirateBattle::unsink() {
  auto& s = *my_ship;
  if (!s.sank) return;
  const Json& u = doc()["ship"]["unsink"];
  // Both sinking tweens are cancelled first, since one still running would pull the hull down
  // while it is being raised.
  s.cancel_transition("sink_1");
  s.cancel_transition("sink_2");
  // A shift from where the hull is now, not a fixed place. After a full sinking at (50, 115) the
  // defaults put it at (10, 85), and the tween below brings it home to (0, 0).
  s.hull->x += u.value("dx", -40.0);
  s.hull->y += u.value("dy", -30.0);
  s.hull->rotation = u.value("rotation", -5.0);
  s.hull->alpha = 1;
  // The ship counts as afloat from this moment, before the rising tween ends, so projectiles can
  // strike it again.
  s.sank = false;
  if (s.body) s.body->set_sensor(false);
  auto& kit = engine::particles::Kit::global(rt());
  kit.set_group("WaterEmmiter", layer("ship"));
  kit.set_position("WaterEmmiter", s.x + u["water"][0].get<double>(), s.y + u["water"][1].get<double>());
  kit.start("WaterEmmiter");
  if (auto node = kit.emitter_node("WaterEmmiter"))
    transitions.set("water", tween(node, {{"y", s.y + u.value("water_to_dy", 20.0)}}, u.value("ms", 2000.0)));
  std::weak_ptr<d::Node> self = weak_from_this();
  s.transitions.set("unsink", tween(s.hull, {{"x", 0}, {"y", 0}, {"rotation", 0}}, u.value("ms", 2000.0), {}, guard([this] {
                                      // The ship may have been sunk again during the rise; rocking
                                      // must not start on a sunk one.
                                      if (my_ship && !my_ship->sank) rock(my_ship->all, 0);
                                    })));
}

// ---- aiming ----

std::array<double, 2> MinigamePirateBattle::pivot() const {
  // The point the cannon turns about, in content coordinates, the same as the touch points. It is
  // (0, 0) when there is no ship or cannon.
  double x = 0, y = 0;
  if (my_ship && my_ship->cannon) my_ship->cannon->local_to_content(0, 0, x, y);
  return {x, y};
}

double MinigamePirateBattle::point_power(double x, double y) const {
  // The power is measured from where the drag began, or from the cannon's pivot when no start is
  // recorded, as when a touch began during fast fire.
  const auto from = start_point_ ? *start_point_ : pivot();
  return shot_power(std::hypot(x - from[0], y - from[1]));
}

bool MinigamePirateBattle::touch(const Touch& e) {
  if (!e.x || !e.y) return true;  // a touch without a point is ignored
  if (!touch_enabled || !my_ship) return true;
  // The two ways of firing are chosen for each event, not for each touch, so a power-up that
  // starts or ends under a held finger changes the handling at once. apply_powerup() relies on
  // this when it replays a touch.
  if (my_ship->fast_shoot) touch_fast(e);
  else touch_plain(e);
  return true;
}

void MinigamePirateBattle::touch_plain(const Touch& e) {
  const double x = *e.x, y = *e.y;
  // Stored before the tests below, even for a touch that is then ignored, because apply_powerup()
  // may replay this point.
  last_point_ = {{x, y}};
  if (e.phase == TouchPhase::began) {
    if (recoiling_) {
      ignore_touch_ = true;  // the recoil swallows the whole touch
      return;
    }
    ignore_touch_ = false;
    focused = true;
    // Taking the focus keeps the drag coming to this circle when the finger leaves it.
    if (touch_area) touch_area->set_focus(e.id);
    touch_id_ = e.id;
    start_point_ = {{x, y}};
    last_phase_ = "began";
    last_raw_.reset();
    drag_active_ = false;
    return;
  }
  if (ignore_touch_) {
    // The ignored touch has to be followed to its end; after that the next one is handled as
    // usual.
    if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) ignore_touch_ = false;
    return;
  }
  const auto from = start_point_ ? *start_point_ : pivot();
  // A finger within 10 of its start does not aim, so a mere tap moves nothing and fires nothing.
  // Once a drag is active it stays so even if the finger comes back inside that distance.
  const bool far = std::hypot(x - from[0], y - from[1]) > doc()["ship"]["aim"].value("start_distance", 10.0);
  if ((focused && far) || drag_active_) {
    hint_away();
    const auto pv = pivot();
    // The direction runs from the finger to the pivot, so pulling back aims forward. A finger 30
    // to the left of the pivot and 30 below it gives (30, -30), which points right and up.
    const double raw = deg_of(pv[0] - x, pv[1] - y);
    double change = 0;
    const bool had_raw = last_raw_.has_value();
    // The turn since the last event, capped at 20 degrees, goes to held_angle() together with the
    // cannon's present angle. The first event of a drag has no earlier angle to compare and takes
    // the aimed angle as it is.
    if (had_raw) change = std::min(std::abs(*last_raw_ - raw), 20.0);
    last_raw_ = raw;
    double angle = aim_angle(raw);
    if (had_raw) angle = held_angle(my_ship->cannon->rotation, angle, change);
    my_ship->cannon->rotation = angle;
    const double power = shot_power(std::hypot(x - from[0], y - from[1]));
    last_angle_ = angle;
    last_power_ = power;
    if (e.phase == TouchPhase::moved) {
      // The dots pop up on the first move only. Doing it on each move would restart their tweens
      // and leave them hidden; later moves just place them again.
      if (last_phase_ == "began") show_dots();
      place_dots(angle, power);
      drag_active_ = true;
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      release_focus();
      start_point_.reset();
      // A shot needs at least one move before the release. The angle and power worked out above
      // belong to the release point itself. A cancelled touch fires in the same way as an ended
      // one.
      if (last_phase_ == "moved") {
        hide_dots();
        shoot(angle, power);
      }
      drag_active_ = false;
    }
    // Kept for the next event: "began" makes a move show the dots, and "moved" lets the release
    // fire.
    last_phase_ = e.phase == TouchPhase::moved ? "moved" : e.phase == TouchPhase::began ? "began" : "ended";
    return;
  }
  // The finger was let go close to where it began: the drag ends without a shot.
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    release_focus();
    start_point_.reset();
    drag_active_ = false;
  }
}

void MinigamePirateBattle::touch_fast(const Touch& e) {
  drag_active_ = false;
  hint_away();
  const double x = *e.x, y = *e.y;
  // During fast fire the finger only aims; the shots come from the timer, and fast_shot() reads
  // the latest point from here.
  fast_point_ = {{x, y}};
  const auto pv = pivot();
  my_ship->cannon->rotation = aim_angle(deg_of(pv[0] - x, pv[1] - y));
  if (e.phase == TouchPhase::began) {
    focused = true;
    touch_id_ = e.id;
    if (touch_area) touch_area->set_focus(e.id);
    // A replayed or second start must not leave two timers firing side by side.
    cancel_timer("fast_shooting");
    const double now = rt().clock().now_ms();
    // Works out what is left of the pause since the last shot: 120 ms after it the wait is 180 ms,
    // and 500 ms after it the first shot comes at once. Tapping quickly therefore cannot beat the
    // rate of fire.
    const double first = std::max(0.0, doc()["constants"].value("fast_shot_ms", 300.0) - (now - last_fast_shot_));
    // The first shot waits out the last one's 300 ms; the later ones come every 300 ms.
    timers.set("fast_shooting", lib_object::timers().after(first, guard([this](const engine::TimerEvent&) {
                                                             fast_shot();
                                                             // The power-up may be over by the time of the first
                                                             // shot; the repeating timer is then not started.
                                                             if (!my_ship || !my_ship->fast_shoot) return;
                                                             timers.set("fast_shooting",
                                                                        lib_object::timers().after(doc()["constants"].value("fast_shot_ms", 300.0),
                                                                                                   guard([this](const engine::TimerEvent&) { fast_shot(); }), 0));
                                                           })));
  } else if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused) {
    release_focus();
    cancel_timer("fast_shooting");
    start_point_.reset();
  }
}

void MinigamePirateBattle::fast_shot() {
  last_fast_shot_ = rt().clock().now_ms();
  // When the power-up has ended, the repeating timer stops itself here at its next turn.
  if (!my_ship || !my_ship->fast_shoot) {
    cancel_timer("fast_shooting");
    return;
  }
  const auto p = fast_point_ ? *fast_point_ : pivot();
  shoot(my_ship->cannon->rotation, point_power(p[0], p[1]));
}

void MinigamePirateBattle::release_focus() {
  // May be called when no finger is held; the focus is then left alone.
  if (focused && touch_area) touch_area->release_focus(touch_id_);
  focused = false;
}

void MinigamePirateBattle::hint_away() {
  if (hint_gone_ || !hint_) return;
  // Set once and for good. The steps of hint_loop() test it, so the round under way does not start
  // the hand again.
  hint_gone_ = true;
  auto h = hint_;
  hint_->cancel_timer("loop");
  lib_object::set_tween_slot(*h, "transition", tween(h, {{"alpha", 0}}, doc()["ship"]["aim"].value("hint_fade_ms", 250.0), {}, [h] { h->is_visible = false; }));
}

void MinigamePirateBattle::place_dots(double angle, double power) {
  auto& s = *my_ship;
  const Json& dd = doc()["ship"]["dots"];
  double ox = 0, oy = 0, cx = 0, cy = 0;
  // The origin is given in the cannon's own coordinates and goes through content coordinates into
  // those of `all`, so the path starts at the barrel however the hull rocks. The cannon's rotation
  // must be set before this call, as touch_plain() does.
  const Json& o = doc()["ship"]["cannon_group"]["dots_origin"];
  s.cannon->local_to_content(o[0].get<double>(), o[1].get<double>(), cx, cy);
  s.all->content_to_local(cx, cy, ox, oy);
  // The spacing grows with the power: at a power of 40 the step is 5 and neighbouring dots are 10
  // apart along the aim.
  const double step = dd.value("step_factor", 0.125) * power;
  const double spread = tables().spread;
  for (int p = 0; p < 3; ++p) {
    // Path 0 runs along the aim, 1 at minus the spread and 2 at plus the spread, the same three
    // angles fire() uses.
    const double a = rad(angle + (p == 1 ? -spread : p == 2 ? spread : 0));
    double x = ox, y = oy;
    auto& path = s.dots[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < path.size(); ++i) {
      // The first dot stays on the origin. Each later one moves on by the step and drops a little
      // more than the last: 0.08, then 0.12, then 0.16, which bends the row downwards as gravity
      // bends the shot.
      if (i > 0) {
        x += 2 * step * std::cos(a);
        y += 2 * step * std::sin(a) + dd.value("drop", 0.04) * static_cast<double>(i + 1);
      }
      path[i]->x = x;
      path[i]->y = y;
    }
  }
}

void MinigamePirateBattle::show_dots(bool side_only) {
  auto& s = *my_ship;
  const Json& dd = doc()["ship"]["dots"];
  auto pop = [&](const std::vector<d::NodePtr>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      auto dot = path[i];
      lib_object::cancel_tween_slot(*dot, "transition");
      dot->alpha = 0;
      engine::tween::Params p(dd.value("pop_ms", 500.0), "outBack");
      // Dots appear one after another, 35 ms apart, so the tenth starts after 315 ms.
      p.delay = dd.value("pop_step_ms", 35.0) * static_cast<double>(i);
      // The dot is made visible when its own turn comes; until then it stays at alpha 0 and the
      // delay is not seen.
      p.on_start = [dot] {
        dot->alpha = 1;
        dot->x_scale = dot->y_scale = 0.0001;
      };
      lib_object::set_tween_slot(*dot, "transition", lib_object::tweens().to(dot, {{"xScale", 1}, {"yScale", 1}}, p));
    }
  };
  s.showing_dots = true;
  if (!side_only) pop(s.dots[0]);
  // The side paths are shown once for each drag. The flag keeps them from popping again, and
  // hide_dots() uses it to know whether there is anything to fade.
  if (s.shot_three && !s.three_dots) {
    s.three_dots = true;
    pop(s.dots[1]);
    pop(s.dots[2]);
  }
}

void MinigamePirateBattle::hide_dots(bool side_only) {
  if (!my_ship) return;
  auto& s = *my_ship;
  const Json& dd = doc()["ship"]["dots"];
  auto fade = [&](const std::vector<d::NodePtr>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      auto dot = path[i];
      lib_object::set_tween_slot(*dot, "transition", tween(dot, {{"alpha", 0}}, dd.value("fade_ms", 250.0), "outBack", nullptr,
                                                           dd.value("fade_step_ms", 25.0) * static_cast<double>(i)));
    }
  };
  s.showing_dots = false;
  if (!side_only) fade(s.dots[0]);
  if (s.three_dots) {
    s.three_dots = false;
    fade(s.dots[1]);
    fade(s.dots[2]);
    // The flag lets fire() go on sending three balls for 500 ms after the side dots start to fade.
    // touch_plain() hides the dots first and the recoil then takes 350 ms, so a shot released with
    // three paths showing still has three balls if the power-up ends meanwhile.
    s.hiding_three = true;
    timers.set("hiding_three", lib_object::timers().after(doc()["constants"].value("hiding_three_ms", 500.0), guard([this](const engine::TimerEvent&) {
                                                            if (my_ship) my_ship->hiding_three = false;
                                                          })));
  }
}

void MinigamePirateBattle::show_golden_cannon(bool on) {
  if (!my_ship) return;
  if (my_ship->golden_cannon) my_ship->golden_cannon->is_visible = on;
  if (my_ship->cannon_image) my_ship->cannon_image->is_visible = !on;
}

void MinigamePirateBattle::shoot(double angle, double power) {
  if (!my_ship) return;
  // Fast fire has no recoil. Its shots may be 300 ms apart, less than the 350 ms a recoil takes.
  if (my_ship->fast_shoot) {
    fire(angle, power);
    return;
  }
  // Until the recoil ends, touch_plain() ignores touches that begin.
  recoiling_ = true;
  auto c = my_ship->cannon;
  engine::tween::Params p(doc()["constants"].value("recoil_ms", 350.0), "continuousLoop");
  // The angle and power are those of the release, captured by value, so aiming state that changes
  // during the recoil does not alter the shot.
  p.on_complete = guard([this, angle, power] {
    recoiling_ = false;
    fire(angle, power);
  });
  my_ship->transitions.set("recoil", lib_object::tweens().to(c, {{"xScale", 0.8}, {"yScale", 1.2}}, p));
}

void MinigamePirateBattle::fire(double angle, double power) {
  if (!my_ship) return;
  new_bomb(*my_ship, power, angle);
  // The centre ball is fired first, then one at each side of it by the spread.
  if (my_ship->shot_three || my_ship->hiding_three) {
    new_bomb(*my_ship, power, angle - tables().spread);
    new_bomb(*my_ship, power, angle + tables().spread);
  }
}

// ---- projectiles ----

void MinigamePirateBattle::line_layer(const d::NodePtr& n, int line) {
  if (const auto& l = line_group(std::clamp(line, 1, 24))) l->insert(n);
}

// Takes a ball from its pool or builds one, then sets it up for this flight. The picture, the
// side, the body and its listener are made once and stay with the ball, while place, speed, line
// and scale are set again for each shot.
ProjectilePtr MinigamePirateBattle::new_bomb(const d::Node& shooter, double power, double angle) {
  const bool player = &shooter == my_ship.get();
  const int side = player ? -1 : -2;
  const bool golden = player && my_ship->fast_shoot;
  // Side and picture are fixed when a ball is made, so they are part of the pool's name:
  // "bomb_-1true" holds the player's golden balls and "bomb_-2false" the enemy's. A mixed pool
  // would hand out balls of the wrong side.
  const std::string pool = "bomb_" + std::to_string(side) + (golden ? "true" : "false");
  const Json& pj = doc()["projectiles"]["ball"];
  auto ball = pools->take_as<Projectile>(pool);
  if (!ball) {
    ball = std::make_shared<Projectile>(std::string(kImages) + pj.value(golden ? "golden_image" : "image", ""), pj.value("size", 10.0), pj.value("size", 10.0));
    ball->props["type"] = "bomb";
    ball->side = side;
    ball->golden = golden;
    layer("bomb")->insert(ball);
    pools->adopt(ball, pool);
    const Json& bd = doc()["bodies"]["cannon_ball"];
    ph::BodyDef def;
    def.is_bullet = true;
    def.angular_damping = bd.value("angular_damping", 10.0);
    def.is_sleeping_allowed = false;
    auto body = world().add_body(ball, def, {ph::FixtureDef::circle(bd.value("radius", 5.0))
                                                 .with(bd.value("density", 500.0), bd.value("friction", 10.0), 0)
                                                 .with_filter(group_filter(side))
                                                 .sensor()});
    // The listener belongs to the ball's own body, so it holds the ball weakly instead of keeping
    // it alive.
    std::weak_ptr<Projectile> wb = ball;
    if (body)
      body->collision = guard([this, wb](const ph::CollisionEvent& e) {
        if (e.phase != ph::Phase::began) return;
        if (auto b = wb.lock()) projectile_collision(b, e.other_node, e.x(), e.y());
      });
  }
  ball->mine = player;
  // A pooled ball still lists what it met in its last flight and would pass through those targets
  // without this.
  ball->met.clear();
  ball->in_play = true;
  int L = 18;
  if (auto* es = dynamic_cast<const EnemyShip*>(&shooter)) L = es->line;
  else if (player) L = my_ship->line;
  const Json& muzzle = doc()["ship"]["cannon_group"]["muzzle"];
  double mx = 0, my = 0;
  // The muzzle is given for the player's cannon; an enemy ship uses a third of it, so (60, 0)
  // becomes (20, 0).
  if (player) my_ship->cannon->local_to_content(muzzle[0].get<double>(), muzzle[1].get<double>(), mx, my);
  else if (auto* es = dynamic_cast<const EnemyShip*>(&shooter); es && es->cannon) es->cannon->local_to_content(muzzle[0].get<double>() / 3, muzzle[1].get<double>() / 3, mx, my);
  ball->x = mx;
  ball->y = my;
  ball->rotation = 0;
  ball->is_visible = true;
  ball->alpha = 1;
  ball->line = L - 1;
  line_layer(ball, L - 1);
  ball->x_scale = ball->y_scale = 0.5 - L / 400.0;
  lib_object::set_tween_slot(*ball, "transition", tween(ball, {{"xScale", 1 - L / 200.0}, {"yScale", 1 - L / 200.0}}, pj.value("grow_ms", 150.0)));
  if (auto body = world().body_of(ball.get())) {
    body->set_sensor(true);
    body->set_position(mx, my);
    body->set_rotation(0);
    // A reused body may still carry speed and spin from its last flight. They are cleared before
    // the impulse, which would otherwise add to them.
    body->set_linear_velocity(0, 0);
    body->set_angular_velocity(0);
    const double k = power * impulse_factor;
    // Applied slightly off the ball's centre, so a slanted shot also gets a little spin.
    body->apply_linear_impulse(std::cos(rad(angle)) * k, std::sin(rad(angle)) * k, mx + pj.value("impulse_offset", -0.1), my);
  }
  projectiles.push_back(ball);
  sound(doc()["sounds"].value("cannon", "pirate_cannon"));
  return ball;
}

ProjectilePtr MinigamePirateBattle::new_zepellin_bomb(const d::Node* dropper, std::optional<double> scale) {
  // The scale doubles as the mark of who drops it: with one the bomb fights for the player,
  // without one it is the enemy's.
  const int side = scale ? -1 : -2;
  const double s = scale.value_or(1);
  const std::string pool = std::string("zepellin_bomb") + (side == -1 ? "_-1" : "");
  const Json& zb = doc()["projectiles"]["zeppelin_bomb"];
  auto bomb = pools->take_as<Projectile>(pool);
  if (bomb) {
    // A bomb from the pool has to be put back into the visible layer; a new one is inserted where
    // it is made.
    layer("bomb")->insert(bomb);
  } else {
    bomb = std::make_shared<Projectile>(std::string(kImages) + zb.value("image", ""), zb.value("width", 26.0), zb.value("height", 8.0));
    bomb->props["type"] = "zepellin_bomb";
    bomb->zeppelin_bomb = true;
    bomb->side = side;
    // An even line from 2 to 20, drawn when the bomb is made and kept each time it is used again.
    bomb->line = 2 * static_cast<int>(rnd(1, 10));
    layer("bomb")->insert(bomb);
    pools->adopt(bomb, pool);
    const Json& bd = doc()["bodies"]["zeppelin_bomb"];
    ph::BodyDef def;
    def.is_bullet = true;
    def.angular_damping = bd.value("angular_damping", 30.0);
    def.gravity_scale = bd.value("gravity_scale", 1.5);
    def.is_sleeping_allowed = false;
    // The box takes 13 and 4, half of the default 26 by 8 picture, and sweep_projectiles() uses
    // the same 13 as the bomb's reach.
    auto body = world().add_body(bomb, def, {ph::FixtureDef::box(13, 4).with(500, 10, 0).with_filter(group_filter(side)).sensor()});
    std::weak_ptr<Projectile> wb = bomb;
    if (body)
      body->collision = guard([this, wb](const ph::CollisionEvent& e) {
        if (e.phase != ph::Phase::began) return;
        if (auto b = wb.lock()) projectile_collision(b, e.other_node, e.x(), e.y());
      });
  }
  bomb->met.clear();
  bomb->in_play = true;
  bomb->is_visible = true;
  bomb->alpha = 1;
  const double dx = dropper ? dropper->x : 0, dy = dropper ? dropper->y : 0;
  if (!scale) {
    // The two drop points are measured from whatever drops the bomb, or from (0, 0) when there is
    // none.
    bomb->x = dx + zb["zeppelin_drop"][0].get<double>();
    bomb->y = dy + zb["zeppelin_drop"][1].get<double>();
    bomb->rotation = 0;
  } else {
    bomb->x = dx + zb["rescue_drop"][0].get<double>();
    bomb->y = dy + zb["rescue_drop"][1].get<double>();
    bomb->rotation = zb.value("rescue_rotation", -10.0);
  }
  bomb->x_scale = bomb->y_scale = s;
  lib_object::set_tween_slot(*bomb, "transition", tween(bomb, {{"xScale", 1}, {"yScale", 1}}, zb.value("grow_ms", 150.0)));
  if (auto body = world().body_of(bomb.get())) {
    body->set_sensor(true);
    body->set_position(bomb->x, bomb->y);
    body->set_rotation(bomb->rotation);
    // The bomb gets no impulse: it starts at rest and gravity does the rest.
    body->set_linear_velocity(0, 0);
    body->set_angular_velocity(0);
  }
  projectiles.push_back(bomb);
  sound(doc()["sounds"].value("cannon", "pirate_cannon"));
  return bomb;
}

void MinigamePirateBattle::retire(const ProjectilePtr& p) {
  // The in_play test makes a second call harmless. One collision may retire both balls, and a list
  // copied earlier may still hold a ball that has gone.
  if (!p || !p->in_play) return;
  p->in_play = false;
  p->is_visible = false;
  // `p` must not refer to an element of `projectiles` itself, because the removal shifts the
  // elements it is being compared with. The callers here pass a pointer of their own.
  projectiles.erase(std::remove(projectiles.begin(), projectiles.end(), p), projectiles.end());
  pools->give_back(p);
}

// Reached from the body's own collision event and from sweep_projectiles(), so the same meeting
// can be reported twice. The checks at the top let it count once; then the kind of the other node
// decides what happens.
void MinigamePirateBattle::projectile_collision(const ProjectilePtr& p, const d::NodePtr& other, double cx, double cy) {
  const auto b = minigame_scene::screen_bounds();
  if (!p || !other || !p->in_play || !p->is_visible || p->x >= b.right + 10) return;
  // insert() tells whether the target is new. One already met in this flight is passed by.
  if (!p->met.insert(other.get()).second) return;
  const int S = row.score;
  const double px = p->x, py = p->y, ox = other->x, oy = other->y;
  // The effect is shown a tenth of the way from the projectile to the target's centre: from 100
  // towards 200 it lands on 110.
  const double hx = px + (ox - px) / 10, hy = py + (oy - py) / 10;

  if (auto ship = std::dynamic_pointer_cast<PlayerShip>(other)) {
    if (ship->sank) return;
    p->is_visible = false;
    p->line = ship->line - 1;
    new_explosion(hx, hy, 17);
    hit();
    if (p->zeppelin_bomb) {
      // Two more strikes follow; their timer is the game's, not the bomb's.
      const int q = static_cast<int>(rnd(1, 5));
      int c = 0;
      for (double at : {100.0, 200.0}) {
        ++c;
        // The bomb's address and the count form the name, so the strikes of two bombs that hit
        // close together keep separate timers. The callback uses copied numbers, since the bomb is
        // retired before it runs.
        timers.set("bomb_strike_" + std::to_string(reinterpret_cast<std::uintptr_t>(p.get())) + "_" + std::to_string(c),
                   lib_object::timers().after(at, guard([this, px, py, q, c](const engine::TimerEvent&) {
                                                if (!my_ship) return;
                                                hit();
                                                // The strikes walk to the right: before the random
                                                // part the first is at px - 30 and the second at px
                                                // + 20.
                                                new_explosion(px + 50 * c - 80 + rnd(1, 10), py + 40 + q + 5 * c - 5 + rnd(1, 10), 17);
                                              })));
      }
    }
    retire(p);
    return;
  }
  if (auto ship = std::dynamic_pointer_cast<EnemyShip>(other)) {
    // Ships that are only passing by can be struck by a bomb but not by a ball.
    if (ship->sank || (ship->passing_by && !p->zeppelin_bomb)) return;
    p->is_visible = false;
    p->line = ship->line - 1;
    // Worked out before enemy_hit(), because it has to know whether this blow falls on the ship's
    // last life.
    const int points = ship_points(S, ship->size, ship->life == 1);
    score += points;
    if (auto u = ui.lock()) u->set_score_text(score, notice(points, hx, hy));
    new_explosion(hx, hy, ship->line);
    enemy_hit(ship, p->zeppelin_bomb);
    if (p->zeppelin_bomb) {
      // It falls on, unseen, and may strike more ships below.
      p->is_visible = true;
      // Alpha 0 marks the bomb as spent for the eye but not for play. It stays visible to the
      // collision test, `met` keeps it off the same ship, and splash_check() gives it no splash
      // and waits until it falls past the bottom.
      p->alpha = 0;
      return;
    }
    retire(p);
    return;
  }
  if (auto z = std::dynamic_pointer_cast<Zeppelin>(other)) {
    if (z->sank) return;
    p->is_visible = false;
    new_explosion(hx, hy, p->line);
    zeppelin_sink(z, std::array<double, 2>{px + (ox - px) / 5, py + (oy - py) / 5});
    score += S;
    if (auto u = ui.lock()) u->set_score_text(score, notice(S, px, py + 17));
    retire(p);
    return;
  }
  if (auto o = std::dynamic_pointer_cast<Projectile>(other)) {
    // Balls of one side pass through each other. Of two that meet, the first event retires both,
    // so the other ball's own event stops at the in_play test.
    if (!o->in_play || !o->is_visible || o->side == p->side) return;
    p->is_visible = false;
    new_explosion(px, py, o->line);
    retire(o);
    const int points = ball_points(S, tables().ball_kill_fraction);
    score += points;
    if (auto u = ui.lock()) u->set_score_text(score, notice(points, px, py));
    retire(p);
    return;
  }
  if (auto plane = std::dynamic_pointer_cast<Plane>(other)) {
    if (plane->sank || p->zeppelin_bomb) return;
    double lx = 0, ly = 0;
    // The contact point is needed in the plane's own coordinates to tell its upper part from its
    // lower one, however the plane is placed or turned.
    plane->content_to_local(cx, cy, lx, ly);
    // With the default limit of 20 a contact at 5 brings the plane down, and one at 25 goes to
    // plane_drop(), which gets the projectile as well.
    if (ly < doc()["planes"].value("upper_part_y", 20.0)) {
      const double sx = my_ship ? my_ship->x : px, sy = my_ship ? my_ship->y : py;
      new_explosion(px + (sx - px) / 10, py + (sy - py) / 10, p->line);
      p->is_visible = false;
      plane_sink(plane);
      retire(p);
    } else {
      plane_drop(plane, p);
    }
    return;
  }
  if (auto crate = std::dynamic_pointer_cast<Crate>(other)) {
    crate_collision(crate, p);
    return;
  }
}

// Each projectile's next step is swept with a ray, sensors included, so two fast balls that
// would cross between two steps still meet.
void MinigamePirateBattle::sweep_projectiles() {
  auto& w = world();
  if (!w.running()) return;
  // A copy is walked because projectile_collision() may retire projectiles and so change the list.
  // One that was retired meanwhile is skipped by the in_play test.
  const auto snapshot = projectiles;
  for (const auto& p : snapshot) {
    if (!p->in_play || !p->is_visible) continue;
    auto body = w.body_of(p.get());
    if (!body) continue;
    // From the centre along this frame's step, and the projectile's own reach beyond it.
    const auto v = body->linear_velocity();
    // The distance covered in one step of a sixtieth of a second: a speed of 600 gives 10.
    const double step = std::hypot(v.x, v.y) / 60;
    // A projectile at rest has no direction, and the division below would be by zero.
    if (step < 1e-6) continue;
    // A ball with a step of 10 looks 5 + 10 = 15 ahead of its centre.
    const double reach = (p->zeppelin_bomb ? 13 : 5) + step;
    const double x1 = p->x, y1 = p->y, x2 = x1 + v.x / 60 / step * reach, y2 = y1 + v.y / 60 / step * reach;
    ph::RayFilter f;
    // The ray starts inside the projectile's own body, which must not count as a hit.
    f.skip_body = body.get();
    auto hits = w.ray_cast(x1, y1, x2, y2, ph::RayMode::all, f);
    // Nearest first, so a ball strikes the target in front and the loop can stop there.
    std::sort(hits.begin(), hits.end(), [](const ph::RayHit& a, const ph::RayHit& b) { return a.fraction < b.fraction; });
    for (const auto& h : hits) {
      if (!h.body) continue;
      auto node = h.body->node();
      if (!node) continue;
      // Only the other side's bodies meet.
      if (auto o = std::dynamic_pointer_cast<Projectile>(node); o && o->side == p->side) continue;
      // The player's ship is the only body of the player's side a projectile can strike.
      const bool other_side = std::dynamic_pointer_cast<PlayerShip>(node) ? p->side == -2
                              : std::dynamic_pointer_cast<Projectile>(node) ? true
                                                                             : p->side == -1;
      // What the player's side can strike is the rest: ships, zeppelins, planes and crates, but
      // not the rescue plane, which is left out by name.
      if (!other_side || node.get() == rescue_plane.get()) continue;
      if (p->met.count(node.get())) continue;
      projectile_collision(p, node, h.x, h.y);
      // Stops once the projectile is used up. A bomb that has just gone unseen also stops here and
      // can meet further targets in the next sweep.
      if (!p->in_play || !p->is_visible || p->alpha < 1) break;
    }
  }
}

void MinigamePirateBattle::splash_check() {
  const auto b = minigame_scene::screen_bounds();
  const Json& pj = doc()["projectiles"];
  auto& w = world();
  // Walks from the end because retire() takes the element out and moves the later ones down; the
  // index test covers a list that has become shorter.
  for (auto i = projectiles.size(); i-- > 0;) {
    if (i >= projectiles.size()) continue;
    auto p = projectiles[i];
    // A projectile below the visible bottom edge leaves play without a splash.
    if (p->y > b.bottom + 20) {
      retire(p);
      continue;
    }
    // Spent bombs are passed over here, so they leave without a splash.
    if (!p->is_visible || p->alpha < 1) continue;
    if (p->x > b.right + pj.value("screen_margin", 10.0)) {
      retire(p);
      continue;
    }
    auto body = w.body_of(p.get());
    if (!body) continue;
    const auto v = body->linear_velocity();
    // Only a falling projectile can enter the water; one still climbing near the surface flies on.
    if (v.y <= 0) continue;
    int depth = p->line > 0 ? p->line : pj.value("default_depth", 12);
    if (p->mine) {
      const double t = pj.value("ray_seconds", 0.2);
      ph::RayFilter f;
      f.skip_body = body.get();
      const bool ahead = !w.ray_cast(p->x, p->y, p->x + t * v.x, p->y + t * v.y, ph::RayMode::closest, f).empty();
      // Looks 0.2 seconds ahead along the flight. If something lies there, depth 1 lets the ball
      // fall farther and gives it the chance to hit; otherwise a random depth makes the splashes
      // land at different distances.
      depth = ahead ? 1 : static_cast<int>(rnd(pj["random_depth"][0].get<int>(), pj["random_depth"][1].get<int>()));
    }
    // A larger depth means a splash higher up the screen, farther out at sea: depth 1 splashes 27
    // above the bottom edge, depth 12 splashes 49 above it.
    if (p->y > b.bottom - pj.value("splash_above_bottom", 25.0) - 2 * depth) {
      // The place is copied before the projectile goes back to its pool.
      const double x = p->x, y = p->y;
      retire(p);
      new_splash(x, y, depth);
    }
  }
}

// ---- explosions, splashes, sparkles ----

void MinigamePirateBattle::new_explosion(double x, double y, int line) {
  // Explosions go on odd lines, so 18 becomes 17 and 17 stays.
  if (line % 2 == 0) line -= 1;
  const Json& ex = doc()["explosion"];
  auto boom = pools->take_as<d::Sprite>("explosion");
  if (!boom) {
    boom = sheet_sprite(std::string(kImages) + ex.value("sheet", ""), sprite_sheets_def::getBombExplosionData(), sprite_sheets_def::getBombExplosionSequences());
    // Without sheet data there is no explosion, and its particles and sound are left out too.
    if (!boom) return;
    pools->adopt(boom, "explosion");
  }
  line_layer(boom, line);
  boom->x = x;
  boom->y = y;
  boom->is_visible = true;
  boom->set_frame(1);
  boom->play();
  auto& kit = engine::particles::Kit::global(rt());
  // One emitter serves all explosions: it is moved to the new place and started again.
  kit.set_group("ExplosionEmmiter", layer("explosion"));
  kit.set_position("ExplosionEmmiter", x, y);
  kit.start("ExplosionEmmiter");
  boom->alpha = ex.value("alpha_from", 0.75);
  boom->x_scale = boom->y_scale = 0.5 - 2.0 * line / 75;
  lib_object::set_tween_slot(*boom, "transition", tween(boom, {{"alpha", 1}, {"xScale", 1 - line / 75.0}, {"yScale", 1 - line / 75.0}}, ex.value("grow_ms", 100.0)));
  std::weak_ptr<d::Sprite> wb = boom;
  // The sprite goes back to the pool after its fade, not when the timer fires, so it cannot be
  // reused while still being faded. With the defaults that is 900 ms after the hit. The callbacks
  // hold it weakly.
  lib_object::set_timer_slot(*boom, "timer", lib_object::timers().after(ex.value("life_ms", 800.0), guard([this, wb, ex](const engine::TimerEvent&) {
                                                                          auto b = wb.lock();
                                                                          if (!b) return;
                                                                          lib_object::set_tween_slot(*b, "transition", tween(b, {{"alpha", 0}}, ex.value("fade_ms", 100.0), {}, guard([this, wb] {
                                                                                                                          if (auto b2 = wb.lock()) pools->give_back(b2);
                                                                                                                        })));
                                                                        })));
  const Json& hits = doc()["sounds"]["hits"];
  if (!hits.empty()) sound(hits[static_cast<std::size_t>(rnd(1, static_cast<long long>(hits.size())) - 1)].get<std::string>());
}

void MinigamePirateBattle::new_splash(double x, double y, int depth) {
  const Json& sp = doc()["splash"];
  auto s = pools->take_as<d::Sprite>("splash");
  if (!s) {
    s = sheet_sprite(std::string(kImages) + sp.value("sheet", ""), sprite_sheets_def::getWaterSplashData(), sprite_sheets_def::getWaterSplashSequences());
    if (!s) return;
    pools->adopt(s, "splash");
  }
  // Anchored at the bottom edge, so the column of water rises from the point of impact.
  s->anchor_y = 1;
  // A depth above 0 puts the splash among the ships of that line and shrinks it, to 0.8 at depth
  // 15. A depth of 0 puts it in front of the scene.
  if (depth > 0) {
    line_layer(s, depth);
    s->x_scale = s->y_scale = 1 - depth / 75.0;
  } else {
    layer("front")->insert(s);
    s->x_scale = doc()["crates"].is_object() ? doc()["splash"].value("crate_x_scale", 1.15) : 1.15;
    s->y_scale = 1;
  }
  s->x = x;
  s->y = y;
  s->alpha = 1;
  s->is_visible = true;
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Sprite> ws = s;
  // Works like the timer in new_explosion(): wait, fade, and only then give the sprite back.
  lib_object::set_timer_slot(*s, "timer", lib_object::timers().after(sp.value("life_ms", 500.0), guard([this, ws, sp](const engine::TimerEvent&) {
                                                                       auto n = ws.lock();
                                                                       if (!n) return;
                                                                       lib_object::set_tween_slot(*n, "transition", tween(n, {{"alpha", 0}}, sp.value("fade_ms", 100.0), {}, guard([this, ws] {
                                                                                                                       if (auto n2 = ws.lock()) pools->give_back(n2);
                                                                                                                     })));
                                                                     })));
  const Json& sps = doc()["sounds"]["splashes"];
  if (!sps.empty()) sound(sps[static_cast<std::size_t>(rnd(1, static_cast<long long>(sps.size())) - 1)].get<std::string>());
}

void MinigamePirateBattle::new_sparkle(double x, double y) {
  const Json& sp = doc()["sparkle"];
  auto s = pools->take_as<d::Sprite>("sparkle");
  if (!s) {
    s = sheet_sprite(sp.value("sheet", ""), sprite_sheets_def::getSparkleParticlesData(), sprite_sheets_def::getSparkleParticlesSequence());
    if (!s) return;
    pools->adopt(s, "sparkle");
  }
  // Inserted on each use, not just on the first, since a pooled sprite has to return to a visible
  // layer.
  layer("explosion")->insert(s);
  s->blend = d::BlendMode::add;
  s->x = x;
  s->y = y + sp.value("dy", 10.0);
  s->alpha = 1;
  s->is_visible = true;
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Sprite> ws = s;
  lib_object::set_timer_slot(*s, "timer", lib_object::timers().after(sp.value("life_ms", 750.0), guard([this, ws, sp](const engine::TimerEvent&) {
                                                                       auto n = ws.lock();
                                                                       if (!n) return;
                                                                       lib_object::set_tween_slot(*n, "transition", tween(n, {{"alpha", 0}}, sp.value("fade_ms", 100.0), {}, guard([this, ws] {
                                                                                                                       if (auto n2 = ws.lock()) pools->give_back(n2);
                                                                                                                     })));
                                                                     })));
}

// ---- particles ----

void MinigamePirateBattle::build_particles() {
  auto& kit = engine::particles::Kit::global(rt());
  for (const auto& [name, settings] : tables().particle_types)
    if (!kit.has_type(name)) kit.create_type(name, settings);
  for (const auto& em : doc()["particles"]["emitters"]) {
    const std::string name = em.value("name", "");
    // Just these two are made at the start; other names in the table are passed over here.
    if (name != "WaterEmmiter" && name != "ExplosionEmmiter") continue;
    kit.create_emitter(name);
    if (em.contains("layer")) kit.set_group(name, layer(em.value("layer", "")));
    kit.set_repeating(name, em.value("loop", false));
    kit.attach(name, em.value("type", ""), em.value("rate", 100.0), em.value("duration", 100.0), em.value("delay", 0.0));
  }
}

// ---- the aiming hint ----

void MinigamePirateBattle::add_hint() {
  const Json& hd = doc()["hint"];
  hint_ = lib_object::new_object();
  hint_->name = "hint";
  hint_->x = my_ship->x + hd.value("dx", 20.0);
  hint_->y = my_ship->y + hd.value("dy", -5.0);
  layer("touch")->insert(hint_);
  items["hint"] = hint_;
  // Without sheet data the hint has a hand but no circle, and hint_loop() allows for that.
  const Json data = sprite_sheets_def::getTouchCircleData();
  if (data.is_object()) {
    auto circle = std::make_shared<d::Sprite>(d::ImageSheet::make(hd.value("circle", ""), data), sprite_sheets_def::getTouchCircleSequence());
    circle->name = "circle";
    circle->alpha = 0;
    hint_->insert(circle);
    hint_->items["circle"] = circle;
  }
  auto hand = picture(hd.value("hand", ""), hd.value("hand_width", 36.0), hd.value("hand_height", 46.0), "hand");
  hand->rotation = hd.value("hand_rotation", -45.0);
  hand->anchor_x = hd["hand_anchor"][0].get<double>();
  hand->anchor_y = hd["hand_anchor"][1].get<double>();
  hand->alpha = 0;
  hint_->insert(hand);
  hint_->items["hand"] = hand;
  hint_loop();
}

// One round of the hint: the hand shows, presses, drags back and lets go; then again.
void MinigamePirateBattle::hint_loop() {
  if (!hint_ || hint_gone_) return;
  auto h = hint_;
  auto hand = h->items["hand"];
  // count() is asked first because operator[] would add an empty "circle" entry to the map.
  auto circle = std::dynamic_pointer_cast<d::Sprite>(h->items.count("circle") ? h->items["circle"] : nullptr);
  std::weak_ptr<d::Node> self = weak_from_this();
  // The steps are chained through their completion callbacks, and each checks whether the hint has
  // gone. With the delays one round takes 100 + 200 for the hand to show, 100 + 500 for the drag
  // and 350 for the fade, 1250 ms in all.
  h->transitions.set("hand_in", tween(hand, {{"alpha", 1}}, 200, "inSine", [this, self, h, hand, circle] {
                       if (self.expired() || hint_gone_) return;
                       h->transitions.set("hand_press", tween(hand, {{"rotation", -50}, {"y", 2}}, 200, "outSine"));
                       if (circle) {
                         circle->set_frame(1);
                         circle->play();
                         h->transitions.set("circle_in", tween(circle, {{"alpha", 1}}, 100, "inSine"));
                         h->transitions.set("circle_out", tween(circle, {{"alpha", 0}}, 100, "outSine", nullptr, 750));
                       }
                       h->transitions.set("hand_move", tween(hand, {{"x", -50}, {"y", 40}}, 500, {}, [this, self, h, hand] {
                                                               if (self.expired() || hint_gone_) return;
                                                               h->transitions.set("hand_out", tween(hand, {{"alpha", 0}, {"rotation", -45}, {"y", 38}}, 350, "outQuart", [this, self, hand] {
                                                                                                      if (self.expired()) return;
                                                                                                      // Back to the start while the hand is unseen, so the
                                                                                                      // next round does not begin where this one ended.
                                                                                                      hand->x = hand->y = 0;
                                                                                                      hint_loop();
                                                                                                    }));
                                                             }, 100));
                     }, 100));
}

// ---- the per-frame handler ----

void MinigamePirateBattle::on_frame(double frame_ms) {
  if (!paused && my_ship && my_ship->dog) my_ship->dog->step(frame_ms);
  // Every frame is one fixed world step here: the balls leave as the dots show from the start.
  if (impulse_factor == 2) impulse_factor = 1;
  // The number of 60 Hz frames this one stands for: 33.3 ms gives 2. The upper limit of 4 keeps a
  // long hitch of 200 ms from counting as 12 and throwing everything forward at once.
  const double F = std::clamp(frame_ms / kFrameMs, 0.0, 4.0);
  // The distance the sea scenery moves on in this frame: a speed of 100 with the divisor 200 gives
  // 0.5 in a normal frame.
  step_ = row.speed / speed_divisor_ * F;
  // This and spawn_check() run whatever play_running says.
  plane_check();
  spawn_check();
  // The enemies move first, so the projectiles are swept against their new places. The splash
  // check follows the sweep, so a ball that can still strike something in this frame is not ended
  // by the water before it does.
  if (play_running) {
    plane_countdown -= F;
    scroll += step_ / 2;
    move_ships();
    move_zeppelins();
    wave_check();
    drift_clouds();
    sweep_projectiles();
    splash_check();
    crates_check();
  }
  // Planes have their own flag, because they go on flying while the rest of play stands still
  // after the last life and before a continue takes hold.
  if (planes_running) move_planes();
}

// ---- power-ups ----

void MinigamePirateBattle::apply_powerup(int kind) {
  if (!my_ship) return;
  const double ms = doc()["constants"].value("powerup_ms", 5000.0);
  if (kind == 1) {
    // Set before the touch is replayed below, since touch() looks at it to choose fast firing.
    my_ship->fast_shoot = true;
    if (focused && last_point_) {
      hide_dots();
      // A finger already held down sends no new start, so one is made up from its last point to
      // get the fast timer going without lifting it.
      touch(Touch{TouchPhase::began, (*last_point_)[0], (*last_point_)[1], touch_id_});
    }
    show_golden_cannon(true);
    // A second power-up of the same kind starts the full time again instead of ending when the
    // first would have.
    cancel_timer("stop_fast_shoot");
    timers.set("stop_fast_shoot", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) {
                                                              show_golden_cannon(false);
                                                              my_ship->fast_shoot = false;
                                                              if (focused && fast_point_) {
                                                                show_dots();
                                                                // Hands a held finger back to ordinary aiming. The
                                                                // dots are already shown, and "moved" keeps
                                                                // touch_plain() from popping them again and lets the
                                                                // next release fire.
                                                                last_phase_ = "moved";
                                                                touch(Touch{TouchPhase::moved, (*fast_point_)[0], (*fast_point_)[1], touch_id_});
                                                              }
                                                            })));
  } else if (kind == 2) {
    my_ship->shot_three = true;
    // The middle path is already on screen during a drag, so only the two side paths are added.
    if (focused && !my_ship->fast_shoot && drag_active_) show_dots(true);
    cancel_timer("stop_shot_three");
    timers.set("stop_shot_three", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) {
                                                              my_ship->shot_three = false;
                                                              if (my_ship->three_dots) hide_dots(true);
                                                            })));
  } else if (kind == 3) {
    heal();
  }
}

// ---- lives, the end and the continue ----

void MinigamePirateBattle::lose_life() {
  // Lives stop at 0: a hit after the last one changes nothing, the end is already under way.
  if (lives <= 0) return;
  --lives;
  if (auto u = ui.lock()) u->set_progress_life(tables().max_lives, lives);
  // From here on this was the last life: input and play are shut down, and two timers of 500 ms by
  // default lead through the sinking to the end screen.
  if (lives >= 1) return;
  release_focus();
  touch_enabled = false;
  // The power-up timers are cancelled, so what they would have put back later is put back here by
  // hand, including the plain cannon.
  cancel_timer("fast_shooting");
  cancel_timer("stop_fast_shoot");
  cancel_timer("stop_shot_three");
  hide_dots();
  show_golden_cannon(false);
  my_ship->fast_shoot = false;
  my_ship->shot_three = false;
  pause_enemies(true);
  // Goes over a copy because retire() shortens the list. Visible enemy balls blow up in the air,
  // while zeppelin bombs stay.
  for (const auto& p : std::vector<ProjectilePtr>(projectiles))
    if (p->is_visible && p->side == -2 && !p->zeppelin_bomb) {
      new_explosion(p->x, p->y, p->line);
      retire(p);
    }
  // planes_running is left alone here; death_callback() switches it off when the end screen comes.
  play_running = false;
  cancel_timer("lose_life");
  timers.set("lose_life", lib_object::timers().after(doc()["constants"].value("lose_life_ms", 500.0), guard([this](const engine::TimerEvent&) { death_callback(); })));
}

void MinigamePirateBattle::pause_enemies(bool on) {
  for (auto& s : enemy_ships) s->pause(on);
  for (auto& z : zeppelins) z->pause(on);
}

void MinigamePirateBattle::death_callback() {
  // Does nothing if the last hit already sank the ship. The call is needed when `lives` ran out
  // before `life`: after a continue with life 5 and four lives, four hits leave life at 1 and the
  // ship still afloat.
  sink();
  cancel_timer("show_over");
  timers.set("show_over", lib_object::timers().after(doc()["constants"].value("show_over_ms", 500.0), guard([this](const engine::TimerEvent&) {
                                                       planes_running = false;
                                                       if (auto u = ui.lock()) u->death_controller();
                                                     })));
}

void MinigamePirateBattle::continue_callback() {
  // A ship that sank at life 1 comes back at life 5, with its holes closed and the sails still
  // torn.
  for (int i = 0; i < 4; ++i) heal();
  // A continue always gives four lives.
  lives = tables().continue_lives;
  if (auto u = ui.lock()) u->set_progress_life(tables().max_lives, lives);
  engine::particles::Kit::global(rt()).set_frozen(false);
  airplane();
  unsink();
  // Planes fly again at once, while enemies, firing and touches wait for the timer below, which
  // gives the ship a second to rise.
  planes_running = true;
  world().resume();
  cancel_timer("continue_game");
  timers.set("continue_game", lib_object::timers().after(doc()["constants"].value("continue_game_ms", 1000.0), guard([this](const engine::TimerEvent&) {
                                                           pause_enemies(false);
                                                           play_running = true;
                                                           touch_enabled = true;
                                                         })));
}

// ---- pause and destroy ----

void MinigamePirateBattle::pause_callback() {
  // Both flags go off whichever way the call switches; only the resuming branch may turn them on
  // again.
  play_running = false;
  planes_running = false;
  auto& kit = engine::particles::Kit::global(rt());
  if (!paused) {
    // A finger held at the moment of pausing loses its focus, so it does not hold the cannon
    // through the pause.
    release_focus();
    paused = true;
    pause(true);
    world().pause();
    kit.set_frozen(true);
    for (const auto& f : {my_ship->flag_square, my_ship->flag_triangle})
      if (f) f->effect.set("amount", 0);
    hide_dots();
  } else {
    kit.set_frozen(false);
    paused = false;
    pause(false);
    world().resume();
    // lose_life() clears touch_enabled, so resuming after the last life does not start the battle
    // again.
    if (touch_enabled) play_running = planes_running = true;
    for (const auto& f : {my_ship->flag_square, my_ship->flag_triangle})
      if (f) f->effect.set("amount", doc()["ship"]["flag_effect"].value("amount", 0.07));
  }
}

void MinigamePirateBattle::destroy() {
  if (destroyed()) return;
  // The frame and touch listeners go first, so nothing calls into the game while it is being taken
  // apart.
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (touch_listener_ && touch_area) touch_area->remove_touch_listener(touch_listener_);
  auto& kit = engine::particles::Kit::global(rt());
  // The emitters and types live in the shared particle kit, not under this game's nodes, so they
  // have to be deleted by name.
  for (const auto& em : doc()["particles"]["emitters"]) kit.delete_emitter(em.value("name", ""));
  for (auto& z : zeppelins)
    for (auto& s : z->smoke) kit.delete_emitter(s);
  // Covers zeppelins and crates that are held in `items` but are not in the list above. It reads
  // `items` and so runs before the base class clears up.
  for (const auto& [key, item] : items)
    if (auto z = std::dynamic_pointer_cast<Zeppelin>(item))
      for (auto& s : z->smoke) kit.delete_emitter(s);
    else if (auto c = std::dynamic_pointer_cast<Crate>(item))
      kit.delete_emitter(c->trail);
  for (const auto& [name, settings] : tables().particle_types) kit.delete_type(name);
  // The ships sunk are reported in one sum on leaving, not one by one; a game without any reports
  // nothing.
  if (auto& nets = globals().gamenetworks; nets && sunk_count > 0) nets->increment_achievement("achievement_pirate_captain", sunk_count);
  LibObject::destroy();
  // The physics is reset after the nodes are destroyed, and the flag is cleared because this game
  // no longer owns a running world.
  if (started_physics_) minigame_scene::reset_game_physics();
  started_physics_ = false;
  pools.reset();
}

MinigamePirateBattlePtr new_minigame_pirate_battle() {
  // The object must belong to a shared_ptr before create() runs, because build() takes weak
  // pointers to it.
  auto g = std::make_shared<MinigamePirateBattle>();
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  // The scene gets functions, not a game: a fresh battle is made when the scene calls for it, and
  // a table error is read at the time it is asked for.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigamePirateBattle>>(
        "pirate_bg_music", [] { return new_minigame_pirate_battle(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_pirate_battle
