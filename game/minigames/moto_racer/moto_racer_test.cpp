// Moto racer: the shipped tables and their faults, the road's plan over many seeded hills, the
// motor and fuel by pedal and ground, flips, crashes, falls, the continue, the low-fuel warning,
// the pause, and the scrolling of road and background; and the pet thrown off in a crash, which
// falls about the view's middle also when the window takes another shape on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/core/random.hpp"
#include "engine/display/text.hpp"
#include "engine/physics/physics.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/minigames/moto_racer/moto_racer.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"

namespace game::minigame_moto_racer {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace ph = engine::physics;

Json shipped(const std::string& file) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/" + file);
  return Json::parse(f, nullptr, false);
}
Tables shipped_tables() { return read_tables(shipped("minigame_moto_racer.json"), shipped("minigame_moto_racer_road.json")); }

TEST(MotoRacerTables, TheShippedTablesAndTheirFaults) {
  const Tables t = shipped_tables();
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_EQ(t.tiers.size(), 5u);
  EXPECT_EQ(tier_for(t, 19).from, 1);
  EXPECT_EQ(tier_for(t, 80).rock1_poss, 0);
  EXPECT_EQ(tier_for(t, 500).gass_delay, 8);
  EXPECT_EQ(tier_for(t, 60).rock2_poss, 7);
  EXPECT_EQ(t.flat_stretches.size(), 16u);
  EXPECT_EQ(t.rack_roof.size(), 14u) << "the roof is the hull of seven points";
  EXPECT_EQ(t.obstacles[1].polygon[7], 5.5);
  EXPECT_EQ(t.lands[2].trees.size(), 8u);
  EXPECT_EQ(t.mushrooms.images.size(), 12u);
  EXPECT_NEAR(t.ground_top[1], 239 / 255.0, 1e-9);
  EXPECT_EQ(t.k("top_motor_speed"), 3000);

  const Json ride = shipped("minigame_moto_racer.json"), road = shipped("minigame_moto_racer_road.json");
  struct Bad {
    bool in_ride;
    const char* pointer;
    Json value;
  };
  for (const Bad& b : {Bad{true, "/constants/top_motor_speed", "x"}, Bad{true, "/car/chassis/polygon", Json::array({1, 2})},
                       Bad{true, "/pedal_ui/parts/9/from", "nothing"}, Bad{true, "/clips/idle/count", 0},
                       Bad{false, "/hill_tiers/1/from", 1}, Bad{false, "/flat_hill_stretches/3", -1},
                       Bad{false, "/ground_colours/top/0", 300}, Bad{false, "/scenery_def/trees", Json::array()},
                       Bad{false, "/geometry/angle_step", 30}}) {
    SCOPED_TRACE(b.pointer);
    Json a = ride, c = road;
    (b.in_ride ? a : c)[Json::json_pointer(b.pointer)] = b.value;
    const Tables bad = read_tables(a, c);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error.find(b.in_ride ? "minigame_moto_racer.json" : "minigame_moto_racer_road.json"), std::string::npos) << bad.error;
  }
  EXPECT_FALSE(read_tables(Json(), Json()).ok());
}

TEST(MotoRacerRoad, ManySeededRoadsKeepTheKindRules) {
  const Tables t = shipped_tables();
  int roads_with_jumps = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    engine::Random random(seed);
    const Draw draw = [&](long long a, long long b) { return random(a, b); };
    Road road;
    int since_special = 100, since_bridge = 100, since_jump = 100, first_gas = 0;
    bool saw_bridge = false, saw_jump = false;
    for (int i = 1; i <= 200; ++i) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " hill " + std::to_string(i));
      const HillPlan p = plan_hill(t, i, road, draw);
      if (i < 20) { EXPECT_EQ(p.kind, "normal"); }
      if (i < 40) { EXPECT_NE(p.kind, "jump"); }
      if (i <= 3) { EXPECT_EQ(p.star_count, 0); }
      if (p.gas_step) {
        EXPECT_EQ(p.kind, "normal");
        EXPECT_EQ(p.star_count, 0);
        EXPECT_GE(p.gas_step, 3);
        EXPECT_LE(p.gas_step, 17);
        if (!first_gas) first_gas = i;
      }
      if (p.kind == "normal" && !p.gas_step && i > 3) {
        EXPECT_GE(p.star_count, 3);
        EXPECT_LE(p.star_count, 8);
      }
      if (p.kind == "special") { EXPECT_GT(since_special, 4); }
      if (p.kind == "bridge") { EXPECT_GT(since_bridge, 4); }
      if (p.kind == "jump") {
        EXPECT_GT(since_jump, 4);
        EXPECT_GT(since_bridge, 1);
        EXPECT_GT(since_special, 1);
      }
      saw_bridge = saw_bridge || p.kind == "bridge";
      saw_jump = saw_jump || p.kind == "jump";
      // Only normal hills count between the special ones.
      if (p.kind == "normal") ++since_special, ++since_bridge, ++since_jump;
      if (p.kind == "special") since_special = 0;
      if (p.kind == "bridge") since_bridge = 0;
      if (p.kind == "jump") since_jump = 0;
    }
    EXPECT_EQ(first_gas, 5) << "hills 1 to 4 have no gas can";
    EXPECT_TRUE(saw_bridge) << seed;
    roads_with_jumps += saw_jump;
  }
  // A jump wants the draw that a special or a bridge takes first when they are due: it is rare.
  EXPECT_GT(roads_with_jumps, 0);
}

TEST(MotoRacerRoad, BridgeBoardsAndTheHillCurve) {
  EXPECT_EQ(bridge_boards(1.92), 6);
  EXPECT_EQ(bridge_boards(0.6), 21);
  const Point top = surface(100, 240, 30, 0.5, 180), end = surface(100, 240, 30, 0.5, 360);
  EXPECT_DOUBLE_EQ(top.x, 460);
  EXPECT_DOUBLE_EQ(top.y, 180);
  EXPECT_NEAR(end.y, 240, 1e-9);
  for (int step : {5, 13}) EXPECT_FALSE(keeps_segment("bridge", step));
  for (int step : {4, 14, 1, 18}) EXPECT_TRUE(keeps_segment("bridge", step));
  for (int step : {8, 15}) EXPECT_FALSE(keeps_segment("jump", step));
  for (int step : {7, 16}) EXPECT_TRUE(keeps_segment("jump", step));
}

class MotoRacer : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    ui = enter("minigame_moto_racer");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameMotoRacer>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(300);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_moto_racer") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // One frame step of the ride alone: no physics step between, so the test sets the state.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) game->frame(engine::FrameInfo{clock_ms += 16.67, 16.67, 0});
  }
  void contact(int fixture, const std::string& type) {
    auto piece = std::make_shared<engine::display::Rect>(1, 1);
    piece->props["type"] = type;
    piece->y = game->car->body_group->y;
    ph::CollisionEvent e;
    e.phase = ph::Phase::began;
    e.self = game->car->chassis;
    e.self_node = game->car->body_group;
    e.other_node = piece;
    e.self_fixture = fixture;
    game->on_chassis_contact(e);
  }
  void press(int id, bool gas, engine::TouchPhase phase) {
    const auto b = minigame_scene::view_bounds(false);
    h->touch(id, phase, gas ? b.right - 20 : b.left + 20, b.cy - 40);
    h->frame();
  }
  int count(const std::string& sound) const {
    int n = 0;
    for (const auto& s : game->sounds_played) n += s == sound;
    return n;
  }
  double screen_y() const {
    double x = 0, y = 0;
    game->chassis_screen(x, y);
    return y;
  }
  std::shared_ptr<MinigameMotoRacer> game;
  double clock_ms = 100000;
};

TEST_F(MotoRacer, TheBuiltRideNamesItsPartsAndLaysTheFirstHills) {
  for (const char* n : {"car", "body_group", "body", "body_front", "shock_base_1", "shock_base_2", "wheel_1", "wheel_2",
                        "direction_light", "back_light", "front_light", "tolvy", "pedals_ui", "lever_left", "lever_right",
                        "speed_indicator", "jump_front", "gas_pedal_touch", "break_pedal_touch", "hill_1", "rect_20", "poly_20",
                        "top_360", "bg_land_1", "bg_hill_1", "bg_mountains_1", "sky_bg", "sun"})
    EXPECT_TRUE(game->find(n)) << n;
  // The first hills rise by one unit each, so the ride starts on nearly flat road.
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(game->hill_list.count(i)) << i;
    EXPECT_EQ(game->hill_list[i]->amplitude, i - 1);
    EXPECT_EQ(game->hill_list[i]->stars_placed, 0);
  }
  EXPECT_EQ(game->car->body_group->x_scale, 0.4);
  EXPECT_TRUE(game->car->pistons[0] && game->car->pivots[1]);
  EXPECT_EQ(h->rt().single<ph::World>().gravity().y, 9.8);
  ASSERT_TRUE(ui && ui->bar_fill);
  EXPECT_EQ(ui->bar_fill->x_scale, game->fuel_level()) << "the gauge is the fuel";
  EXPECT_GT(game->fuel_level(), 0.98);
  // The zones leave 130 units between them that belong to no pedal.
  const auto gas = game->find("gas_pedal_touch")->content_bounds(), brake = game->find("break_pedal_touch")->content_bounds();
  EXPECT_NEAR(gas.x_min - brake.x_max, 130, 1e-6);
  EXPECT_EQ(count("moto_idle"), 1);
}

TEST_F(MotoRacer, TheMotorByPedalAndGround) {
  const double F = game->frame_factor();
  struct Case {
    std::string pedal;
    bool ground;
    double from, expected;
  };
  for (const Case& c : {Case{"forward", true, 0, 30 * F}, Case{"forward", true, 3000, 3000}, Case{"forward", false, 400, 400 + 15 * F},
                        Case{"forward", false, 600, 600 - 15 * F}, Case{"backward", true, 1000, 1000 - 65 * F},
                        Case{"backward", false, 1000, 1000 - 15 * F}, Case{"backward", true, 0, 0}, Case{"backward", false, 0, 0},
                        Case{"non", true, 10 * F, 0}, Case{"non", false, 100, 100 - 15 * F}}) {
    SCOPED_TRACE(c.pedal + (c.ground ? " on the ground from " : " in the air from ") + std::to_string(c.from));
    game->pedal = c.pedal;
    game->on_ground = c.ground;
    game->set_motor_speed(c.from);
    game->car->chassis->set_angular_velocity(0);
    step();
    // The physics engine keeps the motor speed in single precision.
    EXPECT_NEAR(game->motor_speed(), c.expected, 0.05);
    EXPECT_NEAR(game->car->pivots[1]->motor_speed(), 0.9 * c.expected, 0.05);
    // Only a moving motor turns the scooter in the air: nose up with the gas, down with the brake.
    const double spin = game->car->chassis->angular_velocity();
    if (c.ground || (c.pedal == "backward" && c.from == 0) || c.pedal == "non") { EXPECT_NEAR(spin, 0, 1e-9); }
    else if (c.pedal == "forward") EXPECT_LT(spin, 0);
    else EXPECT_GT(spin, 0);
  }
}

TEST_F(MotoRacer, BothPedalsHeldTheLastRulesAndGasWinsOnRelease) {
  press(1, true, engine::TouchPhase::began);
  EXPECT_EQ(game->pedal, "forward");
  press(2, false, engine::TouchPhase::began);
  EXPECT_EQ(game->pedal, "backward");
  EXPECT_TRUE(game->find("back_light")->is_visible);
  press(2, false, engine::TouchPhase::ended);
  EXPECT_EQ(game->pedal, "forward") << "the gas zone still holds a finger";
  EXPECT_FALSE(game->find("back_light")->is_visible);
  press(2, false, engine::TouchPhase::began);
  press(1, true, engine::TouchPhase::ended);
  EXPECT_EQ(game->pedal, "backward");
  EXPECT_TRUE(game->find("back_light")->is_visible);
  press(2, false, engine::TouchPhase::ended);
  EXPECT_EQ(game->pedal, "non");
  EXPECT_EQ(game->find("lever_left")->rotation, -13);
  EXPECT_EQ(game->find("lever_right")->rotation, 13);
  // Gas held past 2791 ms starts the loop; letting go stops it with "hill_off".
  press(1, true, engine::TouchPhase::began);
  h->advance(2900);
  EXPECT_GT(count("moto_acc_2"), 0);
  press(1, true, engine::TouchPhase::ended);
  EXPECT_EQ(count("hill_off"), 1);
}

// The idling and the held gas play on without end, so their files are made as loops: a loop's
// recipe joins its end to its start (the sound toolkit's check hears the seam), where a sound
// made to be heard once fades in and out, a drop in the engine's level at every repeat.
TEST_F(MotoRacer, TheEngineSoundsThatPlayOnAreMadeAsLoops) {
  press(1, true, engine::TouchPhase::began);
  h->advance(2900);
  const auto read = [](const char* file) {
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/" + file);
    return Json::parse(f, nullptr, false);
  };
  const Json names = read("sounds_def.json").value("sounds", Json::object());
  const Json table = read("sound_recipes.json").value("recipes", Json::object());
  for (const char* name : {"moto_idle", "moto_acc_2"}) {
    ASSERT_GT(count(name), 0) << name;
    ASSERT_TRUE(names.contains(name)) << name;
    // The name's file, <folder><stem>, is made by the recipe of that key.
    const std::string key = names[name].value("folder", std::string()) + names[name].value("stem", std::string(name));
    ASSERT_TRUE(table.contains(key)) << key;
    EXPECT_TRUE(table[key].value("loop", false)) << name << " plays on and on but is made to be heard once";
  }
}

TEST_F(MotoRacer, ContinuousGasEmptiesTheGaugeAndCallsTheFrameOnce) {
  game->set_fuel(1);
  game->pedal = "forward";
  game->on_ground = true;
  const double per_frame = 2 * 0.001 * 30 / h->rt().fps();
  const int frames = int(std::ceil(1 / per_frame - 1e-9));
  for (int i = 0; i < frames - 2; ++i) {
    game->set_motor_speed(0);  // below top speed, so every frame doubles the use
    step();
  }
  EXPECT_FALSE(game->dead);
  step(3);
  EXPECT_TRUE(game->dead);
  EXPECT_EQ(game->fuel_level(), 0.0001);
  EXPECT_EQ(ui->bar_fill->x_scale, 0.0001);
  EXPECT_EQ(game->deaths_reported, 0);
  h->advance(300);
  EXPECT_EQ(game->deaths_reported, 1);
}

TEST_F(MotoRacer, AFallAndAnEmptyGaugeInOneFrameCallTheFrameOnce) {
  game->set_fuel(0.0001);
  auto p = game->car->chassis->position();
  game->car->chassis->set_position(p.x, 2000);
  step();
  EXPECT_TRUE(game->dead);
  EXPECT_EQ(count("hill_fall"), 1);
  h->advance(300);
  EXPECT_EQ(game->deaths_reported, 1);
  h->advance(1000);
  EXPECT_EQ(game->deaths_reported, 1);
}

TEST_F(MotoRacer, FlipsPayOnLandingOnly) {
  struct Case {
    double takeoff, landing;
    int points;
  };
  for (const Case& c : {Case{0, -280, 50}, Case{0, 280, 50}, Case{0, -270, 0}, Case{10, -700, 50}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.takeoff) + " to " + std::to_string(c.landing));
    const int before = game->score;
    game->on_ground = false;
    game->takeoff_rotation = c.takeoff;
    game->car->chassis->set_rotation(c.landing);
    contact(1, "floor");
    EXPECT_EQ(game->score - before, c.points);
    EXPECT_TRUE(game->on_ground);
  }
  // Landing again while on the ground scores nothing, whatever the turn.
  const int before = game->score;
  game->takeoff_rotation = 0;
  game->car->chassis->set_rotation(-400);
  contact(1, "floor");
  EXPECT_EQ(game->score, before);
}

TEST_F(MotoRacer, AHeadOnTheGroundOrTheRackRoofIsACrash) {
  for (const char* type : {"floor", "hay_rack"}) {
    SCOPED_TRACE(type);
    contact(2, type);
    EXPECT_TRUE(game->dead);
    EXPECT_EQ(game->tolvy->parent(), game->layers["end_anim"].get());
    // The frame hears of it after the 1500 ms flight, the star's 700 ms and 250 ms more.
    h->advance(2150);
    EXPECT_EQ(game->deaths_reported, 0);
    h->advance(500);
    EXPECT_EQ(game->deaths_reported, 1);
    game->continue_callback();
    EXPECT_FALSE(game->dead);
    EXPECT_EQ(game->tolvy->parent(), game->car->body_group.get());
    EXPECT_TRUE(game->tolvy->is_visible);
    game->deaths_reported = 0;
    h->frames(2);
  }
  // Contacts of a dead ride change nothing.
  game->dead = true;
  game->on_ground = false;
  contact(1, "floor");
  EXPECT_FALSE(game->on_ground);
}

TEST_F(MotoRacer, AContinueOnANormalHillLiftsTheScooterAndForgetsTheTurn) {
  // The crash in the air, nose well up: the first landing after the continue pays no flip.
  game->on_ground = false;
  game->takeoff_rotation = 300;
  auto p = game->car->chassis->position();
  game->car->chassis->set_position(p.x, 200);
  game->car->chassis->set_rotation(40);
  game->set_motor_speed(1200);
  contact(2, "floor");
  const double x_before = game->car->chassis->position().x;
  game->continue_callback();
  EXPECT_EQ(game->takeoff_rotation, 0);
  EXPECT_EQ(game->car->chassis->rotation(), 0);
  EXPECT_EQ(game->motor_speed(), 0);
  EXPECT_EQ(game->fuel_level(), 1);
  EXPECT_DOUBLE_EQ(game->car->chassis->position().y, 150) << "50 above where it lay, here above the centre";
  EXPECT_DOUBLE_EQ(game->car->chassis->position().x, x_before);
  const int score = game->score;
  contact(1, "floor");
  EXPECT_EQ(game->score, score);
}

TEST_F(MotoRacer, AContinueAfterAGapStandsAtTheNextHill) {
  const auto b = minigame_scene::view_bounds(false);
  // The hill under the scooter is made a gap; the scooter lies below the screen.
  auto p = game->car->chassis->position();
  game->car->chassis->set_position(p.x, b.bottom + 200);
  step();
  ASSERT_TRUE(game->dead);
  const auto bounds = game->car->body_group->content_bounds();
  const double xc = (bounds.x_min + bounds.x_max) / 2, offset = game->layers["hills"]->x;
  HillPtr under;
  for (auto it = game->hill_list.rbegin(); it != game->hill_list.rend(); ++it)
    if (it->second->span_left + offset < bounds.x_max && bounds.x_min < it->second->span_right + offset) {
      under = it->second;
      break;
    }
  ASSERT_TRUE(under);
  under->hill_type = "jump";
  const double x = game->car->chassis->position().x;
  game->continue_callback();
  const double moved = (under->span_right + offset - xc) + (bounds.x_max - bounds.x_min) / 2 + 150;
  EXPECT_NEAR(game->car->chassis->position().x, x + moved, 1e-3);
  EXPECT_NEAR(game->car->chassis->position().y, lib_dimensions::content_center_y(), 1e-3);
  EXPECT_FALSE(game->dead);
}

TEST_F(MotoRacer, LowFuelBouncesTheGaugeEvery1250ms) {
  game->set_fuel(0.3301);
  h->advance(50);
  EXPECT_TRUE(game->is_gas_low);
  EXPECT_EQ(count("clock_tick"), 1);
  h->advance(2550);
  EXPECT_EQ(count("clock_tick"), 3);
  game->increase_gas();
  EXPECT_FALSE(game->is_gas_low);
  h->advance(2600);
  EXPECT_EQ(count("clock_tick"), 3);
}

TEST_F(MotoRacer, APauseKeepsSpeedAndFuel) {
  game->set_motor_speed(1500);
  game->set_fuel(0.8);
  game->pause_callback();
  h->advance(1000);
  EXPECT_NEAR(game->motor_speed(), 1500, 0.05);
  EXPECT_EQ(game->fuel_level(), 0.8);
  game->pause_callback();
  h->frame();
  EXPECT_LT(game->fuel_level(), 0.8);
}

TEST_F(MotoRacer, TheJumpLiftsTheScooterOncePerSecond) {
  auto jump = game->find("jump_front");
  ASSERT_TRUE(jump);
  const auto jb = jump->content_bounds();
  h->tap((jb.x_min + jb.x_max) / 2, (jb.y_min + jb.y_max) / 2);
  h->frame();
  EXPECT_FALSE(game->on_ground);
  EXPECT_LT(game->car->chassis->linear_velocity().y, 0);
  EXPECT_EQ(count("moto_jump"), 1);
  h->tap((jb.x_min + jb.x_max) / 2, (jb.y_min + jb.y_max) / 2);
  h->frame();
  EXPECT_EQ(count("moto_jump"), 1) << "the cooldown holds the second jump";
  h->advance(1100);
  h->tap((jb.x_min + jb.x_max) / 2, (jb.y_min + jb.y_max) / 2);
  h->frame();
  EXPECT_EQ(count("moto_jump"), 2) << "in the air too";
}

TEST_F(MotoRacer, StarsPayAndTheirPopupsRideWithTheRoad) {
  const int before = game->score;
  const std::size_t children = game->layers["hills"]->num_children();
  game->increase_score(200, 200);
  h->frame();
  EXPECT_EQ(game->score, before + 5);
  EXPECT_GT(game->layers["hills"]->num_children(), children) << "the popup lies in the road's layer";
}

TEST_F(MotoRacer, RoadRulesOverManyHills) {
  game->road = Road{};
  int rocks_before_20 = 0, bare_after_80 = 0, normals_after_80 = 0, gas_with_stars = 0, odd_gas = 0;
  for (int i = 1; i <= 130; ++i) {
    HillPtr hill = game->create_hill(i);
    if (i < 20) rocks_before_20 += hill->rocks_placed;
    if (i >= 80 && hill->hill_type == "normal") {
      ++normals_after_80;
      bare_after_80 += hill->rocks_placed == 0;
    }
    gas_with_stars += hill->has_gas && hill->stars_placed > 0;
    odd_gas += hill->has_gas && hill->hill_type != "normal";
    if (hill->hill_type == "bridge") { EXPECT_TRUE(hill->items.count("bridge_part_1")) << i; }
    if (hill->hill_type == "jump") { EXPECT_FALSE(hill->items.count("rect_160")) << i; }
    // Every pick-up carries its key as its name (coin_N, gas_N), for a scripted tap or dump.
    for (auto& [k, n] : hill->items)
      if (auto p = std::dynamic_pointer_cast<Pickup>(n); p && (p->kind == "coin" || p->kind == "gas")) {
        EXPECT_EQ(n->name, k) << i;
        EXPECT_EQ(k.rfind(p->kind == "coin" ? "coin_" : "gas_", 0), 0u) << k;
      }
    hill->destroy();
  }
  EXPECT_EQ(rocks_before_20, 0);
  EXPECT_GT(normals_after_80, 0);
  EXPECT_EQ(bare_after_80, 0);
  EXPECT_EQ(gas_with_stars, 0);
  EXPECT_EQ(odd_gas, 0);
}

TEST_F(MotoRacer, StarsStartBobbingOneAfterAnother) {
  HillPtr hill;
  for (int tries = 0; tries < 40 && !hill; ++tries) {
    auto h2 = game->create_hill(10 + tries);
    if (h2->stars_placed >= 2) hill = h2;
    else h2->destroy();
  }
  ASSERT_TRUE(hill);
  std::vector<PickupPtr> stars;
  for (auto& [k, n] : hill->items)
    if (auto p = std::dynamic_pointer_cast<Pickup>(n); p && p->kind == "coin") stars.push_back(p);
  std::sort(stars.begin(), stars.end(), [](auto& a, auto& b) { return a->order < b->order; });
  ASSERT_GE(stars.size(), 2u);
  h->advance(200);
  EXPECT_TRUE(stars[0]->props.contains("bobbing"));
  EXPECT_FALSE(stars[1]->props.contains("bobbing"));
  h->advance(165);
  EXPECT_TRUE(stars[1]->props.contains("bobbing"));
  hill->destroy();
}

TEST_F(MotoRacer, TheBackgroundMovesOnlyForward) {
  auto land = game->find("bg_land_1");
  ASSERT_TRUE(land);
  const double x = land->x, road_x = game->layers["hills"]->x;
  game->scroll(-20);
  EXPECT_EQ(land->x, x);
  EXPECT_EQ(game->layers["hills"]->x, road_x + 20);
  game->scroll(20);
  EXPECT_EQ(land->x, x - 10);
  EXPECT_EQ(game->layers["hills"]->x, road_x);
}

// The road's scenery, its untaken pick-ups and the background items are shown exactly while
// some of each is on the screen, wherever the road and the game's view stand (a scene sliding
// in or out moves the view); a taken pick-up stays hidden, and one off the screen is still
// picked up by a contact.
TEST_F(MotoRacer, ScenerySetsOffTheScreenAreHiddenAndTheRestShown) {
  const auto b = minigame_scene::view_bounds(false);
  auto on_screen = [&](const engine::display::Node& n) {
    const auto c = n.content_bounds();
    return c.x_max >= b.left - 2 && c.x_min <= b.right + 2;
  };
  // The road rolled on until its hills carry stars; one taken before the checks stays hidden
  // on the screen and off it.
  auto stars = [&] {
    std::vector<std::shared_ptr<Pickup>> out;
    for (auto& [i, hill] : game->hill_list)
      for (const Hill::Held& h : hill->pickups)
        if (h.pickup->kind == "coin") out.push_back(h.pickup);
    return out;
  };
  for (int i = 0; i < 40 && stars().size() < 2; ++i) game->scroll(300);
  ASSERT_GE(stars().size(), 2u) << "the road brings stars";
  std::shared_ptr<Pickup> taken = stars().front();
  taken->taken = true;
  taken->is_visible = false;
  auto expect_exact = [&](const std::string& when) {
    int hidden = 0, shown = 0, pickups = 0;
    for (auto& [i, hill] : game->hill_list) {
      for (const Hill::Piece& p : hill->scenery) {
        const bool on = on_screen(*p.node);
        EXPECT_EQ(p.node->is_visible, on) << when << ": " << hill->name << "/" << p.node->name;
        (on ? shown : hidden) += 1;
      }
      for (const Hill::Held& h : hill->pickups) {
        ++pickups;
        EXPECT_EQ(h.pickup->is_visible, !h.pickup->taken && on_screen(*h.pickup)) << when << ": " << hill->name << "/" << h.pickup->name;
      }
    }
    for (auto& [k, n] : game->items) {
      if (k.rfind("bg_", 0) == 0 && k != "bg_gradient") {
        EXPECT_EQ(n->is_visible, on_screen(*n)) << when << ": " << k;
      }
    }
    EXPECT_GT(shown, 0) << when;
    EXPECT_GT(hidden, 0) << when;
    EXPECT_GT(pickups, 0) << when;
  };
  for (double dx : {0.0, 37.5, 180.0, 260.0, 0.0, 420.0}) {
    game->scroll(dx);
    expect_exact("after " + std::to_string(dx));
  }
  game->x = -240;  // the view slid left: what lay to the right of the screen comes in
  game->show_scenery_on_screen();
  expect_exact("slid");
  game->x = 0;
  game->show_scenery_on_screen();
  expect_exact("back");

  // A pick-up hidden off the screen still pays when the scooter touches it; a taken one pays no more.
  game->x = 600;  // every star slides off the screen
  game->show_scenery_on_screen();
  std::shared_ptr<Pickup> away;
  for (const auto& p : stars())
    if (!away && !p->taken && !p->is_visible) away = p;
  ASSERT_TRUE(away) << "a star lies off the screen";
  ph::CollisionEvent e;
  e.phase = ph::Phase::began;
  const int score = game->score;
  for (const auto& p : {away, taken}) {
    ASSERT_TRUE(p->body && p->body->collision);
    p->body->collision(e);
  }
  EXPECT_TRUE(away->taken);
  EXPECT_FALSE(away->is_visible);
  EXPECT_EQ(game->score, score + int(tables().k("star_points")));
}

// Beside the ad band the view grows upwards only at 4:3, so its middle moves: the pet thrown off
// while the window takes that shape comes down where it would have in the view it left, measured
// from the view's middle, as the same throw seen whole at 16:9.
TEST(MotoRacerShapes, ThePetThrownOffComesDownAboutTheViewsMiddleWhenTheWindowChangesOnTheWay) {
  namespace shapes = game::testing::shapes;
  shapes::Game g(shapes::k_wide, "moto");
  ASSERT_TRUE(shapes::go(g, "minigame_moto_racer"));
  auto game = shapes::game_of<MinigameMotoRacer>(g);
  ASSERT_TRUE(game);
  g.harness->advance(1000);
  // Where the star comes up at the flight's end, from the view's middle; a resize on the way.
  auto throw_pet = [&](bool resize) {
    g.harness->rt().random().seed(11);
    game->dead = true;
    game->pet_crash();
    g.harness->advance(300);
    if (resize) g.harness->resize_window(960, 720);
    g.harness->advance(1400);
    double x = 0, y = 0;
    if (game->blink_star) game->blink_star->local_to_content(0, 0, x, y);
    const auto v = lib_overlay::visible_area();
    const double from_middle = y - (v.top + v.bottom) / 2;
    EXPECT_TRUE(game->blink_star && game->blink_star->is_visible);
    game->continue_callback();
    g.harness->advance(300);
    return from_middle;
  };
  const double whole = throw_pet(false);
  const double resized = throw_pet(true);
  ASSERT_TRUE(lib_overlay::band().shown);
  EXPECT_NEAR(resized, whole, 1e-6);
}

}  // namespace
}  // namespace game::minigame_moto_racer
