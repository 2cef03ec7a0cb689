// The disco: its pieces where the layout puts them, the floor's walking rule, the door's way out
// and the music: faded out inside, the radio back once the disco is left.
#include "game/leisure/home_disco.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/rooms/door.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using game::home_disco::HomeDisco;
namespace ls = game::lib_stats;
using engine::TouchPhase;

class DiscoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("disco-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ls::set_game_data("disco_trash", Json{{"t1", {{"x", 100}}}}, true);
    ASSERT_TRUE(game_.app->composer().goto_scene("home_disco"));
    game_.harness->advance(800);
    disco = dynamic_cast<HomeDisco*>(game_.app->composer().get_scene("home_disco"));
    ASSERT_NE(disco, nullptr);
    ASSERT_TRUE(disco->room);
  }
  void TearDown() override { game_.stop(); }
  game::testing::LaunchedGame game_;
  HomeDisco* disco = nullptr;
};

TEST_F(DiscoTest, ThePiecesStandInTheirLayersAndTheFartherDancersLayersAreRaised) {
  auto& r = *disco->room;
  struct Case {
    const char* item;
    const char* layer;
    double x, y;
  };
  for (const Case& c : {Case{"floor", "back", 240, 340}, {"wall", "back", 115, -20}, {"door_right", "back", 687, 299},
                        {"plant", "back", 520, 231}, {"dj_desk", "dj_equipment", 250, 211}, {"sidewall_back", "back", 80, 191},
                        {"sidewall_front", "front", -25, 343}}) {
    ASSERT_TRUE(r.items.count(c.item)) << c.item;
    auto n = r.items[c.item];
    EXPECT_EQ(n->parent(), r.layers[c.layer].get()) << c.item;
    EXPECT_DOUBLE_EQ(n->x, c.x) << c.item;
    EXPECT_DOUBLE_EQ(n->y, c.y) << c.item;
  }
  EXPECT_EQ(r.layers["back"]->children().front(), r.items["wall"]) << "the wall lies lowest";
  EXPECT_TRUE(r.items["dj_desk"]->props.is_object());
  auto desk = std::static_pointer_cast<game::lib_object::LibObject>(r.items["dj_desk"]);
  EXPECT_TRUE(desk->items.count("mic"));
  EXPECT_TRUE(desk->items.count("mic_shadow"));
  EXPECT_DOUBLE_EQ(r.layers["extras_1"]->y, -55);
  EXPECT_DOUBLE_EQ(r.layers["extras_3"]->y, -75);
  EXPECT_EQ(disco->return_scene_data, "home_tolvyland");
  // The disco starts without trash.
  const Json* trash = ls::get_game_data("disco_trash", true);
  EXPECT_TRUE(!trash || trash->is_null() || trash->empty());
}

// A tap on the floor above its top line does not make the pet walk; one on it does.
TEST_F(DiscoTest, ThePetWalksOnlyToTapsOnTheFloor) {
  auto pet = disco->room->character();
  ASSERT_TRUE(pet);
  engine::TouchEvent e;
  e.phase = TouchPhase::began;
  e.x = 100;
  e.y = 185;
  disco->floor_touch(e);
  EXPECT_FALSE(pet->is_walking);
  e.y = 250;
  disco->floor_touch(e);
  EXPECT_TRUE(pet->is_walking);
}

TEST_F(DiscoTest, TheDoorLeadsToTheLandOnceWhicheverWayItSwings) {
  auto door = std::dynamic_pointer_cast<game::home_lib_inventory::Door>(disco->room->items["door_right"]);
  ASSERT_TRUE(door);
  ASSERT_TRUE(door->callback);
  door->callback(true);
  door->callback(false);  // a second tap inside 100 ms replaces the first
  game_.harness->advance(3000);
  EXPECT_EQ(game_.app->composer().current_name(), "home_tolvyland");
}

TEST_F(DiscoTest, TheClubIsPeopledAndLitOnceShown) {
  auto& r = *disco->room;
  for (const char* k : {"dj", "security", "character_1", "character_2", "light_wall", "reflector_r", "reflector_l"})
    EXPECT_TRUE(r.items.count(k)) << k;
  EXPECT_EQ(disco->dancers.size(), 2u);
  EXPECT_EQ(r.items["dj"]->parent(), r.layers["dj_character"].get());
  EXPECT_DOUBLE_EQ(r.items["dj"]->x_scale, -0.75);
  EXPECT_EQ(r.items["security"]->parent(), r.layers["middle"].get());
  EXPECT_DOUBLE_EQ(r.items["security"]->x, -115);
  EXPECT_DOUBLE_EQ(r.items["security"]->y, 206);
  for (const std::string& d : disco->dancers) {
    auto n = r.items[d];
    const std::string layer = n->parent() ? n->parent()->name : "";
    EXPECT_EQ(layer.rfind("extras_", 0), 0u) << d;
    // Dancers at or right of the console face it.
    EXPECT_EQ(n->x_scale < 0, n->x >= 250) << d;
  }
  EXPECT_TRUE(disco->effects_on);
  // The floor's lights shine in the palette's colours.
  game_.harness->advance(2000);
  auto floor = std::static_pointer_cast<game::lib_object::LibObject>(r.items["floor"]);
  auto lights = std::dynamic_pointer_cast<game::disco_lights::FloorLights>(floor->items["floor_lights"]);
  ASSERT_TRUE(lights);
  EXPECT_TRUE(lights->is_on);
  const auto off = game::disco_lights::off_colour();
  EXPECT_NE(lights->items["lights_color"]->tint.g, off.g);
  ASSERT_TRUE(disco->music_player);
  EXPECT_TRUE(disco->music_player->is_on);
}

// A table over the dancers switch, the need gate, the move and a walking pet: what the pet,
// the dancers and the DJ are sent.
TEST_F(DiscoTest, TheDanceRuleSendsEachMoveToThoseWhoFollowIt) {
  auto pet = disco->room->character();
  ASSERT_TRUE(pet);
  std::vector<std::pair<std::string, std::string>> sent;  // event id, action
  auto id = game::rt().bus().add("stats_update", [&](Json& e) {
    sent.emplace_back(e.value("event_id", std::string(ls::kMainCharacter)), e.value("action", std::string()));
  });
  struct Case {
    const char* what;
    bool dancers_on, refused;
    std::optional<int> move;
    bool walking, repeating;
    const char* pet;      // "" for nothing
    const char* dancers;  // what each dancer gets, "" for nothing
    const char* dj;
    bool can_turn;
  };
  const Case cases[] = {
      {"switch off", false, false, 2, false, false, "dance_arm_left", "extra_dancers", "", false},
      {"switch on", true, false, 2, false, false, "dance_arm_left", "dance_arm_left", "", false},
      {"circle with the switch on", true, false, 10, false, false, "dance_circle", "dance_circle", "dance_circle", false},
      {"circle with the switch off", false, false, 10, false, false, "dance_circle", "extra_dancers", "", false},
      {"refused while following", true, true, 2, false, true, "idle", "extra_dancers", "", true},
      {"refused circle", true, true, 10, false, false, "idle", "", "", true},
      {"walking", true, false, 2, true, false, "", "dance_arm_left", "", false},
      {"queue empty while following", true, false, std::nullopt, false, true, "dance_idle", "extra_dancers", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ls::set_game_data("sick", Json());
    if (c.refused) ls::set_disease("fleas");
    disco->dancers_on = c.dancers_on;
    disco->dancers_repeating = c.repeating;
    pet->current_state = "floor";
    pet->is_walking = c.walking;
    sent.clear();
    disco->dance(c.move);
    auto first = [&](const std::string& who) {
      for (auto& [e, a] : sent)
        if (e == who) return a;
      return std::string();
    };
    EXPECT_EQ(first(ls::kMainCharacter), c.pet);
    for (const std::string& d : disco->dancers) EXPECT_EQ(first(d), c.dancers) << d;
    EXPECT_EQ(first("dj"), c.dj);
    EXPECT_EQ(pet->char_flip, c.can_turn);
  }
  // A pet off the floor dances nothing, and following dancers go back to their own dance.
  pet->is_walking = false;
  pet->current_state = "air";
  disco->dancers_repeating = true;
  sent.clear();
  disco->dance(2);
  EXPECT_FALSE(disco->dancers_repeating);
  for (auto& [e, a] : sent) EXPECT_NE(a, "dance_arm_left") << e;
  game::rt().bus().remove(id);
}

// The guard's alert comes from a floor tap left of the room's edge, even where the pet cannot walk.
TEST_F(DiscoTest, ATapLeftOfTheRoomsEdgeAlertsTheGuard) {
  std::vector<Json> guard;
  auto id = game::rt().bus().add("stats_update", [&](Json& e) {
    if (e.value("event_id", std::string()) == "security") guard.push_back(e);
  });
  engine::TouchEvent e;
  e.phase = TouchPhase::began;
  double cx = 0, cy = 0;
  disco->room->local_to_content(-10, 150, cx, cy);
  e.x = cx;
  e.y = cy;
  disco->floor_touch(e);
  ASSERT_EQ(guard.size(), 1u);
  EXPECT_EQ(guard[0]["forced_sequences"].size(), 3u);
  EXPECT_FALSE(guard[0]["animation"].contains("id"));
  guard.clear();
  disco->room->local_to_content(10, 150, cx, cy);
  e.x = cx;
  disco->floor_touch(e);
  EXPECT_TRUE(guard.empty());
  game::rt().bus().remove(id);
}

#if TOLVY_DEVTOOLS
// The developer's row: a dancer added and removed, the smoke machine started at once.
TEST_F(DiscoTest, TheDevelopersButtonsAddADancerAndStartTheSmoke) {
  disco->debug_ui(true);
  auto* frame = disco->room->parent();
  ASSERT_TRUE(frame);
  auto press = [&](const std::string& label) {
    for (const auto& n : frame->children())
      if (n->props.value("label", std::string()) == label) {
        engine::TouchEvent e;
        e.phase = TouchPhase::began;
        n->dispatch_touch(e);
        return true;
      }
    return false;
  };
  ASSERT_TRUE(press("D+"));
  EXPECT_TRUE(disco->room->items.count("character_3"));
  EXPECT_EQ(disco->dancers.size(), 3u);
  ASSERT_TRUE(press("D-"));
  EXPECT_FALSE(disco->room->items.count("character_3"));
  ASSERT_TRUE(press("SM"));
  game_.harness->advance(100);
  EXPECT_TRUE(disco->is_smoking);
  EXPECT_NE(disco->smoke_direction, 0);
  disco->debug_ui(false);
  EXPECT_FALSE(press("D+"));
}
#endif

// In a 16:9 and a 4:3 window the door comes on screen once the pet has walked to the right end,
// clear of the panel's buttons.
TEST(DiscoFrame, ThePetWalkingRightBringsTheDoorOnScreenClearOfThePanel) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{1138, 640}, Shape{960, 720}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    engine::testing::HarnessOptions ho;
    ho.window_width = shape.w;
    ho.window_height = shape.h;
    game::testing::LaunchedGame game;
    game.start("disco-frame", false, "home_disco", Json::object(), ho);
    auto& h = game.harness;
    auto& app = game.app;
    h->advance(500);
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    auto* disco = dynamic_cast<HomeDisco*>(app->composer().get_scene("home_disco"));
    ASSERT_NE(disco, nullptr);
    disco->add_scene_char(true);
    auto pet = disco->room->character();
    ASSERT_TRUE(pet);
    pet->walk_to(620);
    h->advance(6000);
    const auto& sc = h->rt().screen();
    const double vw = std::min(sc.actual_content_width(), 570.0);
    const double x0 = sc.content_width() / 2 - vw / 2, x1 = sc.content_width() / 2 + vw / 2;
    double dx = 0, dy = 0;
    ASSERT_TRUE(h->position_of("door_right", dx, dy));
    EXPECT_GT(dx, x0);
    EXPECT_LT(dx, x1);
    // No panel button lies over the door's middle, so a tap there reaches the door (the
    // scripted check taps it and reaches the land).
    for (int i = 1; i <= 10; ++i) {
      auto b = h->inspector().find_on_screen("button_" + std::to_string(i));
      ASSERT_TRUE(b) << i;
      const auto bb = b->content_bounds();
      EXPECT_FALSE(dx >= bb.x_min && dx <= bb.x_max && dy >= bb.y_min && dy <= bb.y_max) << "button_" << i;
    }
    game.stop();
  }
}

}  // namespace
