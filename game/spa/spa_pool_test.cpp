// The pool: the darkness the candles lift, the pet's action rules (forced touches, the idle
// chain, the tea block), the home button's exit question and the back key.
#include "game/spa/spa_pool.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "game/core/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;

class SpaPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-pool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    auto& c = game_.app->composer();
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    ASSERT_TRUE(c.goto_scene("spa_pool"));
    game_.harness->advance(600);
    pool = dynamic_cast<game::spa::SpaPool*>(c.get_scene("spa_pool"));
    ASSERT_TRUE(pool);
    room = pool->room();
    ASSERT_TRUE(room);
  }
  void TearDown() override { game_.stop(); }
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }
  void tap_candle(int i) {
    TouchEvent e;
    e.phase = TouchPhase::began;
    auto c = room->candle(i);
    ASSERT_TRUE(c);
    for (auto& child : c->children())
      if (child->name == "touch_area") child->dispatch_touch(e);
  }
  game::testing::LaunchedGame game_;
  game::spa::SpaPool* pool = nullptr;
  std::shared_ptr<game::spa::PoolRoom> room;
  std::vector<Json> actions;
};

TEST_F(SpaPoolTest, CandlesLiftTheDarknessInTenthsUntilFourAreLit) {
  auto filter = room->items.at("filter");
  EXPECT_DOUBLE_EQ(filter->alpha, 0.4);
  const double expected[] = {0.3, 0.2, 0.1, 0, 0};
  for (int i = 1; i <= 5; ++i) {
    tap_candle(i);
    game_.harness->advance(300);
    EXPECT_NEAR(filter->alpha, expected[i - 1], 1e-9) << i << " lit";
  }
  EXPECT_EQ(count("pool_candle"), 1);  // sent once while it stays the current action
  for (int i = 5; i >= 3; --i) tap_candle(i);
  game_.harness->advance(300);
  EXPECT_NEAR(filter->alpha, 0.2, 1e-9);
}

TEST_F(SpaPoolTest, TheIdleChainAndTheTeaBlock) {
  ASSERT_GE(count("pool_idle"), 1);
  Json idle;
  for (const auto& e : actions)
    if (e.value("action", "") == "pool_idle") idle = e;
  ASSERT_TRUE(idle.contains("anim_callback"));
  game::event_callbacks::call(idle["anim_callback"]);
  EXPECT_EQ(count("pool_touch") + count("pool_random"), 1);
  // A touch on the pet asks for "pool_touch" every time, forced.
  auto pet = room->get_character();
  ASSERT_TRUE(pet && pet->touch_override);
  TouchEvent e;
  e.phase = TouchPhase::began;
  const int touches = count("pool_touch");
  EXPECT_TRUE(pet->touch_override(e));
  EXPECT_TRUE(pet->touch_override(e));
  EXPECT_EQ(count("pool_touch"), touches + 2);
  e.phase = TouchPhase::moved;
  EXPECT_TRUE(pet->touch_override(e));  // every phase is taken: the pet is never lifted here
  // "pool_tea" blocks everything, forced or not, until its end.
  room->set_character_animation("pool_tea");
  const std::size_t n = actions.size();
  room->set_character_animation("pool_touch", true);
  tap_candle(1);
  EXPECT_EQ(actions.size(), n);
  game::event_callbacks::call(actions.back()["anim_callback"]);
  EXPECT_FALSE(room->block_animations);
  EXPECT_EQ(actions.back().value("action", ""), "pool_idle");
}

TEST_F(SpaPoolTest, TheHomeButtonAsksFirstAndADeclineLetsItBePressedAgain) {
  ASSERT_TRUE(pool->home);
  pool->home_release();
  game_.harness->advance(400);
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  EXPECT_TRUE(pool->home->is_pressed);
  // The back key closes the open question as a decline.
  pool->onBackButtonPressed();
  game_.harness->advance(400);
  EXPECT_FALSE(pool->home->is_pressed);
  EXPECT_EQ(game_.app->composer().current_name(), "spa_pool");
  pool->home_release();
  game_.harness->advance(400);
  EXPECT_TRUE(hud->popup());
}

TEST_F(SpaPoolTest, TheBackKeyIsIgnoredUntilTheSceneIsShown) {
  pool->is_loaded = false;
  pool->onBackButtonPressed();
  game_.harness->advance(400);
  EXPECT_FALSE(pool->home->is_pressed);
  auto& hud = game::home_lib_interface::main_interface();
  EXPECT_FALSE(hud && hud->popup());
}

}  // namespace
