#pragma once
// Friend visits, the room side: the generator of a friend's home (its furniture, its pet's
// looks, its game keys with hidden prizes, and full needs), the random looks other places give
// their extra pets, and the transit scene "home_visit_friend" that ends a visit. The friend's
// walk-in is an operation of the room object (room.hpp).
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;

struct HomeDataOptions {
  bool my_home = false;                  // only fresh hidden prizes for the player's own home
  std::optional<int> forced_prizes_cnt;  // honoured only with the debug setting on
};

// The module's generator. Without my_home: {rooms, character, game, stats} of a new friend;
// with it: {game: {prize_locations, prizes, found_prizes}} for the player's own rooms.
Json generate_home_data(const HomeDataOptions& options = {});

// A random look table: color, eyes_color, clothes, hat, neck, glasses, shoes, bottoms, earings,
// eyelashes, necklace (wardrobe positions from 1, 0 for nothing worn) and phone 1.
Json generate_friends_looks();

// Fills `friend_data` of the store with a new friend while friend mode is on and there is none.
void ensure_friend_data();

// The friend-home item keys of a home room ("bathroom", ...) with their catalogue lists, in
// the order they are drawn; empty for another name.
const std::vector<std::pair<std::string, std::string>>& friend_room_items(const std::string& room);

}  // namespace game::home_lib_inventory

namespace game::rooms {

// The transit scene between a friend's home and the next friend or home. It shows nothing.
class VisitFriendScene : public GameScene {
 public:
  bool next_friend = false;
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
};

void register_visit_friend_scene(engine::scene::SceneManager& composer);

}  // namespace game::rooms
