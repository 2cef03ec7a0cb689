// Surf race: the steering figures and the touch's field x, the first frame's points, contacts
// read in the surfer's frame (head-on, behind, to the side, twice), the blink, the third crash
// and its continue, a pause in the life-loss wait, and the record kept on leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/physics/physics.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/surf_race/surf_race.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_surf_race {
namespace {

using minigame_lib_ui::testing::FrameTest;

// The wanted figures pin three properties: the speed grows with dx up to a ceiling (20 and 60 both
// give 183.2), the sign follows dx, and the figures at speed 5 are 1.4 times those at speed 3, as
// in 122.5 x 1.4 = 171.5.
TEST(SurfRaceRules, SteeringSpeedsAtSpeedsThreeAndFive) {
  struct Case {
    double dx, speed, want;
  } cases[] = {{1, 3, 9.8}, {2.5, 3, 99}, {10, 3, 122.5}, {20, 3, 183.2}, {60, 3, 183.2},
               {1, 5, 13.7}, {2.5, 5, 139}, {10, 5, 171.5}, {20, 5, 256.5}, {-10, 3, -122.5}};
  for (const auto& c : cases) EXPECT_NEAR(steer_velocity(c.dx, c.speed), c.want, 0.5) << c.dx << " at " << c.speed;
  EXPECT_EQ(steer_velocity(0, 3), 0);
}

// Runs against the shipped table, so a change of the points or the rise in the JSON shows up here.
// Speed 4 lies halfway, at 7.5 points, and the wanted 7 pins that the half is dropped.
TEST(SurfRaceRules, StarPointsAndTheSpeedReachingFiveAfterAbout111Seconds) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_surf_race.json");
  const Tables t = read_tables(Json::parse(f, nullptr, false));
  ASSERT_TRUE(t.error.empty()) << t.error;
  EXPECT_EQ(star_points(t, 3), 5);
  EXPECT_EQ(star_points(t, 4), 7);
  EXPECT_EQ(star_points(t, 5), 10);
  double speed = 3;
  int frames = 0;
  // The frame cap ends the loop if the table's rise were zero. Going from 3 to 5 in 111 seconds
  // takes about 6660 frames, far below the cap.
  while (speed < 5 && frames < 100000) {
    speed = rise_speed(t, speed, 1);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0, 111, 1);
  // The last step may pass 5 by at most one rise, since the speed is only compared before it
  // grows; from there on it must stay put.
  EXPECT_LE(speed, 5 + t.speed_rise);
  EXPECT_EQ(rise_speed(t, speed, 1), speed);
}

// A touch aims at its own field x, kept 15 units inside both edges.
TEST(SurfRaceRules, TheTouchAimsAtItsOwnFieldX) {
  // The field is 360 wide here, so the allowed range is 15 to 345; 345 itself passes through
  // unchanged and 350 is pulled back to it.
  struct Case {
    double field_x, want;
  } cases[] = {{180, 180}, {20, 20}, {5, 15}, {-40, 15}, {345, 345}, {350, 345}, {400, 345}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(steer_target(c.field_x, 360), c.want) << c.field_x;
}

// Enters the real scene and feeds it hand-made contacts, so each test decides what the surfer
// meets and when. Lives, timers and sounds are then read straight from the game object.
class SurfRace : public FrameTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because the scenes and the harness are used right after it. The
    // fixed seed makes the course the same on every run.
    FrameTest::SetUp();
    register_scene(*scenes);
    h->rt().random().seed(49);
  }
  void TearDown() override {
    // The scene is left while the harness still exists, and the test's own reference to the game
    // is dropped before the base fixture is taken down.
    leave();
    game.reset();
    FrameTest::TearDown();
  }
  void leave() {
    if (scenes && scenes->current_name() == "minigame_surf_race") {
      // The 300 ms let the scene change run through, so what the game stores on leaving is there
      // for the next line of a test.
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
  }
  // A shorter ms stops the clock earlier in the start-up; at 500 ms the distance is still 0.
  void play(double ms = 1100) {
    ui = enter("minigame_surf_race");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameSurfRace>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(ms);
  }
  // A stone placed right where the surfer meets it.
  PiecePtr stone() {
    // The stone stands 200 units ahead, and contact() reports the hit without waiting for the two
    // to meet. It is made solid so that a crash turning it into a sensor can be seen.
    auto p = game->add_stone(game->player->x, game->player->y - 200, 1);
    p->set_solid(true);
    return p;
  }
  // A contact with `other` at (dx, dy) from the surfer's centre.
  void contact(const PiecePtr& other, double dx, double dy, engine::physics::Phase phase = engine::physics::Phase::began) {
    // Calls the game's handler directly, bypassing the physics step. A negative dy lies ahead of
    // the surfer, as the course comes down from the top.
    engine::physics::CollisionEvent e;
    e.phase = phase;
    e.other_node = other;
    e.world_points.push_back({game->player->x + dx, game->player->y + dy});
    game->collision(e);
  }
  // Time passes with the course's obstacles taken away, so only the test's own contacts count.
  void wait(double ms) {
    // Works in slices of up to 100 ms, so new obstacles are cleared away before they can travel
    // far; 1050 ms is ten full slices and one of 50. pieces() returns its own vector, so recycling
    // inside the loop does not disturb the iteration.
    for (double t = 0; t < ms; t += 100) {
      h->advance(std::min(100.0, ms - t));
      for (const char* g : {"land", "shore", "on_shore_pier"})
        for (const auto& p : game->pieces(g)) game->recycle_object(p);
    }
  }
  int count(const std::string& sound) const {
    return static_cast<int>(std::count(game->sounds_played.begin(), game->sounds_played.end(), sound));
  }
  std::shared_ptr<MinigameSurfRace> game;
};

TEST_F(SurfRace, TheSceneShowsItsPiecesAndTheFirstRunningFrameAddsTen) {
  ASSERT_TRUE(sounds::load());
  play(500);
  for (const char* key : {"player", "left", "right", "sea_back", "sea_front", "poof", "touch"}) EXPECT_TRUE(game->items.count(key)) << key;
  for (const char* key : {"track", "surf_l", "surf_m", "surf_r", "dog"}) EXPECT_TRUE(game->player->items.count(key)) << key;
  EXPECT_EQ(game->score, 0);
  EXPECT_EQ(game->distance, 0);
  // Steps frame by frame to catch the very first running frame, where the score must be exactly
  // 10; a longer advance would run past it.
  for (int i = 0; i < 60 && game->distance == 0; ++i) h->frame();
  EXPECT_GT(game->distance, 0);
  EXPECT_EQ(game->score, 10);
  // Every sound of the table was read as the scene came in, before its first play.
  const auto names = MinigameSurfRace::sound_names();
  // Six sounds have fixed names and the rest come from the crash table, so adding a crash sound to
  // the data needs no change here.
  EXPECT_EQ(names.size(), 6 + tables().crash.size());
  for (const auto& s : names) {
    EXPECT_TRUE(sounds::find_def(s)) << s;
    EXPECT_TRUE(sounds::is_loaded(s)) << s;
  }
}

TEST_F(SurfRace, StartUpObjectsAreRecycledByTheNextScroll) {
  play(3200);
  // The start-up makes at least 94 pieces (18 + 6 + 6 + 6 + 29 + 29); more is allowed, as the
  // course may have made others by now.
  EXPECT_EQ(game->course.made >= 18 + 6 + 6 + 6 + 29 + 29, true);
  // Nothing the start-up placed below the screen is left out of the pools.
  for (const char* g : {"land", "waves", "on_shore_pier", "on_shore_towel", "on_shore_parasol", "on_shore_palm"})
    for (const auto& p : game->pieces(g)) EXPECT_LT(p->y, 1000) << p->type;
  for (const auto& p : game->pieces("stars")) EXPECT_LT(p->y, 1000) << p->type;
  // Both start-up timers must be gone, or pieces would still be placed while the run goes on.
  EXPECT_FALSE(game->timers.contains("start_make_objects"));
  EXPECT_FALSE(game->timers.contains("for_j_6"));
}

// A crash needs the contact ahead of the centre and near the centre line: 9 to either side counts,
// 14 does not, and neither does 9 once it lies behind. The two crashes take the lives from 3 to 1,
// so the run never reaches its end here.
TEST_F(SurfRace, ContactsAreReadInTheSurfersFrame) {
  play();
  struct Case {
    double dx, dy;
    bool crash;
    const char* what;
  } cases[] = {{9, -20, true, "head-on at 9 ahead"}, {-9, -20, true, "head-on at 9 on the left"},
               {9, 20, false, "the same behind the centre"}, {14, -10, false, "14 off the centre line"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = stone();
    const int lives = game->lives;
    contact(s, c.dx, c.dy);
    EXPECT_EQ(game->lives, c.crash ? lives - 1 : lives);
    // A crash puts the stone on the passing list and makes it a sensor, which lets the surfer
    // slide through instead of being held by what it has just hit.
    EXPECT_EQ(game->player->passing(s.get()), c.crash);
    EXPECT_EQ(s->body()->is_sensor(), c.crash);
    EXPECT_EQ(game->player->side, "middle");
    contact(s, c.dx, c.dy, engine::physics::Phase::ended);
    EXPECT_FALSE(game->player->passing(s.get()));
    if (c.crash) {
      wait(1100);  // the wait, then the blink
      // The blink would swallow the next case's head-on contact, so it is cut short, and the pet's
      // alpha is put back because the blink may stop halfway through a fade.
      game->cancel_timer("surf_blink");
      game->player->dog->alpha = 1;
    }
  }
}

TEST_F(SurfRace, ASideContactWithABuoySoundsAndNudgesItOncePerPlacement) {
  play();
  auto b = game->add_buoy(game->player->x + 30, game->player->y - 100, 1);
  b->set_solid(true);
  const double x = b->x;
  contact(b, 14, -5);
  EXPECT_EQ(count("surf_obj_touch"), 1);
  EXPECT_TRUE(b->touched);
  // The buoy stands to the right, so the push moves it further right; 500 ms after the contact it
  // is back where it was.
  h->advance(100);
  EXPECT_GT(b->x, x);
  h->advance(400);
  EXPECT_NEAR(b->x, x, 0.01);
  contact(b, 14, -5);
  h->advance(100);
  EXPECT_EQ(count("surf_obj_touch"), 1);
  EXPECT_NEAR(b->x, x, 0.01) << "a second side contact does not nudge it";
  EXPECT_EQ(game->lives, 3);
  // Placed again, it sounds again.
  game->course.pools["buoy"].clear();
  game->recycle_object(b);
  EXPECT_EQ(game->place_object(nullptr, "buoy", x, b->y), b);
  contact(b, 14, -5);
  EXPECT_EQ(count("surf_obj_touch"), 2);
}

TEST_F(SurfRace, TheBlinkPassesThroughHeadOnContactsAndLastsWhileInside) {
  play();
  contact(stone(), 0, -30);
  ASSERT_EQ(game->lives, 2);
  // During the wait after a crash the course stands still and the touch area takes no hits, so the
  // surfer cannot be steered.
  EXPECT_FALSE(game->running);
  EXPECT_FALSE(game->items["touch"]->is_hit_testable);
  // The wait lasts 1000 ms; 1050 lands just after it, with the blink started.
  wait(1050);
  EXPECT_TRUE(game->running);
  EXPECT_EQ(count("surf_restart"), 1);
  ASSERT_TRUE(game->timers.contains("surf_blink"));
  auto s = stone();
  contact(s, 0, -30);
  EXPECT_EQ(game->lives, 2) << "no crash while blinking";
  EXPECT_TRUE(game->player->passing(s.get()));
  // A shore piece met 10 or more off the centre line still stops the steering.
  auto shore = game->add_shore();
  // Steering is set going first, so that the stop to "middle" and zero velocity can only come from
  // the contact.
  game->player->right(game->player->x + 50);
  contact(shore, 12, -30);
  EXPECT_EQ(game->player->side, "middle");
  EXPECT_EQ(game->player->body()->linear_velocity().x, 0);
  EXPECT_EQ(game->lives, 2);
  contact(shore, 12, -30, engine::physics::Phase::ended);
  // At least 12 ticks, and on while the surfer is inside the stone.
  wait(3100);
  EXPECT_TRUE(game->timers.contains("surf_blink"));
  contact(s, 0, -30, engine::physics::Phase::ended);
  wait(300);
  EXPECT_FALSE(game->timers.contains("surf_blink"));
  EXPECT_EQ(game->player->dog->alpha, 1);
}

// Each round clears the blink and the passing list, since either could keep the next contact from
// counting as a crash.
TEST_F(SurfRace, TheThirdCrashCallsTheFrameTwoSecondsLaterAndAContinueGivesOneLife) {
  play();
  for (int life = 3; life >= 1; --life) {
    game->cancel_timer("surf_blink");
    game->player->dog->alpha = 1;
    game->player->collided.clear();
    contact(stone(), 0, -30);
    ASSERT_EQ(game->lives, life - 1);
    if (life > 1) wait(1100);
  }
  // 1900 ms and then 200 more straddle the two-second mark: the frame must still be in "game"
  // before it and out of it after.
  wait(1900);
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_FALSE(game->paused);
  wait(200);
  EXPECT_NE(ui->current_state, "game");
  EXPECT_TRUE(game->paused);
  EXPECT_FALSE(game->items["touch"]->is_hit_testable);
  game->continue_callback();
  EXPECT_FALSE(game->paused);
  EXPECT_TRUE(game->running);
  EXPECT_EQ(game->lives, 1);
  // The continue starts with a blink, so the one life given back is not lost at once to whatever
  // lies under the surfer.
  EXPECT_TRUE(game->timers.contains("surf_blink"));
}

// The sums: 300 ms of the wait pass, 200 ms paused do not count, 400 more make 700, and the last
// 300 reach 1000. Coming out of the pause must not set the course running early.
TEST_F(SurfRace, APauseInTheLifeLossWaitKeepsTheCourseStillUntilTheWaitEnds) {
  play();
  contact(stone(), 0, -30);
  wait(300);
  game->pause_callback();
  wait(200);
  game->pause_callback();
  EXPECT_FALSE(game->running);
  const double d = game->distance;
  wait(400);
  EXPECT_EQ(game->distance, d);
  wait(300);  // the wait's 1000 ms and the 200 ms paused are over
  EXPECT_TRUE(game->running);
  wait(100);
  EXPECT_GT(game->distance, d);
}

TEST_F(SurfRace, HoldingSteersAndLiftingStopsAtOnce) {
  play();
  const double x0 = game->player->x;
  // Within a unit of the surfer's x: no move. The touch lands where the field is drawn.
  const auto a = minigame_portrait::area();
  const auto at = [&](double u) { return a.x + u * a.scale; };
  const double y = a.y + 240 * a.scale;
  h->touch(0, engine::TouchPhase::began, at(x0 + 0.5), y);
  h->advance(200);
  EXPECT_NEAR(game->player->x, x0, 0.01);
  h->touch(0, engine::TouchPhase::moved, at(x0 + 60), y);  // 60 units right
  h->advance(300);
  EXPECT_GT(game->player->x, x0 + 10);
  EXPECT_EQ(game->player->side, "right");
  EXPECT_EQ(game->player->image, "right");
  h->touch(0, engine::TouchPhase::ended, at(x0 + 60), y);
  h->frame();
  const double stopped = game->player->x;
  EXPECT_EQ(game->player->side, "middle");
  h->advance(300);
  EXPECT_NEAR(game->player->x, stopped, 0.5);
  // Stopping short of the 60 units shows that the lift ended the move and not the arrival at the
  // target.
  EXPECT_LT(stopped, x0 + 60);
}

// Records: the first game shows nothing and keeps its distance as both; a best under one
// field loads as 0; with both set the messages come last, then best, each once.
TEST_F(SurfRace, TheRecordIsKeptOnLeavingAndItsMarkersAndMessagesShowInOrder) {
  play(2000);
  EXPECT_FALSE(game->items.count("best_marker"));
  EXPECT_FALSE(game->items.count("new_record"));
  // Paused first, so the distance read here cannot grow before the scene is left and the stored
  // value can be compared exactly.
  game->pause_callback();
  const double d = game->distance;
  leave();
  auto stored = utils::loadTable("surf_race_stats");
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ((*stored)["best"].get<double>(), d);
  EXPECT_DOUBLE_EQ((*stored)["last"].get<double>(), d);

  utils::saveTable(Json{{"best", 300}, {"last", 200}}, "surf_race_stats");
  play(100);
  EXPECT_EQ(game->record.best, 0) << "below one field height";
  EXPECT_EQ(game->record.last, 0);
  leave();

  utils::saveTable(Json{{"best", 1500}, {"last", 800}}, "surf_race_stats");
  play(1100);
  const double field = game->H;
  // Ten units short of one field before the mark, which is more than a single frame covers, so the
  // marker must not show yet.
  game->distance = 800 - field - 10;
  h->frame();
  EXPECT_FALSE(game->items.count("last_marker"));
  game->distance = 800 - field;
  h->frame();
  ASSERT_TRUE(game->items.count("last_marker")) << "one field ahead of 800";
  EXPECT_TRUE(game->items.count("last_line") && game->items.count("last_text"));
  EXPECT_NEAR(game->items["last_line"]->y, game->top - 43.5, 5);
  EXPECT_FALSE(game->items.count("best_marker"));
  EXPECT_FALSE(game->items.count("better_than_last"));
  game->distance = 800;
  h->frame();
  EXPECT_TRUE(game->items.count("better_than_last"));
  EXPECT_FALSE(game->items.count("new_record"));
  game->distance = 1500 - field;
  h->frame();
  EXPECT_TRUE(game->items.count("best_marker")) << "one field ahead of 1500";
  game->distance = 1500;
  h->frame();
  EXPECT_TRUE(game->items.count("new_record"));
  auto better = game->items["better_than_last"];
  h->advance(400);
  // The message may have been removed by now, in which case 0 stands in for its alpha and the
  // check still holds.
  EXPECT_LT(better ? better->alpha : 0, 1) << "the new record fades the better-than-last";
  const auto keys = game->items.size();
  h->frames(5);
  EXPECT_EQ(game->items.size() >= keys, true);
}

}  // namespace
}  // namespace game::minigame_surf_race
