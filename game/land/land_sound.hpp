#pragma once
// The land's ambience (one loop per region and time of day, cross-faded, with random effect
// calls) and the splash sprite of a failed brew and the ship's cannon.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/core/lib_object.hpp"

namespace game::land {

class AmbientSound {
 public:
  ~AmbientSound();
  std::optional<int> ambient_channel;
  std::map<std::string, engine::TimerId> timers;
  // Follows the screen: a new region or time of day cross-fades the loop. Without night the
  // game data `night` decides.
  void check(const std::string& region, std::optional<bool> night = std::nullopt);
  void play_effect();
  void set_effects(int count = 3);
  void set_effect_timer(const std::string& name);
  void cancel_timer(const std::string& name);
  void cancel_timers();
  void destroy();
  const std::optional<std::string>& region() const { return region_; }
  std::optional<bool> night() const { return night_; }
  // The sound last started (loop or effect), for the scripted checks.
  std::string last_played;

 private:
  std::optional<std::string> region_;
  std::optional<bool> night_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
std::unique_ptr<AmbientSound> new_ambient_sound();

struct SplashOptions {
  double x = 0, y = 0, scale = 1;
  engine::display::Group* group = nullptr;
  bool play = false;
  std::function<void()> callback;
};
class SplashSprite : public lib_object::LibObject {
 public:
  void play(bool on);
  std::function<void()> callback;

 private:
  std::uint64_t explosion_listener_ = 0, splash_listener_ = 0;
};
std::shared_ptr<SplashSprite> new_splash_sprite(const SplashOptions& o);

}  // namespace game::land
