#pragma once
// A land object's looping sounds whose level falls with the object's distance from the middle
// of the view: (R - d) / R times the player's sound volume, rounded to 0.01 and clamped to
// 0..1, applied to the channels only when the rounded level changes. The owner says which of
// its loops should play; the helper starts and stops them, follows the sound switch and the
// volume slider (the "sound_settings" event) and lets everything go when it is dropped.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event_bus.hpp"

namespace game::land {

class World;

class DistanceLoop {
 public:
  // `idx` is the owner's name among the world's items; `no_world_factor` the distance factor
  // while the scene has no world.
  DistanceLoop(std::weak_ptr<World> world, std::string idx, double radius, std::vector<std::string> sounds,
               double no_world_factor = 0);
  ~DistanceLoop();
  DistanceLoop(const DistanceLoop&) = delete;
  DistanceLoop& operator=(const DistanceLoop&) = delete;

  // Whether the loop with this sound should play now; unset: none plays.
  std::function<bool(const std::string& sound)> should_play;

  // Starts the loops that should play (fading in over `fade_ms` when given) and stops the
  // others (fading out when given, else at once), then applies the level.
  void check(std::optional<double> fade_ms = std::nullopt);
  void stop(std::optional<double> fade_ms = std::nullopt);
  double get_volume() const;
  // Applies factor x sound volume; `force` applies it even when the rounded level is the same.
  void set_volume(double factor, bool force = false);
  void apply(bool force = false) { set_volume(get_volume(), force); }
  // Takes the player's sound volume from the session again.
  void refresh_sound_volume();
  // Listens to "sound_settings" (never twice) or stops listening.
  void listen(bool on);
  bool listening() const { return listener_ != 0; }

  int channel(const std::string& sound) const;
  double level() const { return last_level_; }

 private:
  void start(const std::string& sound, std::optional<double> fade_ms);
  void stop_one(const std::string& sound, std::optional<double> fade_ms);
  void on_settings(const engine::Json& e);

  std::weak_ptr<World> world_;
  std::string idx_;
  double radius_;
  std::vector<std::string> sounds_;
  double no_world_factor_;
  std::map<std::string, int> channels_;
  std::map<std::string, std::uint64_t> play_ids_;
  double sound_volume_ = 1;
  double last_level_ = -1;
  bool checking_ = false;
  engine::ListenerId listener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class MapObject;

// Gives a map object the loop's hooks: on show it listens to the sound switch and checks (the
// loop starts at once when it may play), on hide it stops listening and checks, a change of
// position applies the level, and the destroy hook lets everything go before the previous one.
// Hooks the object had already are kept and run first.
void add_loop_hooks(MapObject& object, std::shared_ptr<DistanceLoop> loop);

}  // namespace game::land
