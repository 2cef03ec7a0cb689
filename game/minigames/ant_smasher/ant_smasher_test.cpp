// The ant smasher: waves and their bonus, taps and points, bites and the donut's steps, spots
// eaten away, killing a chewing bug, the end of the donut, continue, multitouch.
#include "game/minigames/ant_smasher/ant_smasher.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.hpp"
#include "engine/input/touch_devices.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_ant_smasher {
namespace {

using minigame_lib_ui::testing::FrameTest;

// Fixture shared by the tests below: register_scene runs before each one, while the game itself
// opens only in those that call play, so the table test runs without it. A test either calls the
// game's methods directly or sends screen taps through the harness, and moves time on itself with
// advance.
class AntSmasher : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
  }
  void TearDown() override {
    // The test's own handles on the game and its UI are let go before the scene is left, and the
    // 300 ms let the change of scene run while the harness is still up.
    game.reset();
    if (scenes && scenes->current_name() == "minigame_ant_smasher") {
      ui.reset();
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    FrameTest::TearDown();
  }
  void play() {
    ui = enter("minigame_ant_smasher");
    ASSERT_TRUE(ui);
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameAntSmasher>(s->game().object);
    ASSERT_TRUE(game);
  }
  void tap_bug(const BugPtr& b) {
    // The bug's origin is turned into content coordinates, so the tap takes the input path to the
    // bug, unlike game->tap, which skips it.
    double x = 0, y = 0;
    b->local_to_content(0, 0, x, y);
    h->tap(x, y);
  }
  // Taps every live bug that is on the screen until each is dead.
  void kill_all() {
    // A round taps each bug once, so a bug with several lives takes several rounds. The cap of 20
    // ends the loop even if a bug never dies.
    for (int round = 0; round < 20; ++round) {
      bool any = false;
      for (const auto& b : game->live_bugs()) {
        if (b->dead || b->x < 5 || b->x > 475 || b->y < 5 || b->y > 315) continue;
        tap_bug(b);
        h->frame();
        any = true;
      }
      if (!any) return;
    }
  }
  MinigameAntSmasherPtr game;
};

TEST_F(AntSmasher, TablesAndTheirRules) {
  auto doc = utils::loadTable("data/minigames/minigame_ant_smasher.json", utils::Base::resource);
  ASSERT_TRUE(doc) << "data/minigames/minigame_ant_smasher.json";
  EXPECT_EQ(validate(*doc), std::vector<std::string>{});
  Json bad = *doc;
  // Two separate breaks: a wave whose weights are all zero, and a changed list of eaten spots for
  // step 8. Together they must give exactly two messages.
  bad["waves"][3]["bugs_percent"] = {0, 0, 0, 0, 0, 0, 0};
  bad["eaten"][8] = {7};
  EXPECT_EQ(validate(bad).size(), 2u);

  struct Wave {
    int wave, min, max, bonus;
  } waves[] = {{1, 5, 7, 104}, {27, 52, 54, 208}, {49, 96, 98, 296}, {50, 98, 99, 300}, {60, 98, 99, 340}};
  // Past the last row the bug counts stay put while the bonus goes on growing: wave 60 has the 98
  // to 99 bugs of wave 50, but pays 100 + 4 * 60 = 340.
  for (const auto& w : waves) {
    EXPECT_EQ(wave_row(w.wave).bugs_min, w.min) << w.wave;
    EXPECT_EQ(wave_row(w.wave).bugs_max, w.max) << w.wave;
    EXPECT_EQ(wave_bonus(w.wave), w.bonus) << w.wave;
  }
  EXPECT_EQ(wave_row(1).percent, (std::vector<int>{0, 0, 1, 0, 0, 0, 0}));

  struct Spots {
    int step;
    std::vector<int> open;
  } spots[] = {{0, {1, 2, 3, 4, 5, 6, 7}}, {3, {1, 2, 5, 6, 7}}, {4, {1, 2, 5, 6, 7}}, {5, {2, 5, 6, 7}}, {8, {7}}};
  for (const auto& s : spots) EXPECT_EQ(open_spots(s.step), s.open) << s.step;

  struct Delay {
    int i;
    double lo, hi;
  } delays[] = {{1, 1, 100}, {3, 1, 100}, {4, 100, 500}, {8, 100, 500}, {9, 500, 3500}, {15, 500, 3500}, {16, 3500, 7000}};
  // The pairs sit on both sides of each change of range: bugs 3 and 4, 8 and 9, 15 and 16.
  for (const auto& d : delays) EXPECT_EQ(spawn_delay(d.i), std::make_pair(d.lo, d.hi)) << d.i;
}

TEST_F(AntSmasher, TheFirstWaveIsKindThreeAndPaysItsBonus) {
  play();
  EXPECT_TRUE(h->rt().input().multitouch());
  EXPECT_EQ(game->wave, 1);
  // Read before any bug dies, as the score check at the end needs the full size of the wave.
  const int count = game->wave_bugs_left;
  EXPECT_GE(count, 5);
  EXPECT_LE(count, 7);
  h->advance(2400);
  EXPECT_TRUE(game->live_bugs().empty()) << "spawning starts 2500 ms after the countdown";
  // 2400 + 700 = 3100 ms, which is 600 ms into spawning and past the 100 ms limit of the first
  // three bugs.
  h->advance(700);
  auto bugs = game->live_bugs();
  ASSERT_FALSE(bugs.empty());
  for (const auto& b : bugs) {
    EXPECT_EQ(b->kind, 3);
    EXPECT_EQ(b->points, 2);
  }
  EXPECT_TRUE(game->find("test_bug_1"));
  // Kill them as they come in.
  for (int t = 0; t < 40 && game->wave == 1; ++t) {
    h->advance(250);
    kill_all();
  }
  ASSERT_EQ(game->wave, 2) << "the wave is cleared";
  // With six bugs this is 2 * 6 + 104 = 116.
  EXPECT_EQ(game->score, 2 * count + 104);
  EXPECT_EQ(ui->level, 1);
  h->advance(2700);
  EXPECT_EQ(ui->level, 2) << "the level rises at the end of the next countdown";
  EXPECT_EQ(game->donut_step, 0);
}

TEST_F(AntSmasher, TapsNeededPointsAndThePop) {
  play();
  BugPtr bug;
  // Bugs of one kind differ in lives, so new ones are made until one has 5, and the rejected ones
  // are destroyed.
  for (int i = 0; i < 200 && (!bug || bug->lives != 5); ++i) {
    if (bug) bug->destroy();
    bug = game->add_bug(6);
  }
  ASSERT_EQ(bug->lives, 5);
  EXPECT_EQ(bug->points, 10);
  const int score = game->score;
  for (int i = 0; i < 4; ++i) game->tap(bug);
  EXPECT_FALSE(bug->dead);
  EXPECT_EQ(game->sounds_played.back(), "ant_bounce");
  game->tap(bug);
  EXPECT_TRUE(bug->dead);
  EXPECT_EQ(game->score, score + 10);
  game->tap(bug);  // a dead bug: nothing
  EXPECT_EQ(game->score, score + 10);
}

TEST_F(AntSmasher, AKilledBugStopsWhereItIs) {
  play();
  auto bug = game->add_bug(1);
  h->advance(200);
  // Without a walk under way the bug would stand still anyway and the checks below would prove
  // nothing.
  ASSERT_TRUE(bug->transitions.contains("walk"));
  while (bug->lives > 0) game->tap(bug);
  const double x = bug->x, y = bug->y;
  h->advance(500);
  EXPECT_EQ(bug->x, x);
  EXPECT_EQ(bug->y, y);
}

TEST_F(AntSmasher, ABugWalkingInAPauseStaysWhenTheWindowTakesAnotherShape) {
  play();
  auto bug = game->add_bug(1);
  h->advance(200);
  game->pause_callback();
  ASSERT_TRUE(game->paused);
  h->resize_window(960, 720);
  h->rt().bus().post("window_resized");
  h->frame();
  // Read after the resize has been handled, since that may itself shift the bug; only later
  // movement counts.
  const double x = bug->x, y = bug->y;
  h->advance(500);
  EXPECT_EQ(bug->x, x);
  EXPECT_EQ(bug->y, y);
  // The same call that paused the game resumes it.
  game->pause_callback();
  h->advance(200);
  EXPECT_NE(bug->x, x) << "it walks on after the pause";
}

TEST_F(AntSmasher, BitesStepTheDonutAndReaimBugsWhoseSpotIsEaten) {
  play();
  game->reset_donut(2);
  std::vector<BugPtr> bound;
  for (int i = 0; i < 40; ++i)
    if (auto b = game->add_bug(3); b->spot == 3 || b->spot == 4) bound.push_back(b);
  // An empty list would let the last loop pass without checking a bug.
  ASSERT_FALSE(bound.empty());
  game->eat_donut();
  EXPECT_EQ(game->donut_step, 3);
  EXPECT_EQ(game->donut->file, "images/minigames/minigame_ant_smasher/donut_3.png");
  for (const auto& b : bound) EXPECT_TRUE(b->spot != 3 && b->spot != 4) << b->name;
}

TEST_F(AntSmasher, ABugKilledWhileChewingTakesNoBite) {
  play();
  auto bug = game->add_bug(3);
  auto other = game->add_bug(3);
  // With their walks cancelled, neither bug can arrive and begin eating on its own, so both chews
  // start together here.
  bug->cancel_transition();
  other->cancel_transition();
  game->start_eat(bug);
  game->start_eat(other);
  EXPECT_TRUE(bug->chewing);
  h->advance(200);
  game->tap(bug);
  h->advance(400);
  EXPECT_EQ(game->donut_step, 1) << "only the other bug bit";
  EXPECT_TRUE(other->leaving);
}

TEST_F(AntSmasher, NineBitesEndTheDonutAndAContinuePlaysTheWaveAgain) {
  play();
  h->advance(3000);
  // This holds the wave number, not the level shown by the UI.
  const int level_before = game->wave;
  for (int i = 0; i < 9; ++i) game->eat_donut();
  EXPECT_TRUE(game->donut_gone);
  game->eat_donut();  // nothing more
  // Taken after the donut is gone, so the taps that follow must leave it unchanged.
  const int left = game->wave_bugs_left;
  for (const auto& b : game->live_bugs())
    if (!b->dead) game->tap(b);
  EXPECT_EQ(game->wave_bugs_left, left) << "no counting once the donut is gone";
  h->advance(2100);
  EXPECT_EQ(ui->current_state, "continue");
  EXPECT_TRUE(game->paused);

  game->continue_callback();
  EXPECT_FALSE(game->paused);
  EXPECT_FALSE(game->donut_gone);
  // A continue brings back a partly eaten donut, with spots 3 and 4 still closed.
  EXPECT_EQ(game->donut_step, 4);
  EXPECT_EQ(game->donut->file, "images/minigames/minigame_ant_smasher/donut_4_1.png");
  EXPECT_EQ(open_spots(game->donut_step), (std::vector<int>{1, 2, 5, 6, 7}));
  EXPECT_TRUE(game->live_bugs().empty());
  EXPECT_EQ(game->wave, level_before);
  h->advance(3200);
  EXPECT_FALSE(game->live_bugs().empty()) << "bugs spawn again";
  EXPECT_EQ(ui->level, 1) << "the same wave again: no level rise";
}

}  // namespace
}  // namespace game::minigame_ant_smasher
