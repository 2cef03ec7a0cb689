// The pet's dirt and sickness rolls.
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"

namespace game::lib_character {

void Character::check_get_dirty() {}
void Character::check_get_sick(const std::string&, const Json&) {}

}  // namespace game::lib_character
