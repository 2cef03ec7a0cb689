#pragma once
// A potion ingredient growing on the land. The player pulls it up with a finger: it leans after
// the finger and stretches while pulled upwards, and once pulled far enough it is picked (the
// ingredient goes, a glitter burst shows) and hands the touch to its collect callback.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/land/land_objects.hpp"

namespace game::land::brewing {

struct PlantParams {
  int id = 0;
  std::optional<int> variation_id;
  double x = 0, y = 0;
  engine::display::Group* group = nullptr;
  std::function<void(const engine::TouchEvent& e)> collect_callback;
};

class Plant : public MapObject {
 public:
  int id = 0, variation_id = 1;
  std::string kind, uuid;
  Json data;  // the ingredient's row of the table
  double pick_offset = 20;  // how far it may lean either way, in degrees
  bool picked = false;
  std::optional<int> pull_channel;
  std::function<void(const engine::TouchEvent& e)> collect_callback;
  // While a touch holds the plant: it has the focus, the finger has stayed within 3 units of
  // its start (a tap shows the way to pull), and the finger's bearing when the touch began.
  bool is_focus = false, show_hint = false;
  double angle = 0;

  bool handle_touch(const engine::TouchEvent& e);
  void reset(bool instant);
  void pick(const engine::TouchEvent& e);

 private:
  friend std::shared_ptr<Plant> new_growing_ingredient(const PlantParams& p);
  std::uint64_t listener_ = 0;
  double start_x_ = 0, start_y_ = 0;
  double bearing(const engine::TouchEvent& e) const;
};
using PlantPtr = std::shared_ptr<Plant>;

// Builds an enabled plant of ingredient `id`; null for an id outside the table.
PlantPtr new_growing_ingredient(const PlantParams& p);

}  // namespace game::land::brewing
