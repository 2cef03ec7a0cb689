#pragma once
// A small waiting sign: a row of dots in which a highlight runs from left to right.
#include "game/core/lib_object.hpp"

namespace game::lib_loading {

inline constexpr const char* k_dot_image = "images/minigames/ui_minigames/crosspromotion_dot.png";

struct Params {
  int cnt = 3;
  double spacing = 30;
  double time = 1000;  // one highlight cycle, ms
  double min_alpha = 0.25;
};

// The sign, centred on its origin; its items are "dot_1" to "dot_<cnt>". The caller places
// it and destroys it when loading is over.
lib_object::ObjectPtr new_loading_dots(const Params& p = {});

}  // namespace game::lib_loading
