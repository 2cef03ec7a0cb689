// The land's buildings and the bee bush on the launched game: the house lights by night, the
// block building's windows, the disco's music and beat, the landline's bounce and the bees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_test_support.hpp"
#include "game/land/objects/bee_bush.hpp"
#include "game/land/objects/buildings.hpp"
#include "game/land/objects/pigeon.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/house_props.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;
namespace inv = game::home_lib_inventory;

class TownObjectsTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("townobjects");
    game_.harness->rt().bus().add("bird_animation_event", [this](Json& e) { bird_events.push_back(e.value("action", "")); });
    ASSERT_NO_FATAL_FAILURE(open_land());
  }
  void TearDown() override {
    for (auto& o : made)
      if (!o->destroyed()) o->destroy();
    made.clear();
    LandGameTest::TearDown();
  }
  // A map object of the template `id` (a bare one without a template) standing at the world
  // place of the map entry `at`, shown.
  MapObjectPtr place(const std::string& id, const std::string& name, const std::string& at, bool editable = false) {
    auto o = new_map_object(id, name, Json(), editable);
    o->idx = name;
    for (std::size_t i = 0; i < world->world_map.size(); ++i)
      if (world->world_map[i].name == at) o->map_index = int(i) + 1;
    world->layers["map_objects"]->insert(o);
    world->items[name] = o;
    made.push_back(o);
    return o;
  }
  double entry_x(const std::string& name) const { return entry(name) ? entry(name)->x : 0; }
  void at_distance(const std::string& entry, double d) { world->world_zero = world->world_size - (entry_x(entry) + d); }
  void night(MapObject& o, bool on, bool instant) {
    o.is_night = on;
    if (o.on_set_darkness) o.on_set_darkness(on, instant);
  }
  std::vector<MapObjectPtr> made;
  std::vector<std::string> bird_events;
};

TEST_F(TownObjectsTest, AHouseFlipsOneLightAtATimeByNightAndNoneByDayOrWhileEdited) {
  auto o = place("house", "house_test", "house_01", true);
  // Windows of the furniture library in place of the template's pictures.
  for (const char* name : {"window_l", "window_r"}) {
    o->destroy_item(name);
    auto w = inv::new_house_window(Json{{"id", 1}, {"def", "house_windows_left_def"}}, o.get());
    ASSERT_NE(w, nullptr);
    w->name = name;
    o->items[name] = w;
  }
  add_house_functions(*world, *o);
  auto b = std::dynamic_pointer_cast<Lights>(o->behaviour);
  ASSERT_NE(b, nullptr);
  // The shadow is a trapezoid, wider at its foot.
  EXPECT_DOUBLE_EQ(o->items["shadow"]->path.x2, -10);
  EXPECT_DOUBLE_EQ(o->items["shadow"]->path.x3, 10);
  auto lit = [&] {
    int n = 0;
    for (const auto& w : b->windows())
      if (auto p = std::dynamic_pointer_cast<inv::HousePart>(w); p && p->is_light_on) ++n;
    return n;
  };
  // An animated nightfall: nothing in the first two seconds, one light within four.
  night(*o, true, false);
  advance(1900);
  EXPECT_EQ(lit(), 0);
  advance(2200);
  EXPECT_EQ(lit(), 1);
  // Dawn: every window dark at once.
  night(*o, false, false);
  EXPECT_EQ(lit(), 0);
  // Shown again at night: one flip at once; the flips go on every 15 to 30 s.
  o->is_night = true;
  o->on_show();
  EXPECT_EQ(lit(), 1);
  bool flipped = false;
  for (int t = 0; t < 31 && !flipped; ++t) {
    advance(1000);
    flipped = lit() != 1;
  }
  EXPECT_TRUE(flipped);
  // Out of view the windows keep their state and stop flipping.
  o->on_hide();
  const int kept = lit();
  advance(40000);
  EXPECT_EQ(lit(), kept);
  // While the player edits the house every window is dark; leaving edit mode flips one at once.
  o->on_show();
  auto ed = std::dynamic_pointer_cast<EditableObject>(o);
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->on_edit);
  ed->on_edit(true);
  EXPECT_EQ(lit(), 0);
  advance(40000);
  EXPECT_EQ(lit(), 0);
  ed->on_edit(false);
  EXPECT_EQ(lit(), 1);
}

TEST_F(TownObjectsTest, ACubeHouseShowsItsTopWindowAndAFlatTopDropsIt) {
  // A preset house with a cube top storey and the second roof colour.
  auto o = new_map_object("house", "house_cube", Json{{"walls_top", 4}, {"roof", 2}});
  o->idx = "house_cube";
  world->layers["map_objects"]->insert(o);
  made.push_back(o);
  // Its windows, porch and top storey are the furniture library's.
  for (const char* name : {"window_l", "window_r", "window_rnd", "entrance", "walls_top"})
    EXPECT_NE(std::dynamic_pointer_cast<inv::HousePart>(o->items[name]), nullptr) << name;
  add_house_functions(*world, *o);
  add_darkness_functions(*o);
  o->fix_layout();
  auto cube = o->groups.at("cube");
  auto wr = std::dynamic_pointer_cast<inv::HousePart>(o->items.at("window_r"));
  ASSERT_TRUE(o->items.count("window_t"));
  auto wt = std::dynamic_pointer_cast<inv::HousePart>(o->items.at("window_t"));
  ASSERT_NE(wt, nullptr);
  EXPECT_EQ(wt->parent(), cube.get());
  EXPECT_EQ(wr->parent(), cube.get());
  EXPECT_EQ(o->items.at("walls_top")->parent(), cube.get());
  EXPECT_DOUBLE_EQ(wt->rotation, 2);
  EXPECT_EQ(wt->id, wr->id);
  EXPECT_EQ(wt->props.value("item_id", -1), 0);
  // Both top windows stand where the top storey's row puts them.
  const Json& row = inv::variant_row(inv::def_list("house_top_def"), 4);
  EXPECT_DOUBLE_EQ(wt->x, row["windows"]["window_t"]["x"].get<double>());
  EXPECT_DOUBLE_EQ(wr->y, row["windows"]["window_r"]["y"].get<double>());
  // No round window, right fence or its night look on a cube.
  EXPECT_FALSE(o->items.at("window_rnd")->is_visible);
  EXPECT_FALSE(o->groups.at("fence_r")->is_visible);
  EXPECT_FALSE(o->groups.at("night_1")->is_visible);
  // The porch roof takes the house roof's colour.
  auto entrance = std::dynamic_pointer_cast<inv::HousePart>(o->items.at("entrance"));
  const Json& tint = inv::variant_row(inv::def_list("house_colors_roof_def"), 2)["tint"];
  EXPECT_NEAR(entrance->items.at("roof")->tint.g, tint[1].get<double>() / 255, 1e-6);
  // Night reaches every window, the made one too: its night glass shows.
  o->set_darkness(true, true);
  EXPECT_TRUE(wt->is_night.value_or(false));
  EXPECT_DOUBLE_EQ(wt->layers.at("night")->alpha, 1);
  EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<inv::HousePart>(o->items.at("window_l"))->layers.at("night")->alpha, 1);
  // Back to a gabled top: the top window goes, the round window and the fence come back, and
  // the right window returns to the ground floor.
  auto top = std::dynamic_pointer_cast<inv::HousePart>(o->items.at("walls_top"));
  top->set(1);
  top->props["selected_id"] = 1;
  o->fix_layout();
  EXPECT_FALSE(o->items.count("window_t"));
  EXPECT_TRUE(o->items.at("window_rnd")->is_visible);
  EXPECT_TRUE(o->groups.at("fence_r")->is_visible);
  EXPECT_EQ(top->parent(), o->groups.at("day").get());
  EXPECT_DOUBLE_EQ(wr->y, -55);
}

TEST_F(TownObjectsTest, ABlockBuildingTogglesOneLitWindowAndDarkensByDay) {
  auto o = place("", "block_test", "city_01");
  std::vector<NodePtr> windows;
  for (int i = 1; i <= 3; ++i) {
    auto w = std::make_shared<engine::display::Group>();
    w->name = "window_night_" + std::to_string(i);
    w->is_visible = false;
    o->insert(w);
    o->items[w->name] = w;
    windows.push_back(w);
  }
  add_block_building_functions(*world, *o);
  auto shown = [&] { return int(std::count_if(windows.begin(), windows.end(), [](const NodePtr& w) { return w->is_visible; })); };
  night(*o, true, true);
  EXPECT_EQ(shown(), 1);
  o->on_hide();
  advance(40000);
  EXPECT_EQ(shown(), 1);
  o->on_show();
  EXPECT_NE(shown(), 1);
  night(*o, false, false);
  EXPECT_EQ(shown(), 0);
}

TEST_F(TownObjectsTest, TheDiscoIsSilentByDayAndBeatsToItsMusicAtNight) {
  auto o = place("", "disco_test", "house_05");
  auto main = o->add_layer("main");
  add_disco_functions(*world, *o);
  auto b = std::dynamic_pointer_cast<Disco>(o->behaviour);
  auto loop = b->loop.lock();
  ASSERT_NE(loop, nullptr);
  at_distance("house_05", 0);
  o->on_show();
  EXPECT_EQ(loop->channel("disco_ambient"), 0);
  EXPECT_FALSE(b->beating);
  night(*o, true, false);
  EXPECT_GT(loop->channel("disco_ambient"), 0);
  EXPECT_TRUE(b->beating);
  double lowest = 1;
  for (int i = 0; i < 10; ++i) {
    advance(20);
    lowest = std::min(lowest, main->y_scale);
  }
  EXPECT_NEAR(lowest, 0.995, 0.002);
  for (auto [d, level] : {std::pair{300.0, 0.5}, {600.0, 0.0}, {700.0, 0.0}}) {
    at_distance("house_05", d);
    loop->apply();
    EXPECT_DOUBLE_EQ(loop->level(), level) << d;
  }
  // The sound switch stops the music at once and brings it back.
  game::sounds::toggleSound(false);
  EXPECT_EQ(loop->channel("disco_ambient"), 0);
  game::sounds::toggleSound(true);
  EXPECT_GT(loop->channel("disco_ambient"), 0);
  // Daybreak: the music goes and the building is still.
  night(*o, false, false);
  advance(1100);
  EXPECT_EQ(loop->channel("disco_ambient"), 0);
  EXPECT_FALSE(b->beating);
  EXPECT_DOUBLE_EQ(main->y_scale, 1);
}

TEST_F(TownObjectsTest, TheLandlineBendsItsPolesAndGoesOnAfterTheSecond) {
  auto o = place("", "landline_test", "house_02");
  for (const char* pole : {"pole_1", "pole_2"}) o->add_layer(pole);
  for (const char* wire : {"wire_1", "wire_2", "wire_3"}) {
    auto w = std::make_shared<engine::display::Group>();
    w->name = wire;
    o->insert(w);
    o->items[wire] = w;
  }
  add_landline_functions(*world, *o);
  night(*o, true, true);
  EXPECT_EQ(bird_events.back(), "outside_sleep");
  bool done = false;
  o->touch_animate([&] { done = true; });
  EXPECT_EQ(bird_events.back(), "outside_touch");
  advance(100);
  EXPECT_NEAR(o->layers["pole_1"]->y_scale, 0.9, 1e-3);
  EXPECT_NEAR(o->items["wire_1"]->path.y3, 22, 1e-3);
  EXPECT_NEAR(o->items["wire_2"]->path.y1, 22, 1e-3);
  advance(1000);
  EXPECT_FALSE(done);
  advance(150);
  EXPECT_TRUE(done);
  EXPECT_NEAR(o->layers["pole_2"]->y_scale, 1, 1e-3);
  night(*o, false, true);
  EXPECT_EQ(bird_events.back(), "outside_wake_up");
}

TEST_F(TownObjectsTest, TheBeesGoHomeOneAfterTheOtherAtNightfallAndTheBuzzFades) {
  auto o = place("bee_bush", "bee_bush_test", "house_03");
  add_bee_bush_functions(*world, *o);
  auto b = std::dynamic_pointer_cast<BeeBush>(o->behaviour);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->bees.size(), 3u);
  at_distance("house_03", 0);
  o->on_show();
  auto loop = b->loop.lock();
  ASSERT_NE(loop, nullptr);
  EXPECT_GT(loop->channel("bees_loop"), 0);
  for (auto& bee : b->bees) EXPECT_TRUE(bee->is_visible) << bee->name;
  // 400 units away the buzz is silent.
  at_distance("house_03", 400);
  loop->apply();
  EXPECT_DOUBLE_EQ(loop->level(), 0);
  at_distance("house_03", 0);
  night(*o, true, false);
  // The bees set off 200, 400 and 600 ms after the change and end inside, hidden.
  advance(150);
  for (auto& bee : b->bees) EXPECT_TRUE(bee->is_visible);
  advance(5000);
  for (auto& bee : b->bees) EXPECT_FALSE(bee->is_visible) << bee->name;
  EXPECT_EQ(loop->channel("bees_loop"), 0);
  // A bush that comes into view at night shows no bees and no buzz.
  o->on_hide();
  o->on_show();
  for (auto& bee : b->bees) EXPECT_FALSE(bee->is_visible);
  EXPECT_EQ(loop->channel("bees_loop"), 0);
  // Daybreak: out they come and the buzz is back.
  night(*o, false, false);
  advance(2000);
  for (auto& bee : b->bees) EXPECT_TRUE(bee->is_visible);
  EXPECT_GT(loop->channel("bees_loop"), 0);
}

TEST_F(TownObjectsTest, ThePlayersHouseLightsItsWindowsAtNightAndKeepsThemDarkWhileEdited) {
  world->load_map(entry_x("tolvy_home"));
  advance(500);
  auto home = world->object("tolvy_home");
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(home->is_visible);
  auto lights = std::dynamic_pointer_cast<Lights>(home->behaviour);
  ASSERT_NE(lights, nullptr);
  // Its windows are the furniture library's, like the preset houses'.
  ASSERT_GE(lights->windows().size(), 3u);
  auto lit = [&] {
    int n = 0;
    for (const auto& w : lights->windows())
      if (auto p = std::dynamic_pointer_cast<inv::HousePart>(w); p && p->is_light_on) ++n;
    return n;
  };
  EXPECT_EQ(lit(), 0);
  ls::set_game_data("night", 1);
  land->set_darkness(true, false);
  advance(4500);
  EXPECT_EQ(lit(), 1);
  auto ed = std::dynamic_pointer_cast<EditableObject>(home);
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->on_edit);
  ed->on_edit(true);
  EXPECT_EQ(lit(), 0);
  ed->on_edit(false);
  EXPECT_EQ(lit(), 1);
  ls::set_game_data("night", 0);
  land->set_darkness(false, false);
  EXPECT_EQ(lit(), 0);
}

// Pictures of the town and the small things of the land at both screen shapes, for the eye:
// the city, the disco, a cube house, the player's house and the telephone line at night, the
// rest by day; seated and flying birds of each kind by day in the meadow, bats at night.
// One test a shape, so that neither runs for minutes.
class TownScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TownScreens, TheTownAtNightAndTheSmallThingsByDay) {
  const auto [w, h] = GetParam();
  land_testing::LandOnScreen s;
  ASSERT_NO_FATAL_FAILURE(s.open("town", w, h));
  auto* land = s.land;
  auto world = s.world;
  auto& harness = *s.game.harness;
  const auto shot = [&](const std::string& place, bool night) {
    ls::set_game_data("night", night ? 1 : 0);
    world->load_map(s.x_of(place));
    land->set_darkness(night, true);
    harness.advance(1500);
    EXPECT_TRUE(world->object(place) && world->object(place)->is_visible) << place;
    s.shot(place);
  };
  for (const char* place : {"city_20", "disco", "house_09", "landline", "tolvy_home"}) shot(place, true);
  for (const char* place : {"house_02", "bee_bush", "breaker_mountain", "anthill", "field", "river"}) shot(place, false);
  // Birds of their own (the pool holds two): seated on the grass and flying in the sky.
  std::vector<std::shared_ptr<Pigeon>> birds;
  const auto bird = [&](int id, double cx, double cy, bool flying) {
    auto layer = world->layers[flying ? "map_objects_top" : "map_objects"];
    double lx = 0, ly = 0;
    layer->content_to_local(cx, cy, lx, ly);
    auto b = new_pigeon(Json{{"bird_id", id}, {"x", lx}, {"y", ly}, {"shadow", !flying}});
    ASSERT_NE(b, nullptr);
    layer->insert(b);
    b->x_scale = cx < 240 ? 1 : -1;
    if (flying) b->fly(true);
    birds.push_back(b);
  };
  world->load_map(s.x_of("sheep_01") + 100);
  harness.advance(500);
  const double top = harness.rt().screen().screen_origin_y();
  bird(2, 150, 272, false);
  bird(3, 190, 276, false);
  bird(1, 330, 280, false);
  bird(1, 120, top + 70, true);
  bird(4, 380, top + 110, true);
  bird(5, 260, top + 50, true);
  harness.advance(700);
  for (const auto& b : birds) EXPECT_FALSE(b->spine->current_clip().empty()) << b->kind;
  s.shot("birds");
  for (const auto& b : birds) {
    b->start(false);
    b->remove_self();
  }
  birds.clear();
  // At night: bats, one flying and one on the ground.
  ls::set_game_data("night", 1);
  land->set_darkness(true, true);
  harness.advance(1000);
  bird(6, 200, top + 80, true);
  bird(6, 300, 276, false);
  harness.advance(600);
  s.shot("bats");
  for (const auto& b : birds) {
    b->start(false);
    b->remove_self();
  }
  birds.clear();
}

INSTANTIATE_TEST_SUITE_P(BothShapes, TownScreens, ::testing::Values(std::pair{1138, 640}, std::pair{960, 720}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

}  // namespace
