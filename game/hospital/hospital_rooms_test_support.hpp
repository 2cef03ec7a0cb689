#pragma once
// A launched game standing in one of the wound, virus and stomach rooms, for their tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/hospital/hospital_overlay.hpp"
#include "game/hospital/hospital_rooms.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital::room_testing {

// Answers the open quit question by tapping its confirm button.
inline void tap_confirm(game::testing::LaunchedGame& game) {
  auto& hud = home_lib_interface::main_interface();
  auto d = hud ? hud->popup() : nullptr;
  ASSERT_TRUE(d && d->items.count("confirm_button"));
  auto box = d->items["confirm_button"]->content_bounds();
  game.harness->tap((box.x_min + box.x_max) / 2, (box.y_min + box.y_max) / 2);
}

class RoomTest : public ::testing::Test {
 protected:
  // Enters `room_scene` from the reception with the pet ill with `disease`.
  void enter(const std::string& room_scene, const std::string& disease) {
    game_.start("rooms-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    registered();
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    lib_stats::set_disease(disease.empty() ? Json() : Json(disease));
    auto& c = composer();
    EXPECT_TRUE(c.goto_scene("home_hospital_reception"));
    advance(600);
    if (auto& hud = home_lib_interface::main_interface()) hud->destroy_popup(false);
    EXPECT_TRUE(c.goto_scene(room_scene));
    advance(600);
    scene_name_ = room_scene;
  }
  // Runs once the game has started, before the reception.
  virtual void registered() {}
  void TearDown() override { game_.stop(); }
  engine::scene::SceneManager& composer() { return game_.app->composer(); }
  void advance(double ms) { game_.harness->advance(ms); }
  TreatmentRoomScene* room_scene() { return dynamic_cast<TreatmentRoomScene*>(composer().get_scene(scene_name_)); }
  template <class Room>
  Room* room() {
    auto* s = room_scene();
    return s ? dynamic_cast<Room*>(s->room.get()) : nullptr;
  }
  TreatmentOverlayScene* overlay() { return dynamic_cast<TreatmentOverlayScene*>(composer().overlay()); }
  HospitalOverlay* frame() { return overlay() ? dynamic_cast<HospitalOverlay*>(overlay()->object.get()) : nullptr; }
  std::string popup() {
    auto& hud = home_lib_interface::main_interface();
    auto p = hud ? hud->popup() : nullptr;
    return p ? p->name : "";
  }
  // Answers the open quit question by its confirm button.
  void confirm() { tap_confirm(game_); }
  static engine::TouchEvent touch(engine::TouchPhase phase, double x, double y, double x0 = 0, double y0 = 0) {
    engine::TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.x_start = x0;
    e.y_start = y0;
    return e;
  }
  static bool ill() { return !lib_stats::health_priority().is_null(); }
  game::testing::LaunchedGame game_;
  std::string scene_name_;
};

}  // namespace game::hospital::room_testing
