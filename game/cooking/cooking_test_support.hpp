#pragma once
// A launched game that enters a recipe scene, with the finger moves the recipe tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/cooking/cooking_frame.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::cooking::testing {

class Recipe : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start(std::string("recipe-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                "home_kitchen");
    h = game_.harness.get();
    app = game_.app.get();
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    h->rt().bus().add("daily_challenge", [this](Json& e) { journal.push_back("challenge " + e.value("task", "")); });
    h->rt().bus().add("analytics_event", [this](Json& e) { journal.push_back("event " + e.value("log_name", "")); });
  }
  void TearDown() override { game_.stop(); }

  template <class Scene>
  Scene& enter(const std::string& scene) {
    if (auto hud = home_lib_interface::main_interface()) hud->destroy_popup();
    EXPECT_TRUE(app->composer().goto_scene(scene));
    h->frames(2);
    EXPECT_EQ(app->composer().current_name(), scene);
    auto s = std::dynamic_pointer_cast<Scene>(current_scene_object());
    EXPECT_TRUE(s);
    return *s;
  }
  static std::pair<double, double> at(const NodePtr& n) {
    double x = 0, y = 0;
    content_position(*n, x, y);
    return {x, y};
  }
  // A touch on the object's centre (or the given point), moved to (x, y) in steps, and let go.
  void drag_to(const NodePtr& n, double x, double y, int steps = 10, bool release = true) {
    const auto [sx, sy] = at(n);
    drag(sx, sy, x, y, steps, release);
  }
  void drag(double sx, double sy, double x, double y, int steps = 10, bool release = true) {
    h->touch(0, engine::TouchPhase::began, sx, sy);
    h->frame();
    for (int i = 1; i <= steps; ++i) {
      const bool last = i == steps;
      h->touch(0, engine::TouchPhase::moved, last ? x : sx + (x - sx) * i / steps, last ? y : sy + (y - sy) * i / steps);
      h->frame();
    }
    if (release) let_go(x, y);
  }
  void move(double x, double y) {
    h->touch(0, engine::TouchPhase::moved, x, y);
    h->frame();
  }
  void let_go(double x = 0, double y = 0) {
    h->touch(0, engine::TouchPhase::ended, x, y);
    h->frame();
  }
  bool saw(const std::string& line) const {
    for (const auto& j : journal)
      if (j == line) return true;
    return false;
  }
  // The bowl steps the pie and the pizza share: the flour bag, then the jar of `liquid`, dragged
  // to the bowl and poured, up to the spoon's step.
  void pour_into_bowl(CookingSceneObject& s, const std::string& liquid) {
    const auto [bx, by] = at(s.group("bowl"));
    drag_to(s.group("flour"), bx, by);
    h->advance(4100);
    ASSERT_EQ(s.current_step, liquid);
    drag_to(s.group(liquid), bx, by);
    h->advance(2900);
    ASSERT_EQ(s.current_step, "spoon");
  }
  // Then stirred until the dough ball is made and the recipe is at step `next`, the spoon let go.
  void stir_to_dough(CookingSceneObject& s, const std::string& next) {
    stir(s.group("spoon"), s.group("bowl"), 420);
    ASSERT_EQ(s.current_step, next);
    let_go();
    h->advance(400);
  }
  // Grabs the spoon and stirs its head round the bowl (the grip puts the head 110 left of and
  // 103 below the finger) for the given frames; the finger stays down.
  void stir(const NodePtr& spoon, const NodePtr& bowl, int frames) {
    double wx = 0, wy = 0;
    spoon->local_to_content(20, 0, wx, wy);  // on the spoon's head, a little in from its end
    const auto [bx, by] = at(bowl);
    h->touch(0, engine::TouchPhase::began, wx, wy);
    h->frames(10);
    for (int i = 0; i < frames; ++i) {
      const double a = i * 0.3;
      move(bx + 110 + 20 * std::cos(a), by - 103 + 20 * std::sin(a));
    }
  }

  game::testing::LaunchedGame game_;
  engine::testing::Harness* h = nullptr;
  App* app = nullptr;
  std::vector<std::string> journal;
};

}  // namespace game::cooking::testing
