// The HUD module: its room ring, its helpers, the touch handler's next-frame press and the
// router's rooms, shops and editor.
#include "game/interface/home_lib_interface.hpp"

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/constants.hpp"

namespace game::home_lib_interface {
namespace {

using rooms::testing::RoomsTest;

class Plain : public engine::scene::Scene {};

class Ads : public AdFacade {
 public:
  bool is_banner_shown() const override { return false; }
};

class Hud : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), h->rt().single<engine::tween::Tweens>());
    for (const char* n : {"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom", "home_tolvyland",
                          "spa_reception", "shop_inapps", "shop_food"})
      scenes->register_scene(n, [] { return std::make_shared<Plain>(); });
    g->composer = scenes.get();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    stage->insert(scenes->root());
    native = std::make_shared<engine::display::Group>();
    native->name = "native";
    stage->insert(native);
    h->inspector().watch(stage, scenes.get());
    ads = std::make_shared<Ads>();
    ads->show_exit_shop_ad = [this] { ++exit_ads; };
    g->lib_ads = ads;
  }
  void TearDown() override {
    destroy_interface();
    g->composer = nullptr;
    g->stage.reset();
    stage.reset();
    scenes.reset();
    RoomsTest::TearDown();
  }
  // Opens the scene at once and lets it build (or enable) the HUD there, as a room does.
  std::shared_ptr<Interface> enter(const std::string& scene) {
    if (scenes->current_name() != scene) scenes->goto_scene(scene);
    h->advance(20);
    return new_interface({{"current_scene", scene}});
  }
  // A real press: the touch handler, then time for the deferred action and the fade.
  void press(const Json& target) {
    main_interface()->button_handler(target);
    h->advance(400);
  }
  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr native;
  std::shared_ptr<Ads> ads;
  int exit_ads = 0;
};

TEST_F(Hud, TheRingLeavesOutTheLandWhenTheLandIsOff) {
  EXPECT_EQ(scenes_def().size(), 5u);
  EXPECT_EQ(scenes_num_def().at("home_tolvyland"), 5);
  const Json kept = constants::get("tolvyland_enabled");
  constants::set("tolvyland_enabled", false);
  reset_scenes_def();
  EXPECT_EQ(scenes_def(),
            (std::vector<std::string>{"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom"}));
  EXPECT_EQ(scenes_num_def().count("home_tolvyland"), 0u);
  EXPECT_EQ(scenes_num_def().at("home_bedroom"), 4);
  constants::set("tolvyland_enabled", kept);
  reset_scenes_def();
}

TEST_F(Hud, GroupDigitsSpacesThousandsAndKeepsTheSign) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1200000", "1 200 000"}, {"-1000", "-1 000"}, {"999", "999"}, {"-5", "-5"}, {"1000", "1 000"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(group_digits(in), out) << in;
}

TEST_F(Hud, BounceKeepsAMirroredButtonMirroredAndCallsBackOnlyForAnObject) {
  int called = 0;
  bounce_button(nullptr, [&] { ++called; });
  h->advance(300);
  EXPECT_EQ(called, 0);
  auto arrow = std::make_shared<engine::display::Group>();
  arrow->x_scale = -1;
  bounce_button(arrow, [&] { ++called; });
  h->advance(100);
  EXPECT_LT(arrow->x_scale, 0);
  EXPECT_EQ(called, 0);
  h->advance(200);
  EXPECT_EQ(called, 1);
  EXPECT_DOUBLE_EQ(arrow->x_scale, -1);
  EXPECT_DOUBLE_EQ(arrow->y_scale, 1);
}

TEST_F(Hud, FitAndBoundsHelpers) {
  auto box = std::make_shared<engine::display::Image>("none.png", 200, 50);
  fit_width(box, 100);
  EXPECT_DOUBLE_EQ(box->x_scale, 0.5);
  fit_size(box, 400, 25);
  EXPECT_DOUBLE_EQ(box->y_scale, 0.5);
  box->x_scale = box->y_scale = 1;
  box->x = 100;
  box->y = 100;
  EXPECT_TRUE(is_within_bounds(box, {{"x", 200}, {"y", 125}}));  // the edge counts
  EXPECT_FALSE(is_within_bounds(box, {{"x", 201}, {"y", 100}}));
  EXPECT_TRUE(is_within_bounds(box, {{"x", "far"}, {"y", 0}}));
  EXPECT_TRUE(is_within_bounds(nullptr, {{"x", 0}, {"y", 0}}));
}

TEST_F(Hud, ASecondNewInterfaceKeepsTheHudAndDestroyLeavesNone) {
  auto first = enter("home_kitchen");
  first->enable(false);
  auto second = enter("home_livingroom");
  EXPECT_EQ(first, second);
  EXPECT_TRUE(second->enabled);
  EXPECT_EQ(fields().current_scene, "home_livingroom");
  destroy_interface();
  EXPECT_FALSE(main_interface());
  EXPECT_FALSE(onBackButtonPressed());
  EXPECT_NE(enter("home_kitchen"), first);
}

TEST_F(Hud, APressRunsOnTheNextFrameAndDropsPressesMeanwhile) {
  auto hud = enter("home_kitchen");
  EXPECT_TRUE(hud->button_handler({{"name", "button_next"}}));
  EXPECT_FALSE(hud->enabled);
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  EXPECT_FALSE(hud->button_handler({{"name", "button_prev"}}));  // dropped, not queued
  h->advance(20);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  h->advance(400);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  EXPECT_FALSE(hud->enabled);  // until the next room's new_interface
  EXPECT_EQ(fields().scene_direction, 1);
  enter("home_livingroom");
  EXPECT_TRUE(hud->enabled);
}

TEST_F(Hud, TheArrowsWalkTheRing) {
  struct Case {
    std::string from, button;
    bool visiting;
    std::string to;
  };
  const std::vector<Case> cases = {
      {"home_bedroom", "button_next", false, "home_tolvyland"},
      {"home_bedroom", "button_next", true, "home_bathroom"},
      {"home_bathroom", "button_prev", false, "home_tolvyland"},
      {"home_bathroom", "button_prev", true, "home_bedroom"},
      {"home_tolvyland", "button_next", false, "home_bathroom"},
      {"spa_reception", "button_next", false, "home_bathroom"},
      {"spa_reception", "button_prev", false, "home_tolvyland"},
      {"spa_reception", "button_prev", true, "home_bedroom"},
  };
  for (const auto& c : cases) {
    lib_stats::state().friend_mode = c.visiting;
    enter(c.from);
    press({{"name", c.button}});
    EXPECT_EQ(scenes->current_name(), c.to) << c.from << " " << c.button << (c.visiting ? " visiting" : "");
    EXPECT_EQ(fields().current_scene, scenes->current_name() == "spa_reception" ? "" : c.to);
  }
  lib_stats::state().friend_mode = false;
}

TEST_F(Hud, PressesThatChangeNothingEnableTheHudAgain) {
  auto stops = record("stop_character_runtime");
  auto eyes = record("update_character");
  auto hud = enter("home_kitchen");
  press({{"name", "status_button"}, {"scene_name", "home_kitchen"}, {"no_bounce", true}});
  EXPECT_TRUE(hud->enabled);
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  EXPECT_EQ(stops->size(), 1u);
  ASSERT_EQ(eyes->size(), 1u);
  EXPECT_EQ((*eyes)[0]["reset_eyes"], true);

  enter("home_tolvyland");
  press({{"name", "button_world"}});
  EXPECT_TRUE(hud->enabled);
  // A scene that is not there yet: logged, and the HUD is usable again.
  press({{"name", "button_games"}});
  EXPECT_TRUE(hud->enabled);
  EXPECT_EQ(scenes->current_name(), "home_tolvyland");
  EXPECT_EQ(lines_with("minigame_choose_menu cannot be opened"), 1);
  press({{"name", "no_such_button"}});
  EXPECT_TRUE(hud->enabled);
}

TEST_F(Hud, TheNeedBarsAndTheWorldButtonJumpAndSetTheDirection) {
  enter("home_bedroom");
  press({{"name", "status_button"}, {"scene_name", "home_kitchen"}, {"no_bounce", true}});
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  EXPECT_EQ(fields().scene_direction, -1);
  enter("home_kitchen");
  press({{"name", "button_world"}, {"no_transition", true}});
  EXPECT_EQ(scenes->current_name(), "home_tolvyland");
  EXPECT_EQ(fields().scene_direction, -1);
  EXPECT_EQ(fields().current_scene, "home_tolvyland");
}

TEST_F(Hud, ShopsAndTheEditor) {
  // Furniture outside the house rooms opens the coins shop; closing a shop shows the exit ad.
  auto hud = enter("spa_reception");
  press({{"name", "button_buy"}, {"which", "furniture"}});
  EXPECT_EQ(scenes->overlay_name(), "shop_inapps");
  EXPECT_TRUE(shop_mode());
  EXPECT_FALSE(fields().edit_mode);
  EXPECT_FALSE(hud->is_shown("status"));
  EXPECT_TRUE(hud->is_shown("home_menu"));
  press({{"name", "button_close"}});
  EXPECT_FALSE(shop_mode());
  EXPECT_EQ(scenes->overlay_name(), "");
  EXPECT_EQ(exit_ads, 1);
  EXPECT_TRUE(hud->is_shown("status"));
  EXPECT_TRUE(hud->enabled);

  // In a house room it is the editor; the arrows carry it into the next room; closing it
  // shows no ad.
  enter("home_kitchen");
  press({{"name", "button_buy"}, {"which", "furniture"}});
  EXPECT_TRUE(fields().edit_mode);
  EXPECT_TRUE(hud->is_shown("next_prev"));
  press({{"name", "button_next"}});
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  EXPECT_TRUE(fields().keep_edit_mode);
  EXPECT_TRUE(shop_mode());
  enter("home_livingroom");
  EXPECT_TRUE(fields().edit_mode);
  EXPECT_FALSE(fields().keep_edit_mode);
  press({{"name", "button_close"}});
  EXPECT_FALSE(shop_mode());
  EXPECT_FALSE(fields().edit_mode);
  EXPECT_EQ(exit_ads, 1);
}

TEST_F(Hud, TheBackKey) {
  auto hud = enter("home_kitchen");
  press({{"name", "button_buy"}, {"which", "food"}});
  ASSERT_EQ(scenes->overlay_name(), "shop_food");
  EXPECT_FALSE(onBackButtonPressed(true));  // the caller handles it
  hud->enable(false);
  EXPECT_TRUE(onBackButtonPressed());
  h->advance(100);
  EXPECT_TRUE(shop_mode());  // disabled: nothing done
  hud->enable(true);
  EXPECT_TRUE(onBackButtonPressed());
  h->advance(100);
  EXPECT_FALSE(shop_mode());
  EXPECT_TRUE(hud->enabled);
}

TEST_F(Hud, SetMenuRows) {
  auto hud = enter("home_kitchen");
  struct Row {
    std::string kind;
    bool main, home, currency;
  };
  for (const Row& r : std::vector<Row>{{"christmas_tree", false, false, true},
                                       {"spa", false, true, true},
                                       {"hospital", false, true, true},
                                       {"home_disco", false, true, true},
                                       {"house", true, false, true}}) {
    hud->set_menu(r.kind);
    for (const char* l : {"next_prev", "other", "status", "shop_menu"}) EXPECT_EQ(hud->is_shown(l), r.main) << r.kind;
    EXPECT_FALSE(hud->is_shown("shop"));
    EXPECT_FALSE(hud->is_shown("visit_friend"));
    EXPECT_EQ(hud->is_shown("home_menu"), r.home) << r.kind;
    EXPECT_EQ(hud->is_shown("currency"), r.currency);
  }
  hud->set_menu("christmas_tree");
  hud->set_menu("anything");  // unchanged
  EXPECT_FALSE(hud->is_shown("status"));
}

TEST_F(Hud, TheHudSitsBetweenTheScenesAndTheNativeLayerWithItsPopupsAbove) {
  auto hud = enter("home_kitchen");
  ASSERT_EQ(stage->num_children(), 4u);
  EXPECT_EQ(stage->child(0), scenes->root());
  EXPECT_EQ(stage->child(1), hud);
  EXPECT_EQ(stage->child(2)->name, "popups_layer");
  EXPECT_EQ(stage->child(3), native);
  enter("home_livingroom");
  EXPECT_EQ(stage->num_children(), 4u);
  destroy_interface();
  EXPECT_EQ(stage->num_children(), 2u);
}

TEST_F(Hud, TappingANamedButtonBouncesItThenRoutes) {
  auto hud = enter("home_kitchen");
  EXPECT_EQ(hud->layers.at("next_prev")->name, "next_prev");
  ASSERT_TRUE(h->tap("button_next"));
  EXPECT_EQ(scenes->current_name(), "home_kitchen");  // waits for the bounce
  h->advance(250);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  EXPECT_DOUBLE_EQ(hud->items.at("button_prev")->x_scale, -1);
  // Disabled, a rectangle over everything takes the touches; keep_touch leaves none.
  EXPECT_TRUE(hud->items.count("block_touch_rect"));
  ASSERT_TRUE(h->tap("button_prev"));
  h->advance(300);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  enter("home_livingroom");
  EXPECT_FALSE(hud->items.count("block_touch_rect"));
  hud->enable(false, true);
  EXPECT_FALSE(hud->enabled);
  EXPECT_FALSE(hud->items.count("block_touch_rect"));
}

TEST_F(Hud, TheFriendButtonMakesRoomForCrossPromotionOnlyBelow510Units) {
  g->zerilo_settings["show_crosspromo_button"] = true;
  struct Case {
    double width;
    bool friend_button;
  };
  for (const Case c : {Case{480, false}, Case{510, true}}) {
    h->rt().screen().window_width = c.width;
    auto hud = enter("home_kitchen");
    EXPECT_EQ(hud->items.count("button_friend") == 1, c.friend_button) << c.width;
    const double right = h->rt().screen().screen_origin_x() + h->rt().screen().actual_content_width();
    EXPECT_DOUBLE_EQ(hud->items.at("button_shop")->x, right - 90);
    EXPECT_DOUBLE_EQ(hud->items.at("button_world")->x, right - 90 - 33 * (c.friend_button ? 4 : 3)) << c.width;
    destroy_interface();
  }
}

}  // namespace
}  // namespace game::home_lib_interface
