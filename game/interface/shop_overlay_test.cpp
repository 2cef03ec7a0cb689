// The shop overlays over a room: the room is not drawn while a shop's opaque background stands
// still over the whole screen, and is drawn again whenever the shop moves or goes.
#include "game/interface/shop_overlay.hpp"

#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/interface/shop_potions.hpp"
#include "game/interface/shop_wardrobe.hpp"

namespace game::home_lib_interface {
namespace {

class ShopOverlayTest : public testing::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    register_wardrobe_shop(*scenes);
    register_potion_shop(*scenes);
  }
  // As the HUD's store button opens a shop.
  static engine::scene::OverlayOptions slide_in() {
    engine::scene::OverlayOptions o;
    o.effect = "fromTop";
    o.time = 200;
    o.is_modal = true;
    return o;
  }
  bool room_drawn() const { return scenes->get_scene("home_livingroom")->view()->is_visible; }
  engine::display::NodePtr background() const {
    auto* s = dynamic_cast<ShopOverlayScene*>(scenes->overlay());
    if (!s || !s->shop) return nullptr;
    for (const auto& c : s->shop->layers.at("back")->children())
      if (c->name == "background") return c;
    return nullptr;
  }
};

TEST_F(ShopOverlayTest, TheRoomIsHiddenOnlyWhileTheShopStandsOverIt) {
  ASSERT_TRUE(scenes->show_overlay("shop_wardrobe", slide_in()));
  h->advance(100);
  EXPECT_TRUE(room_drawn()) << "the shop slides in over the room";
  h->advance(200);
  EXPECT_FALSE(room_drawn());
  // Another shop opened from the bar: the room shows under its slide, then hides again.
  ASSERT_TRUE(scenes->show_overlay("shop_potions", slide_in()));
  h->advance(100);
  EXPECT_TRUE(room_drawn());
  h->advance(200);
  EXPECT_FALSE(room_drawn());
  scenes->hide_overlay("fromTop", 200);
  EXPECT_TRUE(room_drawn()) << "the room shows as soon as the shop starts to go";
  h->advance(400);
  EXPECT_TRUE(room_drawn());
}

TEST_F(ShopOverlayTest, TheRoomStaysDrawnUnderABackgroundThatLetsItThrough) {
  for (const auto& [key, value] : std::vector<std::pair<std::string, double>>{{"alpha", 0.5}, {"x", 60}, {"rotation", 5}}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(scenes->show_overlay("shop_wardrobe", slide_in()));
    h->advance(50);
    auto bg = background();
    ASSERT_TRUE(bg);
    bg->set_number(key, value);
    h->advance(300);
    EXPECT_TRUE(room_drawn());
    scenes->hide_overlay("", 0);
    h->advance(50);
  }
}

TEST_F(ShopOverlayTest, AShopShownAsAScenePutsNothingOutOfSight) {
  ASSERT_TRUE(scenes->goto_scene("shop_wardrobe"));
  h->advance(600);
  ASSERT_EQ(scenes->current_name(), "shop_wardrobe");
  EXPECT_TRUE(scenes->current()->view()->is_visible);
}

TEST_F(ShopOverlayTest, LeavingTheRoomWithAShopOpenDrawsTheRoomAgainAtOnce) {
  ASSERT_TRUE(scenes->show_overlay("shop_wardrobe", slide_in()));
  h->advance(300);
  ASSERT_FALSE(room_drawn());
  // The shop goes first; the room is drawn through the change of scene.
  scenes->goto_scene("home_kitchen", {"fade", 400, {}});
  EXPECT_EQ(scenes->overlay(), nullptr);
  EXPECT_TRUE(room_drawn());
}

}  // namespace
}  // namespace game::home_lib_interface
