// The bubbles game in its turned scene: levels and their bonus, the bird's cell, aiming and
// firing by touch, the shot's flight and pause, the removal's points and timing, the loss,
// the continue and the bird's skeleton.
#include "game/minigames/bubbles/bubbles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/skeleton/skeleton_data.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_bubbles {
namespace {

using minigame_lib_ui::testing::FrameTest;

class BubblesGame : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    h->rt().random().seed(21);
    before_enter();
    ui = enter("minigame_bubbles");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameBubbles>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(1000);  // the first level and its first bubble
    ASSERT_EQ(game->level, 1);
  }
  void TearDown() override {
    game.reset();
    if (scenes && scenes->current_name() == "minigame_bubbles") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    FrameTest::TearDown();
  }
  virtual void before_enter() {}
  // A point of the portrait field in content units.
  void at(double fx, double fy, double& x, double& y) { game->local_to_content(fx, fy, x, y); }
  void tap_field(double fx, double fy) {
    double x, y;
    at(fx, fy, x, y);
    h->tap(x, y);
  }
  int row_of_bird() const {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= row_length(r); ++c)
        if (auto k = game->grid.cell(r, c)->color; k && *k == 0) return r * 10 + c;
    return 0;
  }
  // Lays out a board, rows top to bottom ('.' empty, 1 to 9 a colour, B the bird's bubble);
  // rows not given are empty.
  void set_board(const std::vector<std::string>& rows) {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= row_length(r); ++c) {
        const std::string key = "game_bubble" + std::to_string(r) + std::to_string(c);
        game->destroy_item(key);
        Cell* cell = game->grid.cell(r, c);
        cell->color.reset();
        const char ch = r <= static_cast<int>(rows.size()) && c <= static_cast<int>(rows[r - 1].size()) ? rows[r - 1][c - 1] : '.';
        if (ch == '.') continue;
        cell->color = ch == 'B' ? 0 : ch - '0';
        game->new_bubble(key, *cell->color, cell->x, cell->y, *game->layers["balls_layer"]);
      }
  }
  // Waits until the cannon holds a bubble that may be fired.
  void wait_for_load() {
    for (int i = 0; i < 300 && !game->can_fire(); ++i) h->frame();
    ASSERT_TRUE(game->can_fire());
  }
  int count_sound(const std::string& name) const {
    return static_cast<int>(std::count(game->sounds_played.begin(), game->sounds_played.end(), name));
  }
  MinigameBubblesPtr game;
};

TEST_F(BubblesGame, LevelsPayTheirBonusAndHideTheBirdInsideRowTwoOrThree) {
  EXPECT_EQ(game->score, 0);
  ASSERT_TRUE(game->loaded_color);
  ASSERT_TRUE(game->next_color);
  for (int L = 2; L <= 30; ++L) {
    const double before = game->score;
    game->start_game();
    h->advance(600);
    if (L <= 3) {
      EXPECT_EQ(game->score - before, 25 * L);
    }
    const int cell = row_of_bird();
    const int r = cell / 10, c = cell % 10;
    ASSERT_TRUE(r == 2 || r == 3) << cell;
    EXPECT_GT(c, 1);
    EXPECT_LT(c, row_length(r));
  }
  EXPECT_EQ(ui->level, 30);
}

TEST_F(BubblesGame, ATapAboveTheLineTurnsTheCannonAndFiresAtOnce) {
  const double cx = game->grid.cx(), cy = game->grid.cy();
  // Far to the side: the cannon stops at 65 degrees.
  tap_field(cx + 150, cy + 145);
  EXPECT_DOUBLE_EQ(game->rotation, 65);
  EXPECT_TRUE(game->in_flight);
  // A release in flight fires nothing more.
  const int shots = static_cast<int>(std::count(game->sounds_played.begin(), game->sounds_played.end(), "bub_throw_ball"));
  tap_field(cx, cy);
  EXPECT_EQ(std::count(game->sounds_played.begin(), game->sounds_played.end(), "bub_throw_ball"), shots);
  EXPECT_NEAR(game->rotation, 0, 1e-9);  // it still turns while a finger is down (through the portrait turn)
  h->advance(2500);
  EXPECT_FALSE(game->in_flight);
  EXPECT_GE(std::count(game->sounds_played.begin(), game->sounds_played.end(), "bub_wall_bounce"), 1);
  // Below the death line nothing fires.
  h->advance(1500);
  tap_field(cx, cy + 180);
  EXPECT_FALSE(game->in_flight);
}

TEST_F(BubblesGame, PauseFreezesAShotInMidAir) {
  const double cx = game->grid.cx(), cy = game->grid.cy();
  // Clear the field so the shot has far to fly.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c) game->grid.cell(r, c)->color.reset();
  for (auto it = game->items.begin(); it != game->items.end();)
    if (it->first.rfind("game_bubble", 0) == 0 && it->second) {
      const std::string k = it->first;
      ++it;
      game->destroy_item(k);
    } else {
      ++it;
    }
  tap_field(cx, cy - 100);
  ASSERT_TRUE(game->in_flight);
  h->advance(100);
  auto tube = game->items["tube_bubble"];
  ASSERT_TRUE(tube);
  game->pause_callback();
  const double y = tube->y;
  h->advance(1000);
  EXPECT_DOUBLE_EQ(tube->y, y);
  game->pause_callback();
  h->advance(100);
  EXPECT_LT(tube->y, y);
}

TEST_F(BubblesGame, FourPoppedAndSixFallenScoreTenAndTheBoardWaits) {
  game->grid.removal_list.clear();
  for (int k = 1; k <= 4; ++k) {
    game->grid.removal_list.push_back({1, k, 1, false});
    game->new_bubble("game_bubble1" + std::to_string(k), 1, 0, 0, *game->layers["balls_layer"]);
  }
  for (int k = 1; k <= 6; ++k) {
    game->grid.removal_list.push_back({4, k, 2, true});
    game->new_bubble("game_bubble4" + std::to_string(k), 2, 0, 0, *game->layers["balls_layer"]);
  }
  const double before = game->score;
  game->removal_step();
  EXPECT_EQ(game->score - before, 10);
  EXPECT_FALSE(game->board_ready);
  h->advance(900);
  EXPECT_FALSE(game->board_ready);
  h->advance(40);
  EXPECT_TRUE(game->board_ready);
}

TEST_F(BubblesGame, AContinueClearsTheLowRowsAndEndsALevelWithNoColourLeft) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c)
      if (!game->grid.cell(r, c)->color) {
        game->grid.cell(r, c)->color = 1;
        game->new_bubble("game_bubble" + std::to_string(r) + std::to_string(c), 1, game->grid.cell(r, c)->x,
                         game->grid.cell(r, c)->y, *game->layers["balls_layer"]);
      }
  const int bird = row_of_bird();
  game->continue_callback();
  for (int r = 8; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c) EXPECT_FALSE(game->grid.cell(r, c)->color) << r << c;
  EXPECT_TRUE(game->grid.cell(7, 1)->color);
  EXPECT_EQ(row_of_bird(), bird);
  EXPECT_EQ(game->actions_sent.back(), "mng_bubbles_lose_reset");
  // Only the bird is left: the continue ends the level instead of loading nothing.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c)
      if (auto k = game->grid.cell(r, c)->color; k && *k != 0) game->grid.cell(r, c)->color.reset();
  h->advance(600);
  const int level = game->level;
  game->continue_callback();
  h->advance(800);
  EXPECT_EQ(game->level, level + 1);
}

TEST_F(BubblesGame, TheBirdHasItsClipsAndEverySkin) {
  ASSERT_TRUE(game->bird && game->bird->spine && game->bird->spine->skeleton_data);
  for (const char* clip : {"bubble_sad", "bubble_sad2", "fly", "collect"})
    EXPECT_TRUE(game->bird->spine->skeleton_data->find_animation(clip)) << clip;
  EXPECT_EQ(game->bird->animation_state, "sad_loop");
  const std::string f = "images/minigames/minigame_globe_trotters/bird/";
  EXPECT_EQ(bird_attachment("legs", "2"), f + "0/legs.png");
  EXPECT_EQ(bird_attachment("3/body", "2"), f + "2/body.png");
  EXPECT_EQ(bird_attachment("0/tear", "2"), f + "0/tear.png");
  EXPECT_EQ(bird_attachment("wing", "2"), f + "2/wing.png");
  EXPECT_EQ(game->actions_sent.front(), "mng_bubbles_idle");
  auto pet = std::dynamic_pointer_cast<lib_character::Character>(game->items["character"]);
  ASSERT_TRUE(pet);
  const auto& worn = pet->attached_skins();
  EXPECT_NE(std::find(worn.begin(), worn.end(), "costume_17"), worn.end()) << "the bubbles outfit";
}

TEST_F(BubblesGame, BirdsFreedBeforeALossAreSentWhenTheGameIsLeft) {
  auto gn = std::make_shared<lib_gamenetworks::Facade>();
  g->gamenetworks = gn;
  for (int n = 1; n <= 3; ++n) {
    wait_for_load();
    const std::string k(1, static_cast<char>('0' + *game->loaded_color));
    // The bird hangs from the top row in the middle; a shot up the left joins the top row.
    set_board({std::string(8, k[0]), "...B"});
    const Cell* aim = game->grid.cell(2, 2);
    tap_field(aim->x, aim->y);
    ASSERT_TRUE(game->in_flight) << n;
    h->advance(1000);
    EXPECT_EQ(game->grid.cell(2, 2)->color, std::nullopt) << "the shot joined the top row and popped";
    EXPECT_EQ(game->birds_freed, n);
    h->advance(3000);  // the bird collects, then the next level
    EXPECT_EQ(game->level, n + 1);
  }
  // A loss: the shot settles in the last row without popping.
  wait_for_load();
  const char other = static_cast<char>('0' + (*game->loaded_color % 9) + 1);
  set_board(std::vector<std::string>(10, std::string(8, other)));
  tap_field(game->grid.cx(), game->grid.cy() - 100);
  h->advance(1000);
  EXPECT_TRUE(game->game_lost);
  EXPECT_TRUE(gn->achievements.empty()) << "nothing is sent while the game lives";
  game.reset();
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  ASSERT_EQ(gn->achievements.size(), 1u);
  EXPECT_EQ(gn->achievements[0], (std::pair<std::string, double>{"achievement_bird_lover", 3}));
}

TEST_F(BubblesGame, ASwapInFlightChangesNothing) {
  wait_for_load();
  const auto area = game->items["ball_switch_1"];
  ASSERT_TRUE(area);
  const auto b = area->content_bounds();
  const double sx = (b.x_min + b.x_max) / 2, sy = (b.y_min + b.y_max) / 2;
  // At rest a swap trades the cannon's bubble and the bowl's.
  game->next_color = *game->loaded_color % 2 + 1;
  const int loaded = *game->loaded_color, waiting = *game->next_color;
  h->tap(sx, sy);
  ASSERT_EQ(count_sound("bub_color_change"), 1);
  EXPECT_EQ(*game->loaded_color, waiting);
  EXPECT_EQ(*game->next_color, loaded);
  set_board({});
  tap_field(game->grid.cx(), game->grid.cy() - 100);
  ASSERT_TRUE(game->in_flight);
  h->tap(sx, sy);
  EXPECT_TRUE(game->in_flight);
  EXPECT_EQ(count_sound("bub_color_change"), 1);
  EXPECT_EQ(*game->loaded_color, waiting);
  EXPECT_EQ(*game->next_color, loaded);
}

TEST_F(BubblesGame, AStraightShotBetweenTwoCellsSettlesInTheRightOne) {
  wait_for_load();
  const int colour = *game->loaded_color;
  set_board({});
  // Straight up the middle the shot stops midway between (1, 4) and (1, 5).
  tap_field(game->grid.cx(), game->grid.cy() - 100);
  ASSERT_TRUE(game->in_flight);
  h->advance(1000);
  ASSERT_FALSE(game->in_flight);
  EXPECT_FALSE(game->grid.cell(1, 4)->color);
  ASSERT_TRUE(game->grid.cell(1, 5)->color);
  EXPECT_EQ(*game->grid.cell(1, 5)->color, colour);
  const auto settled = game->items["game_bubble15"];
  ASSERT_TRUE(settled);
  EXPECT_DOUBLE_EQ(settled->x, game->grid.cell(1, 5)->x);
  EXPECT_DOUBLE_EQ(settled->y, game->grid.cell(1, 5)->y);
}

TEST_F(BubblesGame, AimDotsGrowInTurnFoldAtTheWallAndFadeInTurn) {
  wait_for_load();
  const double cx = game->grid.cx(), cy = game->grid.cy();
  auto dot = [&](int i) { return game->items["aim_dot_" + std::to_string(i)]; };
  double t0 = 0;
  // Frames until `ms` after the touch was handled (frames are 1000 / 60 ms apart).
  auto until = [&](double ms) {
    while (h->clock().now_ms() < t0 + ms) h->frame();
  };
  double x, y;
  at(cx + 150, cy + 145, x, y);  // far to the right, just above the line: the cannon stops at 65
  h->touch(0, engine::TouchPhase::began, x, y);
  h->frame();
  t0 = h->clock().now_ms();
  ASSERT_DOUBLE_EQ(game->rotation, 65);
  // Dot i shows 35 (i - 1) ms after the touch and grows from nothing.
  until(50);
  EXPECT_EQ(dot(3)->alpha, 0);
  until(75);
  EXPECT_EQ(dot(3)->alpha, 1);
  EXPECT_LT(dot(3)->x_scale, 1);
  until(360);
  EXPECT_EQ(dot(12)->alpha, 0);
  until(390);
  EXPECT_EQ(dot(12)->alpha, 1);
  until(1000);
  EXPECT_DOUBLE_EQ(dot(12)->x_scale, 1);
  // A dot beyond the trunk is folded back once; a near one is not.
  const double s = std::sin(65 * 3.141592653589793 / 180);
  EXPECT_NEAR(dot(3)->x, cx + 60 * s, 1e-9);
  EXPECT_NEAR(dot(12)->x, cx + 300 - 240 * s, 1e-9);
  for (int i = 3; i <= 12; ++i) {
    EXPECT_GE(dot(i)->x, cx - 150) << i;
    EXPECT_LE(dot(i)->x, cx + 150) << i;
  }
  // Below the line they fade over 250 ms, dot i after 25 (i - 1) ms.
  at(cx + 150, cy + 170, x, y);
  h->touch(0, engine::TouchPhase::moved, x, y);
  h->frame();
  t0 = h->clock().now_ms();
  EXPECT_FALSE(game->aim_mode);
  until(30);
  EXPECT_EQ(dot(3)->alpha, 1);
  until(255);
  EXPECT_GT(dot(3)->alpha, 0);
  EXPECT_EQ(dot(12)->alpha, 1);
  until(310);
  EXPECT_EQ(dot(3)->alpha, 0);
  EXPECT_LT(dot(12)->alpha, 1);
  until(530);
  EXPECT_EQ(dot(12)->alpha, 0);
  h->touch(0, engine::TouchPhase::ended, x, y);
  h->frame();
  EXPECT_FALSE(game->in_flight) << "a release below the line fires nothing";
}

// The pet wears costume 17 of the wardrobe; a wardrobe without it leaves the pet in its own
// clothes, with one log line, and the game plays on.
class BubblesWithoutTheCostume : public BubblesGame {
 protected:
  void before_enter() override {
    namespace fs = std::filesystem;
    const fs::path assets = g->resource_dir;
    mirror = docs / "assets";
    fs::create_directories(mirror / "data");
    for (const auto& e : fs::directory_iterator(assets))
      if (e.path().filename() != "data") fs::create_directory_symlink(e.path(), mirror / e.path().filename());
    for (const auto& e : fs::directory_iterator(assets / "data"))
      if (e.path().filename() != "items_def_wardrobe.json") {
        if (e.is_directory()) fs::create_directory_symlink(e.path(), mirror / "data" / e.path().filename());
        else fs::create_symlink(e.path(), mirror / "data" / e.path().filename());
      }
    std::ifstream in(assets / "data/items_def_wardrobe.json");
    Json wardrobe = Json::parse(in);
    ASSERT_GE(wardrobe["costume"].size(), 17u);
    wardrobe["costume"].erase(wardrobe["costume"].begin() + 16, wardrobe["costume"].end());
    std::ofstream(mirror / "data/items_def_wardrobe.json") << wardrobe.dump();
    g->resource_dir = mirror;
  }
  std::filesystem::path mirror;
};

TEST_F(BubblesWithoutTheCostume, ThePetIsDressedWithoutItAndTheGamePlays) {
  auto pet = std::dynamic_pointer_cast<lib_character::Character>(game->items["character"]);
  ASSERT_TRUE(pet);
  for (const auto& skin : pet->attached_skins()) EXPECT_EQ(skin.find("costume"), std::string::npos) << skin;
  EXPECT_EQ(lines_with("of \"costume\" is no item of the wardrobe"), 1);
  wait_for_load();
  tap_field(game->grid.cx(), game->grid.cy() - 100);
  EXPECT_TRUE(game->in_flight);
}

}  // namespace
}  // namespace game::minigame_bubbles
