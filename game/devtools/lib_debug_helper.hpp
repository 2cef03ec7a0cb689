#pragma once
// Two aids for checking where things lie on screen: a draggable horizontal ruler that reads
// out its height in content units, and an outline of an object's bounds. They belong to no
// scene; a ruler lives on the stage until the app ends. Developer builds only.
#include <array>
#include <memory>
#include <optional>

#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "engine/input/input.hpp"

namespace game::lib_debug_helper {

#if TOLVY_DEVTOOLS

struct RulerParams {
  std::optional<double> x, y;  // default: the centre of the screen
  std::array<float, 4> color{1, 0, 0, 1};
  std::array<float, 4> color_info{1, 1, 0, 1};
  std::array<float, 4> color_shadow{0, 0, 0, 0.5f};
};

class Ruler : public engine::display::Group {
 public:
  // Redraws the label for the ruler's current height.
  void update();
  std::shared_ptr<engine::display::Text> info, info_s;
  std::shared_ptr<engine::display::Group> info_group;
  std::shared_ptr<engine::display::Node> strip;

 private:
  friend std::shared_ptr<Ruler> new_ruller(const RulerParams&);
  bool touch(const engine::TouchEvent& e);
};

// Builds a ruler named "ruler" on the stage, draws its label and answers it.
std::shared_ptr<Ruler> new_ruller(const RulerParams& params = {});

// A new outline of the object's content bounds (red, a quarter opaque, 1-unit border): in the
// object's parent, in its coordinates, when `in_parent`; else on the stage. None without object.
std::shared_ptr<engine::display::Node> display_bounds(const engine::display::Node* object, bool in_parent = false);

#endif

}  // namespace game::lib_debug_helper
