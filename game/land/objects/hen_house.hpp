#pragma once
// The hen house, the entry to the hen game: its hen rests in front of it and flaps now and
// then, is away at night, and after each egg collected she rests out of sight for the
// cooldown, while a touch offers the grow-timer dialog in place of the game.
#include <functional>
#include <memory>

#include "game/land/land_world.hpp"

namespace game::land {

struct HenHouse : Behaviour {
  std::weak_ptr<MapObject> self;
  double hen_x = 0, hen_y = 0;
  bool is_sleeping = false;
  std::function<void()> pending;
  // Whether the hen rests; with start, she wakes by herself when the rest is over.
  bool check_grow_timer(bool start);
  void wake_up();
  void show_hen(bool show, bool instant);
  // One flap of her wings; a pending touch goes on when it ends.
  void wings();
  void set_wings_timer(bool on);
  void on_show();
  void on_hide();
};

void add_hen_house_functions(World& world, MapObject& object);

}  // namespace game::land
