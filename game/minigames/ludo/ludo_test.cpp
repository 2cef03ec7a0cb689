// The ludo scene headless: the set-up and its file, play through the wheel and the figures,
// the computer's turn, pausing, the game over with its coins, the back key and suspend.
#include "game/minigames/ludo/ludo.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "game/interface/home_lib_interface.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_ludo {
namespace {

using minigame_lib_ui::testing::FrameTest;
using minigame_lib_ui::testing::slider_frames;

class Ludo : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    challenges = record("daily_challenge");
    minigames = record("minigame");
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_ludo") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  void write_file(const std::string& text) {
    std::ofstream(docs / "ludo_minigame.json") << text;
  }
  Json read_file() {
    std::ifstream f(docs / "ludo_minigame.json");
    return Json::parse(f, nullptr, false);
  }
  void open() {
    scenes->goto_scene("minigame_ludo");
    h->advance(600);
    game = current_game();
    ASSERT_TRUE(game);
  }
  std::shared_ptr<MinigameLudo> current_game() {
    for (const auto& c : scenes->current()->view()->children())
      if (auto g = std::dynamic_pointer_cast<MinigameLudo>(c)) return g;
    return nullptr;
  }
  NodePtr node(const std::string& n) { return game ? game->find(n) : nullptr; }
  void tap(const std::string& n, double wait = 400) {
    auto o = node(n);
    ASSERT_TRUE(o) << n;
    const auto b = o->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    h->advance(wait);
  }
  std::shared_ptr<SetupDialog> setup() {
    auto it = game->items.find("dialog");
    return it == game->items.end() ? nullptr : std::dynamic_pointer_cast<SetupDialog>(it->second);
  }
  std::shared_ptr<LudoDialog> dialog() {
    auto it = game->items.find("dialog");
    return it == game->items.end() ? nullptr : std::dynamic_pointer_cast<LudoDialog>(it->second);
  }
  // Spins the wheel with a tap and waits until a face is read.
  void spin() {
    tap("wheel", 50);
    for (int i = 0; i < 2000 && !game->dice->prize_shown; ++i) h->advance(17);
    ASSERT_TRUE(game->dice->prize_shown);
  }
  // Seat 1's last figure lands in the column's last free place: 104, 103, 102 finished, it at 101.
  void finish_seat_one() {
    for (int n = 1; n <= 4; ++n) {
      Figure* f = game->rules.figure(1, n);
      f->state = n == 1 ? FigureState::end_field : FigureState::home_completed;
      f->position = n == 1 ? 101 : 106 - n;
    }
    game->rules.last_roll = 0;
    game->rules.land(*game->rules.figure(1, 1), 101);
  }
  std::shared_ptr<MinigameLudo> game;
  std::shared_ptr<std::vector<Json>> challenges, minigames;
};

TEST_F(Ludo, TheFirstVisitShowsAndWritesTheDefaults) {
  open();
  auto d = setup();
  ASSERT_TRUE(d);
  EXPECT_EQ(game->game_mode, "options");
  EXPECT_EQ(d->settings.players, (std::array<int, 4>{1, 3, 2, 3}));
  EXPECT_EQ(d->settings.difficulty, 4);
  EXPECT_TRUE(d->play_enabled);
  EXPECT_EQ(read_file(), Json::parse(R"({"players":[1,3,2,3],"difficulty":4})"));
  // The HUD was made for its dialogs and stays out of sight.
  ASSERT_TRUE(home_lib_interface::main_interface());
  EXPECT_FALSE(home_lib_interface::main_interface()->is_visible);
}

TEST_F(Ludo, AWrongShapedFileIsRepairedAndWrittenAtOnce) {
  write_file(R"({"players": [1], "difficulty": 40})");
  open();
  EXPECT_EQ(setup()->settings.players, (std::array<int, 4>{1, 3, 2, 3}));
  EXPECT_EQ(setup()->settings.difficulty, 4);
  EXPECT_EQ(read_file(), Json::parse(R"({"players":[1,3,2,3],"difficulty":4})"));
  EXPECT_GE(lines_with("players, difficulty not of its shape"), 1);
}

TEST_F(Ludo, SeatButtonsCycleAndNoPersonGreysPlay) {
  write_file(R"({"players": [1, 3, 3, 3], "difficulty": 2})");
  open();
  auto d = setup();
  for (int expect : {2, 3, 1}) {
    tap("seat_1", 200);
    EXPECT_EQ(d->settings.players[0], expect);
  }
  tap("seat_1", 200);  // computer: nobody is a person now
  EXPECT_FALSE(d->play_enabled);
  tap("button_play");
  EXPECT_EQ(game->game_mode, "options");
  EXPECT_TRUE(setup());
  tap("seat_1", 200);
  tap("seat_1", 200);  // person again
  EXPECT_TRUE(d->play_enabled);
}

TEST_F(Ludo, TheFiguresAreChosenByNumberOrSlider) {
  open();
  auto d = setup();
  ASSERT_TRUE(h->tap("figures_2")) << "a scripted tap finds the area by its name";
  h->advance(100);
  EXPECT_EQ(d->settings.difficulty, 2);
  EXPECT_EQ(figures_for_slider(50), 3);
  EXPECT_EQ(figures_for_slider(49.5), 2);
  EXPECT_EQ(figures_for_slider(16.4), 1);
  EXPECT_EQ(figures_for_slider(83), 4);
  d->set_difficulty(7);
  EXPECT_EQ(d->settings.difficulty, 4);
  // The slider is drawn from its sheet: left end, middle and right end, then the knob.
  EXPECT_EQ(slider_frames(d->slider), (std::vector<int>{3, 1, 2, 5}));
}

TEST_F(Ludo, PlayWritesTheSetUpAndHomeDoesNot) {
  write_file(R"({"players": [1, 3, 2, 3], "difficulty": 4})");
  open();
  tap("figures_1", 100);
  tap("button_home");
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
  EXPECT_EQ(read_file()["difficulty"], 4);
  EXPECT_FALSE(lib_stats::state().scratch.contains("return_from_minigame"));

  open();
  tap("figures_2", 100);
  tap("button_play");
  EXPECT_EQ(read_file()["difficulty"], 2);
  EXPECT_EQ(game->game_mode, "game");
  EXPECT_FALSE(setup());
  ASSERT_TRUE(node("figure_11"));
  ASSERT_TRUE(node("figure_32"));
  EXPECT_FALSE(node("figure_13"));
  EXPECT_FALSE(node("figure_21"));
  ASSERT_FALSE(minigames->empty());
  EXPECT_EQ(minigames->back()["which"], "minigame_ludo");
  EXPECT_EQ(minigames->back()["start"], true);
}

TEST_F(Ludo, AFigureLeavesTheYardOnASixAndTheComputerTakesItsTurn) {
  write_file(R"({"players": [1, 3, 2, 3], "difficulty": 1})");
  open();
  tap("button_play");
  ASSERT_EQ(game->rules.current_player, 1);
  // A tap on the wheel spins it; the face read is the roll.
  spin();
  EXPECT_GE(game->rules.last_roll, 1);
  // Whatever it was, the next roll here is a six that frees the figure.
  h->advance(200);
  game->rules.current_player = 1;
  game->rules.current_index = 1;
  game->rules.last_roll = 6;
  game->dice->can_roll = false;  // as after a person's release
  game->game_logic("dice_rolled");
  tap("wheel", 50);  // refused: a figure is to be chosen
  EXPECT_FALSE(game->dice->model.speed && *game->dice->model.speed > 0);
  tap("figure_11", 600);
  EXPECT_EQ(game->rules.figure(1, 1)->position, 48);
  EXPECT_EQ(game->rules.figure(1, 1)->state, FigureState::play_field);
  // A six keeps the turn with the person.
  EXPECT_EQ(game->rules.current_player, 1);
  EXPECT_TRUE(game->dice->can_roll);
  // A roll of 2 walks two squares, then the computer has the wheel.
  game->rules.last_roll = 2;
  game->dice->can_roll = false;
  game->game_logic("dice_rolled");
  tap("figure_11", 800);
  EXPECT_EQ(game->rules.figure(1, 1)->position, 2);
  EXPECT_EQ(game->rules.current_player, 3);
  EXPECT_FALSE(game->dice->can_roll);
  tap("wheel", 50);  // the computer's turn: refused
  h->advance(450);
  EXPECT_TRUE(game->dice->model.speed && *game->dice->model.speed > 0);  // its push, 500 ms on
  for (int i = 0; i < 2000 && !game->dice->prize_shown; ++i) h->advance(17);
  EXPECT_TRUE(game->dice->prize_shown);
}

TEST_F(Ludo, PausingFreezesAComputersWalkAndTheWheel) {
  write_file(R"({"players": [1, 3, 2, 3], "difficulty": 1})");
  open();
  tap("button_play");
  Figure* f = game->rules.figure(3, 1);
  f->position = 30;
  f->state = FigureState::play_field;
  game->rules.current_player = 3;
  game->rules.current_index = 2;
  game->rules.last_roll = 5;
  game->game_logic("dice_rolled");
  h->advance(250 + 160);  // the choice, then the first step
  tap("button_pause", 300);
  const double x = node("figure_31")->x;
  EXPECT_EQ(game->game_mode, "pause");
  EXPECT_TRUE(dialog());
  h->advance(2000);
  EXPECT_DOUBLE_EQ(node("figure_31")->x, x);
  EXPECT_EQ(f->position, 30);
  tap("button_resume", 400);
  EXPECT_EQ(game->game_mode, "game");
  h->advance(1500);
  EXPECT_EQ(f->position, 35);
}

TEST_F(Ludo, QuittingBeforeAnyoneFinishedPaysNothingAndHomeMarksTheReturn) {
  const double before = stat("coins");
  open();
  tap("button_play");
  tap("button_pause", 300);
  tap("button_end_game", 500);
  EXPECT_EQ(game->game_mode, "game_over_shown");
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialog()->game_over);
  EXPECT_EQ(game->coins, 0);
  EXPECT_DOUBLE_EQ(stat("coins"), before);
  ASSERT_FALSE(challenges->empty());
  EXPECT_EQ(challenges->back()["earned"], 0);
  EXPECT_EQ(challenges->back()["task"], "minigame_end");
  EXPECT_EQ(challenges->back()["minigame_name"], "minigame_ludo");
  tap("button_home");
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
  EXPECT_EQ(lib_stats::state().scratch["return_from_minigame"], "minigame_ludo");
}

TEST_F(Ludo, AFinishedPersonIsPaidItsPlace) {
  write_file(R"({"players": [1, 3, 2, 3], "difficulty": 4})");
  const double before = stat("coins");
  open();
  tap("button_play");
  // The person finishes first: the game ends, the computer ranked second.
  finish_seat_one();
  game->game_logic("next_move");
  h->advance(500);
  EXPECT_EQ(game->rules.winners.size(), 2u);
  EXPECT_EQ(game->coins, 64);
  EXPECT_DOUBLE_EQ(stat("coins"), before + 64);
}

TEST_F(Ludo, AQuitAfterOnePersonFinishedPaysOnlyTheFinished) {
  // Two persons and a computer: the first person home leaves the game going on.
  write_file(R"({"players": [1, 1, 2, 3], "difficulty": 4})");
  const double before = stat("coins");
  open();
  tap("button_play");
  finish_seat_one();
  ASSERT_FALSE(game->rules.game_over);
  game->game_logic("next_move");
  h->advance(500);
  tap("button_pause", 300);
  tap("button_end_game", 500);
  ASSERT_TRUE(dialog() && dialog()->game_over);
  // Ranked alone, with no computer among the ranked: 1 x 4 x 2.
  EXPECT_EQ(game->rules.winners.size(), 1u);
  EXPECT_EQ(game->coins, 8);
  EXPECT_DOUBLE_EQ(stat("coins"), before + 8);
  ASSERT_FALSE(challenges->empty());
  EXPECT_EQ(challenges->back()["earned"], 8);
}

TEST_F(Ludo, DoubleCoinsAreOfferedAtZeroCoinsAndTheInterstitialBlocksTheBackKey) {
  video_ready(true, "double_coins_minigame");
  ads->loaded.push_back("minigame_game_over_interstitial");
  g->zerilo_settings["showAds"] = true;
  open();
  tap("button_play");
  tap("button_pause", 300);
  tap("button_end_game", 300);
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialog()->double_coins);
  EXPECT_TRUE(game->back_button_disabled);
  scenes->current()->view();  // the back key does nothing while the ad is due
  auto* s = dynamic_cast<GameScene*>(scenes->current());
  ASSERT_TRUE(s);
  s->onBackButtonPressed();
  h->advance(100);
  EXPECT_EQ(scenes->current_name(), "minigame_ludo");
  h->advance(2000);  // the buttons come whatever the ad did
  EXPECT_FALSE(game->back_button_disabled);
  EXPECT_TRUE(node("button_home")->is_visible);
  s->onBackButtonPressed();
  h->advance(400);
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
  EXPECT_EQ(lib_stats::state().scratch["return_from_minigame"], "minigame_ludo");
}

TEST_F(Ludo, TheBackKeyAndSuspendActAtOnceByMode) {
  open();
  auto* s = dynamic_cast<GameScene*>(scenes->current());
  ASSERT_TRUE(s);
  s->onApplicationEvent("suspend");  // in the set-up: nothing
  EXPECT_EQ(game->game_mode, "options");
  tap("button_play");
  s->onApplicationEvent("suspend");
  EXPECT_EQ(game->game_mode, "pause");  // at once, no bounce to wait for
  EXPECT_TRUE(game->paused);
  s->onApplicationEvent("resume");
  EXPECT_EQ(game->game_mode, "pause");
  s->onBackButtonPressed();
  EXPECT_EQ(game->game_mode, "game");
  EXPECT_FALSE(game->paused);
  s->onBackButtonPressed();
  EXPECT_EQ(game->game_mode, "pause");
}

TEST_F(Ludo, TheCloudsDriftDuringTheSetUpAndStandStillWhilePaused) {
  open();
  auto cloud = node("cloud_1");
  ASSERT_TRUE(cloud);
  const double x = cloud->x, y = cloud->y;
  h->advance(500);
  EXPECT_LT(cloud->x, x);
  EXPECT_GT(cloud->y, y);
  tap("button_play");
  tap("button_pause", 300);
  auto still = node("cloud_1");
  const double sx = still->x;
  h->advance(1000);
  EXPECT_DOUBLE_EQ(node("cloud_1")->x, sx);
}

TEST_F(Ludo, TheBackKeyClosesTheTooTiredQuestionOfARestartAndKeepsTheGameOver) {
  open();
  tap("button_play");
  tap("button_pause", 300);
  tap("button_end_game", 500);
  ASSERT_TRUE(dialog() && dialog()->game_over);
  lib_stats::set_stats_data("sleep", 10);  // too tired to play again
  tap("button_restart", 600);
  auto& hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  EXPECT_EQ(hud->popup()->name, "too_tired_dialog");
  auto* s = dynamic_cast<GameScene*>(scenes->current());
  ASSERT_TRUE(s);
  s->onBackButtonPressed();
  h->advance(400);
  EXPECT_FALSE(hud->popup());
  EXPECT_EQ(scenes->current_name(), "minigame_ludo");
  EXPECT_EQ(game->game_mode, "game_over_shown");
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(dialog()->game_over);
  // The next back key leaves from the game over as usual.
  s->onBackButtonPressed();
  h->advance(400);
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
}

TEST_F(Ludo, ARestartShowsTheSetUpLastStarted) {
  write_file(R"({"players": [1, 1, 3, 3], "difficulty": 3})");
  open();
  tap("seat_4", 200);  // nobody -> person, then play
  tap("button_play");
  tap("button_pause", 300);
  tap("button_end_game", 500);
  tap("button_restart", 1500);
  ASSERT_EQ(scenes->current_name(), "minigame_ludo");
  game = current_game();
  ASSERT_TRUE(game);
  ASSERT_TRUE(setup());
  EXPECT_EQ(setup()->settings.players, (std::array<int, 4>{1, 1, 3, 1}));
  EXPECT_EQ(setup()->settings.difficulty, 3);
}

}  // namespace
}  // namespace game::minigame_ludo
