// The pancake recipe as a player meets it: the frame's hint bouncer, buttons, worktop colour and
// presets; the pancake's browning, flip, plate and toppings; the batter and pan steps.
#include "game/cooking/cooking_pancakes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace stats = game::lib_stats;
namespace ck = game::cooking;
namespace pk = game::cooking::cooking_pancakes;
using engine::TouchPhase;
using game::Json;

class Services : public game::GameNetworks {
 public:
  explicit Services(std::vector<std::string>* journal) : journal_(journal) {}
  void increment_achievement(const std::string& name, double) override { journal_->push_back("achievement " + name); }
  void submit_event(const std::string&, double) override {}
  void sync_owned_items(bool) override {}

 private:
  std::vector<std::string>* journal_;
};

class Pancakes : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start(std::string("pancakes-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                "home_kitchen");
    h = game_.harness.get();
    app = game_.app.get();
    stats::set_game_data("tutorial_mode", false, true);
    stats::state().tutorial_mode = false;
    h->rt().bus().add("daily_challenge", [this](Json& e) { journal.push_back("challenge " + e.value("task", "")); });
  }
  void TearDown() override {
    game::globals().gamenetworks.reset();
    game_.stop();
  }
  pk::PancakeScene& enter() {
    if (auto hud = game::home_lib_interface::main_interface()) hud->destroy_popup();
    EXPECT_TRUE(app->composer().goto_scene("cooking_pancakes"));
    h->frames(2);
    EXPECT_EQ(app->composer().current_name(), "cooking_pancakes");
    auto s = std::dynamic_pointer_cast<pk::PancakeScene>(ck::current_scene_object());
    EXPECT_TRUE(s);
    return *s;
  }
  // A pancake of the given width lying on the worktop at (x, y), as the plate leaves it.
  pk::PancakePtr pancake_at(pk::PancakeScene& s, double x, double y, double width) {
    auto p = pk::new_pancake(std::static_pointer_cast<pk::PancakeScene>(s.shared_from_this()));
    s.items["test_pancake"] = p;
    s.layer("front")->insert(p);
    p->x = x;
    p->y = y;
    p->pancake_width = width;
    return p;
  }
  static double last_bounce(const engine::display::NodePtr& n) { return n->props.value("last_bounce_time", -1.0); }
  double now() const { return ck::now_ms(); }
  // A touch held on the object's centre, moved to (x, y) in steps, and let go.
  void drag_to(const engine::display::NodePtr& n, double x, double y, int steps = 10, bool release = true) {
    double sx = 0, sy = 0;
    pk::PancakeScene::content_position(*n, sx, sy);
    h->touch(0, TouchPhase::began, sx, sy);
    h->frame();
    for (int i = 1; i <= steps; ++i) {
      h->touch(0, TouchPhase::moved, sx + (x - sx) * i / steps, sy + (y - sy) * i / steps);
      h->frame();
    }
    if (release) {
      h->touch(0, TouchPhase::ended, x, y);
      h->frame();
    }
  }
  void tap_at(const engine::display::NodePtr& n) {
    double x = 0, y = 0;
    pk::PancakeScene::content_position(*n, x, y);
    h->tap(x, y);
    h->frame();
  }
  // The batter done and the bowl in the cooker view, by the steps' own handlers.
  void make_batter(pk::PancakeScene& s) {
    auto bowl = s.group("bowl");
    drag_to(s.group("flour"), bowl->x, bowl->y);
    h->advance(4000);
    ASSERT_EQ(s.current_step, "eggs");
    for (const char* egg : {"egg_1", "egg_2"}) {
      drag_to(s.group(egg), bowl->x, bowl->y);
      h->advance(1000);
    }
    ASSERT_EQ(s.current_step, "milk");
    drag_to(s.group("milk"), bowl->x, bowl->y);
    h->advance(3000);
    ASSERT_EQ(s.current_step, "whisk");
    stir(s, 260);
    ASSERT_EQ(s.current_step, "cooker");
    h->touch(0, TouchPhase::ended, 0, 0);
    h->advance(1500);
  }
  // Grabs the whisk, lets its grip glide, and stirs round the bowl for the given frames.
  void stir(pk::PancakeScene& s, int frames, bool release = false) {
    auto whisk = s.group("whisk");
    auto bowl = s.group("bowl");
    double wx = 0, wy = 0;
    pk::PancakeScene::content_position(*whisk, wx, wy);
    h->touch(0, TouchPhase::began, wx, wy);
    h->frames(10);
    for (int i = 0; i < frames; ++i) {
      const double a = i * 0.3;
      h->touch(0, TouchPhase::moved, bowl->x + 140 + 20 * std::cos(a), bowl->y - 122 + 20 * std::sin(a));
      h->frame();
    }
    if (release) {
      h->touch(0, TouchPhase::ended, 0, 0);
      h->frame();
    }
  }

  game::testing::LaunchedGame game_;
  engine::testing::Harness* h = nullptr;
  game::App* app = nullptr;
  std::vector<std::string> journal;
};

// ---------------------------------------------------------------- the frame

TEST(CookingFrame, WorktopColourByFurnitureVariant) {
  struct Case {
    Json variant;
    std::array<int, 3> rgb;
  };
  const Case cases[] = {{Json(), {255, 112, 67}},   {Json(1), {255, 112, 67}}, {Json(3), {129, 212, 250}},
                        {Json(9), {255, 112, 67}},  {Json(10), {186, 104, 200}}, {Json(11), {255, 112, 67}},
                        {Json(2.5), {255, 112, 67}}, {Json("4"), {255, 112, 67}}};
  game::testing::LaunchedGame g;
  g.start("cooking-colours");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant.dump());
    const auto col = ck::furniture_color(c.variant.is_null() ? nullptr : &c.variant);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(col[std::size_t(i)] * 255, c.rgb[std::size_t(i)], 1e-9);
  }
  g.stop();
}

TEST_F(Pancakes, TheFlourBagBouncesOnEntryAndEvery3000ms) {
  auto& s = enter();
  auto flour = s.group("flour");
  const double first = last_bounce(flour);
  EXPECT_GE(first, 0);
  EXPECT_TRUE(ck::is_tweening(*flour));
  h->advance(2900);
  EXPECT_EQ(last_bounce(flour), first);
  h->advance(200);
  EXPECT_NEAR(last_bounce(flour), first + 3000, 20);
  h->advance(3000);
  EXPECT_NEAR(last_bounce(flour), first + 6000, 40);
}

TEST_F(Pancakes, TouchingAnotherItemBouncesTheCurrentOneOnceIn500ms) {
  auto& s = enter();
  auto flour = s.group("flour");
  h->advance(1000);
  const double entry = last_bounce(flour);
  s.show_hint(std::string("flour"));  // the item of the step itself: nothing
  EXPECT_EQ(last_bounce(flour), entry);
  s.show_hint(std::string("milk"));
  const double touched = last_bounce(flour);
  EXPECT_NEAR(touched, now(), 1);
  h->advance(300);
  s.show_hint(std::string("milk"));  // still tweening, and within 500 ms
  EXPECT_EQ(last_bounce(flour), touched);
  h->advance(400);
  ASSERT_FALSE(ck::is_tweening(*flour));
  s.show_hint(std::string("milk"));
  EXPECT_NEAR(last_bounce(flour), now(), 1);
}

TEST_F(Pancakes, ATouchBounceLessThan2000msBeforeTheIdleOneMovesIt) {
  auto& s = enter();
  auto flour = s.group("flour");
  const double entry = last_bounce(flour);
  h->advance(2500);
  s.show_hint(std::string("milk"));
  const double touched = last_bounce(flour);
  h->advance(600);  // the idle firing at 3000 finds a bounce 500 ms old
  EXPECT_EQ(last_bounce(flour), touched);
  h->advance(2500);
  EXPECT_NEAR(last_bounce(flour), touched + 3000, 40);
  (void)entry;
}

TEST_F(Pancakes, HomeThenNextActsOnceAndRecordsNothing) {
  auto& s = enter();
  s.press_home();
  s.press_next();
  h->advance(600);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  const Json* dish = stats::get_game_data("cooking_mng");
  EXPECT_TRUE(!dish || dish->is_null());
  EXPECT_TRUE(journal.empty());
}

TEST_F(Pancakes, NextRecordsTheDishAndTheBackKeyDuringItsBounceLeavesWithIt) {
  game::globals().gamenetworks = std::make_shared<Services>(&journal);
  auto& s = enter();
  s.item("next")->is_visible = true;
  s.press_next();
  s.press_home();
  EXPECT_EQ(stats::get_game_data("cooking_mng")->get<std::string>(), "pancake");
  EXPECT_EQ(journal, (std::vector<std::string>{"challenge food_made", "achievement achievement_master_chef"}));
  h->frames(2);
  h->key("back");
  h->frames(3);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  EXPECT_EQ(stats::get_game_data("cooking_mng")->get<std::string>(), "pancake");
}

TEST_F(Pancakes, TheHudHidesAndThePresetsAreMadeAgainOnASecondVisit) {
  auto& kit = game::lib_particles::particles();
  enter();
  if (auto hud = game::home_lib_interface::main_interface()) { EXPECT_FALSE(hud->is_visible); }
  for (const char* e : {"milkEmmiter", "FlourEmmiter", "MixtureEmmiter", "SmokeEmmiter"}) EXPECT_TRUE(kit.has_emitter(e)) << e;
  h->key("back");
  h->advance(500);
  ASSERT_EQ(app->composer().current_name(), "home_kitchen");
  EXPECT_FALSE(kit.has_emitter("FlourEmmiter"));
  EXPECT_FALSE(kit.has_type("SmokeParticles"));
  enter();
  EXPECT_TRUE(kit.has_emitter("FlourEmmiter"));
  EXPECT_TRUE(kit.has_type("SmokeParticles"));
}

// ---------------------------------------------------------------- the pancake

TEST_F(Pancakes, BrowningByProgress) {
  auto& s = enter();
  s.init_color_progress_bar(true);
  const auto& pal = pk::browning_palette();
  auto between = [&](int a, double t) {
    return pk::Shade{pal[a - 1][0] + (pal[a][0] - pal[a - 1][0]) * t, pal[a - 1][1] + (pal[a][1] - pal[a - 1][1]) * t,
                     pal[a - 1][2] + (pal[a][2] - pal[a - 1][2]) * t};
  };
  struct Case {
    double progress;
    pk::Shade child1, child2;
    double alpha3;
    bool raw, burnt, finished;
  };
  const Case cases[] = {{40, between(1, 0.4), pal[0], 1, true, false, false},
                        {175, between(2, 0.75), pal[0], 1, false, false, false},
                        {343, between(4, 0.43), pal[0], 1, false, true, false},
                        {500, pal[5], pal[1], 1, false, true, false},
                        {600, pal[6], pal[2], 0.775, false, true, false},
                        // 600 itself is passed on the pan (598, 601): child 1 stays just short of shade 7.
                        {900, between(6, 0.98), pal[5], 0.1, false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    auto p = pk::new_pancake(std::static_pointer_cast<pk::PancakeScene>(s.shared_from_this()));
    s.items["test_pancake"] = p;
    // Walk there in the pan's steps of 3, as the cooking tick does.
    double at = 40;
    while (at + 3 <= c.progress) p->cook(p->bottom, 3), at += 3;
    if (at < c.progress) p->cook(p->bottom, c.progress - at);
    auto c1 = p->bottom->child(0), c2 = p->bottom->child(1), c3 = p->bottom->child(2);
    for (int i = 0; i < 3; ++i) {
      const float t1[] = {c1->tint.r, c1->tint.g, c1->tint.b}, t2[] = {c2->tint.r, c2->tint.g, c2->tint.b};
      EXPECT_NEAR(t1[i], c.child1[std::size_t(i)], 1e-4);
      EXPECT_NEAR(t2[i], c.child2[std::size_t(i)], 1e-4);
    }
    EXPECT_NEAR(c3->alpha, c.alpha3, 1e-9);
    EXPECT_EQ(p->raw, c.raw);
    EXPECT_EQ(p->burnt, c.burnt);
    EXPECT_EQ(pk::Pancake::finished(p->bottom), c.finished);
    h->advance(60);
    EXPECT_NEAR(s.group("color_bar_arrow")->x, -71.5 + std::min((c.progress - 40) / 3, 143.0), 1e-6);
    s.destroy_item("test_pancake");
  }
}

TEST_F(Pancakes, TheWholeRecipeFromFlourToTheKitchen) {
  auto& s = enter();
  // Out of turn: the jar in step "flour" bounces the bag and pours nothing.
  drag_to(s.group("milk"), s.group("bowl")->x, s.group("bowl")->y);
  h->advance(400);
  EXPECT_TRUE(s.item("milk_item_off")->is_visible);
  EXPECT_EQ(s.current_step, "flour");
  make_batter(s);
  EXPECT_EQ(s.group("desk_flour")->num_children(), 10u);
  EXPECT_EQ(s.layer("cooker")->x, 0);
  EXPECT_FALSE(s.is_busy);
  // The switch, once.
  tap_at(s.group("on_off"));
  EXPECT_EQ(s.current_step, "mixture");
  EXPECT_TRUE(s.group("on_off")->props.value("on", false));
  // The pour: a bowl held 70 units from the pan pours nothing.
  auto pan = s.group("pan");
  double px = 0, py = 0;
  pk::PancakeScene::content_position(*pan, px, py);
  drag_to(s.group("bowl"), px + 71, py);
  h->advance(400);
  EXPECT_FALSE(s.pancake);
  drag_to(s.group("bowl"), px + 40, py, 10, false);
  h->frame();
  h->touch(0, TouchPhase::ended, px + 40, py);
  h->advance(400);
  ASSERT_TRUE(s.pancake);
  auto p = s.pancake;
  // Growing: a touch is consumed and does nothing.
  tap_at(p);
  EXPECT_FALSE(p->turning);
  h->advance(2800);
  EXPECT_EQ(s.current_step, "pancake");
  EXPECT_FALSE(s.is_busy);
  EXPECT_GT(p->pancake_width, 100);
  // Cook the first side to done, then a tap (a drag of 10 units) flips it in 600 ms.
  while (pk::Pancake::progress(p->bottom) < 200) h->advance(60);
  const auto first_side = p->bottom;
  double cx = 0, cy = 0;
  pk::PancakeScene::content_position(*p, cx, cy);
  h->touch(0, TouchPhase::began, cx, cy);
  h->frame();
  h->touch(0, TouchPhase::moved, cx + 10, cy);
  h->frame();
  h->touch(0, TouchPhase::ended, cx + 10, cy);
  h->frame();
  EXPECT_TRUE(p->turning);
  h->advance(560);
  EXPECT_TRUE(p->turning);
  h->advance(80);
  EXPECT_FALSE(p->turning);
  EXPECT_EQ(p->top, first_side);
  EXPECT_EQ(s.current_step, "plate");
  // The second side to done, then the plate tap judges it.
  while (pk::Pancake::progress(p->bottom) < 200) h->advance(60);
  EXPECT_FALSE(p->burnt);
  tap_at(s.group("plate"));
  h->advance(2000);
  EXPECT_EQ(s.current_step, "topping");
  EXPECT_FALSE(s.is_busy);
  EXPECT_FALSE(s.item("next")->is_visible);
  // A piece on the pancake stays there and shows no next button.
  auto piece = s.group("chocolate_item_30");
  double ppx = 0, ppy = 0;
  pk::PancakeScene::content_position(*p, ppx, ppy);
  drag_to(piece, ppx + 5, ppy + 40);
  h->advance(300);
  EXPECT_EQ(piece->parent(), p->layers["toppings"].get());
  EXPECT_FALSE(s.item("next")->is_visible);
  // A jam spoon held still gives nothing; moved, a dab every 18.5 units, and the next button.
  auto spoon = s.group("jam_spoon");
  drag_to(spoon, ppx - 20, ppy, 10, false);
  const int dabs = p->toppings;
  for (int i = 0; i < 5; ++i) {
    h->touch(0, TouchPhase::moved, ppx - 20, ppy);
    h->frame();
  }
  EXPECT_EQ(p->toppings, dabs);
  EXPECT_GE(dabs, 1);
  h->touch(0, TouchPhase::moved, ppx + 20, ppy);
  h->frame();
  EXPECT_EQ(p->toppings, dabs + 1);
  h->touch(0, TouchPhase::ended, ppx + 20, ppy);
  h->frame();
  EXPECT_TRUE(s.item("next")->is_visible);
  // Next rolls it up and leaves with the dish.
  s.press_next();
  EXPECT_EQ(p->layers["pancake_back"]->alpha, 1);
  EXPECT_EQ(p->pancake_layer()->alpha, 0);
  h->advance(600);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  EXPECT_EQ(stats::get_game_data("cooking_mng")->get<std::string>(), "pancake");
}

TEST_F(Pancakes, ARawPancakeIsThrownOffThePlateAndTheBowlPoursAgain) {
  auto& s = enter();
  make_batter(s);
  tap_at(s.group("on_off"));
  tap_at(s.group("on_off"));  // a second touch changes nothing
  EXPECT_EQ(s.current_step, "mixture");
  double px = 0, py = 0;
  pk::PancakeScene::content_position(*s.group("pan"), px, py);
  drag_to(s.group("bowl"), px + 40, py);
  h->advance(3200);
  auto p = s.pancake;
  ASSERT_TRUE(p);
  tap_at(p);  // flipped at once: the side turned down is fresh, so it is raw
  h->advance(700);
  ASSERT_EQ(s.current_step, "plate");
  EXPECT_TRUE(p->raw) << pk::Pancake::progress(p->top) << " " << pk::Pancake::progress(p->bottom);
  tap_at(s.group("plate"));
  h->advance(1800);
  EXPECT_EQ(s.current_step, "mixture");
  EXPECT_FALSE(p->is_visible);
  EXPECT_FALSE(s.is_busy);
  EXPECT_TRUE(s.group("on_off")->props.value("on", false));
  // The pancake thrown away stays hidden in the plate group without widening the drop circle.
  EXPECT_EQ(p->parent(), s.group("plate").get());
  EXPECT_NEAR(s.plate_reach(), 82.59, 0.05);
  drag_to(s.group("bowl"), px + 40, py);
  h->advance(400);
  EXPECT_NE(s.pancake, p);
}

TEST_F(Pancakes, TheToppingBoundsAndThePullIn) {
  auto& s = enter();
  auto p = pancake_at(s, 200, 150, 100);
  s.current_topping = 3;
  const Json record{{"image", "cooking_jam_pancake_1"}, {"width", 37}, {"height", 37}};
  // h = 18.5: accepted below 0.72 W - h = 53.5, pulled in to 0.588 W - h = 40.3.
  EXPECT_FALSE(p->add_topping(200 + 60, 150, &record, nullptr));
  EXPECT_EQ(p->toppings, 0);
  EXPECT_FALSE(p->add_topping(200 + 50, 150, &record, nullptr));
  ASSERT_EQ(p->toppings, 1);
  auto dab = p->items["topping_1"];
  EXPECT_LE(std::hypot(dab->x, dab->y), 40.3 + 1.5);
  EXPECT_GE(dab->x, 40);
  EXPECT_TRUE(s.item("next")->is_visible);
  EXPECT_FALSE(p->add_topping(200 + 10, 150, nullptr, nullptr));  // nothing to place
}

TEST_F(Pancakes, SpreadDabsBecomePicturesKeepingTheirOrderWithPieces) {
  auto& s = enter();
  auto p = pancake_at(s, 200, 150, 100);
  const Json record{{"image", "cooking_jam_pancake_1"}, {"width", 37}, {"height", 37}};
  auto spread = [&](double dx) {
    s.current_topping = 3;
    p->add_topping(200 + dx, 150, &record, nullptr);
    s.current_topping.reset();
  };
  spread(-20);
  spread(0);
  auto piece = s.group("chocolate_item_1");
  ASSERT_TRUE(piece);
  ASSERT_TRUE(p->add_topping(205, 155, nullptr, piece));
  spread(20);
  ASSERT_EQ(p->toppings, 3);
  auto layer = p->items["topping_1"]->parent();
  ASSERT_TRUE(layer);
  h->advance(300);
  // Dabs under the piece share one picture under it; the dab spread after it gets its own above.
  std::vector<int> pictures;
  for (std::size_t i = 0; i < layer->num_children(); ++i)
    if (dynamic_cast<ck::SettledPicture*>(layer->child(i).get())) pictures.push_back(int(i));
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_LT(pictures[0], layer->index_of(piece.get()));
  EXPECT_GT(pictures[1], layer->index_of(piece.get()));
  EXPECT_TRUE(piece->is_visible);
  for (int i = 1; i <= 3; ++i) {
    auto dab = p->items["topping_" + std::to_string(i)];
    EXPECT_EQ(dab->parent(), layer);
    EXPECT_FALSE(dab->is_visible);
    EXPECT_TRUE(dab->is_hit_testable);
  }
  // The pictures add nothing to the layer's size: it is the dabs' and the piece's.
  double x0 = 1e9, x1 = -1e9;
  for (const auto& c : layer->children())
    if (!dynamic_cast<ck::SettledPicture*>(c.get())) {
      const auto b = c->bounds_under(c->local_transform());
      x0 = std::min(x0, b.x_min), x1 = std::max(x1, b.x_max);
    }
  EXPECT_DOUBLE_EQ(layer->width(), x1 - x0);
  // Rolled up, the mask of the toppings covers the pictures with the rest.
  p->wrap();
  EXPECT_TRUE(layer->mask);
  EXPECT_EQ(layer->child(std::size_t(pictures[0]))->parent(), layer);
}

TEST_F(Pancakes, WrappingAPancakeAbove600EndsAtShade7) {
  auto& s = enter();
  auto p = pk::new_pancake(std::static_pointer_cast<pk::PancakeScene>(s.shared_from_this()));
  s.items["test_pancake"] = p;
  p->cook(p->top, 700 - 40);
  p->cook(p->bottom, 650 - 40);
  s.pancake = p;
  p->wrap();
  const auto& pal = pk::browning_palette();
  for (const char* key : {"pancake_back_1", "pancake_front_1"}) {
    auto c = p->items[key];
    EXPECT_NEAR(c->tint.r, pal[6][0], 1e-4) << key;
    EXPECT_NEAR(c->tint.g, pal[6][1], 1e-4) << key;
  }
  EXPECT_TRUE(s.is_busy);
}

TEST_F(Pancakes, TheCanSpraysEvery60msUpTo499AndASpoonGivesItsLastDabAt500) {
  auto& s = enter();
  s.layer("toppings")->alpha = 1;
  auto p = pancake_at(s, 240, 200, 125);
  s.pancake = p;
  s.step_to("topping");
  // The can, held still over the pancake (its spraying image takes its place 50 units left).
  auto can = s.group("cream");
  double cx = 0, cy = 0;
  pk::PancakeScene::content_position(*can, cx, cy);
  h->touch(0, TouchPhase::began, cx, cy);
  h->frame();
  h->touch(0, TouchPhase::moved, 290, 200);
  h->frame();
  const int first = p->toppings;
  EXPECT_GE(first, 1);
  h->advance(600);
  EXPECT_GE(p->toppings - first, 8);
  EXPECT_LE(p->toppings - first, 11);
  h->advance(40000);
  EXPECT_EQ(p->toppings, 499);
  EXPECT_EQ(can->props.value("count", 0), 500);
  h->touch(0, TouchPhase::ended, 290, 200);
  h->advance(1000);
  // The jam spoon, moved 40 units to and fro: a dab at each move, the 500th its last.
  auto spoon = s.group("jam_spoon");
  double sx = 0, sy = 0;
  pk::PancakeScene::content_position(*spoon, sx, sy);
  h->touch(0, TouchPhase::began, sx, sy);
  h->frame();
  for (int i = 0; i < 520; ++i) {
    h->touch(0, TouchPhase::moved, i % 2 ? 260 : 220, 200);
    h->frame();
  }
  EXPECT_EQ(p->toppings, 499 + 500);
  EXPECT_EQ(spoon->props.value("count", 0), 500);
  h->advance(300);
  EXPECT_EQ(s.item("jam_item")->alpha, 0);
  EXPECT_NEAR(s.item("jam_item")->x_scale, 0.5, 1e-9);
  h->touch(0, TouchPhase::ended, 220, 200);
  h->frame();
}

TEST_F(Pancakes, AStillWhiskStops100msAfterItsLastMoveAndResumesWhereItWas) {
  auto& s = enter();
  s.step_to("whisk");
  stir(s, 40);
  const int stirred = s.mixing_progress;
  EXPECT_GT(stirred, 5);
  EXPECT_TRUE(s.item("progress_bar")->is_visible);
  h->advance(500);  // held still: at most the ticks of the last 100 ms
  const int held = s.mixing_progress;
  EXPECT_LE(held - stirred, 3);
  h->advance(500);
  EXPECT_EQ(s.mixing_progress, held);
  h->touch(0, TouchPhase::ended, 0, 0);
  h->advance(400);
  EXPECT_FALSE(s.is_busy);
  stir(s, 20, true);
  EXPECT_GT(s.mixing_progress, held);
  EXPECT_EQ(s.flour_count, (s.mixing_progress + 9) / 10);
}

}  // namespace
