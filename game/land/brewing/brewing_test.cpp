// Brewing on the land: matching contents against the recipes, the cooking clock with the
// fire, the explosion, collecting, the one-time return of old contents, the hint over the
// cauldron, the loops that fade with distance, and pulling up a growing plant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/land/brewing/plant.hpp"
#include "game/land/brewing/potion_table.hpp"
#include "game/land/brewing/recipe_hint.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_test_support.hpp"
#include "game/land/objects/water_side.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/kill_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
using namespace game::land::brewing;
namespace ls = game::lib_stats;

class BrewingTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("brewing");
    ASSERT_NO_FATAL_FAILURE(open_land());
  }
  void TearDown() override {
    cauldrons.clear();
    LandGameTest::TearDown();
  }
  // A cauldron made anew from the stored state, as a visit's world makes it.
  std::shared_ptr<Cauldron> make() {
    auto o = new_map_object("cauldron", "cauldron_test");
    world->layers["map_objects"]->insert(o);
    add_cauldron_functions(*world, *o);
    cauldrons.push_back(o);
    return cauldron_of(o.get());
  }
  static void add(Cauldron& c, std::initializer_list<int> ids) {
    for (int id : ids) c.add_ingredient(id);
  }
  static bool has(const char* key) {
    const Json* v = ls::get_game_data(key, true);
    return v && !v->is_null();
  }
  static double num(const char* key) { return ls::get_game_data(key, true)->get<double>(); }
  double now() const { return std::floor(game_.harness->rt().device_clock().seconds()); }

  std::vector<MapObjectPtr> cauldrons;
};

TEST_F(BrewingTest, ContentsMatchTheRecipesAsAMultiset) {
  struct Case {
    std::vector<int> contents;
    std::string result;
    std::vector<int> candidates;
  };
  std::vector<int> all;
  for (int i = 1; i <= 15; ++i) all.push_back(i);
  const std::vector<Case> cases = {
      {{}, "ingredient", all},          {{5, 26}, "ingredient", {7, 13}}, {{6, 12}, "ingredient", {8, 10}},
      {{11, 15, 14}, "success", {1}},   {{14, 11, 15}, "success", {1}},  {{28}, "ingredient", {6, 10}},
      {{11, 2}, "fail", {}},            {{11, 11}, "fail", {}},          {{7, 24, 9}, "success", {15}},
      {{99}, "fail", {}},
  };
  for (const auto& c : cases) {
    const Match m = check_recipe(c.contents);
    EXPECT_EQ(m.result, c.result) << ::testing::PrintToString(c.contents);
    EXPECT_EQ(m.candidates, c.candidates) << ::testing::PrintToString(c.contents);
  }
}

TEST_F(BrewingTest, CookingRunsOnlyWhileTheFireBurns) {
  auto c = make();
  ASSERT_FALSE(c->is_burning);
  add(*c, {11, 14, 15});
  // Complete with the fire out: cooking, but no clock stored.
  EXPECT_TRUE(c->is_cooking);
  EXPECT_EQ(c->recipe_id, 1);
  EXPECT_FALSE(has("cauldron_ts"));
  EXPECT_FALSE(has("cauldron_tl"));
  EXPECT_EQ(*ls::get_game_data("cauldron", true), Json::array({11, 14, 15}));
  c->set_fire(true, true);
  EXPECT_DOUBLE_EQ(num("cauldron_tl"), 10);
  EXPECT_DOUBLE_EQ(num("cauldron_ts"), now());
  EXPECT_DOUBLE_EQ(num("cauldron_fire"), 1);
  advance(4000);
  c->set_fire(false, true);
  EXPECT_DOUBLE_EQ(num("cauldron_tl"), 6);
  EXPECT_FALSE(has("cauldron_ts"));
  advance(30000);  // out, nothing moves
  EXPECT_FALSE(c->is_cooked);
  c->set_fire(true, true);
  EXPECT_DOUBLE_EQ(num("cauldron_tl"), 6);
  advance(5900);
  EXPECT_FALSE(c->is_cooked);
  advance(200);
  EXPECT_TRUE(c->is_cooked);
  EXPECT_FALSE(c->is_cooking);
}

TEST_F(BrewingTest, OffScreenTheClockStandsAndTheFireComesBack) {
  auto c = make();
  add(*c, {11, 14, 15});
  c->set_fire(true, true);
  advance(3000);
  c->hide_hook(false);
  EXPECT_FALSE(c->is_burning);
  EXPECT_DOUBLE_EQ(num("cauldron_fire"), 1);  // kept for the way back
  EXPECT_DOUBLE_EQ(num("cauldron_tl"), 7);
  advance(20000);
  EXPECT_FALSE(c->is_cooked);
  c->show_hook(false);
  EXPECT_TRUE(c->is_burning);
  EXPECT_DOUBLE_EQ(c->cook_time, 7);
  advance(7100);
  EXPECT_TRUE(c->is_cooked);
}

TEST_F(BrewingTest, AStoredClockIsReadBackAndNeverStretched) {
  struct Case {
    double ts_offset;  // stored ts relative to now
    bool cooked;
    double left;
  };
  // 60 s away with the fire on: done; a clock set back by an hour: at most the recipe's 10 s.
  for (const Case& k : {Case{-60, true, 0}, Case{3600, false, 10}, Case{-3, false, 7}}) {
    ls::set_game_data("cauldron", Json::array({11, 14, 15}), true);
    ls::set_game_data("cauldron_fire", 1, true);
    ls::set_game_data("cauldron_ts", now() + k.ts_offset, true);
    ls::set_game_data("cauldron_tl", 10, true);
    auto c = make();
    EXPECT_EQ(c->is_cooked, k.cooked) << k.ts_offset;
    if (!k.cooked) {
      EXPECT_DOUBLE_EQ(c->cook_time, k.left) << k.ts_offset;
      EXPECT_LE(num("cauldron_tl"), 10);
    }
    c->on_destroy();
  }
  // Not numbers: absent.
  ls::set_game_data("cauldron_ts", "soon", true);
  ls::set_game_data("cauldron_tl", Json::array(), true);
  ls::set_game_data("cauldron", Json::array({11, "x", 14, 15, 77}), true);
  auto c = make();
  EXPECT_EQ(c->whats_cooking, (std::vector<int>{11, 14, 15}));
  EXPECT_DOUBLE_EQ(c->cook_time, 10);
}

TEST_F(BrewingTest, CollectingGivesOnePotionAndClearsTheKeys) {
  auto c = make();
  add(*c, {7, 24, 9});
  c->set_fire(true, true);
  advance(10100);
  ASSERT_TRUE(c->is_cooked);
  const double before = ls::get_food_qty(10);
  c->collect_potion("cauldron");
  EXPECT_DOUBLE_EQ(ls::get_food_qty(10), before + 1);
  for (const char* key : {"cauldron", "cauldron_ts", "cauldron_tl"}) EXPECT_FALSE(has(key)) << key;
  EXPECT_TRUE(c->whats_cooking.empty());
  EXPECT_FALSE(c->is_cooked);
  c->collect_potion("cauldron");  // nothing more to collect
  EXPECT_DOUBLE_EQ(ls::get_food_qty(10), before + 1);
  // The potion flies out and is gone after its flight; the pet gets its experience.
  auto o = c->object();
  EXPECT_TRUE(o->items.count("collect_potion"));
  advance(2000);
  EXPECT_FALSE(o->items.count("collect_potion"));
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "collect_cooked_potion_xp"), 1);
}

TEST_F(BrewingTest, TheWoodTogglesTheFireAndACookingPotIgnoresTouches) {
  auto c = make();
  c->collect_potion("wood");
  EXPECT_TRUE(c->setting_fire);
  c->collect_potion("wood");  // dropped while the flames grow
  advance(400);
  EXPECT_TRUE(c->is_burning);
  EXPECT_FALSE(c->setting_fire);
  add(*c, {11, 14, 15});
  c->collect_potion("cauldron");
  EXPECT_TRUE(c->is_cooking);
  c->collect_potion("wood");
  advance(300);
  EXPECT_FALSE(c->is_burning);
  EXPECT_DOUBLE_EQ(num("cauldron_fire"), 0);
  EXPECT_FALSE(c->object()->items["fire"]->is_visible);
}

TEST_F(BrewingTest, AMisfitExplodesOnceTheFireHasGrown) {
  auto c = make();
  const double stock = ls::get_ingredient_qty(11);
  c->is_shown = true;
  add(*c, {11, 2});
  EXPECT_TRUE(c->gonna_blow);
  ASSERT_NE(c->hint(), nullptr);
  EXPECT_EQ(c->hint()->mode, "boom");
  c->set_fire(true);
  advance(300 + 400);
  EXPECT_TRUE(c->gonna_blow);
  advance(200);
  EXPECT_FALSE(c->gonna_blow);
  EXPECT_TRUE(c->whats_cooking.empty());
  EXPECT_EQ(*ls::get_game_data("cauldron", true), Json::array());
  EXPECT_DOUBLE_EQ(num("burned"), 1);
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(11), stock);
  EXPECT_DOUBLE_EQ(c->object()->items["burn_front"]->alpha, 1);
  advance(2000 + 3100);
  EXPECT_NEAR(c->object()->items["burn_front"]->alpha, 0, 1e-9);
  // With the fire burning a misfit goes at once.
  add(*c, {3, 3});
  advance(50);
  EXPECT_FALSE(c->gonna_blow);
  EXPECT_TRUE(c->whats_cooking.empty());
}

TEST_F(BrewingTest, OldContentsReturnToTheStockOnce) {
  game::globals().session.erase("updated_cauldron_2021");
  ls::set_game_data("cauldron", Json::array({3, 5}), true);
  const double s3 = ls::get_ingredient_qty(3), s5 = ls::get_ingredient_qty(5);
  auto c = make();
  EXPECT_TRUE(c->whats_cooking.empty());
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(3), s3 + 1);
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(5), s5 + 1);
  EXPECT_EQ(game::globals().session.value("updated_cauldron_2021", false), true);
  // The emptied cauldron was stored first: a session lost before it was written refunds nothing.
  EXPECT_EQ(*ls::get_game_data("cauldron", true), Json::array());
  ls::load();
  EXPECT_EQ(*ls::get_game_data("cauldron", true), Json::array());
  game::globals().session.erase("updated_cauldron_2021");
  make();
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(3), s3 + 1);
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(5), s5 + 1);
}

TEST_F(BrewingTest, TheHintShowsTheCandidatesAndTheFire) {
  auto c = make();
  c->is_shown = true;
  c->recipe_hint(c->check_recipe());
  ASSERT_NE(c->hint(), nullptr);
  EXPECT_FALSE(c->hint()->is_shown);  // empty: hidden, also with the table open
  add(*c, {28});
  auto h = c->hint();
  EXPECT_TRUE(h->is_shown);
  EXPECT_EQ(h->mode, "potions");
  ASSERT_NE(h->row(1), nullptr);
  ASSERT_NE(h->row(2), nullptr);
  EXPECT_EQ(h->row(1)->potion_id, 6);
  EXPECT_EQ(h->row(2)->potion_id, 10);
  EXPECT_DOUBLE_EQ(h->row(1)->items["ingredient_2"]->alpha, 1);  // 28 is lit
  EXPECT_DOUBLE_EQ(h->row(1)->items["ingredient_1"]->alpha, 0.5);
  add(*c, {3});
  EXPECT_EQ(h->row(1)->potion_id, 6);
  EXPECT_EQ(h->row(2), nullptr);
  EXPECT_TRUE(h->items.count("wrong"));
  advance(300);
  EXPECT_DOUBLE_EQ(h->row(1)->y, 0);
  EXPECT_FALSE(h->items.count("wrong"));
  add(*c, {9});
  EXPECT_EQ(h->mode, "fire");
  c->set_fire(true, true);
  EXPECT_EQ(h->mode, "wait");
  advance(5000);
  EXPECT_NEAR(h->clock_progress, 0.5, 0.05);
  advance(5200);
  EXPECT_EQ(h->mode, "done");
}

TEST_F(BrewingTest, LoopsFadeWithDistanceAndFollowTheSoundSwitch) {
  const Record* e = nullptr;
  for (const auto& r : world->world_map)
    if (r.id == "waterfall") e = &r;
  ASSERT_NE(e, nullptr);
  world->load_map(e->x);
  advance(100);
  auto wf = world->object(e->name);
  ASSERT_NE(wf, nullptr);
  auto b = std::dynamic_pointer_cast<Waterfall>(wf->behaviour);
  ASSERT_NE(b, nullptr);
  auto* audio = game::sounds::audio();
  const int ch = b->loop->channel("waterfall_loop");
  ASSERT_GT(ch, 0);
  for (auto [d, level] : {std::pair{0.0, 1.0}, {300.0, 0.5}, {600.0, 0.0}, {900.0, 0.0}}) {
    world->world_zero = world->world_size - (e->x + d);
    b->loop->apply();
    EXPECT_DOUBLE_EQ(b->loop->level(), level) << d;
    EXPECT_DOUBLE_EQ(audio->volume(ch), level) << d;
  }
  EXPECT_EQ(b->loop->channel("waterfall_loop"), ch);  // silent, still open
  game::sounds::toggleSound(false);
  EXPECT_EQ(b->loop->channel("waterfall_loop"), 0);
  EXPECT_FALSE(audio->is_active(ch));
  game::sounds::toggleSound(true);
  EXPECT_GT(b->loop->channel("waterfall_loop"), 0);
}

// Drags slot 1 of a table to a content point and lets go there (a tap when the point is
// where it began).
void drag_to(PotionTable& t, double x, double y) {
  auto& it = t.browser->shown[0];
  ASSERT_NE(it.item, nullptr);
  double ix = 0, iy = 0;
  it.item->local_to_content(0, 0, ix, iy);
  auto ev = [&](engine::TouchPhase p, double ex, double ey) {
    engine::TouchEvent e;
    e.phase = p;
    e.x = ex;
    e.y = ey;
    e.x_start = ix;
    e.y_start = iy;
    return e;
  };
  t.item_move(1, ev(engine::TouchPhase::began, ix, iy));
  if (x != ix || y != iy) t.item_move(1, ev(engine::TouchPhase::moved, x, y + 40));
  t.item_move(1, ev(engine::TouchPhase::ended, x, y + 40));
}

class TableTest : public BrewingTest {
 protected:
  void SetUp() override {
    BrewingTest::SetUp();
    for (const auto& i : potion_ingredients()) ls::inc_ingredient_qty(i.id, -ls::get_ingredient_qty(i.id), true);
    for (const auto& r : world->world_map)
      if (r.name == "potion_table") world->load_map(r.x);
    advance(100);
    table_obj = world->object("potion_table");
    ASSERT_NE(table_obj, nullptr);
    table = potion_table_of(table_obj.get());
    ASSERT_NE(table, nullptr);
    cauldron = cauldron_of(world->object("cauldron").get());
    ASSERT_NE(cauldron, nullptr);
  }
  void TearDown() override {
    table.reset();
    cauldron.reset();
    table_obj.reset();
    BrewingTest::TearDown();
  }
  void stock(std::initializer_list<std::pair<int, double>> rows) {
    for (auto [id, q] : rows) ls::inc_ingredient_qty(id, q, true);
    table->show(true, {}, true);
  }
  // Drags slot 1 so that the item's foot ends at (dx, dy) from the cauldron's mouth point.
  void drop_near_cauldron(double dx, double dy) {
    double mx = 0, my = 0;
    world->object("cauldron")->local_to_content(0, -100, mx, my);
    drag_to(*table, mx + dx, my + dy);
  }
  MapObjectPtr table_obj;
  std::shared_ptr<PotionTable> table;
  std::shared_ptr<Cauldron> cauldron;
};

TEST_F(TableTest, TheBrowserPagesRoundTheList) {
  stock({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
  auto& b = *table->browser;
  EXPECT_EQ(b.shown_ids(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(table_obj->items["arrow_right"]->is_visible);
  b.arrow_touch(false);
  EXPECT_EQ(b.shown_ids(), (std::vector<int>{4, 1, 2}));
  b.arrow_touch(true);
  EXPECT_EQ(b.shown_ids(), (std::vector<int>{1, 2, 3}));
  // Using up the last of entry 2 leaves 1, 3, 4.
  b.use_up(2, [](int id) { ls::inc_ingredient_qty(id, -1, true); });
  EXPECT_EQ(b.shown_ids(), (std::vector<int>{1, 3, 4}));
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(2), 0);
}

TEST_F(TableTest, AShortListHidesArrowsAndTagsAndCountsStopAt99) {
  stock({{5, 150}, {9, 2}});
  auto& b = *table->browser;
  EXPECT_EQ(b.shown_ids(), (std::vector<int>{5, 9}));
  EXPECT_FALSE(table_obj->items["arrow_left"]->is_visible);
  EXPECT_FALSE(table_obj->items["arrow_right"]->is_visible);
  EXPECT_FALSE(table_obj->groups["tag_group_3"]->is_visible);
  auto qty = std::dynamic_pointer_cast<engine::display::Text>(table_obj->items["qty_number_1"]);
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->text, "99");
}

TEST_F(TableTest, AnIngredientDroppedAtTheCauldronsMouthGoesIn) {
  stock({{11, 2}});
  drop_near_cauldron(60, 0);  // too far: back to its slot
  advance(400);
  EXPECT_TRUE(cauldron->whats_cooking.empty());
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(11), 2);
  drop_near_cauldron(40, 0);
  EXPECT_TRUE(table->is_flying());
  advance(400);
  EXPECT_EQ(cauldron->whats_cooking, (std::vector<int>{11}));
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(11), 1);
  EXPECT_TRUE(world->object("potion_tree")->enabled);
}

// A pick and a throw are one saved change each: killed at any write step, the restarted game
// has the ingredient in the stock and the plant gone, or neither; in the cauldron or in the
// stock, never both and never lost.
TEST_F(TableTest, APickAndAThrowKilledAtAnyWriteStepLeaveTheGameWhole) {
  using game::state_testing::OnDisk;
  auto stored_qty = [](const OnDisk& d, int id) {
    auto it = d.items.find("owned");
    if (it == d.items.end()) return -1.0;
    const Json q = it->second.value("ingredients", Json::object()).value(std::to_string(id), Json::object()).value("qty", Json());
    return q.is_number() ? q.get<double>() : 0.0;
  };
  auto game_list = [](const OnDisk& d, const char* key) {
    const Json v = d.doc.value("game", Json::object()).value(key, Json::array());
    return v.is_array() ? v : Json::array();
  };
  // The pick.
  ASSERT_FALSE(world->growing_data.empty());
  const std::string uuid = world->growing_data.begin()->first;
  const Json record = world->growing_data.begin()->second;
  const int picked = record.value("id", 0);
  const double held = ls::get_ingredient_qty(picked);
  const int pick_kills = game::state_testing::kill_at_every_step(
      game_.docs, [&] { world->collect_ingredient(uuid, picked, 100, 100); },
      [&](int n, const OnDisk& d) {
        const Json growing = game_list(d, "ing_growing");
        const bool there = std::find(growing.begin(), growing.end(), record) != growing.end();
        const double q = stored_qty(d, picked);
        EXPECT_TRUE((q == held + 1 && !there) || (q == held && there))
            << "pick killed at step " << n << ": " << q << " in the stock, the plant " << (there ? "there" : "gone");
      });
  EXPECT_GE(pick_kills, 3);
  // The throw.
  stock({{11, 2}});
  ASSERT_TRUE(ls::save());
  const int throw_kills = game::state_testing::kill_at_every_step(
      game_.docs,
      [&] {
        drop_near_cauldron(40, 0);
        advance(400);
      },
      [&](int n, const OnDisk& d) {
        const Json pot = game_list(d, "cauldron");
        const double in_pot = double(std::count(pot.begin(), pot.end(), Json(11)));
        EXPECT_EQ(stored_qty(d, 11) + in_pot, 2) << "throw killed at step " << n << ": " << pot.dump();
      });
  EXPECT_GE(throw_kills, 3);
}

TEST_F(TableTest, ThePetAtTheTableDrinksPotionsAndASickPetRefusesIngredients) {
  auto pet = world->get_character();
  ASSERT_NE(pet, nullptr);
  pet->current_state = "table";
  // The ingredient table: a sick pet never takes one; the ingredient goes back.
  ls::set_game_data("sick", Json{{"name", "virus"}});
  stock({{11, 1}});
  auto [mx, my] = table->mouth();
  actions.clear();
  drag_to(*table, mx, my);
  advance(400);
  EXPECT_DOUBLE_EQ(ls::get_ingredient_qty(11), 1);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "eat"), 0);
  // The potion table: a tap on a potion feeds even a sick pet.
  MapObjectPtr eat_obj;
  for (const auto& r : world->world_map)
    if (r.name == "potion_eat_table") world->load_map(r.x);
  advance(100);
  eat_obj = world->object("potion_eat_table");
  auto potions = potion_table_of(eat_obj.get());
  ASSERT_NE(potions, nullptr);
  for (const auto& d : game::items_def_food::all())
    if (d.is_potion) ls::inc_food_qty(d.id, -ls::get_food_qty(d.id), true);
  ls::inc_food_qty(1, 1, true);  // a big potion
  potions->show(true, {}, true);
  ASSERT_EQ(potions->browser->shown_ids(), (std::vector<int>{1}));
  double ix = 0, iy = 0;
  potions->browser->shown[0].item->local_to_content(0, 0, ix, iy);
  actions.clear();
  drag_to(*potions, ix, iy - 40);  // let go where it began: a tap
  advance(400);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "eat_potion_good"), 1);
  EXPECT_DOUBLE_EQ(ls::get_food_qty(1), 0);
  EXPECT_TRUE(potions->browser->food_table.empty());
  EXPECT_FALSE(eat_obj->items.count("food_item_1"));
}

TEST_F(BrewingTest, TheBushBouncesAndTheTreeDoorOpens) {
  auto bush = new_map_object("wc_bush", "bush_test");
  bush->obj_scale = 0.8;
  bush->y_scale = 0.8;
  world->layers["map_objects"]->insert(bush);
  add_wc_bush_functions(*world, *bush);
  auto b = std::dynamic_pointer_cast<WcBush>(bush->behaviour);
  ASSERT_NE(b, nullptr);
  bool called = false;
  b->bounce([&] { called = true; });
  double lowest = 1;
  for (int i = 0; i < 12; ++i) {
    advance(10);
    lowest = std::min(lowest, bush->y_scale);
  }
  EXPECT_NEAR(lowest, 0.72, 1e-6);
  advance(1100);
  EXPECT_NEAR(bush->y_scale, 0.8, 1e-6);
  EXPECT_TRUE(called);
  auto tree = new_map_object("potion_tree", "tree_test");
  world->layers["map_objects"]->insert(tree);
  add_potion_tree_functions(*world, *tree);
  auto t = std::dynamic_pointer_cast<PotionTree>(tree->behaviour);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(tree->items["door_opened"]->is_visible);
  t->open(true, {});
  EXPECT_TRUE(t->opened);
  EXPECT_TRUE(tree->items["door_opened"]->is_visible);
  EXPECT_FALSE(tree->items["door_closed"]->is_visible);
  t->open(false, {});
  EXPECT_FALSE(tree->items["door_opened"]->is_visible);
  bush->destroy();
  tree->destroy();
}


// The hint's mode, its showing and its rows follow the pot, the fire and whether the table is open.
TEST_F(BrewingTest, TheHintsModeFollowsThePotTheFireAndTheTable) {
  struct Case {
    const char* what;
    std::vector<int> contents;
    bool fire, open;
    std::optional<std::string> mode;
    bool shown;
    int rows;
  };
  const std::vector<Case> cases = {
      {"empty", {}, false, true, std::nullopt, false, 0},
      {"two recipes left", {28}, false, true, "potions", true, 2},
      {"one recipe left", {28, 3}, false, true, "potions", true, 1},
      {"a misfit, fire out", {28, 1}, false, true, "boom", true, 0},
      {"a misfit, fire burning", {28, 1}, true, true, std::nullopt, false, 0},
      {"complete, fire out", {28, 3, 9}, false, true, "fire", true, 0},
      {"complete, fire burning", {28, 3, 9}, true, true, "wait", true, 0},
      {"table closed", {28}, false, false, std::nullopt, false, 0},
      {"table closed, a misfit", {28, 1}, false, false, "boom", false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ls::set_game_data("cauldron", Json::array(), true);
    for (const char* key : {"cauldron_ts", "cauldron_tl"}) ls::set_game_data(key, nullptr, true);
    auto c = make();
    c->is_shown = k.open;
    c->set_fire(k.fire, true);
    for (int id : k.contents) c->add_ingredient(id);
    if (k.contents.empty()) c->recipe_hint(c->check_recipe());
    auto h = c->hint();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mode, k.mode);
    EXPECT_EQ(h->is_shown, k.shown);
    // The first rows come in at once; every other change fades in 150 ms, and the rows leave
    // when the fade of theirs ends.
    if (k.mode == "potions") {
      EXPECT_DOUBLE_EQ(h->layers["potions"]->alpha, 1);
    }
    advance(200);
    EXPECT_EQ(h->potions_cnt.value_or(0), k.rows);
    EXPECT_EQ(h->row(1) != nullptr, k.rows >= 1);
    EXPECT_EQ(h->row(2) != nullptr, k.rows == 2);
    for (const char* l : {"potions", "fire", "boom", "wait", "done"})
      EXPECT_DOUBLE_EQ(h->layers[l]->alpha, k.mode == l ? 1 : 0) << l;
    c->set_fire(false, true);
    c->object()->destroy();
    cauldrons.pop_back();
  }
}

// The clock stands while the fire is out; a new visit's hint starts it at the time already
// cooked. The mode pictures are drawn in half sepia, the rows in their own colours.
TEST_F(BrewingTest, TheHintsClockStartsAtTheProgressAlreadyMade) {
  auto c = make();
  c->is_shown = true;
  add(*c, {28});
  auto h = c->hint();
  ASSERT_NE(h->row(1), nullptr);
  EXPECT_TRUE(h->row(1)->items["ingredient_1"]->effect.name.empty());
  EXPECT_TRUE(h->row(1)->items["potion"]->effect.name.empty());
  for (const char* key : {"firewood", "boom_splat", "clock_back", "clock_left", "clock_pointer", "kettle_back", "kettle_front"}) {
    ASSERT_TRUE(h->items.count(key)) << key;
    double intensity = 0;
    EXPECT_EQ(h->items[key]->effect.name, "filter.sepia") << key;
    EXPECT_TRUE(h->items[key]->effect.get("intensity", intensity) && intensity == 0.5) << key;
  }
  // The warning is the splat's first frame, standing still.
  auto splat = std::dynamic_pointer_cast<engine::display::Sprite>(h->items["boom_splat"]);
  ASSERT_NE(splat, nullptr);
  EXPECT_EQ(splat->frame(), 1);
  EXPECT_FALSE(splat->is_playing());
  add(*c, {3, 9});
  EXPECT_EQ(h->mode, "fire");
  c->set_fire(true, true);
  EXPECT_EQ(h->mode, "wait");
  advance(4000);
  c->set_fire(false, true);
  EXPECT_EQ(h->mode, "fire");
  const double stood = h->clock_progress;
  EXPECT_NEAR(stood, 0.4, 0.03);
  advance(3000);
  EXPECT_DOUBLE_EQ(h->clock_progress, stood);
  // The next visit: a new cauldron from the stored state, its table opened.
  auto d = make();
  d->is_shown = true;
  d->check_ingredients(nullptr, 0);
  auto g = d->hint();
  EXPECT_EQ(g->mode, "fire");
  d->set_fire(true, true);
  EXPECT_EQ(g->mode, "wait");
  EXPECT_NEAR(g->clock_progress, 0.4, 0.03);
  EXPECT_NEAR(g->items["clock_pointer"]->rotation, 360 * g->clock_progress, 1e-6);
  advance(3000);
  EXPECT_NEAR(g->clock_progress, 0.7, 0.03);
  advance(3200);
  EXPECT_TRUE(d->is_cooked);
  EXPECT_EQ(g->mode, "done");
  // The finished potion stands in the kettle, turned and in sepia too; the crash context is clear.
  auto place = g->groups["potion_place"];
  ASSERT_EQ(place->num_children(), 1);
  const auto& potion = place->child(0);
  EXPECT_DOUBLE_EQ(potion->rotation, -20);
  EXPECT_DOUBLE_EQ(potion->x_scale, 0.6);
  EXPECT_EQ(potion->effect.name, "filter.sepia");
  EXPECT_TRUE(game::globals().utils.error_description.empty());
}

constexpr double kPi = 3.14159265358979323846;

// A plant at the middle of the screen, and the touches that pull it.
class PlantTest : public BrewingTest {
 protected:
  PlantPtr plant(int id, int variation = 1) {
    PlantParams p;
    p.id = id;
    p.variation_id = variation;
    p.x = 240;
    p.y = 220;
    p.group = world->layers["interface"].get();
    p.collect_callback = [this](const engine::TouchEvent&) { ++collected; };
    auto made = new_growing_ingredient(p);
    plants.push_back(made);
    return made;
  }
  // A finger `r` units from the plant's origin at `bearing` degrees (270 straight up).
  static engine::TouchEvent at(const Plant& pl, engine::TouchPhase phase, double bearing, double r = 50) {
    double ox = 0, oy = 0;
    pl.local_to_content(0, 0, ox, oy);
    engine::TouchEvent e;
    e.phase = phase;
    e.x = ox + r * std::cos(bearing * kPi / 180);
    e.y = oy + r * std::sin(bearing * kPi / 180);
    return e;
  }
  static engine::TouchEvent moved(const engine::TouchEvent& from, double dx, double dy,
                                  engine::TouchPhase phase = engine::TouchPhase::moved) {
    engine::TouchEvent e = from;
    e.phase = phase;
    e.x += dx;
    e.y += dy;
    return e;
  }
  static bool in(const std::string& emitter, const Plant& pl) {
    auto node = lib_particles_kit().emitter_node(emitter);
    return node && node->parent() == &pl;
  }
  static engine::particles::Kit& lib_particles_kit() { return game::lib_particles::particles(); }
  void TearDown() override {
    plants.clear();
    BrewingTest::TearDown();
  }
  std::vector<PlantPtr> plants;
  int collected = 0;
};

// The lean follows the finger's bearing only within `pick_offset` (20) either way, the shadow
// slides a tenth of it, and the release springs the plant back the short way.
TEST_F(PlantTest, TheLeanFollowsTheFingerWithinItsOffsetAndSpringsBackTheShortWay) {
  using engine::TouchPhase;
  struct Case {
    std::vector<double> leans;  // bearing changes of the successive moves
    double rotation, shadow_x, rest;
  };
  const std::vector<Case> cases = {
      {{10}, 10, 1, 0}, {{-10}, 350, -1, 360}, {{10, 25}, 10, 1, 0}, {{-15, -30}, 345, -1.5, 360}, {{-19, 19}, 19, 1.9, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.rotation);
    auto pl = plant(1);
    auto main = pl->layers["main"], shadow = pl->layers["shadow"];
    EXPECT_TRUE(pl->handle_touch(at(*pl, TouchPhase::began, 270)));
    // Sideways and a little down from the start: the plant leans but is not stretched.
    for (double lean : k.leans) pl->handle_touch(at(*pl, TouchPhase::moved, 270 + lean));
    EXPECT_NEAR(main->rotation, k.rotation, 1e-6);
    EXPECT_NEAR(shadow->x, k.shadow_x, 1e-6);
    EXPECT_DOUBLE_EQ(main->x_scale, 1);
    pl->handle_touch(at(*pl, TouchPhase::ended, 270 + k.leans.back()));
    // A left lean never swings through 0 on its way back.
    for (int t = 0; t < 16; ++t) {
      advance(50);
      if (k.rest == 360) {
        EXPECT_GT(main->rotation, 320);
      }
    }
    EXPECT_NEAR(main->rotation, k.rest, 0.5);
    EXPECT_NEAR(shadow->x, 0, 0.05);
    EXPECT_FALSE(pl->picked);
  }
}

// A touch that stays within 3 units of its start shows the way up on release; none picks.
TEST_F(PlantTest, ATapShowsTheWayUpAndPicksNothing) {
  using engine::TouchPhase;
  struct Case {
    double dx, dy;
    bool hint;
  };
  const std::vector<Case> cases = {{0, 0, true}, {2, -2, true}, {3, 0, true}, {0, 4, false}, {-4, 0, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
    auto pl = plant(12);
    const auto start = at(*pl, TouchPhase::began, 270, 20);
    pl->handle_touch(start);
    pl->handle_touch(moved(start, k.dx, k.dy));
    EXPECT_EQ(pl->show_hint, k.hint);
    pl->handle_touch(moved(start, k.dx, k.dy, TouchPhase::ended));
    EXPECT_FALSE(pl->is_focus);
    EXPECT_FALSE(pl->picked);
    EXPECT_EQ(in("E_DIRECTION_HINT", *pl), k.hint);
    if (k.hint) {
      auto node = lib_particles_kit().emitter_node("E_DIRECTION_HINT");
      const auto b = pl->content_bounds();
      EXPECT_NEAR(node->y, -0.25 * (b.y_max - b.y_min), 1e-6);
      EXPECT_DOUBLE_EQ(node->rotation, 0);  // straight up
    }
    advance(1000);
  }
  EXPECT_EQ(collected, 0);
}

// The pulling sound plays once per pull and not at all with sound off; the pick comes during the
// move, with the glitter at the finger, and the release after it is not the plant's.
TEST_F(PlantTest, APullPlaysItsSoundOnceAndPicksDuringTheMove) {
  using engine::TouchPhase;
  auto pl = plant(1);
  const auto start = at(*pl, TouchPhase::began, 270, 20);
  pl->handle_touch(start);
  pl->handle_touch(moved(start, 0, -10));
  ASSERT_TRUE(pl->pull_channel.has_value());
  const int ch = *pl->pull_channel;
  EXPECT_TRUE(game::sounds::audio()->is_active(ch));
  pl->handle_touch(moved(start, 0, -20));
  EXPECT_EQ(pl->pull_channel, ch);
  // Stretched upwards within its bounds.
  EXPECT_DOUBLE_EQ(pl->layers["main"]->x_scale, 0.9);
  EXPECT_DOUBLE_EQ(pl->layers["main"]->y_scale, 1.1);
  EXPECT_DOUBLE_EQ(pl->layers["main"]->y, -0.5);
  const auto last = moved(start, 0, -41);
  pl->handle_touch(last);
  EXPECT_TRUE(pl->picked);
  EXPECT_EQ(collected, 1);
  EXPECT_FALSE(pl->is_focus);
  EXPECT_TRUE(in("E_INGREDIENT_COLLECT", *pl));
  auto burst = lib_particles_kit().emitter_node("E_INGREDIENT_COLLECT");
  double lx = 0, ly = 0;
  pl->content_to_local(last.x, last.y, lx, ly);
  EXPECT_NEAR(burst->x, lx, 1e-6);
  EXPECT_NEAR(burst->y, ly, 1e-6);
  EXPECT_FALSE(pl->dispatch_touch(moved(start, 0, -41, TouchPhase::ended)));
  EXPECT_EQ(collected, 1);
  // Sound off: nothing plays and no channel is kept.
  game::sounds::toggleSound(false);
  auto quiet = plant(1);
  const auto s2 = at(*quiet, TouchPhase::began, 270, 20);
  quiet->handle_touch(s2);
  quiet->handle_touch(moved(s2, 0, -10));
  EXPECT_FALSE(quiet->pull_channel.has_value());
  game::sounds::toggleSound(true);
}

// Each kind's look before and after it is picked.
TEST_F(PlantTest, EachKindShowsItsLookBeforeAndAfterPicking) {
  struct Case {
    int id;
    const char* kind;
    bool has_base, base_before, shadow_after;
    double fruit_x, fruit_y;
  };
  const std::vector<Case> cases = {
      {4, "single", false, true, false, 0, 0},
      {1, "combined", true, true, true, -29, -29},
      {12, "swapped", true, false, true, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    auto pl = plant(k.id);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->kind, k.kind);
    EXPECT_EQ(pl->data.value("name", ""), ingredient(k.id)->name);
    EXPECT_EQ(pl->items.count("base") > 0, k.has_base);
    EXPECT_TRUE(pl->items.count("shadow"));
    EXPECT_TRUE(pl->groups["pick"]->is_visible);
    EXPECT_EQ(pl->groups["base"]->is_visible, k.base_before);
    EXPECT_DOUBLE_EQ(pl->items["pick"]->x, k.fruit_x);
    EXPECT_DOUBLE_EQ(pl->items["pick"]->y, k.fruit_y);
    pl->pick(at(*pl, engine::TouchPhase::moved, 270, 45));
    EXPECT_FALSE(pl->groups["pick"]->is_visible);
    EXPECT_TRUE(pl->groups["base"]->is_visible);
    EXPECT_EQ(pl->layers["shadow"]->is_visible, k.shadow_after);
  }
}

}  // namespace
