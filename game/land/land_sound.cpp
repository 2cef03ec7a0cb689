/*
 * Plays a looping ambience chosen by region and time of day, with random effect sounds over it,
 * and builds the two-sprite splash animation. A change of region or hour fades the old loop out,
 * drops the effect timers and starts the new pair; each effect timer then re-arms itself until it
 * is cancelled. The splash is assembled once and can be replayed, and its sprites are found again
 * by name in the item table. Callbacks that outlive a call hold weak references, so a late event
 * finds its owner gone instead of using it.
 */
#include "game/land/land_sound.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/land/land_data.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

constexpr double kFadeMs = 1500;
const AmbientRegion* region_def(const std::string& name) {
  const auto& r = tables().ambient_regions;
  auto it = r.find(name);
  return it == r.end() ? nullptr : &it->second;
}
// Null while the game has no sounds object, so callers test the result before they fade or stop a
// channel.
engine::audio::Audio* audio() { return globals().sounds ? globals().sounds->audio.get() : nullptr; }

}  // namespace

// The world ends the sound (destroy) while the game runs; pending timers see the token gone.
AmbientSound::~AmbientSound() = default;

// Repeated calls with the same region and hour return early, so the loop is not restarted. An
// empty region or one absent from the table ends in silence, with region and night unset.
void AmbientSound::check(const std::string& region, std::optional<bool> night) {
  if (!night) {
    const Json* n = lib_stats::get_game_data("night");
    // Only the number 1 means night; a missing or non-numeric value counts as day.
    night = n && n->is_number() && n->get<double>() == 1;
  }
  // The hour matters only when a region is given: "sea" by day to "sea" by night restarts the
  // loop, while "" stays silent at either hour.
  const bool changed = region != region_.value_or("") || (!region.empty() && night_ != night);
  if (!changed) return;
  if (ambient_channel && audio()) audio()->fade_out(*ambient_channel, kFadeMs);
  ambient_channel.reset();
  // The old region's effects must stop here, because a pending timer would otherwise pick from the
  // new region's list.
  cancel_timers();
  region_.reset();
  night_.reset();
  const AmbientRegion* def = region.empty() ? nullptr : region_def(region);
  if (!def) return;
  region_ = region;
  night_ = night;
  const std::string& loop = *night ? def->night : def->day;
  sounds::PlayExtras extras;
  extras.fade_in_ms = kFadeMs;
  last_played = loop;
  const int ch = sounds::play_sound(loop, std::nullopt, -1, 0, extras);
  // Only a positive channel is kept, so a loop that got none is not faded or stopped later.
  if (ch > 0) ambient_channel = ch;
  if (!(*night ? def->night_effects : def->day_effects).empty()) set_effects();
}

void AmbientSound::play_effect() {
  const AmbientRegion* def = region_ ? region_def(*region_) : nullptr;
  if (!def || !night_) return;
  const auto& list = *night_ ? def->night_effects : def->day_effects;
  if (list.empty()) return;
  last_played = list[std::size_t(rt().random()(0, static_cast<long long>(list.size()) - 1))];
  sounds::play_sound(last_played);
}

void AmbientSound::set_effects(int count) {
  for (int i = 1; i <= count; ++i) set_effect_timer("effect_" + std::to_string(i));
}

void AmbientSound::set_effect_timer(const std::string& name) {
  cancel_timer(name);
  std::weak_ptr<int> alive = alive_;
  // The delay is a random 30 to 60 times 100, so 3000 to 6000 ms, drawn anew for each round.
  timers[name] = lib_object::timers().after(double(rt().random()(30, 60)) * 100, [this, alive, name](const engine::TimerEvent&) {
    // This test must come before any member is touched, since the captured this is a raw pointer.
    if (alive.expired()) return;
    // The fired timer's entry goes first, so that re-arming below does not cancel an id that has
    // already run.
    timers.erase(name);
    play_effect();
    set_effect_timer(name);
  });
}

void AmbientSound::cancel_timer(const std::string& name) {
  auto it = timers.find(name);
  if (it == timers.end()) return;
  if (globals().rt) lib_object::timers().cancel(it->second);
  // cancel_timers passes this entry's own key by reference, so name must not be read after the
  // erase.
  timers.erase(it);
}

void AmbientSound::cancel_timers() {
  while (!timers.empty()) cancel_timer(timers.begin()->first);
}

// Stops the loop at once, without the fade that check uses.
void AmbientSound::destroy() {
  region_.reset();
  night_.reset();
  if (ambient_channel && audio()) audio()->stop(*ambient_channel);
  ambient_channel.reset();
  cancel_timers();
}

std::unique_ptr<AmbientSound> new_ambient_sound() { return std::make_unique<AmbientSound>(); }

// ---- the splash ----

void SplashSprite::play(bool on) {
  auto explosion = std::dynamic_pointer_cast<engine::display::Sprite>(items["explosion"]);
  auto splash = std::dynamic_pointer_cast<engine::display::Sprite>(items["splash"]);
  std::weak_ptr<engine::display::Node> ws = weak_from_this();
  // The explosion is missing when the sheet data has fewer than four splat layouts. The callback
  // hangs on this sprite's end, so without it the callback is not run.
  if (explosion) {
    // Dropping the previous listener keeps a replay from running the callback twice; 0 stands for
    // no listener.
    if (explosion_listener_) explosion->remove_sprite_listener(explosion_listener_);
    explosion_listener_ = 0;
    if (explosion->is_playing()) explosion->set_frame(1);
    if (on) {
      explosion_listener_ = explosion->add_sprite_listener([ws](const engine::display::SpriteEvent& e) {
        auto s = std::static_pointer_cast<SplashSprite>(ws.lock());
        if (s && e.phase == engine::display::SpriteEvent::ended && s->callback) s->callback();
      });
      explosion->set_frame(1);
      explosion->play();
    }
  }
  if (splash) {
    if (splash_listener_) splash->remove_sprite_listener(splash_listener_);
    splash_listener_ = 0;
    if (splash->is_playing()) splash->set_frame(1);
    if (on) {
      // A strong pointer here would make the sprite keep itself alive through its own listener.
      std::weak_ptr<engine::display::Node> wsp = splash;
      splash_listener_ = splash->add_sprite_listener([wsp](const engine::display::SpriteEvent& e) {
        if (auto sp = wsp.lock(); sp && e.phase == engine::display::SpriteEvent::ended) sp->is_visible = false;
      });
      // The previous run hid the sprite at its end, so a replay has to show it again.
      splash->is_visible = true;
      splash->set_frame(1);
      splash->play();
    }
  }
}

std::shared_ptr<SplashSprite> new_splash_sprite(const SplashOptions& o) {
  const std::string folder = "images/hospital/hospital_fleas/";
  auto s = std::make_shared<SplashSprite>();
  s->name = "splash_sprite";
  s->callback = o.callback;
  const Json sheets = sprite_sheets_def::getFleasSheetData();
  const Json seqs = sprite_sheets_def::getFleasSequencesData();
  const Json& layout = sheets.value("splat", Json::array());
  const Json& sq = seqs.value("splat", Json::array());
  if (layout.is_array() && layout.size() >= 4) {
    auto sheet = engine::display::ImageSheet::make(folder + "f4_splat_f4.png", layout[3]);
    auto e = std::make_shared<engine::display::Sprite>(sheet, sq.is_array() && sq.size() >= 4 ? sq[3] : Json());
    e->name = "explosion";
    s->insert(e);
    s->items["explosion"] = e;
  }
  auto white = engine::display::ImageSheet::make(folder + "white_splash.png", sprite_sheets_def::getFleasSplashData());
  auto w = std::make_shared<engine::display::Sprite>(
      white, Json{{"name", "splash"}, {"frames", Json::array({4, 2, 1, 5, 3})}, {"time", 300}, {"loopCount", 1}});
  w->name = "splash";
  w->set_blend("add");
  w->alpha = 0.25;
  s->insert(w);
  s->items["splash"] = w;
  s->x = o.x;
  s->y = o.y;
  s->x_scale = s->y_scale = o.scale;
  if (o.group) o.group->insert(s);
  std::weak_ptr<engine::display::Node> ws = s;
  // The closure is stored on the object itself, so it captures a weak pointer to avoid a cycle.
  s->on_destroy = [ws] {
    if (auto self = std::static_pointer_cast<SplashSprite>(ws.lock())) self->play(false);
  };
  // Starting comes last because play looks both sprites up in items.
  if (o.play) s->play(true);
  return s;
}

}  // namespace game::land
