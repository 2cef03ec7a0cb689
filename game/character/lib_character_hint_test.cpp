/*
 * Drives the gesture hint through a pet that accepts touches, in simulated time. The fixture finds
 * the hint in the pet's items table and counts ring starts through sprite listeners. The tests
 * give a command, let the clock run to a known point of the gesture and compare the ring count,
 * the hand's place and whether the hint is still there.
 */
#include "game/character/lib_character_hint.hpp"

#include <gtest/gtest.h>

#include "game/character/character_test_support.hpp"

namespace game::testing {
namespace {

using engine::TouchPhase;
namespace lc = lib_character;

class Hints : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    lc::Options o;
    o.char_touch = true;
    pet = make_pet(o);
    run_for(50);
  }
  // Null when the pet has no such item, so the tests use it to ask whether a hint is up at all.
  lc::HintPtr hint() const {
    auto it = pet->items.find("swipe_hint");
    return it == pet->items.end() ? nullptr : std::dynamic_pointer_cast<lc::Hint>(it->second);
  }
  // Counts the rings that start playing.
  int* count_clicks(const lc::HintPtr& h) {
    for (auto& c : h->circles)
      c->add_sprite_listener([this](const engine::display::SpriteEvent& e) {
        if (e.phase == engine::display::SpriteEvent::began) ++clicks;
      });
    return &clicks;
  }
  lc::CharacterPtr pet;
  int clicks = 0;
};

TEST_F(Hints, DoubleTapHintPressesTwiceEveryCycleUntilThePetIsTouched) {
  pet->hint_command(10);
  auto h = hint();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->direction, "cc");
  EXPECT_EQ(h->y, -70);
  EXPECT_EQ(h->parent(), pet.get());
  count_clicks(h);
  run_for(1700);
  EXPECT_EQ(clicks, 2);
  EXPECT_NEAR(h->hand->alpha, 1, 1e-9);
  run_for(1750);
  EXPECT_EQ(clicks, 4);
  touch(TouchPhase::began, 240, 200);
  touch(TouchPhase::ended, 240, 200);
  EXPECT_FALSE(hint());
}

TEST_F(Hints, EachCommandShowsItsGesture) {
  struct Case {
    int index;
    std::string direction;
    double x, y;  // where the hand is once its stroke has run
  };
  // Display y points down, so "n" ends at -80 and "s" at 80; a tap leaves the hand at the origin.
  const Case cases[] = {{3, "n", 0, -80}, {7, "e", 80, 0}, {2, "s", 0, 80}, {9, "w", -80, 0}, {4, "c", 0, 0}};
  for (const Case& c : cases) {
    pet->hint_command(c.index);
    auto h = hint();
    ASSERT_TRUE(h) << c.index;
    EXPECT_EQ(h->direction, c.direction);
    count_clicks(h);
    run_for(800);
    EXPECT_NEAR(h->hand->x, c.x, 1) << c.direction;
    EXPECT_NEAR(h->hand->y, c.y, 1) << c.direction;
    // Together with the 800 ms above this makes 2500 ms, two whole cycles.
    run_for(1250 * 2 - 800);
    EXPECT_EQ(clicks, 2) << "one gesture every 1250 ms for " << c.direction;
    // The counter belongs to the fixture and is shared by the cases.
    clicks = 0;
  }
  pet->hint_command(false);
  EXPECT_FALSE(hint());
  pet->is_walking = true;
  pet->hint_command(3);
  EXPECT_FALSE(hint()) << "no hint while the pet walks";
}

TEST_F(Hints, HandTurnsWithThePetsFacing) {
  pet->x_scale = -1;
  pet->hint_command(5);
  auto h = hint();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->facing, -1);
  EXPECT_EQ(h->hand->rotation, 35);
  EXPECT_EQ(h->hand->x_scale, -1);
  EXPECT_NEAR(h->hand->path.x1, -4, 1e-9);
  EXPECT_NEAR(h->hand->path.y4, 2, 1e-9);
}

}  // namespace
}  // namespace game::testing
