// The pizza recipe as a player meets it: the dough, the floured worktop and the roller, the
// sauce and the toppings.
#include "game/cooking/cooking_pizza.hpp"

#include <gtest/gtest.h>

#include "game/cooking/cooking_test_support.hpp"
#include "game/sound/room_sounds.hpp"

namespace {

namespace ck = game::cooking;
namespace pz = game::cooking::cooking_pizza;
using engine::TouchPhase;
using game::Json;

class Pizza : public ck::testing::Recipe {
 protected:
  pz::PizzaScene& enter_pizza() { return enter<pz::PizzaScene>("cooking_pizza"); }
  void to_sprinkle(pz::PizzaScene& s) {
    pour_into_bowl(s, "water");
    stir_to_dough(s, "flour");
    EXPECT_NEAR(s.group("bowl")->x, 80, 1e-6);
  }
  // Holds the bag at home until there are `piles` piles (the finger at rest), and lets go.
  void sprinkle(pz::PizzaScene& s, int piles, bool release = true) {
    const auto [fx, fy] = at(s.group("flour"));
    h->touch(0, TouchPhase::began, fx, fy);
    h->frame();
    for (int i = 0; i < 5000 && s.flour_count < piles; ++i) h->frame();
    if (release) let_go(fx, fy);
  }
  void to_roller(pz::PizzaScene& s) {
    to_sprinkle(s);
    sprinkle(s, 11);
    h->advance(400);
    ASSERT_EQ(s.current_step, "dough");
    const auto [px, py] = at(s.group("pizza"));
    drag_to(s.item("pizza_dough_1"), px, py);
    h->advance(600);
    ASSERT_EQ(s.current_step, "roller");
  }
  // Grabs the roller, brings it over the dough and rolls it to and fro for the given frames.
  void roll(pz::PizzaScene& s, int frames, bool release = true) {
    const auto [rx, ry] = at(s.group("roller"));
    const auto [px, py] = at(s.group("pizza"));
    drag(rx, ry, px, py, 8, false);
    for (int i = 0; i < frames; ++i) move(px + ((i / 3) % 2 ? 12 : -12) + (i % 3) * 4, py);
    if (release) let_go(px, py);
  }
  void to_topping(pz::PizzaScene& s) {
    to_roller(s);
    roll(s, 500);
    ASSERT_EQ(s.current_step, "sauce");
    h->advance(400);
    const auto [px, py] = at(s.group("pizza"));
    drag_to(s.group("sauce"), px, py);
    h->advance(3200);
    ASSERT_EQ(s.current_step, "topping");
  }
  // A piece of cheese from the bowl, let go with its centre at (x, y): a held piece rides 35
  // units above the finger.
  void cheese_to(pz::PizzaScene& s, double x, double y) {
    drag_to(s.group("cheese"), x, y + 35);
    h->advance(400);
  }
};

TEST_F(Pizza, TheWholePizzaFromFlourToTheKitchen) {
  auto& s = enter_pizza();
  // Out of turn: the jar in step "flour" pours nothing and goes home.
  const auto [bx, by] = at(s.group("bowl"));
  drag_to(s.group("water"), bx, by);
  h->advance(400);
  EXPECT_TRUE(s.item("water_item_off")->is_visible);
  EXPECT_NEAR(s.group("water")->x, 195, 1e-6);
  to_topping(s);
  EXPECT_EQ(s.splash_count, 10);
  EXPECT_NEAR(s.item("pizza_dough_4")->width(), 193, 1e-6);
  const auto [px, py] = at(s.group("pizza"));
  for (int i = 0; i < 4; ++i) cheese_to(s, px + 10 * i - 15, py + 5);
  EXPECT_FALSE(s.item("next")->is_visible);
  cheese_to(s, px, py - 20);
  EXPECT_TRUE(s.item("next")->is_visible);
  // The sixth is placed and counts nothing.
  cheese_to(s, px - 20, py);
  EXPECT_EQ(s.cheese_placed, 5);
  EXPECT_TRUE(s.item("cheese_spot_6")->props.value("placed", false));
  s.press_next();
  h->advance(600);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  EXPECT_EQ(game::lib_stats::get_game_data("cooking_mng")->get<std::string>(), "pizza");
}

TEST_F(Pizza, FlouringTheWorktop) {
  auto& s = enter_pizza();
  to_sprinkle(s);
  // Ten piles send the bag home; one more and the step ends.
  sprinkle(s, 10);
  h->advance(400);
  EXPECT_EQ(s.current_step, "flour");
  EXPECT_NEAR(s.group("flour")->x, 290, 1e-6);
  EXPECT_FALSE(s.is_busy);
  // A pile that can thicken no more (max_alpha 0.1) makes the next tick start a new one.
  sprinkle(s, 11, false);
  auto pile = s.item("flour_11");
  pile->props["max_alpha"] = 0.1;
  for (int i = 1; i <= 10; ++i) s.item("flour_" + std::to_string(i))->props["max_alpha"] = 0.0;
  h->frames(2);
  EXPECT_GE(s.flour_count, 12);
  EXPECT_NEAR(pile->alpha, 0.1, 1e-9);
  let_go();
  h->advance(400);
  EXPECT_EQ(s.current_step, "dough");
  EXPECT_LT(s.group("flour")->y, ck::CookingSceneObject::top());
}

TEST_F(Pizza, TheFlourPilesBecomeOnePictureWhenTheDustingEnds) {
  auto& s = enter_pizza();
  to_sprinkle(s);
  sprinkle(s, 11, false);
  auto desk = s.group("desk_flour");
  const int piles = s.flour_count;
  std::vector<double> alphas;
  for (int i = 1; i <= piles; ++i) alphas.push_back(s.item("flour_" + std::to_string(i))->alpha);
  const double w = desk->width(), hgt = desk->height();
  let_go();
  h->advance(400);
  ASSERT_EQ(s.current_step, "dough");
  int pictures = 0;
  for (const auto& c : desk->children()) pictures += dynamic_cast<ck::SettledPicture*>(c.get()) != nullptr;
  EXPECT_EQ(pictures, 1);
  // The piles stay what the game reads: items in their group with their opacity, still hit.
  for (int i = 1; i <= piles; ++i) {
    auto pile = s.item("flour_" + std::to_string(i));
    ASSERT_TRUE(pile);
    EXPECT_EQ(pile->parent(), desk.get());
    EXPECT_FALSE(pile->is_visible);
    EXPECT_TRUE(pile->is_hit_testable);
    EXPECT_DOUBLE_EQ(pile->alpha, alphas[std::size_t(i - 1)]);
  }
  EXPECT_DOUBLE_EQ(desk->width(), w);
  EXPECT_DOUBLE_EQ(desk->height(), hgt);
}

TEST_F(Pizza, MoreThan200PilesEndTheDrag) {
  // Whether the finger moves or rests on the bag, the drag ends past 200 piles.
  for (const bool at_rest : {false, true}) {
    SCOPED_TRACE(at_rest ? "at rest" : "moving");
    auto& s = enter_pizza();
    to_sprinkle(s);
    const auto [fx, fy] = at(s.group("flour"));
    h->touch(0, TouchPhase::began, fx, fy);
    h->frame();
    s.flour_count = 201;
    if (at_rest) h->frames(2);
    else move(fx + 1, fy);
    const int made = s.flour_count;
    EXPECT_EQ(made, 201);  // no pile beyond
    h->advance(400);
    EXPECT_EQ(s.current_step, "dough");
    EXPECT_FALSE(s.is_busy);
    let_go(fx, fy);
    h->key("back");
    h->advance(500);
  }
}

TEST_F(Pizza, TheRoller) {
  auto& s = enter_pizza();
  to_roller(s);
  auto roller = s.group("roller");
  const auto [rx, ry] = at(roller);
  const auto [px, py] = at(s.group("pizza"));
  // Outside the roll circle: no turn, no count.
  drag(rx, ry, px + 80, py, 6, false);
  move(px + 90, py);
  h->advance(600);
  EXPECT_EQ(s.roll_frame, 1);
  EXPECT_EQ(s.roll_progress, 0);
  // One frame a move at most: coming in from the right turns it forwards once.
  move(px, py);
  EXPECT_EQ(s.roll_frame, 2);
  // Right from frame 1 shows frame 12; left from 12 shows 1.
  move(px + 10, py);
  EXPECT_EQ(s.roll_frame, 1);
  move(px + 20, py);
  EXPECT_EQ(s.roll_frame, 12);
  move(px + 10, py);
  EXPECT_EQ(s.roll_frame, 1);
  // At rest: at most two more ticks (500 ms of moving against 250 ms ticks).
  const int p0 = s.roll_progress;
  h->advance(2000);
  EXPECT_LE(s.roll_progress, p0 + 10);
  const int rested = s.roll_progress;
  h->advance(1000);
  EXPECT_EQ(s.roll_progress, rested);
  // Let go before 120: home, keeping progress and frame.
  let_go(px, py);
  h->advance(400);
  EXPECT_NEAR(roller->x, 330, 1e-6);
  EXPECT_EQ(s.roll_progress, rested);
  EXPECT_TRUE(s.item("progress_bar")->is_visible);
  // Rolled to 120 while held: "sauce" at once, the bar hides 250 ms later; a move over the dough
  // still turns it; let go, it flies off.
  roll(s, 500, false);
  EXPECT_EQ(s.roll_progress, 120);
  EXPECT_EQ(s.current_step, "sauce");
  EXPECT_NEAR(s.item("pizza_dough_4")->width(), 193, 1e-6);
  const int frame = s.roll_frame;
  move(px - 30, py);
  EXPECT_NE(s.roll_frame, frame);
  let_go(px, py);
  h->advance(400);
  EXPECT_LT(roller->y, ck::CookingSceneObject::top());
  EXPECT_FALSE(s.item("progress_bar")->is_visible);
}

TEST_F(Pizza, TheSauceJar) {
  auto& s = enter_pizza();
  to_roller(s);
  // Brought over the dough outside "sauce": nothing, home again.
  const auto [px, py] = at(s.group("pizza"));
  drag_to(s.group("sauce"), px, py);
  h->advance(400);
  EXPECT_TRUE(s.item("sauce_item_off")->is_visible);
  EXPECT_NEAR(s.group("sauce")->x, 420, 1e-6);
  // A herb leaf dropped on the dough while rolling spins away.
  drag(240, 10, px, py, 8);
  h->advance(600);
  EXPECT_FALSE(s.item("spice_leaf_1"));
  roll(s, 500);
  ASSERT_EQ(s.current_step, "sauce");
  h->advance(400);
  // In "sauce" a leaf stays on the dough, and the sauce poured afterwards covers it.
  drag(240, 10, px + 10, py, 8);
  h->advance(300);
  auto leaf = s.item("spice_leaf_2");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->parent(), s.group("pizza").get());
  drag_to(s.group("sauce"), px, py);
  h->advance(500);
  // During the pour nothing else reacts.
  drag_to(s.group("cheese"), px, py);
  EXPECT_EQ(s.cheese_count, 0);
  auto pizza = s.group("pizza");
  std::size_t leaf_at = 0, sauce_at = 0;
  for (std::size_t i = 0; i < pizza->num_children(); ++i) {
    if (pizza->child(i) == leaf) leaf_at = i;
    if (pizza->child(i) == s.item("pizza_sauce_3")) sauce_at = i;
  }
  EXPECT_LT(leaf_at, sauce_at);
  h->advance(2700);
  EXPECT_EQ(s.current_step, "topping");
  const double before = s.group("cheese")->props.value("last_bounce_time", -1.0);
  h->advance(600);
  EXPECT_GT(s.group("cheese")->props.value("last_bounce_time", -1.0), before);
}

TEST_F(Pizza, ToppingsNearTheRimAndOnThePlate) {
  auto& s = enter_pizza();
  to_topping(s);
  auto pizza = s.group("pizza");
  const auto [px, py] = at(pizza);
  // Dropped inside 0.6 w - r but outside 0.48 w - r: pulled in diagonally, placed at the first
  // point within 0.48 w - r.
  const double w = pizza->content_bounds().x_max - pizza->content_bounds().x_min;
  const auto [bx, by] = at(s.group("cheese"));
  h->touch(0, TouchPhase::began, bx, by);
  h->frames(12);
  auto piece = s.item("cheese_spot_1");
  ASSERT_TRUE(piece);
  const auto b = piece->content_bounds();
  const double r = std::max(b.x_max - b.x_min, b.y_max - b.y_min) / 2;
  const double d = 0.54 * w - r;
  move(px + d, py + 35);
  let_go(px + d, py + 35);
  h->advance(300);
  ASSERT_TRUE(piece->props.value("placed", false));
  const auto [cx, cy] = at(piece);
  const double moved_x = px + d - cx, moved_y = py + 2 - cy;
  EXPECT_GT(moved_x, 1);
  EXPECT_NEAR(moved_x, moved_y, 0.5);
  const double left = std::hypot(cx - px, cy - 2 - py);
  EXPECT_LE(left, 0.48 * w - r + 1e-9);
  EXPECT_GT(left, 0.48 * w - r - 1.5);
  // Off the pizza: back to the bowl, faded and gone, not counted.
  cheese_to(s, 120, 280);
  h->advance(1500);
  EXPECT_FALSE(s.item("cheese_spot_2"));
  EXPECT_EQ(s.cheese_placed, 1);
  // A folded ham slice picked up and put back on the plate shows folded again.
  int folded = 0;
  for (int i = 1; i <= 8; ++i)
    if (auto f = s.item("ham_" + std::to_string(i)); f && f->is_visible) folded = i;
  if (folded) {
    auto ham = s.group("ham_" + std::to_string(folded));
    const auto [hx, hy] = at(ham);
    drag(hx, hy, hx + 5, hy + 60, 6);
    h->advance(800);
    EXPECT_TRUE(s.item("ham_" + std::to_string(folded))->is_visible);
    EXPECT_FALSE(s.item("ham_full_" + std::to_string(folded))->is_visible);
    EXPECT_EQ(ham->parent(), s.group("plate").get());
  }
  // A mushroom placed stays; it can no longer be picked up, and the bar does not move.
  int last = 1;
  while (s.group("mushroom_" + std::to_string(last + 1))) ++last;
  auto mushroom = s.group("mushroom_" + std::to_string(last));  // the topmost
  ASSERT_TRUE(mushroom);
  drag_to(mushroom, px + 5, py + 40);
  h->advance(300);
  EXPECT_EQ(mushroom->parent(), pizza.get());
  EXPECT_EQ(s.cheese_placed, 1);
  const auto [mx, my] = at(mushroom);
  drag(mx, my, 400, 300, 6);
  h->advance(300);
  EXPECT_EQ(mushroom->parent(), pizza.get());
}

TEST_F(Pizza, ThePlateIsLaidByTheTables) {
  for (int seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    auto& s = enter_pizza();
    int mushrooms = 0, olives = 0, hams = 0;
    while (s.group("mushroom_" + std::to_string(mushrooms + 1))) ++mushrooms;
    while (s.group("olive_" + std::to_string(olives + 1))) ++olives;
    while (s.group("ham_" + std::to_string(hams + 1))) ++hams;
    EXPECT_GE(mushrooms, 6);
    EXPECT_LE(mushrooms, 10);
    EXPECT_GE(olives, 5);
    EXPECT_LE(olives, 10);
    EXPECT_GE(hams, 6);
    EXPECT_LE(hams, 8);
    for (int i = 1; i <= mushrooms; ++i) {
      auto m = s.group("mushroom_" + std::to_string(i));
      EXPECT_LE(m->x, 0);
      EXPECT_GE(m->y, 0);
    }
    const double b = -40 + (8 - hams) * 7;
    EXPECT_NEAR(s.group("ham_1")->x, 10 + b, 1e-9);
    EXPECT_NEAR(s.group("ham_1")->y, -39, 1e-9);
    h->key("back");
    h->advance(500);
  }
}

}  // namespace
