// The land's small touchable things on the launched game: the golf ball's putt and the
// balloon's flight, each put back when the game stays on the land after its map action; the
// birds, their kinds by habitat and time, their clips, their touches and the seats the
// placeholders give.
#include <gtest/gtest.h>

#include "game/app/app_test_support.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/objects/balloon.hpp"
#include "game/land/objects/golf_hole.hpp"
#include "game/land/objects/pigeon.hpp"
#include "game/land/objects/placeholders.hpp"
#include "game/land/objects/small_objects.hpp"
#include "game/land/land_test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using namespace game::land;
namespace ls = game::lib_stats;

class SmallObjectsTest : public land_testing::LandGameTest {
 protected:
  void SetUp() override {
    start("smallobjects", false);
    ASSERT_NO_FATAL_FAILURE(open_land());
  }
  void TearDown() override {
    made.clear();
    LandGameTest::TearDown();
  }
  MapObjectPtr make(const std::string& id, void (*mixin)(World&, MapObject&)) {
    auto o = new_map_object(id, id + "_test");
    world->layers["map_objects"]->insert(o);
    mixin(*world, *o);
    made.push_back(o);
    return o;
  }

  std::vector<MapObjectPtr> made;
};

engine::TouchEvent began() {
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::began;
  return e;
}

// A putt or a flight whose action kept the game on the land is undone by the next touch or
// by leaving the screen; a hide while the animation still runs leaves it to finish.
TEST_F(SmallObjectsTest, TheGolfBallComesBackWhenTheGameStaysOnTheLand) {
  for (bool by_touch : {false, true}) {
    SCOPED_TRACE(by_touch ? "touch" : "hide");
    auto o = make("golf_hole", add_golf_hole_functions);
    ASSERT_TRUE(o->layers.count("ball") && o->layers.count("hole") && o->items.count("ball_shadow"));
    auto ball = o->layers["ball"];
    const double home_x = ball->x, home_y = ball->y;
    const double hole_x = o->layers["hole"]->x;
    int done = 0;
    o->touch_animate([&] { ++done; });
    game_.harness->advance(800);
    o->on_hide();  // mid-animation: no reset, the continuation still comes
    game_.harness->advance(1000);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ball->is_visible);
    EXPECT_NEAR(ball->x, hole_x - 1.5, 0.01);
    if (by_touch) {
      o->on_touch(*o, began(), "flag");
    } else {
      o->on_hide();
    }
    EXPECT_TRUE(ball->is_visible);
    EXPECT_DOUBLE_EQ(ball->x, home_x);
    EXPECT_DOUBLE_EQ(ball->y, home_y);
    EXPECT_DOUBLE_EQ(ball->x_scale, 1);
    EXPECT_DOUBLE_EQ(o->items["ball_shadow"]->x, home_x);
  }
}

TEST_F(SmallObjectsTest, TheBalloonSwaysWhileShownAndFliesOffWhenTouched) {
  auto o = make("balloon", add_balloon_functions);
  auto day = o->items["balloon"];
  ASSERT_TRUE(day && o->items.count("balloon_night") && o->groups.count("fire"));
  // At rest it leans left first, by 4 to 8, with the fire and the shadow a part of the way.
  o->on_show();
  game_.harness->advance(3000);
  EXPECT_LE(day->path.x1, -3.9);
  EXPECT_GE(day->path.x1, -8.1);
  EXPECT_DOUBLE_EQ(day->path.x4, day->path.x1);
  EXPECT_DOUBLE_EQ(day->path.x2, 0);
  EXPECT_NEAR(o->groups["fire"]->x, 0.2 * day->path.x1, 0.01);
  EXPECT_NEAR(o->items["shadow"]->x, 0.5 * day->path.x1, 0.01);
  // Then the other way.
  game_.harness->advance(3000);
  EXPECT_GE(day->path.x1, 3.9);

  auto body = o->layers["balloon"];
  auto bag_l = o->items["weight_l"], bag_r = o->items["weight_r"];
  auto bag_home = bag_l->parent();
  const double body_y = body->y;
  int done = 0;
  o->touch_animate([&] { ++done; });
  game_.harness->advance(1500);
  EXPECT_EQ(done, 0);
  game_.harness->advance(200);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(body->y, body_y - 400, 0.01);
  EXPECT_DOUBLE_EQ(day->path.x1, 0);
  // The sandbags dropped to the ground of the object itself.
  EXPECT_EQ(bag_l->parent(), o.get());
  EXPECT_NEAR(bag_l->y, 0, 0.01);
  EXPECT_NEAR(bag_r->y, 2, 0.01);
  EXPECT_NEAR(o->layers["rope_3"]->rotation, -50, 0.01);
  // The game stayed on the land: the next touch brings it all back, swaying again.
  o->on_touch(*o, began(), "balloon");
  EXPECT_DOUBLE_EQ(body->y, body_y);
  EXPECT_EQ(bag_l->parent(), bag_home);
  EXPECT_DOUBLE_EQ(o->layers["rope_3"]->rotation, 0);
  EXPECT_DOUBLE_EQ(o->items["shadow"]->x_scale, 1);
  game_.harness->advance(1000);
  EXPECT_NE(day->path.x1, 0);
  // Off screen the sway stops where it stands.
  o->on_hide();
  const double stood = day->path.x1;
  game_.harness->advance(1000);
  EXPECT_DOUBLE_EQ(day->path.x1, stood);
}

TEST_F(SmallObjectsTest, ABirdsKindFollowsItsHabitatAndTheTimeOfDay) {
  struct Case {
    const char* habitat;
    bool night;
    std::vector<std::string> kinds;  // empty: no bird
  };
  const Case cases[] = {
      {"desert", false, {}},       {"desert", true, {"bat"}}, {"sea", true, {}},           {"field", true, {}},
      {"field", false, {"crow"}},  {"sea", false, {"seagull"}}, {"city", false, {"pigeon", "sparrow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.habitat) + (c.night ? " night" : " day"));
    ls::set_game_data("night", c.night ? 1 : 0);
    for (int i = 0; i < 6; ++i) {
      auto b = new_pigeon(Json{{"habitat", c.habitat}});
      if (c.kinds.empty()) {
        EXPECT_EQ(b, nullptr);
      } else {
        ASSERT_NE(b, nullptr);
        EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), b->kind), c.kinds.end()) << b->kind;
      }
    }
  }
  // A fixed kind wins over habitat and time; `set` on a pooled bird says no when nothing fits.
  ls::set_game_data("night", 1);
  auto gull = new_pigeon(Json{{"bird_id", 4}, {"habitat", "desert"}});
  ASSERT_NE(gull, nullptr);
  EXPECT_EQ(gull->kind, "seagull");
  EXPECT_DOUBLE_EQ(gull->drawing->x_scale, -1);
  EXPECT_FALSE(gull->setup(Json{{"habitat", "sea"}}));
}

TEST_F(SmallObjectsTest, ABirdTurnsBackThreeTimesAndLeavesAtDayOrNight) {
  ls::set_game_data("night", 0);
  auto b = new_pigeon(Json{{"bird_id", 2}});
  ASSERT_NE(b, nullptr);
  world->layers["birds"]->insert(b);
  b->start(true);
  // Seated and facing left: a touch sends it off to the left, up to 100..150 under the top.
  b->current_state = "idle";
  b->x_scale = -1;
  b->y = 250;
  EXPECT_TRUE(b->touch(began()));
  EXPECT_LT(b->speed, 0);
  EXPECT_EQ(b->current_state, "fly");
  for (int i = 0; i < 400 && b->speed_callback; ++i) b->speed_callback();
  const double top = game_.harness->rt().screen().screen_origin_y();
  EXPECT_GE(b->y, top + 100 - 0.01);
  EXPECT_LE(b->y, top + 150 + 0.01);
  // In flight: three turns at 1.25 times the speed, then touches are not heard.
  const double s = b->speed;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(b->touch(began()));
  EXPECT_NEAR(b->speed, -s * 1.25 * 1.25 * 1.25, 1e-9);
  EXPECT_TRUE(b->touch(began()));  // the fourth: only its call
  EXPECT_NEAR(b->speed, -s * 1.25 * 1.25 * 1.25, 1e-9);
  EXPECT_FALSE(b->touch(began()));
  EXPECT_EQ(b->touch_cnt, 4);
  // The change of day and night: a bird of the day flies off to the nearer side and stops
  // answering; a pooled one stays.
  auto seated = new_pigeon(Json{{"bird_id", 1}});
  world->layers["birds"]->insert(seated);
  seated->current_state = "idle";
  double lx = 0, ly = 0;
  world->layers["birds"]->content_to_local(400, 200, lx, ly);
  seated->x = lx;
  seated->y = ly;
  seated->set_darkness(true, false);
  EXPECT_TRUE(seated->disabled);
  EXPECT_GT(seated->speed, 0);
  auto pooled = new_pigeon(Json{{"bird_id", 1}});
  pooled->current_state = "preload";
  pooled->set_darkness(true, false);
  EXPECT_FALSE(pooled->disabled);
  EXPECT_EQ(pooled->current_state, "preload");
}

bool listed(const std::vector<std::string>& list, const std::string& s) { return std::find(list.begin(), list.end(), s) != list.end(); }

TEST_F(SmallObjectsTest, EachKindIdlesThroughItsClipsAndFliesWithItsOwnAfterATouch) {
  struct Case {
    int id;
    const char* kind;
  };
  // Each kind dresses its own skin, mirrored by its scale, and plays only its own clips.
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
    for (const auto& s : starts) EXPECT_TRUE(listed(bird_clips(c.kind, false), s)) << s;
    // A touch sends it up: from then on only the kind's flying clips.
    starts.clear();
    EXPECT_TRUE(b->touch(began()));
    EXPECT_EQ(b->current_state, "fly");
    game_.harness->advance(3000);
    EXPECT_GE(starts.size(), 2u);
    for (const auto& s : starts) EXPECT_TRUE(listed(bird_clips(c.kind, true), s)) << s;
    // Stopped (back in the pool), it plays nothing more.
    b->start(false);
    starts.clear();
    game_.harness->advance(3000);
    EXPECT_TRUE(starts.empty());
    b->remove_self();
  }
}

TEST_F(SmallObjectsTest, ABirdPlaceholderSeatsABirdOnlyAtItsTimeOfDay) {
  ASSERT_FALSE(world->birds().empty());
  struct Case {
    bool night_bird, night;
    bool seats;
  };
  for (Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
    SCOPED_TRACE(std::string(c.night_bird ? "night bird" : "day bird") + (c.night ? " at night" : " by day"));
    ls::set_game_data("night", c.night ? 1 : 0);
    auto o = new_map_object("bird_placeholder", "spot_test");
    world->layers["map_objects"]->insert(o);
    o->idx = "spot_test";
    world->layers["map_objects"]->content_to_local(240, 250, o->x, o->y);
    o->props = Json{{"bird_night", c.night_bird}, {"bird_id", 5}, {"linked_object_id", "bench_01"}};
    add_bird_placeholder_functions(*world, *o);
    made.push_back(o);
    // The chance is one in two: a few showings seat one when it may.
    bool seated = false;
    for (int i = 0; i < 12 && !seated; ++i) {
      o->on_show();
      game_.harness->advance(20);
      for (auto& b : world->birds_out())
        if (b->linked_object_id == "bench_01") seated = true;
    }
    EXPECT_EQ(seated, c.seats);
  }
  // With as many birds out as the pool holds, none more.
  const auto out = world->out_birds.size();
  ASSERT_GE(out, 1u);
  auto o = made.back();
  std::vector<std::string> keep = world->out_birds;
  for (auto& b : world->birds())
    if (std::find(keep.begin(), keep.end(), b->idx) == keep.end()) world->out_birds.push_back(b->idx);
  for (int i = 0; i < 12; ++i) o->on_show();
  EXPECT_EQ(o->timers.get("spawn_bird_spot_test"), 0u);
}

TEST_F(SmallObjectsTest, TheMountainSendsTheBirdsOffOnlyByNightAndTheFieldAlways) {
  struct Case {
    void (*mixin)(World&, MapObject&);
    bool night;
    bool flies;
  };
  const Case cases[] = {{add_breaker_mountain_functions, false, false},
                        {add_breaker_mountain_functions, true, true},
                        {add_field_functions, false, true}};
  for (const Case& c : cases) {
    ls::set_game_data("night", c.night ? 1 : 0);
    double x = 0, y = 0;
    world->layers["map_objects"]->content_to_local(240, 250, x, y);
    auto bird = world->spawn_bird(false, Json{{"force_spawn", true}, {"start_state", "ground"}, {"x", x}, {"y", y}, {"bird_id", 1},
                                              {"group", "map_objects"}});
    ASSERT_NE(bird, nullptr);
    ASSERT_EQ(bird->current_state, "idle");
    auto o = make("cactus", c.mixin);
    ASSERT_TRUE(o->on_touch_animate);
    o->on_touch_animate(began());
    EXPECT_EQ(bird->current_state == "fly", c.flies) << (c.night ? "night" : "day");
    bird->killed = true;  // back to the pool at the next frame
    game_.harness->advance(50);
  }
}

// A part naming another template is that template's object; one naming a maker is the maker's.
TEST_F(SmallObjectsTest, APartCanBeANestedObjectOrAMadeOne) {
  auto o = make("balloon", [](World&, MapObject&) {});
  auto nested = build_part(*o, Json{{"name", "hole_copy"}, {"object_id", "golf_hole"}, {"x", 5}, {"scale", 0.5}, {"alpha", 0.5}}, 20, "hole_copy");
  auto copy = std::dynamic_pointer_cast<MapObject>(nested);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->layers.count("ball") && copy->layers.count("hole"));
  EXPECT_FALSE(copy->action.is_object());
  EXPECT_DOUBLE_EQ(copy->x, 5);
  EXPECT_DOUBLE_EQ(copy->x_scale, 0.5);
  EXPECT_DOUBLE_EQ(copy->alpha, 0.5);
  EXPECT_EQ(o->items["hole_copy"], nested);
  Json seen;
  creature_factories()["new_test_thing"] = [&seen](const Json& params, engine::display::Group&) -> NodePtr {
    seen = params;
    return std::make_shared<engine::display::Group>();
  };
  auto made_one = build_part(*o, Json{{"name", "thing"}, {"object_id", "new_test_thing"}, {"lib", "constructors"}, {"x", 3}, {"y", -4}, {"rotation", 10}},
                             21, "thing");
  creature_factories().erase("new_test_thing");
  ASSERT_NE(made_one, nullptr);
  EXPECT_EQ(seen, (Json{{"id", "new_test_thing"}, {"name", "thing"}, {"x", 3}, {"y", -4}}));
  EXPECT_DOUBLE_EQ(made_one->rotation, 10);
  EXPECT_NE(made_one->parent(), nullptr);
  // A maker nobody registered makes no part.
  EXPECT_EQ(build_part(*o, Json{{"name", "ghost"}, {"object_id", "new_nobody"}, {"lib", "inventory"}}, 22, "ghost"), nullptr);
  EXPECT_FALSE(o->items.count("ghost"));
}

}  // namespace
