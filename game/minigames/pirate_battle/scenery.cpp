// Pirate battle's backdrop: the sky, the sea and the land behind, and the clouds that drift.
#include "game/minigames/pirate_battle/pirate_battle.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/pirate_battle/internal.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

// ---- the backdrop and the clouds ----

void MinigamePirateBattle::build_backdrop() {
  // The pictures are filed in items by name because fit_view looks them up there to move or
  // stretch them when the view changes.
  const auto b = minigame_scene::screen_bounds();
  const Json& bd = doc()["backdrop"];
  const std::string g = kImages;
  auto sky = picture(g + bd["sky"].value("image", ""), b.W, bd["sky"].value("height", 360.0), "bg_sky", b.cx, b.top);
  // Hung from its top edge, the sky keeps to the top of the view; the two seas are anchored at
  // their bottom edge for the same reason.
  sky->anchor_y = 0;
  layer("back")->insert(sky);
  items["bg_sky"] = sky;
  const double sun_x = b.cx + bd["sun"].value("dx", 75.0), sun_y = b.bottom - bd["sun"].value("up", 105.0);
  const Json& sh = bd["sun_shine"];
  auto shine = picture(g + sh.value("image", ""), sh.value("size", 99.0), sh.value("size", 99.0), "sun_shine", sun_x, sun_y);
  shine->blend = d::BlendMode::add;
  shine->alpha = sh.value("alpha", 0.25);
  // The shine goes in before the sun and shares its centre, so the sun is drawn over its glow.
  layer("back")->insert(shine);
  items["sun_shine"] = shine;
  auto sun = picture(g + bd["sun"].value("image", ""), bd["sun"].value("size", 48.0), bd["sun"].value("size", 48.0), "sun", sun_x, sun_y);
  layer("back")->insert(sun);
  items["sun"] = sun;
  {
    engine::tween::Params p(sh.value("ms", 3000.0), "continuousLoop");
    p.iterations = 0;
    lib_object::set_tween_slot(*shine, "transition",
                               lib_object::tweens().to(shine, {{"alpha", sh.value("to_alpha", 0.15)}, {"xScale", sh.value("to_scale", 1.2)}, {"yScale", sh.value("to_scale", 1.2)}}, p));
  }
  auto sea = picture(g + bd["sea"].value("image", ""), b.W, bd["sea"].value("height", 106.0), "gr_sea", b.cx, b.bottom);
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
  for (const auto& is : bd["islands"]) {
    auto group = std::make_shared<d::Group>();
    // fit_view finds the islands by this "island_" prefix, however many there are.
    group->name = "island_" + std::to_string(++n);
    group->x = b.cx + is.value("dx", 0.0);
    group->y = b.bottom - bd.value("islands_up", 88.0);
    group->x_scale = group->y_scale = bd.value("islands_scale", 0.5);
    // Flipping the group mirrors island and shadow together; a scale of 0.5 becomes -0.5 across
    // and stays 0.5 down.
    if (is.value("mirrored", false)) group->x_scale = -group->x_scale;
    auto shadow = picture(std::string(kLand) + is.value("shadow", ""), is.value("width", 0.0), is.value("shadow_height", 62.0), "shadow");
    // The document gives colours from 0 to 255 and the engine takes 0 to 1, so 51 becomes 0.2.
    shadow->tint = d::Color{tint[0].get<float>() / 255, tint[1].get<float>() / 255, tint[2].get<float>() / 255, 1};
    group->insert(shadow);
    group->insert(picture(std::string(kLand) + is.value("image", ""), is.value("width", 0.0), is.value("height", 0.0), "island", 0,
                          is.value("y", 0.0)));
    layer("water")->insert(group);
    items[group->name] = group;
  }
  auto front = picture(g + bd["front_sea"].value("image", ""), b.W, bd["front_sea"].value("height", 96.0), "gr_sea_front", b.cx, b.bottom);
  front->anchor_y = 1;
  layer("front")->insert(front);
  items["gr_sea_front"] = front;
}

// Moves a running battle into a view of another size. The caller passes the old bounds, and
// screen_bounds() must already give the new ones, as each shift is the difference between the two.
void MinigamePirateBattle::fit_view(const minigame_scene::ScreenBounds& was) {
  const auto b = minigame_scene::screen_bounds();
  // If the right edge goes from 480 to 520 and the left from 0 to -40, dr is 40, dx is -40 and the
  // middle does not move.
  const double dx = b.left - was.left, dy = b.bottom - was.bottom, dr = b.right - was.right;
  auto down = [dy](const d::NodePtr& n) {
    if (n) n->y += dy;
  };
  // The sun and the islands stand across from the view's middle and on the sea.
  auto on_the_sea = [dy, mid = b.cx - was.cx](const d::NodePtr& n) {
    if (n) n->x += mid, n->y += dy;
  };
  if (auto sky = items["bg_sky"]) {
    sky->x = b.cx;
    sky->y = b.top;
    sky->set_width(b.W);
  }
  for (const char* key : {"gr_sea", "gr_sea_front"})
    if (auto sea = items[key]) {
      sea->x = b.cx;
      sea->y = b.bottom;
      sea->set_width(b.W);
    }
  for (const char* key : {"sun_shine", "sun", "sun_reflection"}) on_the_sea(items[key]);
  for (const auto& [key, n] : items)
    if (key.rfind("island_", 0) == 0) on_the_sea(n);
  // The countdown between waves stands at the view's middle.
  if (countdown_) countdown_->x += b.cx - was.cx, countdown_->y += b.cy - was.cy;
  for (const d::NodePtr& n : {d::NodePtr(my_ship), touch_area, d::NodePtr(hint_)})
    if (n) {
      n->x += dx;
      n->y += dy;
    }
  // What comes in from beyond the right edge keeps its distance from it: the wave's ships still
  // to come, the ships under way, the zeppelins and the supply planes (which fly by the top). A
  // ship that stopped before the player's ship stays before it, one held up behind another
  // moves with that one, and one under way comes no nearer than the stopped ones.
  for (auto& p : pending_spawns) p.x += dr;
  const Tables& t = tables();
  // Sorting a copy leaves the order of enemy_ships alone.
  auto ships = enemy_ships;
  // Going from left to right, a ship ahead is dealt with before those it holds up, so its shift is
  // already in the map when they look for it.
  std::stable_sort(ships.begin(), ships.end(), [](const auto& a, const auto& c) { return a->x < c->x; });
  std::map<const EnemyShip*, double> moved;
  for (const auto& s : ships) {
    down(s);
    // Sunk ships only follow the sea's height.
    if (!s->sank && my_ship) {
      double by = dr;
      if (s->size > 1 && s->at_line) by = dx;
      else if (auto it = moved.find(s->held_by); s->size > 1 && it != moved.end()) by = it->second;
      else if (s->size > 1) {
        // The player's ship has been moved above, so this is the stopping place in the new view.
        // With it at 100, a line of 30 and a width of 80, stop is 100 + 75 - 10 + 40 = 205. A ship
        // at 260 with dr = -80 then moves only -55 and ends at 205.
        const double stop = my_ship->x + 75 - s->line / 3.0 + t.kinds[static_cast<std::size_t>(s->size - 1)].width / 2;
        by = std::max(dr, stop - s->x);
      }
      s->x += by;
      moved[s.get()] = by;
    }
    if (s->body) s->body->set_position(s->x, s->y);
  }
  for (const auto& z : zeppelins) {
    down(z);
    if (!z->sank) z->x += dr;
    if (z->body) z->body->set_position(z->x, z->y);
  }
  for (const auto& p : planes) {
    // The sink tween runs to fixed targets and would overwrite a shift.
    if (p->sank) continue;
    p->x += dr;
    p->y += b.top - was.top;
    if (p->body) p->body->set_position(p->x, p->y);
  }
  lay_out_clouds();
}

void MinigamePirateBattle::build_clouds() {
  const auto b = minigame_scene::screen_bounds();
  const Json& c = doc()["clouds"];
  const Json& tint = c["tint"];
  const double margin = c.value("margin", 150.0);
  // Drawn once, so all the clouds drift the same way.
  cloud_direction_ = rnd(1, 2) == 1 ? -1 : 1;
  for (const auto& kind : c["kinds"]) {
    const int count = kind.value("count", 0);
    const Json& images = kind["images"];
    // The test for an empty list comes before each draw, so rnd is never asked for a number from 1
    // to 0.
    for (int i = 1; i <= count && !images.empty(); ++i) {
      const Json& look = images[static_cast<std::size_t>(rnd(1, static_cast<long long>(images.size())) - 1)];
      auto img = picture(std::string(kLand) + look[0].get<std::string>(), look[1].get<double>(), look[2].get<double>(),
                         "cloud_" + kind.value("kind", std::string()) + "_" + std::to_string(i));
      img->anchor_y = kind.value("anchor_y", 0.5);
      img->tint = d::Color{tint[0].get<float>() / 255, tint[1].get<float>() / 255, tint[2].get<float>() / 255, 1};
      // Spreads each kind evenly over the view and both margins. Four clouds on a width of 480
      // with margins of 150 stand 195 apart, at -150, 45, 240 and 435 when the left edge is 0.
      img->x = b.left - margin + (i - 1) * (b.W + 2 * margin) / count;
      // fmod keeps the sign of its first operand, so a view whose top is negative can give a
      // negative rest. With the top at -20 and the default 245, the first cloud gets -40, which
      // the next line lifts to 205.
      const double raw = std::fmod(2 * b.top + (i - 1) * c.value("y_step", 60.0), c.value("y_mod", 245.0));
      img->y = (raw < 0 ? raw + c.value("y_mod", 245.0) : raw) - (360 - b.H) / 2;
      img->x_scale = img->y_scale = rnd(c["scale"][0].get<int>(), c["scale"][1].get<int>()) / 10.0;
      layer("clouds")->insert(img);
      items[img->name] = img;
      // Besides the speed, the starting height and the share of the band are kept: drift_clouds
      // measures new heights from the one, and lay_out_clouds starts again from the other.
      clouds_.push_back({img, kind.value("kind", std::string()) == "high",
                         rnd(c["speed"][0].get<int>(), c["speed"][1].get<int>()) / c.value("speed_divisor", 15.0), img->y,
                         double(i - 1) / count});
    }
  }
}

namespace {
// One frame of a cloud's drift along its band, from `from` to `to`: past one end it comes back
// at the other. True when it came back.
bool drift(double& x, double by, double from, double to) {
  x += by;
  // The overshoot is dropped: on a band from -150 to 630, a cloud at 629 moving by 3 comes back at
  // exactly -150, not -148.
  if (x < from) x = to;
  else if (x > to) x = from;
  else return false;
  return true;
}
}  // namespace

// Puts the clouds where they would be had they drifted in this view from the start, by replaying
// the counted steps from each one's share. Heights are left as they are.
void MinigamePirateBattle::lay_out_clouds() {
  const auto b = minigame_scene::screen_bounds();
  const double from = b.left - cloud_margin_, to = b.right + cloud_margin_;
  for (auto& cloud : clouds_) {
    double x = from + cloud.share * (to - from);
    // The steps are replayed one by one because each return drops its overshoot, which a single
    // multiplication and remainder would not match. The work grows with the steps counted so far.
    for (long long i = 0; i < cloud_steps_; ++i) drift(x, cloud_direction_ * cloud.speed * impulse_factor, from, to);
    cloud.image->x = x;
  }
}

void MinigamePirateBattle::drift_clouds() {
  const auto b = minigame_scene::screen_bounds();
  const double margin = cloud_margin_;
  // Every drift must be counted, or the next lay_out_clouds would set the clouds back.
  ++cloud_steps_;
  for (auto& cloud : clouds_) {
    double x = cloud.image->x;
    const bool wrapped = drift(x, cloud_direction_ * cloud.speed * impulse_factor, b.left - margin, b.right + margin);
    cloud.image->x = x;
    if (wrapped && cloud.high) {
      const Json& c = doc()["clouds"];
      // Measured from first_y and not from the present height, so repeated returns do not add up:
      // 60 with a draw of 10 and the default shift gives 45 each time.
      cloud.image->y = cloud.first_y + rnd(c["high_wrap_y"][0].get<int>(), c["high_wrap_y"][1].get<int>()) + c.value("high_wrap_shift", -25.0);
    }
  }
}

}  // namespace game::minigame_pirate_battle
