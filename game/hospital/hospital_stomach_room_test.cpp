// The stomach room: the machine and the scanner's reach, count and clamp, the way into the
// stomach game, and the cream stage up to the cure.
#include "game/hospital/hospital_stomach_room.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/core/lib_dimensions.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"
#include "game/sound/room_sounds.hpp"

namespace {

using game::Json;
using namespace game::hospital;
using engine::TouchPhase;
namespace dim = game::lib_dimensions;

class StomachRoomTest : public room_testing::RoomTest {
 protected:
  void SetUp() override { enter("hospital_stomach_room", "belly"); }
  void registered() override {
    // A plain close-up stands in where no stomach game is registered.
    if (!composer().has_scene("hospital_stomach")) {
      const PairParams& pair = pair_params("stomach");
      composer().register_scene("hospital_stomach", [&pair] {
        return std::make_shared<TreatmentOverlayScene>(pair, [&pair] { return std::make_shared<TreatmentOverlay>(pair); });
      });
    }
  }
  StomachRoom* stomach() { return room<StomachRoom>(); }
  // The scanner placed by the finger so that its head lies `d` right of the work point.
  void scan_at(UltrasoundScanner& u, double d) {
    u.touch(touch(TouchPhase::moved, u.work_x + 12 + d, u.work_y + 93));
  }
  void switch_on() {
    auto* r = stomach();
    auto h = r->machine->items["handle_off"];
    auto b = h->content_bounds();
    game_.harness->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    advance(2200);
  }
  static int count_played(const std::string& name) {
    const auto& p = game::rooms::played();
    return int(std::count(p.begin(), p.end(), name));
  }
};

TEST_F(StomachRoomTest, TheScannerWaitsBelowUntilTheMachineIsOnAndIsNeverLiftedAboveBottomLessHundred) {
  auto* r = stomach();
  ASSERT_TRUE(r && r->ultrasound);
  // The room's bar shows its fill through a mask twice as tall as the overlays' bar.
  ASSERT_TRUE(r->progress_bar && r->progress_bar->fill && r->progress_bar->fill->parent()->mask);
  EXPECT_DOUBLE_EQ(r->progress_bar->fill->parent()->mask->y_scale, 2 * new_progress_bar()->fill->parent()->mask->y_scale);
  auto& u = *r->ultrasound;
  EXPECT_GT(u.y - 102.5, dim::max_y()) << "wholly below the visible area";
  switch_on();
  EXPECT_TRUE(r->machine->is_active);
  EXPECT_FALSE(r->machine->items["handle_off"]->is_visible);
  EXPECT_NEAR(u.x, u.home_x, 1e-6);
  EXPECT_NEAR(u.y, dim::max_y() + 10, 1e-6);
  u.touch(touch(TouchPhase::began, u.x, u.y));
  u.touch(touch(TouchPhase::moved, u.x, 0));
  EXPECT_DOUBLE_EQ(u.y, dim::max_y() - 100);
}

TEST_F(StomachRoomTest, ReachPausesTheScanAtThirtyFiveAndStopsTheLoopOnlyBeyondFiftyAndTheCountStays) {
  switch_on();
  auto* r = stomach();
  auto& u = *r->ultrasound;
  u.touch(touch(TouchPhase::began, u.x, u.y));
  scan_at(u, 0);
  EXPECT_TRUE(u.scanning);
  game_.harness->frames(10);
  const int counted = u.touch_progress;
  EXPECT_LE(counted, 30) << "3 a tick, a tick at most a frame";
  EXPECT_GE(counted, 27);
  scan_at(u, 35);
  game_.harness->frames(5);
  EXPECT_EQ(u.touch_progress, counted);
  EXPECT_TRUE(u.scanning) << "the loop and the clip go on until 50";
  scan_at(u, 50.5);
  EXPECT_FALSE(u.scanning);
  // Let go: the count stays, the scanner glides home, the pet is ill again.
  game::rooms::clear_played();
  u.touch(touch(TouchPhase::ended, u.x, u.y));
  advance(300);
  EXPECT_EQ(u.touch_progress, counted);
  EXPECT_NEAR(u.y, u.home_y, 1e-6);
  EXPECT_EQ(count_played("stomach_uz_drop"), 1);
  // Taken again, it goes on from the count to 500 and the room zooms into the stomach game.
  u.touch(touch(TouchPhase::began, u.x, u.y));
  scan_at(u, 0);
  game_.harness->frames(170);
  EXPECT_TRUE(u.is_done);
  EXPECT_GE(u.touch_progress, 500);
  advance(1000 + 800);
  EXPECT_EQ(composer().overlay_name(), "hospital_stomach");
  EXPECT_FALSE(r->ultrasound) << "the scanner went at the hand-off";
  EXPECT_FALSE(r->machine->items["handle_on"]->is_visible);
}

TEST_F(StomachRoomTest, TwoHundredCreamStepsCureOneBurstAndSoundEvery150msAndTheEndClip2250msLater) {
  auto* r = stomach();
  r->after_care();
  ASSERT_TRUE(r->cream && r->items.count("glass_table"));
  double bx = 0, by = 0;
  r->belly(bx, by);
  game::rooms::clear_played();
  // The jar's first touch opens it and becomes the first cream step.
  EXPECT_TRUE(r->jar_touch(touch(TouchPhase::began, bx, by)));
  EXPECT_TRUE(r->cream_enabled);
  EXPECT_EQ(r->touch_progress.value_or(0), 1);
  EXPECT_EQ(count_played("stomach_balm_01"), 1);
  // Outside the zone nothing counts, but the touch is kept.
  r->touch_cream(touch(TouchPhase::moved, bx + 35, by));
  EXPECT_EQ(*r->touch_progress, 1);
  // Many steps at one instant: one burst and one sound; later ones cycle 02 to 06 and over.
  for (int i = 0; i < 10; ++i) r->touch_cream(touch(TouchPhase::moved, bx + 5, by));
  EXPECT_EQ(*r->touch_progress, 11);
  EXPECT_EQ(count_played("stomach_balm_02"), 0);
  for (int i = 0; i < 6; ++i) {
    advance(160);
    r->touch_cream(touch(TouchPhase::moved, bx, by + 5));
  }
  for (const char* s : {"stomach_balm_02", "stomach_balm_03", "stomach_balm_06"}) EXPECT_EQ(count_played(s), 1) << s;
  EXPECT_EQ(count_played("stomach_balm_01"), 2);
  // Resting 500 ms in the zone turns the area inactive (a hint clip).
  advance(520);
  EXPECT_FALSE(r->cream_active);
  while (*r->touch_progress < 199) r->touch_cream(touch(TouchPhase::moved, bx, by));
  EXPECT_TRUE(ill());
  r->touch_cream(touch(TouchPhase::moved, bx, by));
  EXPECT_TRUE(r->is_done);
  EXPECT_FALSE(ill());
  EXPECT_FALSE(r->cream_enabled);
  r->touch_cream(touch(TouchPhase::moved, bx, by));
  EXPECT_EQ(*r->touch_progress, 200);
  EXPECT_FALSE(r->timers.contains("hint_animation")) << "no hint after the cure";
  advance(2200);
  EXPECT_TRUE(r->timers.contains("end_animation"));
  advance(100);
  EXPECT_FALSE(r->timers.contains("end_animation"));
}

TEST_F(StomachRoomTest, LeavingDuringTheCreamKeepsTheDisease) {
  auto* r = stomach();
  r->after_care();
  double bx = 0, by = 0;
  r->belly(bx, by);
  r->jar_touch(touch(TouchPhase::began, bx, by));
  for (int i = 0; i < 150; ++i) r->touch_cream(touch(TouchPhase::moved, bx, by));
  r->touch_cream(touch(TouchPhase::ended, bx, by));
  ASSERT_TRUE(composer().goto_scene("home_hospital_reception"));
  advance(600);
  EXPECT_TRUE(ill());
}

}  // namespace
