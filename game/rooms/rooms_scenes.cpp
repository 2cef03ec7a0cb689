#include "game/rooms/rooms_scenes.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/rooms/home_bedroom.hpp"
#include "game/rooms/home_school.hpp"
#include "game/rooms/placeholder_room.hpp"
#include "game/rooms/room_scene.hpp"

namespace game::rooms {

void register_rooms_scenes(engine::scene::SceneManager& composer) {
  register_home_bedroom(composer);
  register_home_school(composer);
  register_home_rooms(composer);
  register_visit_friend_scene(composer);
  register_placeholder_rooms(composer);
}

}  // namespace game::rooms
