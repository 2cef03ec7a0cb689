// Planet hop and its field: the table, the level and spin rules, the pool search, the landing
// scores, and the game played: the first level, a straight launch and its landing, a miss off
// the screen, the pull kept across a zone, an arc at the needed angle and a late one, black
// holes and exploding planets with their continues, and pauses in flight and standing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/util/geometry.hpp"
#include "game/minigames/minigame_planet_hop.hpp"
#include "game/minigames/minigame_scene.hpp"
#include "game/minigames/minigame_test_support.hpp"

namespace game::minigame_planet_hop {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace util = engine::util;

// With exceptions switched off, unreadable or malformed JSON gives a discarded value instead of a
// throw, so a bad file shows up in the checks of the tests that use it. The path starts from a
// build-time macro and does not hang on the working directory.
Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_planet_hop.json");
  return Json::parse(f, nullptr, false);
}

TEST(PlanetHopTables, TheShippedTableLoadsAndAFaultNamesItsFile) {
  const Json doc = shipped();
  const Tables t = read_tables(doc);
  ASSERT_TRUE(t.error.empty()) << t.error;
  ASSERT_EQ(t.colours.size(), 9u);
  EXPECT_EQ(t.colours[7], (std::array<int, 3>{151, 44, 255}));
  EXPECT_DOUBLE_EQ(t.kinds.at("dark_hole").pull_distance, 93.75);
  EXPECT_FALSE(t.kinds.at("dark_hole").pull_scaled);
  EXPECT_DOUBLE_EQ(t.kinds.at("normal_planet").velocity_behind_hole, 0.85);
  EXPECT_EQ(t.pools.size(), 12u);
  for (const char* key : {"pools", "colours", "kinds", "level_kinds", "new_planets"}) {
    // Each pass starts from a fresh copy, so exactly one key is absent and the reported fault can
    // only come from that key.
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_planet_hop.json"), std::string::npos) << key;
  }
  Json bad = doc;
  // A colour part above 255 must be refused, while 255 itself is legal: the shipped eighth colour
  // uses it.
  bad["colours"][3] = Json::array({255, 300, 0});
  EXPECT_FALSE(read_tables(bad).error.empty());
}

// The draws sit on either side of the table's thresholds. At level 9 a draw of 7 still gives a
// single planet, 8 a fork and 9 a black hole; by level 40 a draw of 6 is enough for the hole.
// Explosions follow the same pattern: none at level 5 even on a 10, then from 10 at level 6 and
// from 6 at level 30. Changing a threshold in the JSON table means changing these rows too.
TEST(PlanetHopRules, LevelKindsAndExplodingDrawsByLevel) {
  const Tables t = read_tables(shipped());
  struct Case {
    int level, r;
    const char* want;
  } kinds[] = {{2, 10, "single"}, {4, 10, "single"}, {5, 7, "single"},  {5, 8, "fork"},       {6, 10, "fork"},
               {9, 7, "single"},  {9, 8, "fork"},    {9, 9, "dark_hole"}, {13, 6, "fork"},     {13, 8, "dark_hole"},
               {19, 6, "fork"},   {19, 7, "dark_hole"}, {25, 4, "single"}, {40, 5, "fork"},     {40, 6, "dark_hole"}};
  for (const auto& c : kinds) EXPECT_EQ(level_kind(t, c.level, c.r), c.want) << "level " << c.level << " draw " << c.r;
  struct Boom {
    int level, r2;
    bool want;
  } booms[] = {{5, 10, false}, {6, 9, false}, {6, 10, true}, {9, 8, false}, {9, 9, true}, {13, 8, true},
               {19, 6, false}, {19, 7, true}, {30, 5, false}, {30, 6, true}};
  for (const auto& c : booms) EXPECT_EQ(level_explodes(t, c.level, c.r2), c.want) << "level " << c.level << " draw " << c.r2;
}

TEST(PlanetHopRules, SpinTimesPoolLooksAndLandingScores) {
  const Tables t = read_tables(shipped());
  // The four values fit 4000 - 30 * level with a floor of 1500, and the third argument is added
  // after the floor. Level 2 gives 3940 and level 83 gives 1510; level 84 would give 1480, is held
  // at 1500, and with -250 ends at 1250, below the floor.
  EXPECT_DOUBLE_EQ(spin_time(t, 2, 0), 3940);
  EXPECT_DOUBLE_EQ(spin_time(t, 83, 0), 1510);
  EXPECT_DOUBLE_EQ(spin_time(t, 84, -250), 1250);
  EXPECT_DOUBLE_EQ(spin_time(t, 200, 250), 1750);
  // The search looks first at the element after the start, wrapping.
  EXPECT_EQ(pool_pick({true, true, true}, 1, 37), 2);
  // Places count from 1. Starting at 2, the search looks at 3, which is taken, then wraps to 1,
  // which is free.
  EXPECT_EQ(pool_pick({true, false, false}, 2, 37), 1);
  EXPECT_EQ(pool_pick({false, false, true}, 3, 37), 3);  // all the way round
  // None free: the 37th look takes what it looks at (start 1 of 5: looks 2, 3, 4, 5, 1, ...).
  EXPECT_EQ(pool_pick(std::vector<bool>(5, false), 1, 37), (1 + 37 - 1) % 5 + 1);
  struct Landing {
    int n;
    double want;
  } landings[] = {{1, 5}, {8, 5}, {9, 10}, {16, 10}, {17, 15}};
  // The score rises by 5 after every eighth landing, so 8 and 9, and 16 and 17, are the pairs that
  // catch an off-by-one.
  for (const auto& l : landings) EXPECT_DOUBLE_EQ(landing_score(t, l.n), l.want) << l.n;
  // The curve runs on past 1 along the same polynomial.
  const std::array<Point, 3> c{Point{0, 0}, Point{10, 0}, Point{20, 10}};
  // At t = 1.5 the quadratic Bezier weights are 0.25, -1.5 and 2.25. That gives x = -1.5 * 10 +
  // 2.25 * 20 = 30 and y = 2.25 * 10 = 22.5, so a clamp of t to 1 would fail here.
  const Point p = curve_point(c, 1.5);
  EXPECT_NEAR(p.x, 30, 1e-9);
  EXPECT_NEAR(p.y, 22.5, 1e-9);
}

// Fixture that plays the real scene through the scene manager and then reaches into the game
// object to set up situations directly. Tests call play() first, since game is null until then.
class PlanetHop : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    // A fixed seed makes the levels' random draws repeat from run to run.
    h->rt().random().seed(107);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_planet_hop") {
      // The scene is left and given time to go before the fixture drops its own hold on the game
      // and the base class tears down the runtime.
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // Hands its results over through the members ui and game, because the ASSERT macros need a
  // function that returns void.
  void play() {
    ui = enter("minigame_planet_hop");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigamePlanetHop>(s->game().object);
    ASSERT_TRUE(game);
  }
  // The rocket's place on screen.
  Point rocket() const {
    Point p;
    // Converts the rocket's own origin through all its parents, so the result can be compared
    // whether it stands on a planet layer or flies in the front layer.
    game->player->local_to_content(0, 0, p.x, p.y);
    return p;
  }
  // Turns planet 1 until the rocket points at planet 2 (rotation 90 on screen).
  void aim_at_next() {
    auto p = game->planet(game->player->current_planet);
    auto* layer = p->layer("planet_player");
    // The rocket's screen angle is the sum of its own rotation and its layer's. On planet 1 the
    // rocket has 300, so the layer is set to -210 and the sum is 90.
    layer->rotation = 90 - game->player->rotation;
    game->player->parent();
  }
  std::shared_ptr<MinigamePlanetHop> game;
};

TEST_F(PlanetHop, TheFirstLevelPutsTheRocketOnPlanetOneSixtyDegreesLeftOfTheTop) {
  play();
  ASSERT_TRUE(game->planet(1) && game->planet(2));
  EXPECT_EQ(game->planets_count, 2);
  EXPECT_EQ(game->current_level, 1);
  EXPECT_TRUE(game->player->can_jump);
  EXPECT_EQ(game->player->parent(), game->planet(1)->layer("planet_player"));
  // 300 is the same as -60, which is sixty degrees left of straight up.
  EXPECT_DOUBLE_EQ(game->player->rotation, 300);
  EXPECT_EQ(game->planet(1)->spin_direction, 1);
  EXPECT_DOUBLE_EQ(game->planet(1)->spin_speed, 7500);
  EXPECT_EQ(game->planet(1)->name, "planet_1");
  for (const char* n : {"background", "player", "planet_1", "planet_2", "bg_star_1", "bg_star_25", "bg_glow_1"})
    EXPECT_TRUE(game->items.count(n)) << n;
}

TEST_F(PlanetHop, AStraightLaunchAtTheNextPlanetLandsAndScoresAndTapsInFlightDoNothing) {
  play();
  // The spinning has to stop before the aim is set, or a running transition could turn the layer
  // away again.
  for (auto& [i, p] : game->planets) p->transitions.clear();
  lib_object::cancel_owned(*game->planet(1)->layers["planet_player"]);
  aim_at_next();
  game->jump();
  EXPECT_EQ(game->player->parent(), game->layers["front"].get());
  EXPECT_FALSE(game->player->can_jump);
  EXPECT_TRUE(game->flight);
  const double vx = game->player->vel_x;
  h->tap(240, 300);  // in flight: nothing
  EXPECT_DOUBLE_EQ(game->player->vel_x, vx);
  // The limit of 120 frames turns a rocket that never lands into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 120 && game->flight; ++i) h->frame();
  ASSERT_FALSE(game->flight);
  EXPECT_EQ(game->player->current_planet, 2);
  EXPECT_EQ(game->player->parent(), game->planet(2)->layer("planet_player"));
  EXPECT_DOUBLE_EQ(game->score, 5);
  // Landing on planet 2 adds the next level at once, but the jump stays locked until the view has
  // moved, which 700 is long enough to cover.
  EXPECT_TRUE(game->planet(3)) << "the next level";
  EXPECT_FALSE(game->player->can_jump) << "until the view has settled";
  h->advance(700);
  EXPECT_TRUE(game->player->can_jump);
}

TEST_F(PlanetHop, AStraightMissDiesSeventyFiveUnitsOutside) {
  play();
  auto p1 = game->planet(1);
  // Cancels the rocket's own rotation, so the two add up to 0, which is up.
  p1->layer("planet_player")->rotation = -game->player->rotation;  // pointing straight up
  lib_object::cancel_owned(*p1->layers["planet_player"]);
  game->jump();
  double last_y = rocket().y;
  for (int i = 0; i < 200 && game->flight; ++i) {
    // Holds the place from before the latest frame. Together with the final place it shows that
    // the flight ended on the very first frame past the limit: the previous one was still within
    // 75 units of the top edge, the last one is not.
    last_y = rocket().y;
    h->frame();
  }
  EXPECT_FALSE(game->flight);
  const auto b = minigame_scene::view_bounds(false);
  EXPECT_LT(rocket().y, b.top - 75);
  EXPECT_GE(last_y, b.top - 75 - 1e-9);
  EXPECT_NE(ui->current_state, "game");
  EXPECT_TRUE(game->paused);
}

TEST_F(PlanetHop, AFlightThroughAPullZoneKeepsItsHorizontalSpeedButNotTheVerticalPull) {
  play();
  // A rocket passing above planet 2, out of reach of its surface.
  auto p2 = game->planet(2);
  // The flight is set up by hand, without jump(): the rocket moves to the front layer, gets its
  // place and speed there, and the frame listener is switched on.
  game->layers["front"]->insert(game->player);
  game->player->x = p2->x - 30;
  // The rocket is 30 to the left of the planet's centre and 30 beyond its planet_width above it,
  // so the pull points right and down and both parts can be checked.
  game->player->y = p2->y - p2->planet_width - 30;
  game->player->vel_x = 4;
  game->player->vel_y = 0;
  game->set_enter_frame_listener(true);
  h->frame();
  EXPECT_GT(game->player->vel_x, 4) << "pulled towards the planet";
  EXPECT_DOUBLE_EQ(game->player->vel_y, 0) << "the vertical pull never enters the velocity";
}

TEST_F(PlanetHop, ABlackHoleLevelPreparesAnArcThatANeededAngleFlightFollowsUnturned) {
  play();
  // Lay a black-hole level by hand: the rocket stands on planet 1 at the left slot.
  auto p2 = game->planet(1);
  const double cx = 240, cy = 160;
  // Number 2 has to be free before the hole is made under it.
  game->destroy_planet(2);
  auto hole = game->new_dark_hole(2, cx, cy - 130, cx + 140, cy + 40, 0, 0);
  ASSERT_TRUE(hole);
  ASSERT_TRUE(game->player->curve_points);
  EXPECT_EQ(hole->planet_type, "dark_hole");
  EXPECT_DOUBLE_EQ(hole->planet_velocity, 0.5);
  EXPECT_GE(hole->stars_count, 3);
  EXPECT_LE(hole->stars_count, 5);
  EXPECT_DOUBLE_EQ(game->player->fix_angle, -180);
  // Copied by value, because jump() uses up curve_points and leaves it empty, as the last check
  // shows.
  const auto prepared = *game->player->curve_points;
  // At the needed angle the arc is the prepared one, from the rocket's place.
  game->player->rotation = 0;
  auto* layer = p2->layer("planet_player");
  lib_object::cancel_owned(*layer);
  p2->transitions.clear();
  layer->insert(game->player);
  // With the rocket's own rotation at 0, the layer's rotation alone is the launch angle, so this
  // is exactly the needed one and the arc needs no turn.
  layer->rotation = game->player->needed_angle;
  // The rocket stands 15 beyond planet_width, straight up in the layer's own coordinates. The turn
  // by 0 changes nothing.
  const Point at = util::rotate_about({0, -(p2->planet_width + 15)}, {0, 0}, 0);
  game->player->x = at.x;
  game->player->y = at.y;
  game->jump();
  ASSERT_TRUE(game->player->jump_curve);
  const auto& curve = *game->player->jump_curve;
  EXPECT_NEAR(curve[1].x, prepared[1].x, 1e-6);
  EXPECT_NEAR(curve[2].y, prepared[2].y, 1e-6);
  // A fix_angle of -180 goes with a mirrored x scale; the late-tap test has +180 and a mirrored y
  // scale instead.
  EXPECT_DOUBLE_EQ(game->player->x_scale, -1);
  EXPECT_FALSE(game->player->curve_points);
}

TEST_F(PlanetHop, ALateTapTurnsTheArcAboutTheRocket) {
  play();
  auto p2 = game->planet(2);
  game->player->current_planet = 2;
  auto hole = game->new_dark_hole(3, 240, 290, 380, 120, 0, 0);
  ASSERT_TRUE(hole);
  EXPECT_DOUBLE_EQ(game->player->fix_angle, 180);
  const auto prepared = *game->player->curve_points;
  auto* layer = p2->layer("planet_player");
  lib_object::cancel_owned(*layer);
  layer->insert(game->player);
  game->player->rotation = 0;
  // Twenty degrees past the needed angle, so the whole arc must turn by 20 as well.
  layer->rotation = game->player->needed_angle + 20;
  game->player->x = 0;
  game->player->y = -(p2->planet_width + 15);
  Point p0;
  // Taken before jump(), since this standing point is the pivot of the turn.
  game->player->local_to_content(0, 0, p0.x, p0.y);
  game->jump();
  ASSERT_TRUE(game->player->jump_curve);
  // The end of the prepared arc is turned by hand about the pivot and compared with the end that
  // jump() computed.
  const Point want = util::rotate_about(prepared[2], p0, 20);
  EXPECT_NEAR((*game->player->jump_curve)[2].x, want.x, 1e-6);
  EXPECT_NEAR((*game->player->jump_curve)[2].y, want.y, 1e-6);
  EXPECT_DOUBLE_EQ(game->player->y_scale, -1);
}

TEST_F(PlanetHop, AContinueAfterABlackHoleSwitchesItOffAndTheNextLaunchIsStraight) {
  play();
  game->destroy_planet(2);
  auto hole = game->new_dark_hole(2, 240, 30, 380, 200, 0, 0);
  ASSERT_TRUE(hole);
  // The new hole is put into the layer, the planets by number and the items by name by hand, so
  // that the later steps find it like any other planet.
  game->layers["middle"]->insert(hole);
  game->planets[2] = hole;
  game->items[hole->name] = hole;
  game->into_hole(*hole);
  // Long enough for the fall into the hole to finish, which hides the rocket and pauses the game.
  h->advance(900);
  EXPECT_FALSE(game->player->is_visible);
  EXPECT_TRUE(game->paused);
  game->continue_callback();
  EXPECT_FALSE(game->paused);
  // The hole stays in the level but is hidden and retyped, and its prepared arc is dropped; with
  // no arc left, the next jump() has to fly straight.
  EXPECT_EQ(hole->planet_type, "ignore");
  EXPECT_FALSE(hole->is_visible);
  EXPECT_FALSE(game->player->curve_points);
  EXPECT_TRUE(game->player->can_jump);
  EXPECT_TRUE(game->player->is_visible);
  EXPECT_EQ(game->player->parent(), game->planet(1)->layer("planet_player"));
  game->jump();
  EXPECT_FALSE(game->player->jump_curve) << "straight";
}

TEST_F(PlanetHop, AnExplodingPlanetCountsDownOneTurnAndAContinueKeepsItWhole) {
  play();
  auto boom = game->new_exploding_planet(3, 300, 200);
  ASSERT_TRUE(boom);
  game->layers["middle"]->insert(boom);
  game->planets[3] = boom;
  game->items[boom->name] = boom;
  // The countdown lasts exactly one turn of the planet, so the rocket passes each launch angle
  // once before the explosion.
  EXPECT_DOUBLE_EQ(boom->continue_count_time, boom->spin_speed);
  game->player->current_planet = 3;
  boom->layer("planet_player")->insert(game->player);
  game->play_continue_clock(*boom, "play");
  EXPECT_TRUE(boom->groups["clock_group"]->is_visible);
  // 100 past the end of the countdown, enough for the planet's back to be hidden; the pause is
  // only checked after a further 1200.
  h->advance(boom->continue_count_time + 100);
  EXPECT_FALSE(boom->layer("planet_back")->is_visible) << "exploded";
  h->advance(1200);
  EXPECT_TRUE(game->paused);
  game->continue_callback();
  EXPECT_TRUE(boom->was_reset);
  EXPECT_TRUE(boom->layer("planet_back")->is_visible);
  EXPECT_TRUE(game->player->can_jump);
  // Waits out more than a whole countdown again: a restarted clock would explode the planet and
  // take the jump away.
  h->advance(boom->continue_count_time + 500);
  EXPECT_TRUE(game->player->can_jump) << "no clock starts again";
}

TEST_F(PlanetHop, APauseInFlightResumesTheFlightAndOneStandingDoesNotStartIt) {
  play();
  // The callback toggles, so the first call pauses and the second resumes. Resuming must bring
  // back a flight only if there was one.
  game->pause_callback();
  game->pause_callback();
  EXPECT_FALSE(game->flight);
  EXPECT_EQ(game->player->parent(), game->planet(1)->layer("planet_player"));
  game->jump();
  h->frame();
  const Point before = rocket();
  game->pause_callback();
  // Time runs on while the game is paused, and the rocket must not move with it.
  h->advance(300);
  EXPECT_NEAR(rocket().x, before.x, 1e-9);
  game->pause_callback();
  h->frame();
  EXPECT_NE(rocket().x, before.x);
}

TEST_F(PlanetHop, LevelsTwoToFourBringOneOrdinaryPlanetAndTheViewMoveSetsTheJump) {
  play();
  for (int level = 2; level <= 4; ++level) {
    const int before = game->planets_count;
    // Stands in for a landing: the newest planet becomes the rocket's, and add_level() then builds
    // the one after it.
    game->player->current_planet = before;
    game->add_level();
    EXPECT_EQ(game->planets_count, before + 1) << level;
    EXPECT_EQ(game->planet(before + 1)->planet_type, "normal_planet") << level;
    h->advance(700);
    EXPECT_TRUE(game->player->can_jump);
    EXPECT_NEAR(game->planet(before)->x, 90, 1e-6) << "the rocket's planet in the left slot";
  }
  // The count has reached 5 by now, but it numbers planets ever made; those left behind must also
  // be gone from the map.
  EXPECT_LE(game->planets.size(), 3u) << "the older planets slid out";
}

}  // namespace
}  // namespace game::minigame_planet_hop
