#include "game/devtools/cf_debug_lib.hpp"

#include <gtest/gtest.h>

#include <fstream>


#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/draw_mode.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/utils.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_daily_challenge_def.hpp"

#if TOLVY_DEVTOOLS
namespace game::cf_debug_lib {
namespace {

TEST(CfDebugHandle, MoveTable) {
  struct Case {
    double dx;
    HandleMove want;
  };
  for (const auto& c : std::vector<Case>{{0, HandleMove::toggle}, {2, HandleMove::toggle}, {-2, HandleMove::toggle},
                                         {3, HandleMove::back}, {-3, HandleMove::back}, {49, HandleMove::back},
                                         {-49, HandleMove::back}, {50, HandleMove::close}, {-50, HandleMove::open},
                                         {200, HandleMove::close}, {-200, HandleMove::open}})
    EXPECT_EQ(handle_move(c.dx), c.want) << c.dx;
}

// Three buttons a row, a set on a row of its own, a break ends the row, two breaks leave one
// empty row.
TEST(CfDebugLayout, RowRule) {
  auto b = [](const char* n) { return Entry{n, n, "button", 0}; };
  const std::vector<Entry> list = {b("a"), b("b"), b("c"), b("d"), Entry{"s", "Set:", "button_set", 3}, b("e"),
                                   Entry{"", "", "break", 0}, b("f"), Entry{"", "", "break", 0},
                                   Entry{"", "", "break", 0}, b("g"), Entry{"t", "Wide caption", "button_set", 2}};
  const auto slots = layout(list, [](const Entry& e) { return e.label == "Set:" ? 30.0 : 130.0; });
  const std::vector<std::pair<double, double>> want = {
      {0, 0},    {110, 0},  {220, 0},  {0, 19},  {110, 38}, {0, 57},  {0, 76},
      {0, 76},   {0, 95},   {0, 114},  {0, 114}, {140, 133}};
  ASSERT_EQ(slots.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(slots[i].left, want[i].first) << i;
    EXPECT_DOUBLE_EQ(slots[i].top, want[i].second) << i;
  }
}

class CfDebugGame : public ::testing::Test {
 protected:
  void TearDown() override { game.stop(); }
  void start(bool cf_debug = true, const std::string& scene = "home_livingroom") {
    game.start(std::string("cfdebug-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), true, scene,
               {{"cf_debug", cf_debug}});
    h = game.harness.get();
    app = game.app.get();
  }
  void press(const std::string& name, int value = 0, int nth = 0) {
    const auto& list = entries();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].name == name && nth-- == 0) return run(i, value);
    FAIL() << name;
  }
  testing::LaunchedGame game;
  engine::testing::Harness* h = nullptr;
  App* app = nullptr;
};

TEST_F(CfDebugGame, TranscribedList) {
  start(false);
  const auto& list = entries();
  ASSERT_EQ(list.size(), 62u);
  EXPECT_EQ(list.front().name, "lang_test");
  EXPECT_EQ(list.back().name, "gpgs_achievement");
  int xp = 0;
  for (const auto& e : list) xp += e.name == "xp_inc";
  EXPECT_EQ(xp, 2);
  EXPECT_EQ(list[index_of("native")].ids, 6);
  EXPECT_EQ(list[index_of("bedroom")].ids, 10);
}

TEST_F(CfDebugGame, NoPanelWithoutTheSetting) {
  start(false);
  EXPECT_FALSE(loaded());
  EXPECT_FALSE(panel());
}

// Built once, closed, on the stage above the scenes; the handle opens and closes it, and a
// drag never carries it past either end.
TEST_F(CfDebugGame, HandleOpensClosesAndDragStaysInside) {
  start();
  ASSERT_TRUE(panel());
  auto p = panel();
  EXPECT_EQ(p->parent(), static_cast<engine::display::Group*>(&app->stage()));
  EXPECT_DOUBLE_EQ(p->x, p->closed_x());
  init();
  EXPECT_EQ(panel(), p);
  ASSERT_TRUE(h->tap("handle"));
  h->advance(2000);
  EXPECT_TRUE(p->shown);
  EXPECT_DOUBLE_EQ(p->x, p->open_x());

  const auto& handle = *p->items["handle"];
  struct {
    double x, y;
  } pt{};
  handle.local_to_content(0, 0, pt.x, pt.y);
  // Dragged far to the left while open: it stays at the open place.
  h->touch(0, engine::TouchPhase::began, pt.x, pt.y);
  h->frame();
  h->touch(0, engine::TouchPhase::moved, pt.x - 300, pt.y);
  h->frame();
  EXPECT_DOUBLE_EQ(p->x, p->open_x());
  h->touch(0, engine::TouchPhase::moved, pt.x + 2000, pt.y);
  h->frame();
  EXPECT_DOUBLE_EQ(p->x, p->closed_x());
  // Let go 20 units from the start: back to where it was, open.
  h->touch(0, engine::TouchPhase::ended, pt.x + 20, pt.y);
  h->advance(2000);
  EXPECT_TRUE(p->shown);
  EXPECT_DOUBLE_EQ(p->x, p->open_x());
  h->drag(pt.x, pt.y, pt.x + 60, pt.y, 200);
  h->advance(2000);
  EXPECT_FALSE(p->shown);
  EXPECT_DOUBLE_EQ(p->x, p->closed_x());
}

TEST_F(CfDebugGame, FoodAndIngredients) {
  start();
  press("food_inc");
  press("food_inc");
  for (std::size_t id = 1; id <= items_def_food::size(); ++id) {
    EXPECT_EQ(lib_stats::get_food_qty(int(id)), 10) << id;
  }
  press("food_dec");
  for (std::size_t id = 1; id <= items_def_food::size(); ++id) {
    EXPECT_EQ(lib_stats::get_food_qty(int(id)), 0) << id;
    EXPECT_TRUE(lib_stats::is_food_owned(int(id))) << id;
  }
  lib_stats::inc_ingredient_qty(32, 5);
  press("ingredients_inc");
  for (int id = 1; id <= 31; ++id) {
    EXPECT_EQ(lib_stats::get_ingredient_qty(id), 3) << id;
  }
  EXPECT_EQ(lib_stats::get_ingredient_qty(32), 5);
  press("ingredients_dec");
  EXPECT_EQ(lib_stats::get_ingredient_qty(7), 0);
}

TEST_F(CfDebugGame, CurrenciesAndLevels) {
  start();
  const double coins = lib_stats::stat("coins", true);
  press("money_inc");
  EXPECT_EQ(lib_stats::stat("coins", true), coins + 1000);
  press("money_dec");
  EXPECT_EQ(lib_stats::stat("coins", true), 0);
  press("diamonds_inc");
  press("diamonds_dec");
  EXPECT_EQ(lib_stats::stat("diamonds", true), 0);

  // Section one's "Level up" adds 99: below 1 the level stays, from 1 it rises.
  for (double progress : {0.0, 1.0}) {
    lib_stats::set_stats_data("progress", progress, true);
    const double level = lib_stats::stat("level", true);
    press("xp_inc", 0, 0);
    EXPECT_EQ(lib_stats::stat("level", true), level + (progress >= 1 ? 1 : 0)) << progress;
    EXPECT_EQ(lib_stats::stat("progress", true), progress >= 1 ? 0 : 99) << progress;
  }
  // The later one always levels up.
  lib_stats::set_stats_data("progress", 0, true);
  const double level = lib_stats::stat("level", true);
  press("xp_inc", 0, 1);
  EXPECT_EQ(lib_stats::stat("level", true), level + 1);
  EXPECT_EQ(lib_stats::stat("progress", true), 0);
}

TEST_F(CfDebugGame, LooksNeedsAndSickness) {
  start();
  lib_stats::set_character_data("wings", 2);
  lib_stats::set_character_data("costume", 3);
  press("clothes");
  EXPECT_EQ(*lib_stats::get_character_data("wings"), 0);
  EXPECT_EQ(*lib_stats::get_character_data("costume"), 0);
  press("character", 4);
  EXPECT_EQ(*lib_stats::get_character_data("color"), 4);
  press("eyes", 7);
  EXPECT_EQ(*lib_stats::get_character_data("eyes_color"), 7);

  for (auto [wc, want] : std::vector<std::pair<double, double>>{{90, 0}, {89, 100}}) {
    lib_stats::set_stats_data("wc", wc, true);
    press("wc");
    EXPECT_EQ(lib_stats::stat("wc", true), want) << wc;
  }

  lib_stats::set_stats_data("health", 100, true);
  press("sick", 4);
  const Json* sick = lib_stats::get_game_data("sick", true);
  ASSERT_TRUE(sick);
  EXPECT_NE(sick->dump().find("nose"), std::string::npos);
  EXPECT_EQ(lib_stats::stat("health", true), 50);
  press("heal");
  EXPECT_FALSE(lib_stats::get_game_data("sick", true) && !lib_stats::get_game_data("sick", true)->is_null());
}

// A room set in another room only stores the variants.
TEST_F(CfDebugGame, RoomSetElsewhereStores) {
  start(true, "home_kitchen");
  press("bathroom", 3);
  for (const char* part : {"floor", "toilet", "door_right"}) {
    EXPECT_EQ(*lib_stats::get_room_data("bathroom", part), 3) << part;
  }
  EXPECT_EQ(app->composer().current_name(), "home_kitchen");
}

// "Character" and "Room" take the pet and the room away and bring them back, in place.
TEST_F(CfDebugGame, RoomAndCharacterToggles) {
  start();
  auto* scene = dynamic_cast<rooms::RoomScene*>(app->composer().current());
  ASSERT_TRUE(scene && scene->get_game_handle());
  lib_stats::state().tutorial_mode = false;  // the first run's tutorial keeps the pet out
  const bool had_pet = bool(scene->get_game_handle()->character());
  press("toggle_char");
  h->advance(100);
  EXPECT_NE(bool(scene->get_game_handle()->character()), had_pet);
  press("toggle_char");
  h->advance(100);
  EXPECT_EQ(bool(scene->get_game_handle()->character()), had_pet);
  // "Export skin" writes the pet's skin beside the saved game.
  if (!scene->get_game_handle()->character()) press("toggle_char");
  ASSERT_TRUE(scene->get_game_handle()->character());
  press("export_skin");
  std::ifstream in(game.docs / "current_skin.json");
  const Json skin = Json::parse(in, nullptr, false);
  ASSERT_TRUE(skin.is_object());
  EXPECT_FALSE(skin.value("attachments", Json::array()).empty());
  press("toggle_game");
  EXPECT_FALSE(scene->get_game_handle());
  press("toggle_game");
  h->advance(100);
  EXPECT_TRUE(scene->get_game_handle());
}

// After "Interface" hid the HUD and the handle, a tap where the handle stands still opens the
// panel; a second press shows both again.
TEST_F(CfDebugGame, HiddenHandleStillOpens) {
  start();
  auto p = panel();
  ASSERT_TRUE(p);
  auto& hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  // The first run may start with the HUD hidden: the first press then shows it.
  if (!hud->is_visible) press("toggle_interface");
  press("toggle_interface");
  h->advance(1500);
  EXPECT_FALSE(hud->is_visible);
  EXPECT_FALSE(p->items["handle"]->is_visible);
  double hx = 0, hy = 0;
  p->items["handle"]->local_to_content(0, 0, hx, hy);
  h->tap(hx, hy);
  h->advance(1500);
  EXPECT_TRUE(p->shown);
  press("toggle_interface");
  h->advance(1500);
  EXPECT_TRUE(hud->is_visible);
  EXPECT_TRUE(p->items["handle"]->is_visible);
  EXPECT_FALSE(p->shown);
}

// A second press keeps one walk timer; after the stop, a new walk counts on from where the
// last one stopped.
TEST_F(CfDebugGame, ChallengeWalk) {
  start();
  lib_daily_challenge_def::set_table(Json::array());  // numbers without a definition only count
  auto walks = [&] {
    int n = 0;
    for (const auto& t : h->rt().timers().list()) n += t.name == "challenge walk";
    return n;
  };
  auto& hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  press("challenges");
  press("challenges");
  EXPECT_EQ(walks(), 1);
  h->advance(1000);
  const int counted = challenge_counter();
  ASSERT_FALSE(hud->popup());
  EXPECT_EQ(counted, 10);
  ASSERT_TRUE(h->tap("stop_challenges"));
  h->frame();
  EXPECT_EQ(walks(), 0);
  h->advance(500);
  EXPECT_EQ(challenge_counter(), counted);
  press("challenges");
  h->advance(250);
  EXPECT_EQ(challenge_counter(), counted + 2);
  EXPECT_EQ(walks(), 1);
}

// A number with a definition becomes the stored challenge and opens its reward popup; the walk
// waits while the popup is open and takes the next number about 100 ms after it closes.
TEST_F(CfDebugGame, ChallengeWalkOpensEachDefinedChallengeInTurn) {
  start();
  Json defs = Json::array();
  for (int i = 1; i <= 3; ++i)
    defs.push_back({{"level", 1}, {"day", 1}, {"text", "task " + std::to_string(i)}, {"task", {{"event_name", "radio_on"}, {"count", 1}}}});
  lib_daily_challenge_def::set_table(defs);
  auto& hud = home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  std::vector<std::string> lines;
  engine::log::set_sink([&](const std::string& l) { lines.push_back(l); });
  for (int n = 1; n <= 3; ++n) {
    if (n == 1) press("challenges");
    h->advance(150);
    ASSERT_TRUE(hud->popup()) << n;
    EXPECT_EQ(challenge_counter(), n);
    const auto record = utils::loadTable(lib_daily_challenge::kDataFile);
    ASSERT_TRUE(record) << n;
    EXPECT_EQ((*record)["index"], n);
    EXPECT_EQ(lib_daily_challenge::get_challenge().value("index", 0), n);
    h->advance(500);
    EXPECT_EQ(challenge_counter(), n);  // waits on the open popup
    hud->destroy_popup();
    h->frame();
  }
  engine::log::set_sink(nullptr);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("DAILY CHALLENGE TEST 2. task 2") != std::string::npos; }),
            lines.end());
  // Past the table the walk only counts.
  h->advance(300);
  EXPECT_FALSE(hud->popup());
  EXPECT_GT(challenge_counter(), 3);
}

// The game-service entries act only on "play" with the game services loaded.
TEST_F(CfDebugGame, GameServiceEntriesNeedPlayAndTheServices) {
  struct Recorder : GameNetworks {
    int increments = 0;
    void increment_achievement(const std::string& name, double amount) override {
      increments += name == "achievement_card_master" && amount == 1;
    }
    void submit_event(const std::string&, double) override {}
    void sync_owned_items(bool) override {}
  };
  start();
  struct Case {
    const char* platform;
    bool services;
    int want;
  } cases[] = {{"play", true, 1}, {"play", false, 0}, {"itunes", true, 0}, {"windows", true, 0}};
  for (const auto& c : cases) {
    auto rec = std::make_shared<Recorder>();
    app->globals().zerilo_settings["targetPlatform"] = c.platform;
    app->globals().gamenetworks = c.services ? rec : nullptr;
    press("gpgs_achievement");
    press("gpgs_snapshots_load");  // a recorder has no Play Games backend: nothing happens
    press("gpgs_snapshots_dialog");
    EXPECT_EQ(rec->increments, c.want) << c.platform << c.services;
  }
  app->globals().gamenetworks = nullptr;
}

// "Draw mode" switches every world's drawing: hybrid first, then normal. In hybrid the
// bodies' outlines are in what the game shows.
TEST_F(CfDebugGame, DrawModeTracesTheBodiesOnlyInHybrid) {
  start();
  engine::physics::World world(h->rt());
  world.start();
  auto box = std::make_shared<engine::display::Rect>(40, 40);
  box->x = 200;
  box->y = 100;
  app->globals().stage->insert(box);
  world.add_body(box, {});
  auto outlines = [&] {
    int n = 0;
    std::function<void(const Json&)> walk = [&](const Json& node) {
      if (node.value("name", "") == "physics_outline") ++n;
      if (node.contains("children"))
        for (const auto& c : node["children"]) walk(c);
    };
    walk(h->dump()["tree"]);
    return n;
  };
  h->frame();
  EXPECT_EQ(outlines(), 0);
  press("draw_mode");
  EXPECT_EQ(engine::physics::draw_mode(h->rt()), engine::physics::DrawMode::hybrid);
  h->frame();
  EXPECT_EQ(outlines(), 4);
  press("draw_mode");
  EXPECT_EQ(engine::physics::draw_mode(h->rt()), engine::physics::DrawMode::normal);
  h->frame();
  EXPECT_EQ(outlines(), 0);
  world.stop();
  box->remove_self();
}

// Opened in a window of each shape and then given another: the list, longer than the view,
// scrolls by a drag through the stage begun on an entry, which does not run it; a tap still
// runs one. The pet's line in the top corner stays clear of the HUD's coins and diamonds.
TEST_F(CfDebugGame, ListScrollsAndThePetLineStaysClearInEveryShape) {
  struct Turn {
    int w, h, then_w, then_h;
  };
  for (const Turn t : {Turn{960, 720, 800, 400}, Turn{600, 700, 960, 720}, Turn{800, 400, 600, 700}}) {
    SCOPED_TRACE(std::to_string(t.w) + " by " + std::to_string(t.h));
    engine::testing::HarnessOptions o;
    o.window_width = t.w, o.window_height = t.h;
    o.window_max_width = 1200, o.window_max_height = 1000;
    // Past the first run, whose tutorial keeps the pet out of the room.
    game.start("cfdebug-shapes-" + std::to_string(t.w), true, "home_livingroom", {{"cf_debug", true}}, o);
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::save();
    game.start_again(true, "home_livingroom", {{"cf_debug", true}}, o);
    h = game.harness.get();
    app = game.app.get();
    testing::LaunchedGame::past_first_run();
    h->advance(1500);
    ASSERT_TRUE(panel());
    ASSERT_TRUE(h->tap("handle"));
    h->advance(2000);
    auto* menu = dynamic_cast<engine::widgets::ScrollView*>(panel()->groups["menu"].get());
    ASSERT_TRUE(menu);
    for (int shape = 0; shape < 2; ++shape) {
      if (shape == 1) {
        h->resize_window(t.then_w, t.then_h);
        h->advance(600);
      }
      const double coins = lib_stats::stat("coins", true), top = menu->content_y();
      double x = 0, y = 0;
      ASSERT_TRUE(h->position_of("money_inc", x, y));
      h->drag(x, y, x, y - 100, 400);
      h->advance(1500);
      EXPECT_LT(menu->content_y(), top - 50) << "the list did not scroll";
      EXPECT_EQ(lib_stats::stat("coins", true), coins) << "the drag ran the entry";
      h->drag(x, y - 100, x, y + 100, 400);
      h->advance(1500);
      ASSERT_TRUE(h->position_of("money_inc", x, y));
      h->tap(x, y);
      h->advance(100);
      EXPECT_EQ(lib_stats::stat("coins", true), coins + 1000) << "the tap did not run the entry";
      // The pet's line against the counters.
      const auto line = app->stage().find("debug_info");
      ASSERT_TRUE(line && line->is_visible);
      const auto l = line->content_bounds();
      for (const char* counter : {"coins_display", "diamonds_display"}) {
        const auto& c = home_lib_interface::main_interface()->items[counter];
        ASSERT_TRUE(c);
        const auto b = c->content_bounds();
        EXPECT_TRUE(l.x_max <= b.x_min || l.x_min >= b.x_max || l.y_max <= b.y_min || l.y_min >= b.y_max)
            << "the pet's line over the " << counter;
      }
    }
    game.stop();
  }
}

// Next on the last language gives the first; previous on the first gives the last; the choice
// is in the saved session.
TEST_F(CfDebugGame, LanguageStepperWraps) {
  start();
  const int n = int(languages::list().size());
  ASSERT_GT(n, 1);
  press("languages");
  auto& session = app->globals().session;
  languages::set_language(n);
  ASSERT_TRUE(h->tap("language_next"));
  h->frame();
  EXPECT_EQ(session["language_index"], 1);
  ASSERT_TRUE(h->tap("language_previous"));
  h->frame();
  EXPECT_EQ(session["language_index"], n);
  press("languages");
  h->frame();
  EXPECT_FALSE(h->tap("language_next"));
}

}  // namespace
}  // namespace game::cf_debug_lib
#endif
