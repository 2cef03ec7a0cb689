// The archer: levels and their rows, throwing and sticking, misses and lives, level bonuses,
// reversing and switching spins, death and continue, the stuck-dart achievement and clouds.
#include "game/minigames/archer/archer.hpp"

#include <gtest/gtest.h>

#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace game::minigame_archer {
namespace {

using minigame_lib_ui::testing::FrameTest;

class Archer : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    gn = std::make_shared<lib_gamenetworks::Facade>();
    g->gamenetworks = gn;
  }
  void TearDown() override {
    leave();
    FrameTest::TearDown();
  }
  void play() {
    ui = enter("minigame_archer");
    ASSERT_TRUE(ui);
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameArcher>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(300);  // the ready dart has popped
  }
  void leave() {
    game.reset();
    if (scenes && scenes->current_name() == "minigame_archer") {
      ui.reset();
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
  }
  // Taps the meadow and waits for the dart to land.
  void throw_and_wait(double ms = 400) {
    h->tap(100, 100);
    h->advance(ms);
  }
  double spin() const { return game->target_body->angular_velocity(); }
  // Takes the darts off the target, so the next throw sticks.
  void clear_target() {
    for (const auto& child : game->layers["game"]->children())
      if (auto d = std::dynamic_pointer_cast<Dart>(child); d && d->stuck) d->destroy();
    h->frame();
  }
  // With the target held still, a dart sticks on the line of throw and the next one meets it.
  void stick_then_miss() {
    game->target_body->set_angular_velocity(0);
    throw_and_wait(300);
    h->tap(100, 100);
    h->advance(300);
  }
  // A dart of the game layer by its current name.
  bool named(const std::string& name) {
    for (const auto& c : game->layers["game"]->children())
      if (c->name == name) return true;
    return false;
  }
  minigame_scene::MinigameScene* scene() { return dynamic_cast<minigame_scene::MinigameScene*>(scenes->current()); }
  std::shared_ptr<lib_gamenetworks::Facade> gn;
  MinigameArcherPtr game;
};

TEST_F(Archer, LevelsPickTheirRowDartsAndSpeeds) {
  struct Case {
    int level, row, throw_, stuck;
    double high, low;
  } cases[] = {
      {1, 31, 5, 0, 50, 25}, {3, 33, 5, 5, 70, 45},   {4, 1, 6, 5, 70, 45},     {28, 25, 15, 10, 100, 15},
      {29, 1, 11, 10, 95, 70}, {53, 25, 20, 15, 125, 40}, {54, 1, 12, 11, 120, 95},
  };
  for (const auto& c : cases) {
    const LevelRow r = level_row(c.level);
    EXPECT_EQ(r.row, c.row) << c.level;
    EXPECT_EQ(r.numLowerBalls, c.throw_) << c.level;
    EXPECT_EQ(r.numInitialBalls, c.stuck) << c.level;
    EXPECT_EQ(r.rotationSpeedHigh, c.high) << c.level;
    EXPECT_EQ(r.rotationSpeedLow, c.low) << c.level;
  }
  EXPECT_EQ(level_bonus(1), 30);
  EXPECT_EQ(level_bonus(10), 75);
}

TEST_F(Archer, TheTableLoadsAndFaultsAreNamed) {
  auto doc = utils::loadTable("data/minigames/minigame_archer.json", utils::Base::resource);
  ASSERT_TRUE(doc) << "data/minigames/minigame_archer.json";
  EXPECT_EQ(validate(*doc), std::vector<std::string>{});
  EXPECT_EQ(tables().levels.size(), 28u);
  Json bad = *doc;
  bad["levels"].erase(bad["levels"].begin() + 5);
  EXPECT_EQ(validate(bad).size(), 1u);
  bad["levels"][0]["numLowerBalls"] = 0;
  EXPECT_FALSE(validate(bad).empty());
}

TEST_F(Archer, ALevelPaysItsBonusOnceThePileIsThrown) {
  play();
  ASSERT_EQ(game->queue.size(), 5u);
  EXPECT_TRUE(game->find("floor_arrow_1"));
  EXPECT_TRUE(game->find("wheel_center"));
  // Level 1 has no dart on the target, and darts a second apart at 50 degrees a second miss
  // each other.
  for (int i = 0; i < 5; ++i) throw_and_wait(1000);
  EXPECT_EQ(game->darts_stuck, 5);
  EXPECT_EQ(game->lives, 3);
  EXPECT_EQ(game->score, 5 * 5 + 30);
  EXPECT_FALSE(game->hits_accepted);
  h->advance(1000);
  EXPECT_EQ(game->levels_begun, 2);
  EXPECT_EQ(game->queue.size(), 4u);
  EXPECT_EQ(game->find("target_arrow_4") != nullptr, true);
  EXPECT_TRUE(game->hits_accepted);
}

TEST_F(Archer, AQuickSecondThrowHitsTheStuckDartAndTheMissStillEndsTheLevel) {
  play();
  h->tap(100, 100);
  for (int i = 0; i < 30 && game->darts_stuck == 0; ++i) h->frame();
  ASSERT_EQ(game->darts_stuck, 1);
  // Thrown at once, the next dart meets the one just stuck (slowed so the test does not hang on
  // the 8.5 degrees the stuck dart may turn).
  game->target_body->set_angular_velocity(10);
  h->tap(100, 100);
  h->advance(300);
  EXPECT_EQ(game->lives, 2);
  EXPECT_TRUE(named("missed"));
  h->tap(100, 100);  // within 850 ms of the miss: nothing
  h->advance(100);
  EXPECT_EQ(game->queue.size(), 3u);
  EXPECT_FALSE(game->can_throw);
  h->advance(700);
  EXPECT_TRUE(game->can_throw);

  // The last dart misses: the level still pays, 850 ms later.
  clear_target();
  game->queue.resize(2);
  game->target_body->set_angular_velocity(0);
  throw_and_wait(10);
  h->tap(100, 100);  // a dart in flight: nothing
  h->advance(300);
  ASSERT_EQ(game->queue.size(), 1u);
  h->tap(100, 100);
  h->advance(300);
  const int score = game->score;
  EXPECT_EQ(game->lives, 1);
  EXPECT_TRUE(game->hits_accepted);
  h->advance(800);
  EXPECT_EQ(game->score, score + 30);
  EXPECT_FALSE(game->hits_accepted);
}

TEST_F(Archer, AReversingLevelFlipsTheSpinAndSwitchingKeepsTheFlip) {
  play();
  game->levels_begun = 22;  // the next is level 23: row 20 switches and reverses
  game->set_new_level(false);
  ASSERT_EQ(game->level.row, 20);
  h->advance(300);
  const int dir = game->direction;
  EXPECT_NEAR(spin(), dir * 100, 0.01);
  clear_target();
  throw_and_wait(300);
  ASSERT_EQ(game->lives, 3);
  EXPECT_EQ(game->direction, -dir);
  EXPECT_NEAR(spin(), -dir * 100, 0.01);
  h->advance(1500);  // the speed switch, two seconds into the level
  EXPECT_NEAR(spin(), -dir * 50, 0.01);
}

TEST_F(Archer, TheLossesAndTheDeathInOrder) {
  play();
  stick_then_miss();
  h->advance(900);
  clear_target();
  stick_then_miss();
  ASSERT_EQ(game->lives, 1);
  h->advance(900);
  ASSERT_EQ(game->queue.size(), 1u);
  h->tap(100, 100);  // meets the dart stuck before
  h->advance(300);
  ASSERT_EQ(game->lives, 0);
  EXPECT_FALSE(game->hits_accepted);
  EXPECT_EQ(ui->current_state, "game");
  h->advance(700);
  EXPECT_FALSE(game->paused) << "the frame takes over 1000 ms after the loss";
  h->advance(200);
  EXPECT_TRUE(game->paused);
  EXPECT_EQ(ui->current_state, "continue");
  game->death_callback();  // a second death call is ignored
  game->continue_callback();
  EXPECT_EQ(game->lives, 1);
  EXPECT_FALSE(game->paused);
  // The pile was empty: the continue completes the level, and the next one plays on one life.
  EXPECT_EQ(game->score, 10 + 30);
  h->advance(1600);
  EXPECT_EQ(game->levels_begun, 2);
  EXPECT_TRUE(game->hits_accepted);
  EXPECT_EQ(game->lives, 1);
}

TEST_F(Archer, AGameWithStuckDartsCountsOneGameForTheAchievement) {
  // "Shoot arrows in 20 archer games": five darts stuck in one game are one step, not five.
  play();
  for (int i = 0; i < 5; ++i) throw_and_wait(1000);
  ASSERT_EQ(game->darts_stuck, 5);
  leave();
  ASSERT_EQ(gn->achievements.size(), 1u);
  EXPECT_EQ(gn->achievements[0], (std::pair<std::string, double>{"achievement_robin_hood", 1}));
  // A game left before any dart stuck counts nothing.
  play();
  leave();
  EXPECT_EQ(gn->achievements.size(), 1u);
}

TEST_F(Archer, CloudsDriftTheSameDistanceASecondAtEitherFrameRate) {
  play();
  ASSERT_GE(game->clouds.size(), 3u);
  ASSERT_LE(game->clouds.size(), 5u);
  auto& c = game->clouds.front();
  auto node = c.node;
  const double x0 = node->x;
  h->advance(1000);
  if (game->clouds.front().node == node) { EXPECT_NEAR(x0 - node->x, c.speed * 30, c.speed * 2); }
  EXPECT_NEAR(node->alpha, 0.75, 1e-9);
  EXPECT_FLOAT_EQ(node->tint.g, 181.0f / 255);
}

TEST_F(Archer, PauseStopsTheSpinTheTimersAndTheThrows) {
  play();
  scene()->onApplicationEvent("suspend");
  ASSERT_TRUE(game->paused);
  EXPECT_EQ(ui->current_state, "pause");
  const double rot = game->target->rotation;
  h->tap(100, 100);
  h->advance(500);
  EXPECT_EQ(game->target->rotation, rot);
  EXPECT_EQ(game->queue.size(), 5u);
}

}  // namespace
}  // namespace game::minigame_archer
