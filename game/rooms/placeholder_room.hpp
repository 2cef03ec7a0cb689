#pragma once
// A plain scene for each room until the rooms are built: it shows the room's name and the
// pet's needs, level and currencies, refreshed whenever the store refreshes the HUD.
#include <string>
#include <vector>

#include "engine/fwd.hpp"
#include "game/core/game_scene.hpp"

namespace game::rooms {

// The room scenes the game can start in.
const std::vector<std::string>& room_names();
void register_placeholder_rooms(engine::scene::SceneManager& composer);

class PlaceholderRoom : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  // The needs line as shown.
  std::string needs_text() const;

 private:
  void refresh();
  std::shared_ptr<engine::display::Text> needs_;
  std::uint64_t listener_ = 0;
};

}  // namespace game::rooms
