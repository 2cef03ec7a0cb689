// The brick breaker: its tables, ball speeds and power-up kinds, bounces off the paddle and the
// bricks, lost balls and lives, launching, shots, paddle sizes, stones, the level's end, the
// decorations' cycles, death and the continue.
#include "game/minigames/brick_breaker/brick_breaker.hpp"
#include "game/minigames/frame/portrait.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_brick_breaker {
namespace {

using minigame_lib_ui::testing::FrameTest;
using Row = std::vector<int>;

// These tests enter no scene: they call the table and speed functions directly and borrow the
// harness only for its random source.
class BrickBreakerTables : public FrameTest {};

TEST_F(BrickBreakerTables, TheShippedTableLoadsAndFaultsNameTheFile) {
  auto doc = utils::loadTable("data/minigames/minigame_brick_breaker.json", utils::Base::resource);
  ASSERT_TRUE(doc);
  const Tables t = read_tables(*doc);
  ASSERT_TRUE(t.ok()) << t.error;
  EXPECT_EQ(t.level_kinds, (std::vector<int>{5, 3, 4, 1}));
  // The slots go by kind minus 1, so the 0 in the third belongs to kind 3, the extra balls, which
  // has no end to time.
  EXPECT_EQ(t.powerup_duration, (std::vector<double>{5000, 5000, 0, 5000, 5000}));
  struct Bad {
    const char* what;
    std::function<void(Json&)> spoil;
  } cases[] = {
      {"no ball speed", [](Json& d) { d["speeds"].erase("ball"); }},
      {"four kinds", [](Json& d) { d["powerups"].erase(0); }},
      {"kind 6", [](Json& d) { d["level_kinds"][0] = 6; }},
      {"a particle setting of the wrong kind", [](Json& d) { d["hit_particles"]["settings"]["speed"] = "fast"; }},
      {"no paddle sizes", [](Json& d) { d["paddle"].erase("middle"); }},
  };
  for (const auto& c : cases) {
    // Every case spoils a fresh copy, so a failure comes from that one fault and not from those
    // before it.
    Json d = *doc;
    c.spoil(d);
    const Tables bad = read_tables(d);
    EXPECT_FALSE(bad.ok()) << c.what;
    EXPECT_NE(bad.error.find("minigame_brick_breaker.json"), std::string::npos) << c.what;
  }
}

TEST_F(BrickBreakerTables, BallSpeedGrowsALevelUpToTheCapAndPowerUpKindsFollowTheLevel) {
  // Half the base speed of 8 at 60 frames a second, the whole of it at 30, plus 0.1 a level. 159
  // levels at 60 give 4 + 15.9 = 19.9, just under the cap; 120 at 30 give 8 + 12 = 20, exactly on
  // it; 400 at 60 would give 44 and are cut to 20.
  struct Case {
    int levels, fps;
    double want;
  } cases[] = {{1, 60, 4.1}, {10, 60, 5}, {1, 30, 8.1}, {10, 30, 9}, {120, 30, 20}, {159, 60, 19.9}, {400, 60, 20}};
  for (const auto& c : cases) EXPECT_NEAR(ball_speed_after(c.levels, c.fps), c.want, 1e-9) << c.levels << " at " << c.fps;
  const int kinds[] = {5, 3, 4, 1};
  for (int level = 1; level <= 4; ++level) EXPECT_EQ(powerup_kind(level, h->rt().random()), kinds[level - 1]) << level;
  // From level 5 the kind is drawn at random, so only its range can be checked, over fifty draws.
  for (int i = 0; i < 50; ++i) {
    const int k = powerup_kind(5 + i, h->rt().random());
    EXPECT_TRUE(k >= 1 && k <= 5);
  }
}

// Plays the real scene. A test sets a layout, launches the ball, then either lets frames run or
// places the ball by hand and reports the overlap through contact(), which makes a bounce exact
// and independent of the physics world.
class BrickBreaker : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    ui = enter("minigame_brick_breaker");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameBrickBreaker>(s->game().object);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->level);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the scenes may not exist or
    // another scene may be showing.
    if (scenes && scenes->current_name() == "minigame_brick_breaker") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    // The fixture's own reference goes before the frame is torn down, so it cannot keep the game
    // alive past it.
    game.reset();
    FrameTest::TearDown();
  }
  // A layout of our own in place of the drawn one, its bricks shown at once.
  void layout(const Pattern& p, const std::vector<PowerupEntry>& powerups = {}) {
    // This goes around the picker, so the level number stays at 1, and with it the first level's
    // ball speed, power-up kind and bonus.
    game->build_level(p, powerups);
    h->advance(500);
  }
  // The landscape point where a game point is shown.
  // Where a game point is drawn: the upright area, scaled and placed in the window.
  std::pair<double, double> screen(double u, double v) {
    const auto a = minigame_portrait::area();
    // For example, with the area at x 100 and a scale of 0.5, u = 200 lands at 100 + 200 * 0.5 =
    // 200.
    return {a.x + u * a.scale, a.y + v * a.scale};
  }
  void touch(engine::TouchPhase phase, double u) {
    auto [x, y] = screen(u, game->cy);
    h->touch(0, phase, x, y);
    // The frame lets the game act on the touch, so a launched ball has already moved one step when
    // this returns.
    h->frame();
  }
  // The resting ball launched, then sent the way the test wants.
  BallPtr launch(double vx = 0, double vy = -1) {
    // Touching at the paddle's own x launches without sending the paddle elsewhere. Lifting the
    // finger afterwards leaves the next touch free to count as a new one.
    touch(engine::TouchPhase::began, game->paddle->x);
    touch(engine::TouchPhase::ended, game->paddle->x);
    auto balls = game->level->balls_in_play();
    // An EXPECT, because GoogleTest's fatal ASSERT cannot be used in a function that returns a
    // value; hence the null return below.
    EXPECT_EQ(balls.size(), 1u);
    if (balls.empty()) return nullptr;
    // Velocity is a direction of length 1 that the game multiplies by its speed, so any length may
    // be passed in, but not 0, 0, which would divide by zero.
    const double len = std::hypot(vx, vy);
    balls[0]->velocity_x = vx / len;
    balls[0]->velocity_y = vy / len;
    return balls[0];
  }
  int count(const std::string& sound) const { return int(std::count(game->sounds_played.begin(), game->sounds_played.end(), sound)); }
  std::shared_ptr<MinigameBrickBreaker> game;
};

TEST_F(BrickBreaker, TheFirstLevelWaitsForATouchWithABallOnThePaddle) {
  EXPECT_TRUE(game->waiting);
  ASSERT_TRUE(game->resting_ball);
  EXPECT_EQ(game->picker.level, 1);
  EXPECT_NEAR(game->ball_speed, 4.1, 1e-9) << "60 fps: half of 8, plus the first level's 0.1";
  EXPECT_EQ(game->level->block_count, int(game->level->bricks.size()));
  int powerup_bricks = 0;
  for (const auto& b : game->level->bricks) powerup_bricks += b->brick_type == "powerup";
  EXPECT_EQ(powerup_bricks, 1);
  h->frames(30);
  auto resting = game->level->ball(*game->resting_ball);
  ASSERT_TRUE(resting);
  EXPECT_EQ(resting->parent(), game->paddle.get()) << "it rides on the paddle";
  // The touch launches it from where it sat, upwards, and the paddle follows the finger.
  touch(engine::TouchPhase::began, game->cx + 100);
  EXPECT_FALSE(game->waiting);
  EXPECT_FALSE(game->resting_ball);
  // On the paddle the ball's position is relative to it; in play it hangs on the balls layer, so
  // the paddle no longer carries it.
  ASSERT_EQ(resting->parent(), game->level->balls_layer.get());
  EXPECT_NEAR(std::hypot(resting->velocity_x, resting->velocity_y), 1, 1e-9);
  EXPECT_LT(resting->velocity_y, 0);
  // It starts 15 above the paddle and has made one move since the touch: straight up at 4.1 it
  // would be 19.1 above.
  EXPECT_NEAR(resting->y, game->paddle->y - 15 + resting->velocity_y * game->ball_speed, 1e-4);
  // The target is clamped so the paddle stays between the walls.
  touch(engine::TouchPhase::moved, game->cx + 400);
  // The field reaches 150 to either side of the centre and the paddle is 47.25 + 2 * 13.5 = 74.25
  // wide, so a finger at +400 is cut to 150 - 37.125 = 112.875.
  EXPECT_DOUBLE_EQ(game->paddle_target, game->cx + 150 - 74.25 / 2);
  h->frames(40);
  EXPECT_DOUBLE_EQ(game->paddle->x, game->paddle_target);
  // A pause holds the ball where it is.
  const double y = resting->y;
  // The callback is a toggle: this call pauses, the same call below resumes.
  game->pause_callback();
  h->frames(10);
  EXPECT_EQ(resting->y, y);
  game->pause_callback();
  h->frame();
  EXPECT_NE(resting->y, y);
}

TEST_F(BrickBreaker, ARealBallBreaksTheBrickAboveAndComesBack) {
  // The only brick sits in the middle column, straight above the centred paddle, so a ball sent
  // straight up must meet it.
  layout({{0, 0, 0, 1, 0, 0, 0}});
  auto ball = launch(0, -1);
  ASSERT_TRUE(ball);
  // The limit of 200 frames keeps a missed brick from looping forever; the score check then fails.
  for (int i = 0; i < 200 && game->score == 0; ++i) h->frame();
  EXPECT_EQ(game->score, 5 + 55) << "the brick and the bonus of the level it ended";
  EXPECT_GT(ball->velocity_y, 0) << "it turned off the brick's underside";
  // One of three sounds is played for a hit, so the sum is what must be 1.
  EXPECT_EQ(count("brick_clay_01") + count("brick_clay_02") + count("brick_clay_03"), 1);
  EXPECT_EQ(game->level->block_count, 0);
  EXPECT_TRUE(game->waiting) << "the last brick ends the level";
  // The chips take the broken brick's colour.
  const auto images = engine::particles::Kit::global(h->rt()).get("HitParticles", "images");
  ASSERT_TRUE(images);
  // A destroyed brick can still be looked up by name, which is how its colour is known after the
  // level has ended.
  const std::string k = std::to_string(game->level->brick("brick_1_4")->image_index);
  EXPECT_EQ((*images)[0], "images/minigames/minigame_brick_breaker/particle_" + k + "_1.png");
  EXPECT_TRUE(engine::particles::Kit::global(h->rt()).has_emitter("hit_brick_1_4"));
}

TEST_F(BrickBreaker, EachBrickOfAStepTurnsTheBallByItsOwnRule) {
  // The brick in the last column is left untouched so that the level does not end during the test.
  layout({{0, 0, 1, 1, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0}});
  auto ball = launch(0.6, -0.8);
  auto left = game->level->brick("brick_1_3"), right = game->level->brick("brick_1_4"), below = game->level->brick("brick_2_4");
  ASSERT_TRUE(left && right && below);
  // Between two columns: the right brick turns it left, then the left brick turns it back.
  ball->x = (left->x + right->x) / 2;
  ball->y = left->y;
  // The pieces are passed in both orders here and below, since an overlap may name either one
  // first.
  game->contact(right, ball);
  game->contact(ball, left);
  EXPECT_EQ(game->score, 10) << "both are hit";
  // The right brick makes 0.6 into -0.6 and the left one makes it 0.6 again. Had the second
  // contact been ignored, the ball would end at -0.6.
  EXPECT_DOUBLE_EQ(ball->velocity_x, 0.6) << "two turns of the same direction cancel";
  EXPECT_DOUBLE_EQ(ball->velocity_y, -0.8);
  // Below a brick's middle moving up: it turns down.
  ball->x = below->x;
  // y grows downwards, so this is 10 below the brick's centre, inside its half height of 12.
  ball->y = below->y + 10;
  game->contact(ball, below);
  EXPECT_DOUBLE_EQ(ball->velocity_y, 0.8);
  EXPECT_DOUBLE_EQ(ball->velocity_x, 0.6);
}

TEST_F(BrickBreaker, ThePaddleBouncesByWhereItIsHit) {
  layout({{1, 0, 0, 0, 0, 0, 1}});
  auto ball = launch();
  const double px = game->paddle->x, py = game->paddle->y, w = 74.25;
  // The bounce ignores the incoming angle: the new direction is (dx / half width, -1) brought to
  // length 1. At dx = -w / 4 that is (-0.5, -1) over the root of 1.25, which gives minus the roots
  // of 0.2 and 0.8. The catching depth is 0.33 of the paddle's height of 15.75, about 5.2, so 5.1
  // below the line is caught and 5.3 is not.
  struct Case {
    const char* what;
    double dx, dy, vx, vy;
    double want_x, want_y;
  } cases[] = {
      {"the centre sends it straight up", 0, -10, 0.6, 0.8, 0, -1},
      {"an end at 45 degrees", w / 2, -10, 0, 1, std::sqrt(0.5), -std::sqrt(0.5)},
      {"moving up: no bounce", 0, -10, 0, -1, 0, -1},
      {"5.3 below the line: no bounce", 0, 5.3, 0, 1, 0, 1},
      {"5.1 below the line: still caught", -w / 4, 5.1, 0, 1, -std::sqrt(0.2), -std::sqrt(0.8)},
  };
  for (const auto& c : cases) {
    ball->x = px + c.dx;
    ball->y = py + c.dy;
    ball->velocity_x = c.vx;
    ball->velocity_y = c.vy;
    game->contact(game->paddle, ball);
    EXPECT_NEAR(ball->velocity_x, c.want_x, 1e-9) << c.what;
    EXPECT_NEAR(ball->velocity_y, c.want_y, 1e-9) << c.what;
  }
}

TEST_F(BrickBreaker, LostBallsCostNothingWhileOneRemainsAndAFingerDownDoesNotLaunch) {
  layout({{1, 0, 0, 0, 0, 0, 1}});
  launch();
  game->level->set_powerup(true, 3);
  h->frame();
  auto balls = game->level->balls_in_play();
  ASSERT_EQ(balls.size(), 3u);
  const double a = balls[1]->velocity_x, b = balls[2]->velocity_x;
  EXPECT_FALSE((a > 0 && b > 0) || (a < 0 && b < 0)) << "the two extra balls leave to opposite sides";
  for (int i = 0; i < 2; ++i) {
    // A ball counts as lost beyond 15 below the bottom, so 20 is past the limit.
    balls[std::size_t(i)]->y = game->bottom + 20;
    balls[std::size_t(i)]->velocity_y = 1;
  }
  h->frame();
  EXPECT_EQ(game->level->balls_in_play().size(), 1u);
  EXPECT_EQ(game->lives, 3);
  // The finger comes down and stays while the last ball goes.
  touch(engine::TouchPhase::began, game->cx);
  balls[2]->y = game->bottom + 20;
  balls[2]->velocity_y = 1;
  h->frame();
  EXPECT_EQ(game->lives, 2);
  EXPECT_TRUE(game->waiting);
  // The next ball comes 850 ms after the loss; 900 is just past that.
  h->advance(900);
  ASSERT_TRUE(game->resting_ball);
  touch(engine::TouchPhase::moved, game->cx - 60);
  EXPECT_TRUE(game->resting_ball) << "only a new touch launches";
  EXPECT_DOUBLE_EQ(game->paddle_target, game->cx - 60);
  touch(engine::TouchPhase::ended, game->cx - 60);
  touch(engine::TouchPhase::began, game->cx - 60);
  EXPECT_FALSE(game->resting_ball);
  EXPECT_FALSE(game->waiting);
}

TEST_F(BrickBreaker, ShotsBreakBricksWhileABallWaitsAndCanEndTheLevel) {
  // The bricks stand on either side of the middle column, in the paths of the two shots fired from
  // the resting paddle.
  layout({{0, 0, 1, 0, 1, 0, 0}});
  ASSERT_TRUE(game->waiting);
  game->level->set_powerup(true, 4);
  // Volleys are 550 ms apart, so 560 holds exactly one, and its two shots share one sound.
  h->advance(560);
  EXPECT_EQ(count("brick_plate_fire"), 1);
  // 120 frames are 2 s, the full flight time of a shot.
  for (int i = 0; i < 120 && game->level->block_count > 0; ++i) h->frame();
  EXPECT_EQ(game->level->block_count, 0) << "both shots of the volley hit their brick";
  EXPECT_EQ(game->score, 10 + 55) << "two bricks and the first level's bonus";
  EXPECT_EQ(ui->score_pill.last_score, 65);
  ASSERT_TRUE(game->pet);
  EXPECT_TRUE(game->pet->is_visible);
  EXPECT_EQ(count("brick_finish"), 1);
  // The next level is due 2300 ms after the last brick; the rest leaves time for its ball to come.
  h->advance(3000);
  EXPECT_EQ(game->picker.level, 2);
  EXPECT_FALSE(game->pet->is_visible);
  EXPECT_EQ(game->paddle->size, "normal");
  EXPECT_TRUE(game->resting_ball);
  EXPECT_NEAR(game->ball_speed, 4.2, 1e-9);
}

TEST_F(BrickBreaker, PowerUpsAreCaughtOnlyInPlayAndShortThenLongCancelsTheOthersEnd) {
  layout({{1, 0, 0, 0, 0, 0, 1}}, {{1, 1, 4}});
  auto pb = game->level->brick("brick_1_1");
  ASSERT_EQ(pb->brick_type, "powerup");
  // The power-up is released directly, with the brick still standing, so neither score nor block
  // count changes.
  game->level->spawn_powerup(pb);
  h->frame();
  auto p = std::dynamic_pointer_cast<Powerup>(game->level->powerups_layer->children().at(0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->powerup_index, 5) << "level 1 releases the long paddle";
  game->contact(p, game->paddle);
  EXPECT_EQ(p->role, "powerup") << "no catch while the ball waits";
  launch();
  game->contact(p, game->paddle);
  EXPECT_EQ(p->role, "used");
  EXPECT_EQ(game->paddle->size, "long");
  h->advance(1000);
  // Only the middle part stretches: 47.25 * 1.5 + 27 = 97.875. Short gives 47.25 * 0.5 + 27 =
  // 50.625.
  EXPECT_NEAR(game->paddle->current_width(), 97.875, 1e-9);
  // Short comes 1000 ms after long and runs to about 6000. At 5500 the long paddle's end has
  // passed and must not have reset the size; at 6100 the short one's own end has.
  game->level->set_powerup(true, 2);
  EXPECT_EQ(game->paddle->size, "short");
  h->advance(4500);  // past the long paddle's 5000 ms
  EXPECT_EQ(game->paddle->size, "short");
  EXPECT_NEAR(game->paddle->current_width(), 50.625, 1e-9);
  h->advance(600);
  EXPECT_EQ(game->paddle->size, "normal");
  // The size name changes at once but the width takes 150 ms to follow.
  h->advance(200);
  EXPECT_NEAR(game->paddle->current_width(), 74.25, 1e-9);
}

TEST_F(BrickBreaker, StonesTakeTheirHitsAndAGoThroughBallDamagesOnceAPassage) {
  layout({{0, 0, 2, 0, 2, 0, 0}});
  auto cracked = game->level->brick("brick_1_3"), whole = game->level->brick("brick_1_5");
  // The count rises with the hits: a stone at 2 survives one more and breaks on the next, and a
  // stone at 1 goes to 2.
  cracked->stone_count = 2;
  whole->stone_count = 1;
  EXPECT_EQ(game->level->block_count, 2) << "stones count";
  auto ball = launch();
  game->contact(ball, cracked);
  EXPECT_EQ(cracked->role, "brick");
  EXPECT_EQ(cracked->file, "images/minigames/minigame_brick_breaker/brick_10_3.png");
  game->contact(ball, cracked);
  EXPECT_EQ(cracked->role, "used") << "a cracked stone breaks at the second hit";
  // Straight up through the whole stone to the top wall and back down through it: one passage.
  game->level->set_powerup(true, 1);
  auto look = std::dynamic_pointer_cast<engine::display::Image>(ball->items["image"]);
  EXPECT_EQ(look->file, "images/minigames/minigame_brick_breaker/ball2.png");
  ball->x = whole->x;
  // At 4.1 a frame, 8 frames carry the ball 32.8 up from 40 below, to about 7 below the stone's
  // centre, so it is inside the brick when first checked.
  ball->y = whole->y + 40;
  ball->velocity_x = 0;
  ball->velocity_y = -1;
  h->frames(8);
  EXPECT_EQ(whole->stone_count, 2);
  EXPECT_LT(ball->velocity_y, 0) << "it does not turn off bricks";
  h->frames(40);
  EXPECT_GT(ball->y, whole->y + 30);
  EXPECT_EQ(whole->stone_count, 2) << "one passage, one hit";
  EXPECT_EQ(whole->role, "brick");
}

TEST_F(BrickBreaker, ShineAndSparkleCycleUntilTheBrickGoes) {
  layout({{1, 0, 0, 1, 0, 0, 1}}, {{1, 1, 6}});
  auto pb = game->level->brick("brick_1_1"), plain = game->level->brick("brick_1_7");
  ASSERT_TRUE(pb->sparkle);
  EXPECT_FALSE(plain->sparkle);
  int shines = 0, sparkles = 0;
  bool was_shining = false, was_sparkling = false;
  for (int i = 0; i < 60 * 120; ++i) {
    h->frame();
    // Counts the moments the shine turns on, not the frames it is on.
    if (plain->shine->is_visible && !was_shining) ++shines;
    if (pb->sparkle->x_scale > 0.5 && !was_sparkling) ++sparkles;
    was_shining = plain->shine->is_visible;
    was_sparkling = pb->sparkle->x_scale > 0.5;
  }
  // Every 5 to 50 s, for 420 ms.
  EXPECT_GE(shines, 2);
  // 120 s hold at most 24 cycles of 5 s, and at least 2 of the longest, about 50.4 s.
  EXPECT_LE(shines, 24);
  EXPECT_GE(sparkles, 2);
  // Gone bricks shine no more.
  game->level->block_hit(plain, false);
  game->level->block_hit(pb, false);
  h->advance(52000);  // a cycle under way runs out
  shines = 0;
  // 60 s is longer than the longest wait of 50 s, so a cycle that had started again would show.
  for (int i = 0; i < 60 * 60; ++i) {
    h->frame();
    shines += plain->shine->is_visible || pb->sparkle->is_visible;
  }
  EXPECT_EQ(shines, 0);
  EXPECT_EQ(game->level->block_count, 1);
}

TEST_F(BrickBreaker, TheLastLifeHandsOverToTheFrameAndAContinueGivesOneLifeAndABall) {
  layout({{1, 0, 0, 0, 0, 0, 1}});
  for (int life = 3; life >= 1; --life) {
    auto ball = launch(0, 1);
    ball->y = game->bottom + 20;
    h->frame();
    EXPECT_EQ(game->lives, life - 1);
    // After the first two losses this is time enough for the next ball, due at 850 ms. After the
    // last it stops short of the 1000 ms at which death comes, so the game is not yet paused.
    h->advance(900);
  }
  EXPECT_FALSE(game->paused);
  h->advance(200);
  EXPECT_TRUE(game->paused) << "1000 ms after the last ball";
  EXPECT_EQ(ui->current_state, "continue");
  game->death_callback();  // a second death call is ignored
  game->continue_callback();
  EXPECT_FALSE(game->paused);
  EXPECT_EQ(game->lives, 1);
  EXPECT_TRUE(game->resting_ball);
  EXPECT_TRUE(game->waiting);
}

}  // namespace
}  // namespace game::minigame_brick_breaker
