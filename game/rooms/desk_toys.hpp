#pragma once
// Desk toys of the bedroom and the school: the globe the player turns frame by frame and
// spins with a flick (its resting frame is saved), and the newton balls a tap starts and
// stops. Both hand their touches to their owner, which decides how the pet reacts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/sprite.hpp"
#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

class Globe : public lib_object::LibObject {
 public:
  bool enabled = true;
  std::function<void(const engine::TouchEvent&)> callback;
  std::shared_ptr<engine::display::Sprite> globe;
  std::string curr_seq = "forward";
  double last_x = 0, last_time = 0;
  std::optional<int> last_frame;  // the frame after the last step or spin advance
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);
  // The frame shown, in the numbering of "forward".
  int forward_frame() const;
  bool spinning() const { return globe && globe->is_playing(); }
  // The spin's slowdown at each frame advance.
  void on_advance(const engine::display::SpriteEvent& ev);
  // Shows the frame of the sequence and makes it the current one.
  void show(const std::string& seq, int frame);
  int frames() const;

 private:
  bool focused_ = false;
  void save_frame();
};
using GlobePtr = std::shared_ptr<Globe>;
// params: x, y, save_id (a game-data key), no_shadow.
GlobePtr new_globe(Json params, engine::display::Group* group = nullptr,
                   std::function<void(const engine::TouchEvent&)> callback = nullptr);

class NewtonBalls : public lib_object::LibObject {
 public:
  bool enabled = true;
  std::function<void(const engine::TouchEvent&, bool playing)> callback;
  std::shared_ptr<engine::display::Sprite> balls;
  void start(bool on);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);
  bool playing() const { return balls && balls->is_playing(); }
};
using NewtonBallsPtr = std::shared_ptr<NewtonBalls>;
NewtonBallsPtr new_newton_balls(Json params, engine::display::Group* group = nullptr,
                                std::function<void(const engine::TouchEvent&, bool playing)> callback = nullptr);

}  // namespace game::home_lib_inventory
