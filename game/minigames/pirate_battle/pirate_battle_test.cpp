// Pirate battle in its scene: the build, aiming and firing, the balls' flight and sweep, the
// collision rules and scores, lives with the continue, power-ups under pause, the waves and
// the supply planes; and the countdown between waves at the view's middle in every shape the
// window takes beside the ad band.
#include "game/minigames/pirate_battle/pirate_battle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/effects/shaders/shaders.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_pirate_battle {
namespace {

using engine::TouchPhase;
using minigame_lib_ui::testing::FrameTest;

class Pirate : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    shaders::register_all();
    register_scene(*scenes);
    ui = enter("minigame_pirate_battle");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigamePirateBattle>(s->game().object);
    ASSERT_TRUE(game);
    h->frame();
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_pirate_battle") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  std::array<double, 2> pivot() {
    double x = 0, y = 0;
    game->my_ship->cannon->local_to_content(0, 0, x, y);
    return {x, y};
  }
  void send(TouchPhase phase, double x, double y) { game->touch(Touch{phase, x, y, 0}); }
  // A drag from the pivot by (dx, dy) and a release there.
  void drag(double dx, double dy, TouchPhase end = TouchPhase::ended) {
    const auto p = pivot();
    send(TouchPhase::began, p[0], p[1]);
    send(TouchPhase::moved, p[0] + dx / 2, p[1] + dy / 2);
    send(TouchPhase::moved, p[0] + dx, p[1] + dy);
    send(end, p[0] + dx, p[1] + dy);
  }
  int player_balls() const {
    int n = 0;
    for (const auto& p : game->projectiles) n += p->side == -1 && !p->zeppelin_bomb;
    return n;
  }
  // Quiet seas: no enemy comes, so nothing but the test's own pieces is in play.
  void calm() {
    game->pending_spawns.clear();
    game->enemy_ships.clear();
    game->alive_count = 100;  // and no wave ends
    game->plane_countdown = 1e9;
  }
  int shots() const { return static_cast<int>(std::count(game->sounds_played.begin(), game->sounds_played.end(), "pirate_cannon")); }
  std::shared_ptr<MinigamePirateBattle> game;
};

TEST_F(Pirate, BuildsTheShipTheLayersAndTheFirstWave) {
  ASSERT_TRUE(game->my_ship);
  const auto& s = *game->my_ship;
  EXPECT_EQ(s.life, 8);
  EXPECT_EQ(s.line, 18);
  for (const char* part : {"ship_back", "sails", "flag_square", "flag_triangle", "cannon", "golden_cannon", "ship_front", "dog"})
    EXPECT_TRUE(s.items.count(part)) << part;
  EXPECT_FALSE(s.items.count("cabin"));
  EXPECT_DOUBLE_EQ(s.cannon->rotation, -25);
  EXPECT_EQ(s.flag_square->effect.name, "filter.custom.flag_shader");
  EXPECT_EQ(s.dots[0].size() + s.dots[1].size() + s.dots[2].size(), 30u);
  EXPECT_FALSE(game->layers["recycle"]->is_visible);
  EXPECT_TRUE(game->touch_area);
  // Wave 1: 8 small ships and 4 medium, no zeppelin, at 0.6 units a frame.
  EXPECT_EQ(game->wave, 1);
  int small = 0, medium = 0, zeppelins = 0;
  for (const auto& p : game->pending_spawns) (p.zeppelin ? zeppelins : p.size == 1 ? small : medium)++;
  for (const auto& e : game->enemy_ships) (e->size == 1 ? small : medium)++;
  EXPECT_EQ(small, 8);
  EXPECT_EQ(medium, 4);
  EXPECT_EQ(zeppelins, 0);
  EXPECT_DOUBLE_EQ(game->wave_step(), 0.6);
  // Every frame is one fixed world step: the factor is 1 from the first frame.
  EXPECT_DOUBLE_EQ(game->impulse_factor, 1);
}

TEST_F(Pirate, TouchesFireOnlyAfterAnAim) {
  calm();
  struct Case {
    const char* what;
    double dx, dy;
    TouchPhase end;
    int balls;
  };
  for (const Case& c : {Case{"a touch that stays within 10 units", 4, 4, TouchPhase::ended, 0},
                        Case{"a release after an aim", -60, 40, TouchPhase::ended, 1},
                        Case{"a cancel after an aim", -60, 40, TouchPhase::cancelled, 1}}) {
    const int before = player_balls();
    drag(c.dx, c.dy, c.end);
    h->advance(400);
    EXPECT_EQ(player_balls() - before, c.balls) << c.what;
    h->advance(2000);
  }
}

TEST_F(Pirate, TheReleasePointsAngleAndPowerAndTheLimits) {
  calm();
  const auto p = pivot();
  // Down and left of the pivot aims up and right.
  send(TouchPhase::began, p[0], p[1]);
  send(TouchPhase::moved, p[0] - 30, p[1] + 30);
  send(TouchPhase::moved, p[0] - 60, p[1] + 60);
  EXPECT_NEAR(game->my_ship->cannon->rotation, 315, 1e-6);
  // Passing over the top of the pivot keeps the cannon at 250.
  send(TouchPhase::moved, p[0] + 5, p[1] + 60);
  send(TouchPhase::moved, p[0] + 30, p[1] + 20);
  EXPECT_DOUBLE_EQ(game->my_ship->cannon->rotation, 250);
  send(TouchPhase::moved, p[0] + 60, p[1] - 10);
  EXPECT_DOUBLE_EQ(game->my_ship->cannon->rotation, 250);
  send(TouchPhase::cancelled, p[0] + 60, p[1] - 10);
  h->advance(2000);
}

TEST_F(Pirate, TheRecoilSwallowsATouchAndBallsLeaveAtTheirImpulse) {
  calm();
  drag(-60, 40);
  // During the 350 ms recoil a whole new drag is ignored.
  h->advance(100);
  drag(-60, 40);
  h->advance(400);
  EXPECT_EQ(player_balls(), 1);

  // A ball of 3.93 kg leaves at about 255 units/s for impulse 10 and 764 for 30.
  auto& w = h->rt().single<ph::World>();
  for (auto [power, speed] : std::vector<std::pair<double, double>>{{10, 255}, {30, 764}}) {
    auto ball = game->new_bomb(*game->my_ship, power, 0);
    auto body = w.body_of(ball.get());
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->mass(), 3.93, 0.01);
    h->frame();
    EXPECT_NEAR(std::hypot(body->linear_velocity().x, body->linear_velocity().y), speed, 6) << power;
  }
}

TEST_F(Pirate, TheSweepMeetsTwoBallsCrossingWithinOneFrame) {
  calm();
  auto& w = h->rt().single<ph::World>();
  // An enemy ball and the player's, 12 units apart (not touching), closing by about 25 units a
  // frame: after one step they have passed each other without ever overlapping.
  auto mine = game->new_bomb(*game->my_ship, 30, 0);
  auto enemy_ship = game->new_ship(1, 400, 20, 1, 1);
  ASSERT_TRUE(enemy_ship);
  auto theirs = game->new_bomb(*enemy_ship, 30, 180);
  auto bm = w.body_of(mine.get()), bt = w.body_of(theirs.get());
  mine->x = 200;
  mine->y = 150;
  theirs->x = 212;
  theirs->y = 150;
  bm->set_position(200, 150);
  bt->set_position(212, 150);
  bm->set_linear_velocity(760, 0);
  bt->set_linear_velocity(-760, 0);
  const int score = game->score;
  h->frame();
  EXPECT_FALSE(mine->in_play);
  EXPECT_FALSE(theirs->in_play);
  EXPECT_EQ(game->score - score, 2);  // ceil(0.3 × 5), once
}

TEST_F(Pirate, ScoresForAWaveScoreOfFive) {
  calm();
  struct Case {
    int size;
    std::vector<int> points;  // hit after hit to the sinking one
  };
  for (const Case& c : {Case{1, {5}}, Case{2, {6, 9}}, Case{3, {7, 7, 11}}}) {
    auto ship = game->new_ship(c.size, 380, 24, 1, 1);
    ship->line = 12;
    game->enemy_ships.push_back(ship);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      auto ball = game->new_bomb(*game->my_ship, 10, 300);
      const int before = game->score;
      game->projectile_collision(ball, ship, ship->x, ship->y);
      EXPECT_EQ(game->score - before, c.points[i]) << c.size << " hit " << i;
      EXPECT_FALSE(ball->in_play);
    }
    EXPECT_TRUE(ship->sank);
  }
  EXPECT_EQ(game->sunk_count, 3);
  // A zeppelin pays S.
  auto z = game->new_zepellin(300);
  const int before = game->score;
  game->projectile_collision(game->new_bomb(*game->my_ship, 10, 300), z, z->x, z->y);
  EXPECT_EQ(game->score - before, 5);
  EXPECT_TRUE(z->sank);
  EXPECT_EQ(game->sunk_count, 3);  // zeppelins do not count for the achievement
}

TEST_F(Pirate, AZeppelinBombCostsThreeLivesAndLivesStopAtZero) {
  calm();
  auto bomb = game->new_zepellin_bomb(nullptr);
  game->projectile_collision(bomb, game->my_ship, game->my_ship->x, game->my_ship->y);
  EXPECT_EQ(game->lives, 7);
  h->advance(110);
  EXPECT_EQ(game->lives, 6);
  h->advance(110);
  EXPECT_EQ(game->lives, 5);
  EXPECT_EQ(game->my_ship->life, 5);

  // Down to the last life and one more: lives stay at 0, the end runs once.
  for (int i = 0; i < 6; ++i) game->hit();
  EXPECT_EQ(game->lives, 0);
  EXPECT_FALSE(game->play_running);
  EXPECT_FALSE(game->touch_enabled);
  EXPECT_TRUE(game->my_ship->sank);
  EXPECT_EQ(game->my_ship->life, 1);
  game->hit();
  EXPECT_EQ(game->lives, 0);

  // The continue: 4 lives, the ship's own counter 5, sails mask 3 and no holes.
  game->continue_callback();
  EXPECT_EQ(game->lives, 4);
  EXPECT_EQ(game->my_ship->life, 5);
  EXPECT_FALSE(game->my_ship->sank);
  h->advance(1100);
  EXPECT_TRUE(game->play_running);
  EXPECT_TRUE(game->touch_enabled);
  ASSERT_TRUE(game->my_ship->sails->mask);
  EXPECT_NE(game->my_ship->sails->mask->file.find("tolvy_ship_mask_3"), std::string::npos);
  for (const auto& hole : game->my_ship->holes) EXPECT_NEAR(hole->alpha, 0, 1e-9);
}

TEST_F(Pirate, ARepairAtEightDoesNothingAndPowerUpsWaitThroughAPause) {
  calm();
  game->apply_powerup(3);
  EXPECT_EQ(game->lives, 8);
  EXPECT_EQ(game->my_ship->life, 8);

  game->apply_powerup(1);
  game->apply_powerup(2);
  EXPECT_TRUE(game->my_ship->fast_shoot);
  EXPECT_TRUE(game->my_ship->golden_cannon->is_visible);
  h->advance(3000);
  game->pause_callback();
  h->advance(10000);
  EXPECT_TRUE(game->my_ship->fast_shoot);
  game->pause_callback();
  h->advance(1500);
  EXPECT_TRUE(game->my_ship->fast_shoot);
  EXPECT_TRUE(game->my_ship->shot_three);
  h->advance(700);
  EXPECT_FALSE(game->my_ship->fast_shoot);
  EXPECT_FALSE(game->my_ship->shot_three);
  EXPECT_FALSE(game->my_ship->golden_cannon->is_visible);
}

TEST_F(Pirate, FastFireShootsEveryThreeHundredMsAsThreeGoldenBalls) {
  calm();
  game->apply_powerup(1);
  game->apply_powerup(2);
  const auto p = pivot();
  int golden = 0;
  auto ball = game->new_bomb(*game->my_ship, 10, 300);
  EXPECT_TRUE(ball->golden);
  const int before = shots();
  send(TouchPhase::began, p[0] - 40, p[1] + 40);
  h->advance(1000);
  send(TouchPhase::ended, p[0] - 40, p[1] + 40);
  // Volleys at 0, 300, 600 and 900 ms, three balls each.
  EXPECT_EQ(shots() - before, 12);
  for (const auto& b : game->projectiles) golden += b->golden;
  EXPECT_GT(golden, 0);
  // Fast taps, six in 300 ms, fire no more often than every 300 ms.
  h->advance(300);
  const int tapped = shots();
  for (int i = 0; i < 6; ++i) {
    send(TouchPhase::began, p[0] - 40, p[1] + 40);
    h->advance(25);
    send(TouchPhase::ended, p[0] - 40, p[1] + 40);
    h->advance(25);
  }
  EXPECT_LE(shots() - tapped, 3 * 2);
}

TEST_F(Pirate, AProjectileBelowTheBottomIsRecycledAndReused) {
  calm();
  const auto b = minigame_scene::screen_bounds();
  auto bomb = game->new_zepellin_bomb(game->rescue_plane.get(), 0.7);
  bomb->alpha = 0;  // as after it struck a ship: it falls on unseen
  bomb->y = b.bottom + 40;
  h->frame();
  EXPECT_FALSE(bomb->in_play);
  h->frame();
  EXPECT_EQ(game->new_zepellin_bomb(game->rescue_plane.get(), 0.7), bomb);
}

TEST_F(Pirate, WavesGrowAndTheirShipsNeverRepeatLaneOrColour) {
  for (int w = 1; w <= 13; ++w) {
    game->wave = w - 1;
    game->spawn_new_wave();
    std::map<int, std::pair<int, int>> last;  // by size: lane, colour
    int zeppelins = 0;
    for (const auto& p : game->pending_spawns) {
      if (p.zeppelin) {
        ++zeppelins;
        continue;
      }
      const auto range = lanes_of(game->row.ships)[static_cast<std::size_t>(p.size - 1)];
      if (range[1] > range[0] && last.count(p.size)) {
        EXPECT_NE(last[p.size].first, p.lane) << w;
      }
      EXPECT_GE(p.lane, range[0]);
      EXPECT_LE(p.lane, range[1]);
      last[p.size] = {p.lane, p.colour};
    }
    EXPECT_LE(zeppelins, game->row.zeppelins);
    if (w == 3) {
      EXPECT_EQ(zeppelins, 2);
    }
    if (w == 1) {
      EXPECT_EQ(zeppelins, 0);
    }
  }
  EXPECT_EQ(game->row.score, 17);
  EXPECT_EQ(game->row.ships[0], 34);
}

TEST_F(Pirate, ASupplyPlaneWaitsForShipsAndDropsPastTheShip) {
  calm();
  game->plane_countdown = 0;
  game->on_frame(1000.0 / 60);
  EXPECT_TRUE(game->planes.empty());  // too few ships about
  for (int i = 0; i < 4; ++i) game->enemy_ships.push_back(game->new_ship(2, 600 + 50.0 * i, 40, 1 + i % 3, 1));
  game->plane_countdown = 0;
  h->frame();
  ASSERT_EQ(game->planes.size(), 1u);
  EXPECT_GT(game->plane_countdown, 35 * 60 * 0.99);
  auto plane = game->planes[0];
  ASSERT_TRUE(plane->crate);
  for (int i = 0; i < 400 && !plane->droped; ++i) h->frame();
  EXPECT_TRUE(plane->droped);
  // It let go before this frame's move of 10 wave steps, at 3 units past the ship or just beyond.
  const double at = plane->x + 10 * game->wave_step() - game->my_ship->x;
  EXPECT_LE(at, -3);
  EXPECT_GT(at, -3 - 10 * game->wave_step() - 1e-6);
}

}  // namespace
}  // namespace game::minigame_pirate_battle

namespace game::minigame_pirate_battle {
namespace {

TEST_F(Pirate, TheLastShipGoneBringsTheCountdownAndTheNextWaveAfter2500Ms) {
  game->pending_spawns.clear();
  game->enemy_ships.clear();
  game->alive_count = 0;
  game->plane_countdown = 1e9;
  const int wave = game->wave;
  h->frame();
  ASSERT_TRUE(game->items.count("countdown"));
  EXPECT_TRUE(game->items["countdown"]->is_visible) << "the countdown shows at once";
  h->advance(2400);
  EXPECT_EQ(game->wave, wave);
  h->advance(200);
  EXPECT_EQ(game->wave, wave + 1);
}

TEST_F(Pirate, TheFlagsStopWavingWhilePaused) {
  auto amount = [this](const engine::display::NodePtr& f) {
    double a = -1;
    EXPECT_TRUE(f && f->effect.get("amount", a));
    return a;
  };
  ASSERT_TRUE(game->my_ship->flag_square && game->my_ship->flag_triangle);
  EXPECT_DOUBLE_EQ(amount(game->my_ship->flag_square), 0.07);
  game->pause_callback();
  EXPECT_DOUBLE_EQ(amount(game->my_ship->flag_square), 0);
  EXPECT_DOUBLE_EQ(amount(game->my_ship->flag_triangle), 0);
  game->pause_callback();
  EXPECT_DOUBLE_EQ(amount(game->my_ship->flag_triangle), 0.07);
}

}  // namespace
}  // namespace game::minigame_pirate_battle

namespace game::minigame_pirate_battle {
namespace {

int heard(const MinigamePirateBattle& g, const std::string& prefix) {
  return static_cast<int>(std::count_if(g.sounds_played.begin(), g.sounds_played.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

TEST_F(Pirate, AThreeWayAimReleasedWithinHalfASecondOfItsEndStillFiresThree) {
  calm();
  // Three-way fire runs 5000 ms; the side dots hidden then (or at the release) still give three
  // balls for 500 ms. The balls leave at the recoil's end, 350 ms after the release.
  struct Case {
    double release_ms;
    int balls;
  };
  for (const Case& c : {Case{4800, 3}, Case{5050, 3}, Case{5250, 1}}) {
    game->apply_powerup(2);
    h->advance(4000);
    const auto p = pivot();
    send(TouchPhase::began, p[0], p[1]);
    send(TouchPhase::moved, p[0] - 30, p[1] + 20);
    send(TouchPhase::moved, p[0] - 60, p[1] + 40);
    EXPECT_TRUE(game->my_ship->three_dots);
    h->advance(c.release_ms - 4000);
    const int before = shots();
    send(TouchPhase::ended, p[0] - 60, p[1] + 40);
    h->advance(450);
    EXPECT_EQ(shots() - before, c.balls) << c.release_ms;
    h->advance(1500);
  }
}

TEST_F(Pirate, TheLastLifeExplodesEnemyBallsThenSinksTheShipAndStopsThePlanes) {
  calm();
  auto enemy = game->new_ship(2, 420, 20, 1, 1);
  game->enemy_ships.push_back(enemy);
  auto ball = game->new_bomb(*enemy, 20, 220);
  auto bomb = game->new_zepellin_bomb(enemy.get());
  auto plane = game->new_plane(3);
  h->frame();
  ASSERT_TRUE(ball->in_play && bomb->in_play);
  const int booms = heard(*game, "pirate_hit_");
  game->lives = 1;
  game->hit();
  EXPECT_EQ(game->lives, 0);
  EXPECT_FALSE(ball->in_play) << "an enemy ball in flight explodes";
  EXPECT_EQ(heard(*game, "pirate_hit_") - booms, 1);
  EXPECT_TRUE(bomb->in_play) << "a zeppelin bomb falls on";
  const double ex = enemy->x;
  h->advance(450);
  EXPECT_FALSE(game->my_ship->sank);
  EXPECT_DOUBLE_EQ(enemy->x, ex) << "enemies stand still";
  h->advance(100);
  EXPECT_TRUE(game->my_ship->sank) << "the ship sinks at 500 ms";
  const double flying = plane->x;
  h->advance(300);
  EXPECT_LT(plane->x, flying) << "planes fly on";
  h->advance(200);
  const double stopped = plane->x;
  h->advance(300);
  EXPECT_DOUBLE_EQ(plane->x, stopped) << "and stop at 1000 ms";
}

TEST_F(Pirate, TheRescueFlightDropsSevenBombsFrom310MsEvery70MsAndRamsZeppelins) {
  calm();
  const auto b = minigame_scene::screen_bounds();
  // Right of where the bombs fall, in the plane's path.
  auto z = game->new_zepellin(b.right - 10);
  game->zeppelins.push_back(z);
  const int score = game->score, sunk = game->sunk_count;
  game->airplane();
  // The drops, each at the first frame its timer is due: from 310 ms, every 70 ms after the
  // one before.
  const double frame = 1000.0 / 60;
  std::vector<double> drops;
  double now = 0;
  while (now < 1500) {
    const int shots_before = shots();
    h->frame();
    now += frame;
    if (shots() > shots_before) drops.push_back(now);
  }
  ASSERT_EQ(drops.size(), 7u);
  EXPECT_GE(drops[0], 310);
  EXPECT_LT(drops[0], 310 + frame);
  for (std::size_t i = 1; i < drops.size(); ++i) {
    EXPECT_GE(drops[i] - drops[i - 1], 70 - 1e-6) << i;
    EXPECT_LT(drops[i] - drops[i - 1], 70 + frame) << i;
  }
  h->advance(2 * b.W - now + 100);
  EXPECT_TRUE(z->sank) << "rammed";
  EXPECT_EQ(game->score, score);
  EXPECT_EQ(game->sunk_count, sunk);
}

TEST_F(Pirate, SmallShipsSailPastTheShipAndStopCounting) {
  calm();
  const double X = game->my_ship->x;
  auto s = game->new_ship(1, X + 150, 4, 1, 0.975);  // lane 1
  s->line = 2;
  game->layers["line2"]->insert(s);
  game->enemy_ships.push_back(s);
  const int alive = game->alive_count;
  const double y0 = s->y;
  for (int i = 0; i < 1000 && !s->passing_by; ++i) h->frame();
  ASSERT_TRUE(s->passing_by);
  EXPECT_EQ(game->alive_count, alive - 1);
  // Its left edge is 20 units past the player's hull's right edge.
  EXPECT_LE(s->x - 38 * 0.975, X + 48 - 20);
  // The player's balls pass through it.
  auto ball = game->new_bomb(*game->my_ship, 10, 300);
  const int score = game->score;
  game->projectile_collision(ball, s, s->x, s->y);
  EXPECT_TRUE(ball->in_play);
  EXPECT_EQ(game->score, score);
  for (int i = 0; i < 2000 && !s->sank; ++i) h->frame();
  EXPECT_TRUE(s->sank) << "gone at the left edge";
  EXPECT_EQ(game->alive_count, alive - 1) << "counted off once";
  EXPECT_EQ(game->sunk_count, 0);
  EXPECT_GT(s->y, y0);
  EXPECT_LE(s->y - y0, 5 + 0.6 / 20 + 1e-9) << "a sidestep of up to 5 units, down in front of the ship";
}

TEST_F(Pirate, AZeppelinBombsFrom20UnitsPastTheShipThenEvery3To4Seconds) {
  calm();
  const double X = game->my_ship->x;
  auto z = game->new_zepellin(X + 40);
  game->zeppelins.push_back(z);
  const int before = shots();
  double at = 0;
  for (int i = 0; i < 300 && shots() == before; ++i) {
    at = z->x;
    h->frame();
  }
  ASSERT_EQ(shots() - before, 1);
  EXPECT_LE(at - X, -20);
  EXPECT_GT(at - X, -20 - game->wave_step() - 1e-9);
  ProjectilePtr bomb;
  for (const auto& p : game->projectiles)
    if (p->zeppelin_bomb && p->side == -2) bomb = p;
  ASSERT_TRUE(bomb);
  EXPECT_NEAR(bomb->x, at + 17, 1e-6) << "straight down from 17 units right of its centre";
  int frames = 0;
  while (shots() - before < 2 && frames < 400) {
    h->frame();
    ++frames;
  }
  EXPECT_GE(frames * 1000.0 / 60, 3000 - 1);
  EXPECT_LE(frames * 1000.0 / 60, 4000 + 17);
}

TEST_F(Pirate, ACrateOnTheShipIsCaughtAndOneShotOrMissedGivesNothing) {
  calm();
  struct Case {
    const char* what;
    bool shot, sunk;
    bool caught;
  };
  for (const Case& c : {Case{"lands on the ship", false, false, true}, Case{"shot as it falls", true, false, false},
                        Case{"falls on a sunk ship", false, true, false}}) {
    SCOPED_TRACE(c.what);
    if (c.sunk) game->sink();
    const int packages = heard(*game, "pirate_package"), splashes = heard(*game, "pirate_splash_");
    auto crate = game->new_box(1);
    game->layers["game"]->insert(crate);
    crate->x = game->my_ship->x;
    crate->y = game->my_ship->y - 80;
    game->crate_drop(crate);
    ASSERT_TRUE(crate->has_body);
    if (c.shot) {
      auto ball = game->new_bomb(*game->my_ship, 10, 300);
      game->crate_collision(crate, ball);
      EXPECT_FALSE(ball->in_play);
    }
    h->advance(1500);
    EXPECT_EQ(game->my_ship->fast_shoot, c.caught);
    EXPECT_EQ(heard(*game, "pirate_package") - packages, c.caught ? 1 : 0);
    EXPECT_EQ(heard(*game, "pirate_splash_") - splashes, !c.caught && !c.shot ? 1 : 0) << "a missed crate splashes";
    EXPECT_TRUE(game->pools->waiting(*crate));
    EXPECT_TRUE(std::find(game->falling_boxes.begin(), game->falling_boxes.end(), crate) == game->falling_boxes.end());
    h->advance(5000);
  }
}

TEST_F(Pirate, ABallOnThePlaneSinksItAndOneOnTheRopeOrCrateLosesTheCrate) {
  calm();
  struct Case {
    const char* what;
    double lx, ly;  // the contact point in the plane's own space
    bool sinks;
  };
  for (const Case& c : {Case{"the plane itself", 0, 5, true}, Case{"the rope", 6, 25, false}, Case{"the crate", 8, 40, false}}) {
    SCOPED_TRACE(c.what);
    auto plane = game->new_plane(2);
    plane->x = 300;
    h->frame();
    auto crate = plane->crate;
    ASSERT_TRUE(crate);
    double cx = 0, cy = 0;
    plane->local_to_content(c.lx, c.ly, cx, cy);
    auto ball = game->new_bomb(*game->my_ship, 10, 300);
    game->projectile_collision(ball, plane, cx, cy);
    EXPECT_FALSE(ball->in_play);
    EXPECT_EQ(plane->sank, c.sinks);
    EXPECT_TRUE(plane->droped || c.sinks);
    h->frame();
    h->frame();
    EXPECT_TRUE(plane->droped);
    EXPECT_TRUE(crate->droped);
    // Sunk: the crate falls free a frame later; shot: it vanishes with its power-up.
    EXPECT_EQ(crate->has_body && !crate->colided, c.sinks);
    h->advance(300);
    if (!c.sinks) {
      EXPECT_TRUE(game->pools->waiting(*crate));
    }
    EXPECT_FALSE(game->my_ship->shot_three);
    h->advance(3000);
  }
}

}  // namespace
}  // namespace game::minigame_pirate_battle

namespace game::minigame_pirate_battle {
namespace {

// The picture faces left (x-scale −scale) while the body keeps the table's own side, read at
// the ship's scale and following the ship.
TEST_F(Pirate, AnEnemyShipsBodyKeepsTheTablesSideUnderItsMirroredPicture) {
  calm();
  auto& w = h->rt().single<ph::World>();
  struct Case {
    int size;
    double scale, reading;
    double min_x, max_x;  // the table's extent across
  };
  for (const Case& c : {Case{1, 0.975, 0.5, -73, 60}, Case{2, 0.95, 0.475, -86, 96}, Case{3, 1, 0.5, -98, 115}}) {
    SCOPED_TRACE(c.size);
    auto s = game->new_ship(c.size, 400, 20, 1, c.scale);
    s->line = 12;
    game->layers["line12"]->insert(s);
    game->enemy_ships.push_back(s);
    EXPECT_DOUBLE_EQ(s->x_scale, -c.scale);
    h->frame();
    ASSERT_TRUE(s->body);
    double lo = 1e9, hi = -1e9;
    for (const auto& o : w.debug_outlines())
      if (o.body == s->body.get())
        for (const auto& p : o.points) {
          lo = std::min(lo, p.x - s->x);
          hi = std::max(hi, p.x - s->x);
        }
    EXPECT_NEAR(lo, c.min_x * c.reading, 0.01);
    EXPECT_NEAR(hi, c.max_x * c.reading, 0.01);
    EXPECT_NEAR(s->body->position().x, s->x, 1e-3);
    EXPECT_NEAR(s->body->position().y, s->y, 1e-3);
    game->enemy_sink(s);
    h->advance(800);
  }
}

// Beside the ad band the view grows upwards only at 4:3, so its middle moves: the countdown
// between waves, shown when the window takes another shape, stays at the view's middle.
TEST(PirateShapes, TheCountdownBetweenWavesStaysAtTheViewsMiddle) {
  namespace shapes = game::testing::shapes;
  shapes::Game g(shapes::k_wide, "pirate");
  ASSERT_TRUE(shapes::go(g, "minigame_pirate_battle"));
  auto game = shapes::game_of<MinigamePirateBattle>(g);
  ASSERT_TRUE(game);
  g.harness->advance(500);
  game->countdown();
  g.harness->frame();
  // Each text's place from the view's middle.
  auto from_middle = [&] {
    const auto v = lib_overlay::visible_area();
    std::vector<std::pair<double, double>> out;
    auto group = std::dynamic_pointer_cast<engine::display::Group>(game->items["countdown"]);
    if (!group) return out;
    for (const auto& c : group->children()) {
      double x = 0, y = 0;
      c->local_to_content(0, 0, x, y);
      out.emplace_back(x - (v.left + v.right) / 2, y - (v.top + v.bottom) / 2);
    }
    return out;
  };
  const auto want = from_middle();
  ASSERT_EQ(want.size(), 4u);
  ASSERT_TRUE(lib_overlay::band().shown);
  for (const auto& [w, ht] : {std::pair{960, 720}, std::pair{600, 700}, std::pair{1138, 640}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(ht));
    g.harness->resize_window(w, ht);
    g.harness->advance(300);
    const auto got = from_middle();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << i;
    }
  }
}

}  // namespace
}  // namespace game::minigame_pirate_battle
