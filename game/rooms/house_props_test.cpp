// House parts follow day and night; the draggable item lifts, keeps to its margins and parks.
#include "game/rooms/house_props.hpp"

#include "engine/display/stage.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::home_lib_inventory {
namespace {

using rooms::testing::RoomsTest;
using engine::TouchPhase;

// An image spec in the form the definition tables use; the file need not differ in size, so 20 by
// 20 is the default.
Json image(const char* file, double w = 20, double h = 20) {
  return {{"image", std::string("images/t/") + file + ".png"}, {"width", w}, {"height", h}};
}

class House : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    // The stage joins the base fixture's runtime, whose clock the tests advance by hand.
    stage->attach(h->rt());
    layer = std::make_shared<engine::display::Group>();
    stage->insert(layer);
  }
  void TearDown() override {
    // Detached while the base fixture's runtime still exists.
    stage->detach();
    RoomsTest::TearDown();
  }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr layer;
};

TEST_F(House, ANewLookAtNightShowsAtOnceAndAFadeTakesASecond) {
  // Look 1 has a day and a night table; look 2 has a day table alone, which is why its shine_night
  // is gone later.
  const Json def = {{"house_entrances_def", {{{"roof", image("roof")}, {"shine", image("shine")}, {"shine_night", image("shine_n")}},
                                             {{"roof", image("roof2")}, {"shine", image("shine2")}}}}};
  auto entrance = new_house_entrance(Json{{"def", def}}, layer.get());
  // The land's switch: night layers fade in, then the part dims its shine.
  std::weak_ptr<HousePart> w = entrance;
  // Captured weakly, as the part stores this function in itself.
  entrance->set_darkness = [w](std::optional<bool> night, bool instant) {
    auto p = w.lock();
    p->is_night = night;
    p->layers["night"]->alpha = night.value_or(false) ? 1 : 0;
    p->on_set_darkness(night.value_or(false), instant);
  };
  entrance->set_darkness(true, false);
  // Halfway through the 1000 ms, inQuad has covered a quarter of the way, so alpha lies strictly
  // between its ends.
  h->advance(500);
  const double half = entrance->items["shine"]->alpha;
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 1);
  // 1100 ms in total, past the end of the fade.
  h->advance(600);
  EXPECT_DOUBLE_EQ(entrance->items["shine"]->alpha, 0);
  // The new look brings a new shine; after_set calls the switch with the stored night and instant
  // true.
  entrance->set(2);
  EXPECT_EQ(entrance->id, 2);
  EXPECT_DOUBLE_EQ(entrance->items["shine"]->alpha, 0);  // no fade for a new look
  EXPECT_EQ(entrance->layers["night"]->alpha, 1);
  EXPECT_FALSE(entrance->items.count("shine_night"));
  entrance->set_darkness(false, true);
  EXPECT_DOUBLE_EQ(entrance->items["shine"]->alpha, 0.5);
}

TEST_F(House, AWindowLightTintsTheNightGlassOnly) {
  const Json def = {{"house_windows_left_def", {{{"glass", image("g")}, {"frame", image("f")}}, {{"glass_night", image("gn")}}}}};
  auto window = new_house_window(Json{{"def", def}}, layer.get());
  // Look 1 has no night glass: the flag changes and the day glass stays white.
  window->light_on(true);
  EXPECT_TRUE(window->is_light_on);
  EXPECT_EQ(window->items["glass"]->tint, (engine::display::Color{1, 1, 1, 1}));
  window->set(2);
  window->light_on(true);
  EXPECT_EQ(window->items["glass_night"]->tint, (engine::display::Color{1, 179 / 255.f, 0, 1}));
  window->light_on(false);
  EXPECT_EQ(window->items["glass_night"]->tint, (engine::display::Color{74 / 255.f, 20 / 255.f, 140 / 255.f, 1}));
}

TEST_F(House, TheSpongeRisesKeepsToItsMarginsAndParksIgnoringTouches) {
  int calls = 0;
  // Picture 40 by 20, lift 30, margins 10 left, 10 right, 50 top, 10 bottom.
  auto sponge = new_draggable_item(Json{{"sponge", image("sponge", 40, 20)}}, 240, 200, layer.get(),
                                   [&](const engine::TouchEvent&) { ++calls; }, 30, DragLimits{10, 10, 50, 10});
  sponge->touch({0, TouchPhase::began, 240, 200});
  EXPECT_FALSE(sponge->can_move);
  // The lift lasts 50 ms, after which the offset is fixed and y is 200 - 30 = 170.
  h->advance(60);
  EXPECT_NEAR(sponge->y, 170, 1e-6);
  EXPECT_TRUE(sponge->can_move);
  // Dragged far up and left: its edges stay 50 below the top and 10 from the left.
  sponge->touch({0, TouchPhase::moved, -500, -500});
  const auto b = sponge->content_bounds();
  EXPECT_NEAR(b.y_min, shared().screen_top + 50, 1e-6);
  EXPECT_NEAR(b.x_min, shared().screen_left + 10, 1e-6);
  sponge->touch({0, TouchPhase::ended, -500, -500});
  // One call each for the press, the move and the release; the lift itself adds none.
  EXPECT_EQ(calls, 3);
  bool parked = false;
  sponge->park([&] { parked = true; });
  EXPECT_FALSE(sponge->touch({0, TouchPhase::began, 0, 0}));
  // Just past the 250 ms glide.
  h->advance(260);
  EXPECT_TRUE(parked);
  EXPECT_NEAR(sponge->x, 240, 1e-6);
  EXPECT_NEAR(sponge->y, 200, 1e-6);
  parked = false;
  sponge->park([&] { parked = true; }, true);
  EXPECT_TRUE(parked);
  // Without limits it goes anywhere, even off the screen.
  auto free = new_draggable_item(Json{{"cloth", image("cloth")}}, 100, 100, layer.get());
  // With offset 0 the grab is fixed within the press, so the next move works without advancing the
  // clock.
  free->touch({0, TouchPhase::began, 100, 100});
  free->touch({0, TouchPhase::moved, -300, 150});
  EXPECT_NEAR(free->x, -300, 1e-6);
}

}  // namespace
}  // namespace game::home_lib_inventory
