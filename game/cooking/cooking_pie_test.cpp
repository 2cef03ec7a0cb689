// The pie recipe as a player meets it: the dough steps, the filling bowls and the lattice,
// and what the frame does differently for the pie and the pizza.
#include "game/cooking/cooking_pie.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/particles/kit.hpp"
#include "game/cooking/cooking_pizza.hpp"
#include "game/cooking/cooking_test_support.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"

namespace {

namespace ck = game::cooking;
namespace pie = game::cooking::cooking_pie;
using engine::TouchPhase;
using game::Json;

class Pie : public ck::testing::Recipe {
 protected:
  pie::PieScene& enter_pie() { return enter<pie::PieScene>("cooking_pie"); }
  // Flour and milk poured, by their drags.
  void pour_both(pie::PieScene& s) { pour_into_bowl(s, "milk"); }
  // Stirred to the dough ball, the spoon let go and the ball carried into the dish.
  void make_crust(pie::PieScene& s) {
    pour_both(s);
    stir_to_dough(s, "dough");
    drag_to(s.item("pie_dough_1"), s.group("model")->x, s.group("model")->y);
    h->advance(900);
    ASSERT_EQ(s.current_step, "model");
    const auto [dx, dy] = at(s.group("model"));
    for (int press = 0; press < 2; ++press) {
      h->touch(0, TouchPhase::began, dx, dy);
      h->frame();
      let_go(dx, dy);
      h->advance(800);
    }
    ASSERT_EQ(s.current_step, "topping");
    h->advance(500);
  }
  // A swipe in dish units from a to b, in steps.
  void swipe(pie::PieScene& s, double ax, double ay, double bx, double by, int steps = 12) {
    auto dish = s.group("model");
    double sx = 0, sy = 0, ex = 0, ey = 0;
    dish->local_to_content(ax, ay, sx, sy);
    dish->local_to_content(bx, by, ex, ey);
    drag(sx, sy, ex, ey, steps);
  }
  // Along slot s's guide, from one end to the other (or back).
  void swipe_slot(pie::PieScene& s, int slot, bool backwards = false) {
    const auto p = s.strip_points(slot);
    const double ax = (p[0].x + p[3].x) / 2, ay = (p[0].y + p[3].y) / 2, bx = (p[1].x + p[2].x) / 2, by = (p[1].y + p[2].y) / 2;
    const double k = 0.12;  // start and end inside the area
    const double x1 = ax + (bx - ax) * k, y1 = ay + (by - ay) * k, x2 = bx - (bx - ax) * k, y2 = by - (by - ay) * k;
    if (backwards) swipe(s, x2, y2, x1, y1);
    else swipe(s, x1, y1, x2, y2);
  }
};

TEST_F(Pie, TheWholePieFromFlourToTheKitchen) {
  auto& s = enter_pie();
  EXPECT_TRUE(saw("event screen_view"));
  make_crust(s);
  EXPECT_EQ(s.layer("back")->num_children() >= 10, true);
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(s.item("mix_flour_" + std::to_string(n))) << n;
  // The bowls have slid round the dish: the jam bowl is poured.
  auto jam = s.group("jam");
  EXPECT_NEAR(jam->x, 65, 1e-6);
  drag_to(jam, s.group("model")->x, s.group("model")->y);
  h->advance(3700);
  EXPECT_EQ(s.current_step, "lines");
  EXPECT_TRUE(s.item("bowl_jam")->is_visible);
  EXPECT_FALSE(s.item("bowl_nutella")->is_visible);
  // Back at its first place at the size of the two others, no longer at the size it was held at.
  EXPECT_NEAR(jam->x, 50, 1e-6);
  EXPECT_NEAR(jam->x_scale, 1, 1e-9);
  EXPECT_NEAR(jam->y_scale, 1, 1e-9);
  for (int slot = 1; slot <= 6; ++slot) {
    swipe_slot(s, slot, slot % 2 == 0);
    h->advance(100);
  }
  EXPECT_EQ(s.strips_placed, 6);
  h->advance(600);
  EXPECT_TRUE(s.item("next")->is_visible);
  EXPECT_TRUE(s.is_busy);
  s.press_next();
  h->advance(600);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  EXPECT_EQ(game::lib_stats::get_game_data("cooking_mng")->get<std::string>(), "pie");
  EXPECT_TRUE(saw("event baking_pie_finished"));
  EXPECT_TRUE(saw("challenge food_made"));
}

TEST_F(Pie, DropRadiiAreStrict) {
  // The bag held exactly 70 from the bowl pours nothing; the jar's radius is 70 / 1.2 (58.33).
  struct Case {
    const char* object;
    double distance;
    bool pours;
  };
  const Case cases[] = {{"flour", 70, false}, {"flour", 69.9, true}, {"milk", 58.34, false}, {"milk", 58.32, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.distance));
    auto& s = enter_pie();
    if (std::string(c.object) == "milk") {
      const auto [bx, by] = at(s.group("bowl"));
      drag_to(s.group("flour"), bx, by);
      h->advance(4100);
    }
    auto g = s.group(c.object);
    const auto [bx, by] = at(s.group("bowl"));
    const auto [gx, gy] = at(g);
    // The handler's own events: the window's pixels would round a finger's place.
    auto event = [](TouchPhase phase, double x, double y) {
      engine::TouchEvent e;
      e.id = 7;
      e.phase = phase;
      e.x = x;
      e.y = y;
      return e;
    };
    s.touch_carried(g, event(TouchPhase::began, gx, gy));
    s.touch_carried(g, event(TouchPhase::moved, bx + c.distance, by));
    h->advance(300);
    EXPECT_EQ(s.is_busy, true);
    s.touch_carried(g, event(TouchPhase::ended, bx + c.distance, by));
    h->advance(400);
    const bool poured = std::string(c.object) == "flour" ? s.item("flour_item_on")->is_visible || s.current_step == "milk"
                                                         : !s.item("milk_item_off")->is_visible;
    EXPECT_EQ(poured, c.pours);
    h->key("back");
    h->advance(500);
  }
}

TEST_F(Pie, TheSpoonCountsOnlyWhileItMovesInTheBowl) {
  auto& s = enter_pie();
  pour_both(s);
  auto spoon = s.group("spoon");
  auto bowl = s.group("bowl");
  stir(spoon, bowl, 60);
  const int counted = s.mixing_progress;
  EXPECT_GT(counted, 5);
  EXPECT_TRUE(s.item("progress_bar")->is_visible);
  // Held still: at most two more ticks (100 ms of moving against 60 ms ticks), then nothing,
  // and the sound fades.
  h->advance(1000);
  EXPECT_LE(s.mixing_progress, counted + 2);
  const int still = s.mixing_progress;
  h->advance(1000);
  EXPECT_EQ(s.mixing_progress, still);
  EXPECT_EQ(s.loop_channel, 0);
  // Out of the bowl the count stops at once; let go, the count and the splashes stay.
  const auto [bx, by] = at(bowl);
  move(bx + 110 + 80, by - 103);
  move(bx + 110 + 85, by - 103);
  h->advance(300);
  EXPECT_EQ(s.mixing_progress, still);
  let_go();
  h->advance(300);
  EXPECT_EQ(s.current_step, "spoon");
  EXPECT_NEAR(spoon->rotation, -80, 1e-6);
  // Stirred on to 100 with the finger still down: ten splashes in ten sectors, the ball centred.
  stir(spoon, bowl, 400);
  EXPECT_EQ(s.mixing_progress, 100);
  EXPECT_EQ(s.current_step, "dough");
  EXPECT_EQ(s.splash_count, 10);
  EXPECT_EQ(std::set<int>(s.sectors_used.begin(), s.sectors_used.end()).size(), 10u);
  // The ball cannot be taken while the spoon is held; let go, the spoon flies and the dish comes.
  EXPECT_TRUE(s.is_busy);
  let_go();
  h->advance(400);
  EXPECT_FALSE(s.is_busy);
  EXPECT_NEAR(s.group("model")->x, 80, 1e-6);
  EXPECT_LT(spoon->y, ck::CookingSceneObject::top());
}

TEST_F(Pie, TheDoughBallAndThePresses) {
  auto& s = enter_pie();
  pour_both(s);
  // The dish answers no press before its step.
  const auto [dx0, dy0] = at(s.group("model"));
  h->touch(0, TouchPhase::began, dx0, dy0);
  let_go(dx0, dy0);
  EXPECT_EQ(s.group("model")->props.value("phase", 0), 2);
  stir(s.group("spoon"), s.group("bowl"), 420);
  let_go();
  h->advance(400);
  // Let go away from the dish: back into the bowl, which stays.
  auto ball = s.item("pie_dough_1");
  drag_to(ball, 200, 120);
  h->advance(300);
  EXPECT_EQ(ball->parent(), s.group("bowl").get());
  EXPECT_FALSE(s.is_busy);
  drag_to(ball, s.group("model")->x, s.group("model")->y);
  h->advance(900);
  EXPECT_EQ(ball->parent(), s.group("model").get());
  EXPECT_GT(s.group("bowl")->x, ck::CookingSceneObject::right());
  EXPECT_NEAR(s.group("model")->x, 240, 1e-6);
  // A finger sliding across the dish presses twice, one press at a time.
  const auto [dx, dy] = at(s.group("model"));
  h->touch(0, TouchPhase::began, dx - 30, dy);
  h->frame();
  EXPECT_TRUE(s.is_busy);
  for (int i = 0; i < 60; ++i) move(dx - 30 + i, dy);  // a second press waits for the first
  h->advance(100);
  EXPECT_EQ(s.group("model")->props.value("phase", 0), 3);
  move(dx + 31, dy);
  h->advance(800);
  let_go(dx, dy);
  EXPECT_EQ(s.group("model")->props.value("phase", 0), 4);
  EXPECT_EQ(s.current_step, "topping");
}

TEST_F(Pie, OneFillingPerPieAndABowlCaughtSlidingKeepsThatHome) {
  auto& s = enter_pie();
  make_crust(s);
  // Caught on its way: a new second place.
  auto cream = s.group("cheesecream");
  cream->x = 330;
  cream->y = 120;
  cream->props["second"] = false;
  const auto [cx, cy] = at(cream);
  drag(cx, cy, cx + 20, cy + 20, 4);
  h->advance(400);
  EXPECT_NEAR(cream->x, 330, 1e-6);
  EXPECT_NEAR(cream->y, 120, 1e-6);
  // The chocolate is poured; afterwards every bowl is at its first place, the others still full.
  drag_to(s.group("nutella"), s.group("model")->x, s.group("model")->y);
  h->advance(3700);
  EXPECT_EQ(s.current_step, "lines");
  for (const char* b : {"jam", "cheesecream"}) {
    EXPECT_NEAR(s.item(std::string(b) + "_item")->x_scale, 1, 1e-9) << b;
    EXPECT_FALSE(s.item(std::string("bowl_") + b)->is_visible) << b;
  }
  EXPECT_NEAR(s.group("cheesecream")->x, 270, 1e-6);
  // A full bowl brought to the dish in the lattice step pours nothing.
  drag_to(s.group("jam"), s.group("model")->x, s.group("model")->y);
  h->advance(3500);
  EXPECT_FALSE(s.item("bowl_jam")->is_visible);
}

TEST_F(Pie, TheLatticeSwipes) {
  auto& s = enter_pie();
  make_crust(s);
  drag_to(s.group("jam"), s.group("model")->x, s.group("model")->y);
  h->advance(3700);
  ASSERT_EQ(s.current_step, "lines");
  // Across a guide: it leaves the area after a few units and places nothing. (Taken where no
  // other strip crosses the first one: 16 units past its middle.)
  {
    const auto p = s.strip_points(1);
    const double ux = (p[1].x - p[0].x), uy = (p[1].y - p[0].y), ulen = std::hypot(ux, uy);
    const double mx = (p[0].x + p[1].x + p[2].x + p[3].x) / 4 + 16 * ux / ulen,
                 my = (p[0].y + p[1].y + p[2].y + p[3].y) / 4 + 16 * uy / ulen;
    const double nx = -uy, ny = ux, len = ulen;
    swipe(s, mx - nx / len * 5, my - ny / len * 5, mx + nx / len * 80, my + ny / len * 80);
    EXPECT_EQ(s.strips_placed, 0);
  }
  // Either way along a guide places its strip, once.
  swipe_slot(s, 1);
  EXPECT_EQ(s.strips_placed, 1);
  swipe_slot(s, 1);
  EXPECT_EQ(s.strips_placed, 1);
  swipe_slot(s, 4, true);
  EXPECT_EQ(s.strips_placed, 2);
  // Where the long middle areas overlap, a touch belongs to the higher slot (5 over 2).
  swipe(s, -3, -1.5, -3 + 0.5 * 80, -1.5 + 0.866 * 80);
  EXPECT_TRUE(s.item("pie_polygon_5")->props.value("placed", false));
  EXPECT_FALSE(s.item("pie_polygon_2")->props.value("placed", false));
  for (int slot : {2, 3, 6}) swipe_slot(s, slot);
  EXPECT_EQ(s.strips_placed, 6);
  // After the sixth strip nothing can be picked up; the home button still leaves, and records nothing.
  h->advance(600);
  auto jam = s.group("jam");
  const double jx = jam->x;
  drag_to(jam, 240, 200);
  EXPECT_NEAR(jam->x, jx, 1e-6);
  s.press_home();
  h->advance(600);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  const Json* dish = game::lib_stats::get_game_data("cooking_mng");
  EXPECT_TRUE(!dish || dish->is_null());
  EXPECT_TRUE(saw("event baking_pie_exited"));
}

// ---------------------------------------------------------------- the frame's differences

TEST_F(Pie, TheFrameDiffersByRecipe) {
  struct Case {
    std::string scene;
    std::vector<std::string> layers;
    std::vector<std::string> emitters;
    std::string desk_flour_in;  // "" none
    bool panholder;
    double panholder_x;
    std::string dough_hint;
  };
  const Case cases[] = {
      {"cooking_pancakes", {"back", "cooker", "mid", "toppings", "front", "interface"},
       {"milkEmmiter", "FlourEmmiter", "MixtureEmmiter", "SmokeEmmiter"}, "mid", true, 25, ""},
      {"cooking_pie", {"back", "mid", "front", "cooker", "interface"}, {"milkEmmiter", "FlourEmmiter", "MixtureEmmiter"}, "",
       true, 460, "pie_dough_1"},
      {"cooking_pizza", {"back", "mid", "front", "interface"},
       {"WaterEmmiter", "FlourEmmiter", "MixtureEmmiter", "DeskFlourEmmiter"}, "back", false, 0, "pizza_dough_1"},
  };
  auto& kit = game::lib_particles::particles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    auto& s = enter<ck::CookingSceneObject>(c.scene);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < s.num_children(); ++i)
      if (auto n = s.child(i); s.layers.count(n->name)) order.push_back(n->name);
    EXPECT_EQ(order, c.layers);
    for (const auto& e : c.emitters) EXPECT_TRUE(kit.has_emitter(e)) << e;
    EXPECT_EQ(kit.has_emitter("WaterEmmiter"), c.scene == "cooking_pizza");
    auto desk = s.group("desk_flour");
    EXPECT_EQ(desk ? desk->parent()->name : "", c.desk_flour_in);
    EXPECT_EQ(bool(s.group("panholder")), c.panholder);
    if (c.panholder) {
      EXPECT_NEAR(s.group("panholder")->x, c.panholder_x, 1e-9);
    }
    if (!c.dough_hint.empty()) {
      EXPECT_EQ(s.hint_target("dough"), s.item(c.dough_hint));
    }
    if (c.scene == "cooking_pizza") {
      EXPECT_EQ(s.hint_target("topping"), s.group("cheese"));
    }
    h->key("back");
    h->advance(500);
    ASSERT_EQ(app->composer().current_name(), "home_kitchen");
  }
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "event baking_pie_exited"), 1);
}

TEST_F(Pie, TheDishBouncesAtItsOwnScale) {
  auto& s = enter_pie();
  s.current_step = "model";
  auto dish = s.group("model");
  s.show_hint();
  h->advance(100);
  EXPECT_NEAR(dish->x_scale, 1.575, 0.01);
  h->advance(400);
  EXPECT_NEAR(dish->x_scale, 1.5, 1e-6);
}

}  // namespace
