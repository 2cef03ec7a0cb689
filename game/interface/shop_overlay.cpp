// The shop overlays' shared scene: build on create, log the room on show, destroy on hide
// and remove the scene once the change is over, so every opening starts afresh.
#include "game/interface/shop_overlay.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"

namespace game::home_lib_interface {

ShopScreen shop_screen() {
  ShopScreen s;
  if (game::globals().rt) {
    // The view as the player sees it: within the design area, whose bars cover a wider window.
    const auto v = lib_overlay::visible_area();
    s.left = v.left;
    s.top = v.top;
    s.width = v.width();
    s.height = v.height();
    s.cx = lib_dimensions::center_x();
    s.cy = lib_dimensions::center_y();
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
  if (e.phase == engine::scene::Phase::did && manager()) {
    utils::logScreen(manager()->current_name());
    if (e.is_overlay) cover_scene_below(true);
  }
}

void ShopOverlayScene::hide(const engine::scene::SceneEvent& e) {
  // The room shows again before the shop slides away or goes.
  if (e.phase == engine::scene::Phase::will) cover_scene_below(false);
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

void ShopOverlayScene::destroy(const engine::scene::SceneEvent&) { cover_scene_below(false); }

bool ShopOverlayScene::background_covers_screen() const {
  if (!steps_.opaque_background || !shop) return false;
  auto layer = shop->layers.find("back");
  if (layer == shop->layers.end() || !layer->second) return false;
  engine::display::NodePtr bg;
  for (const auto& c : layer->second->children())
    if (c->name == "background") bg = c;
  if (!bg || bg->kind() != engine::display::NodeKind::image || bg->blend != engine::display::BlendMode::normal ||
      bg->tint.a < 1 || !bg->effect.name.empty())
    return false;
  // Drawn whole: it and every group up to the stage shown, opaque, unmasked and unclipped.
  if (!bg->is_visible || bg->alpha < 1 || bg->mask) return false;
  for (const engine::display::Group* g = bg->parent(); g; g = g->parent())
    if (!g->is_visible || g->alpha < 1 || g->mask || g->clips()) return false;
  // Upright, so its bounds are the picture itself, and over the whole visible screen.
  const auto t = bg->content_transform();
  if (t.b != 0 || t.c != 0) return false;
  const auto b = bg->content_bounds();
  const ShopScreen s = shop_screen();
  return b.x_min <= s.left && b.y_min <= s.top && b.x_max >= s.left + s.width && b.y_max >= s.top + s.height;
}

void ShopOverlayScene::cover_scene_below(bool on) {
  if (!on) {
    if (auto v = covered_.lock()) v->is_visible = true;
    covered_.reset();
    return;
  }
  auto* below = manager() ? manager()->current() : nullptr;
  if (!below || below == this || !below->view() || !below->view()->is_visible || !background_covers_screen()) return;
  below->view()->is_visible = false;
  covered_ = below->view();
}

void register_shop_overlay(engine::scene::SceneManager& composer, ShopOverlay steps) {
  const std::string name = steps.scene;
  composer.register_scene(name, [steps] { return std::make_shared<ShopOverlayScene>(steps); });
}

}  // namespace game::home_lib_interface
