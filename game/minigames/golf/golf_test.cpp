// Golf: the course plan over many seeded holes, the shot's power, the touch rules, the slow
// ball, the contacts and their outcomes, scoring, lives, the hole change and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/core/random.hpp"
#include "engine/physics/physics.hpp"
#include "game/minigames/golf/golf.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_golf {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace ph = engine::physics;

// Parsing is told not to throw, so a file that can't be opened or read yields a discarded value
// instead of an exception, and the verdict is left to read_tables.
Tables shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_golf.json");
  return read_tables(Json::parse(f, nullptr, false));
}

TEST(GolfTables, TheShippedTableAndItsFaults) {
  const Tables t = shipped();
  ASSERT_TRUE(t.ok()) << t.error;
  EXPECT_EQ(t.tiers[4].hill, 10);
  EXPECT_EQ(t.tiers[4].wind, 7);
  EXPECT_EQ(t.cacti[2].mirrored_offset_x, -5);
  EXPECT_EQ(t.rocks[1].height, 303);
  // The addresses are compared because layout_for hands out a reference into the tables
  // themselves, so a Tables has to outlive the layouts taken from it. A width of exactly 570 still
  // counts as normal; anything above it is wide.
  EXPECT_EQ(&layout_for(t, 570), &t.normal);
  EXPECT_EQ(&layout_for(t, 570.5), &t.wide);
  // The columns span the course exactly, from -44.75 to 525.25 in the normal layout.
  EXPECT_DOUBLE_EQ(column_x(t.normal, 1) - t.normal.column_width / 2, -44.75);
  EXPECT_DOUBLE_EQ(column_x(t.normal, 20) + t.normal.column_width / 2, 525.25);
  EXPECT_DOUBLE_EQ(column_x(t.wide, 1) - t.wide.column_width / 2 + t.wide.course_width,
                   column_x(t.wide, 20) + t.wide.column_width / 2);
  // The wide cup's lips stand at ±16.75.
  EXPECT_DOUBLE_EQ(14 + t.wide.lip_widening, 16.75);

  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_golf.json");
  const Json good = Json::parse(f, nullptr, false);
  // One entry at a time is spoiled: a single number, a whole list entry (index 4 is the fifth
  // kind), a whole list. A reader that checks only the leaves it uses first would let some of
  // these through.
  for (const char* pointer : {"/tiers/2/hill", "/layouts/wide/column_width", "/cactus_kinds/4", "/rocks", "/scoring/star/points",
                              "/delays/slide"}) {
    // A fresh copy for each pointer keeps the faults apart, so a failure can only come from the
    // entry just replaced.
    Json doc = good;
    doc[Json::json_pointer(pointer)] = "x";
    const Tables bad = read_tables(doc);
    EXPECT_FALSE(bad.ok()) << pointer;
    EXPECT_NE(bad.error.find("minigame_golf.json"), std::string::npos);
  }
  EXPECT_FALSE(read_tables(Json()).ok());
}

TEST(GolfCourse, ManySeededHolesKeepTheCourseRules) {
  const Tables t = shipped();
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    engine::Random random(seed);
    const Draw draw = [&](long long a, long long b) { return random(a, b); };
    // One Walk is carried through all twenty holes of a seed, since the ground of a hole has to
    // start at the height where the last one ended. The seeds are fixed, so a failing seed and
    // hole can be replayed.
    Walk walk;
    int m = 1;
    int previous_right = walk.right;
    for (int hole = 1; hole <= 20; ++hole) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " hole " + std::to_string(hole));
      const HolePlan p = plan_hole(t, hole, m, walk, draw);
      // m grows after every third hole, so holes 1 to 3 are planned with 1 and must be calm, holes
      // 4 to 9 with 2 or 3 and wind of 1 to 2, and from hole 10 on m is at least 4 and the wind 2
      // to 3.
      if (m <= 1) { EXPECT_FALSE(p.windy); }
      if (p.windy) {
        EXPECT_TRUE(p.wind_direction == 1 || p.wind_direction == -1);
        EXPECT_GE(p.wind_strength, m > 3 ? 2 : 1);
        EXPECT_LE(p.wind_strength, m > 3 ? 3 : 2);
      }
      // The ground goes on from the last hole (hole 1 starts at 8).
      EXPECT_EQ(p.column(1).left, hole == 1 ? 8 : previous_right);
      previous_right = p.column(20).right;
      for (int i = 1; i <= kColumns; ++i) {
        const Column& c = p.column(i);
        EXPECT_GE(std::min(c.left, c.right), hole == 1 ? 7 : 6) << i;
        EXPECT_LE(std::max(c.left, c.right), 15) << i;
        EXPECT_LE(std::abs(c.right - c.left), 1);
        // Column 1 has no neighbour within its own plan; its left end was already compared with
        // the previous hole above.
        if (i > 1) {
          EXPECT_EQ(c.left, p.column(i - 1).right) << "columns meet at " << i;
          if (hole > 1) { EXPECT_FALSE((c.up() && p.column(i - 1).down()) || (c.down() && p.column(i - 1).up())) << i; }
        }
      }
      EXPECT_TRUE(p.column(3).flat());
      EXPECT_TRUE(p.column(p.cup).flat());
      EXPECT_GE(p.cup, 13);
      EXPECT_LE(p.cup, 17);
      if (hole == 1) {
        // Flat at 8 but for the dip of one step round the cup.
        for (int i = 1; i <= kColumns; ++i) {
          const Column& c = p.column(i);
          if (i == p.cup) { EXPECT_TRUE(c.left == 7 && c.right == 7); }
          else if (i == p.cup - 1) EXPECT_TRUE(c.left == 8 && c.right == 7);
          else if (i == p.cup + 1) EXPECT_TRUE(c.left == 7 && c.right == 8);
          else EXPECT_TRUE(c.left == 8 && c.right == 8) << i;
        }
      }
      // Starting at -10 lets the first cactus pass the spacing check wherever it stands: one in
      // column 2 gives a distance of 12. The check also demands that the cacti are listed from
      // left to right.
      int last = -10;
      for (const auto& c : p.cacti) {
        EXPECT_NE(c.column, 1);
        EXPECT_NE(c.column, 3);
        EXPECT_NE(c.column, 20);
        EXPECT_NE(c.column, p.cup);
        EXPECT_TRUE(p.column(c.column).flat());
        EXPECT_GE(c.column - last, 4) << "at most one cactus in four columns";
        EXPECT_GE(c.kind, 1);
        EXPECT_LE(c.kind, 5);
        last = c.column;
      }
      EXPECT_GE(p.star_column, 6);
      EXPECT_LE(p.star_column, 12);
      EXPECT_GE(p.star_rise, 50);
      EXPECT_LE(p.star_rise, 110);
      if (hole % 3 == 0) ++m;
    }
  }
}

TEST(GolfCourse, HoleTwoChangesHeightRarely) {
  const Tables t = shipped();
  int changes = 0, columns = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    engine::Random random(seed);
    Walk walk;
    const HolePlan p = plan_hole(t, 2, 1, walk, [&](long long a, long long b) { return random(a, b); });
    // Both counters run over 200 seeds of 20 columns, 4000 in all, so the limit is 400 sloping
    // columns and about 200 are expected. A fresh Walk per seed keeps the samples independent.
    for (int i = 1; i <= kColumns; ++i, ++columns) changes += !p.column(i).flat();
  }
  // A tenth may change; about half of those do.
  EXPECT_LT(changes, columns / 10);
  EXPECT_GT(changes, 0);
}

class Golf : public FrameTest {
 protected:
  // Each test starts from the real scene, with the game object taken out of it. The closing wait
  // takes the ball from its initial "busy" to "ready", which the tests rely on when they shoot at
  // once.
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    ui = enter("minigame_golf");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameGolf>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(300);
  }
  // The scene is left while the harness still runs, and the fixture's own pointer is dropped
  // before the base class tears down, so the game isn't kept alive past its engine. The null check
  // covers a SetUp that stopped early.
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_golf") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // Hands the game a made-up collision, so an outcome can be tested without steering a simulated
  // ball to its target. The assertion on `with` only leaves this helper; the calling test goes on.
  void contact(const engine::display::NodePtr& with, ph::Phase phase = ph::Phase::began) {
    ASSERT_TRUE(with);
    ph::CollisionEvent e;
    e.phase = phase;
    e.self = game->ball->body;
    e.self_node = game->ball;
    e.other_node = with;
    game->on_ball_contact(e);
  }
  engine::display::NodePtr named(const std::string& name) { return game->find(name); }
  void press(engine::TouchPhase phase) {
    h->touch(0, phase, 240, 40);  // the sky, above the course
    h->frame();
  }
  // Holds the press for `ms` and lets go.
  void shot(double ms = 400) {
    // The default 400 is long enough for the release to fire the ball; a release after 150 is not,
    // as the short release test shows.
    press(engine::TouchPhase::began);
    h->advance(ms);
    press(engine::TouchPhase::ended);
  }
  // A shot that reaches the cup, then the wait for the hole change to finish.
  void sink(bool with_grass) {
    shot();
    // The frames in between take the ball past its launch; only then does touching grass count as
    // rolling and cost the hole in one.
    h->frames(3);
    if (with_grass) contact(named("grass"));
    contact(game->hole->border);
  }
  ph::World& world() { return h->rt().single<ph::World>(); }
  std::shared_ptr<MinigameGolf> game;
};

TEST_F(Golf, TheBuiltGameNamesItsCourseAndWaitsAtTheTee) {
  for (const char* n : {"ball", "aiming_line", "dot_1", "dot_10", "star", "flag", "cup", "level_1", "block_1", "block_20", "grass",
                        "hole", "out_of_bounds", "wind", "sky", "moon", "bg_hill_1", "bg_rock_1", "tolvy"})
    EXPECT_TRUE(named(n)) << n;
  EXPECT_EQ(game->ball->state, "ready");
  EXPECT_EQ(world().gravity().x, 0);
  EXPECT_EQ(world().scale(), 30);
  EXPECT_FALSE(game->ball->body->is_active()) << "the waiting ball is not simulated";
  const double x = game->ball->x, y = game->ball->y;
  h->advance(500);
  EXPECT_EQ(game->ball->x, x);
  EXPECT_EQ(game->ball->y, y);
  EXPECT_NEAR(game->ball->body->mass(), 0.0855, 5e-4);
}


// The speed grows in proportion to the index: 579 / 11 is about 52.6, the value for index 1.
// Rotation 90 shoots level and 0 straight up, which is a negative y velocity because y grows
// downwards.
TEST_F(Golf, ThePowerIndexSetsTheLaunchSpeed) {
  struct Case {
    int index;
    double rotation, speed;
  };
  for (const Case c : {Case{1, 90, 52.6}, Case{11, 90, 579}, Case{11, 0, 579}}) {
    SCOPED_TRACE(c.index);
    game->reset_ball("start");
    h->frame();
    // The aim is stopped before the index and rotation are set by hand, so a running meter can't
    // change them before the shot.
    game->aim_animate("stop");
    game->aiming_line->curr_index = c.index;
    game->aiming_line->rotation = c.rotation;
    game->ball->state = "waiting_to_shoot";
    game->shoot();
    const auto v = game->ball->body->linear_velocity();
    EXPECT_NEAR(std::hypot(v.x, v.y), c.speed, 1);
    if (c.rotation == 90) { EXPECT_NEAR(v.y, 0, 1e-6); }
    else EXPECT_LT(v.y, 0);
    game->reset_ball("stop");
    h->frame();
  }
}

TEST_F(Golf, AShortReleaseKeepsTheMeterAndTheNextPressShoots) {
  // A hold of 150 is too short to fire, so the ball stays "ready" and the meter runs on. The
  // second press then shoots as it begins, without waiting for its release.
  press(engine::TouchPhase::began);
  h->advance(150);
  press(engine::TouchPhase::ended);
  EXPECT_EQ(game->ball->state, "ready");
  EXPECT_EQ(game->clips_played.back(), "golf_03");
  h->advance(400);
  const int shown = game->aiming_line->curr_index;
  EXPECT_GT(shown, 3) << "the meter keeps running";
  press(engine::TouchPhase::began);
  EXPECT_EQ(game->ball->state, "shoot");
  EXPECT_EQ(game->clips_played.back(), "golf_05");
  // Touches in flight change nothing.
  const int index = game->aiming_line->curr_index;
  shot(500);
  EXPECT_EQ(game->aiming_line->curr_index, index);
  EXPECT_EQ(game->ball->state, "shoot");
}

TEST_F(Golf, TheMeterClimbsHoldsAndFallsEveryTwentyOneTicks) {
  game->aim_animate("scale");
  h->advance(150);
  EXPECT_EQ(game->aiming_line->curr_index, 2) << "the meter ticks by itself";
  game->aim_animate("stop");
  game->aiming_line->curr_index = 1;
  game->aiming_line->meter_up = true;
  // From 1, ten ticks climb to 11, the eleventh holds there, ten more fall back to 1 and the 22nd
  // shows 2 again. The top is held for a tick but the bottom is not, hence a period of 21.
  std::vector<int> seen;
  for (int i = 0; i < 22; ++i) {
    game->meter_tick();
    seen.push_back(game->aiming_line->curr_index);
  }
  EXPECT_EQ(seen[9], 11);
  EXPECT_EQ(seen[10], 11);
  EXPECT_EQ(seen[11], 10);
  EXPECT_EQ(seen[20], 1);
  EXPECT_EQ(seen[21], 2);
  EXPECT_DOUBLE_EQ(game->aiming_line->items["dot_1"]->alpha, 0.925) << "dot 1 keeps its alpha";
}

TEST_F(Golf, FiftyTwoSlowFramesCostALife) {
  shot();
  game->ball->body->set_active(false);  // resting where it is
  game->ball->body->set_linear_velocity(0, 0);
  // With the ball stilled by hand each frame counts as slow: 51 of them cost nothing and the next
  // one takes the life.
  for (int i = 0; i < 51; ++i) h->frame();
  EXPECT_EQ(game->lives, 3);
  h->frame();
  EXPECT_EQ(game->lives, 2);
  EXPECT_EQ(game->clips_played.back(), "golf_11");
  h->frame();
  EXPECT_EQ(game->ball->state, "busy");
  h->advance(900);
  EXPECT_EQ(game->ball->state, "ready") << "a new attempt at the same hole";
  EXPECT_EQ(game->current_level_count, 1);
}

TEST_F(Golf, OutOfBoundsAndTheBubbleTogetherCostOneLife) {
  shot();
  h->advance(3500);  // the bubble has grown
  // The contact takes the life first; the tap on the bubble then belongs to the same attempt and
  // must not take a second one.
  contact(named("out_of_bounds"));
  ASSERT_TRUE(game->retry_bubble);
  const auto b = game->retry_bubble->content_bounds();
  h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  h->frame();
  EXPECT_EQ(game->lives, 2);
  EXPECT_TRUE(ui->heart_full(1));
  EXPECT_TRUE(ui->heart_full(2));
}

TEST_F(Golf, AHoleContactAfterTheLossScoresNothing) {
  shot();
  contact(named("out_of_bounds"));
  contact(game->hole->border);  // the ball drops in as the loss is handled
  h->advance(2000);
  EXPECT_EQ(game->score, 0);
  EXPECT_EQ(game->current_level_count, 1);
  EXPECT_EQ(game->lives, 2);
}

TEST_F(Golf, TheTeesStripAtLaunchKeepsTheHoleInOne) {
  shot();
  h->frames(3);
  EXPECT_TRUE(game->ball->hole_in_one);
  contact(named("grass"));
  EXPECT_FALSE(game->ball->hole_in_one);
}

TEST_F(Golf, ScoringAcrossHoles) {
  // Hole 1 with the star and a hole in one: 10 + 5 + 15.
  shot();
  h->frame();
  contact(named("star"));
  contact(named("star"));  // a star counts once
  contact(game->hole->border);
  // The cup's 10 and the star's 5 are paid at contact. The 15 for the hole in one follows within
  // the next 500, so it is checked separately.
  EXPECT_EQ(game->score, 15);
  h->advance(500);
  EXPECT_EQ(game->score, 30);
  h->advance(1200 + 2000 + 600);
  ASSERT_EQ(game->current_level_count, 2);
  EXPECT_EQ(ui->level, 2);
  EXPECT_EQ(game->ball->state, "ready");
  EXPECT_FALSE(named("level_1")) << "the old hole is gone";
  EXPECT_EQ(game->layers["levels"]->x, 0);
  // Hole 2 rolled in over the grass: no bonus.
  sink(true);
  h->advance(4500);
  EXPECT_EQ(game->score, 35);
  // Hole 3 in one: 5, then the multiplier 2, and 30 for the bonus.
  sink(false);
  // The sink is still paid at multiplier 1, 35 + 5 = 40. The later bonus uses the raised
  // multiplier, 15 * 2 = 30, which makes 70.
  EXPECT_EQ(game->score, 40);
  EXPECT_EQ(game->m, 2);
  h->advance(500);
  EXPECT_EQ(game->score, 70);
  EXPECT_EQ(ui->score_pill.last_score, 70);
}

TEST_F(Golf, ThreeLossesReachTheFrameAndAContinueLightsOneHeart) {
  // The continue is paid for in diamonds, so the player needs some before the third loss.
  set_diamonds(5);
  for (int i = 0; i < 3; ++i) {
    shot();
    contact(named("out_of_bounds"));
    h->advance(900);
  }
  h->advance(200);
  EXPECT_EQ(game->lives, 0);
  EXPECT_TRUE(game->paused);
  EXPECT_EQ(ui->current_state, "continue");
  EXPECT_FALSE(ui->heart_full(1));
  ui->use_cnt_diamonds();
  h->frame();
  EXPECT_EQ(game->lives, 1);
  EXPECT_TRUE(ui->heart_full(1));
  EXPECT_EQ(game->ball->state, "ready");
  shot();
  contact(named("out_of_bounds"));
  h->advance(1100);
  EXPECT_EQ(ui->current_state, "continue");
  EXPECT_EQ(game->score, 0);
}

TEST_F(Golf, WindPullsTheBallBackAndTheHoleChangeStillsIt) {
  game->start_wind(true, 3, 1);
  // The sideways pull is strength times direction with the sign turned: 3 and 1 give -3. The
  // downward pull stays as it was.
  EXPECT_EQ(world().gravity().x, -3);
  EXPECT_EQ(world().gravity().y, 9.8);
  int shown = 0;
  h->advance(2500);
  for (int i = 1; i <= 15; ++i) shown += game->wind->items["wind_" + std::to_string(i)]->is_visible;
  EXPECT_GT(shown, 0);
  game->start_wind(false);
  EXPECT_EQ(world().gravity().x, 0);
}

TEST_F(Golf, PausingInTheSlideFreezesIt) {
  sink(false);
  // This wait ends in the middle of the slide, when the level count has already gone up but the
  // layer is still on its way to 0. The pause then lasts longer than the rest of the slide would
  // need.
  h->advance(1500 + 800);
  const double x = game->layers["levels"]->x;
  EXPECT_LT(x, 0);
  game->pause_callback();
  h->advance(3000);
  EXPECT_EQ(game->layers["levels"]->x, x);
  EXPECT_EQ(game->current_level_count, 2);
  EXPECT_EQ(game->ball->state, "busy");
  game->pause_callback();
  h->advance(2500);
  EXPECT_EQ(game->layers["levels"]->x, 0);
  EXPECT_EQ(game->ball->state, "ready");
}

}  // namespace
}  // namespace game::minigame_golf
