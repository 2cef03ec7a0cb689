#pragma once
// The hen house, the entry to the hen game: its hen rests in front of it and flaps now and
// then, is away at night, and after each egg collected she rests out of sight for the
// cooldown, while a touch offers the grow-timer dialog in place of the game.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/sprite.hpp"
#include "game/land/land_world.hpp"

namespace game::land {

struct HenHouse : Behaviour {
  std::weak_ptr<MapObject> self;
  double hen_x = 0, hen_y = 0;
  bool is_sleeping = false;
  std::string current_animation;  // the hen's sequence started last
  std::function<void()> pending;
  // Whether the hen rests; with start, she wakes by herself when the rest is over.
  bool check_grow_timer(bool start);
  void wake_up();
  void show_hen(bool show, bool instant);
  // One flap of her wings ("wings"); when it ends a pending touch goes on, else she rests
  // again ("sleep").
  void wings();
  void play_sequence(const std::string& name);
  void on_sprite(const engine::display::SpriteEvent& e);
  void set_wings_timer(bool on);
  void on_show();
  void on_hide();
};

void add_hen_house_functions(World& world, MapObject& object);

}  // namespace game::land
