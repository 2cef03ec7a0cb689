// The stomach game: the turned frame, the start, the rows and their gaps, progress and speed,
// the top wall's setback, the shelves' sounds, steering, the ending up to the cured close, and
// leaving through the home button (the question closing with the game).
#include "game/hospital/hospital_stomach.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/native/idle_timer.hpp"
#include "engine/physics/physics.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::hospital;
namespace ls = game::lib_stats;
namespace ph = engine::physics;

// Launches the whole game for each test, brings it to the reception with a belly disease set, then
// enters the fleas room that the stomach overlay opens over. The tests then drive the game through
// open(), and cured_calls_ counts how often the cured callback ran.
class StomachGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The launch is named after the running test, so no two tests of this fixture share a name.
    game_.start("stomach-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ls::set_disease(Json("belly"));
    EXPECT_TRUE(composer().goto_scene("home_hospital_reception"));
    advance(600);
    // The HUD's popup, if one came up in the reception, is taken down so that popup() later
    // reports just what a test opened.
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    // A treatment room under the game, as the stomach room will be.
    EXPECT_TRUE(composer().goto_scene("hospital_fleas_room"));
    advance(600);
  }
  void TearDown() override { game_.stop(); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  engine::Runtime& rt() { return game_.harness->rt(); }
  ph::World& world() { return rt().single<ph::World>(); }
  void advance(double ms) { game_.harness->advance(ms); }
  TreatmentOverlayScene* overlay() { return dynamic_cast<TreatmentOverlayScene*>(composer().overlay()); }
  // Null when no overlay is up, when the overlay is of another kind, or once its object has been
  // released on hiding. The raw pointer is good only while the overlay stays up, so fetch it again
  // after each reopening.
  StomachGame* game() { return overlay() ? dynamic_cast<StomachGame*>(overlay()->object.get()) : nullptr; }
  // Opens the game and lets it start playing.
  StomachGame* open(double ms = 600) {
    // The default 600 ms runs past the half-second wait, so the returned game is already playing.
    // With open(100) it comes back still waiting, with the physics paused.
    EXPECT_TRUE(open_stomach_game([this] { ++cured_calls_; }));
    advance(ms);
    return game();
  }
  // An empty string stands both for no HUD and for a HUD with no popup up.
  std::string popup() {
    auto& hud = game::home_lib_interface::main_interface();
    auto p = hud ? hud->popup() : nullptr;
    return p ? p->name : "";
  }
  // The list of played sounds keeps growing, so a test that expects an exact count calls
  // clear_played() first.
  static int count(const std::string& sound) {
    const auto& p = game::rooms::played();
    return int(std::count(p.begin(), p.end(), sound));
  }
  game::testing::LaunchedGame game_;
  int cured_calls_ = 0;
};

// The frame is the upright portrait area, and a touch lands where it is drawn, at 16:9 and 4:3.
TEST_F(StomachGameTest, TheFrameIsTheUprightAreaAndATouchLandsWhereItIsDrawn) {
  const StomachFrame f = StomachFrame::current();
  EXPECT_DOUBLE_EQ(f.FW, 320);
  EXPECT_DOUBLE_EQ(f.FH, 480);
  EXPECT_DOUBLE_EQ(f.CX, 160);
  EXPECT_DOUBLE_EQ(f.V, 0);
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
    rt().screen().window_width = w;
    rt().screen().window_height = h;
    const auto a = game::minigame_portrait::area();
    EXPECT_NEAR(a.scale * 480, rt().screen().actual_content_height(), 1e-9) << w;
    double fx = 0, fy = 0;
    // The touch is built from the area's origin and scale, so to_frame has to take off the origin
    // and divide by the scale to get 30 and 70 back.
    f.to_frame(a.x + 30 * a.scale, a.y + 70 * a.scale, fx, fy);
    EXPECT_DOUBLE_EQ(fx, 30) << w;
    EXPECT_DOUBLE_EQ(fy, 70) << w;
  }
}

TEST_F(StomachGameTest, OpensPausedAndTurnedThenPlaysAfterHalfASecondAndPutsEverythingBackWhenLeft) {
  ASSERT_TRUE(open_stomach_game());
  // The times add up against the half-second wait: at 100 and 400 ms the game still hangs, at 600
  // ms it plays.
  advance(100);
  auto* g = game();
  ASSERT_TRUE(g);
  EXPECT_EQ(overlay()->view()->rotation, 0) << "drawn upright";
  EXPECT_DOUBLE_EQ(overlay()->view()->x_scale, game::minigame_portrait::area().scale);
  EXPECT_TRUE(world().paused());
  EXPECT_DOUBLE_EQ(world().gravity().y, 3);
  EXPECT_FALSE(rt().single<engine::native::IdleTimer>().enabled()) << "the screen stays on";
  EXPECT_EQ(g->state, StomachState::waiting);
  const double start_y = g->ball->y;
  EXPECT_DOUBLE_EQ(start_y, g->f.T + 43);
  EXPECT_DOUBLE_EQ(g->playfield_width, 296);
  EXPECT_TRUE(g->items.count("obstacle1"));
  advance(300);
  EXPECT_DOUBLE_EQ(g->ball->y, start_y) << "the ball hangs still until the start";
  EXPECT_DOUBLE_EQ(g->progress, 0);
  advance(200);
  EXPECT_EQ(g->state, StomachState::playing);
  EXPECT_FALSE(world().paused());
  advance(300);
  EXPECT_GT(g->ball->y, start_y);
  // Leaving puts physics and the idle timer back.
  composer().hide_overlay("", 0);
  advance(100);
  EXPECT_FALSE(world().running());
  EXPECT_DOUBLE_EQ(world().gravity().y, 9.8);
  EXPECT_TRUE(rt().single<engine::native::IdleTimer>().enabled());
  EXPECT_EQ(cured_calls_, 0);
}

TEST_F(StomachGameTest, RowsLeaveTheGapsTheirTypeGives) {
  auto* g = open(100);
  ASSERT_TRUE(g);
  const double cx = g->f.CX;
  for (int type = 1; type <= 4; ++type) {
    SCOPED_TRACE(type);
    // Sixty rows of each type sample the allowed ranges, since the checks leave a row's position
    // free within them.
    for (int i = 0; i < 60; ++i) {
      g->spawn_row(type);
      const ShelfRow& r = g->rows.back();
      ASSERT_EQ(g->items.count(r.key), 1u);
      for (const auto& s : r.shelves) EXPECT_DOUBLE_EQ(s->y, g->f.B + 20);
      const double x1 = r.shelves[0]->x;
      switch (type) {
        case 1: {
          ASSERT_EQ(r.shelves.size(), 2u);
          EXPECT_EQ(r.shelves[1]->name, r.key + "2");
          // The first shelf is the right one, and both are 180 wide, so the gap runs from the
          // second's right edge to the first's left edge. With centres at 240 and 10 it is 150 -
          // 100 = 50, within 43 to 64.
          const double gap = x1 - 90 - (r.shelves[1]->x + 90);
          EXPECT_GE(gap, 43);
          EXPECT_LE(gap, 64);
          EXPECT_GE(x1 - 90 - gap, cx - 111);
          EXPECT_LE(x1 - 90, cx + 108);
          break;
        }
        case 2:
          ASSERT_EQ(r.shelves.size(), 1u);
          EXPECT_LE(std::abs(x1 - cx), 39.5);
          break;
        case 3: {
          ASSERT_EQ(r.shelves.size(), 2u);
          const bool left = x1 < cx;
          // The walls stand 148 to each side of the centre, half the playfield width of 296. The
          // short shelf, 33.5 to each side, leaves one gap at its wall and another towards the
          // long shelf. With cx at 160 and x1 at 95.5, the wall gap is 62 - 12 = 50.
          const double wall_gap = left ? x1 - 33.5 - (cx - 148) : cx + 148 - (x1 + 33.5);
          const double middle = left ? r.shelves[1]->x - 90 - (x1 + 33.5) : x1 - 33.5 - (r.shelves[1]->x + 90);
          EXPECT_GE(wall_gap, 43);
          EXPECT_LE(wall_gap, 64);
          EXPECT_GE(middle, 56.5);
          EXPECT_LE(middle, 56.5 + 21);
          break;
        }
        default: {
          ASSERT_EQ(r.shelves.size(), 1u);
          // A single long shelf leaves its way through on the far side, measured from the opposite
          // wall. With cx at 160 and x1 at 221 that is 131 - 12 = 119, one of the two allowed
          // widths.
          const double open = x1 > cx ? x1 - 90 - (cx - 148) : cx + 148 - (x1 + 90);
          EXPECT_TRUE(open == 119 || open == 123) << open;
        }
      }
    }
  }
}

TEST_F(StomachGameTest, ProgressGrowsTheSameEveryFrameTheSpeedStopsAtFourAndOldRowsGoWhole) {
  auto* g = open();
  ASSERT_TRUE(g);
  // Two speeds show that progress counts frames, not distance: 0.0005 a frame at either. Starting
  // at 3.9999, a single speed step of 0.00075 gives 4.00065, and since that is past 4 no further
  // step follows.
  for (double speed : {2.0, 3.9999}) {
    SCOPED_TRACE(speed);
    g->scroll_speed = speed;
    const double p0 = g->progress;
    const auto f0 = rt().frame_count();
    advance(500);
    const double frames = double(rt().frame_count() - f0);
    EXPECT_NEAR(g->progress - p0, frames * 0.0005, 1e-9);
    if (speed > 3) { EXPECT_NEAR(g->scroll_speed, 4.00065, 1e-9) << "one step past 4, then no more"; }
  }
  // A long run: rows come and go, never half a row, and the bar follows the progress.
  g->scroll_speed = 4;
  g->progress = 0;
  // At 60 frames a second these 8 seconds would add about 0.24, well short of a full bar, so rows
  // are still being made when they are counted.
  advance(8000);
  EXPECT_GT(g->row_number, 5);
  // Row numbers run on while the list stays short, which shows that old rows are removed.
  EXPECT_LT(g->rows.size(), 12u);
  for (const auto& r : g->rows)
    for (const auto& s : r.shelves) EXPECT_EQ(g->items.count(s->name), 1u) << s->name;
  EXPECT_NEAR(g->progress_bar->progress(), g->progress, 1e-9);
}

TEST_F(StomachGameTest, TheTopWallSetsBackOnlyWhilePlaying) {
  struct Case {
    StomachState state;
    double progress, speed;
    double want_progress, want_speed;
    bool setback;
  };
  // The first case lands on the lowest values a setback leaves, 0.001 and 2. The second loses
  // 0.125 of progress and 0.5 of speed. In the other three states the same contact must change
  // nothing.
  for (const Case& c : std::vector<Case>{{StomachState::playing, 0.1, 2.3, 0.001, 2, true},
                                         {StomachState::playing, 0.5, 3, 0.375, 2.5, true},
                                         {StomachState::clearing, 0.5, 3, 0.5, 3, false},
                                         {StomachState::liquid_rising, 0.5, 3, 0.5, 3, false},
                                         {StomachState::final_drop, 0.5, 3, 0.5, 3, false}}) {
    SCOPED_TRACE(to_string(c.state));
    // Each case starts from a fresh overlay, and the 50 ms let the last one finish going before
    // the next opens.
    if (composer().overlay()) composer().hide_overlay("", 0);
    advance(50);
    auto* g = open();
    ASSERT_TRUE(g);
    // Extra rows are made up front so that the row two before the newest is there to be found
    // after the setback.
    for (int i = 0; i < 4; ++i) g->init_obstacle();
    g->state = c.state;
    g->progress = c.progress;
    g->scroll_speed = c.speed;
    // The ball pressed against the top wall's lower face.
    g->ball->x = g->f.CX;
    g->ball->y = g->f.T - 60 - 21.5 + 2;
    advance(34);
    if (c.state == StomachState::playing) {
      // The frame in between may have counted once before the contact.
      EXPECT_NEAR(g->progress, c.want_progress, c.setback ? 0.0011 : 0.002);
      EXPECT_NEAR(g->scroll_speed, c.want_speed, 0.002);
    } else {
      EXPECT_DOUBLE_EQ(g->progress, c.want_progress);
      EXPECT_DOUBLE_EQ(g->scroll_speed, c.want_speed);
    }
    EXPECT_EQ(world().paused(), c.setback);
    if (!c.setback) continue;
    const double p = g->progress;
    advance(250);
    // Above the row two before the newest, 20 over its shelves' line, and blinking.
    const ShelfRow* back = nullptr;
    // Looked up by number, because old rows leave the list while the numbers run on.
    for (const auto& r : g->rows)
      if (r.number == g->row_number - 2) back = &r;
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(g->ball->x, g->f.CX);
    EXPECT_DOUBLE_EQ(g->ball->y, back->shelves.front()->y - 21.5 - 20);
    EXPECT_LT(g->ball->alpha, 1);
    // The first 250 ms and these 1050 leave the ball blinking at about 1.3 seconds. The next 200
    // ms take it past the end of the blink.
    advance(1050);
    EXPECT_DOUBLE_EQ(g->progress, p) << "nothing runs before the blink ends";
    EXPECT_TRUE(world().paused());
    advance(200);
    EXPECT_FALSE(world().paused());
    EXPECT_GT(g->progress, p);
    EXPECT_DOUBLE_EQ(g->ball->alpha, 1);
  }
}

TEST_F(StomachGameTest, EachShelfSoundsOnceAndWallsNever) {
  auto* g = open();
  ASSERT_TRUE(g);
  game::rooms::clear_played();
  // Hands a made-up contact straight to the body's own collision handler, so the ball need not be
  // moved there. A failed ASSERT in here leaves only the lambda, and the test goes on with its
  // next line.
  auto touch = [&](const std::string& key) {
    auto body = world().body_of(g->items.at(key).get());
    ASSERT_TRUE(body && body->collision);
    ph::CollisionEvent e;
    e.phase = ph::Phase::began;
    e.self = body;
    e.self_node = g->items.at(key);
    e.other = g->ball_body;
    e.other_node = g->ball;
    body->collision(e);
  };
  touch("obstacle1");
  touch("obstacle1");
  // rfind from position 0 works as a starts-with test on the key. The top wall is left out, as
  // touching it starts the setback checked above.
  for (const auto& [key, item] : g->items)
    if (key.rfind("side_wall", 0) == 0 || key.rfind("bottom_wall", 0) == 0) touch(key);
  EXPECT_EQ(count("stomach_ball_fall"), 1);
}

TEST_F(StomachGameTest, TiltingAndTheFingerSteerTheBall) {
  auto* g = open();
  ASSERT_TRUE(g);
  engine::AccelerometerEvent a;
  a.x_gravity = 0.2;
  rt().input().push_accelerometer(a);
  advance(17);
  // Damping takes a little off within the frame's step.
  EXPECT_NEAR(g->ball_body->linear_velocity().x, 115, 6);
  // The finger 100 to the ball's right in the game's frame: 1.15 x 100 per second.
  double cx = 0, cy = 0;
  // The harness takes touches in content coordinates, while the ball's position is in the scaled
  // frame, so the point is converted first.
  g->ball->parent()->local_to_content(g->ball->x + 100, g->ball->y, cx, cy);
  game_.harness->touch(0, engine::TouchPhase::began, cx, cy);
  advance(1);
  EXPECT_NEAR(g->ball_body->linear_velocity().x, 115, 3);
  game_.harness->touch(0, engine::TouchPhase::ended, cx, cy);
  advance(17);
}

TEST_F(StomachGameTest, AFullBarClearsTheShelvesRaisesTheBileAndClosesCuredOnce) {
  auto* g = open();
  ASSERT_TRUE(g);
  game::rooms::clear_played();
  // One frame of 0.0005 takes this to 1.0004, so the next 34 ms are enough to fill the bar.
  g->progress = 0.9999;
  advance(34);
  ASSERT_EQ(g->state, StomachState::clearing);
  const int rows = g->row_number;
  advance(600);
  EXPECT_EQ(g->row_number, rows) << "no rows while clearing";
  // The shelves turn to sensors one by one, the oldest first.
  advance(200);
  auto first = world().body_of(g->items.at("obstacle1").get());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->is_sensor());
  // The bile comes up, stops, the ball drops into it and splashes.
  for (int i = 0; i < 600 && !g->is_cured(); ++i) advance(17);
  ASSERT_TRUE(g->is_cured());
  EXPECT_EQ(count("stomach_ball_liquid"), 1);
  EXPECT_EQ(count("stomach_success"), 1);
  // The home button answers nothing any more.
  g->home_release();
  advance(400);
  EXPECT_EQ(popup(), "");
  advance(2100);
  EXPECT_EQ(composer().overlay_name(), "");
  EXPECT_EQ(cured_calls_, 1);
  // The extra second would show a second call of the cured callback.
  advance(1000);
  EXPECT_EQ(cured_calls_, 1);
}

TEST_F(StomachGameTest, TheHomeButtonAsksTurnedAndTheQuestionClosesWithTheGame) {
  auto* g = open();
  ASSERT_TRUE(g);
  g->home_release();
  // The question is asked only after the button's bounce, 260 ms by its default times.
  advance(400);
  ASSERT_EQ(popup(), "want_to_exit_dialog");
  auto d = std::dynamic_pointer_cast<game::home_lib_interface::DialogBody>(game::home_lib_interface::main_interface()->popup());
  ASSERT_TRUE(d && d->front);
  EXPECT_EQ(d->front->rotation, 0) << "it reads upright over the upright game";
  EXPECT_EQ(g->state, StomachState::playing) << "the game plays on under the question";
  // The overlay goes while the question is up: the question goes with it as a no.
  composer().hide_overlay("", 0);
  advance(100);
  EXPECT_EQ(popup(), "");
  EXPECT_EQ(cured_calls_, 0);
  // The disease set in SetUp still gives a priority, so closing the question did not cure the pet.
  EXPECT_FALSE(ls::health_priority().is_null());
  // Shown again, it starts afresh.
  auto* again = open();
  ASSERT_TRUE(again);
  EXPECT_LT(again->progress, 0.05);
  EXPECT_NEAR(again->scroll_speed, 2, 0.05);
  EXPECT_LE(again->rows.front().number, 2);
  // Yes: to the reception, uncured, with no call back (the question takes answers once it
  // has bounced in).
  again->home_release();
  advance(1000);
  game::hospital::room_testing::tap_confirm(game_);
  advance(800);
  EXPECT_EQ(composer().overlay_name(), "");
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
  EXPECT_EQ(cured_calls_, 0);
  EXPECT_FALSE(ls::health_priority().is_null());
}

}  // namespace
