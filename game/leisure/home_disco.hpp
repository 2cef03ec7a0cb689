#pragma once
// The disco: a club off the outdoor land with a dance floor, a DJ console behind it, a plant
// and side walls. The background music fades out while the player is inside; the radio comes
// back when the disco is left.
#include <memory>
#include <string>

#include "game/leisure/disco_panel.hpp"
#include "game/leisure/leisure_room.hpp"

namespace game::home_disco {

using Json = nlohmann::json;

class HomeDisco : public leisure_room::LeisureRoom, public std::enable_shared_from_this<HomeDisco> {
 public:
  HomeDisco();
  void create(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void add_scene_char(bool show, bool from_shop = false) override;
  std::string scene_name() const override { return "home_disco"; }
  // A touch on the floor: the pet walks there when it may and the touch is on the floor.
  void floor_touch(const engine::TouchEvent& e);
  // Builds (on) or removes the dance panel over the room.
  void load_interface(bool on);
  disco_panel::DancePanelPtr panel() const;
  // The panel's report: a move starts (its id), the queue ran empty (none), the switch or the whistle.
  void on_panel(std::optional<int> id, const engine::display::NodePtr& object);
  bool dancers_on = false;

 protected:
  void build(home_lib_inventory::Room& room) override;
  std::string door_key() const override { return "door_right"; }
  void on_show() override;
  void on_hidden() override;
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::home_disco
