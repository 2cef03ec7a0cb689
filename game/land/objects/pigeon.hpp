#pragma once
// The land's birds: six kinds, chosen by habitat and time of day. The world keeps a pool of
// them, flies them across the sky or seats them on the ground; a seated bird flies off when
// touched, a flying one turns back (three times), and all leave when day and night change.
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_object_spine.hpp"
#include "game/land/land_world.hpp"

namespace game::land {

struct BirdKind {
  int id = 0;
  std::string name, skin;
  double scale = 1, shadow_x = 0, shadow_y = 0;
  std::vector<std::string> sounds;
};
// The kind of that id, or null.
const BirdKind* bird_kind(int id);
// The kinds a habitat has by day or at night (empty: none).
std::vector<int> habitat_kinds(const std::string& habitat, bool night);
// The clips a kind plays flying or idle.
const std::vector<std::string>& bird_clips(const std::string& kind, bool flying);

class Pigeon : public PoolBird {
 public:
  std::string object_name = "outside_bird";
  const BirdKind* data = nullptr;
  std::string kind, clip;
  bool disabled = false, listening = false;
  int touch_cnt = 0;
  // The skeleton (the drawing, mirrored by the kind's scale) and the ground shadow.
  lib_object_spine::SpineObjectPtr spine;
  NodePtr drawing, shadow;

  // Sets the bird up from the options; false when no kind fits.
  bool set_up(const Json& options);
  void set_shadow(bool on);
  // Draws a clip of the kind for the state ("fly" or idle) and plays it once on track 0; each
  // completion draws the next one the same way.
  void next_animation(const std::string& state = "idle");
  void fly(bool on);
  void fly_off(std::optional<int> dir = std::nullopt, std::optional<double> speed = std::nullopt);
  double own_speed(bool fast) const;
  double get_fly_height() const;
  void play_bird_sound() const;
  bool touch(const engine::TouchEvent& e);
  void day_night(bool night);
};

// A bird from the options, or null when no kind fits.
std::shared_ptr<Pigeon> new_pigeon(const Json& options);

}  // namespace game::land
