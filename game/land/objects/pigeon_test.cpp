// The land's wild birds on their skeleton: each kind dresses its own skin and plays its own
// clips, one after another, idle on the ground and flying after a touch; and the player's own
// house, whose library windows light up at night and stay dark while the player edits it.
// Pictures of both at both screen shapes, for the eye.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/app_test_support.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_objects.hpp"
#include "game/land/objects/buildings.hpp"
#include "game/land/objects/pigeon.hpp"
#include "game/rooms/house_props.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;
namespace inv = game::home_lib_inventory;

class BirdClipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("birdclips-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    game_.past_first_run();
    ASSERT_TRUE(game_.app->composer().goto_scene("home_tolvyland"));
    game_.harness->advance(600);
    land = dynamic_cast<HomeTolvyland*>(game_.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    world = land->world();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override {
    world.reset();
    game_.stop();
  }

  game::testing::LaunchedGame game_;
  HomeTolvyland* land = nullptr;
  WorldPtr world;
};

engine::TouchEvent began() {
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::began;
  return e;
}

bool in(const std::vector<std::string>& list, const std::string& s) { return std::find(list.begin(), list.end(), s) != list.end(); }

TEST_F(BirdClipsTest, EachKindIdlesThroughItsClipsAndFliesWithItsOwnAfterATouch) {
  struct Case {
    int id;
    const char* kind;
  };
  for (Case c : {Case{1, "pigeon"}, Case{4, "seagull"}, Case{5, "crow"}, Case{6, "bat"}}) {
    SCOPED_TRACE(c.kind);
    auto b = new_pigeon(Json{{"bird_id", c.id}, {"no_autostart", true}});
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->spine, nullptr);
    ASSERT_NE(b->spine->state, nullptr) << "the skeleton did not load";
    EXPECT_EQ(b->spine->skin_name, b->data->skin);
    EXPECT_DOUBLE_EQ(b->spine->x_scale, -b->data->scale);
    world->layers["birds"]->insert(b);
    world->layers["birds"]->content_to_local(240, 200, b->x, b->y);
    // Every clip the skeleton starts on its first track, in order.
    std::vector<std::string> starts;
    auto* spine = b->spine.get();
    auto own = spine->on_spine_event;
    spine->on_spine_event = [&starts, spine, own](const game::lib_object_spine::SpineEvent& e) {
      if (e.phase == "onStart" && e.trackIndex == 0) starts.push_back(spine->current_clip());
      if (own) own(e);
    };
    // Seated: one idle clip after another, each drawn from the kind's idle list.
    b->current_state = "idle";
    b->start(true);
    game_.harness->advance(9000);
    EXPECT_GE(starts.size(), 3u);
    for (const auto& s : starts) EXPECT_TRUE(in(bird_clips(c.kind, false), s)) << s;
    // A touch sends it up: from then on only the kind's flying clips.
    starts.clear();
    EXPECT_TRUE(b->touch(began()));
    EXPECT_EQ(b->current_state, "fly");
    game_.harness->advance(3000);
    EXPECT_GE(starts.size(), 2u);
    for (const auto& s : starts) EXPECT_TRUE(in(bird_clips(c.kind, true), s)) << s;
    // Stopped (back in the pool), it plays nothing more.
    b->start(false);
    starts.clear();
    game_.harness->advance(3000);
    EXPECT_TRUE(starts.empty());
    b->remove_self();
  }
}

TEST_F(BirdClipsTest, ThePlayersHouseLightsItsWindowsAtNightAndKeepsThemDarkWhileEdited) {
  for (const auto& e : world->world_map)
    if (e.name == "tolvy_home") world->load_map(e.x);
  game_.harness->advance(500);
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
  game_.harness->advance(4500);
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

// Seated and flying birds in the meadow by day, a bat at night, the player's house lit at
// night; every bird shows its skeleton's pictures (no placeholder boxes).
TEST(BirdScreens, BirdsByDayABatAtNightAndThePlayersHouseLitAtBothShapes) {
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}}) {
    const std::string shape = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(shape);
    engine::testing::HarnessOptions ho;
    ho.window = true;
    ho.window_width = w;
    ho.window_height = h;
    game::testing::LaunchedGame g;
    g.start("birdscreens", false, "", Json::object(), ho);
    g.past_first_run();
    ASSERT_TRUE(g.app->composer().goto_scene("home_tolvyland"));
    g.harness->advance(2500);
    g.harness->tap("daily_reward_dialog");
    g.harness->advance(5500);
    auto* land = dynamic_cast<HomeTolvyland*>(g.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    auto world = land->world();
    const auto x_of = [&](const std::string& name) {
      for (const auto& e : world->world_map)
        if (e.name == name) return e.x;
      return 0.0;
    };
    const auto shot = [&](const std::string& what) {
      EXPECT_TRUE(g.app->screenshot((std::filesystem::temp_directory_path() / ("tolvy-birds-" + what + "-" + shape + ".png")).string()));
    };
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
    world->load_map(x_of("sheep_01") + 100);
    g.harness->advance(500);
    const double top = g.harness->rt().screen().screen_origin_y();
    bird(2, 150, 272, false);
    bird(3, 190, 276, false);
    bird(1, 330, 280, false);
    bird(1, 120, top + 70, true);
    bird(4, 380, top + 110, true);
    bird(5, 260, top + 50, true);
    g.harness->advance(700);
    for (const auto& b : birds) EXPECT_FALSE(b->spine->current_clip().empty()) << b->kind;
    shot("day");
    for (const auto& b : birds) b->remove_self();
    birds.clear();
    // At night: bats, one flying and one on the ground.
    ls::set_game_data("night", 1);
    land->set_darkness(true, true);
    g.harness->advance(1000);
    bird(6, 200, top + 80, true);
    bird(6, 300, 276, false);
    g.harness->advance(600);
    shot("night");
    for (const auto& b : birds) b->remove_self();
    birds.clear();
    // The player's house at night with a window lit.
    world->load_map(x_of("tolvy_home"));
    land->set_darkness(true, true);
    g.harness->advance(1500);
    shot("home-night");
    g.stop();
  }
}

}  // namespace
