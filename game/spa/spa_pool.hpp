#pragma once
// The pool, "spa_pool": a dim hall in which the pet sits in a pool of water. Nine candles lift
// the darkness as they are lit; the pet's reactions are the pool's pet actions, and at rest it
// alternates its idle with a touch reaction or a random one.
#include <memory>
#include <string>

#include "game/character/lib_character.hpp"
#include "game/spa/spa_frame.hpp"

namespace game::spa {

const Json& pool_data();

class PoolCandle : public lib_object::LibObject {
 public:
  int id = 0;
  bool is_on = false;
  // Lights or puts out the flame; unless instant, the darkness follows with a sound and the
  // pet's "pool_candle".
  void glow(bool on, bool instant);
  std::function<void()> changed;  // the room's darkness and action, after a toggle
};

class PoolRoom : public lib_object::LibObject {
 public:
  std::string curr_animation;
  bool block_animations = false;
  int firefly_cnt = 0;

  std::shared_ptr<lib_character::Character> get_character() const;
  void set_character_animation(const std::string& name = "pool_idle", bool force = false);
  // The darkness: clamp(0.4 - 0.1 n, 0, 1) for n lit candles, in 250 ms.
  void check_candle_filter();
  std::shared_ptr<PoolCandle> candle(int id) const;
};

class SpaPool : public SpaScene {
 public:
  SpaPool();
  std::shared_ptr<PoolRoom> room() const { return std::static_pointer_cast<PoolRoom>(scene_object); }

 protected:
  lib_object::ObjectPtr construct() override;
};

void register_pool(engine::scene::SceneManager& composer);

}  // namespace game::spa
