// The shop overlays' shared scene: build on create, log the room on show, destroy on hide
// and remove the scene once the change is over, so every opening starts afresh.
#include "game/interface/shop_overlay.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::home_lib_interface {

ShopScreen shop_screen() {
  ShopScreen s;
  if (auto* rt = game::globals().rt) {
    auto& sc = rt->screen();
    s.left = sc.screen_origin_x();
    s.top = sc.screen_origin_y();
    s.width = sc.actual_content_width();
    s.height = sc.actual_content_height();
    s.cx = sc.content_width() / 2;
    s.cy = sc.content_height() / 2;
  }
  return s;
}

void ShopOverlayScene::create(const engine::scene::SceneEvent&) {
  utils::log_error_data({steps_.words});
  if (shop) shop->destroy();
  shop = steps_.make ? steps_.make() : nullptr;
  if (shop) view()->insert(shop);
  if (steps_.after_create) steps_.after_create();
}

void ShopOverlayScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will && steps_.show_will) steps_.show_will();
  if (e.phase == engine::scene::Phase::did && manager()) utils::logScreen(manager()->current_name());
}

void ShopOverlayScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will && shop) {
    shop->destroy();
    shop->remove_self();
    shop.reset();
  }
  if (e.phase == engine::scene::Phase::did && game::globals().composer && game::globals().rt) {
    auto* composer = game::globals().composer;
    const std::string name = steps_.scene;
    auto after = steps_.after_remove;
    // Removed once the change is over, never from inside its own hide.
    game::globals().rt->post_to_main([composer, name, after] {
      if (composer->overlay_name() != name) composer->remove_scene(name);
      if (after) after();
    });
  }
}

void register_shop_overlay(engine::scene::SceneManager& composer, ShopOverlay steps) {
  const std::string name = steps.scene;
  composer.register_scene(name, [steps] { return std::make_shared<ShopOverlayScene>(steps); });
}

}  // namespace game::home_lib_interface
