// The kitchen as a player meets it: the first visit, feeding at the table, the oven and the
// dish from a cooking game, the cooking boxes, the lamp, the trash and the modes.
#include "game/rooms/home_kitchen.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "game/cooking/cooking_frame.hpp"
#include "game/app/app.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace fs = std::filesystem;
namespace inv = game::home_lib_inventory;
namespace lib_stats = game::lib_stats;
using game::Json;
using game::rooms::HomeKitchen;

// Searches the JSON tree of one dump, which is a snapshot: after the scene changes, take a new
// dump before searching again.
const auto& find = engine::testing::Inspector::first_in_tree;

// Adds this node to the sum over its children. `rfind(prefix, 0) == 0` matches at the start of the
// name alone. A hidden node isn't counted itself, but its children are still walked, so a visible
// child under a hidden parent counts.
int count_prefix(const Json& node, const std::string& prefix) {
  int n = node.value("name", "").rfind(prefix, 0) == 0 && node.value("visible", false);
  for (const Json& c : node["children"]) n += count_prefix(c, prefix);
  return n;
}

// Food ids. SetUp stocks 2 croissants and 1 toast and nothing else, and the tests rely on the
// croissant being the table's food_item_1.
constexpr int kCroissant = 14, kToast = 15;

// A game-data value, null when unset.
Json data(const std::string& key, bool own = false) {
  // An unset key and a stored null look the same to the caller, so `is_null()` covers both. The
  // value is returned as a copy, so it stays as it was when the save changes later.
  const Json* v = lib_stats::get_game_data(key, own);
  return v ? *v : Json();
}

// Gives each test its own harness, app and documents directory. A test usually edits the save
// while the bathroom is up, calls enter(), then reads the result from the scene object, the save
// or a dump.
class KitchenScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name in the path keep tests that run at the same time out of
    // each other's saves.
    docs = fs::temp_directory_path() /
           ("tolvy-kitchen-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by a run that ended before TearDown could have the same name, and its save
    // would be loaded as this test's state.
    fs::remove_all(docs);
    fs::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window_width = 480;
    ho.window_height = 320;
    h = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 5;
    // Starting outside the kitchen leaves room to change the save first: saved variants, the
    // oven's food and a waiting dish must be set before the kitchen is built.
    o.scene = "home_bathroom";
    o.settings_overrides = {{"debug", true}};
    app = std::make_unique<game::App>(h->rt(), nullptr, o);
    log = std::make_unique<engine::testing::LogCapture>();
    app->launch();
    h->advance(1000);
    // Past the tutorial, awake, with some food.
    lib_stats::set_game_data("tutorial_mode", false);
    // The flag is held twice, in the game data and in the live state, so both are cleared.
    lib_stats::state().tutorial_mode = false;
    // Today's daily gift taken and no first-run dialog: nothing covers the kitchen.
    lib_stats::get_daily_reward_subscription_date();
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    // There may be no HUD yet, hence the test. The first call turns the startup dialog off, the
    // second removes a popup that is already open.
    if (auto hud = game::home_lib_interface::main_interface()) {
      hud->show_startup_dialog(false);
      hud->destroy_popup();
    }
    lib_stats::set_game_data("char_sleeping", nullptr);
    // Takes away exactly what is in stock: a food with 3 units gets -3 and ends at 0. The tests
    // compare exact amounts, so a starting stock left in place would upset them.
    for (const auto& d : game::items_def_food::all())
      if (lib_stats::get_food_qty(d.id) > 0) lib_stats::inc_food_qty(d.id, -lib_stats::get_food_qty(d.id), true);
    lib_stats::inc_food_qty(kCroissant, 2, true);
    lib_stats::inc_food_qty(kToast, 1, true);
  }
  void TearDown() override {
    // The app was built on the harness's runtime, so it goes first and the harness last. The
    // directory is removed once no app is left to write to it.
    app.reset();
    log.reset();
    h.reset();
    fs::remove_all(docs);
  }
  // Goes to the kitchen (first visit already done unless `first`).
  HomeKitchen* enter(bool first = false) {
    // For a first visit the key is left as it is, not cleared. A test that has already been in the
    // kitchen must unset it itself before calling enter(true).
    if (!first) lib_stats::set_game_data("kitchen_visited", true, true);
    // An EXPECT, because gtest's fatal ASSERT macros can't be used in a function that returns a
    // value. Callers therefore check the returned pointer.
    EXPECT_TRUE(app->composer().goto_scene("home_kitchen"));
    h->advance(1000);
    return kitchen();
  }
  // Null when there is no such scene or it has another type. The pointer isn't owned here, so the
  // tests fetch it again after coming back from another scene.
  HomeKitchen* kitchen() { return dynamic_cast<HomeKitchen*>(app->composer().get_scene("home_kitchen")); }
  // Collects copies of the events sent from this call on. The listener holds a share of the
  // vector, so the vector outlives the test's own pointer. Clear it to look at a later step alone.
  std::shared_ptr<std::vector<Json>> record(const std::string& name) {
    auto out = std::make_shared<std::vector<Json>>();
    h->rt().bus().add(name, [out](Json& e) { out->push_back(e); });
    return out;
  }
  // Looks under both "action" and "task", so one helper serves the stats_update and the
  // daily_challenge records.
  static bool has_action(const std::vector<Json>& events, const std::string& action) {
    for (const auto& e : events)
      if (e.value("action", "") == action || e.value("task", "") == action) return true;
    return false;
  }
  fs::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<game::App> app;
  std::unique_ptr<engine::testing::LogCapture> log;
};

TEST_F(KitchenScene, TheFirstVisitOpensTheFridgeSeatsThePetAndTheNextVisitIsOrdinary) {
  auto k = enter(true);
  ASSERT_TRUE(k);
  EXPECT_TRUE(k->is_first_run);
  EXPECT_FALSE(k->allow_gift_box);
  EXPECT_TRUE(k->disable_ui_rv);
  Json d = h->dump();
  for (const char* name : {"floor", "wall", "tiles", "oven", "sink", "drawer_right", "fridge", "upper_drawer_1", "upper_drawer_2",
                           "upper_drawer_3", "clock", "tools", "spices", "table", "door_left", "door_right", "bin", "darkness"})
    EXPECT_TRUE(find(d["tree"], name)) << name;
  ASSERT_TRUE(d["pet"].is_object());
  EXPECT_EQ(d["pet"]["current_state"], "table");
  EXPECT_TRUE(k->table()->shown);
  EXPECT_FALSE(k->table()->allow_rv_item);
  // Checked before the second enter(), which sets this key itself and would hide a first visit
  // that had failed to do so.
  EXPECT_EQ(d["stats"]["game"]["kitchen_visited"], true);
  EXPECT_TRUE(find(d["tree"], "food_item_1"));
  // The next visit: nothing opens by itself.
  app->composer().goto_scene("home_bathroom");
  h->advance(1000);
  k = enter();
  EXPECT_FALSE(k->is_first_run);
  EXPECT_FALSE(k->table()->shown);
  EXPECT_EQ(h->dump()["pet"]["current_state"], "floor");
}

// The drawer the first visit opens shows the food shop's button, and the empty table's one
// when there is nothing to eat, also when the kitchen is reached as the tutorial ends.
TEST_F(KitchenScene, TheFirstVisitsOpenDrawerShowsTheFoodStoreButtons) {
  struct Case {
    const char* what;
    bool no_food, by_tutorial;
  };
  // The cases share one app and one stock. "Nothing to eat" has to come last, since it empties the
  // stock and nothing fills it again.
  for (const Case& c : {Case{"with food", false, false}, Case{"the tutorial ends", false, true}, Case{"nothing to eat", true, false}}) {
    SCOPED_TRACE(c.what);
    app->composer().goto_scene("home_bathroom");
    h->advance(1000);
    // Unsets what the previous case's visit stored; otherwise the second and third cases would be
    // ordinary visits with the table hidden.
    lib_stats::set_game_data("kitchen_visited", nullptr, true);
    if (c.no_food)
      for (const auto& d : game::items_def_food::all())
        if (lib_stats::get_food_qty(d.id) > 0) lib_stats::inc_food_qty(d.id, -lib_stats::get_food_qty(d.id), true);
    if (c.by_tutorial) {
      lib_stats::state().tutorial_mode = true;
      // Closing the tutorial leads to the kitchen by itself, so this branch doesn't call enter()
      // and reads the scene afterwards.
      game::home_lib_interface::tutorial_on_close();
      h->advance(1000);
    } else {
      enter(true);
    }
    auto k = kitchen();
    ASSERT_TRUE(k);
    ASSERT_TRUE(k->table()->shown);
    EXPECT_TRUE(h->inspector().find_on_screen("button_shop_food"));
    // Compares two booleans, so the button must be on screen without food and must be absent with
    // it.
    EXPECT_EQ(h->inspector().find_on_screen("button_shop_food_1") != nullptr, c.no_food);
  }
}

TEST_F(KitchenScene, ASleepingPetLeavesTheFirstVisitForLater) {
  lib_stats::set_game_data("char_sleeping", 1);
  auto k = enter(true);
  ASSERT_TRUE(k);
  EXPECT_TRUE(h->dump()["pet"].is_null());
  EXPECT_FALSE(k->table()->shown);
  // The key stays unset, which is what lets the first visit happen once the pet is awake.
  EXPECT_TRUE(data("kitchen_visited", true).is_null());
}

TEST_F(KitchenScene, FeedingAtTheTableTakesAUnitAndRaisesFood) {
  auto k = enter(true);
  ASSERT_TRUE(k);
  // Starts low, so that the meal has room to raise the value.
  lib_stats::set_stats_data("food", 10);
  ASSERT_TRUE(h->tap("food_item_1"));
  h->advance(600);
  EXPECT_EQ(lib_stats::get_food_qty(kCroissant), 1);
  EXPECT_GT(lib_stats::stat("food"), 10);
  // Dropped on the oven, the food goes in and cooks.
  double ox = 0, oy = 0;
  // Turns a point of the oven, 30 above its origin, into screen coordinates, which the drag needs.
  // The other tests aim at the oven in the same way.
  k->oven()->local_to_content(0, -30, ox, oy);
  ASSERT_TRUE(h->drag("food_item_1", ox, oy, 300));
  h->advance(400);
  EXPECT_EQ(data("oven_food_id"), kCroissant);
  EXPECT_TRUE(k->oven()->is_cooking);
  // Cooking is still running 400 after the drop and must be over at 3000, so the two waits bracket
  // its end.
  h->advance(2600);
  EXPECT_FALSE(k->oven()->is_cooking);
}

// Done, the meal is dragged out of the open oven to the pet, which eats it: the oven empties.
TEST_F(KitchenScene, ACookedMealIsTakenOutOfTheOpenOvenAndEaten) {
  auto k = enter(true);
  ASSERT_TRUE(k);
  lib_stats::set_stats_data("food", 10);
  auto oven = k->oven();
  double ox = 0, oy = 0;
  oven->local_to_content(0, -30, ox, oy);
  ASSERT_TRUE(h->drag("food_item_1", ox, oy, 300));
  h->advance(3000);
  ASSERT_EQ(data("oven_food_id"), kCroissant);
  ASSERT_FALSE(oven->is_cooking);
  // A tap on the door opens it; with the meal inside a second tap does not close it.
  const auto door = oven->items.at("door")->content_bounds();
  const double dx = (door.x_min + door.x_max) / 2, dy = (door.y_min + door.y_max) / 2;
  h->touch(0, engine::TouchPhase::began, dx, dy);
  h->touch(0, engine::TouchPhase::ended, dx, dy);
  h->advance(300);
  ASSERT_TRUE(oven->check_opened());
  // The meal takes the touch, follows the finger to the pet's mouth and is eaten there.
  auto food = oven->items.at("food");
  const auto fb = food->content_bounds();
  const double fx = (fb.x_min + fb.x_max) / 2, fy = (fb.y_min + fb.y_max) / 2;
  h->touch(0, engine::TouchPhase::began, fx, fy);
  h->advance(600);
  auto pet = k->room->character();
  ASSERT_TRUE(pet && pet->mouth_point);
  // Grabbing the meal moves it out of the oven's back layer, so its position has to be read
  // through its new parent from here on.
  ASSERT_NE(food->parent(), oven->layers.at("back").get());
  double mx = 0, my = 0, sx = 0, sy = 0;
  // The mouth point is given in the table layer's coordinates and the meal's position in its
  // parent's. Both are turned into screen coordinates so that they can be subtracted.
  k->room->layers.at("table")->local_to_content(pet->mouth_point->first, pet->mouth_point->second, mx, my);
  food->parent()->local_to_content(food->x, food->y, sx, sy);
  // The meal keeps its offset from the finger, so the finger travels by mouth minus meal and not
  // to the mouth itself. With the finger at 100, the meal at 110 and the mouth at 160, the finger
  // ends at 150. A frame after each of the ten steps lets the scene react on the way.
  for (int i = 1; i <= 10; ++i) {
    h->touch(0, engine::TouchPhase::moved, fx + (mx - sx) * i / 10, fy + (my - sy) * i / 10);
    h->frame();
  }
  h->touch(0, engine::TouchPhase::ended, fx + mx - sx, fy + my - sy);
  h->advance(1000);
  EXPECT_EQ(data("oven_food_id"), Json());
  EXPECT_FALSE(oven->is_full);
  EXPECT_GT(lib_stats::stat("food"), 10);
}

TEST_F(KitchenScene, AMealLeftCookingIsDoneOnTheNextVisitAndAReplacedMealGoesBackToTheStock) {
  lib_stats::set_game_data("oven_food_id", kToast);
  auto k = enter();
  ASSERT_TRUE(k);
  EXPECT_TRUE(k->oven()->is_full);
  EXPECT_TRUE(k->oven()->items["green_on"]->is_visible);
  EXPECT_EQ(k->oven()->timer_progress(), k->oven()->timer_steps());
  // Read while the toast is in the oven, so this is the stock without it; the replaced toast must
  // add one unit.
  const double toast = lib_stats::get_food_qty(kToast);
  // The fridge brings the table out; a croissant dropped into the oven replaces the toast.
  k->fridge()->touch_part(engine::TouchEvent{0, engine::TouchPhase::began, 0, 0}, k->fridge()->items["drawer_bottom"]);
  h->advance(500);
  double ox = 0, oy = 0;
  k->oven()->local_to_content(0, -30, ox, oy);
  ASSERT_TRUE(h->drag("food_item_1", ox, oy, 300));
  h->advance(400);
  EXPECT_EQ(data("oven_food_id"), kCroissant);
  EXPECT_EQ(lib_stats::get_food_qty(kToast), toast + 1);
  // A bad id in the save leaves the oven empty.
  lib_stats::set_game_data("oven_food_id", 999);
  app->composer().goto_scene("home_bathroom");
  h->advance(1000);
  k = enter();
  // The id 999 is a number but names no food here, so the oven must treat it as nothing instead of
  // showing a meal.
  EXPECT_FALSE(k->oven()->is_full);
}

TEST_F(KitchenScene, DishesWaitOnTheCounterAndOnlyBakedOnesGoIntoTheOven) {
  struct Case {
    Json mng;
    bool dish;
  };
  // One known name, one unknown name and one value that isn't a string. The last two must put no
  // dish out and must leave the saved value as it was.
  for (const Case& c : std::vector<Case>{{"pizza", true}, {"soup", false}, {42, false}}) {
    lib_stats::set_game_data("cooking_mng", c.mng);
    auto k = enter();
    ASSERT_TRUE(k);
    const bool has = k->room->items.count("mng_food_pizza") > 0;
    EXPECT_EQ(has, c.dish) << c.mng.dump();
    if (!c.dish) { EXPECT_EQ(data("cooking_mng"), c.mng); }
    app->composer().goto_scene("home_bathroom");
    h->advance(1000);
  }
  // A raw pie dropped on the oven becomes the cooked pie in it.
  lib_stats::set_game_data("cooking_mng", "pie");
  auto k = enter();
  double ox = 0, oy = 0;
  k->oven()->local_to_content(0, -30, ox, oy);
  ASSERT_TRUE(h->drag("mng_food_pie", ox, oy, 300));
  h->advance(500);
  // 49 is the pie's cooked id: the raw dish is swapped for the cooked one as it goes in, and the
  // saved dish is cleared so that it can't also wait on the counter.
  EXPECT_EQ(data("oven_food_id"), 49);
  EXPECT_TRUE(data("cooking_mng").is_null());
  // A pancake cannot go in: back on the counter.
  app->composer().goto_scene("home_bathroom");
  h->advance(3000);
  lib_stats::set_game_data("cooking_mng", "pancake");
  k = enter();
  auto dish = k->room->items["mng_food_pancake"];
  const double x0 = dish->x, y0 = dish->y;
  k->oven()->local_to_content(0, -30, ox, oy);
  ASSERT_TRUE(h->drag("mng_food_pancake", ox, oy, 300));
  h->advance(500);
  // The pie from the step before is still in the oven; the refused pancake neither replaces it nor
  // sends it back to the stock.
  EXPECT_EQ(data("oven_food_id"), 49);
  EXPECT_NEAR(dish->x, x0, 1e-6);
  EXPECT_NEAR(dish->y, y0, 1e-6);
}

TEST_F(KitchenScene, AQuickTapOnABoxOpensItsCookingGameAndAWaitingDishParksIt) {
  auto k = enter();
  auto drawer = std::dynamic_pointer_cast<inv::KitchenUpperDrawer>(k->room->items["upper_drawer_2"]);
  ASSERT_TRUE(drawer);
  ASSERT_TRUE(h->tap("upper_drawer_2"));
  h->advance(200);
  // The box is looked up after the door has opened, since the next step needs it to be there to
  // tap.
  ASSERT_TRUE(drawer->items.count("food_box"));
  game::rooms::clear_played();
  ASSERT_TRUE(h->tap("food_box"));
  h->advance(1500);
  EXPECT_EQ(app->composer().current_name(), "cooking_pancakes");
  // A quick tap goes to the game without the "cook_box" sound, which belongs to a box that is
  // thrown and flies to the counter.
  for (const auto& s : game::rooms::played()) EXPECT_NE(s, "cook_box");
  // Finished there: the dish waits, and every release of a box parks it.
  auto recipe = game::cooking::current_scene_object();
  ASSERT_TRUE(recipe);
  recipe->item("next")->is_visible = true;  // as the recipe's last step shows it
  ASSERT_TRUE(h->tap("next"));
  h->advance(1500);
  ASSERT_EQ(app->composer().current_name(), "home_kitchen");
  // The kitchen was left for the cooking game, so the scene is fetched again; the drawers and the
  // dish belong to the new visit.
  k = kitchen();
  ASSERT_TRUE(k->room->items.count("mng_food_pancake"));
  ASSERT_TRUE(h->tap("upper_drawer_1"));
  h->advance(200);
  ASSERT_TRUE(h->drag("food_box", 240, 250, 200));
  h->advance(600);
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
  // The door must be shut in both places that tell its state, the stored "opened" property and the
  // furniture's own check.
  EXPECT_FALSE(k->room->items["upper_drawer_1"]->props.value("opened", false));
  EXPECT_FALSE(std::dynamic_pointer_cast<inv::Furniture>(k->room->items["upper_drawer_1"])->check_opened());
}

// The lamp's state isn't worked out from the switches: each press flips it. Both start at 1; the
// left press gives left 0 and lamp 0, then the right press gives right 0 and lamp 1, so the lamp
// is on with both switches at 0.
TEST_F(KitchenScene, TheLampFlipsWithEachSwitchAndASickPetDoesNotReact) {
  auto k = enter();
  auto stats = record("stats_update");
  auto challenge = record("daily_challenge");
  EXPECT_EQ(data("kitchen_switch_l"), 1);
  EXPECT_EQ(data("kitchen_lamp_on"), 1);
  // The switches sit beyond the screen's edges until the room scrolls: pressed directly.
  auto press = [&](const char* key) {
    auto sw = std::dynamic_pointer_cast<inv::LightSwitch>(k->room->items[key]);
    // A failed ASSERT leaves the lambda alone, not the test, so the checks after the press still
    // run and fail in turn.
    ASSERT_TRUE(sw);
    sw->touch(engine::TouchEvent{0, engine::TouchPhase::began, 0, 0});
  };
  press("switch_left");
  EXPECT_EQ(data("kitchen_switch_l"), 0);
  EXPECT_EQ(data("kitchen_lamp_on"), 0);
  EXPECT_TRUE(k->room->items["darkness"]->is_visible);
  EXPECT_TRUE(has_action(*stats, "turn_light_off"));
  press("switch_right");
  EXPECT_EQ(data("kitchen_switch_r"), 0);
  EXPECT_EQ(data("kitchen_lamp_on"), 1);
  EXPECT_FALSE(k->room->items["darkness"]->is_visible);
  stats->clear();
  challenge->clear();
  lib_stats::set_game_data("sick", Json{{"name", "belly"}});
  // Called directly with `silent` false. Sickness holds back the light action, while the challenge
  // step is still sent. Both action names are tested, so the lamp's direction doesn't matter.
  k->switch_callback("left", true, false);
  EXPECT_FALSE(has_action(*stats, "turn_light_on") || has_action(*stats, "turn_light_off"));
  EXPECT_TRUE(has_action(*challenge, "kitchen_light"));
}

TEST_F(KitchenScene, TheFloorAboveTheFurnitureLineHidesTheTableWithoutAWalk) {
  auto k = enter(true);
  ASSERT_TRUE(k->table()->shown);
  auto pet = k->room->character();
  h->tap(465, 255);
  h->advance(600);
  EXPECT_FALSE(k->table()->shown);
  // The pet ends on the floor with the table gone, and it isn't walking: the tap seats it back
  // down without being taken as a place to go.
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_FALSE(pet->is_walking);
}

TEST_F(KitchenScene, EatingDropsTrashAboutOneTimeInTenInsideTheTable) {
  auto k = enter(true);
  int trash = 0;
  for (int i = 0; i < 200; ++i) {
    const std::size_t pieces = k->room->layers["trash"]->children().size();
    // Calls what the table calls when food is eaten, so 200 meals pass without touches or waits.
    k->table()->cb.eat_callback(kCroissant);
    if (k->room->layers["trash"]->children().size() > pieces) {
      ++trash;
      const auto piece = k->room->layers["trash"]->children().back();
      // The table reaches 115 to each side and a piece keeps 10 from the edge, so x lies within
      // 105 of the table's centre: for a table at 240, from 135 to 345. The 1e-6 allows for
      // rounding.
      EXPECT_GE(piece->x, k->table()->x - 115 + 10 - 1e-6);
      EXPECT_LE(piece->x, k->table()->x + 115 - 10 + 1e-6);
    }
    // Walks a copy of the list, because remove_self() takes the piece out of the list being
    // walked.
    for (const auto& c : std::vector<engine::display::NodePtr>(k->room->layers["trash"]->children())) c->remove_self();
  }
  // At one in ten, 200 meals give about 20 pieces with a spread of about 4, so 6 to 40 allows for
  // chance but catches a rate that is far off.
  EXPECT_GE(trash, 6);
  EXPECT_LE(trash, 40);
}

TEST_F(KitchenScene, EditModeKeepsTheTableShownAndEmptyAndAVariantChangeRedrawsTheCornerPiece) {
  auto k = enter();
  k->edit(true);
  h->advance(500);
  EXPECT_TRUE(k->table()->shown);
  // The first slot holds no food: in edit mode the table is there as furniture, though the stock
  // isn't empty.
  EXPECT_FALSE(k->table()->slots[1].node);
  // The oven changes but the sink is checked, because the corner piece between them belongs to the
  // sink and its image name carries the oven's variant, here 2.
  k->oven()->set(2);
  auto sink = std::dynamic_pointer_cast<inv::Furniture>(k->room->items["sink"]);
  ASSERT_TRUE(sink->items.count("oven_fix"));
  auto img = std::dynamic_pointer_cast<engine::display::Image>(sink->items["oven_fix"]);
  ASSERT_TRUE(img);
  EXPECT_NE(img->file.find("kitch_triangle_l_2.png"), std::string::npos);
  k->edit(false);
  h->advance(500);
  EXPECT_FALSE(k->table()->shown);
}

TEST_F(KitchenScene, TheBackKeyIsHandledOnlyWhileLoaded) {
  auto k = enter();
  EXPECT_TRUE(k->loaded);
  k->loaded = false;
  // False tells the caller that the key wasn't handled here.
  EXPECT_FALSE(k->onBackButton());
}

TEST_F(KitchenScene, ADirtLevel2Adds3To6PiecesAndBadSavedValuesAreSafe) {
  // 37 hours ago by the harness's own clock, in whole seconds, which is long enough for dirt level
  // 2.
  lib_stats::set_game_data("last_visit_kitchen", std::floor(h->device_clock().seconds()) - 37 * 3600);
  // With no saved trash, the pieces counted below are those this visit added.
  lib_stats::set_game_data("kitchen_trash", Json(), true);
  lib_stats::set_game_data("fridge_bags", Json::array({1, 1, 0}));
  // One variant is out of range and the other has the wrong type. The oven must fall back to
  // variant 1, and the bag list of 3 entries above must grow to 9.
  lib_stats::state().data["rooms"]["kitchen"] = Json{{"oven", -3}, {"sink", "x"}};
  auto k = enter();
  Json d = h->dump();
  const int pieces = count_prefix(d["tree"], "trash_");
  EXPECT_GE(pieces, 3);
  EXPECT_LE(pieces, 6);
  EXPECT_EQ(d["stats"]["game"]["fridge_bags"].size(), 9u);
  EXPECT_EQ(k->oven()->id, 1);
}

// The visible bags of the fridge.
int fridge_bags(const std::shared_ptr<inv::KitchenFridge>& f) {
  int n = 0;
  // Uses find() because operator[] on the map would add an empty entry for a missing bag and
  // change the fridge being looked at.
  for (int i = 1; i <= 9; ++i)
    if (auto it = f->items.find("bag_" + std::to_string(i)); it != f->items.end() && it->second->is_visible) ++n;
  return n;
}

TEST_F(KitchenScene, AFriendsKitchenHasNoFirstVisitShowsTheFriendsBagsAndSaysFriend) {
  // Set before entering, since the room takes its friend mode as it is built.
  lib_stats::visit_friend(true);
  auto k = enter(true);
  ASSERT_TRUE(k && k->room->friend_mode);
  // The first visit waits for the player's own kitchen: the fridge stays shut, the key unset.
  auto bottom = std::dynamic_pointer_cast<inv::Part>(k->fridge()->items["drawer_bottom"]);
  ASSERT_TRUE(bottom);
  EXPECT_FALSE(bottom->opened);
  EXPECT_TRUE(data("kitchen_visited", true).is_null());
  const Json cnt = data("tmp_food_cnt");
  ASSERT_TRUE(cnt.is_number_integer());
  // One bag stands for up to three units, rounded up, with nine bags at most: 7 units give (7 + 2)
  // / 3 = 3 bags, and 25 or more give 9.
  EXPECT_EQ(fridge_bags(k->fridge()), std::min(9, (cnt.get<int>() + 2) / 3));
  auto st = record("stats_update");
  auto f = k->fridge();
  f->touch_part(engine::TouchEvent{0, engine::TouchPhase::began, 0, 0}, f->items["drawer_bottom"]);
  h->advance(100);
  EXPECT_TRUE(has_action(*st, "open_fridge_friend"));
  EXPECT_FALSE(has_action(*st, "open_fridge"));
  lib_stats::visit_friend(false);
}

TEST_F(KitchenScene, BackFromTheShopTheBagsAndTheTableShowWhatWasBought) {
  auto k = enter();
  ASSERT_TRUE(k);
  const int before = fridge_bags(k->fridge());
  k->table()->show(true);
  h->advance(500);
  lib_stats::inc_food_qty(kToast, 12, true);
  // Buying alone doesn't redraw the bags; on_end_shop_mode() does, so the old number must still
  // show here.
  EXPECT_EQ(fridge_bags(k->fridge()), before);
  k->on_end_shop_mode();
  h->advance(100);
  EXPECT_GT(fridge_bags(k->fridge()), before);
  auto pet = k->room->character();
  ASSERT_TRUE(pet);
  EXPECT_EQ(pet->current_state, "table");
}

TEST_F(KitchenScene, AVariant10CupboardUnfoldsItsDoorAndFoldsItAway) {
  lib_stats::state().data["rooms"]["kitchen"] = Json{{"upper_drawer_1", 10}};
  auto k = enter();
  auto d = std::dynamic_pointer_cast<inv::KitchenUpperDrawer>(k->room->items["upper_drawer_1"]);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->id, 10);
  auto door = std::dynamic_pointer_cast<inv::Part>(d->items["door"]);
  ASSERT_TRUE(door && door->layers.count("opened"));
  auto leaf = door->layers["opened"];
  ASSERT_TRUE(h->tap("upper_drawer_1"));
  h->advance(20);
  // Caught partway: the leaf is still growing 20 after the tap and must reach exactly 1 by 170.
  EXPECT_LT(leaf->y_scale, 1);
  h->advance(150);
  EXPECT_DOUBLE_EQ(leaf->y_scale, 1);
  EXPECT_TRUE(d->items.count("food_box"));
  d->open(false);
  h->advance(150);
  EXPECT_FALSE(leaf->is_visible);
  // The leaf folds to 0.001 and not to 0, so it is hidden by its visibility flag, which is checked
  // separately.
  EXPECT_NEAR(leaf->y_scale, 0.001, 1e-9);
}

TEST_F(KitchenScene, ABoxThrownFarFliesToTheCounterWithItsSoundWhileNothingTakesTouches) {
  auto k = enter();
  ASSERT_TRUE(h->tap("upper_drawer_2"));
  h->advance(200);
  auto d = std::dynamic_pointer_cast<inv::KitchenUpperDrawer>(k->room->items["upper_drawer_2"]);
  ASSERT_TRUE(d && d->items.count("food_box"));
  const auto b = d->items["food_box"]->content_bounds();
  game::rooms::clear_played();
  h->touch(0, engine::TouchPhase::began, (b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  h->advance(20);
  // Moves the finger 20 across and 40 down, about 45 in distance, which makes the release a throw
  // and not a tap.
  h->touch(0, engine::TouchPhase::moved, (b.x_min + b.x_max) / 2 + 20, (b.y_min + b.y_max) / 2 + 40);
  h->advance(20);
  h->touch(0, engine::TouchPhase::ended, (b.x_min + b.x_max) / 2 + 20, (b.y_min + b.y_max) / 2 + 40);
  h->advance(20);
  // Looked at during the flight: the room and the HUD are both off, so no second touch can start
  // something before the scene changes.
  EXPECT_FALSE(k->room->enabled);
  auto hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  EXPECT_FALSE(hud->enabled);
  h->advance(300);
  int sounds = 0;
  // Adds 1 for each match. The total must be exactly 1, so a sound played twice fails as well.
  for (const auto& s : game::rooms::played()) sounds += s == "cook_box";
  EXPECT_EQ(sounds, 1);
  h->advance(1500);
  EXPECT_EQ(app->composer().current_name(), "cooking_pancakes");
}

TEST_F(KitchenScene, ARawPieAtTheMouthIsRefusedAndGoesBackToTheCounter) {
  lib_stats::set_game_data("cooking_mng", "pie");
  auto k = enter();
  auto dish = k->room->items["mng_food_pie"];
  ASSERT_TRUE(dish);
  const double x0 = dish->x, y0 = dish->y;
  auto st = record("stats_update");
  const auto b = dish->content_bounds();
  h->touch(0, engine::TouchPhase::began, (b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  h->advance(20);
  auto pet = k->room->character();
  ASSERT_TRUE(pet && pet->mouth_point);
  double mx = 0, my = 0;
  k->room->layers["table"]->local_to_content(pet->mouth_point->first, pet->mouth_point->second, mx, my);
  // The dish follows the finger by its grab offset: aim the dish itself at the mouth.
  const double gx = (b.x_min + b.x_max) / 2;
  // The dish's own screen position, needed for the finger's shift: the finger moves by mouth minus
  // dish, which brings the dish onto the mouth in one step.
  double dx = 0, dy = 0;
  dish->parent()->local_to_content(dish->x, dish->y, dx, dy);
  h->touch(0, engine::TouchPhase::moved, gx + (mx - dx), (b.y_min + b.y_max) / 2 + (my - dy));
  h->advance(20);
  // The refusal comes while the dish is still held, as soon as it is near the mouth, so it is
  // checked before the release.
  EXPECT_TRUE(has_action(*st, "eat_no"));
  h->touch(0, engine::TouchPhase::ended, gx + (mx - dx), (b.y_min + b.y_max) / 2 + (my - dy));
  h->advance(600);
  EXPECT_FALSE(has_action(*st, "eat"));
  // The dish is still saved as waiting, so the refusal used nothing up.
  EXPECT_EQ(data("cooking_mng"), "pie");
  EXPECT_NEAR(dish->x, x0, 1);
  EXPECT_NEAR(dish->y, y0, 1);
}

}  // namespace
