// The pet's particle effects.
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"

namespace game::lib_character {

void Character::init_fur_particles() {}
void Character::init_teeth_particles() {}
void Character::init_drops_particles() {}
void Character::init_sweat_particles(std::optional<double>) {}
void Character::init_spa_soap_particles() {}
void Character::init_spa_sponge_particles() {}
void Character::play_any_particles(const std::string&, std::optional<double>, std::optional<double>, GroupPtr,
                                   std::optional<double>) {}
void Character::destroy_particles() {}

}  // namespace game::lib_character
