// The frame's settings, coin conversion, construction and play-time operations.
#include "game/minigames/frame/minigame_lib_ui.hpp"

#include <gtest/gtest.h>

#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_lib_ui {
namespace {

using testing::FrameTest;

// Score times multiplier is what gets divided, then cut to whole coins: 50 at multiplier 5 earns
// the same 11 as 250 at 1. The cases 22 and 23 sit on either side of the first coin.
TEST_F(FrameTest, ScoresTurnIntoCoinsByTheRowAndTheDivisor) {
  ASSERT_EQ(settings_scenes().size(), 23u);
  EXPECT_DOUBLE_EQ(settings("minigame_golf")->score_multiply, 5);
  EXPECT_DOUBLE_EQ(settings("minigame_circle_pong")->score_multiply, 7);
  EXPECT_EQ(settings("minigame_ludo"), nullptr);
  struct Case {
    double score, multiplier, coins;
  };
  for (const Case& c : {Case{22, 1, 0}, Case{23, 1, 1}, Case{100, 1, 4}, Case{250, 1, 11}, Case{50, 5, 11},
                        Case{10, 7, 3}})
    EXPECT_EQ(score_to_coins(c.score, c.multiplier, default_score_to_coins), c.coins) << c.score << " x " << c.multiplier;
}

// The factor takes effect when a frame is constructed, not when the setting changes. A second
// construction must land on the same half, so the factor applies to the default and never to the
// divisor left by the frame before. With the half, 100 points give 8 coins instead of 4.
TEST_F(FrameTest, TheCoinsFactorHalvesTheDivisorOnceForEveryConstruction) {
  g->zerilo_settings["minigame_coins_factor"] = 2;
  EXPECT_DOUBLE_EQ(get_score_to_coins(), default_score_to_coins);
  make("minigame_bubbles");
  EXPECT_DOUBLE_EQ(get_score_to_coins(), default_score_to_coins / 2);
  make("minigame_bubbles");
  EXPECT_DOUBLE_EQ(get_score_to_coins(), default_score_to_coins / 2);
  ui->set_score_text(100);
  EXPECT_EQ(ui->coins_pill.text->text, "8");
}

TEST_F(FrameTest, TheHenShowsItsEggsWithTheDivisorItPasses) {
  make("minigame_hen");
  // The second argument is the notice, left empty here; the third replaces the divisor for this
  // call alone, so 150 / 50 shows 3 coins.
  ui->set_score_text(150, std::nullopt, 50);
  EXPECT_EQ(ui->score_pill.text->text, "150");
  EXPECT_EQ(ui->coins_pill.text->text, "3");
  ui->set_score_text(250);
  EXPECT_EQ(ui->coins_pill.text->text, "11");  // without its divisor the default holds
}

TEST_F(FrameTest, LocalGameServicesTakeEveryLeaderboardAway) {
  // The module state is dropped before the flag is set, so the rows checked below do not come from
  // state built under the old setting.
  g->reset_module<ModuleState>();
  g->zerilo_settings["local_game_services"] = true;
  for (const auto& scene : settings_scenes()) EXPECT_FALSE(settings(scene)->has_leaderboards) << scene;
}

// Both refusals return null, which callers must test for. A scene without a row also leaves a log
// line, and neither refusal may leave a resume clock behind.
TEST_F(FrameTest, NoFrameWithoutANameOrARow) {
  EXPECT_EQ(new_minigame_ui("", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(new_minigame_ui("minigame_ludo", nullptr, nullptr, nullptr), nullptr);
  EXPECT_GE(lines_with("minigame_ludo has no settings row"), 1);
  EXPECT_FALSE(has_resume_clock());
}

TEST_F(FrameTest, ConstructionResetsTheSharedStateAndAnnouncesTheGame) {
  // Recording starts before construction because the event is sent from inside it; exactly one is
  // expected.
  auto started = record("minigame");
  lib_stats::state().scratch["return_from_minigame"] = "minigame_golf";
  make("minigame_golf");
  EXPECT_FALSE(lib_stats::state().scratch.contains("return_from_minigame"));
  ASSERT_EQ(started->size(), 1u);
  EXPECT_EQ((*started)[0]["which"], "minigame_golf");
  EXPECT_EQ((*started)[0]["start"], true);
  ASSERT_TRUE(home_lib_interface::main_interface());
  EXPECT_FALSE(home_lib_interface::main_interface()->isVisible);  // made hidden
  // The shared values are moved off their defaults by hand, so the second construction has
  // something to reset.
  state().continue_price = 3;
  state().videos_watched = 5;
  make("minigame_golf");
  EXPECT_EQ(state().continue_price, 1);
  EXPECT_EQ(state().videos_watched, 0);
  EXPECT_EQ(ui->current_state, "game");
  // The main interface outlives the frame, so destroying the frame has to take the mode flag back.
  home_lib_interface::main_interface()->minigame_mode = true;
  ui->destroy();
  EXPECT_FALSE(home_lib_interface::main_interface()->minigame_mode);
}

// Three rows cover the combinations: hearts with a level, a bar alone, and a bar together with a
// level. The absent parts are checked too, since a part that the row does not ask for must not be
// built.
TEST_F(FrameTest, TheTopBarHoldsWhatTheRowShows) {
  make("minigame_golf");  // hearts and a level
  EXPECT_TRUE(find("heart_3"));
  EXPECT_FALSE(find("progress_bar"));
  EXPECT_EQ(text("level_text")->text, g->curr_lang["mng_level"]["text"].get<std::string>() + "1");
  ui->increase_game_level();
  EXPECT_EQ(ui->level, 2);
  make("minigame_piano_tiles");  // a time bar, no level
  EXPECT_TRUE(find("bar_fill"));
  EXPECT_FALSE(find("heart_1"));
  EXPECT_FALSE(find("level_text"));
  make("minigame_pirate_battle");
  EXPECT_TRUE(find("progress_bar"));
  EXPECT_TRUE(find("level_text"));
}

// The middle part grows by one digit's width for each digit after the first and is never narrower
// than 5. The right end stays put, so growth goes to the left, and the coins pill has to follow
// the score pill's left end even when it shows fewer digits.
TEST_F(FrameTest, PillsWidenByDigitsAndKeepTheirRightEndAndLeftEndsLinedUp) {
  make("minigame_bubbles");
  const double digit = ui->score_pill.text_size;
  ASSERT_GT(digit, 0);
  auto middle = [&] { return ui->score_pill.middle->width(); };
  // Each pill has its own group, so the left ends can be compared only after conversion to content
  // coordinates.
  auto left_x = [](const Pill& p) {
    double x, y;
    p.group->local_to_content(p.left->x, 0, x, y);
    return x;
  };
  const double right = ui->score_pill.right->x;
  struct Step {
    double score, middle;
  };
  // 7 and 9 have one digit and keep the minimum of 5; 10 adds one digit width and 100 adds two.
  // The closing 0 checks that the pill shrinks again after having been wide.
  for (const Step& s : {Step{7, 5}, Step{9, 5}, Step{10, std::max(5.0, digit)}, Step{100, std::max(5.0, 2 * digit)},
                        Step{0, 5}}) {
    ui->set_score_text(s.score);
    EXPECT_DOUBLE_EQ(middle(), s.middle) << s.score;
    EXPECT_DOUBLE_EQ(ui->score_pill.right->x, right);
    EXPECT_NEAR(left_x(ui->score_pill), left_x(ui->coins_pill), 1e-9) << s.score;
  }
}

TEST_F(FrameTest, ANoticeAloneFloatsAndLeavesThePills) {
  make("minigame_bubbles");
  ui->set_score_text(40);
  // An empty score means no change to the pills, so 40 must survive. The default notice floats as
  // "+ 1" in the effects group.
  ui->set_score_text(std::nullopt, MinigameUi::Notice{});
  h->frame();
  EXPECT_EQ(ui->score_pill.text->text, "40");
  bool found = false;
  for (const auto& c : ui->effects_group->children())
    if (auto t = std::dynamic_pointer_cast<engine::display::Text>(c)) found |= t->text == "+ 1";
  EXPECT_TRUE(found);
}

TEST_F(FrameTest, TheTimeBarTicksItsLastSecondsAndEndsPlayOnce) {
  make("minigame_piano_tiles");
  ui->set_progress_bar(10);
  // After 5.5 of the 10 seconds, the last whole second reached is 5 left, one short of the first
  // tick.
  h->advance(5500);
  EXPECT_EQ(sounds("clock_tick"), 0);
  h->advance(5000);
  EXPECT_EQ(sounds("clock_tick"), 5);  // at 4, 3, 2, 1 and 0 seconds left
  EXPECT_EQ(sounds("time_over"), 1);
  EXPECT_EQ(ui->current_state, "timer_end");
  EXPECT_EQ(game->deaths, 1);
  EXPECT_TRUE(ui->pause_disabled());
  // Three more seconds past the end must not report a second death. The emptied bar rests at a
  // scale of 0.01, not at 0.
  h->advance(3000);
  EXPECT_EQ(game->deaths, 1);
  EXPECT_NEAR(ui->bar_fill->x_scale, 0.01, 1e-6);
}

TEST_F(FrameTest, AFrozenBarStaysAndMoreTimeRefillsIt) {
  make("minigame_climber");
  ui->set_progress_bar(10);
  h->advance(2000);
  // An empty value stops the countdown where it is. The 12 seconds that follow exceed the whole
  // 10, so a bar still running would have ended play.
  ui->set_progress_bar(std::nullopt);
  const double frozen = ui->bar_fill->x_scale;
  h->advance(12000);
  EXPECT_DOUBLE_EQ(ui->bar_fill->x_scale, frozen);
  EXPECT_EQ(game->deaths, 0);
  ui->set_progress_bar(3);
  // From 3 seconds left the result is 10 and a full bar, so the added time is capped at the bar's
  // total. The countdown then goes on from there: 1.05 seconds later it reads 9.
  ui->increase_progress(10, 20);
  EXPECT_DOUBLE_EQ(ui->bar_fill->x_scale, 1);
  EXPECT_DOUBLE_EQ(ui->current_time, 10);
  h->advance(1050);
  EXPECT_DOUBLE_EQ(ui->current_time, 9);
}

TEST_F(FrameTest, MovesTweenByTheirChangeAndBounceWhenFull) {
  make("minigame_tap_the_dog");
  ui->set_progress_moves(8, 5);
  h->advance(200);
  EXPECT_NEAR(ui->bar_fill->x_scale, 5.0 / 8, 1e-6);
  EXPECT_EQ(text("moves_text")->text, g->curr_lang["mng_moves"]["text"].get<std::string>() + ": 5");
  // Going from 5 to 8 takes 250 ms: at 200 ms the fill is still short, at 300 ms it is full. The
  // bounce scales the whole bar, not the fill, and starts only after the fill has arrived.
  ui->set_progress_moves(8, 8);
  h->advance(200);
  EXPECT_LT(ui->bar_fill->x_scale, 1);  // 250 ms for a change of 3
  EXPECT_DOUBLE_EQ(ui->progress_bar->x_scale, 1);
  h->advance(100);
  EXPECT_NEAR(ui->bar_fill->x_scale, 1, 1e-6);
  h->advance(60);
  EXPECT_GT(ui->progress_bar->x_scale, 1);  // the bounce
}

TEST_F(FrameTest, HeartsGoOutFromTheRight) {
  ASSERT_TRUE(sounds::load());
  make("minigame_brick_breaker");
  // The sounds of a game under way are read as the frame is built, ahead of their first play.
  for (const char* name : detail::k_play_sounds) {
    EXPECT_TRUE(sounds::find_def(name)) << name;
    EXPECT_TRUE(sounds::is_loaded(name)) << name;
  }
  for (int n : {3, 2, 1}) {
    // The argument is the number of lives before the loss, which is also the heart that goes out.
    // After the call with 2, only heart 1 is still full.
    ui->decrease_lives(n);
    h->advance(800);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ui->heart_full(i), i < n) << "after losing " << n << ", heart " << i;
  }
  EXPECT_EQ(sounds("mng_over_heart"), 3);
  ui->restart_lives();
  EXPECT_TRUE(ui->heart_full(3));
}

TEST_F(FrameTest, OnePressAtATimeAndASlideAwayDoesNothing) {
  make("minigame_bubbles");
  ui->game_paused(true);
  auto quit = find("end_game");
  auto resume = find("resume");
  ASSERT_TRUE(quit && resume);
  // A finger that slides beyond 0.38 of the width and back does nothing when lifted.
  const auto b = quit->content_bounds();
  const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2, w = b.x_max - b.x_min;
  h->touch(0, engine::TouchPhase::began, cx, cy);
  h->frame();
  // 0.45 of the width from the centre lies beyond the 0.38 limit. The press is lost at that
  // moment, so coming back to the centre before lifting does not revive it. A frame runs between
  // touches so that each position is seen.
  h->touch(0, engine::TouchPhase::moved, cx + 0.45 * w, cy);
  h->frame();
  h->touch(0, engine::TouchPhase::moved, cx, cy);
  h->frame();
  h->touch(0, engine::TouchPhase::ended, cx, cy);
  h->advance(500);
  EXPECT_EQ(ui->current_state, "pause");
  // A second press within 300 ms of the first is ignored.
  press(resume, 100);
  // Resume has already been accepted, so the state has to stay "game"; a quit that got through
  // would have changed it.
  press(quit, 400);
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_EQ(game->pauses, 1);
}

}  // namespace
}  // namespace game::minigame_lib_ui

namespace game::minigame_lib_ui {
namespace {

TEST_F(FrameTest, APortraitFrameLiesInTheUprightArea) {
  h->rt().screen().window_width = 1024;
  h->rt().screen().window_height = 768;
  // The last argument asks for a portrait frame. It is built in a wide 1024 by 768 window, yet its
  // bounds must come out as the game's own 320 by 480.
  ui = new_minigame_ui("minigame_crossy", nullptr, nullptr, nullptr, true);
  // The window size is put back before the first assertion, which could end the test early.
  h->rt().screen().window_width = 480;
  h->rt().screen().window_height = 320;
  ASSERT_TRUE(ui);
  const Frame& f = state().frame;
  EXPECT_DOUBLE_EQ(f.W, 320);
  EXPECT_DOUBLE_EQ(f.H, 480);
  EXPECT_DOUBLE_EQ(f.cx, 160);
  EXPECT_DOUBLE_EQ(f.top, 0);
  EXPECT_DOUBLE_EQ(ui->x, 0);
  // The turned frame keeps the fixed edge offsets: the pause button sits 35 in from the right.
  EXPECT_DOUBLE_EQ(ui->pause_button->x, f.right - 35);
}

}  // namespace
}  // namespace game::minigame_lib_ui
