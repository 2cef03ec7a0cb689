#pragma once
// What the shop overlays share: the visible screen box they lay out in, and the overlay scene
// that builds its shop object afresh at every opening and removes itself once hidden.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_interface {

// The visible area in content units (left and top edges, size) and the content centre.
struct ShopScreen {
  double left = -45, top = -20, width = 570, height = 360, cx = 240, cy = 160;
};
ShopScreen shop_screen();

// The steps of one shop overlay: its scene name, its words in the breadcrumb trail
// ("create shop potions"), the maker of its object and the extra events some shops send.
struct ShopOverlay {
  std::string scene;
  std::string words;
  std::function<std::shared_ptr<lib_object::LibObject>()> make;
  std::function<void()> after_create, show_will, after_remove;
};

class ShopOverlayScene : public GameScene {
 public:
  explicit ShopOverlayScene(ShopOverlay steps) : steps_(std::move(steps)) {}
  std::shared_ptr<lib_object::LibObject> shop;
  void create(const engine::scene::SceneEvent&) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;

 private:
  ShopOverlay steps_;
};

// Registers the overlay under its scene name (over any scene registered by that name).
void register_shop_overlay(engine::scene::SceneManager& composer, ShopOverlay steps);

}  // namespace game::home_lib_interface
