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

// The visible area in content units (left and top edges, size, middle). What a shop lays about
// the middle moves with it after a change of the window's shape (window_edges).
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
  // The shop's "background" (in its "back" layer) is an opaque picture: once it stands still
  // over the whole screen, the scene under the overlay is not drawn.
  bool opaque_background = false;
};

class ShopOverlayScene : public GameScene {
 public:
  explicit ShopOverlayScene(ShopOverlay steps) : steps_(std::move(steps)) {}
  std::shared_ptr<lib_object::LibObject> shop;
  void create(const engine::scene::SceneEvent&) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

 private:
  // True when the background is drawn plainly over the whole visible screen.
  bool background_covers_screen() const;
  // Stops (or resumes) drawing the scene under the overlay; pixels stay the same.
  void cover_scene_below(bool on);
  ShopOverlay steps_;
  std::weak_ptr<engine::display::Group> covered_;
};

// Registers the overlay under its scene name (over any scene registered by that name).
void register_shop_overlay(engine::scene::SceneManager& composer, ShopOverlay steps);

}  // namespace game::home_lib_interface
