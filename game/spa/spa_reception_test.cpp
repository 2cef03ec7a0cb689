// The spa reception: where the pet and the camera start, the robe, the way through the doors
// (and a door whose room the game refuses), the floor, the props' busy rules and actions, the
// smoothie file rule and the receptionist's loop.
#include "game/spa/spa_reception.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using game::spa::SpaReception;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;

class StandIn : public game::GameScene {};

class SpaReceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    auto& c = game_.app->composer();
    // Stand-ins for the rooms behind the doors; "spa_nose" stays unknown to the game.
    for (const char* n : {"spa_pool", "spa_sauna", "spa_mandala", "home_tolvyland"})
      if (!c.has_scene(n)) c.register_scene(n, [] { return std::make_shared<StandIn>(); });
    auto& bus = game_.harness->rt().bus();
    bus.add("stats_update", [this](Json& e) { actions.push_back(e); });
    bus.add("analytics_event", [this](Json& e) { analytics.push_back(e); });
  }
  void TearDown() override { game_.stop(); }
  SpaReception* enter(const std::string& from = "home_tolvyland") {
    auto& c = game_.app->composer();
    if (!from.empty() && c.current_name() != from) {
      EXPECT_TRUE(c.goto_scene(from));
      game_.harness->advance(300);
    }
    EXPECT_TRUE(c.goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    r = dynamic_cast<SpaReception*>(c.get_scene("spa_reception"));
    return r;
  }
  int count(const std::string& action, const std::string& event_id = "") const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action && (event_id.empty() || e.value("event_id", "") == event_id);
    return n;
  }
  int visited() const {
    int n = 0;
    for (const auto& e : analytics)
      n += e.value("log_name", "") == "spa_visited" && e.value("log_params", Json::object()).value("spa_room", "") == "Reception";
    return n;
  }
  engine::display::NodePtr item(const std::string& key) const { return r->room->items.at(key); }
  static void began(const engine::display::NodePtr& n) {
    TouchEvent e;
    e.phase = TouchPhase::began;
    n->dispatch_touch(e);
  }
  std::string scene() const { return game_.app->composer().current_name(); }

  game::testing::LaunchedGame game_;
  SpaReception* r = nullptr;
  std::vector<Json> actions, analytics;
};

TEST_F(SpaReceptionTest, ThePetAndTheCameraStandByTheWayTheHallWasEntered) {
  struct Case {
    std::string from;
    double x;
    bool turned;
    double camera;  // after the camera's first step, on this 480-wide screen
  };
  for (const Case& c : std::vector<Case>{{"home_tolvyland", 20, true, -20},
                                         {"spa_pool", 200, false, -200},
                                         {"spa_sauna", 500, false, -500},
                                         {"spa_mandala", 0, false, -80}}) {
    SCOPED_TRACE(c.from);
    if (c.from != "home_tolvyland") {
      ASSERT_TRUE(game_.app->composer().goto_scene(c.from));
      game_.harness->advance(300);
    }
    ASSERT_TRUE(enter(c.from));
    auto p = r->pet();
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x, c.x);
    EXPECT_EQ(p->x_scale < 0, c.turned);
    EXPECT_NEAR(r->room->x, c.camera, 0.01);
  }
  // The nose-care room's place: the camera's first step pulls it from 100 to 60.
  EXPECT_EQ(game::spa::entry_place("spa_nose").camera, 100);
  EXPECT_TRUE(game::spa::entry_place("spa_nose").turned);
}

TEST_F(SpaReceptionTest, EnteringFromTheLandCountsAVisitAndComingBackFromTheSpaDoesNot) {
  ASSERT_TRUE(enter());
  EXPECT_EQ(visited(), 1);
  auto* st = game::sounds::state();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->music_name, "reception_bg_music");
  ASSERT_TRUE(game_.app->composer().goto_scene("spa_pool"));
  game_.harness->advance(300);
  st->music_name = "kept";
  ASSERT_TRUE(enter("spa_pool"));
  EXPECT_EQ(visited(), 1);
  EXPECT_EQ(st->music_name, "kept");  // the music goes on
  ASSERT_TRUE(game_.app->composer().goto_scene("spa_mandala"));
  game_.harness->advance(300);
  ASSERT_TRUE(enter("spa_mandala"));
  EXPECT_EQ(st->music_name, "reception_bg_music");  // after the mandala it starts again
}

TEST_F(SpaReceptionTest, TheRobeIsTheOwnSpaCostumeOrOneDrawnPerVisitFromOutside) {
  auto& c = game_.app->composer();
  ASSERT_TRUE(enter());
  const Json drawn = c.get_variable("spa_dress_id");
  ASSERT_TRUE(drawn.is_number());
  EXPECT_GE(drawn.get<int>(), 34);
  EXPECT_LE(drawn.get<int>(), 36);
  EXPECT_EQ(r->pet()->custom_clothes["costume"], drawn);
  // Through the pool and back, and through a shop, it stays.
  ASSERT_TRUE(c.goto_scene("spa_pool"));
  game_.harness->advance(300);
  ASSERT_TRUE(enter("spa_pool"));
  EXPECT_EQ(c.get_variable("spa_dress_id"), drawn);
  r->previous = "shop_inapps";
  r->add_scene_char(true, true);
  EXPECT_EQ(r->pet()->custom_clothes["costume"], drawn);
  // A value outside 34..36 is drawn anew.
  c.set_variable("spa_dress_id", 12);
  r->previous = "spa_pool";
  EXPECT_GE(r->robe(false), 34);
  // The pet's own spa costume is kept and the variable left alone.
  c.set_variable("spa_dress_id", 36);
  *ls::get_character_data("costume") = 35;
  EXPECT_EQ(r->robe(false), 35);
  EXPECT_EQ(c.get_variable("spa_dress_id"), 36);
}

TEST_F(SpaReceptionTest, ADoorLeadsToItsRoomAfter500MsAndSwallowsEverythingMeanwhile) {
  ASSERT_TRUE(enter());
  auto door = std::dynamic_pointer_cast<game::spa::Door>(item("door_2"));
  began(door->items.at("touch_area"));
  EXPECT_TRUE(door->is_opened);
  EXPECT_TRUE(r->room->items.count("touch_disable"));
  // A second door and the back key within the delay do nothing.
  began(std::dynamic_pointer_cast<game::spa::Door>(item("door_1"))->items.at("touch_area"));
  EXPECT_FALSE(std::dynamic_pointer_cast<game::spa::Door>(item("door_1"))->is_opened);
  r->onBackButtonPressed();
  game_.harness->advance(450);
  EXPECT_EQ(scene(), "spa_reception");
  game_.harness->advance(200);
  EXPECT_EQ(scene(), "spa_pool");
}

TEST_F(SpaReceptionTest, ARefusedSceneChangeGivesTheHallBack) {
  ASSERT_TRUE(enter());
  auto door = std::dynamic_pointer_cast<game::spa::Door>(item("door_3"));
  door->scene = "spa_nowhere";  // a room the game does not have
  began(door->items.at("touch_area"));
  game_.harness->advance(700);
  EXPECT_EQ(scene(), "spa_reception");
  EXPECT_FALSE(r->room->items.count("touch_disable"));
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->enabled);
  EXPECT_TRUE(door->is_opened);
  // The hall answers again: another door still leads on.
  began(std::dynamic_pointer_cast<game::spa::Door>(item("door_2"))->items.at("touch_area"));
  game_.harness->advance(700);
  EXPECT_EQ(scene(), "spa_pool");
}

TEST_F(SpaReceptionTest, ThePetIsAlwaysCleanAndAwakeAndWalksOnlyFromTheFloor) {
  ls::set_game_data("is_dirty", true);
  ls::set_game_data("char_sleeping", 1);
  ASSERT_TRUE(enter());
  EXPECT_EQ(*ls::get_game_data("is_dirty"), false);
  EXPECT_EQ(*ls::get_game_data("char_sleeping"), 0);
  auto p = r->pet();
  p->current_state = "air";
  const double x0 = p->x;
  TouchEvent e;
  e.phase = TouchPhase::began;
  e.x = 400;
  e.y = 290;
  item("floor_2")->dispatch_touch(e);
  game_.harness->advance(500);
  EXPECT_DOUBLE_EQ(p->x, x0);
}

// A tap on the floor walks the pet all the way there: its walk clip is found in the spa too.
TEST_F(SpaReceptionTest, AFloorTapWalksThePetAllTheWayToTheTap) {
  ASSERT_TRUE(enter());
  game_.harness->advance(1500);
  auto p = r->pet();
  double cx = 0, cy = 0;
  p->parent()->local_to_content(p->x, p->y, cx, cy);
  actions.clear();
  TouchEvent e;
  e.phase = TouchPhase::began;
  e.x = cx + 150;
  e.y = 290;
  double target = 0, ty = 0;
  p->parent()->content_to_local(e.x, e.y, target, ty);
  item("floor_2")->dispatch_touch(e);
  game_.harness->advance(4000);
  EXPECT_NEAR(p->x, target, 1);
  EXPECT_GE(count("walk"), 1);
}

// The corner shows the chosen mandala in the colours of the colours file (an array, element k
// for mandala k): a palette colour by its id, white for 30 and for an id outside the palette,
// and the glitter stored under a region's number.
TEST_F(SpaReceptionTest, TheMandalaCornerPaintsItsRegionsFromThePalette) {
  game::globals().session["choosen_mandala"] = 2;
  ASSERT_TRUE(game::utils::saveTable(
      Json::array({{{"colors", {5}}}, {{"colors", {1, 30, 99}}, {"glitter", {{"4", "glitter_purple"}}}}}), "spa_mandala_colors"));
  ASSERT_TRUE(enter());
  auto m = std::static_pointer_cast<game::lib_object::LibObject>(item("mandala"));
  auto fill = [&](int n) { return std::dynamic_pointer_cast<engine::display::Rect>(m->items.at("img_" + std::to_string(n)))->fill; };
  EXPECT_NEAR(fill(1).r, 32 / 255.0, 1e-6);
  EXPECT_NEAR(fill(1).g, 115 / 255.0, 1e-6);
  EXPECT_NEAR(fill(1).b, 0, 1e-6);
  for (int n : {2, 3, 4}) {
    EXPECT_NEAR(fill(n).r, 1, 1e-6) << n;
    EXPECT_NEAR(fill(n).g, 1, 1e-6) << n;
  }
  auto glitter = [&](int n) { return std::dynamic_pointer_cast<engine::display::Rect>(m->items.at("glitter_" + std::to_string(n))); };
  ASSERT_TRUE(glitter(4)->image_fill);
  EXPECT_NE(glitter(4)->image_fill->file.find("glitter_purple_pattern"), std::string::npos);
  EXPECT_TRUE(glitter(4)->image_fill->repeat);
  EXPECT_FALSE(glitter(3)->image_fill);
  EXPECT_EQ(glitter(3)->fill.a, 0);
}

TEST_F(SpaReceptionTest, PropsSwallowBusyTouchesAndSendTheirActions) {
  ASSERT_TRUE(enter());
  // The lights start lit: the first touch puts one out.
  auto light = std::dynamic_pointer_cast<game::spa::Light>(item("light_2"));
  began(light->items.at("lamp"));
  EXPECT_FALSE(light->is_on);
  EXPECT_FALSE(light->items.at("glow")->is_visible);
  EXPECT_EQ(count("turn_light_off"), 1);
  began(light->items.at("lamp"));
  EXPECT_EQ(count("turn_light_on"), 1);
  // The gong: busy for 500 ms, then it rings again.
  auto gong = item("gong");
  began(gong);
  began(gong);
  EXPECT_EQ(count("reception_gong"), 1);
  game_.harness->advance(520);
  began(gong);
  EXPECT_EQ(count("reception_gong"), 2);
  // The incense sends every time.
  auto sticks = std::dynamic_pointer_cast<game::lib_object::LibObject>(item("shelf"))->items.at("sticks");
  for (int i = 0; i < 3; ++i) began(sticks);
  EXPECT_EQ(count("reception_incense_sticks"), 3);
  // The tree: a tap while its fruits change is ignored; after n taps it carries kind n mod 3 + 1.
  auto tree = std::dynamic_pointer_cast<game::spa::Tree>(item("tree"));
  began(tree);
  began(tree);
  EXPECT_EQ(tree->fruit_id, 2);
  EXPECT_EQ(count("reception_fruit"), 1);
  for (int n = 2; n <= 3; ++n) {
    game_.harness->advance(1500);
    began(tree);
  }
  EXPECT_EQ(tree->fruit_id, 1);
  // The salt lamp: on, then off.
  auto desk = std::dynamic_pointer_cast<game::lib_object::LibObject>(item("front_desk"));
  auto lamp = std::dynamic_pointer_cast<game::lib_object::LibObject>(desk->items.at("salt_lamp"));
  const int on0 = count("turn_light_on");
  began(lamp->items.at("lamp"));
  EXPECT_EQ(count("turn_light_on"), on0 + 1);
  game_.harness->advance(500);
  began(lamp->items.at("lamp"));
  EXPECT_EQ(count("turn_light_off"), 2);
}

TEST_F(SpaReceptionTest, TheReceptionistLoopsOnItsOwnEndCallback) {
  ASSERT_TRUE(enter());
  const int before = count("receptionist", "nurse");
  EXPECT_GE(before, 1);
  for (auto it = actions.rbegin(); it != actions.rend(); ++it)
    if (it->value("action", "") == "receptionist") {
      ASSERT_TRUE(it->contains("anim_callback"));
      game::event_callbacks::call((*it)["anim_callback"]);
      break;
    }
  EXPECT_EQ(count("receptionist", "nurse"), before + 1);
}

TEST(SpaSmoothieFile, OnlyABareSmoothiePictureNameMayBeDeleted) {
  struct Case {
    const char* name;
    bool ok;
  };
  for (const Case& c : {Case{"spa_smoothie_123456.png", true}, Case{"spa_smoothie_1234.5.png", true},
                        Case{"spa_smoothie_1.2.3.png", false}, Case{"spa_smoothie_.png", false},
                        Case{"../spa_smoothie_1.png", false}, Case{"spa_smoothie_1.png/../../x", false},
                        Case{"/etc/spa_smoothie_1.png", false}, Case{"spa_smoothie_12a.png", false},
                        Case{"tolvy.db", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(game::spa::smoothie_file_name_ok(c.name), c.ok);
  }
}

TEST_F(SpaReceptionTest, DrinkingTheSmoothieDeletesOnlyItsOwnPicture) {
  auto& c = game_.app->composer();
  const auto docs = game::globals().documents_dir;
  for (const char* f : {"spa_smoothie_42.png", "keep.json"}) std::ofstream(docs / f) << "x";
  struct Case {
    Json session_value;
    bool deleted;
  };
  for (const Case& k : {Case{"keep.json", false}, Case{"spa_smoothie_42.png", true}}) {
    c.set_variable("spa_smoothie", "spa_smoothie_42.png");
    c.set_variable("spa_smoothie_width", 100);
    c.set_variable("spa_smoothie_height", 160);
    game::globals().session["last_smoothie_image"] = k.session_value;
    if (!std::filesystem::exists(docs / "spa_smoothie_42.png")) std::ofstream(docs / "spa_smoothie_42.png") << "x";
    ASSERT_TRUE(enter(c.current_name() == "spa_pool" ? "spa_pool" : "home_tolvyland"));
    auto desk = std::dynamic_pointer_cast<game::spa::SmoothieDesk>(item("smoothie_desk"));
    ASSERT_TRUE(desk->smoothie);
    auto p = r->pet();
    double mx = 0, my = 0;
    desk->smoothie->parent()->local_to_content(desk->smoothie->x, desk->smoothie->y, mx, my);
    TouchEvent e;
    e.phase = TouchPhase::began;
    e.x = mx;
    e.y = my;
    desk->smoothie_touch(e);
    p->mouth_point = std::make_pair(mx, my);  // let go at the mouth
    e.phase = TouchPhase::ended;
    desk->smoothie_touch(e);
    game_.harness->advance(700);
    EXPECT_FALSE(game::globals().session.contains("last_smoothie_image"));
    EXPECT_TRUE(std::filesystem::exists(docs / "keep.json"));
    EXPECT_EQ(std::filesystem::exists(docs / "spa_smoothie_42.png"), !k.deleted);
    EXPECT_EQ(c.get_variable("spa_smoothie"), false);
    EXPECT_GE(count("eat"), 1);
    ASSERT_TRUE(c.goto_scene("spa_pool"));
    game_.harness->advance(300);
  }
}

}  // namespace
