// The recipe book: its chapters in table order, what it marks as at hand from the stock and
// the cauldron, and closing by a tap on the dim backdrop.
#include <gtest/gtest.h>

#include "game/app/app_test_support.hpp"
#include "game/land/brewing/brewing_data.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/land/brewing/recipe_book.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
using namespace game::land::brewing;
namespace ls = game::lib_stats;

class RecipeBookTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("recipebook");
    ASSERT_NO_FATAL_FAILURE(open_land());
    for (const auto& e : world->world_map)
      if (e.name == "cauldron") world->load_map(e.x);
    game_.harness->advance(100);
    cauldron = cauldron_of(world->object("cauldron").get());
    ASSERT_NE(cauldron, nullptr);
    for (const auto& i : potion_ingredients()) ls::inc_ingredient_qty(i.id, -ls::get_ingredient_qty(i.id), true);
    // Today's gift, collected, closes by itself: no popup over the book's backdrop.
    game_.harness->tap("daily_reward_dialog");
    game_.harness->advance(5500);
    world->show_potions_recipe(true);
    book = std::dynamic_pointer_cast<RecipeBook>(world->object("potions_recipe"));
    ASSERT_NE(book, nullptr);
  }
  void TearDown() override {
    book.reset();
    cauldron.reset();
    LandGameTest::TearDown();
  }
  double alpha(const std::string& part) const {
    auto it = book->items.find(part);
    return it == book->items.end() ? -1 : it->second->alpha;
  }
  bool green(const std::string& part) const {
    auto it = book->items.find(part);
    return it != book->items.end() && it->second->tint == engine::display::Color{0, 1, 0, 1};
  }
  void reopen() {
    book->show(false);
    book->show(true);
  }

  std::shared_ptr<Cauldron> cauldron;
  std::shared_ptr<RecipeBook> book;
};

TEST_F(RecipeBookTest, ChaptersHeadTheirRecipesInTableOrder) {
  const auto& recipes = potion_recipes();
  ASSERT_EQ(recipes.size(), 15u);
  std::vector<std::string> order;
  double last_y = -1;
  for (const auto& r : recipes) {
    if (!r.separator.empty()) {
      auto h = book->items.at("chapter_" + r.separator);
      EXPECT_GT(h->y, last_y);
      EXPECT_LT(h->y, book->items.at("row_" + std::to_string(r.index))->y);
      order.push_back(r.separator);
    }
    auto row = book->items.at("row_" + std::to_string(r.index));
    EXPECT_GT(row->y, last_y);
    last_y = row->y;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"good", "bad", "special"}));
}

TEST_F(RecipeBookTest, MarksWhatIsAtHandFromTheStockAndTheCauldron) {
  // Nothing owned, nothing in the pot: everything is dim.
  for (const auto& r : potion_recipes()) {
    const std::string n = std::to_string(r.index);
    EXPECT_DOUBLE_EQ(alpha("potion_" + n), 0.5);
    EXPECT_DOUBLE_EQ(alpha("potion_bg_" + n), 0.25);
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(alpha("ingredient_" + n + "_" + std::to_string(k)), 0.25);
  }
  // Recipe 1 is 11, 15 and 14. One 11 owned lights it in every recipe that uses it.
  ls::inc_ingredient_qty(11, 1, true);
  reopen();
  for (const auto& r : potion_recipes()) {
    for (std::size_t k = 0; k < r.ingredients.size(); ++k) {
      if (r.ingredients[k] == 11) {
        EXPECT_DOUBLE_EQ(alpha("ingredient_" + std::to_string(r.index) + "_" + std::to_string(k + 1)), 1);
      }
    }
  }
  // A quantity stored as text counts; with all three the recipe is complete.
  ls::inc_ingredient_qty(15, 1, true);
  ls::state().owned_items["ingredients"]["14"] = Json{{"qty", "2"}};
  reopen();
  EXPECT_DOUBLE_EQ(alpha("potion_1"), 1);
  EXPECT_DOUBLE_EQ(alpha("potion_bg_1"), 1);
  // Something else in the pot spoils it even with the three owned.
  cauldron->whats_cooking = {28};
  reopen();
  EXPECT_DOUBLE_EQ(alpha("potion_1"), 0.5);
  // What lies in the idle pot is at hand and green; in a cooking pot it is at hand but white.
  struct Case {
    bool cooking;
    bool green;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    cauldron->is_cooking = c.cooking;
    reopen();
    for (int idx : {6, 10}) {
      const auto* r = recipe(idx);
      ASSERT_NE(r, nullptr);
      for (std::size_t k = 0; k < r->ingredients.size(); ++k) {
        if (r->ingredients[k] != 28) continue;
        const std::string slot = std::to_string(idx) + "_" + std::to_string(k + 1);
        EXPECT_DOUBLE_EQ(alpha("ingredient_" + slot), 1);
        EXPECT_EQ(green("ingredient_bg_" + slot), c.green) << slot;
      }
    }
  }
  cauldron->is_cooking = false;
  cauldron->whats_cooking.clear();
}

TEST_F(RecipeBookTest, OnlyATapReleasedOnTheBackdropClosesTheBook) {
  EXPECT_TRUE(book->is_visible);
  // The opening move brings the list from 200 to 40.
  EXPECT_NEAR(book->list->content_y(), 200, 1);
  game_.harness->advance(2100);
  EXPECT_NEAR(book->list->content_y(), 40, 0.5);
  // A drag on the list scrolls it and leaves the book open.
  double lx = 0, ly = 0;
  book->list->local_to_content(105, 150, lx, ly);
  game_.harness->drag(lx, ly, lx, ly - 60, 300);
  game_.harness->advance(100);
  EXPECT_TRUE(book->is_visible);
  EXPECT_LT(book->list->content_y(), 40);
  // A tap beside the parchment closes it; disabled, the backdrop lets touches through.
  book->enabled = false;
  game_.harness->tap(60, 160);
  EXPECT_TRUE(book->is_visible);
  book->enabled = true;
  game_.harness->tap(60, 160);
  EXPECT_FALSE(book->is_visible);
  EXPECT_FALSE(book->props.value("shown", true));
}

}  // namespace
