// The curtain: cloths in their layers, waving for two seconds, connected cloths, touches passed on.
#include "game/rooms/curtain.hpp"

#include "game/effects/shaders/shaders.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

class Curtains : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    shaders::register_all();
  }
};

bool waving(const inv::CurtainPtr& c, const std::string& part) { return !c->items.at(part)->effect.name.empty(); }
bool began(const inv::CurtainPtr& c, const std::string& part) {
  return c->touch_part(c->items.at(part), {0, engine::TouchPhase::began, 0, 0});
}

TEST_F(Curtains, AConnectedClothPullsItsPartnerAndAWavingClothIsNotRestarted) {
  auto c = inv::new_curtain(Json{{"id", 1}});
  ASSERT_TRUE(c->items.count("curtain_left") && c->items.count("curtain_right"));
  EXPECT_FALSE(began(c, "curtain_left"));  // the touch goes on to the window beneath
  EXPECT_TRUE(waving(c, "curtain_left"));
  EXPECT_TRUE(waving(c, "curtain_right"));
  EXPECT_EQ(c->items["curtain_left"]->effect.name, "filter.custom.flag_shader_h");
  h->advance(1200);
  // A touch on the waving left cloth changes nothing: both still end at 2000 ms.
  began(c, "curtain_left");
  h->advance(900);
  EXPECT_FALSE(waving(c, "curtain_left"));
  EXPECT_FALSE(waving(c, "curtain_right"));
  // A connected cloth already waving starts again with the touched one.
  began(c, "curtain_right");
  h->advance(1500);
  began(c, "curtain_left");  // right is waving: left does not start
  h->advance(600);
  EXPECT_FALSE(waving(c, "curtain_right"));
}

TEST_F(Curtains, ARestartedPartnerWavesItsFullTwoSeconds) {
  auto c = inv::new_curtain(Json{{"id", 1}});
  c->animate(c->items["curtain_right"]);
  h->advance(1500);
  c->animate(c->items["curtain_left"]);  // as a touch on the idle left cloth would
  c->animate(c->items["curtain_right"]);
  h->advance(1900);
  EXPECT_TRUE(waving(c, "curtain_right"));
  h->advance(200);
  EXPECT_FALSE(waving(c, "curtain_right"));
}

TEST_F(Curtains, ClothsGoIntoTheirLayersAndTheSingleClothWavesFromTheTop) {
  auto c = inv::new_curtain(Json{{"id", 2}});
  EXPECT_EQ(c->items["curtain_left"]->parent(), c->layers["back"].get());  // no layer: behind the rail
  EXPECT_EQ(c->items["curtain"]->parent(), c->layers["front"].get());
  EXPECT_EQ(c->items["curtain"]->props["kind"], "top");
  began(c, "curtain");
  EXPECT_EQ(c->items["curtain"]->effect.name, "filter.custom.flag_shader");
  EXPECT_FALSE(waving(c, "curtain_left"));
}

}  // namespace
}  // namespace game::rooms::testing
