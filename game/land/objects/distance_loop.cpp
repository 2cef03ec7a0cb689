/*
 * Keeps looping sounds running on mixer channels and sets their level from the object's distance.
 * check() asks should_play about the sounds, starts or stops them to match and then pushes the
 * level out; between checks, a change of position only goes through apply(), which skips an
 * unchanged level. A channel number is kept together with its play id, and channel() compares the
 * two before the number is used. add_loop_hooks() ties this to a map object: the destroy hook owns
 * the loop, while the other hooks hold it weakly.
 */
#include "game/land/objects/distance_loop.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/land_world.hpp"
#include "game/land/land_objects.hpp"
#include "game/sound/sounds.hpp"

namespace game::land {

DistanceLoop::DistanceLoop(std::weak_ptr<World> world, std::string idx, double radius, std::vector<std::string> sounds,
                           double no_world_factor)
    : world_(std::move(world)), idx_(std::move(idx)), radius_(radius), sounds_(std::move(sounds)), no_world_factor_(no_world_factor) {
  refresh_sound_volume();
}

// The owner's destroy hook lets the loops and the listener go; a listener left behind (the
// game torn down first) finds the helper gone and does nothing.
DistanceLoop::~DistanceLoop() { *alive_ = false; }

// A missing or non-numeric session value counts as full volume, 1.
void DistanceLoop::refresh_sound_volume() {
  const Json& s = globals().session;
  sound_volume_ = s.is_object() && s.contains("sound_volume") && s["sound_volume"].is_number() ? s["sound_volume"].get<double>() : 1;
}

// The result is not clamped: with radius 400, distance 100 gives 0.75 and distance 500 gives
// -0.25, so start() and set_volume() clamp it. A negative distance counts as having no world.
double DistanceLoop::get_volume() const {
  auto w = world_.lock();
  if (!w || w->destroyed()) return no_world_factor_;
  const double d = w->get_distance(idx_);
  if (d < 0) return no_world_factor_;
  return (radius_ - d) / radius_;
}

// Returns 0 for "not playing", which callers test as a boolean. at() throws for an unknown sound,
// so an entry in channels_ must have its partner in play_ids_.
int DistanceLoop::channel(const std::string& sound) const {
  auto it = channels_.find(sound);
  if (it == channels_.end()) return 0;
  auto* a = sounds::audio();
  // A channel another sound has taken since is no longer ours.
  if (!a || a->play_id(it->second) != play_ids_.at(sound)) return 0;
  return it->second;
}

void DistanceLoop::set_volume(double factor, bool force) {
  // Factor 0.75 at player volume 0.5 gives 0.375, which is rounded to 0.38.
  double v = std::round(factor * sound_volume_ * 100) / 100;
  v = std::clamp(v, 0.0, 1.0);
  if (!force && v == last_level_) return;
  last_level_ = v;
  auto* a = sounds::audio();
  if (!a) return;
  for (const auto& s : sounds_)
    if (const int ch = channel(s)) a->set_volume(ch, v);
}

void DistanceLoop::start(const std::string& sound, std::optional<double> fade_ms) {
  // A loop that is still sounding is left alone, so repeated checks do not restart it.
  if (channel(sound)) return;
  sounds::PlayExtras extras;
  if (fade_ms) extras.fade_in_ms = *fade_ms;
  // play_sound lays the player's volume over the one given.
  const int ch = sounds::play_sound(sound, std::clamp(get_volume(), 0.0, 1.0), -1, 0, extras);
  auto* a = sounds::audio();
  if (ch <= 0 || !a) {
    channels_.erase(sound);
    return;
  }
  channels_[sound] = ch;
  play_ids_[sound] = a->play_id(ch);
}

void DistanceLoop::stop_one(const std::string& sound, std::optional<double> fade_ms) {
  // Must be read before the erasing, since channel() needs both maps; afterwards it would give 0
  // and the sound would play on.
  const int ch = channel(sound);
  channels_.erase(sound);
  play_ids_.erase(sound);
  auto* a = sounds::audio();
  if (!ch || !a) return;
  if (fade_ms && *fade_ms > 0)
    a->fade_out(ch, *fade_ms);
  else
    a->stop(ch);
}

void DistanceLoop::check(std::optional<double> fade_ms) {
  // should_play is the owner's code and may lead back here; the nested call returns at once.
  if (checking_) return;
  checking_ = true;
  for (const auto& s : sounds_) {
    if (should_play && should_play(s))
      start(s, fade_ms);
    else
      stop_one(s, fade_ms);
  }
  // Forced, because an unchanged last_level_ would otherwise keep the level from channels that
  // have just started.
  apply(true);
  checking_ = false;
}

void DistanceLoop::stop(std::optional<double> fade_ms) {
  for (const auto& s : sounds_) stop_one(s, fade_ms);
}

void DistanceLoop::listen(bool on) {
  if (!globals().rt) return;
  if (listener_) globals().rt->bus().remove(listener_);
  listener_ = 0;
  if (!on) return;
  // Expires with the loop, so the listener can test it before touching `this`.
  std::weak_ptr<bool> alive = alive_;
  listener_ = globals().rt->bus().add("sound_settings", [this, alive](Json& e) {
    if (alive.lock()) on_settings(e);
  });
}

void DistanceLoop::on_settings(const Json& e) {
  if (e.value("mode", "") != "sounds") return;
  refresh_sound_volume();
  if (e.value("change", "") == "state") {
    if (e.value("state", false))
      check(500);
    else
      stop();
    return;
  }
  apply();
}

void add_loop_hooks(MapObject& object, std::shared_ptr<DistanceLoop> loop) {
  std::weak_ptr<DistanceLoop> wl = loop;
  auto chain = [](std::function<void()> before, std::function<void()> then) {
    return [before, then] {
      if (before) before();
      then();
    };
  };
  object.on_change_position = [wl](double) {
    if (auto l = wl.lock()) l->apply();
  };
  object.on_show = chain(object.on_show, [wl] {
    if (auto l = wl.lock()) {
      l->refresh_sound_volume();
      l->listen(true);
      l->check();
    }
  });
  object.on_hide = chain(object.on_hide, [wl] {
    if (auto l = wl.lock()) {
      l->listen(false);
      l->check();
    }
  });
  // The object holds the loop through its destroy hook, which lets it go.
  auto orig = object.on_destroy;
  // Copies of the destroy hook share this one box, so a reset through one empties it for the
  // others, and a second run only calls the earlier hook.
  auto held = std::make_shared<std::shared_ptr<DistanceLoop>>(std::move(loop));
  object.on_destroy = [held, orig] {
    if (auto& l = *held) {
      l->listen(false);
      l->stop();
      l.reset();
    }
    if (orig) orig();
  };
}

}  // namespace game::land
