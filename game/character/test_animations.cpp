/*
 * Builds a scene with one pet and an arrow button, where releasing the arrow posts the action
 * test_animation on the bus as a stats_update. The scene does not touch the pet's animation
 * itself; it only sends the request. Both nodes hang below content_ and are also listed in its
 * items by name, through which add_scene_char finds the old pet before making a new one. Once
 * hidden, the scene is removed, so coming back builds everything again.
 */
#include "game/character/test_animations.hpp"

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"

namespace game::test_animations {

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene("test_animations", [] { return std::make_shared<TestAnimations>(); });
}

void TestAnimations::create(const engine::scene::SceneEvent&) {
  // Content left from an earlier create is destroyed first, so that two trees never stand side by
  // side.
  if (content_) content_->destroy();
  content_ = lib_object::new_object();
  content_->name = "content";
  content_->add_layer("character")->name = "character";
  Json spec{{"image", "images/interface/ui_arrow.png"}, {"width", 36}, {"height", 36},
            {"x", lib_dimensions::max_x() - 25}, {"y", lib_dimensions::center_y()}};
  auto button = lib_object::add_image(spec, content_.get()).object;
  button->name = "button_next";
  content_->items["button_next"] = button;
  // By the view's right edge, halfway down, at any shape of the window.
  window_edges::follow(content_, [wb = std::weak_ptr<engine::display::Node>(button)] {
    // The comma joins both assignments under the one if. The pointer is weak so that following the
    // window does not keep the button alive.
    if (auto b = wb.lock()) b->x = lib_dimensions::max_x() - 25, b->y = lib_dimensions::center_y();
  });
  std::weak_ptr<engine::display::Node> wb = button;
  // The listener belongs to the button, so holding it strongly would keep the button from being
  // freed. The action goes out on release only, so one tap sends it once.
  button->add_touch_listener([wb](const engine::TouchEvent& e) {
    auto b = wb.lock();
    if (!b) return false;
    if (e.phase == engine::TouchPhase::began) b->set_focus(e.id);
    if (e.phase == engine::TouchPhase::ended) {
      b->release_focus(e.id);
      globals().rt->bus().post("stats_update", Json{{"action", "test_animation"}});
    }
    return true;
  });
  view()->insert(content_);
  add_scene_char(true);
}

void TestAnimations::add_scene_char(bool show) {
  if (!content_) return;
  if (auto it = content_->items.find("pet"); it != content_->items.end()) {
    // The pet is destroyed before its entry goes, as dropping the entry alone would leave it among
    // the content's children.
    if (auto pet = std::dynamic_pointer_cast<lib_character::Character>(it->second)) pet->destroy();
    content_->items.erase("pet");
  }
  if (!show) return;
  lib_character::Options o;
  o.follow_eyes = true;
  o.char_touch = true;
  o.char_flip = true;
  o.animation_file = "kitchen";
  o.no_autoplay = true;
  auto pet = lib_character::new_character(o);
  pet->name = "pet";
  pet->x = lib_dimensions::center_x() + 20;
  pet->y = lib_dimensions::center_y() + 80;
  content_->insert(pet);
  content_->items["pet"] = pet;
  window_edges::keep_at_middle(content_, {pet});
  pet->current_state = "floor";
}

void TestAnimations::hide(const engine::scene::SceneEvent& e) {
  // Hiding has several phases. Removal waits for did, when the scene has left the screen.
  if (e.phase != engine::scene::Phase::did) return;
  if (auto* m = manager()) m->remove_scene(name());
}

void TestAnimations::destroy(const engine::scene::SceneEvent&) {
  if (content_) content_->destroy();
  content_.reset();
}

}  // namespace game::test_animations
