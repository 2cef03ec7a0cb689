#pragma once
// The land's remembered position, a field of the game-state store for this run only (never
// saved): where the land opens next, as a world position. The ways that lead from the land
// elsewhere set it, the HUD's need bars clear it, and the land reads it once (and so clears it)
// when it is built again.
#include <functional>
#include <optional>

namespace game::lib_stats {

void set_tolvyland_position(double world_x);
void clear_tolvyland_position();
std::optional<double> take_tolvyland_position();
bool has_tolvyland_position();

// While the land is shown it tells where its pet stands in the world (or the world at the
// screen's centre without a pet), for the ways out of the land that it does not own (the pet's
// wish bubbles); empty while no land is shown.
std::function<std::optional<double>()>& land_position_now();
// Keeps where the land's pet stands now, when a land is shown.
void remember_land_position();

}  // namespace game::lib_stats
