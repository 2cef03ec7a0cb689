/*
 * Keeps one world position in the game state's scratch store under a single key, written by the
 * setters and consumed by take_tolvyland_position(). A callback supplies the current position on
 * request.
 */
#include "game/state/land_position.hpp"

#include <cmath>

#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_stats {

namespace {
constexpr const char* kKey = "tolvyland_position";
struct LandPosition {
  std::function<std::optional<double>()> now;
};
}  // namespace

void set_tolvyland_position(double world_x) {
  // A NaN or infinite value is ignored and leaves an earlier position in place.
  if (std::isfinite(world_x)) state().scratch[kKey] = world_x;
}

void clear_tolvyland_position() { state().scratch.erase(kKey); }

std::optional<double> take_tolvyland_position() {
  auto& scratch = state().scratch;
  std::optional<double> pos;
  if (auto it = scratch.find(kKey); it != scratch.end() && it->is_number()) pos = it->get<double>();
  // Erased even when the entry is not a number, so a second take gives nothing.
  scratch.erase(kKey);
  return pos;
}

bool has_tolvyland_position() {
  const auto& scratch = state().scratch;
  auto it = scratch.find(kKey);
  return it != scratch.end() && it->is_number();
}

std::function<std::optional<double>()>& land_position_now() { return globals().module<LandPosition>().now; }

void remember_land_position() {
  auto& now = land_position_now();
  if (!now) return;
  if (auto pos = now()) set_tolvyland_position(*pos);
}

}  // namespace game::lib_stats
