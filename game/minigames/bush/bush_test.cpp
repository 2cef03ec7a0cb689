// Bush: making a grid, opening bushes, the shake clue, bees, the end of a grid, death and the
// continue, and taps through butterflies.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/display/sprite.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/minigames/bush/bush.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_bush {
namespace {

using minigame_lib_ui::testing::FrameTest;

int keep(int k) { return k; }  // a shuffle that leaves the list in column order

TEST(BushTables, TheShippedTableLoadsAndLevelsAboveItUseTheLastRow) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_bush.json");
  const Tables t = read_tables(Json::parse(f, nullptr, false));
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_EQ(t.levels.size(), 20u);
  for (int n : {20, 21, 99}) {
    const LevelRow& r = level_row(t, n);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 5);
    EXPECT_EQ(r.bees_count, 18);
  }
  EXPECT_EQ(level_row(t, 1).bees_count, 4);
  for (const char* bad : {R"({"levels": []})", R"({"levels": [{"width": 3, "height": 3, "bees_count": 9}]})",
                          R"({"levels": [{"width": "3", "height": 3, "bees_count": 1}]})"})
    EXPECT_NE(read_tables(Json::parse(bad)).error.find("minigame_bush.json"), std::string::npos) << bad;
}

TEST(BushGrid, TheTappedCellIsHoneyAndClosedHoneyBecomesABee) {
  struct Case {
    LevelRow row;
    int i, j;
    int honey_left;
    std::vector<std::pair<int, int>> honey;  // what stays honey
  };
  for (const Case& c : {
           // The first four cells after the tapped one are bees; the rest is honey.
           Case{{3, 3, 4}, 1, 1, 5, {{1, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
           // (3, 3) is walled in by bees: it becomes one, and only the tapped cell is honey.
           Case{{3, 3, 7}, 1, 1, 1, {{1, 1}}},
           // The tapped cell stays honey even when every neighbour is a bee.
           Case{{3, 3, 8}, 2, 2, 1, {{2, 2}}},
       }) {
    const Generated g = generate_level(c.row, c.i, c.j, keep);
    EXPECT_EQ(g.honey_left, c.honey_left) << c.row.bees_count;
    int honey = 0;
    for (int i = 1; i <= c.row.width; ++i)
      for (int j = 1; j <= c.row.height; ++j) honey += g.state[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] == 0;
    EXPECT_EQ(honey, static_cast<int>(c.honey.size()));
    for (auto [i, j] : c.honey) EXPECT_EQ(g.state[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)], 0) << i << j;
  }
  // The shuffle swaps entry k with the one drawn from 1..k: drawing 1 each time turns the list
  // by one, so the second cell in column order, (1, 3), comes first.
  const Generated g = generate_level({3, 3, 1}, 1, 1, [](int) { return 1; });
  EXPECT_EQ(g.state[0][2], 1);
  EXPECT_EQ(g.honey_left, 8);
}

class BushSheets : public game::testing::ToolkitTest {};

TEST_F(BushSheets, TheSheetsHoldEveryFrameTheSpritesPlay) {
  struct Case {
    const char* getter;
    int frames;  // the highest frame a sequence of the game plays
  };
  for (const Case& c : {Case{"getBushLeavesData", 7}, Case{"getAngryBeeData", 20}, Case{"getSleepyBeeData", 21},
                        Case{"getButterflyData", 39}}) {
    auto sheet = engine::display::ImageSheet::make("sheet.png", sprite_sheets_def::get(c.getter));
    EXPECT_GE(sheet->frame_count(), c.frames) << c.getter;
  }
}

class Bush : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    ui = enter("minigame_bush");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameBush>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(400);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_bush") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // The level's grid laid out by hand: "b" bee, "." honey, one string a row.
  void lay(const std::vector<std::string>& rows) {
    auto& l = *game->level;
    l.level_state.assign(static_cast<std::size_t>(l.row.width), std::vector<int>(static_cast<std::size_t>(l.row.height), 0));
    l.honey_left = 0;
    for (int j = 0; j < l.row.height; ++j)
      for (int i = 0; i < l.row.width; ++i) {
        const bool bee = rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] == 'b';
        l.level_state[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = bee;
        l.honey_left += !bee;
      }
    l.has_state = true;
  }
  void tap_bush(int i, int j) {
    const auto b = game->level->items["bush_top_" + std::to_string(i) + std::to_string(j)]->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2 - 5);
  }
  int heard(const std::string& prefix) const {
    int n = 0;
    for (const auto& s : game->sounds_played) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  bool shaking(int i, int j) { return game->level->transitions.contains("shake_" + std::to_string(i) + std::to_string(j)); }
  std::shared_ptr<MinigameBush> game;
};

TEST_F(Bush, TheFirstTapIsHoneyAndShakesEvenWithNoBeeNear) {
  ASSERT_EQ(game->level->row.width, 3);
  EXPECT_FALSE(game->level->has_state);
  tap_bush(2, 2);
  EXPECT_TRUE(game->level->has_state);
  EXPECT_EQ(game->level->level_state[1][1], 0);
  EXPECT_TRUE(game->level->is_opened(2, 2));
  EXPECT_EQ(game->score, 5);
  EXPECT_EQ(ui->score_pill.last_score, 5);
  EXPECT_TRUE(game->level->find("honey_22"));
  EXPECT_EQ(heard("tree_shake_0"), 1);
  // The opened bush takes no more taps.
  tap_bush(2, 2);
  EXPECT_EQ(game->score, 5);
  // In an open meadow, honey with no bee near still plays the shake sound.
  game->add_new_level();
  h->advance(400);
  lay({"...b", "....", "...."});
  tap_bush(1, 3);
  EXPECT_EQ(heard("tree_shake_0"), 2);
  EXPECT_FALSE(shaking(4, 1));
  tap_bush(3, 2);
  EXPECT_TRUE(shaking(4, 1));
}

TEST_F(Bush, ABeeCostsALifeAndTheGridWaits) {
  lay({"b..", "...", "..b"});
  tap_bush(2, 2);
  EXPECT_TRUE(shaking(1, 1));
  EXPECT_TRUE(shaking(3, 3));
  h->advance(800);
  tap_bush(1, 1);
  ASSERT_TRUE(game->level->find("angry_bee_11"));
  EXPECT_EQ(heard("angry_bee"), 1);
  EXPECT_FALSE(game->level->takes_taps(3, 1)) << "the grid is blocked";
  h->advance(900);
  EXPECT_EQ(game->lives, 2);
  h->advance(700);
  EXPECT_FALSE(ui->heart_full(3));
  EXPECT_TRUE(game->level->takes_taps(3, 1));
  EXPECT_FALSE(game->level->takes_taps(1, 1));
  EXPECT_FALSE(game->level->find("angry_bee_11")->is_visible);
}

TEST_F(Bush, TheLastLifeEndsPlayAfter1500AndTheFrameDecides750Later) {
  set_diamonds(5);
  game->lives = 1;
  lay({"bb.", "...", "..b"});
  tap_bush(1, 1);  // a bee even on the first tap: the grid was made by hand
  h->advance(1400);
  EXPECT_FALSE(game->dead);
  h->advance(150);
  EXPECT_TRUE(game->dead);
  game->death_callback();  // a second call is ignored
  h->advance(650);
  EXPECT_EQ(ui->current_state, "game");
  h->advance(150);
  EXPECT_EQ(ui->current_state, "continue");
  EXPECT_FALSE(game->paused) << "the bush game does not pause itself";
  // The continue gives one life, opens the grid again and shakes the bees next to the last one.
  game->level->transitions.clear();
  ui->use_cnt_diamonds();
  h->frame();
  EXPECT_EQ(game->lives, 1);
  EXPECT_TRUE(game->level->takes_taps(2, 2));
  EXPECT_TRUE(shaking(2, 1));
  EXPECT_FALSE(shaking(3, 3));
}

TEST_F(Bush, AGridDonePaysItsBonusAndTheSleepyBeesFlyToThePet) {
  lay({"b.b", "...", "..."});
  tap_bush(3, 1);  // one bee found
  h->advance(1600);
  for (auto [i, j] : std::vector<std::pair<int, int>>{{2, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}}) tap_bush(i, j);
  const int before = game->score;
  tap_bush(3, 3);
  EXPECT_EQ(game->score, before + 5 + 10) << "5 for the honey and 5 x (1 + 1) for the grid";
  EXPECT_FALSE(game->level->takes_taps(1, 1));
  h->advance(550);
  EXPECT_TRUE(game->level->find("sleepy_bee_11"));
  EXPECT_FALSE(game->level->find("sleepy_bee_31")) << "a bee already found stays";
  EXPECT_TRUE(game->dog->shown);
  EXPECT_EQ(heard("bees_end"), 1);
  h->advance(1800);
  EXPECT_EQ(game->current_level, 2);
  EXPECT_EQ(game->level->row.width, 4);
  EXPECT_FALSE(game->dog->shown);
  EXPECT_EQ(ui->level, 2);
}

TEST_F(Bush, EveryBeeFoundLeavesThePetDownAndLevel21PaysTheLastRowsBonus) {
  game->current_level = 20;
  game->add_new_level();
  h->advance(400);
  ASSERT_EQ(game->level->row.width, 8);
  std::vector<std::string> rows(5, std::string(8, 'b'));
  rows[0][0] = '.';
  lay(rows);
  const int before = game->score;
  tap_bush(1, 1);  // the only honey: the grid is done at once
  EXPECT_EQ(game->score, before + 5 + 110);
  h->advance(600);
  EXPECT_TRUE(game->dog->shown);
  // Every bee found by the player: nobody flies, and the pet stays under the meadow.
  h->advance(2000);
  game->current_level = 0;
  game->add_new_level();
  h->advance(400);
  lay({"b..", "...", "..."});
  tap_bush(1, 1);
  h->advance(1600);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != 1 || j != 1) tap_bush(i, j);
  h->advance(600);
  EXPECT_FALSE(game->dog->shown);
  EXPECT_FALSE(game->level->find("sleepy_bee_11"));
}

TEST_F(Bush, ATapOnAButterflyOverABushOpensTheBush) {
  auto fly = game->find("butterfly_1");
  ASSERT_TRUE(fly);
  lay({"...", "...", "..."});
  const auto b = game->level->items["bush_top_22"]->content_bounds();
  double lx = 0, ly = 0;
  fly->parent()->content_to_local((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2 - 5, lx, ly);
  fly->x = lx;
  fly->y = ly;
  auto& f = static_cast<lib_object::LibObject&>(*fly);
  f.data["new_x"] = lx;
  f.data["new_y"] = ly;
  h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2 - 5);
  EXPECT_TRUE(game->level->is_opened(2, 2));
}

// With ads on, a window made 4:3 while the beekeeper rises grows the view upwards beside the
// band: the beekeeper ends its rise, and later its fall, about the new middle, as in a game
// opened at 4:3.
TEST(BushWindow, TheBeekeeperRisingAsTheWindowTakesAnotherShapeEndsAboutTheNewMiddle) {
  namespace shapes = game::testing::shapes;
  shapes::Game g(shapes::k_wide, "bush-beekeeper");
  ASSERT_TRUE(shapes::go(g, "minigame_bush"));
  g.harness->advance(1500);
  auto game = shapes::game_of<MinigameBush>(g);
  ASSERT_TRUE(game && game->dog);
  const double wide_cy = minigame_scene::screen_bounds().cy;
  game->dog->show(true);
  g.harness->advance(200);
  g.harness->resize_window(960, 720);
  g.harness->advance(600);
  const auto b = minigame_scene::screen_bounds();
  ASSERT_LT(b.cy, wide_cy - 5) << "the middle moves up beside the band";
  EXPECT_DOUBLE_EQ(game->dog->x, b.cx - 160);
  EXPECT_DOUBLE_EQ(game->dog->y, b.cy + 120);
  game->dog->show(false);
  g.harness->advance(600);
  EXPECT_DOUBLE_EQ(game->dog->y, b.cy + 370);
}

}  // namespace
}  // namespace game::minigame_bush
