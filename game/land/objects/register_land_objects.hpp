#pragma once
// Fills the land's registries (the objects' behaviours by name, the items' functions) once.
// Called where the land scene builds its world; calling it again changes nothing.
namespace game::land {

void register_land_objects();

}  // namespace game::land
