#pragma once
// The pet's tests: a started game state store on a landscape screen, a stage with a scene
// manager on it, the game's tweens and easings, and helpers to run frames and touch the pet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/lib_easings.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {

class PetTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    rt_->screen().window_width = 480;
    rt_->screen().window_height = 320;
    g_.tweens = &rt_->single<engine::tween::Tweens>();
    scenes_ = std::make_unique<engine::scene::SceneManager>(*rt_, *g_.tweens);
    g_.composer = scenes_.get();
    stage_->insert(scenes_->root());
    scenes_->register_scene("test_room", [] { return std::make_shared<engine::scene::Scene>(); });
    scenes_->goto_scene("test_room");
    frame();
    lib_stats::init();
    // The HUD's answers to the pet, as the application registers them at start.
    home_lib_interface::register_hud_hooks();
    auto& bus = rt_->bus();
    bus.add("stats_update", [this](Json& e) { posted_.push_back(e); });
    bus.add("update_character", [this](Json& e) { requests_.push_back(e); });
  }
  void TearDown() override {
    for (auto& p : pets_)
      if (p && !p->destroyed()) p->destroy();
    pets_.clear();
    lib_stats::close_database();
    g_.composer = nullptr;
    scenes_.reset();
    ToolkitTest::TearDown();
  }
  // A pet in the scene's view at (x, y) that does not ask for its first idle.
  lib_character::CharacterPtr make_pet(lib_character::Options o = {}, double x = 240, double y = 250) {
    if (!o.no_autoplay) o.no_autoplay = true;
    auto pet = lib_character::new_character(o);
    pet->x = x;
    pet->y = y;
    scenes_->current()->view()->insert(pet);
    pets_.push_back(pet);
    return pet;
  }
  // Sends a request as the store would: clips, and end callbacks that count their calls.
  Json request(const std::vector<std::string>& clips, const std::string& anim_name = "test", int* ended = nullptr,
               const std::string& event_id = "main_character") {
    Json r{{"event_id", event_id}, {"anim_name", anim_name}, {"sequence", clips}};
    if (ended) r["anim_callback"] = event_callbacks::add([ended](Json&) { ++*ended; });
    return r;
  }
  void send(Json r) { rt_->bus().post("update_character", r); }
  int posted(const std::string& action) const {
    int n = 0;
    for (auto& e : posted_)
      if (e.value("action", "") == action) ++n;
    return n;
  }
  void touch(engine::TouchPhase phase, double x, double y) {
    rt_->input().push_touch(0, phase, x, y);
    frame();
  }

  std::unique_ptr<engine::scene::SceneManager> scenes_;
  std::vector<lib_character::CharacterPtr> pets_;
  std::vector<Json> posted_, requests_;
};

// The middle of the pet's head on the screen, found by scanning what its skeleton counts as head.
inline std::pair<double, double> head_point(const lib_character::Character& pet) {
  double cx = 0, cy = 0;
  pet.local_to_content(0, 0, cx, cy);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (double dy = -150; dy <= 10; dy += 1)
    for (double dx = -100; dx <= 100; dx += 1)
      if (pet.touch_on_spine(cx + dx, cy + dy, true)) {
        x0 = std::min(x0, cx + dx), x1 = std::max(x1, cx + dx);
        y0 = std::min(y0, cy + dy), y1 = std::max(y1, cy + dy);
      }
  if (x0 > x1) ADD_FAILURE() << "no head point found";
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

}  // namespace game::testing
