/*
 * Checks the grid's rules as plain functions first, then the scene itself in a launched game. The
 * scene tests open it through the composer, tap its buttons by name and look at the cells, the
 * shared catalogues and the saved table. Each test asserts the scene pointer before using it.
 */
#include "game/devtools/language_test_scene.hpp"

#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/home_lib_inventory.hpp"

#if TOLVY_DEVTOOLS
namespace game::language_test {
namespace {

TEST(LanguageTestRules, HeadersGridAndColours) {
  EXPECT_EQ(header_text("bedroom_floor"), "bedroom_\nfloor:");
  EXPECT_EQ(header_text("livingroom_rocking_chair"), "livingroom_\nrocking_chair:");
  EXPECT_EQ(header_text("doors"), "doors:");

  struct Case {
    int n;
    double h;
    int columns, rows;
  };
  // The first case needs only two columns and the last only one, so both show the minimum of
  // seven. At height 320, 280 / 22.5 = 12.4 gives 12 rows.
  for (const auto& c : std::vector<Case>{{30, 480, 7, 19}, {200, 480, 11, 19}, {1, 320, 7, 12}})  {
    const GridSize g = wardrobe_grid(c.n, c.h);
    EXPECT_EQ(g.columns, c.columns) << c.n;
    EXPECT_EQ(g.rows, c.rows) << c.n;
  }
  EXPECT_EQ(entry_number("hats", 60), 60);
  EXPECT_EQ(entry_number("hats", 61), 1);
  EXPECT_EQ(entry_number("clothes", 61), 61);

  EXPECT_EQ(squeeze_colour(0.75)[1], 0.f);      // red
  EXPECT_FLOAT_EQ(squeeze_colour(0.8)[1], 0.4f);  // orange
  EXPECT_FLOAT_EQ(squeeze_colour(0.9)[1], 0.6f);  // light orange
  EXPECT_NEAR(squeeze_colour(0.95)[0], 54 / 255.0, 1e-6);
}

class LanguageTestScene : public ::testing::Test {
 protected:
  void SetUp() override {
    game.start(std::string("langtest-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
               "home_livingroom");
    // Valid only between start() and stop(), as the game owns the harness.
    h = game.harness.get();
  }
  void TearDown() override { game.stop(); }
  LanguageTest* open() {
    game.past_first_run();
    auto* c = globals().composer;
    c->goto_scene("language_test");
    h->advance(1500);
    // Null when another scene is current, for instance if the change hasn't finished.
    return dynamic_cast<LanguageTest*>(c->current());
  }
  // Going back makes the scene remove itself, so a pointer from open() is finished with after
  // this; a second visit needs the new one.
  void leave() {
    globals().composer->goto_scene("home_livingroom");
    h->advance(1500);
  }
  testing::LaunchedGame game;
  engine::testing::Harness* h = nullptr;
};

// A first visit shows no cells; "bedroom" gives twelve rows of numbered variants priced 1, the
// HUD hides while the test shows and comes back after it.
TEST_F(LanguageTestScene, AGroupFillsItsRowsAndTheHudComesBack) {
  auto* t = open();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->cells().empty());
  if (auto& hud = home_lib_interface::main_interface()) {
    EXPECT_FALSE(hud->is_visible);
  }
  ASSERT_TRUE(h->tap("list_bedroom"));
  int headers = 0;
  double x = 0, y = 0;
  // Looks for 20 names, more than the twelve expected, so that surplus headers would be counted
  // too.
  for (int r = 0; r < 20; ++r) headers += h->position_of("header_" + std::to_string(r), x, y);
  EXPECT_EQ(headers, 12);
  const auto& cells = t->cells();
  ASSERT_TRUE(cells.count({1, 0}));
  EXPECT_EQ(cells.at({1, 0}).index->text, "1");
  // A group leaves column 0 free for its headers, so no cell is ever built there.
  EXPECT_FALSE(cells.count({0, 0}));
  const auto& floor = home_lib_inventory::inventory_items()["bedroom_floor"];
  for (const auto& e : floor) {
    EXPECT_EQ(e["price"], 1);
    EXPECT_EQ(e["locked"], 1);
  }
  leave();
  if (auto& hud = home_lib_interface::main_interface()) {
    EXPECT_TRUE(hud->is_visible);
  }
}

// The chosen language and list are saved; the next visit opens on them, and the language
// stays the game's text table after the test is left.
TEST_F(LanguageTestScene, TheLastLanguageAndListAreKept) {
  auto* t = open();
  ASSERT_TRUE(t);
  ASSERT_TRUE(h->tap("list_hats"));
  // Tapped after the list on purpose: the language press fills the hats a second time, so the
  // count below also proves that cells are reused and not doubled.
  ASSERT_TRUE(h->tap("lang_deu"));
  const auto saved = utils::loadTable("language_test_data");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["language"], "deu");
  EXPECT_EQ((*saved)["last_button"], "hats");
  const int n = int(items_def_wardrobe::list("hats").size());
  ASSERT_GT(n, 0);
  int shown = 0;
  // Counts visible cells only, because cells hidden by an earlier fill stay in the map.
  for (const auto& [at, c] : t->cells()) shown += c.group->is_visible;
  EXPECT_EQ(shown, n);
  EXPECT_EQ(items_def_wardrobe::item("hats", 1)->row["name"], "clothes");
  leave();
  // Taken after leaving, which shows the table outlasts the scene; the comparison below then shows
  // that reopening loads the same one.
  const std::string german = globals().curr_lang.dump();
  t = open();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->last_button(), "hats");
  EXPECT_EQ(globals().curr_lang.dump(), german);
}

}  // namespace
}  // namespace game::language_test
#endif
