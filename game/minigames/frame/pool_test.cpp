// The pools: a piece given back hides, turns sensor and is parked a frame later; the oldest
// waits first; a piece taken before its parking keeps its new place; twice given back is once.
#include "game/minigames/frame/pool.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/settings.hpp"
#include "game/core/toolkit_test_support.hpp"

namespace game::minigame_pool {
namespace {

namespace ph = engine::physics;
using engine::display::NodePtr;

class PoolTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    game = lib_object::new_object();
    stage_->insert(game);
    play = game->add_layer("play");
    recycle = game->add_layer("recycle");
    recycle->is_visible = false;
    // The pools keep a reference to the game object, not a share in it, so the game has to exist
    // first and outlast them.
    pools = std::make_unique<Pools>(*game, recycle, "MINIGAME TEST");
    rt_->single<ph::World>().start(true);
  }
  void TearDown() override {
    rt_->single<ph::World>().stop();
    // The pools go before the game is destroyed, and the world stops before either.
    pools.reset();
    game->destroy();
    ToolkitTest::TearDown();
  }
  NodePtr piece(const std::string& name, const std::string& type = {}) {
    auto r = std::make_shared<engine::display::Rect>(10, 6);
    r->name = name;
    if (!type.empty()) r->props["type"] = type;
    play->insert(r);
    // Adopting without a name keeps the one set above, so an unnamed piece stays unnamed and falls
    // back to its type.
    pools->adopt(r);
    return r;
  }
  lib_object::ObjectPtr game;
  engine::display::GroupPtr play, recycle;
  std::unique_ptr<Pools> pools;
};

TEST_F(PoolTest, AGivenBackPieceHidesTurnsSensorAndIsParkedOnTheNextFrame) {
  auto ball = piece("bomb_-1false");
  ball->x = 40;
  ball->y = 50;
  ball->rotation = 30;
  ball->x_scale = 0.5;
  ph::BodyDef def;
  def.type = ph::BodyType::dynamic_body;
  auto body = rt_->single<ph::World>().add_body(ball, def, {ph::FixtureDef::circle(5)});
  ASSERT_TRUE(body);
  int ticks = 0;
  // The timer and the tween are both still pending when the piece is given back. If either
  // survived, the 40 frames below would show it as a tick or as a lowered alpha.
  lib_object::set_timer_slot(*ball, "timer", lib_object::timers().after(10, [&](const engine::TimerEvent&) { ++ticks; }));
  lib_object::set_tween_slot(*ball, "transition", lib_object::tweens().to(ball, {{"alpha", 0}}, engine::tween::Params(500)));

  ASSERT_TRUE(pools->give_back(ball));
  EXPECT_FALSE(ball->is_visible);
  EXPECT_TRUE(body->is_sensor());
  EXPECT_EQ(ball->parent(), recycle.get());
  EXPECT_DOUBLE_EQ(ball->x, 40);  // not yet: a collision handler may have given it back
  frame();
  // Parked off screen (a dynamic body may have fallen for a step since).
  EXPECT_NEAR(ball->x, -200, 0.5);
  EXPECT_NEAR(ball->y, -200, 0.5);
  EXPECT_DOUBLE_EQ(ball->rotation, 0);
  EXPECT_DOUBLE_EQ(ball->x_scale, 1);
  frames(40);
  EXPECT_EQ(ticks, 0);
  EXPECT_DOUBLE_EQ(ball->alpha, 1);
  EXPECT_EQ(pools->count("bomb_-1false"), 1u);
  // Giving back neither removes the piece from the owner's items nor adds it a second time.
  EXPECT_EQ(game->items.size(), 1u);
}

TEST_F(PoolTest, PoolsByNameElseTypeOldestFirst) {
  // The third piece has no name, so it waits under its type "splash". Taking from an emptied pool
  // and from one that never existed both give null.
  auto a = piece("ship23"), b = piece("ship23"), c = piece("", "splash");
  for (const auto& p : {a, b, c}) ASSERT_TRUE(pools->give_back(p));
  EXPECT_EQ(pools->take("ship23"), a);
  EXPECT_EQ(pools->take("ship23"), b);
  EXPECT_EQ(pools->take("ship23"), nullptr);
  EXPECT_EQ(pools->take("splash"), c);
  EXPECT_EQ(pools->take("nothing yet"), nullptr);
}

TEST_F(PoolTest, TwiceGivenBackWaitsOnceAndANamelessPieceIsNotPooled) {
  auto a = piece("zepellin");
  EXPECT_TRUE(pools->give_back(a));
  EXPECT_FALSE(pools->give_back(a));
  EXPECT_EQ(pools->count("zepellin"), 1u);
  EXPECT_EQ(pools->take("zepellin"), a);
  // With one entry for two returns, two takers can never be handed the same piece.
  EXPECT_EQ(pools->take("zepellin"), nullptr);

  g_.zerilo_settings["debug"] = true;
  auto nameless = piece("");
  EXPECT_FALSE(pools->give_back(nameless));
  // The refusal comes before anything is changed, so the piece stays visible.
  EXPECT_TRUE(nameless->is_visible);
  EXPECT_EQ(lines_with("Error recycling 10x6"), 1);
}

TEST_F(PoolTest, TakingAPieceCancelsItsParking) {
  auto a = piece("explosion");
  ASSERT_TRUE(pools->give_back(a));
  ASSERT_EQ(pools->take("explosion"), a);
  play->insert(a);
  a->x = 120;
  a->y = 80;
  a->is_visible = true;
  // Parking was due on the very next frame, so three frames are enough to show that it was
  // cancelled.
  frames(3);
  EXPECT_DOUBLE_EQ(a->x, 120);
  EXPECT_DOUBLE_EQ(a->y, 80);
  // Given back again at once, it is parked once, a frame later.
  ASSERT_TRUE(pools->give_back(a));
  // Taking must also have cleared the waiting mark, or the second return would have been refused
  // and the piece would stay at 120.
  frame();
  EXPECT_DOUBLE_EQ(a->x, -200);
}

TEST_F(PoolTest, ParkingDoesNothingOnceTheGameIsGone) {
  auto a = piece("box1");
  ASSERT_TRUE(pools->give_back(a));
  // A marker value away from the parking place. The test and the pool still hold the piece, so its
  // weak pointer would lock; it is the end of the owner that has to stop the parking.
  a->x = 7;
  game->destroy();
  frame();
  EXPECT_DOUBLE_EQ(a->x, 7);
}

}  // namespace
}  // namespace game::minigame_pool
