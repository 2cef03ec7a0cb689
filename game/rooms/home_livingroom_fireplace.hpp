#pragma once
// The living room's fireplace: the hearth a tap lights and puts out, its glow and crackle, the
// mantel decorations that hop, and the frame that shows the pet's last selfie.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

class Fireplace : public Prop {
 public:
  Fireplace(Json params, engine::display::Group* group);
  std::optional<bool> is_burning;  // unset until the first set_fire
  bool setting_fire = false;       // a grow or shrink of the fire runs
  std::optional<int> fire_channel;
  std::vector<std::string> decor_items;
  std::shared_ptr<engine::display::Sprite> fire;
  // The touched part: the hearth switch (kind "switch") or the selfie frame (kind "selfie").
  std::function<void(const NodePtr& target)> callback;
  std::function<void(int id)> on_set_callback;

  void create() override;
  void set(std::optional<int> id) override;
  void set_fire(bool on, bool instant = false);
  void play_fire_sound(bool on, double fade_ms = 0);
  void set_decor(const Json& list);
  bool touch(const engine::TouchEvent& e) override;
  // The hop of a decoration; false while it hops.
  bool hop(const NodePtr& decor);

 private:
  void listen_own_touches_on(const NodePtr& part);
};
using FireplacePtr = std::shared_ptr<Fireplace>;

// params: id, x, y.
FireplacePtr new_livingroom_fireplace(Json params, engine::display::Group* group = nullptr,
                                      std::function<void(const NodePtr&)> callback = nullptr,
                                      std::function<void(int)> on_set_callback = nullptr);

}  // namespace game::home_lib_inventory
