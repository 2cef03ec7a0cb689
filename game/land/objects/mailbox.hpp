#pragma once
// The mailbox by the house, which receives a letter now and then on a repeating schedule of
// letter kinds a day apart; touched while a letter waits, it opens the HUD's letter dialog.
// And the spa house, with soap bubbles rising from it.
#include "game/land/land_world.hpp"

namespace game::land {

namespace mailbox {
// True when a letter was delivered just now.
bool check_delivery();
// The next delivery after this kind's wait; an unknown kind changes nothing.
void set_next_delivery(int type);
}  // namespace mailbox

// Removes the letter from the mailbox: it no longer answers touches.
void remove_letter(MapObject& object);
// Opens the waiting letter.
void check_mailbox(MapObject& object);
void add_mailbox_functions(World& world, MapObject& object);
void add_spa_functions(World& world, MapObject& object);

}  // namespace game::land
