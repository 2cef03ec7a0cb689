// Circle pong: the level and pattern tables, speed regulation, scoring bounces, the level
// step, losses, the continue and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/display/sprite.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/minigames/circle_pong/circle_pong.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_circle_pong {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace ph = engine::physics;

Json read(const std::string& rel) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/" + rel);
  // With exceptions switched off, a missing or malformed file parses to a discarded value instead
  // of throwing. read_tables then receives it like any other document, and the ok() check in the
  // tests prints whatever error comes back.
  return Json::parse(f, nullptr, false);
}

Tables shipped() {
  return read_tables(read("data/minigames/minigame_circle_pong.json"), read("data/minigames/minigame_circle_pong_segments.json"));
}

TEST(CirclePongTables, TheShippedTablesLoadWithTheirOddities) {
  const Tables t = shipped();
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_EQ(t.levels.size(), 48u);
  ASSERT_EQ(t.patterns.size(), 13u);
  EXPECT_EQ(t.levels[21].score, 240);       // row 22 completes at 240, not 220
  EXPECT_EQ(t.levels[6].rotate_speed, 6);   // below row 6's 7
  EXPECT_EQ(t.levels[5].logic, 7);          // rows 6 and 7 take patterns 7, 6
  EXPECT_EQ(t.levels[6].logic, 6);
  EXPECT_EQ(t.levels[11].sequence, 3);
  EXPECT_EQ(t.levels[12].sequence, 6);      // absent: 6
  // Row i + 1 runs at 0.8 * (250 + 5 * i): row 1 gives 200, row 2 gives 204 and row 48 gives 388.
  // The level step test further down counts on these figures.
  for (std::size_t i = 0; i < t.levels.size(); ++i)
    EXPECT_DOUBLE_EQ(t.levels[i].speed, 0.8 * (250 + 5 * static_cast<double>(i))) << "row " << i + 1;
  const auto fixtures = t.shapes->get("segment");
  ASSERT_EQ(fixtures.size(), 4u);
  for (const auto& f : fixtures) {
    EXPECT_EQ(f.density, 2000);
    EXPECT_EQ(f.friction, 0);
    EXPECT_EQ(f.bounce, 1);
    EXPECT_EQ(f.filter.mask_bits, 65535);
  }
}

TEST(CirclePongTables, AFaultyTableNamesItsFile) {
  const Json shapes = read("data/minigames/minigame_circle_pong_segments.json");
  Json doc = read("data/minigames/minigame_circle_pong.json");
  struct Case {
    const char* what;
    std::function<void(Json&, Json&)> spoil;
    const char* file;
  };
  // Each case breaks one document and names the file that has to turn up in the error. Neither
  // expected name is contained in the other document's file name, so a fault blamed on the wrong
  // file fails the test.
  for (const Case& c : {Case{"short pattern", [](Json& d, Json&) { d["patterns"][2].erase(0); }, "minigame_circle_pong.json"},
                        Case{"pattern 14", [](Json& d, Json&) { d["levels"][0]["logic"] = 14; }, "minigame_circle_pong.json"},
                        Case{"no speed", [](Json& d, Json&) { d["levels"][4].erase("speed"); }, "minigame_circle_pong.json"},
                        Case{"no segment", [](Json&, Json& s) { s = Json{{"bodies", Json::object()}}; }, "segments.json"}}) {
    // Every case spoils fresh copies, so the damage of one case cannot carry over and raise the
    // error that the next one is waiting for.
    Json d = doc, s = shapes;
    c.spoil(d, s);
    const Tables t = read_tables(d, s);
    EXPECT_FALSE(t.ok()) << c.what;
    EXPECT_NE(t.error.find(c.file), std::string::npos) << c.what << ": " << t.error;
  }
}

TEST(CirclePongTables, PatternsShiftOnlyWhileTheFlagIsSet) {
  const Tables t = shipped();
  ASSERT_TRUE(t.ok());
  bool shifted = false;
  // Lists the gaps as segment numbers counted from 1. A zero in the pattern is a gap, so zeros at
  // indices 0 and 1 come out as {1, 2}.
  auto gaps = [](const Pattern& p) {
    std::vector<int> g;
    for (int i = 0; i < kSegments; ++i)
      if (!p[static_cast<std::size_t>(i)]) g.push_back(i + 1);
    return g;
  };
  EXPECT_EQ(gaps(ring_pattern(t, 1, shifted)), (std::vector<int>{1, 2}));
  EXPECT_FALSE(shifted);
  // Level 11 reverses: the gaps of pattern 1 jump half a turn, then back, bounce by bounce.
  EXPECT_EQ(gaps(ring_pattern(t, 11, shifted)), (std::vector<int>{7, 8}));
  EXPECT_TRUE(shifted);
  EXPECT_EQ(gaps(ring_pattern(t, 11, shifted)), (std::vector<int>{1, 2}));
  // This third call at level 11 turns the flag from false back to true. Level 12 flips it once
  // more before using it and so starts from the plain pattern, which the next check relies on.
  ring_pattern(t, 11, shifted);
  ASSERT_TRUE(shifted);
  // Level 12 reverses too: first plain, then shifted by its 3 (a gap at p moves to p - 3).
  EXPECT_EQ(gaps(ring_pattern(t, 12, shifted)), (std::vector<int>{1, 6, 7, 12}));
  // With a shift of 3 the gaps 1, 6, 7 and 12 go to -2, 3, 4 and 9, and -2 wraps round the twelve
  // segments to 10.
  EXPECT_EQ(gaps(ring_pattern(t, 12, shifted)), (std::vector<int>{3, 4, 9, 10}));
  // A level that does not reverse keeps the flag's last value: level 23 shows pattern 1 shifted.
  EXPECT_EQ(gaps(ring_pattern(t, 23, shifted)), (std::vector<int>{7, 8}));
  EXPECT_TRUE(shifted);
}

// A speed under 1 unit a second counts as standing still: (0.4, 0.3) has length 0.5 and takes the
// full 200 along heading 90, which is to the right. That result is not scaled a second time,
// although 200 lies under 250.
TEST(CirclePongTables, SpeedRegulation) {
  struct Case {
    ph::Vec2 v;
    double target;
    std::optional<double> heading;
    ph::Vec2 want;
  };
  for (const Case& c : {
           // The ratio 200 / 300 brings 300 down to 200. As this is under 250, the same ratio is
           // applied again and leaves about 133.3.
           Case{{0, 300}, 200, std::nullopt, {0, 300 * (200 / 300.0) * (200 / 300.0)}},  // below 250 after: once more
           Case{{0, 300}, 320, std::nullopt, {0, 315}},                      // below the target: 5 % faster
           Case{{400, 0}, 320, std::nullopt, {320, 0}},                      // above: brought to the target
           Case{{0, 0}, 320, std::nullopt, {0, 320}},                        // at rest, no heading: straight down
           Case{{0.4, 0.3}, 200, 90.0, {200, 0}},                            // below 1 unit a second: along its heading
       }) {
    const auto v = regulated_velocity(c.v, c.target, c.heading);
    EXPECT_NEAR(v.x, c.want.x, 1e-6) << c.v.x << "," << c.v.y << " to " << c.target;
    EXPECT_NEAR(v.y, c.want.y, 1e-6) << c.v.x << "," << c.v.y << " to " << c.target;
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
}

class CirclePongSheets : public game::testing::ToolkitTest {};

TEST_F(CirclePongSheets, EveryFurColourHasATopViewIdleOnTheSheet) {
  auto sheet = engine::display::ImageSheet::make("top.png", sprite_sheets_def::getTopViewData());
  const Json sets = sprite_sheets_def::getCrossyPlayerSequences();
  ASSERT_EQ(sets.size(), 11u);
  for (const auto& set : sets) {
    engine::display::Sprite dog(sheet, set);
    ASSERT_TRUE(dog.set_sequence("idle"));
    // Frame numbers are taken as counting from 1 here, so the last valid number equals frame_count
    // and the bound is inclusive.
    for (const auto& seq : dog.sequences)
      for (int f : seq.frames) EXPECT_LE(f, sheet->frame_count()) << seq.name;
  }
}

// Runs the game inside its real scene, entered through the scene manager, and keeps a typed
// pointer to it. Tests can thus read the state and call the callbacks directly as well as play
// through touches and frames.
class CirclePong : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    ui = enter("minigame_circle_pong");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameCirclePong>(s->game().object);
    ASSERT_TRUE(game);
  }
  // Going to another scene and giving the change 300 ms lets the game leave by its normal way. The
  // fixture's own pointer is dropped before the base teardown, since it would otherwise keep the
  // game object alive beyond it.
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_circle_pong") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // A contact of the sheep with a named object of the game, as the physics world reports it.
  void contact(const std::string& with, ph::Phase phase = ph::Phase::began) {
    ph::CollisionEvent e;
    e.phase = phase;
    e.self = game->sheep_body;
    e.self_node = game->sheep;
    // The name has to be a key of items: an unknown one yields an empty node here, not a failure,
    // and the contact would then have nothing on its other side.
    e.other_node = game->items[with];
    game->on_sheep_contact(e);
  }
  void touch_side(const std::string& side, engine::TouchPhase phase) {
    // Aims at the middle of the half and then runs one frame, so a began and ended pair costs two
    // frames of play.
    const auto b = game->items["touch_" + side]->content_bounds();
    h->touch(0, phase, (b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    h->frame();
  }
  std::shared_ptr<MinigameCirclePong> game;
};

TEST_F(CirclePong, TheRingOpensAfterTheFirstBounceAndOverlappingSegmentsScoreOnce) {
  for (const auto& s : game->segments) EXPECT_TRUE(s->is_visible);
  touch_side("right", engine::TouchPhase::began);
  touch_side("right", engine::TouchPhase::ended);
  ASSERT_TRUE(game->launched);
  // Straight left from the centre: where segments 1 and 2 overlap (177 to 183 degrees).
  game->sheep_body->set_linear_velocity(-250, 0);
  // Stops at the first point. Sixty frames are the limit, so a sheep that meets nothing fails the
  // next assertion instead of looping for ever.
  for (int i = 0; i < 60 && game->score == 0; ++i) h->frame();
  ASSERT_EQ(game->score, 1);
  h->frames(3);
  EXPECT_EQ(game->score, 1) << "two segments in one bounce count once";
  // At level 1 the ring takes pattern 1, whose gaps are segments 1 and 2, held at indices 0 and 1.
  EXPECT_FALSE(game->segments[0]->is_visible);
  EXPECT_FALSE(game->segments[1]->is_visible);
  // The body has to go with the picture, or the sheep would bounce off a gap that looks open.
  EXPECT_FALSE(game->segment_bodies[0]->is_active());
  EXPECT_TRUE(game->segments[2]->is_visible);
  EXPECT_EQ(ui->score_pill.last_score, 1);
  // Back the way it came, turned 15 to 35 degrees: it bounced off the ring's inner side.
  const auto v = game->sheep_body->linear_velocity();
  EXPECT_GT(v.x, 0);
}

TEST_F(CirclePong, ThePetScoresNothingButRegulatesTheSpeed) {
  touch_side("left", engine::TouchPhase::began);
  touch_side("left", engine::TouchPhase::ended);
  // Against the target of 200 the ratio is 0.5: 400 becomes 200, and because that is under 250 it
  // is halved again to 100.
  game->sheep_body->set_linear_velocity(0, 400);
  contact("dog");
  EXPECT_EQ(game->score, 0);
  // A result of 0 from rfind at position 0 is a prefix test; the digits that follow may differ
  // from run to run.
  EXPECT_EQ(game->sounds_played.back().rfind("shep_dog_0", 0), 0u);
  contact("dog", ph::Phase::ended);
  const auto v = game->sheep_body->linear_velocity();
  EXPECT_NEAR(std::hypot(v.x, v.y), 100, 1) << "brought down to the target, then once more below 250";
  // A segment contact while the last bounce is still being handled scores nothing more.
  contact("seg_5");
  // No frame runs between the two contacts, so has_collided is still set from the first when the
  // second arrives.
  contact("seg_6");
  EXPECT_EQ(game->score, 1);
}

TEST_F(CirclePong, TheLevelStepTakesTheCompletedRowsValues) {
  touch_side("left", engine::TouchPhase::began);
  touch_side("left", engine::TouchPhase::ended);
  // A scoring bounce leaves has_collided set and no frame runs here to clear it. The lambda clears
  // it by hand, as the following bounce would otherwise score nothing.
  auto bounce = [&] {
    contact("seg_4");
    game->has_collided = false;
  };
  // Ten points complete row 1, so level 2 plays with the values of row 1. Ten more complete row 2
  // and bring its speed of 204.
  for (int i = 0; i < 10; ++i) bounce();
  EXPECT_EQ(game->level, 2);
  EXPECT_EQ(ui->level, 2);
  EXPECT_EQ(game->turn_step, 5);
  EXPECT_EQ(game->target_speed, 200);
  for (int i = 0; i < 10; ++i) bounce();
  EXPECT_EQ(game->turn_step, 5);
  EXPECT_EQ(game->target_speed, 204);
  while (game->score < 639) bounce();
  EXPECT_EQ(game->level, 47);
  EXPECT_EQ(game->target_speed, 380);
  // The step into the last level differs from the others: row 47 would give 384, while 398 is the
  // 388 of row 48 plus the last_level_speed_bonus of 10.
  bounce();  // 640
  EXPECT_EQ(game->level, 48);
  EXPECT_EQ(game->target_speed, 398);
  while (game->score < 660) bounce();
  EXPECT_EQ(game->level, 48);
  // Once row 48 is completed the level on display goes one past the table, while game->level stays
  // at 48. Further bounces must not raise the display again.
  EXPECT_EQ(ui->level, 49);
  EXPECT_EQ(game->target_speed, 398);
  for (int i = 0; i < 30; ++i) bounce();
  EXPECT_EQ(ui->level, 49);
}

TEST_F(CirclePong, TurningTheRingWhileHeld) {
  touch_side("right", engine::TouchPhase::began);
  EXPECT_TRUE(game->items["button_right_on"]->is_visible);
  EXPECT_FALSE(game->items["button_right_off"]->is_visible);
  const double before = game->segments[0]->rotation;
  h->advance(200);
  const double turned = game->segments[0]->rotation - before;
  EXPECT_GT(turned, 0);
  EXPECT_NEAR(turned / 2.5, std::round(turned / 2.5), 1e-6) << "2.5 degrees a tick at turn step 5";
  touch_side("right", engine::TouchPhase::ended);
  const double held = game->segments[0]->rotation;
  h->advance(200);
  EXPECT_EQ(game->segments[0]->rotation, held);
  EXPECT_TRUE(game->items["button_right_off"]->is_visible);
  // The left side turns the other way and wraps below 0.
  touch_side("left", engine::TouchPhase::began);
  h->advance(400);
  EXPECT_GE(game->segments[0]->rotation, 0);
  EXPECT_LT(game->segments[0]->rotation, 360);
  // The ring was turned right for about 200 ms and left for about 400 ms, so it ends below 0 and
  // wraps to a little under 360. A value over 300 shows that it wrapped and did not stop at 0.
  EXPECT_GT(game->segments[0]->rotation, 300);
  touch_side("left", engine::TouchPhase::ended);
}

TEST_F(CirclePong, ALossReversesThePetAndTheNextTouchLaunches) {
  touch_side("right", engine::TouchPhase::began);
  touch_side("right", engine::TouchPhase::ended);
  contact("platform_top");
  EXPECT_EQ(game->lives, 2);
  EXPECT_FALSE(game->launched);
  EXPECT_FALSE(game->sheep->is_visible);
  touch_side("right", engine::TouchPhase::began);
  EXPECT_FALSE(game->launched) << "no touches in the 850 ms after a loss";
  touch_side("right", engine::TouchPhase::ended);
  // 900 ms outlasts the lost_delay of 850 ms, after which the sheep is back and touches count
  // again.
  h->advance(900);
  EXPECT_EQ(game->pet_direction, -1);
  EXPECT_TRUE(game->sheep->is_visible);
  const double before = game->segments[0]->rotation;
  touch_side("right", engine::TouchPhase::began);
  EXPECT_TRUE(game->launched);
  // A launch uses launch_speed, 250, and not the target speed of 200. Positive y points down the
  // screen.
  EXPECT_NEAR(game->sheep_body->linear_velocity().y, 250, 1e-3);
  h->advance(100);
  EXPECT_NE(game->segments[0]->rotation, before) << "the launching touch also turns the ring";
  touch_side("right", engine::TouchPhase::ended);
}

TEST_F(CirclePong, DeathContinueAndASecondContinue) {
  set_diamonds(5);
  for (int i = 0; i < 3; ++i) {
    touch_side("right", engine::TouchPhase::began);
    touch_side("right", engine::TouchPhase::ended);
    contact("platform_left");
    h->advance(900);
  }
  // The death_delay is 1000 ms: the 900 ms of the last loop turn and these 200 ms together go past
  // it.
  h->advance(200);
  EXPECT_EQ(game->lives, 0);
  EXPECT_TRUE(game->paused);
  EXPECT_EQ(ui->current_state, "continue");
  const int direction = game->pet_direction;
  ui->use_cnt_diamonds();
  h->frame();
  EXPECT_EQ(game->lives, 1);
  EXPECT_FALSE(game->paused);
  EXPECT_EQ(game->pet_direction, direction) << "a continue does not reverse the pet";
  game->continue_callback();  // a second call with a life left does nothing
  EXPECT_EQ(game->lives, 1);
  touch_side("right", engine::TouchPhase::began);
  touch_side("right", engine::TouchPhase::ended);
  EXPECT_TRUE(game->launched);
  contact("platform_bottom");
  h->advance(1100);
  EXPECT_EQ(ui->current_state, "continue") << "a later continue is offered again";
}

TEST_F(CirclePong, SuspendPausesOnlyAGameInPlay) {
  auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
  ASSERT_TRUE(s);
  s->onApplicationEvent("suspend");
  EXPECT_TRUE(game->paused);
  EXPECT_EQ(ui->current_state, "pause");
  // A second suspend must leave the game paused. Handled as a plain toggle, it would set the game
  // going again.
  s->onApplicationEvent("suspend");
  EXPECT_TRUE(game->paused);
  EXPECT_EQ(ui->current_state, "pause");
  // While paused nothing moves: the pet keeps its place and the sheep calls wait.
  const double x = game->dog->x, y = game->dog->y;
  h->advance(500);
  EXPECT_EQ(game->dog->x, x);
  EXPECT_EQ(game->dog->y, y);
  ui->on_back_button();
  EXPECT_FALSE(game->paused);
  h->advance(100);
  // A change in one coordinate is enough, since on parts of a round path the other hardly moves.
  EXPECT_TRUE(game->dog->x != x || game->dog->y != y);
}

}  // namespace
}  // namespace game::minigame_circle_pong
