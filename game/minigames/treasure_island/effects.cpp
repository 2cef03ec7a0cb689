// The treasure island's effects: explosions, sparkles and splashes, and the particle types they
// use.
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

// ---- effects ----

void MinigameTreasureIsland::new_explosion(double x, double ex_y) {
  // The explosion comes from the pool if one is waiting there and is built only when none is. The
  // lines after the build block set position, alpha, scale and animation again on both paths,
  // because a used object still carries the faded and enlarged state its last run ended in.
  const Tables& t = tables();
  const Json& fx = sec(sec(t.doc, "effects"), "explosion");
  auto obj = std::dynamic_pointer_cast<lib_object::LibObject>(take_from_pool("explosion"));
  if (!obj) {
    obj = lib_object::new_object();
    obj->name = "explosion";
    obj->props["type"] = "explosion";
    auto boom_sheet = d::ImageSheet::make(std::string(kPirate) + "explosion_boom.png", sprite_sheets_def::getBombExplosionData());
    auto boom = std::make_shared<d::Sprite>(boom_sheet, sprite_sheets_def::getBombExplosionSequences());
    boom->name = "explosion_boom";
    obj->insert(boom);
    obj->items["boom"] = boom;
    auto splash_sheet = d::ImageSheet::make("images/hospital/hospital_fleas/white_splash.png", sprite_sheets_def::getFleasSplashData());
    auto splash = std::make_shared<d::Sprite>(splash_sheet, Json::array({sec(t.doc, "flash_sequence")}));
    splash->name = "flash_splash";
    splash->set_blend("add");
    obj->insert(splash);
    obj->items["splash"] = splash;
    // The flash is inserted into the scene and not into the explosion, so neither the explosion's
    // place nor its growth moves or scales it. The explosion only refers to it through its items.
    // With an extra of 100 the rectangle reaches 50 past each edge of the view.
    const double extra = sec(fx, "white_flash").value("extra", 100.0);
    auto white = std::make_shared<d::Rect>(W + extra, H + extra);
    white->name = "white_flash";
    white->x = CX;
    white->y = CY;
    white->alpha = 0;
    insert(white);
    obj->items["white"] = white;
    pools_->adopt(obj);
  }
  layer("game")->insert(obj);
  obj->x = x;
  obj->y = ex_y;
  obj->alpha = sec(sec(t.doc, "effects"), "explosion").value("start_alpha", 0.75);
  obj->x_scale = obj->y_scale = 1;
  auto boom = std::dynamic_pointer_cast<d::Sprite>(obj->items["boom"]);
  auto splash = std::dynamic_pointer_cast<d::Sprite>(obj->items["splash"]);
  // Both sprites start again from their first frame: the sequence is chosen anew, then the frame
  // is set, then play runs. Without resetting alpha and scale a reused sprite would stay
  // invisible, as its last tween took alpha to 0.
  for (const auto& s : {boom, splash}) {
    if (!s) continue;
    s->alpha = 1;
    s->x_scale = s->y_scale = 1;
    if (s->sequence()) s->set_sequence(s->sequence_name());
    s->set_frame(1);
    s->play();
  }
  // One emitter serves all explosions. It is moved into this explosion's group and set to 0, 0
  // there before it starts, so the particles come from the new place.
  particles().set_group(kExplosionEmitter, obj);
  particles().set_position(kExplosionEmitter, 0, 0);
  particles().start(kExplosionEmitter);
  // The white flash: three blinks after a short wait.
  if (auto white = obj->items["white"]) {
    white->alpha = 0;
    if (white->parent()) white->parent()->to_front(white.get());
    const Json& wf = sec(fx, "white_flash");
    // Each step is an alpha and a time, and its delay is the sum of all the time before it. With a
    // first delay of 100 and steps of 50 each, the tweens begin at 100, 150 and 200.
    double at = wf.value("first_delay", 100.0);
    int n = 0;
    for (const auto& step : wf.value("steps", Json::array())) {
      // Each step has a slot of its own, flash_1, flash_2 and so on, as all of them are set up at
      // once and wait side by side.
      obj->transitions.set("flash_" + std::to_string(++n), tween(white, {{"alpha", step[0].get<double>()}}, step[1].get<double>(), {}, {}, at));
      at += step[1].get<double>();
    }
  }
  const double ft = fx.value("fade_time", 100.0), fs = fx.value("fade_scale", 1.2);
  // The growth works on the whole object while the fades below work on its two sprites, so the
  // scales multiply: 1.5 on the object and 1.2 on a sprite show it at 1.8.
  obj->transitions.set("grow", tween(obj, {{"alpha", 1}, {"xScale", fx.value("grow_scale", 1.5)}, {"yScale", fx.value("grow_scale", 1.5)}},
                                     fx.value("grow_time", 100.0)));
  if (splash)
    obj->transitions.set("splash", tween(splash, {{"alpha", 0}, {"xScale", fs}, {"yScale", fs}}, ft, {}, {}, fx.value("splash_fade_after", 350.0)));
  // The callback is stored in a tween that the explosion itself holds, so a shared pointer in it
  // would keep the explosion alive through its own slot.
  std::weak_ptr<d::Node> wo = obj;
  // The end of this fade hands the explosion back, so it has to be the last part to finish. With
  // the defaults the boom ends at 800 + 100 = 900 and the splash at 350 + 100 = 450.
  if (boom)
    obj->transitions.set("boom", tween(boom, {{"alpha", 0}, {"xScale", fs}, {"yScale", fs}}, ft, {},
                                       guard([this, wo] {
                                         if (auto o = wo.lock()) return_to_pool(o);
                                       }),
                                       fx.value("boom_fade_after", 800.0)));
  // The draw counts from 1 and the list from 0, hence the minus one: with three sounds, draws 1 to
  // 3 give places 0 to 2. An empty list has to be skipped, as there would be nothing to draw from.
  const auto& ss = fx.value("sounds", Json::array());
  if (ss.is_array() && !ss.empty()) sound(ss[static_cast<std::size_t>(rnd(1, static_cast<long long>(ss.size())) - 1)].get<std::string>());
}

// A sparkle is a single pooled sprite that lives by one tween: it plays at full alpha, waits,
// fades and goes back to the pool. With the default times that takes 750 + 100 = 850.
void MinigameTreasureIsland::new_sparkle(double x, double sy) {
  const Json& fx = sec(sec(tables().doc, "effects"), "sparkle");
  auto s = std::dynamic_pointer_cast<d::Sprite>(take_from_pool("sparkle"));
  if (!s) {
    auto sheet = d::ImageSheet::make("images/particles/sparkle_sparkle.png", sprite_sheets_def::getSparkleParticlesData());
    s = std::make_shared<d::Sprite>(sheet, sprite_sheets_def::getSparkleParticlesSequence());
    s->name = "sparkle";
    s->props["type"] = "sparkle";
    s->set_blend("add");
    pools_->adopt(s);
  }
  // Inserting the sprite puts it in front of the touch area, which is therefore raised again at
  // once. new_splash and add_item keep the same order.
  layer("game_front")->insert(s);
  if (touch_area) layer("game_front")->to_front(touch_area.get());
  s->x = x;
  s->y = sy;
  s->alpha = 1;
  // Visibility is set as well as alpha, because clear_flying hides sparkles and splashes before it
  // returns them.
  s->is_visible = true;
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Node> ws = s;
  // The weak pointer keeps the sprite's own tween from holding the sprite, and the sprite goes
  // back only if it still exists when the fade ends.
  lib_object::set_tween_slot(*s, "transition", tween(s, {{"alpha", 0}}, fx.value("fade_time", 100.0), {}, guard([this, ws] {
                                                  if (auto p = ws.lock()) return_to_pool(p);
                                                }),
                                                fx.value("fade_after", 750.0)));
}

// Works like new_sparkle but takes its place from the item that fell. The caller has to ask for
// the splash while the item still has its position, before it goes back to the pool.
void MinigameTreasureIsland::new_splash(const Item& item) {
  const Json& fx = sec(sec(tables().doc, "effects"), "splash");
  auto s = std::dynamic_pointer_cast<d::Sprite>(take_from_pool("splash"));
  if (!s) {
    auto sheet = d::ImageSheet::make(std::string(kPirate) + "splash_1.png", sprite_sheets_def::getWaterSplashData());
    s = std::make_shared<d::Sprite>(sheet, sprite_sheets_def::getWaterSplashSequences());
    s->name = "splash";
    s->props["type"] = "splash";
    // The anchor is set once when the sprite is built, and the reused sprite keeps it. It makes
    // the y given below the splash's bottom edge.
    s->anchor_y = 1;
    pools_->adopt(s);
  }
  layer("game_front")->insert(s);
  if (touch_area) layer("game_front")->to_front(touch_area.get());
  s->x = item.x;
  // The item's y is its centre, so half the height is added to reach its lower edge: an item 33
  // high at y 430 gives 446.5.
  s->y = item.y + item.height() / 2;
  s->alpha = 1;
  s->is_visible = true;
  s->x_scale = s->y_scale = fx.value("scale", 1.5);
  s->set_frame(1);
  s->play();
  std::weak_ptr<d::Node> ws = s;
  lib_object::set_tween_slot(*s, "transition", tween(s, {{"alpha", 0}}, fx.value("fade_time", 100.0), {}, guard([this, ws] {
                                                  if (auto p = ws.lock()) return_to_pool(p);
                                                }),
                                                fx.value("fade_after", 500.0)));
}

namespace {
// Starts from the default settings and overwrites those the table names. A missing section arrives
// as an empty object and so gives a type with nothing but defaults.
void make_type(const std::string& name, const Json& settings) {
  engine::particles::Settings s;
  for (const auto& [key, value] : settings.items()) engine::particles::set_setting(s, key, value);
  particles().create_type(name, s);
}
}  // namespace

// The type and the emitter have to exist before attach joins them by name. Nothing is started
// here: new_explosion does that, after moving the emitter out of the game layer's group and into
// its own.
void MinigameTreasureIsland::init_explosion_particles() {
  const Json& p = sec(tables().doc, "particles");
  make_type(kExplosionType, sec(p, kExplosionType));
  const Json& e = sec(p, kExplosionEmitter);
  particles().create_emitter(kExplosionEmitter, e.value("x", 0.0), e.value("y", 0.0), 0, false, e.value("repeating", false));
  particles().attach(kExplosionEmitter, kExplosionType, e.value("rate", 100.0), e.value("duration", 100.0), e.value("delay", 1.0));
  particles().set_group(kExplosionEmitter, layer("game"));
}

void MinigameTreasureIsland::init_stars_particles() {
  const Json& p = sec(tables().doc, "particles");
  make_type(kStarsType, sec(p, kStarsType));
  // The radius follows the width of the view, so it is set after the table's settings and wins
  // over a radius written there.
  if (auto* s = particles().settings(kStarsType)) s->radius = W / 2;
  const Json& e = sec(p, kStarsEmitter);
  // The view y is the screen's: take the game object's offset off.
  particles().create_emitter(kStarsEmitter, CX, W / 2 - 70 - y, 0, false, e.value("repeating", true));
  // Unlike the explosion's emitter this one repeats by default and is started straight away, once
  // it has its type and its layer.
  particles().attach(kStarsEmitter, kStarsType, e.value("rate", 2.0), e.value("duration", 1000.0));
  particles().set_group(kStarsEmitter, layer("background"));
  particles().start(kStarsEmitter);
}

}  // namespace game::minigame_treasure_island
