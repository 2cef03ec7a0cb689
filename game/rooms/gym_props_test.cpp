// The gym's mirror follows the pet half as far from its centre, and the machines hide what
// the pet's exercise clip draws.
#include "game/rooms/gym_props.hpp"

#include <cmath>

#include "engine/display/stage.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::home_lib_inventory {
namespace {

using rooms::testing::RoomsTest;

// A 20 by 20 image entry in the shape the room definitions use.
Json image(const char* file) { return {{"image", std::string("images/t/") + file + ".png"}, {"width", 20}, {"height", 20}}; }

// The mirror stands at (200, 100), away from the screen centre (240, 160), so a mix-up of the two
// points shows in the results. The pet does not play by itself and moves only as a test tells it.
class Gym : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    room = std::make_shared<engine::display::Group>();
    stage->insert(room);
    // Some parts are left out on purpose of the machines' lists here: the bike has no handles and
    // the squat machine no shadow or stand, so the props have to cope with missing parts.
    const Json def = {{"gym_mirror", {{{"mirror", image("mirror")}, {"shine", image("shine")}, {"mask", {{"image", "images/t/mask.png"}}}}}},
                      {"halfball", {{{"shadow", image("hb_shadow")}, {"stand", image("hb_stand")}}}},
                      {"room_bicycle", {{{"shadow", image("b_shadow")}, {"stand", image("b_stand")}, {"pedal", image("b_pedal")}}}},
                      {"squat_machine", {{{"base", image("s_base")}, {"weights", image("s_weights")}}}}};
    mirror = new_gym_mirror(Json{{"x", 200}, {"y", 100}, {"def", def}}, room.get(), [this](const engine::TouchEvent&) {
      ++touches;
      return true;
    });
    params = {{"def", def}};
    lib_character::Options o;
    o.no_autoplay = true;
    pet = lib_character::new_character(o);
    room->insert(pet);
  }
  void TearDown() override {
    // The pet and the mirror go while the stage is still attached, so their own teardown runs with
    // a live runtime.
    pet->destroy();
    mirror->destroy();
    stage->detach();
    RoomsTest::TearDown();
  }
  lib_character::CharacterPtr reflection() {
    auto it = mirror->items.find("reflection");
    return it == mirror->items.end() ? nullptr : std::static_pointer_cast<lib_character::Character>(it->second);
  }
  // The reflection's place on screen, from the mirror's origin.
  std::pair<double, double> offset() {
    // Both points are taken in content coordinates before subtracting, so the flip of the
    // character layer is part of the result.
    auto r = reflection();
    double rx = 0, ry = 0, mx = 0, my = 0;
    r->parent()->local_to_content(r->x, r->y, rx, ry);
    mirror->parent()->local_to_content(mirror->x, mirror->y, mx, my);
    return {rx - mx, ry - my};
  }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr room;
  GymMirrorPtr mirror;
  Json params;
  lib_character::CharacterPtr pet;
  int touches = 0;
};

// The pet at (-60, 40) from the screen centre is expected at (-30, 35): half of -60, and half of
// 40 plus the fixed 15. The two cases at (100, 0) differ only in facing and must agree.
TEST_F(Gym, TheReflectionStandsHalfThePetsOffsetFromTheMirrorWhicheverWayThePetFaces) {
  struct Case {
    double dx, dy, facing, x, y;
  } cases[] = {{100, 0, 1, 50, 15}, {100, 0, -1, 50, 15}, {-60, 40, 1, -30, 35}, {0, 40, -1, 0, 35}};
  mirror->add_reflection(true, pet);
  for (const Case& c : cases) {
    pet->x = 240 + c.dx;
    pet->y = 160 + c.dy;
    pet->x_scale = c.facing;
    // One step forward in time lets the late frame listener copy the new pose.
    h->advance(20);
    const auto [x, y] = offset();
    EXPECT_NEAR(x, c.x, 1e-6) << c.dx << " facing " << c.facing;
    EXPECT_NEAR(y, c.y, 1e-6) << c.dy;
    EXPECT_EQ(mirror->layers["character"]->x_scale, c.facing);
  }
  EXPECT_DOUBLE_EQ(reflection()->x_scale, 0.75);
  EXPECT_TRUE(reflection()->in_gym && reflection()->mute_event_sounds && reflection()->cant_walk);
}

TEST_F(Gym, OnATiltedHalfBallTheReflectionTiltsTooAndStandsWhereThePetShows) {
  auto ball = new_halfball(params, room.get());
  ball->x = 240;
  ball->y = 160;
  mirror->add_reflection(true, pet);
  ball->layers["front"]->rotation = 20;
  // Changes the pet's parent after the reflection was built, so the mirror has to convert from the
  // ball's tilted layer.
  ball->layers["front"]->insert(pet);
  pet->x = 30;
  pet->y = 0;
  pet->rotation = 5;
  pet->x_scale = -1;
  h->advance(20);
  // The tilts add up and the facing turns the sign: (5 + 20) * -1 = -25.
  EXPECT_NEAR(reflection()->rotation, -25, 1e-9);
  // The pet's place in its first parent, half as far from the centre.
  double cx = 0, cy = 0;
  // The room stands at the origin, so content x and the room's x are the same here.
  pet->parent()->local_to_content(30, 0, cx, cy);
  EXPECT_NEAR(offset().first, 0.5 * (cx - 240), 1e-6);
  // Off the ball: upright at once; on again later, it springs back over 1000 ms.
  ball->on_add_character(true);
  EXPECT_EQ(ball->layers["front"]->rotation, 0);
  ball->layers["front"]->rotation = 20;
  ball->on_add_character(false);
  // Half-way the tilt must have left 20, and after 1100 ms in all the 1000 ms spring must have
  // ended.
  h->advance(500);
  EXPECT_NE(ball->layers["front"]->rotation, 20);
  h->advance(600);
  EXPECT_NEAR(ball->layers["front"]->rotation, 0, 1e-6);
  ball->destroy();
}

// A second call replaces the reflection instead of adding one, and taking it down also removes the
// touch listener.
TEST_F(Gym, OneReflectionAtATimeAndNoneAfterItIsTakenDown) {
  mirror->add_reflection(true, pet);
  mirror->add_reflection(true, pet);
  int shown = 0;
  for (const auto& c : mirror->layers["character"]->children()) shown += c->name == "reflection";
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(mirror->dispatch_touch({0, engine::TouchPhase::began, 200, 100}));
  EXPECT_EQ(touches, 1);
  mirror->add_reflection(false, pet);
  EXPECT_FALSE(reflection());
  // The same touch as before, now without a reflection: the count staying at 1 shows that the
  // listener is gone.
  mirror->dispatch_touch({0, engine::TouchPhase::began, 200, 100});
  EXPECT_EQ(touches, 1);
  mirror->add_reflection(true, nullptr);  // no pet: no reflection, no listeners
  EXPECT_FALSE(reflection());
}

TEST_F(Gym, BuildingTheReflectionRollsNothingAndWritesNoGameData) {
  lib_stats::state().tutorial_mode = false;  // the rolls run only after the tutorial
  auto& data = lib_stats::state().data;
  // Both entries are erased before the copy is taken, so if building the reflection wrote either
  // one, the comparison would fail.
  data["game"].erase("last_shower");
  data["game"].erase("next_sick_time");
  const Json before = data;
  mirror->add_reflection(true, pet);
  ASSERT_TRUE(reflection());
  EXPECT_EQ(lib_stats::state().data, before);
}

// The bike hides its whole front layer while the shadow in the back layer stays. The squat machine
// hides just its weights.
TEST_F(Gym, TheMachinesHideWhatThePetsClipDraws) {
  auto bike = new_room_bicycle(params, room.get());
  bike->on_add_character(true);
  EXPECT_FALSE(bike->layers["front"]->is_visible);
  EXPECT_TRUE(bike->items["shadow"]->is_visible);
  bike->on_add_character(false);
  EXPECT_TRUE(bike->layers["front"]->is_visible);
  auto squat = new_squat_machine(params, room.get());
  // The skew has to be there straight after construction, without a later set.
  EXPECT_EQ(squat->items["base"]->path.x2, -5);
  EXPECT_EQ(squat->items["base"]->path.x3, -8);
  squat->on_add_character(true);
  EXPECT_FALSE(squat->items["weights"]->is_visible);
  bike->destroy();
  squat->destroy();
}

}  // namespace
}  // namespace game::home_lib_inventory
