// The treasure island's scenery: the clouds, the island, the moving water and the ship.
#include "game/minigames/treasure_island/treasure_island.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/pool.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/treasure_island/internal.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_treasure_island {

using namespace detail;

// ---- scenery ----

void MinigameTreasureIsland::load_clouds() {
  const Json& c = sec(sec(tables().doc, "scenery"), "clouds");
  // One sign is drawn for all clouds, so they drift the same way, while each gets a speed of its
  // own further down.
  const double sign = rnd(1, 2) == 1 ? 1 : -1;
  const Json speed = c.value("speed", Json::array({1, 5}));
  const Json scales = c.value("scales", Json::array({0.8, 0.9, 1.0}));
  const double wrap = c.value("wrap", 250.0);
  drift_.wrap = wrap;
  drift_.at_fps = c.value("at_fps", 30.0);
  const Json jitter = c.value("high_jitter", Json::array({-4, 5}));
  drift_.high_jitter[0] = jitter[0].get<long long>();
  drift_.high_jitter[1] = jitter[1].get<long long>();
  // The counter runs on through both kinds, because the names made from it are keys in items and
  // must not repeat.
  int n = 0;
  for (const char* kind : {"low", "high"}) {
    const Json& k = sec(c, kind);
    const int count = k.value("count", 0);
    const Json& images = sec(k, "images");
    if (count <= 0 || !images.is_array() || images.empty()) continue;
    // The clouds are spread evenly over the view plus the wrap distance on both sides. With W 320,
    // a wrap of 250 and four clouds the spacing is 205, so they start at -250, -45, 160 and 365.
    const double spacing = (W + 2 * wrap) / count;
    for (int i = 1; i <= count; ++i) {
      const Json& l = images[static_cast<std::size_t>(rnd(1, static_cast<long long>(images.size())) - 1)];
      auto img = look(l, kOutside, "cloud_" + std::to_string(++n));
      img->x = -wrap + (i - 1) * spacing;
      // The heights rise by y_step and start over at y_mod: with 20 and 50 the first five clouds
      // stand at 340, 320, 300, 330 and 310.
      img->y = c.value("first_y", 340.0) - std::fmod((i - 1) * c.value("y_step", 20.0), c.value("y_mod", 50.0));
      if (k.value("bottom_anchored", false)) img->anchor_y = 1;
      img->tint = colour(c.value("tint", Json::array({255, 172, 255})));
      const double s = scales[static_cast<std::size_t>(rnd(1, static_cast<long long>(scales.size())) - 1)].get<double>();
      img->x_scale = img->y_scale = s;
      layer("clouds")->insert(img);
      items[img->name] = img;
      const double v = sign * static_cast<double>(rnd(speed[0].get<long long>(), speed[1].get<long long>())) / c.value("speed_per", 15.0);
      // The starting height is stored beside the speed, so a later change of the cloud's y can be
      // measured from it.
      clouds_.push_back({img, v, img->y, std::string(kind) == "high"});
    }
  }
}

// The order of the inserts is the order of drawing, back to front, within each layer. Moving a
// block therefore changes what covers what.
void MinigameTreasureIsland::add_island() {
  const Json& sc = sec(tables().doc, "scenery");
  const std::string game_dir = kImages;
  // The far islands over a second copy of the far sea.
  const Json& is = sec(sc, "islands");
  {
    const Json& sb = sec(sc, "sea_back");
    auto sea = picture(game_dir + sb.value("image", "sea_back.png"), W, sb.value("height", 184.0), "sea_islands", CX,
                       sb.value("bottom", 524.0));
    sea->anchor_y = 1;
    layer("islands")->insert(sea);
    items["sea_islands"] = sea;
    const auto& places = is.value("places", Json::array());
    const auto& kinds = is.value("kinds", Json::array());
    // Places and kinds are matched by position, and the loop stops at the end of the shorter list.
    for (std::size_t i = 0; i < places.size() && i < kinds.size(); ++i) {
      auto g = std::make_shared<d::Group>();
      g->name = "island_far_" + std::to_string(i + 1);
      g->x = places[i][0].get<double>();
      g->y = places[i][1].get<double>();
      g->x_scale = g->y_scale = is.value("scale", 0.5);
      auto shadow = look(kinds[i]["shadow"], kOutside, g->name + "_shadow");
      shadow->tint = colour(is.value("shadow_tint", Json::array({92, 191, 165})));
      g->insert(shadow);
      auto island = look(kinds[i]["island"], kOutside, g->name + "_image");
      // The height comes from the kind's own y, replacing any that look has read from the
      // picture's entry.
      island->y = kinds[i].value("y", 0.0);
      g->insert(island);
      layer("islands")->insert(g);
      items[g->name] = g;
    }
  }
  // The back layer: the sky again, the stars, the island, the near sea and the rings.
  const auto back = layer("back");
  const Json& b2 = sec(sc, "bg_2");
  auto bg2 = picture(game_dir + b2.value("image", "bg.png"), W, b2.value("height", 570.0), "bg_2", CX, CY);
  bg2->alpha = b2.value("alpha", 0.3);
  back->insert(bg2);
  items["bg_2"] = bg2;
  const Json& st = sec(sc, "stars");
  // The table gives the top edge in screen coordinates, so the scene's own y is taken off: -70
  // with the scene at 20 becomes -90. The anchor of 0 makes this the picture's top.
  auto stars = picture(game_dir + st.value("image", "stars.png"), st.value("width", 672.0), st.value("height", 360.0), "stars", CX,
                       st.value("top_view_y", -70.0) - y);
  stars->anchor_y = 0;
  back->insert(stars);
  items["stars"] = stars;

  const Json& il = sec(sc, "island");
  auto island = std::make_shared<d::Group>();
  island->name = "island";
  island->x = CX + il.value("x", -10.0);
  island->y = il.value("y", 465.0);
  island->x_scale = island->y_scale = il.value("scale", 0.85);
  auto front = look(il["front"], kOutside, "island_front");
  front->anchor_y = 1;
  island->insert(front);
  const Json& fl = sec(il, "flag");
  auto flag_group = std::make_shared<d::Group>();
  flag_group->name = "flag_group";
  flag_group->x = fl.value("x", -67.0);
  flag_group->y = fl.value("y", -130.0);
  auto flag = look(fl["flag"], game_dir, "flag");
  flag->set_effect("filter.custom.flag_shader");
  const Json& fe = sec(fl, "effect");
  for (const char* k : {"amount", "intensity", "speed", "offset"}) flag->effect.set(k, fe.value(k, 0.0));
  // Kept so that pause_callback can still the flag and set it waving again.
  flag_ = flag;
  flag_group->insert(flag);
  flag_group->insert(look(fl["stick"], game_dir, "flag_stick"));
  island->insert(flag_group);
  const Json& palm = sec(il, "palm");
  int n = 0;
  // The palms share their shadow, trunk, leaves and coconuts. An entry in the list gives just the
  // place and the stones.
  for (const auto& p : il.value("palms", Json::array())) {
    auto g = std::make_shared<d::Group>();
    g->name = "palm_" + std::to_string(++n);
    g->x = p.value("x", 0.0);
    g->y = p.value("y", 0.0);
    g->insert(look(palm["shadow"], kOutside, "palm_shadow"));
    g->insert(look(palm["trunk"], kOutside, "palm_trunk"));
    int leaf = 0;
    for (const auto& l : palm.value("leaves", Json::array())) g->insert(look(l, kOutside, "palm_leaves_" + std::to_string(++leaf)));
    g->insert(look(palm["coconuts"], kOutside, "palm_coconuts"));
    g->insert(look(p["stones"], game_dir, stem(p["stones"][0].get<std::string>())));
    island->insert(g);
  }
  back->insert(island);
  items["island"] = island;

  const Json& sf = sec(sc, "sea_front");
  auto sea_front = picture(game_dir + sf.value("image", "sea_front.png"), sf.value("width", 360.0), sf.value("height", 161.0),
                           "sea_front", CX, sf.value("bottom", 593.0));
  sea_front->anchor_y = 1;
  // item_contact receives this type as its tag. Without it items would fall through the sea with
  // no splash, no lost health and no way back to the pool from here.
  sea_front->props["type"] = "water";
  back->insert(sea_front);
  items["sea_front"] = sea_front;
  {
    const Json& w = sec(sec(tables().doc, "static_bodies"), "water");
    // The table holds the full width and height, while the fixture takes half of each: 200 by 4 is
    // passed as 100 and 2.
    const Json box = w.value("box", Json::array({200, 4}));
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    // The body stands at the image's bottom centre; the strip lies above it.
    world().add_body(sea_front, def, {ph::FixtureDef::box(box[0].get<double>() / 2, box[1].get<double>() / 2, 0,
                                                          -w.value("above_bottom", 97.0))});
  }

  const Json& wr = sec(sc, "water");
  const int rings = wr.value("rings", 3);
  for (int i = 1; i <= rings; ++i) {
    auto r = picture(game_dir + wr.value("image", "water_circle.png"), wr.value("width", 503.0), wr.value("height", 66.0),
                     "water_circle_" + std::to_string(i), CX, wr.value("bottom", 469.0));
    r->anchor_y = 1;
    r->alpha = 0;
    back->insert(r);
    items[r->name] = r;
    // The ring and its moving flag are added together, so the same index finds both in
    // animate_water.
    rings_.push_back(r);
    ring_moving_.push_back(false);
  }
  // The ticks go round the rings in turn: with three rings they give 1, 2, 3 and then 1 again. The
  // ring count is the divisor, so it must not be 0.
  timers.set("animate_water", lib_object::timers().after(wr.value("every", 1500.0), guard([this, rings](const engine::TimerEvent&) {
                                                           animate_water(water_ticks_++ % rings + 1);
                                                         }),
                                                         0));
}

void MinigameTreasureIsland::animate_water(int ring) {
  // Rings are counted from 1. One still on its way is left alone, so a new round cannot start over
  // unfinished legs.
  if (ring < 1 || ring > int(rings_.size()) || ring_moving_[std::size_t(ring - 1)]) return;
  const Json& wr = sec(sec(tables().doc, "scenery"), "water");
  auto r = rings_[std::size_t(ring - 1)];
  ring_moving_[std::size_t(ring - 1)] = true;
  r->y = wr.value("start_y", 464.0);
  r->alpha = 0;
  const Json delay = wr.value("delay", Json::array({1, 100}));
  double at = static_cast<double>(rnd(delay[0].get<long long>(), delay[1].get<long long>()));
  // All legs are set up at once, each delayed by the time of those before it. After a delay of 50,
  // legs of 400 and 600 begin at 50 and 450. Each needs its own slot, or the next would take its
  // place.
  const auto legs = wr.value("legs", Json::array());
  for (std::size_t i = 0; i < legs.size(); ++i) {
    const Json& leg = legs[i];
    const double ms = static_cast<double>(rnd(leg["time"][0].get<long long>(), leg["time"][1].get<long long>()));
    // Only the last leg gets a callback, which frees the ring for its next round.
    std::function<void()> done;
    if (i + 1 == legs.size())
      done = guard([this, ring] { ring_moving_[std::size_t(ring - 1)] = false; });
    transitions.set("ring_" + std::to_string(ring) + "_" + std::to_string(i + 1),
                    tween(r, {{"alpha", leg.value("alpha", 0.0)}, {"y", leg.value("y", 0.0)}}, ms, {}, done, at));
    at += ms;
  }
}

void MinigameTreasureIsland::new_ship() {
  const Json& s = sec(sec(tables().doc, "scenery"), "ship");
  ship_ = std::make_shared<d::Group>();
  ship_->name = "ship";
  // The ship starts anywhere across the view. The lower limit of 1 on W keeps the range of the
  // draw from turning round.
  ship_->x = static_cast<double>(rnd(1, static_cast<long long>(std::max(1.0, W))));
  ship_->y = s.value("y", 363.0);
  const Json& mk = sec(s, "mask");
  ship_->set_mask(std::string(kPirate) + mk.value("image", "ship_sea_mask.png"));
  if (ship_->mask) {
    ship_->mask->x_scale = ship_->mask->y_scale = mk.value("scale", 0.25);
    ship_->mask->y = mk.value("y", 2.0);
  }
  // The hull's pictures are centred on the group, whose bottom edge (48 below) stands on the
  // ship's place.
  auto hull = std::make_shared<d::Group>();
  hull->name = "hull";
  hull->rotation = s.value("hull_rotation", -1.0);
  const double sc = s.value("scale", 0.5);
  hull->x_scale = hull->y_scale = sc;
  // The third value of the back's entry is its height. With 96 and a scale of 0.5 the hull is
  // raised by 24, which puts its lower edge on the ship's place.
  const double half = s["back"][2].get<double>() / 2;
  hull->y = -half * sc;
  hull->insert(look(s["back"], kPirate, "ship_back"));
  for (const char* part : {"sails", "pattern", "shine"}) {
    auto i = look(s[part], kPirate, std::string("ship_") + part);
    // look reads a fourth value as x, but in the shine's entry it is the alpha used below. Setting
    // x and y to 0 undoes that and keeps the parts centred on the hull.
    i->x = i->y = 0;
    if (std::string(part) == "shine") {
      i->set_blend("add");
      i->alpha = s["shine"].size() > 3 ? s["shine"][3].get<double>() : 0.25;
    }
    hull->insert(i);
  }
  const Json& cn = sec(s, "cannon");
  auto cannon_group = std::make_shared<d::Group>();
  cannon_group->name = "cannon_group";
  cannon_group->y = cn.value("group_y", 26.0);
  cannon_group->set_mask(std::string(kPirate) + cn.value("mask", "e_ship1_front_mask.png"));
  // The land ship's cannon picture, shown at a third of its size on the small ship.
  const double cannon_scale = cn.value("scale", 1.0 / 3);
  auto cannon = picture(cn.value("image", "images/outside/ship/canon.png"), cn.value("width", 50.7) * cannon_scale,
                        cn.value("height", 22.1) * cannon_scale, "cannon",
                        cn.value("x", 23.0), cn.value("y", 2.0));
  cannon->anchor_x = cn.value("anchor_x", 0.2);
  cannon->rotation = cn.value("rotation", 340.0);
  cannon_group->insert(cannon);
  hull->insert(cannon_group);
  auto front = look(s["front"], kPirate, "ship_front");
  front->x = 0;
  // Here the fourth value is a height. look has put it in x, so x is cleared and the value is used
  // as y.
  front->y = s["front"][3].get<double>();
  hull->insert(front);
  ship_->insert(hull);
  layer("ships")->insert(ship_);
  items["ship"] = ship_;
  // Comes last because reset_ship looks the hull up inside the ship and then the sails and pattern
  // inside the hull.
  reset_ship();
}

// Gives the ship a new direction, speed and colours without building it again. A draw of 10 to 15
// over 80 gives a speed of 0.125 to 0.1875 either way.
void MinigameTreasureIsland::reset_ship() {
  const Tables& t = tables();
  const Json& s = sec(sec(t.doc, "scenery"), "ship");
  const double dir = rnd(1, 2) == 1 ? 1 : -1;
  const Json sp = s.value("speed", Json::array({10, 15}));
  ship_speed_ = dir * static_cast<double>(rnd(sp[0].get<long long>(), sp[1].get<long long>())) / s.value("speed_per", 80.0);
  ship_base_y_ = s.value("base_y", 362.0);
  drift_.ship_range = s.value("range", 50.0);
  const Json jitter = s.value("jitter", Json::array({-2, 2}));
  drift_.ship_jitter[0] = jitter[0].get<long long>();
  drift_.ship_jitter[1] = jitter[1].get<long long>();
  const auto n = static_cast<long long>(t.palette.size());
  // Draws until the sail differs from the last one. The test on n is needed for a palette of one
  // colour, where the loop would otherwise never end. Colours count from 1, so the palette is read
  // at one less.
  int sail = last_sail_colour;
  while (n > 1 && sail == last_sail_colour) sail = static_cast<int>(rnd(1, n));
  last_sail_colour = sail;
  // 0 stands for no pattern and hides the picture below. When there is one, its colour is drawn
  // until it differs from the sail's, so that it shows.
  pattern_colour = 0;
  if (rnd(1, 100) < s.value("pattern_chance", 70)) {
    int p = sail;
    while (n > 1 && p == sail) p = static_cast<int>(rnd(1, n));
    pattern_colour = p;
  }
  auto hull = std::dynamic_pointer_cast<d::Group>(ship_->find("hull"));
  if (!hull) return;
  const double sc = s.value("scale", 0.5);
  // A negative scale mirrors the hull for a ship going left. The scale is set from the table and
  // not multiplied by -1, so repeated resets cannot turn it the wrong way.
  hull->x_scale = ship_speed_ < 0 ? -sc : sc;
  if (auto sails = hull->find("ship_sails"); sails && sail > 0) sails->tint = colour(t.palette[std::size_t(sail - 1)]);
  if (auto pattern = hull->find("ship_pattern")) {
    pattern->is_visible = pattern_colour > 0;
    if (pattern_colour > 0) pattern->tint = colour(t.palette[std::size_t(pattern_colour - 1)]);
  }
}

}  // namespace game::minigame_treasure_island
