// Pirate battle's own ship: built and rocking on the water, hit and healed, sunk and raised again.
#include "game/minigames/pirate_battle/pirate_battle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/pirate_battle/internal.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

// ---- the player's ship ----

void MinigamePirateBattle::rock(const d::GroupPtr& g, double delay) {
  const Json& r = doc()["ship"]["rocking"];
  // The running loop is cancelled before the rotation is set, so an older tween cannot write over
  // the new starting angle. The "transition" slot is also the one sink() cancels to stop the
  // rocking.
  lib_object::cancel_tween_slot(*g, "transition");
  g->rotation = r.value("rotation_from", -1.0);
  engine::tween::Params p(r.value("ms", 2000.0), "continuousLoop");
  p.iterations = 0;
  p.delay = delay;
  lib_object::set_tween_slot(*g, "transition", lib_object::tweens().to(g, {{"y", r.value("y", 2.0)}, {"rotation", r.value("rotation_to", 1.0)}}, p));
}

// Builds the ship from the "ship" settings as nested groups: "all" takes the rocking, and the hull
// inside it takes the sinking, so the two movements never write to the same group. The physics
// body comes last and is fixed in place.
void MinigamePirateBattle::build_ship() {
  const auto b = minigame_scene::screen_bounds();
  const Json& s = doc()["ship"];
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
    // A part without a variant name uses picture number 1; otherwise the number picked here is
    // formatted into the image name.
    const int v = part["variant"].is_string() ? variant(part["variant"].get<std::string>().c_str(), part.value("variants", 1)) : 1;
    const std::string folder = part.value("game_folder", false) ? kImages : kShip;
    auto img = picture(folder + format(part.value("image", ""), v), part.value("width", 0.0), part.value("height", 0.0), key,
                       part.value("x", 0.0), part.value("y", 0.0));
    if (part.value("hidden", false)) img->is_visible = false;
    ship->items[key] = img;
    if (key == "cannon" || key == "golden_cannon") {
      // Whichever cannon picture comes first in the parts list creates the group; the second joins
      // it, so both turn together as the group rotates.
      if (!ship->cannon) {
        const Json& cg = s["cannon_group"];
        ship->cannon = std::make_shared<d::Group>();
        ship->cannon->name = "cannon_group";
        ship->cannon->x = cg.value("x", 68.0);
        ship->cannon->y = cg.value("y", -26.0);
        ship->cannon->rotation = cg.value("rotation", -25.0);
        ship->hull->insert(ship->cannon);
      }
      // The group now carries the position, so the picture's own offset is zeroed. With anchor_x
      // at 0.2 the barrel pivots a fifth of the way along its width instead of at its middle.
      img->x = img->y = 0;
      img->anchor_x = s["cannon_group"].value("anchor_x", 0.2);
      ship->cannon->insert(img);
      (key == "cannon" ? ship->cannon_image : ship->golden_cannon) = img;
      // Skips the insert into the hull at the end of the loop, which would take the picture out of
      // the cannon group.
      continue;
    }
    if (key == "flag_square" || key == "flag_triangle") {
      const Json& fe = s["flag_effect"];
      img->set_effect(fe.value("effect", ""));
      for (const char* p : {"amount", "intensity", "speed", "offset"}) img->effect.set(p, fe.value(p, 0.0));
      (key == "flag_square" ? ship->flag_square : ship->flag_triangle) = img;
    }
    if (key == "sails") ship->sails = img;
    ship->hull->insert(img);
  }
  const Json& holes = s["holes"];
  for (int i = 0; i < 3; ++i) {
    auto h = picture(std::string(kImages) + format(holes.value("image", ""), i + 1), holes.value("width", 240.0), holes.value("height", 122.0),
                     "hole_" + std::to_string(i + 1));
    // Holes start transparent and are faded in by hit() and out by heal(). Index 0 holds picture 1
    // and is the first to open.
    h->alpha = 0;
    ship->hull->insert(h);
    ship->holes[static_cast<std::size_t>(i)] = h;
  }
  ship->set_mask(std::string(kImages) + s["sea_mask"].value("image", ""));
  if (ship->mask) {
    ship->mask->x_scale = ship->mask->y_scale = s["sea_mask"].value("scale", 0.5);
    ship->mask->y = s["sea_mask"].value("y", -67.0);
  }
  const Json& dots = s["dots"];
  for (int p = 0; p < 3; ++p)
    for (int i = 1; i <= dots.value("count", 10); ++i) {
      // Dots grow along the path: with the default values dot 1 is 2.1 wide and dot 10 is 3.0.
      const double size = dots.value("size", 2.0) + dots.value("size_step", 0.1) * i;
      auto dot = picture(dots.value("image", ""), size, size, dots["paths"][static_cast<std::size_t>(p)].get<std::string>() + std::to_string(i));
      dot->alpha = 0;
      // The dots go into "all" and not the hull, so they rock with the ship but are not shrunk by
      // the hull's scale.
      ship->all->insert(dot);
      ship->dots[static_cast<std::size_t>(p)].push_back(dot);
    }
  rock(ship->all, 0);

  const Json& pb = doc()["bodies"]["player_ship"];
  ph::BodyDef def;
  def.type = ph::BodyType::static_body;
  // Without a loaded shape table the body falls back to a 96 by 48 box.
  auto fixtures = shape_tables::fixtures_or_box(player_shape_ ? &*player_shape_ : nullptr, pb.value("shape", "pet_ship"), 96, 48);
  for (auto& f : fixtures) {
    f = f.with(0, 0, 0);
    // A fixture that brings no group of its own gets the ship's, -1 by default. new_bomb() uses
    // the same number for the player's shots, and the filter keeps the two apart.
    if (f.filter.group_index == 0) f.filter = group_filter(pb.value("group", -1));
  }
  ship->body = world().add_body(ship, def, fixtures);
}

// Takes one life from the ship and shows the damage for the new value. On the last life the count
// stays at 1 and the ship sinks instead; lose_life() runs in both cases.
void MinigamePirateBattle::hit() {
  auto& s = *my_ship;
  const Json& h = doc()["ship"]["holes"];
  if (s.life == 1) {
    sink();
  } else {
    --s.life;
    // The life is already lowered here: 7, 6 and 5 pick sail masks 1, 2 and 3.
    if (s.life >= 5 && s.life <= 7 && s.sails) {
      s.sails->set_mask(std::string(kImages) + format(doc()["ship"].value("sails_mask", ""), 8 - s.life));
    } else if (s.life >= 2 && s.life <= 4) {
      // Lives 4, 3 and 2 open holes 0, 1 and 2. Falling to 1 adds no new damage picture.
      auto hole = s.holes[static_cast<std::size_t>(4 - s.life)];
      lib_object::set_tween_slot(*hole, "transition", tween(hole, {{"alpha", 1}}, h.value("fade_ms", 75.0), "inSine"));
    }
  }
  lose_life();
}

// Undoes the last step of hit(), reading the life before it is raised. At full life it returns
// early, so the game's own lives are not raised either.
void MinigamePirateBattle::heal() {
  auto& s = *my_ship;
  if (s.life >= 8) return;
  const Json& h = doc()["ship"]["holes"];
  if (s.life == 7 && s.sails) s.sails->set_mask("");
  else if ((s.life == 6 || s.life == 5) && s.sails)
    s.sails->set_mask(std::string(kImages) + format(doc()["ship"].value("sails_mask", ""), 7 - s.life));
  else if (s.life >= 2 && s.life <= 4) {
    // The index is 4 minus the life, the same hole hit() opened on reaching this life: at life 3
    // it is hole 1.
    auto hole = s.holes[static_cast<std::size_t>(5 - s.life - 1)];
    lib_object::set_tween_slot(*hole, "transition", tween(hole, {{"alpha", 0}}, h.value("fade_ms", 75.0)));
  }
  s.life = std::min(s.life + 1, 8);
  // The ship's life and the game's lives are separate counts with separate caps, and the progress
  // bar shows the second.
  lives = std::min(lives + 1, tables().max_lives);
  if (auto u = ui.lock()) u->set_progress_life(tables().max_lives, lives);
}

// Runs once per sinking: the flag makes repeated calls return, and projectile_collision() ignores
// the ship while it is set.
void MinigamePirateBattle::sink() {
  auto& s = *my_ship;
  if (s.sank) return;
  hide_dots();
  if (s.body) s.body->set_sensor(true);
  s.sank = true;
  lib_object::cancel_tween_slot(*s.all, "transition");
  const Json& k = doc()["ship"]["sink"];
  auto hull = s.hull;
  s.transitions.set("sink_1", tween(hull, {{"rotation", k[0].value("rotation", 30.0)}, {"x", k[0].value("x", 20.0)}, {"y", k[0].value("y", 40.0)}},
                                    k[0].value("ms", 200.0)));
  // The second stage moves the same properties as the first, so its delay has to cover the first
  // stage's duration: 200 ms for both by default.
  s.transitions.set("sink_2", tween(hull, {{"alpha", k[1].value("alpha", 0.5)}, {"x", k[1].value("x", 50.0)}, {"y", k[1].value("y", 115.0)},
                                           {"rotation", k[1].value("rotation", 10.0)}},
                                    k[1].value("ms", 500.0), {}, nullptr, k[1].value("delay", 200.0)));
}

void MinigamePirateBattle::unsink() {
  auto& s = *my_ship;
  if (!s.sank) return;
  const Json& u = doc()["ship"]["unsink"];
  // Both sinking stages must stop first, or one still running would pull the hull back down.
  s.cancel_transition("sink_1");
  s.cancel_transition("sink_2");
  // The shift is relative to where the hull lies: from the default resting place of 50, 115 it
  // jumps to 10, 85, and the tween below brings it to 0, 0.
  s.hull->x += u.value("dx", -40.0);
  s.hull->y += u.value("dy", -30.0);
  s.hull->rotation = u.value("rotation", -5.0);
  s.hull->alpha = 1;
  // The ship can be struck again from this moment, while it is still rising. Its life count is not
  // changed here.
  s.sank = false;
  if (s.body) s.body->set_sensor(false);
  auto& kit = engine::particles::Kit::global(rt());
  kit.set_group("WaterEmmiter", layer("ship"));
  kit.set_position("WaterEmmiter", s.x + u["water"][0].get<double>(), s.y + u["water"][1].get<double>());
  kit.start("WaterEmmiter");
  if (auto node = kit.emitter_node("WaterEmmiter"))
    transitions.set("water", tween(node, {{"y", s.y + u.value("water_to_dy", 20.0)}}, u.value("ms", 2000.0)));
  std::weak_ptr<d::Node> self = weak_from_this();
  // Rocking resumes once the hull is level, and not if the ship was sunk again during the rise.
  s.transitions.set("unsink", tween(s.hull, {{"x", 0}, {"y", 0}, {"rotation", 0}}, u.value("ms", 2000.0), {}, guard([this] {
                                      if (my_ship && !my_ship->sank) rock(my_ship->all, 0);
                                    })));
}

}  // namespace game::minigame_pirate_battle
