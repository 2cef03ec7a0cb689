// Planet hop and its field: the table, the level and spin rules, the pool search, the landing
// scores, and the game played: the first level, a straight launch and its landing, a miss off
// the screen, the pull kept across a zone, an arc at the needed angle and a late one, black
// holes and exploding planets with their continues, pauses in flight and standing, the levels'
// draws in play, landings on a fork, pools handed out when full, the ring's step and the tints.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/util/geometry.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/planet_hop/planet_hop.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_planet_hop {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace util = engine::util;

// Parsing runs with exceptions off, so a table that cannot be read or parsed comes back as a
// discarded value instead of throwing out of the test.
Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_planet_hop.json");
  return Json::parse(f, nullptr, false);
}

// A faulty table is reported through the error text in Tables, not by a throw, so the checks read
// that text. It has to be empty for the shipped table and name the json file when a section is
// gone.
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
    // Starting again from the whole document keeps one section absent at a time, so an error can
    // only come from the key just erased.
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_planet_hop.json"), std::string::npos) << key;
  }
  Json bad = doc;
  // The colour still has three channels, so only the 300, above a channel's limit of 255, can be
  // what is refused.
  bad["colours"][3] = Json::array({255, 300, 0});
  EXPECT_FALSE(read_tables(bad).error.empty());
}

// The cases sit on both sides of a band's edge. At level 9 draws 7, 8 and 9 give single, fork and
// dark_hole, which pins single_up_to at 7 and fork_up_to at 8. Level 40 reaches a row that has no
// last level.
TEST(PlanetHopRules, LevelKindsAndExplodingDrawsByLevel) {
  const Tables t = read_tables(shipped());
  struct Case {
    int level, r;
    const char* want;
  } kinds[] = {{2, 10, "single"}, {4, 10, "single"}, {5, 7, "single"},  {5, 8, "fork"},       {6, 10, "fork"},
               {9, 7, "single"},  {9, 8, "fork"},    {9, 9, "dark_hole"}, {13, 6, "fork"},     {13, 8, "dark_hole"},
               {19, 6, "fork"},   {19, 7, "dark_hole"}, {25, 4, "single"}, {40, 5, "fork"},     {40, 6, "dark_hole"}};
  for (const auto& c : kinds) EXPECT_EQ(level_kind(t, c.level, c.r), c.want) << "level " << c.level << " draw " << c.r;
  // An exploding planet needs a draw at or above the row's from_draw. Level 5 refuses even 10, the
  // highest draw, as a from_draw of 11 does; level 6 needs 10 and level 30 needs only 6, half of
  // the draws.
  struct Boom {
    int level, r2;
    bool want;
  } booms[] = {{5, 10, false}, {6, 9, false}, {6, 10, true}, {9, 8, false}, {9, 9, true}, {13, 8, true},
               {19, 6, false}, {19, 7, true}, {30, 5, false}, {30, 6, true}};
  for (const auto& c : booms) EXPECT_EQ(level_explodes(t, c.level, c.r2), c.want) << "level " << c.level << " draw " << c.r2;
}

TEST(PlanetHopRules, SpinTimesPoolLooksAndLandingScores) {
  const Tables t = read_tables(shipped());
  // A turn shortens by 30 ms per index from 4000: index 2 gives 4000 - 60 = 3940 and index 83
  // gives 4000 - 2490 = 1510.
  EXPECT_DOUBLE_EQ(spin_time(t, 2, 0), 3940);
  EXPECT_DOUBLE_EQ(spin_time(t, 83, 0), 1510);
  // The floor comes before the jitter. Index 84 would give 1480, is raised to 1500 and then loses
  // 250, so a turn can be as short as 1250 ms.
  EXPECT_DOUBLE_EQ(spin_time(t, 84, -250), 1250);
  EXPECT_DOUBLE_EQ(spin_time(t, 200, 250), 1750);
  // The search looks first at the element after the start, wrapping.
  EXPECT_EQ(pool_pick({true, true, true}, 1, 37), 2);
  // From start 2 the search looks at 3, which is in use, then wraps to 1, which is hidden. The
  // start itself is looked at last, as the next case shows.
  EXPECT_EQ(pool_pick({true, false, false}, 2, 37), 1);
  EXPECT_EQ(pool_pick({false, false, true}, 3, 37), 3);  // all the way round
  // None free: the 37th look takes what it looks at (start 1 of 5: looks 2, 3, 4, 5, 1, ...).
  EXPECT_EQ(pool_pick(std::vector<bool>(5, false), 1, 37), (1 + 37 - 1) % 5 + 1);
  // The score rises by 5 after each 8 landings: landing n gives 5 + 5 * ((n - 1) / 8) in whole
  // numbers, so 8 still gives 5, 9 gives 10 and 17 gives 15.
  struct Landing {
    int n;
    double want;
  } landings[] = {{1, 5}, {8, 5}, {9, 10}, {16, 10}, {17, 15}};
  for (const auto& l : landings) EXPECT_DOUBLE_EQ(landing_score(t, l.n), l.want) << l.n;
  // The curve runs on past 1 along the same polynomial.
  const std::array<Point, 3> c{Point{0, 0}, Point{10, 0}, Point{20, 10}};
  // At t = 1.5 the three weights are 0.25, -1.5 and 2.25, so x = -15 + 45 = 30 and y = 2.25 * 10 =
  // 22.5. A t clamped to 1 would stop at (20, 10).
  const Point p = curve_point(c, 1.5);
  EXPECT_NEAR(p.x, 30, 1e-9);
  EXPECT_NEAR(p.y, 22.5, 1e-9);
}

// Enters the game through the real scene and frame, then drives it either by frames and taps or by
// calling its methods directly. Tests that call methods directly have to set up the state a normal
// round would have left, such as the rocket's layer, current_planet and planets_count.
class PlanetHop : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    // The fixed seed makes the draws repeat from run to run. Tests that count kinds of planets
    // depend on it, so a new seed, or one more draw in the game, changes the fields they see.
    h->rt().random().seed(107);
  }
  // The order matters: the scene is left while the fixture still holds the game, then that
  // reference is dropped, and only then does the base tear down the engine. The name is checked
  // because a test may already have left the scene.
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_planet_hop") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // A failed ASSERT here returns from this helper only. The calling test goes on, with game still
  // empty.
  void play() {
    ui = enter("minigame_planet_hop");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigamePlanetHop>(s->game().object);
    ASSERT_TRUE(game);
  }
  // The rocket's place on screen.
  Point rocket() const {
    // The rocket's x and y are relative to its parent, which changes between a planet's turning
    // layer and the front layer. Content coordinates let places before and after a launch be
    // compared.
    Point p;
    game->player->local_to_content(0, 0, p.x, p.y);
    return p;
  }
  // Turns planet 1 until the rocket points at planet 2 (rotation 90 on screen).
  void aim_at_next() {
    auto p = game->planet(game->player->current_planet);
    auto* layer = p->layer("planet_player");
    // The angle on screen is the layer's rotation plus the rocket's own: at 300 the layer is set
    // to -210, which adds up to 90. The layer's spin has to be cancelled beforehand or it turns
    // the rocket away again.
    layer->rotation = 90 - game->player->rotation;
    game->player->parent();
  }
  // A planet made by hand, put where the game keeps its planets.
  PlanetPtr place(const PlanetPtr& p) {
    // A null planet passes straight through for the caller to check. Otherwise it is entered in
    // the display layer, the index map that planet() reads and the table of names. An index
    // already in use is overwritten, so the older planet should be destroyed first.
    if (!p) return p;
    game->layers["middle"]->insert(p);
    game->planets[p->index] = p;
    game->items[p->name] = p;
    return p;
  }
  // Lays level L with the rocket standing on the newest planet, lets the view move end, and
  // answers the planets it made.
  std::vector<PlanetPtr> lay(int level) {
    // The count before the level tells which planets are new: they take the indices from before +
    // 1 up to the new planets_count.
    const int before = game->planets_count;
    game->player->current_planet = before;
    game->planet(before)->layer("planet_player")->insert(game->player);
    // add_level() moves current_level on by one before it lays the field, so the value set here is
    // one below the level wanted.
    game->current_level = level - 1;
    game->add_level();
    std::vector<PlanetPtr> made;
    for (int i = before + 1; i <= game->planets_count; ++i) made.push_back(game->planet(i));
    // 700 ms outlasts the default view move of 650 ms, after which the planets are in their slots.
    // The returned pointers keep the planets alive even if a later level drops them from the map.
    h->advance(700);
    return made;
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
  // 300 degrees is the same direction as -60, to the left of straight up.
  EXPECT_DOUBLE_EQ(game->player->rotation, 300);
  EXPECT_EQ(game->planet(1)->spin_direction, 1);
  // Planet 1 has its own slow turn. The usual rule would give about 3970 ms, give or take the
  // jitter.
  EXPECT_DOUBLE_EQ(game->planet(1)->spin_speed, 7500);
  EXPECT_EQ(game->planet(1)->name, "planet_1");
  for (const char* n : {"background", "player", "planet_1", "planet_2", "bg_star_1", "bg_star_25", "bg_glow_1"})
    EXPECT_TRUE(game->items.count(n)) << n;
}

TEST_F(PlanetHop, AStraightLaunchAtTheNextPlanetLandsAndScoresAndTapsInFlightDoNothing) {
  play();
  // Running transitions and the layer's spin are stopped before aiming, so nothing turns the
  // rocket between the aim and the launch.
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
  // The limit of 120 frames turns a flight that never lands into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 120 && game->flight; ++i) h->frame();
  ASSERT_FALSE(game->flight);
  EXPECT_EQ(game->player->current_planet, 2);
  EXPECT_EQ(game->player->parent(), game->planet(2)->layer("planet_player"));
  EXPECT_DOUBLE_EQ(game->score, 5);
  EXPECT_TRUE(game->planet(3)) << "the next level";
  EXPECT_FALSE(game->player->can_jump) << "until the view has settled";
  h->advance(700);
  EXPECT_TRUE(game->player->can_jump);
}

TEST_F(PlanetHop, AStraightMissDiesSeventyFiveUnitsOutside) {
  play();
  auto p1 = game->planet(1);
  // The layer's rotation cancels the rocket's own, -300 + 300 = 0, so it leaves straight up and
  // meets no planet.
  p1->layer("planet_player")->rotation = -game->player->rotation;  // pointing straight up
  lib_object::cancel_owned(*p1->layers["planet_player"]);
  game->jump();
  double last_y = rocket().y;
  for (int i = 0; i < 200 && game->flight; ++i) {
    // Holds the place one frame before the flight ended. Together with the final place it brackets
    // the limit: with the view's top at 0, the earlier y is still at least -75 and the last one is
    // below it.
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
  game->layers["front"]->insert(game->player);
  // The rocket starts 30 units left of the planet's centre and 30 above its surface, so the pull
  // has both a sideways and a downward part.
  game->player->x = p2->x - 30;
  game->player->y = p2->y - p2->planet_width - 30;
  game->player->vel_x = 4;
  game->player->vel_y = 0;
  // No launch took place, so the per-frame flight update is switched on by hand.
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
  // Frees index 2 for the hole.
  game->destroy_planet(2);
  // Making the hole also prepares the rocket's arc: curve_points, needed_angle and fix_angle are
  // set on the player here, before any tap. With the hole above the middle fix_angle is -180; the
  // late-tap case has it below and gets 180.
  auto hole = game->new_dark_hole(2, cx, cy - 130, cx + 140, cy + 40, 0, 0);
  ASSERT_TRUE(hole);
  ASSERT_TRUE(game->player->curve_points);
  EXPECT_EQ(hole->planet_type, "dark_hole");
  EXPECT_DOUBLE_EQ(hole->planet_velocity, 0.5);
  EXPECT_GE(hole->stars_count, 3);
  EXPECT_LE(hole->stars_count, 5);
  EXPECT_DOUBLE_EQ(game->player->fix_angle, -180);
  // A copy is needed because jump() empties curve_points.
  const auto prepared = *game->player->curve_points;
  // At the needed angle the arc is the prepared one, from the rocket's place.
  game->player->rotation = 0;
  auto* layer = p2->layer("planet_player");
  lib_object::cancel_owned(*layer);
  p2->transitions.clear();
  layer->insert(game->player);
  layer->rotation = game->player->needed_angle;
  // A turn by 0 leaves the point as it is: straight above the planet's centre, at its width plus
  // the stand height of 15. A width of 56 gives (0, -71).
  const Point at = util::rotate_about({0, -(p2->planet_width + 15)}, {0, 0}, 0);
  game->player->x = at.x;
  game->player->y = at.y;
  game->jump();
  ASSERT_TRUE(game->player->jump_curve);
  const auto& curve = *game->player->jump_curve;
  // Tapped exactly at the needed angle, the arc is turned by nothing, so its control points match
  // the prepared ones.
  EXPECT_NEAR(curve[1].x, prepared[1].x, 1e-6);
  EXPECT_NEAR(curve[2].y, prepared[2].y, 1e-6);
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
  // With the rocket's own rotation at 0, the layer alone sets the angle, here 20 degrees past the
  // needed one.
  layer->rotation = game->player->needed_angle + 20;
  game->player->x = 0;
  game->player->y = -(p2->planet_width + 15);
  // Taken before jump(), which moves the rocket to another layer. This point is the centre the arc
  // is turned about.
  Point p0;
  game->player->local_to_content(0, 0, p0.x, p0.y);
  game->jump();
  ASSERT_TRUE(game->player->jump_curve);
  // The arc keeps its shape and swings by the 20 degrees of lateness, so a badly timed tap no
  // longer ends at the target.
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
  game->layers["middle"]->insert(hole);
  game->planets[2] = hole;
  game->items[hole->name] = hole;
  game->into_hole(*hole);
  // Leaves time for the fall into the hole and the death delay, after which the frame has paused
  // the game.
  h->advance(900);
  EXPECT_FALSE(game->player->is_visible);
  EXPECT_TRUE(game->paused);
  game->continue_callback();
  EXPECT_FALSE(game->paused);
  // The hole keeps its index but changes type and is hidden. With curve_points emptied as well,
  // the next jump() has no arc to follow and goes straight.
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
  EXPECT_DOUBLE_EQ(boom->continue_count_time, boom->spin_speed);
  game->player->current_planet = 3;
  boom->layer("planet_player")->insert(game->player);
  game->play_continue_clock(*boom, "play");
  EXPECT_TRUE(boom->groups["clock_group"]->is_visible);
  // The count lasts one turn of the planet, so 100 ms more puts the check just after the
  // explosion.
  h->advance(boom->continue_count_time + 100);
  EXPECT_FALSE(boom->layer("planet_back")->is_visible) << "exploded";
  h->advance(1200);
  EXPECT_TRUE(game->paused);
  game->continue_callback();
  EXPECT_TRUE(boom->was_reset);
  EXPECT_TRUE(boom->layer("planet_back")->is_visible);
  EXPECT_TRUE(game->player->can_jump);
  // Waits out a second full count. A clock started again would have exploded the planet and taken
  // can_jump away.
  h->advance(boom->continue_count_time + 500);
  EXPECT_TRUE(game->player->can_jump) << "no clock starts again";
}

TEST_F(PlanetHop, APauseInFlightResumesTheFlightAndOneStandingDoesNotStartIt) {
  play();
  // The callback is a toggle: the first call pauses and the second resumes. Resuming must start
  // the flight listener only if the rocket was flying.
  game->pause_callback();
  game->pause_callback();
  EXPECT_FALSE(game->flight);
  EXPECT_EQ(game->player->parent(), game->planet(1)->layer("planet_player"));
  game->jump();
  h->frame();
  const Point before = rocket();
  game->pause_callback();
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
    game->player->current_planet = before;
    // Called without a landing, so current_planet is set first: the view move brings that planet
    // to the left slot.
    game->add_level();
    EXPECT_EQ(game->planets_count, before + 1) << level;
    EXPECT_EQ(game->planet(before + 1)->planet_type, "normal_planet") << level;
    h->advance(700);
    EXPECT_TRUE(game->player->can_jump);
    EXPECT_NEAR(game->planet(before)->x, 90, 1e-6) << "the rocket's planet in the left slot";
  }
  EXPECT_LE(game->planets.size(), 3u) << "the older planets slid out";
}

TEST_F(PlanetHop, TheLevelDrawsInPlayPutExplodingPlanetsAndTheHolesTargetByTheirTables) {
  play();
  // Levels 2 to 5 never bring an exploding planet.
  for (int i = 0; i < 30; ++i)
    for (const auto& p : lay(2 + i % 4)) EXPECT_NE(p->planet_type, "exploding_planet") << "level " << 2 + i % 4;
  // From level 25 on, a single or fork level explodes on r2 >= 6, a fork in one planet only,
  // and a black-hole level never; the hole's target pulls with 0.85 and only ever has a ring.
  int singles = 0, single_booms = 0, forks = 0, near_booms = 0, far_booms = 0, holes = 0, ringed_targets = 0;
  // The bounds checked after the loop are loose on purpose of chance. Level 30 explodes on draws 6
  // to 10, so about half the singles should, and anything between a quarter and three quarters
  // passes.
  for (int i = 0; i < 120; ++i) {
    const auto made = lay(30);
    ASSERT_FALSE(made.empty());
    for (const auto& p : made) ASSERT_TRUE(p);
    if (made.size() == 1) {
      ++singles;
      single_booms += made[0]->planet_type == "exploding_planet";
      continue;
    }
    ASSERT_EQ(made.size(), 2u);
    // The hole is made before its target, so it has the lower index and comes first; a fork lists
    // its near planet first.
    if (made[0]->planet_type == "dark_hole") {
      ++holes;
      const auto& target = made[1];
      EXPECT_EQ(target->planet_type, "normal_planet");
      EXPECT_DOUBLE_EQ(target->planet_velocity, 0.85);
      if (target->stars_count > 0) {
        ++ringed_targets;
        EXPECT_GE(target->stars_count, 5) << "a ring, never a line";
        for (const auto& star : target->stars_imgs) EXPECT_TRUE(star->props.contains("current_angle"));
      }
      continue;
    }
    ++forks;
    const bool near = made[0]->planet_type == "exploding_planet", far = made[1]->planet_type == "exploding_planet";
    EXPECT_FALSE(near && far) << "a fork explodes in one planet at most";
    near_booms += near;
    far_booms += far;
    for (const auto& p : made) {
      if (p->planet_type == "normal_planet") {
        EXPECT_DOUBLE_EQ(p->planet_velocity, 1);
      }
    }
  }
  EXPECT_GT(holes, 30);
  EXPECT_GT(ringed_targets, 5);
  EXPECT_GT(singles, 20);
  EXPECT_GT(single_booms, singles / 4);
  EXPECT_LT(single_booms, singles * 3 / 4);
  EXPECT_GT(forks, 3);
  EXPECT_GT(near_booms + far_booms, 0);
}

TEST_F(PlanetHop, ALandingOnAForkTurnsThePairOrPassesTheNearPlanetBy) {
  struct Case {
    const char* what;
    bool far;
  };
  for (const Case c : {Case{"near", false}, Case{"far", true}}) {
    SCOPED_TRACE(c.what);
    play();
    // A fork after planet 2: near planet 3 above the middle, far planet 4 below it.
    lay(2);  // planet 3 is made; move it out of the way as the fork's near planet
    game->destroy_planet(3);
    // planets_count is kept by hand because the fork is built directly. The next level numbers its
    // planets from it, so a landing on far planet 4 makes planet 5.
    game->planets_count = 2;
    auto near = place(game->new_planet(3, 270, 90, 1, false));
    auto far = place(game->new_planet(4, 370, 250, 1, false));
    game->planets_count = 4;
    h->advance(400);  // faded in
    Planet& target = c.far ? *far : *near;
    game->layers["front"]->insert(game->player);
    game->player->x = target.x;
    // Ten units above the surface, where a flight would touch down.
    game->player->y = target.y - target.planet_width - 10;
    game->player->can_jump = false;  // as the launch left it
    const double score = game->score;
    game->land(target);
    EXPECT_EQ(game->player->current_planet, target.index);
    EXPECT_DOUBLE_EQ(game->score, score + 5);
    EXPECT_FALSE(game->player->can_jump);
    h->advance(700);
    EXPECT_TRUE(game->player->can_jump);
    EXPECT_FALSE(game->planet(2)) << "the planet before the fork slid out";
    if (c.far) {
      EXPECT_FALSE(game->planet(3)) << "the near planet slides out with the older ones";
      EXPECT_NEAR(far->x, 90, 1e-6);
      EXPECT_NEAR(far->y, 160, 1e-6);
      EXPECT_TRUE(game->planet(5)) << "a new level";
    } else {
      // The pair turns by -30 about its midpoint (near above far) and moves 100 left; no planet is made.
      const Point mid{320, 170};
      const Point a = util::rotate_about({270, 90}, mid, -30), b = util::rotate_about({370, 250}, mid, -30);
      EXPECT_NEAR(near->x, a.x - 100, 1e-6);
      EXPECT_NEAR(near->y, a.y, 1e-6);
      EXPECT_NEAR(far->x, b.x - 100, 1e-6);
      EXPECT_NEAR(far->y, b.y, 1e-6);
      EXPECT_EQ(game->planets_count, 4);
      EXPECT_TRUE(game->planet(4));
    }
    // Leaves the scene so that the next case enters a fresh game with its own score and landing
    // count.
    scenes->goto_scene("home_kitchen");
    h->advance(300);
  }
}

TEST_F(PlanetHop, AFullPoolHandsOutAnElementInUseAndItsOldPlanetLetsGoOfIt) {
  play();
  // Planets 1 and 2 and three more hold all five of each part (and five of the six patterns).
  for (int i = 3; i <= 5; ++i) place(game->new_planet(i, 100 + 40 * i, 160, 0, false));
  ASSERT_EQ(game->planet_parts["planets"].size(), 5u);
  for (const auto& n : game->planet_parts["planets"]) EXPECT_TRUE(n->is_visible);
  // With the pools full, this planet has to take parts that others are showing. The earlier owner
  // must drop them from its list, or a part would have two owners.
  auto last = place(game->new_planet(6, 420, 200, 0, false));
  std::map<engine::display::Node*, int> owners;
  for (const auto& [i, p] : game->planets)
    for (const auto& [key, n] : p->parts) ++owners[n.get()];
  for (const auto& [n, count] : owners) EXPECT_EQ(count, 1) << "a part belongs to one planet";
  std::vector<engine::display::NodePtr> taken;
  for (const auto& [key, n] : last->parts) taken.push_back(n);
  EXPECT_EQ(taken.size(), 6u) << "glow, body, pattern and three overlays, even from full pools";
  // The planets it was taken from go; what planet 6 holds stays shown on it.
  for (int i = 1; i <= 5; ++i) game->destroy_planet(i);
  for (const auto& n : taken) {
    EXPECT_TRUE(n->is_visible) << n->name;
    bool on_last = false;
    // Parts stand in nested layers of the planet, so the search climbs through the parents instead
    // of checking the direct one.
    for (auto* up = n->parent(); up; up = up->parent()) on_last = on_last || up == last.get();
    EXPECT_TRUE(on_last) << n->name;
  }
  EXPECT_EQ(game->planet_parts["planets"].size(), 5u) << "nothing is made during play";
}

TEST_F(PlanetHop, ARingsStarsCircleAgainstTheSpinByFourThousandOverTheTurnATick) {
  play();
  PlanetPtr p;
  // Whether a planet gets stars is drawn, so planets are made until one has them; those without
  // are destroyed, which returns their parts to the pools.
  for (int i = 3; i < 30 && !p; ++i) {
    auto made = place(game->new_planet(i, 300, 160, 1, false));
    if (made->stars_count > 0) p = made;
    else game->destroy_planet(i);
  }
  ASSERT_TRUE(p);
  ASSERT_GE(p->stars_count, 5);
  const double radius = 72 * p->planet_scale;
  auto angle = [](const engine::display::NodePtr& s) { return s->props.value("current_angle", 0.0); };
  struct Case {
    int direction;
    double turn, step;
  };
  // The step is -direction * 4000 / turn in degrees: a 2000 ms turn with direction 1 gives -2.
  for (const Case c : {Case{1, 4000, -1}, Case{-1, 4000, 1}, Case{1, 2000, -2}}) {
    p->spin_direction = c.direction;
    p->spin_speed = c.turn;
    const double before = angle(p->stars_imgs[0]);
    // A frame need not bring a tick of the ring, so up to four frames pass until the angle first
    // changes. That way exactly one step is measured.
    for (int f = 0; f < 4 && angle(p->stars_imgs[0]) == before; ++f) h->frame();
    EXPECT_NEAR(angle(p->stars_imgs[0]) - before, c.step, 1e-9) << c.direction << " " << c.turn;
    for (const auto& s : p->stars_imgs) {
      // Angle 0 is the top of the ring, and a star's place follows from its angle alone.
      const Point want = util::rotate_about({0, -radius}, {0, 0}, angle(s));
      EXPECT_NEAR(s->x, want.x, 1e-9);
      EXPECT_NEAR(s->y, want.y, 1e-9);
      EXPECT_DOUBLE_EQ(s->rotation, angle(s));
    }
  }
  // A star picked up stays where it was taken.
  auto used = p->stars_imgs[1];
  used->props["is_used"] = true;
  const double at = angle(used), other = angle(p->stars_imgs[0]);
  h->advance(100);
  EXPECT_DOUBLE_EQ(angle(used), at);
  EXPECT_NE(angle(p->stars_imgs[0]), other);
}

TEST_F(PlanetHop, APatternOfTheBodysColourKeepsItsOwnColoursAndGivingBackClearsTheTints) {
  play();
  const Tables& t = tables();
  auto row = [&](int r) {
    // Colour numbers count from 1, the table's rows from 0.
    const auto& c = t.colours[static_cast<std::size_t>(r - 1)];
    const auto k = utils::rgb2kel(Json::array({c[0], c[1], c[2]}));
    return engine::display::Color{static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2]), 1.0f};
  };
  int same = 0, other = 0;
  for (int i = 3; i < 80; ++i) {
    auto p = place(game->new_planet(i, 300, 160, 0, false));
    const int c1 = p->props["colours"][0], c2 = p->props["colours"][1];
    engine::display::NodePtr body, pattern;
    for (const auto& [key, n] : p->parts) {
      if (key == "planets") body = n;
      if (key == "patterns") pattern = n;
    }
    ASSERT_TRUE(body && pattern);
    EXPECT_EQ(body->tint, row(c1));
    // When both draws give the same colour the pattern gets the default tint, not the body's.
    EXPECT_EQ(pattern->tint, c1 == c2 ? engine::display::Color{} : row(c2)) << c1 << " " << c2;
    (c1 == c2 ? same : other) += 1;
    // The pools still hold the body and pattern after the planet is gone, so their tints must be
    // cleared or the next planet to take them would inherit the colours.
    game->destroy_planet(i);
    EXPECT_EQ(body->tint, engine::display::Color{});
    EXPECT_EQ(pattern->tint, engine::display::Color{});
  }
  // Both branches must have come up among the 77 planets, otherwise the tint check above would
  // have tested only one of them.
  EXPECT_GT(same, 0);
  EXPECT_GT(other, 0);
}

}  // namespace
}  // namespace game::minigame_planet_hop
