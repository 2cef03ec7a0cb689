// A hurried finger spends nothing: every control the game shows that spends coins or diamonds
// or starts a video, reached as a player reaches it in the whole game, tapped in a steady
// rhythm of one tap every 250 ms, or 0.3 s after a long press was lifted, or in a box 1.2 s
// after the box showed, pays nothing and starts no video; once the finger has rested, one tap
// on the prices of the shops, the wardrobe and the editor pays one price.
//
// The controls are the game's own list of them (the spending guard's kinds): a kind that gets
// no walk here fails, and so does a control shown without its kind, so that a price added
// later is walked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/state/items_def_food.hpp"

namespace game {
namespace {

namespace hli = home_lib_interface;
namespace ls = lib_stats;
using Json = nlohmann::json;
using engine::display::NodePtr;

struct Game : game::testing::LaunchedGame {
  std::shared_ptr<lib_ads_v2::Facade> ads;

  void open_game(const std::string& scene) {
    start("hurried", false, scene);
    past_first_run();
    // The seeded save: 5000 coins, 300 diamonds, level 10, and every video ready.
    ls::set_stats_data("coins", 5000, true);
    ls::set_stats_data("diamonds", 300, true);
    ls::set_stats_data("level", 10, true);
    ads = std::make_shared<lib_ads_v2::Facade>();
    ads->hold_video_results = true;
    ads->ready_videos = {"shop_video", "shop_food_video", "shop_potions_video", "minigame_rent_video",
                         "double_coins_minigame", "double_coins_challenge", "minigame_game_over_video",
                         "heal_potion_video", "sleep_potion_video", "sick_potion_video", "rent_clothes_video",
                         "gift_box_video", "spedup_hen_video", ""};
    globals().lib_ads = ads;
    globals().zerilo_settings["showAds"] = true;
    globals().session["show_video"] = true;
    harness->rt().bus().post("rewarded_video_event", Json{{"action", "preload"}});
    harness->advance(500);
  }
  hli::Interface& hud() { return *hli::main_interface(); }
  // A shop, or the editor ("furniture"), as the shop bar's buttons open them.
  void open_shop(const std::string& which) { hud().button_handler({{"name", "button_buy"}, {"which", which}}); }
  void go(const std::string& scene, double settle = 1500) {
    app->composer().goto_scene(scene);
    harness->advance(settle);
  }
  // A finger lifted over the named object; false when it is not on screen.
  bool tap(const std::string& name, double wait = 600) {
    double x = 0, y = 0;
    if (!harness->position_of(name, x, y)) return false;
    harness->tap(x, y);
    harness->advance(wait);
    return true;
  }
  minigame_lib_ui::MinigameUi* ui() {
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(app->composer().current());
    return s ? s->ui().get() : nullptr;
  }
};

// The shown spending controls of a kind.
std::vector<NodePtr> shown(std::string_view kind) {
  std::vector<NodePtr> out;
  for (const auto& c : hli::shown_spending_controls())
    if (const auto* k = hli::spending_kind(*c); k && *k == kind) out.push_back(c);
  return out;
}

void centre(const NodePtr& n, double& x, double& y) {
  const auto b = n->content_bounds();
  x = (b.x_min + b.x_max) / 2;
  y = (b.y_min + b.y_max) / 2;
}

// How a player reaches a control of each kind; `pays`: a rested tap on it pays at once; `box`:
// the walk's last step opens the box it stands in, and the walk ends there.
struct Walk {
  std::string scene = "home_livingroom";
  std::function<void(Game&)> open;
  bool pays = false;
  bool box = false;
};

hli::LockedParams rentable_lock() {
  hli::LockedParams p;
  p.name = "games";
  p.rentable = true;
  p.locked_def = {{"price", 100}, {"locked", 19}};
  p.rent_callback = [] {};
  return p;
}

// The grow timer's box, which pays to finish the wait with diamonds or a video.
void grow_timer(Game& g) {
  g.hud().show_grow_timer_dialog(true, {{"dialog_type", "grow"}, {"item_index", 24}, {"start_time", ls::now()},
                                        {"time_difference", 600}, {"can_pay_with_video", true}});
}

// The healing potion offered to a sick pet.
void offer_potion(Game& g) {
  const auto* heal = items_def_food::get(3);
  ASSERT_TRUE(heal);
  Json potion = heal->raw;
  potion["potion_id"] = 3;
  g.hud().show_too_tired_dialog(true, potion, nullptr, "instant_heal");
}

// A kit game lost with diamonds for its continue: its continue box.
void lose(Game& g) {
  auto* ui = g.ui();
  ASSERT_TRUE(ui);
  ui->death_controller();
}

const std::map<std::string_view, Walk>& walks() {
  static const std::map<std::string_view, Walk> w = {
      {"exchange_tile", {"home_livingroom", [](Game& g) { g.open_shop("coins"); g.harness->advance(3000); }, true}},
      {"exchange_video", {"home_livingroom", [](Game& g) { g.open_shop("coins"); g.harness->advance(3000); }}},
      {"potion_price", {"home_livingroom", [](Game& g) { g.open_shop("meds"); g.harness->advance(3000); }, true}},
      {"food_price", {"home_kitchen", [](Game& g) { g.open_shop("food"); g.harness->advance(3000); }, true}},
      {"wardrobe_price", {"home_livingroom", [](Game& g) {
                            g.open_shop("clothes");
                            g.harness->advance(3000);
                            ASSERT_TRUE(g.tap("button_wings", 400));
                            // The wings priced in coins, on the first mannequin.
                            for (int turn = 0; turn < 4; ++turn) {
                              ASSERT_TRUE(g.tap("body_group_1"));
                              auto pills = shown("wardrobe_price");
                              auto pill = pills.empty() ? nullptr : std::dynamic_pointer_cast<hli::Price>(pills.front());
                              if (pill && pill->currency == "coins") return;
                              ASSERT_TRUE(g.tap("arrow_left"));
                            }
                            FAIL() << "no wings priced in coins";
                          }, true}},
      {"wardrobe_video", {"home_livingroom", [](Game& g) {
                            g.open_shop("clothes");
                            g.harness->advance(3000);
                            ASSERT_TRUE(g.tap("button_wings", 400));
                            ASSERT_TRUE(g.tap("body_group_1"));
                          }}},
      {"furniture_price", {"home_livingroom", [](Game& g) {
                             g.open_shop("furniture");
                             g.harness->advance(1800);
                             double x, y;
                             std::string stick;
                             for (const char* s : {"button_edit_sofa", "button_edit_rocking_chair", "button_edit_lamp", "button_edit_table"})
                               if (g.harness->position_of(s, x, y)) {
                                 stick = s;
                                 break;
                               }
                             ASSERT_FALSE(stick.empty()) << "no edit stick on screen";
                             ASSERT_TRUE(g.tap(stick, 400));
                             ASSERT_TRUE(g.tap("arrow_r", 600));
                           }, true}},
      {"wheel_spin", {"home_livingroom", [](Game& g) {
                        // Spun a minute ago: the wheel is offered for a second spin, at its price.
                        ls::set_game_data("wof_last_spin", ls::now() - 60, true);
                        g.hud().button_handler({{"name", "button_wheel"}});
                      }, false, true}},
      {"tree_price", {"home_livingroom", [](Game& g) { g.hud().tree_unlock_dialog(true); }, false, true}},
      {"reward_video", {"home_kitchen", [](Game& g) {
                          g.hud().show_reward_for_video_dialog(true, nullptr, {{"dialog_type", "rewarded_food"}, {"item_id", 24}});
                        }, false, true}},
      {"watch_video", {"home_livingroom", [](Game& g) {
                         g.hud().show_watch_video_dialog("true", nullptr, 25, "shop_video", "coins");
                       }, false, true}},
      {"locked_video", {"home_livingroom", [](Game& g) { g.hud().show_locked_dialog(true, rentable_lock()); }, false, true}},
      {"locked_price", {"home_livingroom", [](Game& g) { g.hud().show_locked_dialog(true, rentable_lock()); }, false, true}},
      {"grow_price", {"home_livingroom", grow_timer, false, true}},
      {"grow_video", {"home_livingroom", grow_timer, false, true}},
      {"grow_slot_price", {"home_livingroom", [](Game& g) {
                             g.hud().show_choose_grow_food_dialog(true, {{"dialog_type", "garden"}});
                           }, false, true}},
      {"potion_offer_price", {"home_livingroom", [](Game& g) {
                                globals().zerilo_settings["showAds"] = false;  // the price beside the video
                                offer_potion(g);
                              }, false, true}},
      {"potion_offer_video", {"home_livingroom", offer_potion, false, true}},
      {"level_double", {"home_livingroom", [](Game& g) { g.hud().show_rewards_dialog(true, 10, true, true); }, false, true}},
      {"challenge_double", {"home_livingroom", [](Game& g) {
                              lib_daily_challenge::get_challenge() = {{"name", "Feed the pet"}, {"current_day", 2}};
                              g.hud().show_challenge_reward_popup(true);
                            }, false, true}},
      {"continue_price", {"minigame_golf", lose, false, true}},
      {"continue_video", {"minigame_golf", lose, false, true}},
      {"game_over_double", {"minigame_golf", [](Game& g) {
                              auto* ui = g.ui();
                              ASSERT_TRUE(ui);
                              ui->set_score_text(250);
                              ui->game_over();
                            }, false, true}},
      {"ludo_double", {"minigame_ludo", [](Game& g) {
                         ASSERT_TRUE(g.tap("button_play", 600));
                         ASSERT_TRUE(g.tap("button_pause", 400));
                         ASSERT_TRUE(g.tap("button_end_game", 0));
                       }, false, true}},
  };
  return w;
}

// The price that a walk's rested tap pays shows in one of these.
struct Purse {
  double coins, diamonds;
  std::size_t videos;
  bool operator==(const Purse&) const = default;
};
Purse purse(const Game& g) { return {ls::stat("coins", true), ls::stat("diamonds", true), g.ads->videos_shown.size()}; }

class EverySpendingControl : public ::testing::TestWithParam<std::size_t> {
 protected:
  void TearDown() override { g.stop(); }
  Game g;
};

TEST_P(EverySpendingControl, TakesNoHurriedTap) {
  const std::string_view kind = hli::kSpenderNames[GetParam()];
  if (kind == hli::spender_name(hli::Spender::price)) GTEST_SKIP() << "no place shows a price without its kind";
  auto it = walks().find(kind);
  ASSERT_NE(it, walks().end()) << "no walk reaches the spending control " << kind;
  const Walk& walk = it->second;
  auto reach = [&] {
    g.open_game(walk.scene);
    walk.open(g);
    for (double waited = 0; shown(kind).empty() && waited < 4000; waited += g.harness->rt().frame_ms()) g.harness->frame();
  };
  reach();
  if (::testing::Test::HasFatalFailure()) return;
  double x = 0, y = 0;
  if (walk.box) {
    // The first tap, rested, 1.2 s after the control shows in its box: the box has not been
    // open a moment yet. Then the walk again, for the hurried finger.
    ASSERT_FALSE(shown(kind).empty()) << kind << " does not show in its box";
    const Purse before = purse(g);
    g.harness->advance(1200);
    centre(shown(kind).front(), x, y);
    g.harness->tap(x, y);
    g.harness->advance(1500);
    EXPECT_EQ(purse(g), before) << kind << " took a tap 1.2 s after its box showed";
    g.stop();
    reach();
    if (::testing::Test::HasFatalFailure()) return;
  }
  auto controls = shown(kind);
  ASSERT_FALSE(controls.empty()) << kind << " is not on screen after its walk";
  EXPECT_TRUE(shown(hli::spender_name(hli::Spender::price)).empty()) << "a spending control shows without its kind";
  NodePtr control = controls.front();
  centre(control, x, y);
  const Purse before = purse(g);
  // The finger was there a beat before: a touch the window took away (it counts, pays nothing).
  g.harness->touch(0, engine::TouchPhase::began, x, y);
  g.harness->frame();
  g.harness->touch(0, engine::TouchPhase::cancelled, x, y);
  g.harness->advance(250 - g.harness->rt().frame_ms());
  for (int i = 0; i < 20; ++i) {
    g.harness->tap(x, y);
    g.harness->advance(250 - 2 * g.harness->rt().frame_ms());
    if (i == 10) {
      EXPECT_LT(control->alpha, 0.5) << kind << " is not drawn faded while it waits";
    }
  }
  EXPECT_EQ(purse(g), before) << kind << " took a hurried tap";
  // A long press, begun in the rhythm and lifted after 3 s, then a tap 0.3 s after the lift: the
  // rest counts from the lift.
  g.harness->touch(0, engine::TouchPhase::began, x, y);
  g.harness->advance(3000);
  g.harness->touch(0, engine::TouchPhase::ended, x, y);
  g.harness->advance(300);
  g.harness->tap(x, y);
  g.harness->advance(1500);
  EXPECT_EQ(purse(g), before) << kind << " took a tap 0.3 s after a long press was lifted";
  if (!walk.pays) return;
  g.harness->advance(2000);
  centre(control, x, y);
  g.harness->tap(x, y);
  g.harness->advance(1500);
  // One price, the one the control shows, in its currency.
  auto price = std::dynamic_pointer_cast<hli::Price>(control);
  ASSERT_TRUE(price);
  std::string digits;
  for (char c : price->price->text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  ASSERT_FALSE(digits.empty()) << kind;
  const double amount = std::stod(digits);
  const bool diamonds = price->currency == "diamonds";
  const Purse after = purse(g);
  EXPECT_EQ(diamonds ? before.diamonds - after.diamonds : before.coins - after.coins, amount) << kind << " after a rest";
  EXPECT_EQ(diamonds ? after.coins >= before.coins : after.diamonds == before.diamonds, true) << kind;
  EXPECT_EQ(after.videos, before.videos);
}

// A price that cannot be paid: hurried taps open nothing, a rested one the buy-more box, and
// neither spends.
TEST(HurriedFinger, APriceThatCannotBePaidOpensTheBuyMoreBoxOnlyAfterARest) {
  Game g;
  g.open_game("home_livingroom");
  ls::set_stats_data("diamonds", 5, true);
  g.open_shop("coins");
  g.harness->advance(3000);
  auto tiles = shown("exchange_tile");
  ASSERT_FALSE(tiles.empty());
  double x, y;
  centre(tiles.front(), x, y);
  g.harness->tap(x + 200, y);  // beside the tiles
  for (int i = 0; i < 8; ++i) {
    g.harness->advance(250 - 2 * g.harness->rt().frame_ms());
    g.harness->tap(x, y);
  }
  g.harness->advance(500);
  EXPECT_EQ(g.hud().popup(), nullptr) << "a hurried tap on a price too dear opened " << g.hud().popup()->name;
  g.harness->advance(1000);
  g.harness->tap(x, y);
  g.harness->advance(800);
  ASSERT_TRUE(g.hud().popup());
  EXPECT_EQ(g.hud().popup()->name, "buy_more_dialog");
  EXPECT_EQ(ls::stat("diamonds", true), 5);
  g.stop();
}

// Archer's first game of a save ends on a new best, whose game-over box offers to double the
// coins: a finger tapping at the game every 250 ms to its end, and on over the box as it comes,
// starts no video. After a rest one tap on the offer starts it.
TEST(HurriedFinger, ArchersFirstGameTappedToItsEndStartsNoVideo) {
  Game g;
  g.open_game("minigame_archer");
  g.ads->videos_shown.clear();
  auto over = [&] { return g.ui() && g.ui()->current_state == "game_over"; };
  int taps = 0;
  for (int after_end = 0; taps < 600 && after_end < 24; ++taps) {
    g.harness->tap(240, 166);
    g.harness->advance(250 - 2 * g.harness->rt().frame_ms());
    if (over()) ++after_end;
  }
  ASSERT_TRUE(over()) << "the game did not end under " << taps << " taps";
  auto offer = shown("game_over_double");
  ASSERT_FALSE(offer.empty()) << "a first game ends on a new best with the double-coins offer";
  EXPECT_TRUE(g.ads->videos_shown.empty()) << "a tap in the game's rhythm started " << g.ads->videos_shown.front();
  g.harness->advance(2000);
  double x, y;
  centre(offer.front(), x, y);
  g.harness->tap(x, y);
  g.harness->advance(1000);
  EXPECT_EQ(g.ads->videos_shown, std::vector<std::string>{"double_coins_minigame"}) << "a rested tap";
  g.stop();
}

INSTANTIATE_TEST_SUITE_P(Guard, EverySpendingControl, ::testing::Range(std::size_t(0), hli::kSpenderNames.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) { return std::string(hli::kSpenderNames[i.param]); });

}  // namespace
}  // namespace game
