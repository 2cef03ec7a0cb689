/*
 * Builds a row of dots, each with a delayed one-shot timer that starts an endless alpha loop; the
 * staggered delays make the highlight travel.
 */
#include "game/core/lib_loading.hpp"

#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"

namespace game::lib_loading {

lib_object::ObjectPtr new_loading_dots(const Params& p) {
  utils::debug_print("LIB_LOADING", "new_loading_dots", true);
  auto obj = lib_object::new_object();
  for (int i = 1; i <= p.cnt; ++i) {
    auto dot = std::make_shared<engine::display::Image>(k_dot_image, 16, 16);
    // Three dots 30 apart land at -30, 0 and 30.
    dot->x = -((p.cnt - 1) * p.spacing) / 2 + (i - 1) * p.spacing;
    dot->alpha = p.min_alpha;
    obj->insert(dot);
    obj->items["dot_" + std::to_string(i)] = dot;
    std::weak_ptr<engine::display::Node> w = dot;
    // Three dots with a 1000 ms cycle start at 0, about 333 and about 667 ms.
    const double wait = (i - 1) * p.time / p.cnt;
    lib_object::set_timer_slot(*dot, "timer", lib_object::timers().after(wait, [w, p](const engine::TimerEvent&) {
      auto d = w.lock();
      if (!d) return;
      lib_object::clear_timer_slot(*d, "timer");
      ui_effects::BounceAlphaParams a;
      a.name = "transition";
      a.loop = true;
      // Jumps to full alpha, fades for half the cycle, then rests at min_alpha for the other half.
      a.times = {0, p.time * 0.5, p.time * 0.5};
      a.values = {1, p.min_alpha, p.min_alpha};
      ui_effects::bounce_alpha(d, a);
    }));
  }
  return obj;
}

}  // namespace game::lib_loading
