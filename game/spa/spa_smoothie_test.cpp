// The smoothie bar: the colour rule, where a fruit enters the jar, the road from two fruits to
// the falling glass, the hand-off reset on entry (only a smoothie picture is deleted) and a
// save that cannot be made handing nothing on.
#include "game/spa/spa_smoothie.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.hpp"
#include "game/core/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace ls = game::lib_stats;
namespace sp = game::spa;

TEST(SmoothieColour, TheSixNewestFruitsDecide) {
  struct Case {
    std::vector<int> fruits;
    int expected;
  } cases[] = {
      {{1, 2}, 1},                       // strawberry, apple
      {{2, 1}, 1},                       // apple, strawberry
      {{2, 1, 3}, 3},                    // apple, strawberry, orange
      {{3, 2, 2, 1, 1, 3, 3}, 3},        // banana, kiwi, kiwi, strawberry, strawberry, orange, orange
      {{1, 3, 1, 2, 2, 2, 2, 2, 2}, 2},  // six kiwis after others
      {{3}, 3},
      {{2, 3}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(sp::smoothie_color(c.fruits), c.expected) << ::testing::PrintToString(c.fruits);
}

TEST(SmoothieColour, ABananaEntersNearTheMiddle) {
  EXPECT_NEAR(sp::fruit_entry_x(-60, 101), -4.65, 1e-9);
  EXPECT_NEAR(sp::fruit_entry_x(50, 101), 4.65, 1e-9);
  EXPECT_NEAR(sp::fruit_entry_x(2, 101), 2, 1e-9);
}

class SpaSmoothieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-smoothie-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ASSERT_TRUE(composer().goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
  }
  void TearDown() override { game_.stop(); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  std::shared_ptr<sp::SmoothieBar> enter() {
    EXPECT_TRUE(composer().goto_scene("spa_smoothie"));
    game_.harness->advance(600);
    auto* s = dynamic_cast<sp::SpaSmoothie*>(composer().get_scene("spa_smoothie"));
    return s ? s->bar() : nullptr;
  }
  // Carries the fruit of plate i into the jar.
  void fruit_into_jar(const std::shared_ptr<sp::SmoothieBar>& bar, int i) {
    double x = 0, y = 0;
    ASSERT_TRUE(game_.harness->position_of("plate_" + std::to_string(i), x, y));
    auto b = bar->blender();
    double jx = 0, jy = 0;
    b->local_to_content(0, -140, jx, jy);
    game_.harness->drag(x, y - 12, jx, jy, 300);
    game_.harness->advance(900);
  }
  game::testing::LaunchedGame game_;
};

TEST_F(SpaSmoothieTest, TwoFruitsAndTheButtonBringTheGlass) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  auto b = bar->blender();
  fruit_into_jar(bar, 1);
  EXPECT_EQ(b->fruit_count, 1);
  EXPECT_FALSE(b->mix_enabled);
  game_.harness->tap("blender_button");
  game_.harness->advance(200);
  EXPECT_FALSE(b->is_mixing) << "one fruit never arms the button";
  fruit_into_jar(bar, 2);
  EXPECT_EQ(b->fruit_count, 2);
  EXPECT_TRUE(b->mix_enabled);
  EXPECT_TRUE(bar->items.count("plate_1"));
  game_.harness->tap("blender_button");
  EXPECT_TRUE(b->is_mixing);
  EXPECT_EQ(b->color_id, 1);
  game_.harness->advance(9000);
  auto g = bar->glass();
  EXPECT_TRUE(g->is_visible);
  EXPECT_TRUE(g->can_pour);
  EXPECT_TRUE(b->carryable);
}

TEST_F(SpaSmoothieTest, PouringFillsTheGlassAndTheBlenderLeavesOnlyWhenLetGo) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  auto b = bar->blender();
  fruit_into_jar(bar, 1);
  fruit_into_jar(bar, 2);
  game_.harness->tap("blender_button");
  game_.harness->advance(9000);
  auto g = bar->glass();
  ASSERT_TRUE(g->can_pour);
  // The spout held over the glass's mouth.
  double gx = 0, gy = 0;
  g->parent()->local_to_content(g->x, g->y, gx, gy);
  auto jar = b->items.at("jar");
  const auto [sx, sy] = b->spout();
  jar->x += gx + 5 - sx;
  jar->y += gy - 175 - sy;
  bar->blender_released = false;
  b->rotate(true);
  game_.harness->advance(1200);
  b->rotate(false);
  game_.harness->advance(1000);
  auto level = g->items.at("smoothie_picture");
  const double y = level->y;
  EXPECT_LT(y, 54) << "the smoothie has risen";
  game_.harness->advance(500);
  EXPECT_DOUBLE_EQ(level->y, y) << "no drop lands, the rise stays stopped";
  b->rotate(true);
  game_.harness->advance(5000);
  EXPECT_TRUE(g->is_done);
  EXPECT_FALSE(b->rotated) << "a full glass straightens the jar";
  EXPECT_FALSE(bar->blender_hided) << "the jar is still held";
  bar->blender_released = true;
  game_.harness->advance(2000);
  EXPECT_TRUE(bar->blender_hided);
  EXPECT_TRUE(bar->items.at("next")->is_visible);
}

TEST_F(SpaSmoothieTest, ACandyOnTheRimStaysAndItsSlotRefillsAndOffTheGlassItFalls) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  auto g = bar->glass();
  g->is_visible = true;
  bar->hide_blender();
  game_.harness->advance(2500);
  auto plate = bar->items.at("decoration_plate");
  ASSERT_TRUE(plate->is_visible);
  EXPECT_TRUE(bar->items.at("next")->is_visible);
  double rx = 0, ry = 0;
  g->local_to_content(20, -150, rx, ry);
  double cx = 0, cy = 0;
  ASSERT_TRUE(game_.harness->position_of("decoration_2", cx, cy));
  game_.harness->drag(cx, cy, rx, ry, 300);
  game_.harness->advance(600);
  ASSERT_TRUE(g->items.count("cup_decoration_1"));
  auto candy = g->items.at("cup_decoration_1");
  EXPECT_EQ(candy->parent(), g->layers.at("middle").get());
  EXPECT_TRUE(game_.harness->position_of("decoration_2", cx, cy)) << "the slot is filled again";
  // A candy let go far from the glass was on the plate: it goes back to its slot.
  ASSERT_TRUE(game_.harness->position_of("decoration_4", cx, cy));
  game_.harness->drag(cx, cy, 20, 40, 300);
  game_.harness->advance(600);
  EXPECT_EQ(g->cup_decoration_count, 1);
  // The placed one carried off the glass falls out of the screen and is gone.
  double px = 0, py = 0;
  candy->parent()->local_to_content(candy->x, candy->y, px, py);
  game_.harness->drag(px, py, 20, 40, 300);
  game_.harness->advance(1000);
  EXPECT_FALSE(g->items.count("cup_decoration_1"));
}

TEST_F(SpaSmoothieTest, EnteringResetsTheHandOffAndDeletesOnlyASmoothiePicture) {
  const auto docs = game::globals().documents_dir;
  {
    std::ofstream(docs / "spa_smoothie_123.5.png") << "x";
    std::ofstream(docs / "keep.png") << "x";
  }
  game::globals().session["last_smoothie_image"] = "spa_smoothie_123.5.png";
  composer().set_variable("spa_smoothie", "spa_smoothie_123.5.png");
  ASSERT_TRUE(enter());
  EXPECT_FALSE(std::filesystem::exists(docs / "spa_smoothie_123.5.png"));
  EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
  EXPECT_EQ(composer().get_variable("spa_smoothie"), Json(false));
  ASSERT_TRUE(composer().goto_scene("spa_reception"));
  game_.harness->advance(600);
  game::globals().session["last_smoothie_image"] = "../keep.png";
  ASSERT_TRUE(enter());
  EXPECT_TRUE(std::filesystem::exists(docs / "keep.png"));
  EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
}

TEST_F(SpaSmoothieTest, ASaveThatCannotBeMadeHandsNothingOnAndLeaves) {
  auto bar = enter();
  ASSERT_TRUE(bar);
  // Headless tests draw nothing, so the glass's picture cannot be read back.
  bar->show_next();
  game_.harness->tap("next");
  game_.harness->advance(800);
  EXPECT_EQ(composer().current_name(), "spa_reception");
  EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
  EXPECT_EQ(composer().get_variable("spa_smoothie"), Json(false));
  for (const auto& f : std::filesystem::directory_iterator(game::globals().documents_dir))
    EXPECT_EQ(f.path().filename().string().rfind("spa_smoothie_", 0), std::string::npos) << f.path();
}

}  // namespace
