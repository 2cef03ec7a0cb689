// The mini-game menu: the working list with its rent offer and badges, the hen's wake-up
// rule, the grid's layout, the scene's buttons, the back key and the doctor games.
#include "game/minigames/menu/choose_menu.hpp"

#include <cmath>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_choose_menu {
namespace {

namespace hli = home_lib_interface;
using rooms::testing::RoomsTest;

class Plain : public engine::scene::Scene {};

class Menus : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), h->rt().single<engine::tween::Tweens>());
    for (const char* n : {"home_livingroom", "home_kitchen", "minigame_golf", "minigame_hen", "minigame_archer",
                          "minigame_bush", "minigame_ant_smasher", "hospital_fleas_room", "hospital_leg_room"})
      scenes->register_scene(n, [] { return std::make_shared<Plain>(); });
    register_scenes(*scenes);
    stage = show_scenes(*scenes);
    ads = std::make_shared<lib_ads_v2::Facade>();
    g->lib_ads = ads;
    lib_stats::state().tutorial_mode = false;
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    g->session["show_video"] = true;
  }
  void TearDown() override {
    hli::destroy_interface();
    g->composer = nullptr;
    g->stage.reset();
    stage.reset();
    scenes.reset();
    RoomsTest::TearDown();
  }
  void level(int n) { lib_stats::set_stats_data("level", n, true); }
  MenuScene* enter() {
    scenes->goto_scene("minigame_choose_menu");
    h->advance(50);
    return dynamic_cast<MenuScene*>(scenes->get_scene("minigame_choose_menu"));
  }
  std::shared_ptr<Menu> menu() {
    auto* s = dynamic_cast<MenuScene*>(scenes->get_scene("minigame_choose_menu"));
    return s ? s->menu : nullptr;
  }
  // The badges of the grid's buttons, by kind.
  std::map<std::string, int> badges() {
    std::map<std::string, int> out;
    for (const auto& b : menu()->buttons) {
      if (b->badge && b->badge->is_visible) ++out[b->badge->name];
      if (b->items.count("rent_clock")) ++out["rent_clock"];
    }
    return out;
  }
  static const Entry* entry(const std::vector<Entry>& list, const std::string& scene) {
    for (const auto& e : list)
      if (e.def.scene_name == scene) return &e;
    return nullptr;
  }
  void rent(int index) { lib_stats::save_rented_item("minigames", "rent", index, "minigame_rent_duration"); }
  void press(const ButtonPtr& b) {
    ASSERT_TRUE(b);
    menu()->tap(b);
    h->advance(50);
  }

  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<lib_ads_v2::Facade> ads;
};

TEST_F(Menus, BadgesFollowTheStateTable) {
  level(4);
  lib_stats::set_minigame_unlock("minigame_piano_tiles");  // owned above the pet's level
  rent(20);                                                 // golf, level 20
  lib_stats::set_rentable_minigame(20);
  const auto list = working_list(4);
  struct Case {
    const char* scene;
    Badge badge;
    bool locked;
  };
  for (const Case& c : {Case{"minigame_piano_tiles", Badge::none, false}, Case{"minigame_bubbles", Badge::none, false},
                        Case{"minigame_golf", Badge::rent_clock, false}, Case{"minigame_ant_smasher", Badge::new_game, false},
                        Case{"minigame_ludo", Badge::locked, true}, Case{"coming_soon", Badge::none, true}}) {
    const Entry* e = entry(list, c.scene);
    ASSERT_TRUE(e) << c.scene;
    const ButtonState s = button_state(*e, 4, true);
    EXPECT_EQ(s.badge, c.badge) << c.scene;
    EXPECT_EQ(s.is_locked, c.locked) << c.scene;
  }
  EXPECT_EQ(button_state(*entry(list, "coming_soon"), 4, true).coming_name, "coming_soon");
  // The offered game shows the video badge, only while videos are allowed.
  lib_stats::end_rent_on_item("minigames", "rent", 20);
  const auto offered = working_list(4);
  EXPECT_EQ(button_state(*entry(offered, "minigame_golf"), 4, true).badge, Badge::video);
  EXPECT_EQ(button_state(*entry(offered, "minigame_golf"), 4, false).badge, Badge::locked);
}

TEST_F(Menus, TheOfferAndTheRentsAtEachRefresh) {
  // A rent of another game than the offered one ends.
  rent(3);
  lib_stats::set_rentable_minigame(20);
  refresh_rent_offer(1);
  EXPECT_FALSE(is_rented(3));
  EXPECT_EQ(offered_minigame(), 20);
  // A game the pet has reached is neither offered nor rented: a new offer is picked.
  rent(20);
  refresh_rent_offer(20);
  EXPECT_FALSE(is_rented(20));
  ASSERT_TRUE(offered_minigame());
  EXPECT_GT(minigames_def::at(*offered_minigame())->locked.value(), 20);
  // Nothing to offer: the empty offer holds a day, then the menu tries again.
  for (const auto& d : minigames_def::games())
    if (d.kind == minigames_def::Kind::game) lib_stats::set_minigame_unlock(d.scene_name);
  lib_stats::set_game_data("rentable_minigame", Json(), true);
  refresh_rent_offer(1);
  EXPECT_FALSE(offered_minigame());
  const Json empty = lib_stats::get_rentable_minigame();
  EXPECT_TRUE(empty.is_object());
  EXPECT_TRUE(empty["id"].is_null());
  lib_stats::state().owned_items.erase("minigames");
  h->jump_device_clock(23 * 3600);
  refresh_rent_offer(1);
  EXPECT_FALSE(offered_minigame()) << "the empty offer still holds";
  h->jump_device_clock(3601);
  refresh_rent_offer(1);
  EXPECT_TRUE(offered_minigame());
}

TEST_F(Menus, ARecordOfAWrongFormCountsAsNone) {
  lib_stats::set_game_data("rentable_minigame", "golf", true);
  refresh_rent_offer(1);
  EXPECT_TRUE(offered_minigame());
  EXPECT_TRUE(lib_stats::get_rentable_minigame().is_object());
}

TEST_F(Menus, WithVideosOffThereIsNoOfferButARentKeepsItsClock) {
  g->session["show_video"] = false;
  rent(20);
  level(1);
  enter();
  EXPECT_FALSE(offered_minigame());
  const auto b = badges();
  EXPECT_EQ(b.count("video_icon"), 0u);
  EXPECT_EQ(b.at("rent_clock"), 1);
  auto golf = menu()->button_of("minigame_golf");
  EXPECT_FALSE(golf->isLocked);
  EXPECT_TRUE(golf->rented);
  press(golf);
  EXPECT_EQ(scenes->current_name(), "minigame_golf");
  EXPECT_FALSE(lib_stats::is_minigame_owned("minigame_golf")) << "a rented game is not made owned";
}

TEST_F(Menus, ARentIsGrantedToTheOfferedGameWhateverItsPlaceInTheGrid) {
  // The stored order puts golf first: its grid position is 1, its definition index 20.
  g->session["minigames_order"] = Json::array({"minigame_golf"});
  minigames_def::refresh_minigames_order();
  lib_stats::set_rentable_minigame(20);
  level(1);
  enter();
  auto golf = menu()->button_of("minigame_golf");
  ASSERT_TRUE(golf);
  EXPECT_EQ(golf->sort_index, 1);
  EXPECT_TRUE(golf->rentable);
  menu()->rent_callback(golf);
  h->advance(50);
  EXPECT_TRUE(is_rented(20));
  EXPECT_EQ(scenes->current_name(), "minigame_golf");
  // A button that is not the offered game gets nothing, with the warning.
  scenes->goto_scene("minigame_choose_menu");
  h->advance(50);
  menu()->rent_callback(menu()->button_of("minigame_ludo"));
  EXPECT_FALSE(is_rented(18));
  EXPECT_EQ(lines_with("ID MISSMATCH"), 1);
}

TEST_F(Menus, TheHenWakesByTheClockAndAVideoOnlyNearTheEnd) {
  const double now = lib_stats::now();
  EXPECT_LE(hen_time_left(now), 0) << "no cow_sleep: awake";
  g->zerilo_settings["showAds"] = true;
  // speedup_price 10: the video's worth is 10 x the share left, at most 3.
  struct Case {
    double hours_ago;
    bool video;
  };
  for (const Case& c : {Case{1, false}, Case{8, false}, Case{8.5, true}, Case{11.9, true}}) {
    lib_stats::set_game_data("cow_sleep", now - c.hours_ago * 3600, true);
    EXPECT_GT(hen_time_left(now), 0) << c.hours_ago;
    EXPECT_EQ(hen_video_allowed(now), c.video) << c.hours_ago;
  }
  g->session["show_video"] = false;
  EXPECT_FALSE(hen_video_allowed(now));
}

TEST_F(Menus, ALockedHenOpensTheLockedDialogAndAnAwakeOneStartsAtOnce) {
  level(1);
  enter();
  press(menu()->button_of("minigame_hen"));
  auto popup = hli::main_interface()->popup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->name, "locked_dialog");
  hli::main_interface()->destroy_popup();
  level(5);
  scenes->goto_scene("home_kitchen");
  h->advance(50);
  enter();
  press(menu()->button_of("minigame_hen"));
  EXPECT_EQ(scenes->current_name(), "minigame_hen");
  EXPECT_FALSE(lib_stats::is_minigame_owned("minigame_hen")) << "the hen's road changes no ownership";
}

TEST_F(Menus, ASleepingHenWakesForItsVideoOrItsDiamonds) {
  level(5);
  g->zerilo_settings["showAds"] = true;
  ads->ready_videos = {"spedup_hen_video"};
  auto events = record("analytics_event");
  auto asleep = [] {
    const Json* c = lib_stats::get_game_data("cow_sleep", true);
    return c && c->is_number();
  };
  auto nap = [&] { lib_stats::set_game_data("cow_sleep", lib_stats::now() - 11 * 3600, true); };
  auto open_timer = [&] {
    enter();
    press(menu()->button_of("minigame_hen"));
    auto p = hli::main_interface()->popup();
    return p && p->name == "grow_timer_dialog" ? p : nullptr;
  };
  // A video that ends without success leaves her asleep and the menu where it is.
  nap();
  ads->video_success = false;
  auto timer = open_timer();
  ASSERT_TRUE(timer);
  ASSERT_TRUE(timer->press("video_button"));
  EXPECT_FALSE(hli::main_interface()->popup()) << "the timer closes before the video";
  h->advance(100);
  EXPECT_EQ(ads->videos_shown, std::vector<std::string>{"spedup_hen_video"});
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
  EXPECT_TRUE(asleep());
  // A watched video wakes her and starts the game, with its report.
  ads->video_success = true;
  timer = open_timer();
  ASSERT_TRUE(timer && timer->press("video_button"));
  h->advance(100);
  EXPECT_EQ(scenes->current_name(), "minigame_hen");
  EXPECT_FALSE(asleep());
  int reports = 0;
  for (const Json& e : *events)
    reports += e.value("log_name", "") == "rewarded_video" && e["log_params"].value("rewarded_video_reward", "") == "Hen speedup";
  EXPECT_EQ(reports, 1);
  // Without a ready video only the diamonds: the whole speed-up price, then the game.
  scenes->goto_scene("home_kitchen");
  h->advance(50);
  nap();
  ads->ready_videos.clear();
  lib_stats::set_stats_data("diamonds", 25, true);
  timer = open_timer();
  ASSERT_TRUE(timer);
  EXPECT_FALSE(timer->items.count("video_button"));
  ASSERT_TRUE(timer->press("price_button"));
  h->advance(100);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 15);
  EXPECT_EQ(scenes->current_name(), "minigame_hen");
  EXPECT_FALSE(asleep());
}

// "Unlock and play" plays: the diamonds bought the game, and it starts as a tap on its opened
// button starts it, through the tiredness check (a tired pet is offered the potion first).
TEST_F(Menus, UnlockAndPlayStartsTheGameThroughTheTirednessCheck) {
  level(1);
  struct Case {
    const char* scene;
    double sleep;
    const char* then;  // the scene after the unlock, or the box that opens
  };
  for (const Case& c : {Case{"minigame_bush", 80, "minigame_bush"}, Case{"minigame_ant_smasher", 10, "too_tired_dialog"}}) {
    lib_stats::set_stats_data("diamonds", 500, true);
    lib_stats::set_stats_data("sleep", c.sleep);
    enter();
    auto tap_on = [&](const engine::display::NodePtr& n) {
      ASSERT_TRUE(n);
      const auto b = n->content_bounds();
      h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
      h->advance(2000);
    };
    tap_on(menu()->button_of(c.scene));
    auto popup = hli::main_interface()->popup();
    ASSERT_TRUE(popup && popup->items.count("price_button")) << c.scene;
    auto pill = std::dynamic_pointer_cast<hli::Price>(popup->items["price_button"]);
    ASSERT_TRUE(pill);
    const double price = std::stod(pill->price->text);
    tap_on(pill);
    EXPECT_EQ(lib_stats::stat("diamonds", true), 500 - price) << c.scene;
    EXPECT_TRUE(lib_stats::is_minigame_owned(c.scene)) << c.scene;
    popup = hli::main_interface()->popup();
    EXPECT_EQ(popup ? popup->name : scenes->current_name(), c.then) << c.scene;
    hli::main_interface()->destroy_popup();
    scenes->goto_scene("home_kitchen");
    h->advance(50);
  }
}

TEST_F(Menus, ColumnsAndTheEmptyRowBeforeTheDoctors) {
  Layout l;
  l.center_x = 240;
  EXPECT_EQ(column_limit(l), 6);
  EXPECT_DOUBLE_EQ(column_x(l, 1), 50);
  l.more_games_left = 420;  // on a view 480 units wide: four columns about its middle
  EXPECT_EQ(column_limit(l), 4);
  EXPECT_DOUBLE_EQ(column_x(l, 1), 126);
  EXPECT_DOUBLE_EQ(column_x(l, 4), 354);
  l.center_x = 285;  // the widest view, 570 units
  l.more_games_left = 504;
  EXPECT_EQ(column_limit(l), 5);
  // 23 games and the placeholder fill five rows of five, the last with four; with the
  // more-games button off there are four rows of six and the fourth is full: the doctors
  // still begin on a row of their own.
  level(1);
  enter();
  double max_grid = 0, min_doctor = 1e9;
  for (const auto& b : menu()->buttons) {
    if (b->coming_name == "hospital") min_doctor = std::min(min_doctor, b->y);
    else max_grid = std::max(max_grid, b->y);
  }
  const double first = menu()->buttons.front()->y;  // the rows start below the top margin
  EXPECT_DOUBLE_EQ(max_grid - first, 3 * 85);
  EXPECT_DOUBLE_EQ(min_doctor - first, 4 * 85 + 66 + 48.4);
}

// The bottom edge never cuts a name under a whole icon: on the wide screen (320 high), the
// 4:3 one (360) and taller ones, each row whose icon starts on the screen shows its name, or
// its icon is cut first. The grid starts under the top bar, whose strip clips it.
TEST_F(Menus, RowsShowWithTheirNamesAndTheGridStaysUnderTheBar) {
  for (double h : {300.0, 320.0, 360.0, 400.0, 480.0}) {
    const double top = grid_top(h);
    EXPECT_GE(top, 56) << h;
    EXPECT_LE(top, 90) << h;
    for (int row = 0; row < 8; ++row) {
      const double icon_top = top + row * 85, name_bottom = icon_top + 27.5 + 41;
      if (icon_top + 55 > h) break;  // an icon cut by the edge: clearly more below
      EXPECT_LE(name_bottom, h) << "screen " << h << ", row " << row + 1;
    }
  }
  level(1);
  enter();
  auto scroll = menu()->items.at("scroll");
  auto shadow = menu()->find("ui_menu_shadow");
  ASSERT_TRUE(shadow);
  EXPECT_NEAR(scroll->y, shadow->y + shadow->height() / 2, 0.01) << "the grid is cut at the bar's lower edge";
}

TEST_F(Menus, TheSceneListsEveryGameAndTheDoctorsBelowWithTheirMarks) {
  level(1);
  lib_stats::set_disease("fleas", -50);
  enter();
  int games = 0, doctors = 0;
  for (const auto& b : menu()->buttons) (b->coming_name == "hospital" ? doctors : games)++;
  EXPECT_EQ(games, 24);
  EXPECT_EQ(doctors, 5);
  const auto b = badges();
  EXPECT_EQ(b.at("video_icon"), 1);
  EXPECT_EQ(b.at("ui_icon_new"), 3);  // the three games open at level 1, not played yet
  EXPECT_EQ(b.at("ui_icon_potions"), 4) << "the fleas doctor needs no potion";
  EXPECT_FALSE(menu()->button_of("doctor_fleas")->badge);
  const Json offer = lib_stats::get_rentable_minigame();
  EXPECT_EQ(offer["end_time"].get<double>() - offer["start_time"].get<double>(), 24 * 3600);
  // Playing a new game makes it owned: no badge on the next visit.
  press(menu()->button_of("minigame_archer"));
  EXPECT_EQ(scenes->current_name(), "minigame_archer");
  EXPECT_TRUE(lib_stats::is_minigame_owned("minigame_archer"));
}

// Every name under a button is the game's name in the player's language, and keeps to its
// column however long it is there (German has the longest names; the screen check sees the rest).
TEST_F(Menus, NamesComeFromTheLanguageAndKeepToTheirColumns) {
  for (const char* file : {"language_deu"}) {
    auto table = languages::load_table(file);
    ASSERT_TRUE(table) << file;
    g->curr_lang = *table;
    enter();
    auto label = [&](const std::string& button) {
      auto b = menu()->button_of(button);
      return b ? std::dynamic_pointer_cast<engine::display::Text>(b->items["label"]) : nullptr;
    };
    ASSERT_TRUE(label("minigame_bubbles") && label("doctor_fleas")) << file;
    EXPECT_EQ(label("minigame_bubbles")->text, (*table)["game_names"][0]["text"]) << file;
    EXPECT_EQ(label("doctor_fleas")->text, languages::get_text("game_names", 25)) << file;
    for (const auto& b : menu()->buttons) {
      auto t = std::dynamic_pointer_cast<engine::display::Text>(b->items["label"]);
      ASSERT_TRUE(t);
      const auto box = t->content_bounds();
      EXPECT_LE(box.x_max - box.x_min, 72.5) << file << ": " << t->text;
    }
  }
}

TEST_F(Menus, AtLevelThirtyNoGameIsLockedAndTheSickPetNeedsNoFleaPotion) {
  level(30);
  lib_stats::set_disease("fleas", -50);
  enter();
  const auto b = badges();
  EXPECT_EQ(b.count("ui_icon_locked"), 0u);
  EXPECT_EQ(b.count("video_icon"), 0u) << "nothing left to rent";
  EXPECT_EQ(b.at("ui_icon_potions"), 4);
}

TEST_F(Menus, TheTopBarWithAndWithoutGameServices) {
  struct Case {
    bool services;
    bool local;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{false, false, {}}, Case{true, false, {"sign_in_button", "leaderboard_button", "achievements_button"}},
                        Case{true, true, {"sign_in_button", "achievements_button"}}}) {
    g->gamenetworks = c.services ? std::make_shared<lib_gamenetworks::Facade>() : nullptr;
    g->zerilo_settings["game_services_enabled"] = true;
    g->zerilo_settings["local_game_services"] = c.local;
    enter();
    std::vector<std::string> built;
    for (const char* k : {"sign_in_button", "leaderboard_button", "achievements_button"})
      if (menu()->items.count(k)) built.push_back(k);
    EXPECT_EQ(built, c.shown);
    EXPECT_TRUE(menu()->items.count("home_button"));
    EXPECT_TRUE(menu()->items.count("button_challenge"));
    if (c.local) { EXPECT_EQ(menu()->items.at("sign_in_button")->x, menu()->items.at("achievements_button")->x); }
    scenes->goto_scene("home_kitchen");
    h->advance(50);
  }
}

TEST_F(Menus, TwoBackKeysLeaveOnceAndAPopupClosesFirst) {
  auto* s = enter();
  auto hud = hli::main_interface();
  hud->show_buy_more_dialog(true, "coins");
  ASSERT_TRUE(hud->popup());
  s->back_key();
  EXPECT_FALSE(hud->popup());
  EXPECT_EQ(scenes->current_name(), "minigame_choose_menu");
  int changes = 0;
  scenes->add_hook(engine::scene::HookKind::goto_scene, [&](const engine::scene::HookEvent&) { ++changes; });
  s->back_key();
  s->back_key();
  h->advance(50);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(scenes->current_name(), "home_livingroom");
}

TEST_F(Menus, TheRadioStartsAgainUnlessAMiniGameIsNext) {
  ASSERT_TRUE(sounds::load());
  level(30);
  enter();
  EXPECT_EQ(sounds::state()->music_name, "mng_menu_bg");
  press(menu()->button_of("minigame_golf"));
  EXPECT_EQ(scenes->current_name(), "minigame_golf");
  EXPECT_EQ(sounds::state()->music_name, "mng_menu_bg") << "the game plays its own music";
  enter();
  goto_saved_room();
  h->advance(50);
  EXPECT_NE(sounds::state()->music_name, "mng_menu_bg") << "the radio again";
}

TEST_F(Menus, DoctorGames) {
  level(30);
  // A pet with the disease goes straight to the room.
  lib_stats::set_disease("fleas", -50);
  enter();
  press(menu()->button_of("doctor_fleas"));
  EXPECT_EQ(scenes->current_name(), "hospital_fleas_room");
  // Another disease: the potion dialog opens.
  enter();
  press(menu()->button_of("doctor_leg"));
  auto popup = hli::main_interface()->popup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->name, "too_tired_dialog");
  hli::main_interface()->destroy_popup();
  // A potion from the stock costs no currency, and the pet has only the new disease.
  lib_stats::inc_food_qty(51, 2);
  const double coins = lib_stats::stat("coins", true);
  menu()->choose_potion(menu()->button_of("doctor_leg"), {{"currency", "potion_51"}});
  h->advance(50);
  EXPECT_EQ(lib_stats::inc_food_qty(51, 0, true), 1);
  EXPECT_EQ(lib_stats::health_priority(true).value("name", ""), "leg");
  EXPECT_EQ(lib_stats::stat("coins", true), coins);
  EXPECT_EQ(scenes->current_name(), "hospital_leg_room");
  // Short of coins: the buy-more dialog, and the pet stays as it was.
  lib_stats::set_disease(Json());
  enter();
  lib_stats::set_stats_data("coins", 0, true);
  menu()->choose_potion(menu()->button_of("doctor_virus"), {{"currency", "coins"}});
  EXPECT_TRUE(lib_stats::health_priority(true).is_null());
  ASSERT_TRUE(hli::main_interface()->popup());
  EXPECT_EQ(hli::main_interface()->popup()->name, "buy_more_dialog");
}

}  // namespace
}  // namespace game::minigame_choose_menu

namespace game::minigame_choose_menu {
namespace {

// A hurried player taps a locked game every 250 ms: the locked dialog opens under the taps
// and they fall on its price in turn, but none spends, however long they go on. A rest of a
// second and one tap on the price buys the game.
TEST_F(Menus, TappingALockedGameInARhythmNeverBuysIt) {
  level(1);
  lib_stats::set_stats_data("diamonds", 60, true);
  enter();
  auto tile = menu()->button_of("minigame_treasure_island");
  ASSERT_TRUE(tile);
  auto centre = [](const engine::display::NodePtr& n) {
    const auto b = n->content_bounds();
    return std::pair{(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  };
  const auto [tx, ty] = centre(tile);
  int on_price = 0;
  for (int i = 0; i < 80; ++i) {  // 20 s
    auto popup = hli::main_interface()->popup();
    auto price = popup && popup->items.count("price_button") ? popup->items["price_button"] : nullptr;
    const auto [x, y] = price ? centre(price) : std::pair{tx, ty};
    on_price += bool(price);
    h->tap(x, y);
    h->advance(250 - 2 * h->rt().frame_ms());
  }
  EXPECT_GT(on_price, 40) << "the taps reached the locked dialog's price";
  EXPECT_EQ(lib_stats::stat("diamonds", true), 60);
  EXPECT_FALSE(lib_stats::is_minigame_owned("minigame_treasure_island"));
  auto popup = hli::main_interface()->popup();
  ASSERT_TRUE(popup && popup->items.count("price_button"));
  auto pill = std::dynamic_pointer_cast<hli::Price>(popup->items["price_button"]);
  ASSERT_TRUE(pill);
  const double price = std::stod(pill->price->text);
  EXPECT_EQ(price, 55);
  h->advance(1000);
  const auto [px, py] = centre(popup->items["price_button"]);
  h->tap(px, py);
  h->advance(100);
  EXPECT_EQ(lib_stats::stat("diamonds", true), 60 - price);
}

// The grid's columns stand about the view's middle, with the more-games button taking a
// column or not, in a menu opened at the window's shape and in one that was open as the window
// took it, from narrower and from wider ones.
TEST(MenuGrid, StandsAboutTheViewsMiddleAtEveryShape) {
  game::testing::LaunchedGame g;
  g.start("menu-grid", false, "home_livingroom");
  g.past_first_run();
  auto shape = [&](int w, int h) {
    g.harness->resize_window(w, h);
    g.harness->advance(300);
  };
  auto off_middle = [&] {
    auto* scene = dynamic_cast<MenuScene*>(g.app->composer().current());
    if (!scene || !scene->menu) return std::nan("");
    double left = 1e9, right = -1e9;
    for (const auto& b : scene->menu->buttons)
      if (b->coming_name != "hospital") {
        const auto bb = b->items.at("icon")->content_bounds();
        left = std::min(left, bb.x_min);
        right = std::max(right, bb.x_max);
      }
    const auto v = lib_overlay::visible_area();
    return (left + right) / 2 - (v.left + v.right) / 2;
  };
  const std::pair<int, int> shapes[] = {{800, 600}, {600, 700}, {1138, 640}};
  for (bool more_games : {true, false}) {
    globals().zerilo_settings["hide_crosspromo"] = !more_games;
    for (const auto& [w, h] : shapes) {
      SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h) + (more_games ? "" : ", no more-games button"));
      shape(w, h);
      g.app->composer().goto_scene("minigame_choose_menu");
      g.harness->advance(1000);
      EXPECT_NEAR(off_middle(), 0, 0.01) << "opened so";
      for (const auto& [w2, h2] : shapes) {
        shape(w2, h2);
        shape(w, h);
        EXPECT_NEAR(off_middle(), 0, 0.01) << "resized from " << w2 << " by " << h2;
      }
      g.app->composer().goto_scene("home_livingroom");
      g.harness->advance(1000);
    }
  }
  g.stop();
}

}  // namespace
}  // namespace game::minigame_choose_menu
