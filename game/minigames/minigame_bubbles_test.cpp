// The bubbles game in its turned scene: levels and their bonus, the bird's cell, aiming and
// firing by touch, the shot's flight and pause, the removal's points and timing, the loss,
// the continue and the bird's skeleton.
#include "game/minigames/minigame_bubbles.hpp"

#include <gtest/gtest.h>

#include "engine/skeleton/skeleton_data.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/minigames/minigame_scene.hpp"
#include "game/minigames/minigame_test_support.hpp"

namespace game::minigame_bubbles {
namespace {

using minigame_lib_ui::testing::FrameTest;

// Each test starts from the same place: a fixed random seed, the scene entered, one second run so
// that level 1 is up, and a shared pointer to the running game whose fields the tests read and set
// directly.
class BubblesGame : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    h->rt().random().seed(21);
    ui = enter("minigame_bubbles");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameBubbles>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(1000);  // the first level and its first bubble
    ASSERT_EQ(game->level, 1);
  }
  void TearDown() override {
    // The fixture's own pointer goes first, or it would keep the game object alive after its scene
    // is left. The null check on scenes covers a SetUp that stopped early.
    game.reset();
    if (scenes && scenes->current_name() == "minigame_bubbles") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    FrameTest::TearDown();
  }
  // A point of the portrait field in content units.
  void at(double fx, double fy, double& x, double& y) { game->local_to_content(fx, fy, x, y); }
  // Points are given in the upright field's units and pass through the game's own mapping, so a
  // test needs no knowledge of how the scene is turned.
  void tap_field(double fx, double fy) {
    double x, y;
    at(fx, fy, x, y);
    h->tap(x, y);
  }
  // The bird's cell is the one with colour 0. Row and column are packed in one number, so row 2,
  // column 5 gives 25, and 0 means there is no bird. The packing is only readable while columns
  // stay below 10.
  int row_of_bird() const {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= row_length(r); ++c)
        if (auto k = game->grid.cell(r, c)->color; k && *k == 0) return r * 10 + c;
    return 0;
  }
  MinigameBubblesPtr game;
};

TEST_F(BubblesGame, LevelsPayTheirBonusAndHideTheBirdInsideRowTwoOrThree) {
  EXPECT_EQ(game->score, 0);
  ASSERT_TRUE(game->loaded_color);
  ASSERT_TRUE(game->next_color);
  // Starting a level pays for it at once: 50 points on reaching level 2 and 75 on level 3. Later
  // levels are checked only for the bird, which may not sit at either end of its row.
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
  // The count of throw sounds stands in for the number of shots: it must not change when a tap
  // lands during a flight.
  tap_field(cx, cy);
  EXPECT_EQ(std::count(game->sounds_played.begin(), game->sounds_played.end(), "bub_throw_ball"), shots);
  EXPECT_NEAR(game->rotation, 0, 1e-9);  // it still turns while a finger is down (through the portrait turn)
  h->advance(2500);
  EXPECT_FALSE(game->in_flight);
  // At 65 degrees the shot meets a side wall before it can land, so at least one bounce has been
  // heard.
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
      // The key is copied and the iterator moved on before the item is destroyed, because erasing
      // the map entry invalidates both.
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
  // Heights grow downwards, so a smaller y means the shot is rising again after the second call
  // lifted the pause.
  EXPECT_LT(tube->y, y);
}

TEST_F(BubblesGame, FourPoppedAndSixFallenScoreTenAndTheBoardWaits) {
  game->grid.removal_list.clear();
  for (int k = 1; k <= 4; ++k) {
    // The last field tells popped entries (false) from falling ones (true). Each entry gets a
    // matching bubble under the name the removal looks up.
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
  // These two steps bracket the wait: the board is still closed 900 ms after the removal and open
  // by 940 ms.
  h->advance(900);
  EXPECT_FALSE(game->board_ready);
  h->advance(40);
  EXPECT_TRUE(game->board_ready);
}

TEST_F(BubblesGame, AContinueClearsTheLowRowsAndEndsALevelWithNoColourLeft) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= row_length(r); ++c)
      if (!game->grid.cell(r, c)->color) {
        // Filling the gaps guarantees that rows 8 and below have something to lose and that cell
        // (7, 1) is occupied, which pins the edge of the cleared area.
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
  // The first continue gets time to settle, so the level read next is steady and the rise by one
  // belongs to the second continue.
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
  // Legs come from the shared folder whatever the variant, a body takes the variant's folder even
  // when its name carries another number, other names with a folder keep it, and plain names use
  // the variant.
  EXPECT_EQ(bird_attachment("legs", "2"), f + "0/legs.png");
  EXPECT_EQ(bird_attachment("3/body", "2"), f + "2/body.png");
  EXPECT_EQ(bird_attachment("0/tear", "2"), f + "0/tear.png");
  EXPECT_EQ(bird_attachment("wing", "2"), f + "2/wing.png");
  EXPECT_EQ(game->actions_sent.front(), "mng_bubbles_idle");
}

}  // namespace
}  // namespace game::minigame_bubbles
