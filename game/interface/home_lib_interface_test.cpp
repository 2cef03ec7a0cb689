// The HUD module: its room ring, its helpers, the touch handler's next-frame press and the
// router's rooms, shops and editor.
#include "game/interface/home_lib_interface.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/constants.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/core/game_scene.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/items_def_food.hpp"

namespace game::home_lib_interface {
namespace {

using rooms::testing::RoomsTest;

// An empty scene. The routing tests compare scene names, so one class can serve for the rooms,
// shops and menus registered below.
class Plain : public engine::scene::Scene {};

using Ads = lib_ads_v2::Facade;

class Hud : public RoomsTest {
 protected:
  // The base runs first because the scene manager, the stage and the ads hook below are built from
  // its `h` and `g`.
  void SetUp() override {
    RoomsTest::SetUp();
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), h->rt().single<engine::tween::Tweens>());
    // These names are the places a press may lead to. "minigame_choose_menu" without the "_x" is
    // not among them: PressesThatChangeNothingEnableTheHudAgain counts the log line for a scene
    // that cannot be opened, and one later test registers the name for itself.
    for (const char* n : {"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom", "home_tolvyland",
                          "spa_reception", "shop_inapps", "shop_food", "shop_wardrobe", "home_gym", "home_hospital_reception",
                          "home_visit_friend", "scene_settings", "minigame_choose_menu_x"})
      scenes->register_scene(n, [] { return std::make_shared<Plain>(); });
    // Unlike the plain scenes this one has its own back handler, which counts its calls.
    // TheBackKeyCases uses the count to tell that the overlay answered the key rather than the
    // HUD.
    scenes->register_scene("hospital_leg", [this] {
      auto s = std::make_shared<GameScene>();
      s->onBackButtonPressed = [this] { ++hospital_backs; };
      return s;
    });
    // A plain pointer into an object the fixture owns, so TearDown has to clear it before `scenes`
    // goes away.
    g->composer = scenes.get();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    // The scenes' root goes in before the native group. The HUD and its popup layer are expected
    // between the two, so this order fixes the child indices 0 to 3 in the stacking test.
    stage->insert(scenes->root());
    native = std::make_shared<engine::display::Group>();
    native->name = "native";
    stage->insert(native);
    h->inspector().watch(stage, scenes.get());
    ads = std::make_shared<Ads>();
    ads->show_exit_shop_ad = [this] { ++exit_ads; };
    g->lib_ads = ads;
  }
  // Order matters here: the HUD is destroyed while the composer and the stage still exist, then
  // the plain composer pointer is cleared, then the objects are released, and the base goes last.
  // Tests may therefore end with the HUD still up.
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
    // When the scene is already current it is not switched again. A test can thus call enter()
    // after an arrow press to play the part of the new room, whose new_interface call enables the
    // HUD and updates its fields.
    if (scenes->current_name() != scene) scenes->goto_scene(scene);
    h->advance(20);
    return new_interface({{"current_scene", scene}});
  }
  // A real press: the touch handler, then time for the deferred action and the fade.
  void press(const Json& target) {
    // Calls the handler directly, without a hit test or a bounce, and ignores its result: a
    // disabled HUD drops the press and the helper says nothing. A HUD must exist, since
    // main_interface() is dereferenced.
    main_interface()->button_handler(target);
    h->advance(400);
  }
  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr native;
  std::shared_ptr<Ads> ads;
  int exit_ads = 0;
  int hospital_backs = 0;
  // A game past the first run, with videos allowed and nothing due.
  void past_first_run() {
    // Tests call this before enter(), because a HUD built on a first run opens the startup dialog
    // and one built with a gift due opens the gift. Tutorial mode off removes the first, a gift
    // date of now removes the second.
    lib_stats::state().tutorial_mode = false;
    lib_stats::get_daily_reward_subscription_date();  // makes the record when missing
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    g->session["show_video"] = true;
  }
  // Gives "" both for an empty slot and for no HUD at all. Slots are independent: the startup,
  // dropdown and tutorial dialogs have their own, so a test must name the slot it means.
  std::string open_popup_name(const char* slot = "popup_dialog") {
    auto p = main_interface() ? main_interface()->popup(slot) : nullptr;
    return p ? p->name : "";
  }
  // Puts the answer on the bus itself, without the ads facade. `success` is a Json value and not a
  // bool so that a test can also send the string "true", which the watch-video dialog must not
  // accept as success.
  void post_video(const Json& success) {
    h->rt().bus().post("rewarded_video_event", {{"action", "playback_ended"}, {"success", success}});
  }
};

// Room numbers start at 1 and follow the order of the ring, so the land is 5 and the bedroom 4.
// With the land off, the ring ends at the bedroom and the land has no number at all.
TEST_F(Hud, TheRingLeavesOutTheLandWhenTheLandIsOff) {
  EXPECT_EQ(scenes_def().size(), 5u);
  EXPECT_EQ(scenes_num_def().at("home_tolvyland"), 5);
  const Json kept = constants::get("tolvyland_enabled");
  constants::set("tolvyland_enabled", false);
  // The ring is kept once it has been built, so a changed constant shows only after this reset.
  reset_scenes_def();
  EXPECT_EQ(scenes_def(),
            (std::vector<std::string>{"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom"}));
  EXPECT_EQ(scenes_num_def().count("home_tolvyland"), 0u);
  EXPECT_EQ(scenes_num_def().at("home_bedroom"), 4);
  // The constant is shared state. Both steps are needed to give later tests the five-room ring
  // again: the value put back, then the kept ring dropped.
  constants::set("tolvyland_enabled", kept);
  reset_scenes_def();
}

// Groups of three are counted from the right and the minus sign is not a digit: "-1000" becomes
// "-1 000", while "-5" and "999" have no full group to split off. Empty text stays empty.
TEST_F(Hud, GroupDigitsSpacesThousandsAndKeepsTheSign) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1200000", "1 200 000"}, {"-1000", "-1 000"}, {"999", "999"}, {"-5", "-5"}, {"1000", "1 000"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(group_digits(in), out) << in;
}

// With no object there is no tween to finish, so the callback must not run even after 300 ms. The
// second half uses a horizontal scale of -1, the way the HUD's left arrow is drawn.
TEST_F(Hud, BounceKeepsAMirroredButtonMirroredAndCallsBackOnlyForAnObject) {
  int called = 0;
  bounce_button(nullptr, [&] { ++called; });
  h->advance(300);
  EXPECT_EQ(called, 0);
  auto arrow = std::make_shared<engine::display::Group>();
  arrow->x_scale = -1;
  bounce_button(arrow, [&] { ++called; });
  // In the middle of the bounce the sign must already hold: a tween towards plain 1 would turn the
  // arrow round on screen. The callback waits for the end, so it has not run yet.
  h->advance(100);
  EXPECT_LT(arrow->x_scale, 0);
  EXPECT_EQ(called, 0);
  h->advance(200);
  EXPECT_EQ(called, 1);
  // The bounce must end on the exact starting scale, or repeated presses would slowly change the
  // button's size.
  EXPECT_DOUBLE_EQ(arrow->x_scale, -1);
  EXPECT_DOUBLE_EQ(arrow->y_scale, 1);
}

TEST_F(Hud, FitAndBoundsHelpers) {
  auto box = std::make_shared<engine::display::Image>("none.png", 200, 50);
  fit_width(box, 100);
  EXPECT_DOUBLE_EQ(box->x_scale, 0.5);
  // Two limits are given and the smaller scale wins: 400 / 200 is 2 and 25 / 50 is 0.5, so both
  // axes take 0.5 and the box fits inside in both directions.
  fit_size(box, 400, 25);
  EXPECT_DOUBLE_EQ(box->y_scale, 0.5);
  // Back to full size, so the box around (100, 100) covers x from 0 to 200 and y from 75 to 125.
  // The point (200, 125) is its corner and x = 201 is just outside.
  box->x_scale = box->y_scale = 1;
  box->x = 100;
  box->y = 100;
  EXPECT_TRUE(is_within_bounds(box, {{"x", 200}, {"y", 125}}));  // the edge counts
  EXPECT_FALSE(is_within_bounds(box, {{"x", 201}, {"y", 100}}));
  // A coordinate that is not a number cannot rule the point out, so the answer is true. The same
  // holds for a null object on the next line.
  EXPECT_TRUE(is_within_bounds(box, {{"x", "far"}, {"y", 0}}));
  EXPECT_TRUE(is_within_bounds(nullptr, {{"x", 0}, {"y", 0}}));
}

TEST_F(Hud, ASecondNewInterfaceKeepsTheHudAndDestroyLeavesNone) {
  auto first = enter("home_kitchen");
  // Disabled first, so that the check on `enabled` below proves the second new_interface call
  // turned the same HUD on again.
  first->enable(false);
  auto second = enter("home_livingroom");
  EXPECT_EQ(first, second);
  EXPECT_TRUE(second->enabled);
  EXPECT_EQ(fields().current_scene, "home_livingroom");
  destroy_interface();
  EXPECT_FALSE(main_interface());
  // With no HUD the back key is not taken, and false leaves it to the caller.
  EXPECT_FALSE(onBackButtonPressed());
  // `first` still owns the destroyed HUD, so a new one cannot get the same address and the
  // pointers really show two objects.
  EXPECT_NE(enter("home_kitchen"), first);
}

// The handler accepts a press by disabling the HUD at once and returning true; the action itself
// waits for the next frame. A second press in between finds the HUD disabled and returns false.
// Were it queued, the left arrow would lead back out of the living room, which the check after 400
// ms would catch.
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
  // Going right through the ring gives direction 1; jumping back to a lower room number gives -1
  // in a later test.
  EXPECT_EQ(fields().scene_direction, 1);
  enter("home_livingroom");
  EXPECT_TRUE(hud->enabled);
}

// The ring wraps at both ends, and a visit leaves out the land: right from the bedroom (4) goes to
// the land (5) at home but to the bathroom (1) on a visit. The spa has no place in the ring, so
// right enters it at the first room and left at the last one, which is the bedroom during a visit.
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
    // The field is compared before any new_interface call for the new room, so it is the router
    // that must have set it along with the scene.
    EXPECT_EQ(fields().current_scene, scenes->current_name() == "spa_reception" ? "" : c.to);
  }
  lib_stats::state().friend_mode = false;
}

TEST_F(Hud, PressesThatChangeNothingEnableTheHudAgain) {
  // Recording starts before the HUD is built, so the counts of one below also cover anything sent
  // while entering the kitchen.
  auto stops = record("stop_character_runtime");
  auto eyes = record("update_character");
  auto hud = enter("home_kitchen");
  // The room asked for is the one shown. Nothing is loaded, but the character is stopped and its
  // eyes reset, once each, and the HUD must not stay disabled, since no new room will come to
  // enable it.
  press({{"name", "status_button"}, {"scene_name", "home_kitchen"}, {"no_bounce", true}});
  EXPECT_TRUE(hud->enabled);
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  EXPECT_EQ(stops->size(), 1u);
  ASSERT_EQ(eyes->size(), 1u);
  EXPECT_EQ((*eyes)[0]["reset_eyes"], true);

  enter("home_tolvyland");
  // On the land the world button leads to the place the player is in, so it too must only give the
  // HUD back.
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
  // The direction comes from the room numbers: the bedroom is 4 and the kitchen 2, so the jump
  // runs to the left and gives -1.
  press({{"name", "status_button"}, {"scene_name", "home_kitchen"}, {"no_bounce", true}});
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  EXPECT_EQ(fields().scene_direction, -1);
  enter("home_kitchen");
  press({{"name", "button_world"}, {"no_transition", true}});
  EXPECT_EQ(scenes->current_name(), "home_tolvyland");
  // The world button ends with -1 although the land's number 5 is above the kitchen's 2, so its
  // direction cannot be worked out from the room numbers as for a need bar.
  EXPECT_EQ(fields().scene_direction, -1);
  EXPECT_EQ(fields().current_scene, "home_tolvyland");
}

TEST_F(Hud, ShopsAndTheEditor) {
  // Furniture outside the house rooms opens the coins shop; closing a shop shows the exit ad.
  auto hud = enter("spa_reception");
  // The spa is not a house room and has no furniture to edit, so the request falls back to the
  // coins shop. The need bars hide while it is open, but the home menu stays.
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
  // The same target in a house room turns the editor on over the room, with no overlay. The arrows
  // stay visible there because the player may walk on while editing.
  press({{"name", "button_buy"}, {"which", "furniture"}});
  EXPECT_TRUE(fields().edit_mode);
  EXPECT_TRUE(hud->is_shown("next_prev"));
  press({{"name", "button_next"}});
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  // The arrow sets this flag so that the editor survives the change of room. The next
  // new_interface call uses it up: edit_mode is on again and the flag is cleared, so a later
  // change of room does not inherit it.
  EXPECT_TRUE(fields().keep_edit_mode);
  EXPECT_TRUE(shop_mode());
  enter("home_livingroom");
  EXPECT_TRUE(fields().edit_mode);
  EXPECT_FALSE(fields().keep_edit_mode);
  press({{"name", "button_close"}});
  EXPECT_FALSE(shop_mode());
  EXPECT_FALSE(fields().edit_mode);
  // Still the one ad from the coins shop: leaving the editor adds none.
  EXPECT_EQ(exit_ads, 1);
}

// The result says whether the key was taken. With true as argument an open shop is left to the
// caller and false comes back. Without it the HUD takes the key: while disabled it swallows it and
// the shop stays open, once enabled it closes the shop.
TEST_F(Hud, TheBackKey) {
  auto hud = enter("home_kitchen");
  press({{"name", "button_buy"}, {"which", "food"}});
  ASSERT_EQ(scenes->overlay_name(), "shop_food");
  EXPECT_FALSE(onBackButtonPressed(true));  // the caller handles it
  hud->enable(false);
  EXPECT_TRUE(onBackButtonPressed());
  // The close would run on a later frame, so time has to pass before an unchanged shop proves
  // anything.
  h->advance(100);
  EXPECT_TRUE(shop_mode());  // disabled: nothing done
  hud->enable(true);
  EXPECT_TRUE(onBackButtonPressed());
  h->advance(100);
  EXPECT_FALSE(shop_mode());
  EXPECT_TRUE(hud->enabled);
}

// The four layers in the inner loop move together and show only for "house", while the home menu
// shows for the three visited places. Currency stays on in each row; the shop and visit-friend
// layers stay off.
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
  // The last row left the HUD as "house", with the need bars shown. Hiding them first is what lets
  // the next call prove that an unknown kind touches no layer.
  hud->set_menu("christmas_tree");
  hud->set_menu("anything");  // unchanged
  EXPECT_FALSE(hud->is_shown("status"));
}

// The HUD adds two stage children, itself and a popup layer, and both must go below the native
// group. Entering a second room must not add them again, and destroying the HUD must take out
// both, which leaves the root and the native group.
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
  past_first_run();
  auto hud = enter("home_kitchen");
  EXPECT_EQ(hud->layers.at("next_prev")->name, "next_prev");
  // A tap goes through the drawn button, unlike press(), so the bounce runs first and the route
  // follows its end. Right after the tap the room is therefore unchanged.
  ASSERT_TRUE(h->tap("button_next"));
  EXPECT_EQ(scenes->current_name(), "home_kitchen");  // waits for the bounce
  h->advance(250);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  // The left arrow is the right one mirrored, so its resting scale is -1.
  EXPECT_DOUBLE_EQ(hud->items.at("button_prev")->x_scale, -1);
  // Disabled, a rectangle over everything takes the touches; keep_touch leaves none.
  EXPECT_TRUE(hud->items.count("block_touch_rect"));
  // The tap is delivered at the arrow's place, hence the ASSERT; the block shows in the room,
  // which would become the kitchen if the arrow had received it.
  ASSERT_TRUE(h->tap("button_prev"));
  h->advance(300);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  enter("home_livingroom");
  // Enabling removes the rectangle again; left behind, it would go on taking touches meant for the
  // room and its buttons.
  EXPECT_FALSE(hud->items.count("block_touch_rect"));
  hud->enable(false, true);
  EXPECT_FALSE(hud->enabled);
  EXPECT_FALSE(hud->items.count("block_touch_rect"));
}

// With cross-promotion on there is one button more in the row, and the friend button gives up its
// slot when the width is under 510. Exactly 510 still keeps it.
TEST_F(Hud, TheFriendButtonMakesRoomForCrossPromotionOnlyBelow510Units) {
  g->zerilo_settings["show_crosspromo_button"] = true;
  struct Case {
    double width;
    bool friend_button;
  };
  for (const Case c : {Case{480, false}, Case{510, true}}) {
    // The width is set before the HUD is built, because the row is laid out then. The destroy at
    // the end of the loop makes the next width build a new one.
    h->rt().screen().window_width = c.width;
    auto hud = enter("home_kitchen");
    EXPECT_EQ(hud->items.count("button_friend") == 1, c.friend_button) << c.width;
    // The row follows the coins counter; the world button keeps its slot from the shop button.
    const double shop = hud->items.at("button_shop")->x;
    // Slots are 33 wide and counted leftwards from the shop button. With the friend button the
    // world button stands at -132, games at -165, the wheel at -198 and cross-promotion at -231 -
    // 11 = -242; without it, at -99, -132, -165 and -209.
    const int slots = c.friend_button ? 4 : 3;
    EXPECT_DOUBLE_EQ(hud->items.at("button_world")->x, shop - 33 * slots) << c.width;
    EXPECT_DOUBLE_EQ(hud->items.at("button_games")->x, shop - 33 * (slots + 1)) << c.width;
    // The wheel's button follows; the cross-promotion button comes last, 11 further left than
    // the row's step.
    EXPECT_DOUBLE_EQ(hud->items.at("button_wheel")->x, shop - 33 * (slots + 2)) << c.width;
    ASSERT_TRUE(hud->items.count("button_crosspromo")) << c.width;
    EXPECT_DOUBLE_EQ(hud->items.at("button_crosspromo")->x, shop - 33 * (slots + 3) - 11) << c.width;
    EXPECT_EQ(hud->items.at("button_crosspromo")->parent(), hud->layers.at("other").get());
    destroy_interface();
  }
  // Without the icon setting the button is not taken at all.
  g->zerilo_settings["show_crosspromo_icon"] = false;
  // show_crosspromo_button is still true from the top of the test, so it is the icon setting alone
  // that keeps the button out.
  EXPECT_FALSE(enter("home_kitchen")->items.count("button_crosspromo"));
}

TEST_F(Hud, TheCrossPromotionButtonOpensTheCarouselOnARelease) {
  g->zerilo_settings.update({{"show_crosspromo_button", true}, {"show_crosspromo_icon", true}, {"showAds", true}});
  // One promoted game with its pictures on disk: the button shows its icon.
  utils::saveTable({{"assets_data", {{{"app_sku", "game.a"},
                                       {"icon", {{"image", "h/icon_a.png"}}},
                                       {"image_landscape", {{"image", "h/wide_a.png"}}}}}}},
                   "crosspromo_icon.json");
  // The pictures are looked up by the last part of the path in the table: "h/icon_a.png" is
  // crosspromo/icon_a.png on disk. The table and the files must exist before the HUD is built.
  std::filesystem::create_directories(docs / "crosspromo");
  for (const char* f : {"icon_a.png", "wide_a.png"}) std::ofstream(docs / "crosspromo" / f) << "png";
  past_first_run();
  auto hud = enter("home_livingroom");
  h->advance(800);
  // The list of opened games belongs to the module and not to the HUD, so the test counts from its
  // present size instead of from zero.
  const auto before = lib_crosspromo_icon::opened().size();
  ASSERT_TRUE(h->tap("button_crosspromo"));
  h->advance(300);
  EXPECT_EQ(lib_crosspromo_icon::opened().size(), before + 1);
  EXPECT_EQ(lib_crosspromo_icon::opened().back(), "game.a");
  lib_crosspromo_icon::destroy();
}

// In the vertical layout the menu becomes a column 25 in from the right edge. Its first button is
// at row_y + 36, which is 61 below the top, and each next one 33 lower, so the fifth stands at
// 193.
TEST_F(Hud, TheVerticalLayoutStacksTheMenuAtTheRightEdge) {
  g->zerilo_settings["ui_direction"] = "vertical";
  g->zerilo_settings["show_crosspromo_button"] = true;
  auto hud = enter("home_kitchen");
  auto& screen = h->rt().screen();
  const double right = screen.screen_origin_x() + screen.actual_content_width();
  const double row_y = screen.screen_origin_y() + 25;
  // The array's order is the order down the column, as `i` gives each button its expected height.
  const char* column[] = {"button_shop", "button_settings", "button_world", "button_crosspromo", "button_wheel"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(hud->items.count(column[i])) << column[i];
    EXPECT_DOUBLE_EQ(hud->items.at(column[i])->x, right - 25) << column[i];
    EXPECT_DOUBLE_EQ(hud->items.at(column[i])->y, row_y + 36 + 33 * i) << column[i];
  }
  // The shop button leaves the shop-menu layer for the other buttons'.
  EXPECT_EQ(hud->items.at("button_shop")->parent(), hud->layers.at("other").get());
  // The games button is not in the column: it stands one step of 33 to the right of the level bar,
  // at the same height.
  EXPECT_DOUBLE_EQ(hud->items.at("button_games")->x, hud->items.at("level")->x + 33);
  EXPECT_DOUBLE_EQ(hud->items.at("button_games")->y, hud->items.at("level")->y);
  for (const char* none : {"button_challenge", "button_friend", "rewarded_coins", "challenge_exclamation"})
    EXPECT_FALSE(hud->items.count(none)) << none;
  // The world-home button stands in the world button's place on the land.
  EXPECT_DOUBLE_EQ(hud->items.at("button_world_home")->y, hud->items.at("button_world")->y);
}

// ---- bars and counters during a visit, the row against the coins counter ----

TEST_F(Hud, DuringAVisitTheBarsAndCountersJumpToTheOwnValues) {
  past_first_run();
  for (const bool visiting : {false, true}) {
    // Both rounds build the HUD at home and let the bars settle for a second. The visit begins
    // only afterwards, so the update event has to look at friend_mode when it arrives and not when
    // the HUD was built.
    auto hud = enter("home_kitchen");
    h->advance(1000);
    lib_stats::state().friend_mode = visiting;
    lib_stats::set_stats_data("food", 20);
    lib_stats::set_stats_data("coins", 12345);
    lib_stats::set_stats_data("progress", 80);
    h->rt().bus().post("update_interface", Json::object());
    // One frame is enough to handle the event but not to finish a bar's movement, so the positions
    // read next are the first ones after the update.
    h->frame();
    auto food = std::dynamic_pointer_cast<StatusMenu>(hud->items.at("status"))->button("food");
    auto level = std::dynamic_pointer_cast<LevelBar>(hud->items.at("level"));
    auto coins = std::dynamic_pointer_cast<CurrencyDisplay>(hud->items.at("coins_display"));
    const double food_y = food->fill->y, level_x = level->fill->x;
    const std::string coins_text = coins->number->text;
    h->advance(3000);
    // At home the bars run to their values; on a visit they stand there from the first frame.
    EXPECT_EQ(food->fill->y == food_y, visiting) << visiting;
    EXPECT_EQ(level->fill->x == level_x, visiting) << visiting;
    // The text was read after one frame, so the coins counter stands at its new value at once in
    // both rounds, with the thousands set apart.
    EXPECT_EQ(coins_text, "12 345");
    lib_stats::state().friend_mode = false;
    destroy_interface();
  }
}

TEST_F(Hud, CoinsFrom999To1000MoveTheRowAndKeepTheOverlap) {
  auto hud = enter("home_kitchen");
  auto coins = std::dynamic_pointer_cast<CurrencyDisplay>(hud->items.at("coins_display"));
  // Measures how far the shop button's right edge reaches over the counter's left edge. It has to
  // stay at 2 units whatever the counter's width, or the row would cover the number or drift away
  // from it.
  auto overlap = [&] { return hud->items.at("button_shop")->content_bounds().x_max - coins->left_x(); };
  set_coins(999);
  h->advance(50);
  EXPECT_NEAR(overlap(), 2, 1e-9);
  std::map<std::string, double> before;
  for (const char* key : {"button_shop", "button_settings", "button_friend", "button_games"})
    before[key] = hud->items.at(key)->x;
  // From "999" to "1 000" the text grows by two characters. The counter's left edge moves, and the
  // whole row has to move by the same amount, not just the button next to it.
  set_coins(1000);
  h->advance(50);
  EXPECT_EQ(coins->number->text, "1 000");
  const double shift = hud->items.at("button_shop")->x - before["button_shop"];
  EXPECT_LT(shift, 0);  // the wider counter pushes the row left
  for (auto& [key, x] : before) EXPECT_NEAR(hud->items.at(key)->x, x + shift, 1e-9) << key;
  EXPECT_NEAR(overlap(), 2, 1e-9);
}

TEST_F(Hud, TheGamesButtonClearsItsNewMark) {
  past_first_run();
  auto hud = enter("home_livingroom");
  // Memory and file are both emptied first, so the mark written to the file below is the only one
  // that the load brings in.
  set_breadcrumbs({{"action", "reset"}});
  set_breadcrumbs({{"action", "save"}});
  Json crumbs = {{"main_menu", {{"button_games", true}}}};
  ASSERT_TRUE(utils::saveTable(crumbs, "breadcrumbs.json"));
  set_breadcrumbs({{"action", "load"}});
  // Loading changes the table alone; the mark on the button appears when the HUD is told to read
  // the table again.
  refresh_hud_breadcrumbs();
  ASSERT_TRUE(hud->items.count("mark_icon_button_games"));
  // game_name picks the scene to open, here the registered one. Opening it must clear the mark in
  // both places, the HUD's item and the table, or the next refresh would draw it again.
  press({{"name", "button_games"}, {"game_name", "minigame_choose_menu_x"}});
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu_x");
  EXPECT_FALSE(hud->items.count("mark_icon_button_games"));
  EXPECT_FALSE(breadcrumbs()->value("main_menu", Json::object()).contains("button_games"));
}

// ---- the tutorial ----

class Tutorial : public Hud {
 protected:
  // Puts the state back to a first run after the base has set up. The gift is dated now so that it
  // cannot open among the tutorial's dialogs, and analytics are recorded from before the first
  // page opens.
  void SetUp() override {
    Hud::SetUp();
    lib_stats::state().tutorial_mode = true;
    lib_stats::get_daily_reward_subscription_date();
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    events = record("analytics_event");
  }
  // A first run opens the startup dialog 250 ms after the HUD is built; the tutorial follows
  // its accept, so the dialog is let open and closed before the page is shown.
  std::shared_ptr<Interface> open(const std::string& room, int page) {
    // 300 ms is just past the 250 ms delay. If the startup dialog were not let open first, its
    // timer would still be running and it would appear over the page under test.
    auto hud = enter(room);
    h->advance(300);
    EXPECT_TRUE(hud->popup("startup_dialog"));
    hud->show_startup_dialog(false);
    hud->show_tutorial_dialog(true, page, false);
    h->advance(20);
    return hud;
  }
  // Page numbers start at 1, so 0 means that no tutorial is open. A HUD must exist, since it is
  // dereferenced.
  int page() {
    auto t = std::dynamic_pointer_cast<TutorialDialog>(main_interface()->popup("popup_dialog_tutorial"));
    return t ? t->page : 0;
  }
  void tap(const char* name) {
    // A failed ASSERT leaves this helper only, not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(h->tap(name)) << name;
    h->advance(400);
  }
  // An event without a log_name reads as "" and matches no name that is asked for here. Each match
  // adds one.
  int sent(const std::string& name) const {
    int n = 0;
    for (const Json& e : *events) n += e.value("log_name", "") == name;
    return n;
  }
  std::shared_ptr<std::vector<Json>> events;
};

TEST_F(Tutorial, EachPageGoesToItsRoom) {
  // Pages 2 to 5 belong to the four rooms in the loop's order, so page 1 leads to the kitchen and
  // page 5 is the living room. One step back from there is page 4, the bedroom.
  open("home_livingroom", 1);
  for (const char* room : {"home_kitchen", "home_bathroom", "home_bedroom", "home_livingroom"}) {
    tap("tutorial_next");
    EXPECT_EQ(scenes->current_name(), room) << page();
    EXPECT_EQ(fields().current_scene, room);
  }
  EXPECT_EQ(page(), 5);
  tap("tutorial_prev");
  EXPECT_EQ(scenes->current_name(), "home_bedroom");
  // A page whose room is shown changes no scene.
  destroy_interface();
  open("home_kitchen", 1);
  // The scene's address is kept because its name would be the same after a reload; an equal
  // pointer shows that page 2 left the running kitchen alone.
  const auto* kitchen = scenes->current();
  tap("tutorial_next");
  EXPECT_EQ(page(), 2);
  EXPECT_EQ(scenes->current(), kitchen);
}

TEST_F(Tutorial, TheFirstPagesLeftArrowIsDimAndInert) {
  open("home_livingroom", 1);
  double x, y;
  // A dim arrow is still on screen and has a place, so the touch is aimed at its coordinates. On
  // page 1 there is no page before it, and neither page nor room may change.
  ASSERT_TRUE(h->position_of("tutorial_prev", x, y));
  h->tap(x, y);
  h->advance(400);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
}

// The tutorial can end by the last page's right arrow, the close button or a tap on the dimmed
// area beside the box. Whichever room it was in, each way turns tutorial mode off and leads to the
// kitchen.
TEST_F(Tutorial, EndingIt) {
  struct Case {
    int page;
    const char* how;  // what is tapped
    const char* room;
  };
  for (const Case& c : {Case{5, "tutorial_next", "home_livingroom"}, Case{2, "tutorial_close", "home_livingroom"},
                        Case{3, "dim", "home_bedroom"}, Case{4, "dim", "home_kitchen"}}) {
    // The previous case switched this off. Without it the next HUD would not count as a first run,
    // and open() would wait for a startup dialog that does not come.
    lib_stats::state().tutorial_mode = true;
    auto hud = open(c.room, c.page);
    if (std::string(c.how) == "dim") {
      // The screen's corner, which lies outside the dialog's box and so hits the dimmed
      // background.
      h->tap(5, 5);
      h->advance(400);
    } else {
      tap(c.how);
    }
    EXPECT_EQ(page(), 0) << c.page << " " << c.how;
    EXPECT_FALSE(lib_stats::state().tutorial_mode);
    EXPECT_EQ(scenes->current_name(), "home_kitchen") << c.page << " " << c.how;
    destroy_interface();
  }
}

TEST_F(Tutorial, ItsCompletionIsSentOnceARun) {
  // Opening on page 4 sends nothing; reaching page 5 does. Going back and forward reaches it a
  // second time, and the count must stay at one.
  open("home_livingroom", 4);
  EXPECT_EQ(sent("tutorial_complete"), 0);
  tap("tutorial_next");
  tap("tutorial_prev");
  tap("tutorial_next");
  EXPECT_EQ(page(), 5);
  EXPECT_EQ(sent("tutorial_complete"), 1);
}

// The steps after the tutorial: on iOS builds the cloud first, then the sign-in the player
// turned on, which offers the cloud save once connected.
TEST_F(Tutorial, TheCloudAndTheSignInAfterIt) {
  // `gpgs` is the player's own choice to sign in and `coppa` marks a child; the last three fields
  // are the calls expected on the facade. On "play" a sign-in needs gpgs true and coppa false. On
  // "itunes" neither flag is needed: an absent connection gives one warning, a present one goes
  // straight to the cloud save.
  struct Case {
    std::string platform;
    bool gpgs, coppa, connected;
    int warnings, user_signins;
    std::size_t loads;
  };
  const std::vector<Case> cases = {
      {"play", false, false, true, 0, 0, 0},  // right after the startup dialog: no sign-in
      {"play", true, true, true, 0, 0, 0},    // a child: no sign-in
      {"play", true, false, false, 0, 1, 0},  // the sign-in fails: nothing offered
      {"play", true, false, true, 0, 1, 1},   // connected: the cloud save is offered
      {"itunes", false, false, false, 1, 0, 0},
      {"itunes", false, false, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A new facade for each case starts its counters and its list of loads at zero.
    auto gn = std::make_shared<lib_gamenetworks::Facade>();
    gn->connected = c.connected;
    g->gamenetworks = gn;
    g->zerilo_settings["targetPlatform"] = c.platform;
    g->zerilo_settings["snapshot_file_name"] = "tolvy_save";
    g->session["gpgs"] = c.gpgs;
    g->session["coppa"] = c.coppa;
    // A case that signs in leaves this set, whether or not the sign-in succeeds, so it is cleared
    // to let each case start without a sign-in under way.
    fields().gpgs_already_signing_in = false;
    tutorial_on_close();
    h->advance(100);
    const std::string label = c.platform + (c.gpgs ? " gpgs" : "") + (c.coppa ? " coppa" : "") + (c.connected ? " on" : "");
    EXPECT_EQ(gn->cloud_warnings, c.warnings) << label;
    EXPECT_EQ(gn->user_signins, c.user_signins) << label;
    EXPECT_EQ(fields().gpgs_already_signing_in, c.user_signins > 0) << label;
    // An ASSERT, since the next line reads the first entry of the list.
    ASSERT_EQ(gn->loads.size(), c.loads) << label;
    if (c.loads) { EXPECT_EQ(gn->loads[0], "tolvy_save"); }
    EXPECT_FALSE(g->utils.loading_img) << label;  // the loading sign goes with the answer
    // A failed sign-in takes the player's choice back, so the game does not keep asking on the
    // strength of an old answer.
    if (c.user_signins && !c.connected) { EXPECT_EQ(g->session["gpgs"], false) << label; }
  }
  g->gamenetworks.reset();
}

// ---- application events ----

TEST_F(Hud, AnHourAwayCountsOnceWithAHud) {
  enter("home_kitchen");
  for (auto [n, v] : {std::pair{"food", 50.0}, {"sleep", 20.0}}) lib_stats::set_stats_data(n, v);
  // The timer is set to now so that just the hour spent suspended is counted, not the time since
  // the state was made.
  lib_stats::set_game_data("stats_update_timer", lib_stats::now(), true);
  h->suspend();
  h->clock().advance(3600 * 1000.0);
  h->resume();
  // Over 3600 s food falls by 25.02 and sleep rises by 66.72, which leaves 24.98 and 86.72, both
  // inside 0 to 100. Counted twice, food would fall by 50.04 and sleep rise by 133.44, past both
  // ends, so a double count cannot go unseen.
  EXPECT_NEAR(lib_stats::stat("food"), 50 - 25.02, 1e-9);
  EXPECT_NEAR(lib_stats::stat("sleep"), 20 + 66.72, 1e-9);
}

// ---- the rewarded-video protocol ----

TEST_F(Hud, TheMarkerOfADestroyedOwnerSwallowsOneAnswer) {
  past_first_run();
  auto hud = enter("home_kitchen");
  ads->ready_videos = {"potion"};
  // The facade holds its answers back, which gives the test time to destroy the owner between the
  // request and the answer it posts by hand.
  ads->hold_video_results = true;
  int rewards = 0, doubled = 0;
  // A reward popup with a double-coins button stays as it is for the swallowed answer.
  hud->show_rewards_dialog(true, 1, false, true);
  hud->popup()->double_game_coins = [&](bool) { ++doubled; };
  auto owner = lib_object::new_object();
  EXPECT_TRUE(offer_rewarded_video("potion", [&] { ++rewards; }, owner));
  EXPECT_EQ(ads->videos_shown, std::vector<std::string>{"potion"});
  owner->destroy();
  // Destroying the owner does not simply drop the pending callback: a marker stays in its place.
  // Without it the late answer would look like one that nobody had asked for, and would be routed
  // to the popup, doubling the player's coins.
  EXPECT_TRUE(hud->video_callback.on_destroy_nil);
  post_video(true);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(doubled, 0);
  // The marker is good for one answer. If it stayed, the next real video would be swallowed as
  // well.
  EXPECT_FALSE(hud->video_callback.is_set());
  post_video(true);  // the next answer is routed
  EXPECT_EQ(doubled, 1);

  // A watch-video dialog is not changed by the swallowed answer either.
  hud->show_watch_video_dialog("true", nullptr, 25, "shop_video", "coins");
  auto owner2 = lib_object::new_object();
  offer_rewarded_video("potion", [&] { ++rewards; }, owner2);
  owner2->destroy();
  post_video(true);
  // An empty state is the dialog's ordinary offer, so the swallowed answer has left it untouched.
  // The one after it reaches the dialog and brings the thanks.
  EXPECT_EQ(hud->popup()->state, "");
  post_video(true);
  EXPECT_EQ(hud->popup()->state, "thanks");
  EXPECT_EQ(rewards, 0);
}

TEST_F(Hud, APendingVideoAnswerGoesOnlyToItsFunction) {
  past_first_run();
  auto hud = enter("home_kitchen");
  ads->ready_videos = {"potion"};
  int rewards = 0, doubled = 0;
  hud->show_rewards_dialog(true, 1, false, true);
  hud->popup()->double_game_coins = [&](bool) { ++doubled; };
  // No owner is given here, and the popup with its own coin-doubling callback is open. The answer
  // must run the function passed in and stop there, as otherwise one video would pay twice.
  offer_rewarded_video("potion", [&] { ++rewards; });
  h->advance(20);  // the stand-in answers on the next frame
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(doubled, 0);
  // Without a video the watch-video popup opens in its error state and nothing is pending.
  ads->ready_videos.clear();
  EXPECT_FALSE(offer_rewarded_video("potion", [&] { ++rewards; }));
  EXPECT_EQ(open_popup_name(), "watch_video_dialog");
  EXPECT_EQ(hud->popup()->state, "error");
  // A callback kept after a failed offer would take the answer to some later, unrelated video.
  EXPECT_FALSE(hud->video_callback.is_set());
}

// Success is the boolean true and nothing else: the string "true" gives the error state. The
// dialog reacts in the house, on the land and over the coins shop, while in the spa with no
// overlay the same answer leaves its state empty.
TEST_F(Hud, TheWatchVideoDialogThanksOnlyForSuccessInItsPlaces) {
  past_first_run();
  struct Case {
    std::string scene, overlay;
    Json success;
    std::string state;
  };
  const std::vector<Case> cases = {
      {"home_kitchen", "", true, "thanks"},       {"home_kitchen", "", "true", "error"},
      {"home_kitchen", "", false, "error"},       {"spa_reception", "", true, ""},
      {"spa_reception", "shop_inapps", true, "thanks"}, {"home_tolvyland", "", true, "thanks"},
  };
  for (const Case& c : cases) {
    auto hud = enter(c.scene);
    // The overlay is opened before the answer is posted because the place is judged from what is
    // on screen when the answer comes.
    if (!c.overlay.empty()) scenes->show_overlay(c.overlay, {});
    h->advance(20);
    hud->show_watch_video_dialog("true", nullptr, 25, "shop_video", "coins");
    post_video(c.success);
    EXPECT_EQ(hud->popup()->state, c.state) << c.scene << " " << c.overlay << " " << c.success;
    hud->destroy_popup();
    if (!c.overlay.empty()) scenes->hide_overlay();
    h->advance(20);
  }
}

// A video left early puts the dialog in its error state; once the next video of its placement
// has loaded, the dialog offers it again.
TEST_F(Hud, TheWatchVideoDialogOffersTheNextVideoOnceItHasLoaded) {
  past_first_run();
  auto hud = enter("home_kitchen");
  hud->show_watch_video_dialog("true", nullptr, 25, "shop_video", "coins");
  post_video(false);
  EXPECT_EQ(hud->popup()->state, "error");
  // A preload event says that some video has loaded, not which one. The dialog has to ask whether
  // its own "shop_video" is ready: the first event finds the list empty and the error stays, the
  // second finds it there and the offer returns.
  const Json loaded{{"action", "preload"}, {"success", true}};
  h->rt().bus().post("rewarded_video_event", Json(loaded));
  EXPECT_EQ(hud->popup()->state, "error");  // another placement's video
  ads->ready_videos = {"shop_video"};
  h->rt().bus().post("rewarded_video_event", Json(loaded));
  EXPECT_EQ(hud->popup()->state, "");
  EXPECT_TRUE(hud->popup()->items.at("video_button")->is_visible);
  hud->destroy_popup();
  // The error-only form names no placement: it stays as it is.
  hud->show_watch_video_dialog("true", nullptr, 0, "", "coins");
  hud->show_watch_video_dialog("set_error");
  // "shop_video" is still in the ready list at this point, so it is the empty placement name that
  // keeps this form in its error state.
  h->rt().bus().post("rewarded_video_event", Json(loaded));
  EXPECT_EQ(hud->popup()->state, "error");
}

// The language list opens in place of either form of the startup dialog, which comes back
// with the back key.
TEST_F(Hud, TheStartupDialogsLanguageListReplacesItInBothForms) {
  auto hud = enter("home_livingroom");
  // The two forms differ in their popup name but share the "startup_dialog" slot, so the same
  // checks serve both.
  for (bool age_gate : {false, true}) {
    g->zerilo_settings["show_age_gate"] = age_gate;
    hud->show_startup_dialog(true);
    h->advance(400);
    ASSERT_TRUE(h->tap("language_frame")) << age_gate;
    h->advance(400);
    EXPECT_EQ(open_popup_name("dropdown_dialog"), "settings_dropdown_menu") << age_gate;
    // The list takes the dialog's place instead of lying over it. The slot must be empty while the
    // list is open, and the back key has to know which form to bring back.
    EXPECT_EQ(open_popup_name("startup_dialog"), "") << age_gate;
    EXPECT_TRUE(onBackButtonPressed());
    EXPECT_EQ(open_popup_name("startup_dialog"), age_gate ? "age_gate_dialog" : "startup_dialog");
    hud->show_startup_dialog(false);
  }
}

// ---- the back key ----

TEST_F(Hud, TheBackKeyCases) {
  // Most steps pass true, which says that the caller has an exit of its own. Even so, an open
  // popup, a treatment overlay and the settings overlay are dealt with here and give true. False
  // comes back when nothing is left to close.
  past_first_run();
  auto hud = enter("home_kitchen");
  int closed = 0;
  // A dropdown list closes and its dialog opens again.
  hud->show_dropdown_menu(true, "language", "1", "startup_dialog");
  EXPECT_TRUE(onBackButtonPressed());
  EXPECT_EQ(open_popup_name("dropdown_dialog"), "");
  EXPECT_EQ(open_popup_name("startup_dialog"), "startup_dialog");
  hud->show_startup_dialog(false);
  // A popup closes; the rate dialog answers nothing on the back key.
  hud->show_rate_dialog(true, [&](int) { ++closed; });
  EXPECT_TRUE(onBackButtonPressed(true));
  // The popup is gone but its callback has not run: leaving by the back key is not counted as an
  // answer.
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(open_popup_name(), "");
  hud->show_tutorial_dialog(true, 2);
  EXPECT_TRUE(onBackButtonPressed());
  EXPECT_EQ(open_popup_name("popup_dialog_tutorial"), "");
  // Disabled: taken, nothing done.
  hud->enable(false);
  EXPECT_TRUE(onBackButtonPressed());
  h->advance(50);
  EXPECT_FALSE(hud->enabled);
  hud->enable(true);
  // A treatment overlay answers it itself; the settings overlay is closed.
  scenes->show_overlay("hospital_leg", {});
  EXPECT_TRUE(onBackButtonPressed(true));
  // Exactly one call to the scene's own handler. The overlay is not closed for it, so the test
  // hides it itself.
  EXPECT_EQ(hospital_backs, 1);
  scenes->hide_overlay();
  hud->show_settings(true);
  ASSERT_EQ(scenes->overlay_name(), "scene_settings");
  EXPECT_TRUE(onBackButtonPressed(true));
  h->advance(50);
  EXPECT_EQ(scenes->overlay_name(), "");
  EXPECT_TRUE(hud->is_shown("status"));
  // Nothing open: the caller's own exit, or the close button.
  EXPECT_FALSE(onBackButtonPressed(true));
  EXPECT_TRUE(onBackButtonPressed());
}

// The settings and achievements overlays come with the game services; until a game has them,
// their buttons leave every layer of the HUD where it was.
TEST_F(Hud, AModeWhoseOverlayIsMissingLeavesTheHudAsItWas) {
  auto hud = enter("home_kitchen");
  // A second scene manager that knows the kitchen alone, so opening the settings overlay must
  // fail. It lives in this test's scope, so the composer has to point back to the fixture's
  // manager before the test ends.
  engine::scene::SceneManager bare(h->rt(), h->rt().single<engine::tween::Tweens>());
  bare.register_scene("home_kitchen", [] { return std::make_shared<Plain>(); });
  bare.goto_scene("home_kitchen");
  g->composer = &bare;
  const char* layers[] = {"other", "status", "next_prev", "currency"};
  press({{"name", "button_settings"}});
  // A press that hid the layers before finding out that the overlay is not there would leave the
  // player with an empty HUD and nothing to close.
  for (const char* layer : layers) EXPECT_TRUE(hud->is_shown(layer)) << layer;
  hud->isVisible = true;
  hud->show_achievements(true);
  EXPECT_TRUE(hud->isVisible);
  EXPECT_EQ(bare.overlay_name(), "");
  g->composer = scenes.get();
  // With the overlay there, the same button hides them.
  press({{"name", "button_settings"}});
  EXPECT_EQ(scenes->overlay_name(), "scene_settings");
  for (const char* layer : layers) EXPECT_FALSE(hud->is_shown(layer)) << layer;
}

// ---- the tiredness gate ----

TEST_F(Hud, TheGateOffersThePotionOfTheMode) {
  past_first_run();
  struct Case {
    std::string scene;
    double sleep;
    bool ill;
    std::string mode;
    int potion;  // 0: the thing starts at once
  };
  // Sleep of 25 still counts as tired and 26 does not. Tiredness alone decides: an ill character
  // with sleep 80 may play. In the gym and the spa the thing starts at once even with sleep 10 and
  // an illness, in either mode tried.
  const std::vector<Case> cases = {
      {"home_kitchen", 25, false, "friend", 1}, {"home_kitchen", 26, false, "friend", 0},
      {"home_kitchen", 10, true, "skip_heal", 3}, {"home_kitchen", 10, true, "", 1},
      {"home_kitchen", 80, true, "", 0},        {"home_gym", 10, true, "", 0},
      {"home_gym", 10, true, "skip_heal", 0},   {"spa_reception", 10, true, "", 0},
      {"spa_reception", 10, true, "skip_heal", 0},
  };
  for (const Case& c : cases) {
    auto hud = enter(c.scene);
    lib_stats::set_stats_data("sleep", c.sleep);
    // A null value clears the illness that an earlier case may have left.
    lib_stats::set_disease(c.ill ? Json("fleas") : Json());
    int went = 0;
    check_can_play_minigame([&] { ++went; }, false, c.mode);
    const std::string what = c.scene + " " + std::to_string(c.sleep) + " " + c.mode;
    EXPECT_EQ(went, c.potion ? 0 : 1) << what;
    auto p = hud->popup();
    EXPECT_EQ(p ? p->name : "", c.potion ? "too_tired_dialog" : "") << what;
    if (p) { EXPECT_EQ(p->data.value("mode", ""), c.mode) << what; }
    // force lets it through
    check_can_play_minigame([&] { ++went; }, true, c.mode);
    // `went` counts over both calls: an offered potion held the first one back, so forcing gives 1
    // in all, and where the first already started it gives 2.
    EXPECT_EQ(went, c.potion ? 1 : 2) << what;
    hud->destroy_popup();
  }
}

TEST_F(Hud, ThePotionIsPaidFromTheOwnStockAndStartsTheThingOnce) {
  past_first_run();
  auto hud = enter("home_kitchen");
  lib_stats::set_stats_data("sleep", 10);
  const double price = items_def_food::get(1)->price;
  const std::string currency = items_def_food::get(1)->currency;
  // One unit more than the price, so that exactly one payment leaves 1. Paying twice or not at all
  // would show in the remainder.
  lib_stats::set_stats_data(currency, price + 1);
  int went = 0;
  check_can_play_minigame([&] { ++went; });
  // One press has to do four things: take the price, fill sleep to 100, close the offer and start
  // the waiting action once.
  ASSERT_TRUE(hud->popup()->press("price_button"));
  EXPECT_EQ(went, 1);
  EXPECT_EQ(lib_stats::stat(currency, true), 1);
  EXPECT_NEAR(lib_stats::stat("sleep", true), 100, 1e-9);
  EXPECT_EQ(open_popup_name(), "");
  // Too few: the buy-more popup, nothing started.
  lib_stats::set_stats_data("sleep", 10);
  check_can_play_minigame([&] { ++went; });
  ASSERT_TRUE(hud->popup()->press("price_button"));
  EXPECT_EQ(went, 1);
  EXPECT_EQ(open_popup_name(), "buy_more_dialog");
  EXPECT_EQ(hud->popup()->data.value("currency", ""), currency);
  // Closing the offer starts nothing.
  check_can_play_minigame([&] { ++went; });
  hud->popup()->press("exit_button");
  h->advance(300);
  EXPECT_EQ(went, 1);
}

TEST_F(Hud, AVideoPotionNeverStartsTheThingOfADestroyedOwner) {
  past_first_run();
  auto hud = enter("home_kitchen");
  // The placement's name comes from the game's constants, with a text to fall back on, so the test
  // uses the same lookup as the game and does not fix the name itself.
  ads->ready_videos = {constants::text("rv_name_sleep", "sleep_potion_video")};
  for (bool destroy : {true, false}) {
    lib_stats::set_stats_data("sleep", 10);
    auto owner = lib_object::new_object();
    int went = 0;
    check_can_play_minigame([&] { ++went; }, false, "", owner);
    ASSERT_TRUE(hud->popup()->press("video_button")) << destroy;
    // The press has asked for the video, and its answer comes on a later frame. Destroying the
    // owner in between must cancel both effects, the start of the action and the refill of sleep.
    if (destroy) owner->destroy();
    h->advance(20);
    EXPECT_EQ(went, destroy ? 0 : 1) << destroy;
    EXPECT_EQ(lib_stats::stat("sleep", true) >= 100, !destroy) << destroy;
  }
}

// ---- due popups ----

TEST_F(Hud, DuePopupsOpenOneAfterAnotherInOrder) {
  past_first_run();
  // Four sources are due at once: a new level, a challenge, two achievements and the daily gift.
  // They have to open one by one in that order, and each achievement gets a popup of its own, so
  // the same name comes up three times.
  g->session["show_new_level"] = true;
  g->session["show_challenge"] = true;
  g->session["achievements_completed"] = {"first", "second"};
  // An empty list undoes the date that past_first_run() set and makes the gift due again.
  lib_stats::state().data["daily_reward_subscription_date"] = Json::array();
  auto hud = enter("home_kitchen");
  struct Step {
    std::string popup;
    double delay;
  };
  for (const Step& s : std::vector<Step>{{"level_rewards_dialog", 750},
                                         {"challenge_reward_popup", 750},
                                         {"challenge_reward_popup", 750},
                                         {"challenge_reward_popup", 750},
                                         {"daily_reward_dialog", 250}}) {
    // Stops 20 ms short of the delay, where nothing may be open yet; the 40 ms below go 20 past
    // it. Closing the popup starts the next wait, so each delay counts from there and not from the
    // entry into the room.
    h->advance(s.delay - 20);
    EXPECT_EQ(open_popup_name(), "") << s.popup;
    // In the gap before a due popup the handler may not both accept the press and disable the HUD,
    // because the popup would then open while the room is changing.
    EXPECT_FALSE(hud->button_handler({{"name", "button_next"}}) && !hud->enabled) << "a press while a popup is due";
    h->advance(40);
    EXPECT_EQ(open_popup_name(), s.popup);
    hud->destroy_popup();
  }
  // The list of achievements is removed once it has been announced, while the level flag stays in
  // the session as false.
  EXPECT_FALSE(g->session.contains("achievements_completed"));
  EXPECT_EQ(g->session["show_new_level"], false);
  EXPECT_EQ(lib_stats::stat("coins", true) > 0, true);
}

TEST_F(Hud, ALevelUpWaitsForTheShopAndTheMiniGameMenuShowsNeither) {
  past_first_run();
  auto hud = enter("home_kitchen");
  // Shop mode is set by hand, with no shop on screen. The flag alone must hold the popup back
  // while the level stays recorded as due, and end_shop_mode() must look at it again.
  shop_mode() = true;
  hud->check_show_next_level(true);
  h->advance(800);
  EXPECT_EQ(open_popup_name(), "");
  EXPECT_EQ(g->session["show_new_level"], true);
  hud->end_shop_mode();
  h->advance(800);
  EXPECT_EQ(open_popup_name(), "level_rewards_dialog");
  hud->destroy_popup();

  // The mini-game menu shows neither popup but may not lose them: both flags stay true until the
  // next home room, where the level comes first.
  scenes->register_scene("minigame_choose_menu", [] { return std::make_shared<Plain>(); });
  scenes->goto_scene("minigame_choose_menu");
  h->advance(20);
  hud->check_show_next_level(true);
  hud->check_show_challenge(true);
  h->advance(800);
  EXPECT_EQ(open_popup_name(), "");
  EXPECT_EQ(g->session["show_new_level"], true);
  EXPECT_EQ(g->session["show_challenge"], true);
  enter("home_bedroom");
  h->advance(800);
  EXPECT_EQ(open_popup_name(), "level_rewards_dialog");
}

// The gift needs a house room or the land, the player's own home, no overlay and no shop mode.
// Each of the other rows breaks one of these conditions.
TEST_F(Hud, TheDailyGiftOnlyInAHomePlaceOnceADay) {
  past_first_run();
  struct Case {
    std::string scene;
    bool visiting, overlay, shop, shown;
  };
  const std::vector<Case> cases = {
      {"home_kitchen", false, false, false, true},          {"home_tolvyland", false, false, false, true},
      {"home_hospital_reception", false, false, false, false}, {"home_visit_friend", false, false, false, false},
      {"spa_reception", false, false, false, false},        {"home_kitchen", true, false, false, false},
      {"home_kitchen", false, true, false, false},          {"home_kitchen", false, false, true, false},
  };
  for (const Case& c : cases) {
    lib_stats::state().data["daily_reward_subscription_date"] = Json::array();
    lib_stats::state().friend_mode = c.visiting;
    shop_mode() = c.shop;
    if (c.overlay) {
      // The scene is switched here first so that enter() finds it current and does not change
      // scenes underneath the overlay that was just opened.
      scenes->goto_scene(c.scene);
      h->advance(20);
      scenes->show_overlay("shop_food", {});
    }
    enter(c.scene);
    h->advance(300);
    EXPECT_EQ(open_popup_name(), c.shown ? "daily_reward_dialog" : "") << c.scene << c.visiting << c.overlay << c.shop;
    if (c.shown) {
      // The block on the keys must hold as long as the gift is on screen and end with it; left on,
      // it would outlive the popup.
      EXPECT_TRUE(g->KEY_EVENT_BLOCKED_HANDELED);
      const double coins = lib_stats::stat("coins", true);
      main_interface()->popup()->press("collect");
      // Collecting pays at the press, before the animation has run. The payment is also what the
      // second entry below relies on to find nothing due the same day.
      EXPECT_EQ(lib_stats::stat("coins", true), coins + 200);
      h->advance(5000);  // the gift's animation, then it closes by itself
      EXPECT_FALSE(g->KEY_EVENT_BLOCKED_HANDELED);
      enter(c.scene);
      h->advance(300);
      EXPECT_EQ(open_popup_name(), "") << "collected today";
    }
    // Each condition is undone at once so that the next row differs from the good case in one
    // point only.
    if (c.overlay) scenes->hide_overlay();
    lib_stats::state().friend_mode = false;
    shop_mode() = false;
  }
}

TEST_F(Hud, AGiftCollectedAt2359IsDueAtMidnight) {
  past_first_run();
  auto hud = enter("home_kitchen");
  std::time_t t = static_cast<std::time_t>(lib_stats::now());
  std::tm local{};
  // Local time is used because the change of day that matters is the one on the player's own
  // clock.
  localtime_r(&t, &local);
  // Seconds left in the local day. At 14:30:00, 52200 s have passed and 34200 remain, so the jump
  // of 34140 lands on 23:59:00 and the later 60 s on midnight. The gift is due after one minute,
  // which shows that calendar days count and not a span of 24 hours.
  const double to_midnight = 86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  h->jump_device_clock(to_midnight - 60);
  lib_stats::state().data["daily_reward_subscription_date"] = Json::array({lib_stats::now()});
  hud->check_show_daily_reward();
  h->advance(300);
  EXPECT_EQ(open_popup_name(), "");
  h->jump_device_clock(60);
  hud->check_show_daily_reward();
  h->advance(300);
  EXPECT_EQ(open_popup_name(), "daily_reward_dialog");
}

// A clock set back pays no gift until it passes the last day one was paid.
TEST_F(Hud, AGiftIsNotPaidAgainForAClockSetBack) {
  past_first_run();
  auto hud = enter("home_kitchen");
  lib_stats::state().data["daily_reward_subscription_date"] = Json::array({lib_stats::now()});
  int day = 0;
  for (int step : {-1, -1, -1, 3, 1}) {  // back three days, forward to today, then tomorrow
    // `day` is the distance from the day paid and runs -1, -2, -3, 0, 1. Comparing for a different
    // day would pay on the first step back; only the last step, a day later than the one recorded,
    // may open the gift.
    day += step;
    h->jump_device_clock(step * 86400.0);
    hud->check_show_daily_reward();
    h->advance(300);
    EXPECT_EQ(open_popup_name(), day >= 1 ? "daily_reward_dialog" : "") << "day " << day;
  }
}

TEST_F(Hud, PopupProtocolDifferences) {
  past_first_run();
  auto hud = enter("home_kitchen");
  // The rate popup in shop mode leaves the open popup open.
  hud->show_buy_more_dialog(true, "coins");
  shop_mode() = true;
  // In shop mode the call must do nothing at all. Closing the open popup first and then declining
  // to show the rate dialog would lose the buy-more offer.
  hud->show_rate_dialog(true, nullptr);
  EXPECT_EQ(open_popup_name(), "buy_more_dialog");
  shop_mode() = false;
  // A special kind other than "christmas" closes the open popup, opens nothing, marks its key.
  EXPECT_TRUE(hud->check_show_special_popup("easter_2026"));
  EXPECT_EQ(open_popup_name(), "");
  EXPECT_EQ(g->session["easter_2026"], true);
  // The key was marked although no popup was shown for it, so the second call has nothing left to
  // do and gives false.
  EXPECT_FALSE(hud->check_show_special_popup("easter_2026"));
  // Closing the special popup starts the sign-in.
  auto networks = std::make_shared<lib_gamenetworks::Facade>();
  g->gamenetworks = networks;
  g->session["gpgs"] = true;
  EXPECT_TRUE(hud->check_show_special_popup("christmas_2026"));
  ASSERT_EQ(open_popup_name(), "specials_dialog");
  hud->popup()->press("exit_button");
  h->advance(300);
  // The sign-in hangs on the popup's closing, so it must come once, after the exit button, and not
  // when the popup opens.
  EXPECT_EQ(networks->signins, 1);
  g->gamenetworks.reset();
}

TEST_F(Hud, ThePopupMovesClearOfTheBanner) {
  past_first_run();
  auto hud = enter("home_kitchen");
  g->zerilo_settings["showAds"] = true;
  ads->banner_shown = true;
  const auto v = lib_overlay::visible_area();
  // A popup's box is centred on the content height, so its edges are half its own height above and
  // below this line.
  const double cy = h->rt().screen().content_height() / 2;
  // A banner at the top pushes the box down to 65 below the screen's top; one at the lower
  // edge lifts it to 15 above the banner, never higher than 5 below the screen's top. Without
  // a banner over the screen (none loaded, or one in the window's band) the box stays.
  struct Case {
    bool on_screen, at_bottom;
  };
  int hid = 0;
  std::vector<std::string> told;
  const auto policy = g->utils.check_show_banner;
  g->utils.check_show_banner = [&told](const std::string& reason, const std::string& phase) { told.push_back(reason + " " + phase); };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    ads->banner_on_screen = c.on_screen;
    ads->banner_at_bottom = c.at_bottom;
    for (double box : {0.0, 150.0, 230.0, 300.0, 340.0}) {
      SCOPED_TRACE(std::to_string(c.on_screen) + std::to_string(c.at_bottom) + " " + std::to_string(box));
      auto p = new_popup("test_popup", "", box);
      // Placed in the slot by hand, since the popup is made directly and destroy_popup() below
      // looks for it there.
      hud->items["popup_dialog"] = p;
      const double dim_y = p->items["full_bg"]->y;
      hud->on_popup_create(p);
      const double box_top = cy - box / 2, box_bottom = cy + box / 2;
      double shift = 0;
      // Take a visible area from 0 to 320 as an example: a box of 230 runs from 45 to 275. Below a
      // top banner its upper edge must be at 65, so it moves down by 20. A box already lower than
      // that gets a negative value here and stays where it is.
      if (box > 0 && c.on_screen && !c.at_bottom) shift = std::max(0.0, v.top + 65 - box_top);
      // In the same example the box's lower edge may reach 320 - 50 - 15 = 255, so 230 moves up by
      // 20. A box of 300 runs from 10 to 310 and needs 55, but may rise just 5 before it meets the
      // upper limit. One of 340 is past that limit already and does not move.
      if (box > 0 && c.on_screen && c.at_bottom)
        shift = std::min(0.0, std::max(v.top + 5 - box_top, v.bottom - 50 - 15 - box_bottom));
      EXPECT_DOUBLE_EQ(p->y, shift);
      // The dimming is a child of the popup and would move with it. The opposite shift keeps it
      // over the whole screen.
      EXPECT_DOUBLE_EQ(p->items["full_bg"]->y, dim_y - shift);
      if (box == 230 && c.at_bottom) {
        EXPECT_LT(shift, 0);  // a tall box does move up
      }
      // One too tall to stand clear of a banner at the lower edge has the banner policy hide
      // the banner while it is open.
      const bool too_tall = box > 0 && c.on_screen && c.at_bottom && box_bottom + shift > v.bottom - 50;
      EXPECT_EQ(told, too_tall ? std::vector<std::string>{"special_popup open"} : std::vector<std::string>{});
      hid += too_tall;
      hud->destroy_popup();
      // The closing call is made only for a popup that had the banner hidden, so the two calls
      // come in pairs and the policy cannot be told of a close without an open.
      EXPECT_EQ(told.size(), too_tall ? 2u : 0u);
      if (too_tall) {
        EXPECT_EQ(told.back(), "special_popup close");
      }
      told.clear();
    }
  }
  EXPECT_GE(hid, 1);  // at least the tallest box, under a banner at the lower edge
  g->utils.check_show_banner = policy;
  ads->banner_on_screen = false;
  ads->banner_at_bottom = false;
}

TEST_F(Hud, AchievementsQueuedWithoutAHudAreAnnouncedInTheNextRoom) {
  past_first_run();
  g->session["achievements_completed"] = {"achievement_happy_shopper"};
  // No HUD exists yet, so the achievement can only wait in the session. Building the HUD in the
  // next room has to find it and, after the usual delay, announce it.
  EXPECT_FALSE(main_interface());
  enter("home_bedroom");
  h->advance(800);
  EXPECT_EQ(open_popup_name(), "challenge_reward_popup");
  EXPECT_FALSE(g->session.contains("achievements_completed"));
}

// ---- the editor's price button ----

TEST_F(Hud, ThePriceButtonUsesBuysOrUnlocks) {
  // The checks go in order. An unlocked item or one with no price is simply used. One above the
  // player's level opens the unlock dialog, whatever the player has. Otherwise the price is taken
  // in the row's currency, coins if none is named, or the buy-more popup opens.
  past_first_run();
  struct Case {
    std::string what;
    Json row;
    double coins, diamonds;
    std::string popup;  // opened instead
    std::vector<bool> told;
    double coins_after, diamonds_after;
  };
  const std::vector<Case> cases = {
      {"free", {{"locked", 0}, {"price", 50}}, 10, 0, "", {true}, 10, 0},
      {"no price", {{"locked", 3}, {"price", 0}}, 10, 0, "", {true}, 10, 0},
      {"coins", {{"locked", 1}, {"price", 50}}, 60, 0, "", {true}, 10, 0},
      {"too few coins", {{"locked", 1}, {"price", 50}}, 40, 0, "buy_more_dialog", {}, 40, 0},
      {"diamonds within the level", {{"locked", 1}, {"price", 3}, {"currency", "diamonds"}}, 0, 5, "", {true}, 0, 2},
      {"too few diamonds", {{"locked", 1}, {"price", 3}, {"currency", "diamonds"}}, 0, 2, "buy_more_dialog", {}, 0, 2},
      {"above the level", {{"locked", 9}, {"price", 100}, {"currency", "diamonds"}}, 0, 5, "locked_dialog", {}, 0, 5},
  };
  // A new id for each case, so that an item bought in one is not already owned in the next.
  int id = 0;
  for (const Case& c : cases) {
    auto hud = enter("home_kitchen");
    lib_stats::set_stats_data("level", 1);
    lib_stats::set_stats_data("coins", c.coins);
    lib_stats::set_stats_data("diamonds", c.diamonds);
    std::vector<bool> told;
    update_price_button({{"data", c.row}, {"save_name", "kit_table"}, {"id", ++id}, {"curr_id", 0}},
                        [&](bool used) { told.push_back(used); });
    // The inner handler is called, which acts at once. That is why the popup and the stats can be
    // read with no time passing.
    hud->_button_handler({{"name", "buy_item_button"}});
    EXPECT_EQ(open_popup_name(), c.popup) << c.what;
    // The room's callback runs when the item is used and stays silent when a popup opened instead,
    // so the room does not show furniture that has not been paid for.
    EXPECT_EQ(told, c.told) << c.what;
    EXPECT_EQ(lib_stats::stat("coins", true), c.coins_after) << c.what;
    EXPECT_EQ(lib_stats::stat("diamonds", true), c.diamonds_after) << c.what;
    // Ownership is recorded only for an item really bought: the two free kinds are used without
    // being entered as owned.
    EXPECT_EQ(lib_stats::is_item_owned("furniture", "kit_table", id), c.told == std::vector<bool>{true} && c.row["locked"] != 0 && c.row["price"] != 0) << c.what;
    if (c.told.size() == 1) { EXPECT_EQ(hud->price_params["curr_id"], id) << c.what; }
    hud->destroy_popup();
  }
  // The unlock dialog takes ceil(100 / 20) diamonds; the room is told only then.
  auto hud = main_interface();
  // The unlock costs 100 / 20 = 5 diamonds although the row's own price is in coins, so 7 leaves
  // 2.
  lib_stats::set_stats_data("diamonds", 7);
  std::vector<bool> told;
  update_price_button({{"data", {{"locked", 9}, {"price", 100}}}, {"save_name", "kit_table"}, {"id", 99}},
                      [&](bool used) { told.push_back(used); });
  hud->_button_handler({{"name", "buy_item_button"}});
  ASSERT_EQ(open_popup_name(), "locked_dialog");
  // Opening the dialog settles nothing yet: the room hears of it after the payment.
  EXPECT_TRUE(told.empty());
  hud->popup()->press("price_button");
  EXPECT_EQ(lib_stats::stat("diamonds", true), 2);
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_TRUE(lib_stats::is_item_owned("furniture", "kit_table", 99));
}

TEST_F(Hud, TheRoofSlidesInAndTheWorldHomeButtonStandsInOnTheLand) {
  auto hud = enter("home_kitchen");
  EXPECT_FALSE(hud->is_shown("shop_bg"));
  press({{"name", "button_buy"}, {"which", "food"}});
  EXPECT_TRUE(hud->is_shown("shop_bg"));
  // The press waits 400 ms, by when the slide must be over and the roof at its resting place.
  EXPECT_DOUBLE_EQ(hud->layers.at("shop_bg")->y, 0);
  press({{"name", "button_close"}});
  enter("home_tolvyland");
  EXPECT_TRUE(hud->items.at("button_world_home")->is_visible);
  EXPECT_FALSE(hud->items.at("button_world")->is_visible);
  press({{"name", "status_button"}, {"scene_name", "home_kitchen"}});
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  // No new_interface call has been made for the kitchen, so the two buttons must change places as
  // part of the jump itself.
  EXPECT_FALSE(hud->items.at("button_world_home")->is_visible);
  EXPECT_TRUE(hud->items.at("button_world")->is_visible);
}

TEST_F(Hud, TheFreeCoinsButtonHidesInFivePlacesAndOpensTheVideoPopup) {
  past_first_run();
  ads->ready_videos = {"shop_video"};
  scenes->register_scene("home_school", [] { return std::make_shared<Plain>(); });
  auto hud = enter("home_kitchen");
  auto button = std::dynamic_pointer_cast<RewardedCoinsButton>(hud->items.at("rewarded_coins"));
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->is_visible);
  // The button hides in the school and must come back by itself in the next ordinary room; the
  // HUD, and with it the button, is the same object throughout.
  enter("home_school");
  EXPECT_FALSE(button->is_visible);
  EXPECT_TRUE(button->keep_hidden);
  enter("home_bedroom");
  EXPECT_TRUE(button->is_visible);
  h->advance(500);
  EXPECT_TRUE(button->animating());
  // Pressed with no video ready: the popup in its error state.
  ads->ready_videos.clear();
  button->press();
  EXPECT_EQ(open_popup_name(), "watch_video_dialog");
  EXPECT_EQ(hud->popup()->state, "error");
  // A paid video: 25 coins and one more shown video.
  const double coins = lib_stats::stat("coins", true);
  // The reward is given through the popup's callback, without playing a video. It pays the coins
  // and also counts the video in the session.
  button->popup_dialog_callback("give_reward", false);
  EXPECT_EQ(lib_stats::stat("coins", true), coins + 25);
  EXPECT_EQ(g->session["shown_videos"], 1);
}

TEST_F(Hud, TheShopKindDecidesBetweenAShopAndTheEditor) {
  // The bar's open tab is the shop shown: active, and it takes no tap ("diamonds" has no tab).
  struct Case {
    std::string scene, which, overlay;
    bool editor;
    std::string tab;
  };
  // An empty or unknown kind is treated as furniture, so it means the editor in a house room and
  // the coins shop elsewhere. Diamonds open the same overlay as coins, but no tab stands for them,
  // so none may look open.
  const std::vector<Case> cases = {
      {"home_kitchen", "furniture", "", true, "furniture"},
      {"home_kitchen", "", "", true, "furniture"},
      {"home_kitchen", "toys", "", true, "furniture"},
      {"spa_reception", "furniture", "shop_inapps", false, "coins"},
      {"spa_reception", "toys", "shop_inapps", false, "coins"},
      {"home_kitchen", "diamonds", "shop_inapps", false, ""},
      {"spa_reception", "food", "shop_food", false, "food"},
  };
  for (const Case& c : cases) {
    auto hud = enter(c.scene);
    press({{"name", "button_buy"}, {"which", c.which}});
    EXPECT_EQ(scenes->overlay_name(), c.overlay) << c.scene << " " << c.which;
    EXPECT_EQ(fields().edit_mode, c.editor) << c.scene << " " << c.which;
    // The shop button doubles as the close button: its target changes while a shop or the editor
    // is open and has to change back afterwards, or the next press would do the opposite of what
    // is shown.
    EXPECT_EQ(hud->items.at("button_shop")->props["target"]["name"], "button_close");
    auto bar = std::dynamic_pointer_cast<ShopMenu>(hud->items.at("shop_menu"));
    ASSERT_TRUE(bar);
    for (auto& [kind, tab] : bar->buttons) {
      const bool open = kind == c.tab;
      EXPECT_EQ(tab->selected, open) << c.scene << " " << c.which << " " << kind;
      EXPECT_EQ(tab->layers.at("on")->is_visible, open) << kind;
      // The open tab takes no taps, so the shop on screen cannot be opened a second time from its
      // own tab.
      EXPECT_EQ(tab->is_enabled, !open) << kind;
    }
    press({{"name", "button_close"}});
    EXPECT_FALSE(shop_mode());
    EXPECT_EQ(hud->items.at("button_shop")->props["target"]["name"], "button_buy");
  }
  // Moving on from the food shop to the clothes shop clears the food tab's "new" mark.
  set_breadcrumbs({{"action", "reset"}});
  auto hud = enter("home_kitchen");
  (*const_cast<Json*>(breadcrumbs()))["shop_menu"] = {{"shop_button_food", true}};
  press({{"name", "button_buy"}, {"which", "food"}});
  // Goes from one shop straight to the other, with no close in between. Leaving the food shop is
  // what counts its mark as seen, so both the table entry and the icon must be gone.
  press({{"name", "button_buy"}, {"which", "clothes"}});
  EXPECT_EQ(scenes->overlay_name(), "shop_wardrobe");
  EXPECT_FALSE(breadcrumbs()->value("shop_menu", Json::object()).value("shop_button_food", false));
  EXPECT_FALSE(std::dynamic_pointer_cast<ShopMenu>(hud->items.at("shop_menu"))->items.count("mark_icon_food"));
}

TEST_F(Hud, BadSessionValuesAndAMissingTableAreReadAsAbsent) {
  past_first_run();
  // Values of the wrong type: text where a boolean and a list are expected. Each has to be read as
  // if it were not there and logged once, and the unrelated key must keep its value.
  g->session["show_new_level"] = "yes";
  g->session["achievements_completed"] = "first";
  g->session["other"] = 7;
  auto hud = enter("home_kitchen");
  h->advance(800);
  EXPECT_EQ(open_popup_name(), "");
  EXPECT_EQ(lines_with("show_new_level is not true or false"), 1);
  EXPECT_EQ(lines_with("achievements_completed is not a list"), 1);
  EXPECT_EQ(g->session["other"], 7);
  destroy_interface();
  // Without its definition file the HUD is still built and walks the house.
  const auto assets = g->resource_dir;
  // The documents folder holds no definition file. Dropping the kept ring makes the next use read
  // from there, fail, and fall back to the five rooms.
  g->resource_dir = docs;
  reset_scenes_def();
  hud = enter("home_kitchen");
  EXPECT_EQ(scenes_def().size(), 5u);
  EXPECT_TRUE(hud->items.count("button_next"));
  // One line in the log, although the ring is used more than once, so the failed read is not
  // repeated with each use.
  EXPECT_EQ(lines_with("cannot read data/home_lib_interface_defs.json"), 1);
  press({{"name", "button_next"}});
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
  // The folder goes back first and the ring is dropped second, so that the next test reads the
  // real definitions.
  g->resource_dir = assets;
  reset_scenes_def();
}

}  // namespace
}  // namespace game::home_lib_interface

namespace game::home_lib_interface {
namespace {

// The HUD keeps to the edges of what the player sees at any window's shape (16:9, 4:3 and a
// tall one), and under a banner at the top its top row stands below the banner, where presses
// reach it; without the banner the row goes back up.
TEST_F(Hud, TheHudKeepsToTheVisibleEdgesAndItsTopRowClearsABanner) {
  // Each window shape takes a full turn: measure the HUD without a banner, put a banner at the
  // top, press a button below it, then take the banner away and measure again.
  past_first_run();
  g->zerilo_settings["design_game_width"] = 360;
  g->zerilo_settings["design_game_height"] = 570;
  const char* const row[] = {"status", "diamonds_display", "coins_display", "button_shop",
                             "button_settings", "button_challenge", "button_world", "button_games"};
  struct Shape {
    int w, h;
  };
  for (const Shape s : {Shape{1138, 640}, Shape{640, 480}, Shape{600, 700}}) {
    SCOPED_TRACE(std::to_string(s.w) + " by " + std::to_string(s.h));
    h->rt().screen().window_width = s.w;
    h->rt().screen().window_height = s.h;
    // The visible area depends on the window, so the overlay state is cleared and loaded again for
    // the new size before `v` is read and the HUD is built.
    g->overlay = {};
    lib_overlay::load();
    const auto v = lib_overlay::visible_area();
    auto hud = enter("home_livingroom");
    // Checks one item's drawn bounds against the visible area, with `top` as the upper limit so
    // that the same check serves with and without a banner. A failed ASSERT leaves just the
    // lambda, and the other items are still checked.
    auto within = [&](const char* key, double top) {
      auto it = hud->items.find(key);
      ASSERT_NE(it, hud->items.end()) << key;
      const auto b = it->second->content_bounds();
      // The need buttons' hidden glow reaches a little past the left edge; the buttons do not.
      EXPECT_GE(b.x_min, v.left - 3) << key;
      EXPECT_LE(b.x_max, v.right + 0.01) << key;
      EXPECT_GE(b.y_min, top - 0.01) << key;
      EXPECT_LE(b.y_max, v.bottom + 0.01) << key;
    };
    for (const char* key : row) within(key, v.top);
    for (const char* key : {"button_next", "button_prev"}) within(key, v.top);
    // Kept as the reference: with the banner the row must stand at least 50 lower, and afterwards
    // return to this very height and not merely come near the top.
    const double settings_y = hud->items.at("button_settings")->content_bounds().y_min;

    ads->banner_on_screen = true;  // a network's banner at the top, 50 high
    // The HUD was built before the banner appeared, so it has to notice the change by itself while
    // time runs.
    h->advance(200);
    for (const char* key : row) within(key, v.top + 50);
    EXPECT_GE(hud->items.at("button_settings")->content_bounds().y_min, settings_y + 50);
    // A top banner concerns the top row. The arrows keep their 7 units from the lower edge, so the
    // HUD must not be moved as a whole.
    EXPECT_NEAR(hud->items.at("button_next")->content_bounds().y_max, v.bottom - 7, 0.01);  // the arrows stay
    // A tap and not press(), because the point is that a touch at the button's new place reaches
    // it.
    ASSERT_TRUE(h->tap("button_settings"));
    h->advance(400);
    EXPECT_EQ(scenes->overlay_name(), "scene_settings");
    scenes->hide_overlay();
    h->advance(400);

    ads->banner_on_screen = false;
    h->advance(200);
    EXPECT_NEAR(hud->items.at("button_settings")->content_bounds().y_min, settings_y, 0.01);
    destroy_interface();
    // The side bars made by the overlay load stay on the stage when the HUD goes. They are removed
    // here so that the next shape's load does not add to them; which of the four exist depends on
    // the shape, hence the test for null.
    for (const char* bar : {"design_bar_left", "design_bar_right", "design_bar_top", "design_bar_bottom"})
      if (auto b = stage->find(bar)) b->remove_self();
  }
}

}  // namespace
}  // namespace game::home_lib_interface
