// The nightmare: its table and the van's skeleton, the pool choice and the star values, the
// waves and where the star may go, the swipes, the catch and the win with their result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/skeleton/skeleton_data.hpp"
#include "game/minigames/nightmare/nightmare.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_nightmare {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace fs = std::filesystem;

// With false as its last argument the parser throws nothing: a missing or malformed file comes
// back as a discarded value, so a bad table shows up in the test's own checks rather than as an
// exception.
Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_nightmare.json");
  return Json::parse(f, nullptr, false);
}

// The spot checks cover one value from several sections of the table. The faults are then made in
// copies of the good document, so the loader is shown both accepting the shipped data and
// reporting what is wrong with it.
TEST(NightmareTables, TheShippedTableLoadsAndAFaultNamesItsFile) {
  const Json doc = shipped();
  const Tables t = read_tables(doc);
  ASSERT_TRUE(t.error.empty()) << t.error;
  EXPECT_DOUBLE_EQ(t.lanes[0].scale, 0.7);
  EXPECT_DOUBLE_EQ(t.lanes[2].shadow_y, 31);
  ASSERT_EQ(t.run_sequences.size(), 6u);
  EXPECT_EQ(t.run_sequences[4][0], 6);
  ASSERT_EQ(t.obstacles.size(), 3u);
  EXPECT_EQ(t.obstacles[1].sound, "nightmare_rock");
  ASSERT_EQ(t.skyscraper_widths.size(), 7u);
  for (const char* key : {"lanes", "obstacles", "run_sequences", "wave_points"}) {
    // Each turn starts from a new copy, so exactly one key is missing and an error can only come
    // from that key.
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_nightmare.json"), std::string::npos) << key;
  }
  Json bad = doc;
  // A present but wrong value must be refused too. The shipped table loads with a 6 in its fifth
  // sequence, while the 7 put in here has to give an error.
  bad["run_sequences"][0] = Json::array({1, 2, 7, 1});
  EXPECT_FALSE(read_tables(bad).error.empty());
}

TEST(NightmareVan, TheSkeletonLoopsItsAnimationAndEveryPartIsDrawn) {
  const fs::path root(TOLVY_SOURCE_DIR);
  std::ifstream f(root / "assets/images/minigames/minigame_nightmare/spine_van/van_skeleton.json");
  const Json doc = Json::parse(f, nullptr, false);
  // rfind with position 0 can only match at the very start, so this asks whether the version
  // begins with 2.1.
  EXPECT_EQ(doc["skeleton"].value("spine", "").rfind("2.1", 0), 0u);
  auto data = engine::skeleton::SkeletonData::read(doc, 0.25);
  ASSERT_TRUE(data);
  auto clip = data->find_animation("animation");
  ASSERT_TRUE(clip);
  EXPECT_GT(clip->duration, 0);
  EXPECT_EQ(doc["skins"].size(), 1u) << "the van has its default skin only";
  ASSERT_TRUE(data->default_skin());
  // Going through the default skin is enough to reach every attachment because the check above
  // allows no other skin. Each entry's name must also be the name of an SVG file.
  for (const auto& e : data->default_skin()->entries())
    EXPECT_TRUE(fs::exists(root / "assets/art/images/minigames/minigame_nightmare/spine_van" / (e.name + ".svg"))) << e.name;
}

// With no slot hidden the answer depends on start, steps and pool size together: from slot 1 over
// 4 slots, the 24th slot looked at is (1 + 23) % 4 = 0.
TEST(NightmarePools, ThePoolChoiceTakesTheFirstHiddenSlotOrTheLastLookedAt) {
  struct Case {
    std::vector<bool> hidden;
    int start, steps, want;
  } cases[] = {
      {{true, true, true}, 1, 24, 1},
      {{false, false, true}, 0, 24, 2},
      {{true, false, false}, 1, 24, 0},  // wraps from the last slot to the first
      {{false, false, false}, 0, 24, 2},  // none hidden: the 24th slot looked at (0..23 over 3 slots)
      {{false, false, false, false}, 1, 24, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_slot(c.hidden, c.start, c.steps), c.want) << c.start;
}

// The step comes at stars 3 and 6 themselves, not after them: 5, 5, then 10 for stars 3 to 5, then
// 15.
TEST(NightmareStars, StarsOneToSixAreWorthTheirSteps) {
  const Tables t = read_tables(shipped());
  const double want[] = {5, 5, 10, 10, 10, 15};
  for (int n = 1; n <= 6; ++n) EXPECT_DOUBLE_EQ(star_worth(t, n), want[n - 1]) << n;
}

class Nightmare : public FrameTest {
 protected:
  // The base set-up runs first because the scenes and the harness are used right after it. A plain
  // scene takes the bedroom's name, and the fixed seed makes the random waves the same on every
  // run.
  void SetUp() override {
    FrameTest::SetUp();
    scenes->register_scene("home_bedroom", [] { return std::make_shared<minigame_lib_ui::testing::Plain>(); });
    register_scene(*scenes);
    h->rt().random().seed(47);
  }
  // The game scene is left while the harness can still run the change, and the fixture drops its
  // own reference before the base tears down. The null check covers a set-up that failed early.
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_nightmare") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // Enters the scene and fetches the live game object, so tests can set its state directly. An
  // ASSERT that fails here returns from this helper only; the calling test carries on.
  void play() {
    ui = enter("minigame_nightmare");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameNightmare>(s->game().object);
    ASSERT_TRUE(game);
  }
  // The start and current x are equal, so the touches made here move only vertically.
  engine::TouchEvent touch(engine::TouchPhase phase, double y0, double y) {
    engine::TouchEvent e;
    e.phase = phase;
    e.x = e.x_start = 240;
    e.y_start = y0;
    e.y = y;
    return e;
  }
  std::shared_ptr<MinigameNightmare> game;
};

// The sound definitions are loaded before the scene is entered, since entering is what has to read
// the sounds in.
TEST_F(Nightmare, EverySoundIsReadAsTheSceneComesIn) {
  ASSERT_TRUE(sounds::load());
  play();
  const auto names = MinigameNightmare::sound_names();
  EXPECT_GT(names.size(), 4u);  // the obstacles' too
  for (const auto& s : names) {
    EXPECT_TRUE(sounds::find_def(s)) << s;
    EXPECT_TRUE(sounds::is_loaded(s)) << s;
  }
}

TEST_F(Nightmare, TheFirstWaveAtThreeAndAHalfSecondsIsSingle) {
  play();
  // The two advances bracket the moment: no wave at 3400 ms, one at 3600 ms. That wave adds 5
  // points and raises the speed from 4 to 4.04.
  h->advance(3400);
  EXPECT_EQ(game->waves, 0);
  h->advance(200);
  ASSERT_EQ(game->waves, 1);
  EXPECT_EQ(game->wave_lanes.size(), 1u);
  EXPECT_DOUBLE_EQ(game->score, 5);
  EXPECT_NEAR(game->run_speed, 4.04, 1e-9);
}

TEST_F(Nightmare, NoTwoDoubleWavesFollowAndTheStarIsNeverInABlockedLane) {
  play();
  // Without the timer, waves start only through the direct calls below, so each turn of the loop
  // sees exactly one.
  game->cancel_timer("spawn_delay");
  bool was_double = false;
  int doubles = 0;
  for (int i = 0; i < 200; ++i) {
    game->star->is_visible = false;  // the last star has gone
    game->spawn_obstacles();
    const bool is_double = game->wave_lanes.size() == 2;
    EXPECT_FALSE(was_double && is_double) << "wave " << i;
    doubles += is_double;
    was_double = is_double;
    for (int lane : game->wave_lanes) EXPECT_NE(lane, game->star_lane) << "wave " << i;
    for (auto& p : game->obstacles) p.image->is_visible = false;  // free the pool again
  }
  // Guards the loop against passing emptily: if no double wave ever came, the check for two in a
  // row would prove nothing. With none following another, 200 waves can hold at most 100.
  EXPECT_GT(doubles, 20);
  // Once the day has nearly come no wave starts.
  const int waves = game->waves;
  game->progress = 0.981;
  game->spawn_obstacles();
  EXPECT_EQ(game->waves, waves);
}

// The cases pin the limit from both sides, 15 units staying and 16 moving, and the outer lanes,
// where a swipe outwards changes nothing. A negative distance is upwards, towards lane 1.
TEST_F(Nightmare, ASwipeOfMoreThanFifteenUnitsChangesOneLane) {
  play();
  struct Case {
    int from;
    double dy;
    int want;
  } cases[] = {{2, -15, 2}, {2, -16, 1}, {2, 16, 3}, {1, -40, 1}, {3, 40, 3}, {2, 3, 2}};
  for (const auto& c : cases) {
    game->change_lane(c.from);
    game->swipe(touch(engine::TouchPhase::began, 200, 200));
    game->swipe(touch(engine::TouchPhase::moved, 200, 200 + c.dy));
    // A touch that changed a lane does not change a second one, however far it goes on.
    if (c.want != c.from) game->swipe(touch(engine::TouchPhase::moved, 200, 200 + 4 * c.dy));
    // Each case ends its touch, so the next one begins with none in progress.
    game->swipe(touch(engine::TouchPhase::ended, 200, 200 + 4 * c.dy));
    EXPECT_EQ(game->tolvy_lane, c.want) << c.from << " by " << c.dy;
    // A lane change also moves the pet into that lane's group and gives it that lane's scale, so
    // the number, the parent and the size must agree.
    EXPECT_EQ(game->tolvy->parent(), game->groups["lane_" + std::to_string(c.want)].get());
    EXPECT_DOUBLE_EQ(game->tolvy->x_scale, game->lane_row(c.want).scale);
  }
  // No lane change once the run is over.
  game->run_over = true;
  game->change_lane(2);
  game->swipe(touch(engine::TouchPhase::began, 200, 200));
  // This goes 50 units up, well past the limit, and would reach lane 1 if the run were still on.
  game->swipe(touch(engine::TouchPhase::moved, 200, 150));
  EXPECT_EQ(game->tolvy_lane, 2);
}

// Here the drag goes in through the harness instead of calling swipe directly, which also checks
// that the touch reaches the handler with up still meaning a smaller y.
TEST_F(Nightmare, AFingerSwipingUpTheScreenMovesThePetUp) {
  play();
  h->drag(240, 200, 240, 150, 150);
  h->advance(100);
  EXPECT_EQ(game->tolvy_lane, 1);
}

TEST_F(Nightmare, APauseDuringTheCatchWaitDelaysTheResult) {
  play();
  // The catch is started by hand with no collision, so the flag that ends the run is set here
  // first.
  game->run_over = true;
  game->death_animation(2);
  ASSERT_TRUE(game->net);
  EXPECT_EQ(game->net->name, "net");
  h->advance(1000);
  auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
  s->onBackButtonPressed();
  ASSERT_TRUE(game->paused);
  // Five seconds is far longer than the catch wait, so a wait that ran on during the pause would
  // have replaced the pause state with the result.
  h->advance(5000);
  EXPECT_EQ(ui->current_state, "pause");
  s->onBackButtonPressed();
  h->advance(1);
  ASSERT_FALSE(game->paused);
  // Unpaused time is now 1000 + 1 + 900 = 1901 ms and the result is not due yet; the next 300 ms
  // bring it to 2201, by which time it must have opened.
  h->advance(900);
  EXPECT_EQ(ui->current_state, "game");
  h->advance(300);
  EXPECT_NE(ui->current_state, "game");
  EXPECT_TRUE(game->paused) << "the game stands still behind the result";
  EXPECT_TRUE(ui->pause_disabled());
  // The pet lies in the net.
  EXPECT_EQ(game->tolvy->parent(), game->net.get());
}

TEST_F(Nightmare, TheWinPaysThroughTheFrameWithoutPausing) {
  play();
  // Just short of the winning value 1, so the next frame's step carries progress over it and the
  // win comes through the frame code itself.
  game->progress = 1 - 1e-9;
  h->frame();
  ASSERT_TRUE(game->run_over);
  EXPECT_FALSE(game->world_moving);
  // The result must open between 1400 and 1600 ms after the win. Unlike the catch, it leaves the
  // game unpaused.
  h->advance(1400);
  EXPECT_EQ(ui->current_state, "game");
  h->advance(200);
  EXPECT_NE(ui->current_state, "game");
  EXPECT_FALSE(game->paused);
  EXPECT_DOUBLE_EQ(game->tolvy->rotation, -7);
}

// The dream is opened from the kitchen on purpose: the stored return scene must still be the
// bedroom, which shows that it doesn't follow the scene the player came from.
TEST_F(Nightmare, TheDreamOpensItThroughTheHudsRouterAndHomeLeadsToTheBedroom) {
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  auto hud = home_lib_interface::new_interface();
  ASSERT_TRUE(hud);
  h->advance(300);
  hud->_button_handler(Json{{"name", "button_games"}, {"game_name", "minigame_nightmare"}});
  h->advance(600);
  ASSERT_EQ(scenes->current_name(), "minigame_nightmare");
  EXPECT_FALSE(hud->is_visible);
  EXPECT_EQ(lib_stats::state().scratch.value("minigame_return_scene", ""), "home_bedroom");
}

// These names are looked up as strings, so renaming a piece or numbering a pool differently fails
// here.
TEST_F(Nightmare, TheTreeCarriesTheNamedPieces) {
  play();
  for (const char* n : {"back", "game", "front", "lane_1", "bushes_3", "skyscrapers", "tolvy", "van", "star", "touch_rect",
                        "road_base_gr", "sky_night_gr", "stars", "sky_day_gr", "moon", "sun", "parallax", "sky_day_shine",
                        "road_base_top_gr", "road_edge1", "road_edge3", "obstacle1", "bush2", "skyscraper7"})
    EXPECT_TRUE(game->find(n)) << n;
  EXPECT_EQ(game->name, "minigame_nightmare");
}

}  // namespace
}  // namespace game::minigame_nightmare
