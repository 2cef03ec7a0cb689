#pragma once
// The potted flower of the reception and the school. Plucked, it puffs dust, its pot squashes
// and springs back, and a new flower, maybe of another kind, blooms in its place.
#include <functional>
#include <memory>

#include "game/rooms/room.hpp"

namespace game::home_lib_inventory {

class Preloader;

// Puts a flower from a random row of the reception's "flower" list at (x, y) into the room's
// "back" layer as the item "flower_back" (an earlier one goes). Its image blooms in 1250 ms,
// with "clinic_sunflower_new" unless silent. A tap plucks it; on_new runs for every flower
// made, the first included. None when the list has no rows (one log line).
std::shared_ptr<Preloader> make_sunflower(Room& room, double x, double y, bool silent,
                                          std::function<void()> on_new = nullptr);
// Plucks the room's flower: nothing while it is disabled or being replaced. The new flower
// tells on_new as the first did.
void pluck_sunflower(Room& room, std::function<void()> on_new = nullptr);

}  // namespace game::home_lib_inventory
