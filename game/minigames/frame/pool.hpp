#pragma once
// The mini-games' pools of short-lived pieces (balls, ships, splashes, falling items). A piece
// that leaves play is given back: its body becomes a sensor, its running tween and timer stop,
// it hides in the game's "recycle" layer and waits under its name (or, with no name, its type).
// On the next frame it is parked off screen. Taking a piece gives the oldest one waiting and
// cancels a parking still to come, so a piece taken in the same frame is not thrown away again.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/core/lib_object.hpp"

namespace game::minigame_pool {

struct Parking {
  double x = -200, y = -200;
};

class Pools {
 public:
  // `owner` is the game object: the parking timers live in its timer slots, named after the
  // piece. `recycle` is its hidden layer. `prefix` begins the debug line of a piece that has
  // neither name nor type.
  Pools(lib_object::LibObject& owner, engine::display::GroupPtr recycle, std::string prefix, Parking parking = {});

  // The pool a piece joins: its name, else the string `type` of its props; empty when neither.
  static std::string pool_name(const engine::display::Node& piece);

  // Gives a piece back. False, and nothing changes, for a piece already waiting; false with
  // the debug line "Error recycling <width>x<height>" for one with neither name nor type.
  bool give_back(const engine::display::NodePtr& piece);
  // The oldest piece waiting under `name`, taken out of its pool, or null.
  engine::display::NodePtr take(const std::string& name);
  template <class T>
  std::shared_ptr<T> take_as(const std::string& name) {
    return std::dynamic_pointer_cast<T>(take(name));
  }

  // A piece made anew: it carries `name` (when given) and is registered in the owner's items,
  // so that the game's pause and destroy reach it.
  void adopt(const engine::display::NodePtr& piece, const std::string& name = {});

  bool waiting(const engine::display::Node& piece) const { return waiting_.count(&piece) > 0; }
  std::size_t count(const std::string& name) const;

 private:
  std::string park_slot(const engine::display::Node& piece) const;
  lib_object::LibObject& owner_;
  engine::display::GroupPtr recycle_;
  std::string prefix_;
  Parking parking_;
  std::map<std::string, std::deque<engine::display::NodePtr>> pools_;
  std::set<const engine::display::Node*> waiting_;
  std::uint64_t made_ = 0;
};

}  // namespace game::minigame_pool
