// The carnivorous plant grows only after one watering of more than a second, opens a few
// seconds later, chews when tapped while hunting, and lets other touches through.
#include "game/rooms/plant.hpp"

#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::home_lib_inventory {
namespace {

using engine::TouchPhase;
using rooms::testing::RoomsTest;

class Plant : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    // What lies beneath the plant counts the touches that reach it.
    auto floor = std::make_shared<engine::display::Rect>(480, 320);
    floor->x = 240;
    floor->y = 160;
    floor->add_touch_listener([this](const engine::TouchEvent& e) {
      if (e.phase == TouchPhase::began) ++beneath;
      return true;
    });
    stage->insert(floor);
    room = std::make_shared<engine::display::Group>();
    stage->insert(room);
    PlantParams p;
    p.x = 200;
    p.y = 250;
    p.group = room.get();
    p.callback = [this](const std::string& mode) { modes.push_back(mode); };
    plant = new_hospital_plant(p);
  }
  void TearDown() override {
    plant->destroy();
    stage->detach();
    RoomsTest::TearDown();
  }
  void touch(TouchPhase phase, double x, double y) {
    h->touch(0, phase, x, y);
    h->advance(1000.0 / 60);
  }
  // Holds the can at the watering point (65 right of and 100 above the plant) for ms, with a
  // drag step every 100 ms.
  void water_for(double ms) {
    for (double t = 0; t < ms; t += 100) {
      touch(TouchPhase::moved, 265 + (static_cast<int>(t / 100) % 2), 150);
      h->advance(100 - 1000.0 / 60);
    }
    touch(TouchPhase::moved, 265, 150);
  }
  void tap_plant() {
    touch(TouchPhase::began, 200, 235);
    touch(TouchPhase::ended, 200, 235);
  }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr room;
  HospitalPlantPtr plant;
  std::vector<std::string> modes;
  int beneath = 0;
};

TEST_F(Plant, TwoShortWateringsDoNotGrowItButOneLongOneDoes) {
  ASSERT_TRUE(plant->skeleton);
  EXPECT_EQ(plant->mode, "idle");
  touch(TouchPhase::began, 200, 235);
  auto can = plant->watering_can();
  ASSERT_TRUE(can);
  EXPECT_EQ(can->parent(), room.get());
  EXPECT_EQ(modes, std::vector<std::string>{"idle"});
  rooms::clear_played();
  water_for(900);
  EXPECT_TRUE(can->is_watering);
  EXPECT_EQ(played("clinic_flower_water"), 1);
  touch(TouchPhase::moved, 100, 100);  // out of reach: the count starts again
  EXPECT_FALSE(can->is_watering);
  EXPECT_NEAR(can->watering_time, 900, 40);
  water_for(900);
  EXPECT_EQ(plant->mode, "idle");
  touch(TouchPhase::ended, 265, 150);
  EXPECT_EQ(plant->mode, "idle");
  EXPECT_FALSE(plant->watering_can());  // released: the can goes

  // 1100 ms in one go grows it at that drag step.
  touch(TouchPhase::began, 200, 235);
  water_for(1100);
  EXPECT_EQ(plant->mode, "growing");
  EXPECT_EQ(played("clinic_flower_grow"), 1);
  touch(TouchPhase::ended, 265, 150);
  EXPECT_FALSE(plant->watering_can());
  h->advance(1600);
  EXPECT_EQ(plant->mode, "idle_grown");
  // It opens 2000 + 3000..5000 ms after it began to grow, and then hunts.
  h->advance(2000 + 3000 - 1600 - 1200);
  EXPECT_EQ(plant->mode, "idle_grown");
  h->advance(2200 + 700);
  EXPECT_EQ(plant->mode, "hunting");
  EXPECT_EQ(played("clinic_flower_bloom"), 1);
}

TEST_F(Plant, ABusyOrChangingPlantLetsTouchesThroughAndAHuntingOneChews) {
  plant->play("grow");
  for (const char* want : {"growing", "idle_grown"}) {
    EXPECT_EQ(plant->mode, want);
    const int before = beneath;
    tap_plant();
    EXPECT_EQ(beneath, before + 1) << want;
    h->advance(1600);
  }
  plant->play("hunt");
  tap_plant();
  EXPECT_EQ(beneath, 3);  // opening
  h->advance(700);
  EXPECT_EQ(plant->mode, "hunting");
  plant->is_busy = true;
  tap_plant();
  EXPECT_EQ(beneath, 4);
  plant->is_busy = false;

  rooms::clear_played();
  modes.clear();
  tap_plant();
  EXPECT_EQ(beneath, 4);
  EXPECT_EQ(modes, std::vector<std::string>{"hunting"});
  EXPECT_EQ(plant->mode, "eating");
  EXPECT_EQ(played("clinic_flower_chew"), 1);
  tap_plant();  // chewing: refused
  EXPECT_EQ(beneath, 5);
  // Open again 18 to 25 s after the bite.
  h->advance(17900);
  EXPECT_EQ(played("clinic_flower_bloom"), 0);
  EXPECT_EQ(plant->mode, "idle_grown");
  h->advance(7200);
  EXPECT_EQ(played("clinic_flower_bloom"), 1);
  // A grown plant never takes the can again.
  h->advance(1000);
  EXPECT_EQ(plant->mode, "hunting");
  plant->play("eat", true);
  h->advance(1600);
  tap_plant();
  EXPECT_FALSE(plant->watering_can());
}

TEST_F(Plant, TheCanTiltsAndPoursOnlyNearTheWateringPointAndFallsSilentWhenLetGo) {
  WateringCanParams cp;
  cp.group = room.get();
  cp.x = 50;
  cp.y = 50;
  cp.watering_x = 300;
  cp.watering_y = 100;
  int calls = 0;
  cp.watering_callback = [&] { ++calls; };
  auto can = new_watering_can(cp);
  auto& jet = *can->items["water"];
  EXPECT_FALSE(jet.is_visible);
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::moved, 339, 100);  // 39 from the point: within reach
  EXPECT_TRUE(can->is_watering);
  EXPECT_EQ(can->x, 339);
  h->advance(300);
  EXPECT_DOUBLE_EQ(can->layers["main"]->rotation, -60);
  EXPECT_TRUE(jet.is_visible);
  EXPECT_DOUBLE_EQ(jet.x_scale, 1);
  touch(TouchPhase::moved, 341, 100);  // 41: out of reach
  EXPECT_FALSE(can->is_watering);
  h->advance(300);
  EXPECT_FALSE(jet.is_visible);
  EXPECT_DOUBLE_EQ(can->layers["main"]->rotation, 0);
  EXPECT_GE(calls, 1);
  touch(TouchPhase::ended, 341, 100);
  can->destroy();
}

using PlantMissing = RoomsTest;

TEST_F(PlantMissing, WithoutItsSkeletonThePlantIsEmptyAndSaysSoOnce) {
  g->resource_dir = docs;
  PlantParams p;
  auto plant = new_hospital_plant(p);
  EXPECT_FALSE(plant->skeleton);
  EXPECT_FALSE(plant->enabled);
  EXPECT_FALSE(plant->dispatch_touch({0, TouchPhase::began, 0, 0}));
  plant->play("grow");
  EXPECT_EQ(lines_with("the plant has no skeleton"), 1);
  plant->destroy();
}

}  // namespace
}  // namespace game::home_lib_inventory
