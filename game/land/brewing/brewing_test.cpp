// Brewing on the land: matching contents against the recipes, the cooking clock with the
// fire, the explosion, collecting, the one-time return of old contents, the hint over the
// cauldron, and the loops that fade with distance.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/land/brewing/potion_table.hpp"
#include "game/land/brewing/recipe_hint.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/objects/water_side.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
using namespace game::land::brewing;
namespace ls = game::lib_stats;

class BrewingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("brewing-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    game::globals().session["updated_cauldron_2021"] = true;
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e.value("action", "")); });
    ASSERT_TRUE(game_.app->composer().goto_scene("home_tolvyland"));
    game_.harness->advance(600);
    auto* land = dynamic_cast<HomeTolvyland*>(game_.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    world = land->world();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override {
    cauldrons.clear();
    world.reset();
    game_.stop();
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
  void advance(double ms) { game_.harness->advance(ms); }
  static bool has(const char* key) {
    const Json* v = ls::get_game_data(key, true);
    return v && !v->is_null();
  }
  static double num(const char* key) { return ls::get_game_data(key, true)->get<double>(); }
  double now() const { return std::floor(game_.harness->rt().device_clock().seconds()); }

  game::testing::LaunchedGame game_;
  WorldPtr world;
  std::vector<MapObjectPtr> cauldrons;
  std::vector<std::string> actions;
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

}  // namespace
