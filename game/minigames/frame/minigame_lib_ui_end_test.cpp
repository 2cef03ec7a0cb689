// Game over: best scores, rewards and their reports, the panel and its buttons, leaving and
// restarting; pause, the back key and the continue offer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/particles/kit.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/state/kill_test_support.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::minigame_lib_ui {
namespace {

using testing::FrameTest;

class FrameGameOver : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    record_analytics();
    gn = std::make_shared<lib_gamenetworks::Facade>();
    g->gamenetworks = gn;
  }
  // Plays to a score and ends the game with no continue to offer.
  void end_with(const std::string& scene, double score, bool finished = false,
                const std::optional<std::string>& title = std::nullopt) {
    make(scene);
    ui->set_score_text(score);
    ui->death_controller(finished, title);
    h->advance(400);
  }
  std::string result() { return text("result_text") ? text("result_text")->props.value("key", "") : ""; }
  Json scores() { return load_scores(); }
  std::shared_ptr<lib_gamenetworks::Facade> gn;
};

TEST_F(FrameGameOver, TheFirstScoreIsABestAndItsMedalFollowsTheButtons) {
  set_diamonds(0);
  end_with("minigame_bubbles", 120);
  EXPECT_EQ(scores()["minigame_bubbles"], 120);
  EXPECT_EQ(result(), "mng_new_hiscore");
  ASSERT_TRUE(find("home"));
  EXPECT_TRUE(find("home")->is_visible);  // no interstitial due: the buttons come at once
  EXPECT_FALSE(find("medal"));
  h->advance(550);
  EXPECT_TRUE(find("medal"));
  EXPECT_EQ(sounds("mng_stars"), 1);
  ASSERT_EQ(gn->scores.size(), 1u);
  EXPECT_EQ(gn->scores[0], std::make_pair(std::string("minigame_bubbles"), 120.0));

  end_with("minigame_bubbles", 120);
  EXPECT_EQ(result(), "mng_new_hiscore");
  end_with("minigame_bubbles", 119);
  EXPECT_EQ(result(), "mng_try_again");
  EXPECT_EQ(text("best_line_value")->text, "120");
  EXPECT_EQ(scores()["minigame_bubbles"], 120);
}

TEST_F(FrameGameOver, AScoreOfNothingSavesSubmitsAndPaysNothing) {
  set_diamonds(0);
  const double coins = stat("coins");
  end_with("minigame_bubbles", 0);
  EXPECT_FALSE(std::filesystem::exists(docs / "scores.dat"));
  EXPECT_TRUE(gn->scores.empty());
  EXPECT_EQ(stat("coins"), coins);
  h->advance(1000);
  EXPECT_EQ(sounds("mng_end_score"), 0);
  EXPECT_EQ(ui->c_incr, 0);
}

TEST_F(FrameGameOver, TheRewardIsPaidAndReported) {
  set_diamonds(0);
  auto challenge = record("daily_challenge");
  const double coins = stat("coins");
  end_with("minigame_bubbles", 250);
  EXPECT_EQ(stat("coins"), coins + 11);
  EXPECT_EQ(gn->achievements.back(), std::make_pair(std::string("achievement_millionaire"), 11.0));
  ASSERT_EQ(analytics("minigames").size(), 1u);
  EXPECT_EQ(analytics("minigames")[0]["minigame_coins"], 11);
  ASSERT_EQ(challenge->size(), 1u);
  EXPECT_EQ((*challenge)[0]["earned"], 11);
  EXPECT_EQ((*challenge)[0]["level"], 1);
  EXPECT_EQ((*challenge)[0]["is_hiscore"], true);
  h->advance(700);
  EXPECT_EQ(sounds("mng_end_score"), 1);
  for (auto [score, reported] : {std::pair{134.0, 130.0}, std::pair{135.0, 140.0}}) {
    end_with("minigame_crossy", score);
    EXPECT_EQ(analytics("post_score").back()["score"], reported) << score;
  }
}

TEST_F(FrameGameOver, TheDoubleCoinsOfferTakesTheTallerPanelAndPaysOnceOnAWatchedVideo) {
  set_diamonds(0);
  // Without a ready video, or for the hen's eggs, or for no reward: the shorter panel.
  struct Case {
    std::string scene;
    double score;
    bool ready, offer;
  };
  for (const Case& c : {Case{"minigame_bubbles", 250, false, false}, Case{"minigame_hen", 200, true, false},
                        Case{"minigame_bubbles", 10, true, false}, Case{"minigame_bubbles", 250, true, true}}) {
    video_ready(c.ready, "double_coins_minigame");
    end_with(c.scene, c.score);
    const std::string what = c.scene + " " + std::to_string(c.score);
    EXPECT_EQ(bool(find("double_coins_button")), c.offer) << what;
    auto panel = std::dynamic_pointer_cast<engine::display::Group>(find("game_over_panel"));
    ASSERT_TRUE(panel) << what;
    auto box = std::dynamic_pointer_cast<home_lib_interface::UiBgBox>(panel->child(0));
    ASSERT_TRUE(box) << what;
    EXPECT_EQ(box->box_height, c.offer ? 300 : 259) << what;
    // The title moves up by e = 20 with the offer, the result line down.
    const auto& f = state().frame;
    EXPECT_DOUBLE_EQ(text("game_over_title")->y, f.cy - 103 - (c.offer ? 20 : 0)) << what;
    EXPECT_DOUBLE_EQ(text("result_text")->y, f.cy - 4 + (c.offer ? 20 : 0)) << what;
  }
  // The offer drops in with the buttons; a tap plays its video.
  auto button = find("double_coins_button");
  EXPECT_TRUE(button->is_visible);
  const double coins = stat("coins");
  events->clear();
  h->advance(home_lib_interface::kSpendGuardMs);  // it waits out the spending guard from when it shows
  press(button, 600);
  ASSERT_FALSE(ads->videos_shown.empty());
  EXPECT_EQ(ads->videos_shown.back(), "double_coins_minigame");
  h->rt().bus().post("rewarded_video_event", {{"action", "playback_ended"}, {"success", false}});
  h->advance(50);
  EXPECT_EQ(stat("coins"), coins) << "an unwatched video pays nothing";
  EXPECT_EQ(text("earned_amount")->text, "11");
  // Its three reports follow every playback.
  ASSERT_EQ(analytics("rewarded_video").size(), 1u);
  EXPECT_EQ(analytics("rewarded_video")[0]["rewarded_video_reward"], "Double coins");
  ASSERT_EQ(analytics("rewarded_video_minigame").size(), 1u);
  EXPECT_EQ(analytics("rewarded_video_minigame")[0]["coins_doubled_string"], "15 coins");
  EXPECT_EQ(analytics("rewarded_video_minigame")[0]["coins_doubled_number"], 11);
  EXPECT_EQ(analytics("minigames_ads").back()["location"], "double_coins");
  // A watched video doubles the amount shown and pays it once more, once.
  end_with("minigame_bubbles", 250);
  const double paid = stat("coins");
  press(find("double_coins_button"), 600);
  h->rt().bus().post("rewarded_video_event", {{"action", "playback_ended"}, {"success", true}});
  h->advance(50);
  EXPECT_EQ(stat("coins"), paid + 11);
  EXPECT_EQ(text("earned_amount")->text, "22");
  h->rt().bus().post("rewarded_video_event", {{"action", "playback_ended"}, {"success", true}});
  h->advance(50);
  EXPECT_EQ(stat("coins"), paid + 11) << "doubled once";
}

TEST_F(FrameGameOver, TheHenPaysEggsAndReportsOnlyToTheChallenge) {
  auto challenge = record("daily_challenge");
  const double eggs = lib_stats::get_food_qty(56), coins = stat("coins");
  end_with("minigame_hen", 200);
  EXPECT_EQ(lib_stats::get_food_qty(56), eggs + 4);
  EXPECT_EQ(stat("coins"), coins);
  EXPECT_TRUE(analytics("minigames").empty());
  EXPECT_TRUE(analytics("post_score").empty());
  EXPECT_TRUE(gn->achievements.empty());
  EXPECT_EQ(challenge->back()["earned"], 4);
  EXPECT_TRUE(challenge->back()["level"].is_null());
  EXPECT_TRUE(find("earned_icon"));
  EXPECT_TRUE(gn->scores.empty());  // no leaderboard for the hen
}

TEST_F(FrameGameOver, AFinishedGameWinsWithoutAContinue) {
  set_diamonds(50);
  lib_stats::state().scratch.erase("x");
  const std::string completed = g->curr_lang["mng_game_completed"]["text"];
  lib_stats::set_best_score("minigame_golf", 500);
  end_with("minigame_golf", 40, true, completed);
  EXPECT_EQ(ui->current_state, "game_over");
  EXPECT_EQ(text("game_over_title")->text, completed);
  EXPECT_EQ(result(), "mng_you_win");
  EXPECT_EQ(stat("diamonds"), 50);
}

TEST_F(FrameGameOver, AnUnreadableScoresFileIsKeptAside) {
  set_diamonds(0);
  // The file as an older save left it, read as the store reads one.
  { std::ofstream(docs / "scores.dat") << "{ not json"; }
  lib_stats::load_best_scores();
  end_with("minigame_bubbles", 60);
  EXPECT_EQ(scores()["minigame_bubbles"], 60);
  bool kept = false;
  for (const auto& e : std::filesystem::directory_iterator(docs))
    kept |= e.path().filename().string().rfind("scores.dat.broken", 0) == 0;
  EXPECT_TRUE(kept);
  { std::ofstream(docs / "scores.dat") << R"({"minigame_bubbles": "lots", "minigame_golf": 30})"; }
  lib_stats::load_best_scores();
  end_with("minigame_bubbles", 10);
  EXPECT_EQ(result(), "mng_new_hiscore");
  EXPECT_EQ(scores()["minigame_golf"], 30);
}

// A new best and its reward are one saved change: killed at any write step, the restarted game
// has both or neither; the best is in scores.dat once the change is stored.
TEST_F(FrameGameOver, ABestAndItsRewardKilledAtAnyWriteStepAreStoredTogether) {
  set_diamonds(0);
  end_with("minigame_bubbles", 100);
  const double coins = stat("coins");
  std::vector<double> paid_coins;  // the coins stored with the new best
  const int kills = game::state_testing::kill_at_every_step(
      docs, [&] { end_with("minigame_bubbles", 120); },
      [&](int n, const game::state_testing::OnDisk& d) {
        const Json stats = d.doc.value("stats", Json::object());
        const Json stored = stats.value("coins", Json(0));
        const double stored_coins = stored.is_number() ? stored.get<double>() : -1;
        auto it = d.items.find("scores");
        const Json best = it == d.items.end() ? Json() : it->second.value("minigame_bubbles", Json());
        if (best == 120) paid_coins.push_back(stored_coins);
        else EXPECT_TRUE(stored_coins == coins && best == 100)
            << "killed at step " << n << ": coins " << stored_coins << ", best " << best.dump();
      });
  EXPECT_GE(kills, 3);
  // Stored whole, the best is published to scores.dat; every kill that kept it kept the reward.
  end_with("minigame_bubbles", 120);
  ASSERT_GT(ui->c_incr, 0);
  for (double c : paid_coins) EXPECT_EQ(c, stat("coins"));
  auto file = utils::loadTable("scores.dat");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ((*file)["minigame_bubbles"], 120);
}

TEST_F(FrameGameOver, TheBackKeyWaitsForTheButtonsWhileAnInterstitialIsDue) {
  set_diamonds(0);
  g->zerilo_settings["showAds"] = true;
  ads->loaded.push_back("minigame_game_over_interstitial");
  scenes->goto_scene("home_kitchen");
  h->advance(50);
  lib_stats::state().scratch["minigame_return_scene"] = "home_kitchen";
  ui = enter("minigame_bubbles");
  ASSERT_TRUE(ui);
  ui->set_score_text(30);
  ui->death_controller();
  h->advance(1500);  // the dim, then a second before the interstitial
  ASSERT_FALSE(ads->requests.empty());
  EXPECT_EQ(ads->requests.back(), "minigame_game_over_interstitial");
  EXPECT_FALSE(find("home")->is_visible);
  auto back = [this] { dynamic_cast<GameScene*>(scenes->current())->onBackButtonPressed(); };
  back();
  h->advance(100);
  EXPECT_EQ(scenes->current_name(), "minigame_bubbles");
  h->advance(5000);  // the fallback shows the buttons
  EXPECT_TRUE(find("home")->is_visible);
  back();
  h->advance(300);
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  EXPECT_EQ(lib_stats::state().scratch["return_from_minigame"], "minigame_bubbles");
  EXPECT_FALSE(lib_stats::state().scratch.contains("minigame_return_scene"));
  ui.reset();
}

TEST_F(FrameGameOver, ARestartKeepsTheReturnSceneAndBuildsAFreshFrame) {
  set_diamonds(0);
  lib_stats::state().scratch["minigame_return_scene"] = "home_kitchen";
  lib_stats::set_stats_data("sleep", 100, true);
  ui = enter("minigame_golf");
  ui->set_score_text(10);
  ui->death_controller();
  h->advance(400);
  auto first = ui;
  press(find("restart"));
  h->advance(600);
  EXPECT_EQ(scenes->current_name(), "minigame_golf");
  auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
  ASSERT_TRUE(s && s->ui());
  EXPECT_NE(s->ui(), first);
  EXPECT_EQ(s->ui()->current_state, "game");
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(lib_stats::state().scratch["minigame_return_scene"], "home_kitchen");
  ui.reset();
}

// ---- pause and continue ----

class FrameContinue : public FrameGameOver {
 protected:
  // Loses a game of golf (hearts, a continue) with the diamonds and the video given.
  void lose(double diamonds, bool video) {
    set_diamonds(diamonds);
    video_ready(video, "minigame_game_over_video");
    video_ready(video, "minigame_rent_video");  // the video button's own readiness
    h->rt().bus().post("rewarded_video_event", Json{{"action", "preload"}});
    ui->death_controller();
    h->frame();
  }
  std::string price() { return ui->price_pill ? ui->price_pill->price->text : ""; }
  // Past the offer's tap guard: its paid buttons take taps from now on.
  void settle() { h->advance(home_lib_interface::kSpendGuardMs); }
  static void centre(const NodePtr& n, double& x, double& y) {
    const auto b = n->content_bounds();
    x = (b.x_min + b.x_max) / 2;
    y = (b.y_min + b.y_max) / 2;
  }
};

TEST_F(FrameContinue, TheOfferFollowsTheDiamondsAndTheVideo) {
  struct Case {
    double diamonds;
    bool video;
    double height;
    bool price_shown;
  };
  for (const Case& c : {Case{5, true, 200, true}, Case{5, false, 156, true}, Case{0, true, 158, false}}) {
    make("minigame_golf");
    lose(c.diamonds, c.video);
    ASSERT_EQ(ui->current_state, "continue") << c.diamonds << " " << c.video;
    EXPECT_DOUBLE_EQ(ui->continue_box->box_height, c.height);
    EXPECT_EQ(ui->price_pill->is_visible, c.price_shown);
    EXPECT_EQ(ui->videos_group->is_visible, c.video);
  }
  make("minigame_golf");
  lose(0, false);
  EXPECT_EQ(ui->current_state, "game_over");
  ASSERT_FALSE(analytics("rewarded_video_continue_minigame").empty());
  EXPECT_EQ(analytics("rewarded_video_continue_minigame").back()["continue_minigame_video"], "no_fill");
}

TEST_F(FrameContinue, EachPaidContinueCostsOneMoreAndVideosLeaveThePrice) {
  make("minigame_golf");
  ui->decrease_lives(3);
  h->advance(800);
  lose(5, true);
  EXPECT_EQ(price(), " 1 ");
  settle();
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 200);
  EXPECT_EQ(stat("diamonds"), 4);
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_EQ(game->continues, 1);
  EXPECT_TRUE(ui->heart_full(1));
  lose(4, true);
  EXPECT_EQ(price(), " 2 ");
  settle();
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 200);
  EXPECT_EQ(stat("diamonds"), 2);
  // A watched video: the thanks panel, then the back key goes on like the play button.
  lose(2, true);
  ASSERT_TRUE(ui->videos_group->find("continue_video_button"));
  settle();
  press(ui->videos_group->find("continue_video_button"), 50);
  ASSERT_EQ(ads->videos_shown.size(), 1u);
  EXPECT_TRUE(ui->back_button_disabled);
  h->rt().bus().post("rewarded_video_event", Json{{"action", "playback_ended"}, {"success", true}});
  EXPECT_TRUE(ui->thanks_panel->is_visible);
  EXPECT_EQ(ui->continue_title->text, g->curr_lang["mng_cnt_title"]["text"].get<std::string>());
  EXPECT_EQ(g->session["shown_videos"], 1);
  ui->on_back_button();
  h->advance(400);
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_EQ(game->continues, 3);
  lose(10, false);
  EXPECT_EQ(price(), " 3 ");
}

TEST_F(FrameContinue, TheClockEndsInGameOverOnceAndTheBackKeyWaitsForIt) {
  make("minigame_golf");
  ui->set_score_text(40);
  lose(5, false);
  h->advance(1000);
  ui->on_back_button();
  EXPECT_EQ(ui->current_state, "continue");
  h->advance(3100);
  EXPECT_EQ(ui->current_state, "game_over");
  EXPECT_TRUE(ui->full_bg->is_visible);
  h->advance(100);
  EXPECT_TRUE(find("home"));
  const double coins = stat("coins");
  resume_clock(true);  // a shop closing over the panel brings nothing back
  h->advance(5000);
  EXPECT_FALSE(ui->continue_popup->is_visible);
  EXPECT_EQ(stat("coins"), coins);
  EXPECT_EQ(analytics("minigames").size(), 1u);
}

TEST_F(FrameContinue, QuittingFromThePausePaysAndSaves) {
  make("minigame_bubbles");
  ui->set_score_text(40);
  const double coins = stat("coins");
  const double t0 = ui->start_time;
  press(ui->pause_button);
  EXPECT_EQ(ui->current_state, "pause");
  EXPECT_EQ(game->pauses, 1);
  ASSERT_TRUE(ui->pause_start_time);
  const double paused_at = *ui->pause_start_time;
  h->advance(10000);
  press(find("resume"));  // answers 300 ms after the tap, 100 ms before now
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_NEAR(ui->start_time - t0, h->rt().time_ms() - 100 - paused_at, 20);
  EXPECT_GT(ui->start_time - t0, 10000);
  press(ui->pause_button);
  press(find("end_game"));
  EXPECT_EQ(ui->current_state, "game_over");
  EXPECT_EQ(stat("coins"), coins + 1);
  EXPECT_EQ(scores()["minigame_bubbles"], 40);
  EXPECT_EQ(analytics("minigame_exit").size(), 1u);
}

// The offer opens under the playing finger: the touch that was down, and a tap in its first
// 1.5 s (its paid buttons drawn faded meanwhile), never spend the diamonds; a tap after that does.
TEST_F(FrameContinue, TheOfferSpendsNothingForATapMeantForTheGame) {
  make("minigame_golf");
  lose(5, false);
  double x = 0, y = 0;
  centre(ui->price_pill, x, y);
  make("minigame_golf");
  h->touch(1, engine::TouchPhase::began, x, y);  // the shot that lost the last life
  h->frame();
  lose(5, false);
  ASSERT_EQ(ui->current_state, "continue");
  h->advance(600);
  h->touch(1, engine::TouchPhase::ended, x, y);
  h->frame();
  EXPECT_EQ(lib_stats::stat("diamonds", true), 5) << "the finger that was down";
  EXPECT_EQ(ui->current_state, "continue");
  make("minigame_golf");
  lose(5, false);
  const double faded = ui->price_pill->alpha;
  h->advance(200);
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 50);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 5) << "a tap at 200 ms";
  h->advance(home_lib_interface::kSpendGuardMs - 500);
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 50);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 5) << "a tap at 1.3 s";
  EXPECT_DOUBLE_EQ(faded, home_lib_interface::kSpendGuardAlpha);
  h->advance(300);
  EXPECT_DOUBLE_EQ(ui->price_pill->alpha, faded) << "the touches have not rested yet";
  h->advance(home_lib_interface::kSpendRestMs - 300);
  EXPECT_DOUBLE_EQ(ui->price_pill->alpha, 1) << "drawn as it was once the touches rested";
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 400);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 4) << "one tap pays the price, 1";
  EXPECT_EQ(ui->current_state, "game");
}

// A player who keeps tapping at the game's pace on the offer's price never pays: the clock
// runs out and the game ends. Tapping on in that rhythm at the game-over panel's
// double-coins button starts no video.
TEST_F(FrameContinue, TapsInTheGamesRhythmSpendNothingAndStartNoVideo) {
  make("minigame_golf");
  ui->set_score_text(250);
  video_ready(true, "double_coins_minigame");
  lose(5, false);
  ASSERT_EQ(ui->current_state, "continue");
  double x = 0, y = 0;
  centre(ui->price_pill, x, y);
  const auto rhythm = [&](int taps, const std::function<void(double&, double&)>& aim) {
    for (int i = 0; i < taps; ++i) {
      aim(x, y);
      h->tap(x, y);
      h->advance(250 - 2 * h->rt().frame_ms());
    }
  };
  rhythm(24, [](double&, double&) {});  // 6 s
  EXPECT_EQ(lib_stats::stat("diamonds", true), 5);
  EXPECT_EQ(ui->current_state, "game_over") << "the clock ran out under the taps";
  ASSERT_TRUE(find("double_coins_button"));
  rhythm(40, [this](double& ax, double& ay) {
    if (auto b = find("double_coins_button"); b && b->is_visible) centre(b, ax, ay);
  });
  EXPECT_TRUE(ads->videos_shown.empty()) << "a tap in the game's rhythm started the video";
  h->advance(home_lib_interface::kSpendRestMs);
  press(find("double_coins_button"), 400);
  EXPECT_EQ(ads->videos_shown, std::vector<std::string>{"double_coins_minigame"}) << "after a rest";
}

TEST_F(FrameContinue, AFailedVideoBringsTheClockBackOrEndsTheGame) {
  make("minigame_golf");
  lose(0, true);
  settle();
  press(ui->videos_group->find("continue_video_button"), 50);
  video_ready(false, "minigame_game_over_video");
  h->rt().bus().post("rewarded_video_event", Json{{"action", "playback_ended"}, {"success", false}});
  h->advance(400);
  EXPECT_EQ(ui->current_state, "game_over");
  make("minigame_golf");
  lose(0, true);
  settle();
  press(ui->videos_group->find("continue_video_button"), 50);
  h->rt().bus().post("rewarded_video_event", Json{{"action", "playback_ended"}, {"success", false}});
  EXPECT_EQ(ui->current_state, "continue");
  EXPECT_TRUE(ui->videos_group->is_visible);
}

}  // namespace
}  // namespace game::minigame_lib_ui

namespace game::minigame_lib_ui {
namespace {

TEST_F(FrameContinue, ShortOfDiamondsAtThePriceTheBuyMoreDialogHoldsTheClock) {
  ui = enter("minigame_golf");  // in its scene, under the HUD's popups
  lose(5, false);
  h->advance(home_lib_interface::kSpendGuardMs);
  set_diamonds(0);  // spent elsewhere while the offer was up
  press(std::static_pointer_cast<engine::display::Node>(ui->price_pill), 200);
  auto hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  EXPECT_TRUE(hud->minigame_mode);
  EXPECT_FALSE(ui->continue_popup->is_visible);
  h->advance(5000);
  EXPECT_EQ(ui->current_state, "continue");  // the clock waits
  ASSERT_TRUE(h->tap("play_button"));  // the dialog's play button, closing after its press bounce
  h->advance(400);
  EXPECT_FALSE(hud->popup());
  EXPECT_TRUE(ui->continue_popup->is_visible);
  h->advance(2000);
  EXPECT_EQ(ui->current_state, "continue");
  h->advance(1000);
  EXPECT_EQ(ui->current_state, "game_over");  // the clock went on from where it stopped
  ui.reset();
}

class FrameScene : public FrameTest {};

TEST_F(FrameScene, TheSceneBuildsTheFramePausesOnSuspendAndTearsDownWhenLeft) {
  ui = enter("minigame_golf");
  ASSERT_TRUE(ui);
  auto* scene = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
  ASSERT_TRUE(scene);
  EXPECT_EQ(state().mng_bg_sound, "mng_bg_music");
  // The game lies under the frame in the scene's view.
  EXPECT_LT(scene->view()->index_of(scene->game().object.get()), scene->view()->index_of(ui.get()));
  scene->onApplicationEvent("suspend");
  EXPECT_EQ(game->pauses, 1);
  EXPECT_EQ(ui->current_state, "pause");
  engine::particles::Kit::global(h->rt()).set_frozen(false);
  scene->onApplicationEvent("resume");
  // Golf's pause never froze the particles, so its resume leaves them going.
  EXPECT_FALSE(engine::particles::Kit::global(h->rt()).frozen());
  scene->onApplicationEvent("suspend");  // already paused: nothing more
  EXPECT_EQ(game->pauses, 1);
  scene->onBackButtonPressed();
  EXPECT_EQ(ui->current_state, "game");
  EXPECT_EQ(game->pauses, 2);
  auto object = scene->game().object;
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  EXPECT_TRUE(object->destroyed());
  EXPECT_TRUE(ui->destroyed());
  EXPECT_EQ(scenes->get_scene("minigame_golf"), nullptr);
  ui.reset();
}

}  // namespace
}  // namespace game::minigame_lib_ui

namespace game::minigame_lib_ui {
namespace {

TEST_F(FrameGameOver, TheLeaderboardsButtonNeedsGameServicesAndTheirSwitches) {
  set_diamonds(0);
  g->session["gpgs"] = true;
  g->zerilo_settings["game_services_enabled"] = true;
  end_with("minigame_bubbles", 30);
  ASSERT_TRUE(find("leaderboards"));
  EXPECT_DOUBLE_EQ(find("home")->x, state().frame.cx - 70);
  press(find("leaderboards"));
  EXPECT_EQ(gn->signouts, 1);  // not signed in: a sign-in instead
  EXPECT_EQ(gn->user_signins, 1);
  gn->initialized = true;
  press(find("leaderboards"));
  EXPECT_EQ(gn->leaderboards_shown, std::vector<std::string>{"minigame_bubbles"});
  end_with("minigame_hen", 100);  // no leaderboard for the hen
  EXPECT_FALSE(find("leaderboards"));
  g->reset_module<ModuleState>();
  g->zerilo_settings["local_game_services"] = true;
  end_with("minigame_bubbles", 40);
  EXPECT_FALSE(find("leaderboards"));
  EXPECT_EQ(gn->scores.size(), 1u);  // only the first game reached the leaderboard
}

}  // namespace
}  // namespace game::minigame_lib_ui
