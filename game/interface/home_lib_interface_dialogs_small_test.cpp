// The small dialogs and the daily gift, through the HUD's show_ wrappers and real taps.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "engine/display/shapes.hpp"
#include "game/core/languages.hpp"
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/state/items_def_food.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

// These tests open one dialog at a time, let its bounce-in run out with settle(), touch a part by
// name or a point on the screen, and then compare what changed. Callbacks push their answers into
// local vectors or counters, so a missing, doubled or wrong answer shows up as a different list.
// The coin, diamond and food figures are read before and after, because they carry over from one
// step of a test to the next. Where timing matters the clock is stepped to just before and just
// after the expected moment.
class SmallDialogs : public DialogsTest {
 protected:
};

// A plain "intf_out_of" entry gets the currency's word and "!" put behind it, so "Out of " becomes
// "Out of coins!". An entry with is_formated has two places to fill: the first %s takes the word
// and the second the "!", which gives "No diamonds left!". Its size also becomes the title's font
// size.
TEST_F(SmallDialogs, OutOfCurrencyTitlesAndWaysOut) {
  g->curr_lang["intf_coins"] = {{"text", "coins"}};
  g->curr_lang["intf_diamonds"] = {{"text", "diamonds"}};
  g->curr_lang["intf_out_of"] = {{"text", "Out of "}};
  hud->show_buy_more_dialog(true, "coins");
  EXPECT_EQ(std::static_pointer_cast<engine::display::Text>(open()->items["title"])->text, "Out of coins!");
  g->curr_lang["intf_out_of"] = {{"text", "No %s left%s"}, {"is_formated", true}, {"size", 11}};
  hud->show_buy_more_dialog(true, "diamonds");
  auto title = std::static_pointer_cast<engine::display::Text>(open()->items["title"]);
  EXPECT_EQ(title->text, "No diamonds left!");
  EXPECT_DOUBLE_EQ(title->font_size, 11);
  // The close button, the play button and the dim answer false; the store button nothing.
  for (const char* part : {"exit_button", "play_button", "full_bg", "store_button"}) {
    // A list rather than a single bool, so that a second call of the callback or none at all can
    // be told from one false.
    std::vector<bool> answers;
    hud->show_buy_more_dialog(true, "diamonds", [&](bool a) { answers.push_back(a); });
    settle();
    ASSERT_TRUE(tap_part(part)) << part;
    settle();
    EXPECT_EQ(open_name(), "") << part;
    // The store button closes the dialog without calling back, so an opener that waits for an
    // answer hears nothing on that path.
    EXPECT_EQ(answers, std::string(part) == "store_button" ? std::vector<bool>{} : std::vector<bool>{false}) << part;
  }
  // "store_button" has to stay last in the list above: this line and the steps after it rely on
  // the shop it leaves open.
  EXPECT_EQ(scenes->overlay_name(), "shop_inapps") << "the store button opens the currency shop for diamonds too";
  // With the currency shop open the store button only closes.
  hud->show_buy_more_dialog(true, "coins");
  settle();
  tap_part("store_button");
  settle();
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(scenes->overlay_name(), "shop_inapps");
}

// A player with 15 diamonds who needs 30 is told that there are not enough, never that there
// are none, in every language, and the title keeps within its box.
TEST_F(SmallDialogs, OutOfCurrencyTitlesSayWhatIsMissing) {
  // Whole titles are compared, not just the currency's word, since in Spanish or Portuguese the
  // word stands in the middle of the sentence and cannot simply be appended.
  struct Case {
    const char* file;
    const char* diamonds;
    const char* coins;
  };
  for (const Case& c : {Case{"language_eng", "Not enough diamonds!", "Not enough coins!"},
                        Case{"language_deu", "Nicht genug Diamanten!", "Nicht genug Münzen!"},
                        Case{"language_fra", "Pas assez de diamants!", "Pas assez de pièces!"},
                        Case{"language_ita", "Non hai abbastanza diamanti!", "Non hai abbastanza monete!"},
                        Case{"language_spa", "¡No tienes suficientes diamantes!", "¡No tienes suficientes monedas!"},
                        Case{"language_por", "Não tens diamantes suficientes!", "Não tens moedas suficientes!"},
                        Case{"language_ptb", "Você não tem diamantes suficientes!", "Você não tem moedas suficientes!"}}) {
    auto table = languages::load_table(c.file);
    ASSERT_TRUE(table) << c.file;
    // The dialog takes its words from curr_lang when it is built, so the table must be in place
    // before the show_ call.
    g->curr_lang = *table;
    for (auto [currency, wanted] : {std::pair{"diamonds", c.diamonds}, std::pair{"coins", c.coins}}) {
      hud->show_buy_more_dialog(true, currency);
      settle();
      auto title = std::static_pointer_cast<engine::display::Text>(open()->items["title"]);
      EXPECT_EQ(title->text, wanted) << c.file;
      // Only the width of the drawn text counts here, so the difference of the edges is used and
      // the place of the title does not matter. The limit is 225 units for both currencies.
      const auto b = title->content_bounds();
      EXPECT_LE(b.x_max - b.x_min, 225) << c.file << " " << currency;
    }
  }
}

// Declining gives 2 in the tap itself, while agreeing gives 1 only when the pressed part has
// finished its bounce. The back key closes the dialog and gives neither.
TEST_F(SmallDialogs, RateAnswersTwoBeforeTheBounceAndOneAfterAndNothingOnTheBackKey) {
  struct Case {
    const char* part;
    int answer;
    // True where the answer must already be there when tap_part() returns, before settle() moves
    // the clock on.
    bool before_bounce;
  };
  // The title and the thanks line act like the rate button, so a tap on either also ends in 1.
  for (const Case c : {Case{"exit_button", 2, true}, Case{"full_bg", 2, true}, Case{"rate_button", 1, false},
                       Case{"title", 1, false}, Case{"thanks", 1, false}}) {
    std::vector<int> answers;
    hud->show_rate_dialog(true, [&](int a) { answers.push_back(a); });
    settle();
    ASSERT_TRUE(tap_part(c.part)) << c.part;
    EXPECT_EQ(answers.size(), c.before_bounce ? 1u : 0u) << c.part;
    settle();
    // Checked again after settling, because a part that answered early must not answer a second
    // time when the bounce ends.
    EXPECT_EQ(answers, std::vector<int>{c.answer}) << c.part;
    EXPECT_EQ(open_name(), "") << c.part;
  }
  int answered = 0;
  hud->show_rate_dialog(true, [&](int) { ++answered; });
  onBackButtonPressed();
  EXPECT_EQ(open_name(), "");
  // shop_mode() hands back a reference, so this switches the mode for the calls that follow until
  // it is set to false again below.
  shop_mode() = true;
  hud->show_buy_more_dialog(true, "coins");
  // In shop mode this request is dropped: the buy-more dialog stays and the callback is not
  // called, which the count of 0 at the end confirms together with the back key.
  hud->show_rate_dialog(true, [&](int) { ++answered; });
  EXPECT_EQ(open_name(), "buy_more_dialog") << "shop mode leaves the open dialog";
  shop_mode() = false;
  EXPECT_EQ(answered, 0);
}

// The coins are paid once per dialog, whichever comes first: a tap after the bounce-in or the
// closing of the dialog. With 30 and then 12 coins the total ends at c0 + 42, and the dialog with
// 0 leaves it there.
TEST_F(SmallDialogs, WelcomeBackPaysOnceOnTheTapOrWhenClosedAnotherWay) {
  const double c0 = lib_stats::stat("coins", true);
  hud->show_welcome_back_dialog(true, 30);
  h->tap(20, 20);  // during the bounce-in
  EXPECT_EQ(lib_stats::stat("coins", true), c0);
  settle();
  h->tap(20, 20);  // on the dim
  // The second tap lands while the dialog is still open after paying, so a payment without a guard
  // would show as c0 + 60.
  h->tap(240, 160);
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + 30);
  EXPECT_EQ(open_name(), "welcome_back_dialog");
  // The dialog closes by itself after the tap. The coins are read again because closing is also a
  // way to be paid and must see that the tap has already done it.
  h->advance(1900);
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + 30);
  // The back key before any tap still pays; none pays nothing and shows "+ 0".
  hud->show_welcome_back_dialog(true, 12);
  // Pressed without settling first: the bounce-in holds back taps, but not the back key.
  onBackButtonPressed();
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + 42);
  hud->show_welcome_back_dialog(true, 0);
  // The "coins" part is a group, and the amount is its second child.
  auto group = std::static_pointer_cast<engine::display::Group>(open()->items["coins"]);
  EXPECT_EQ(std::static_pointer_cast<engine::display::Text>(group->child(1))->text, "+ 0");
  hud->destroy_popup();
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + 42);
  // It stays centred under a banner.
  g->zerilo_settings["showAds"] = true;
  ads->banner_shown = true;
  hud->show_welcome_back_dialog(true, 5);
  EXPECT_DOUBLE_EQ(open()->y, 0);
}

// The callback looks at the ad requests at the moment it runs, so the recorded pair proves the
// order: the opener has its answer before the interstitial is asked for. Only a yes leads to an
// ad.
TEST_F(SmallDialogs, QuitAnswersAndTheInterstitialComesAfterTheAnswer) {
  for (const char* part : {"confirm_button", "cancel_button", "exit_button", "full_bg"}) {
    std::vector<std::string> order;
    // Requests pile up in this list, so without clearing it the ad from the confirm button would
    // be seen by the parts tried after it.
    ads->requests.clear();
    hud->show_want_to_exit_dialog(true, [&](bool yes) {
      order.push_back(yes ? "true" : "false");
      order.push_back(ads->requests.empty() ? "no ad yet" : "ad");
    });
    settle();
    ASSERT_TRUE(tap_part(part)) << part;
    settle();
    const bool yes = std::string(part) == "confirm_button";
    EXPECT_EQ(order, (std::vector<std::string>{yes ? "true" : "false", "no ad yet"})) << part;
    EXPECT_EQ(ads->requests, yes ? std::vector<std::string>{"minigame_exit"} : std::vector<std::string>{}) << part;
    EXPECT_EQ(open_name(), "") << part;
  }
  std::vector<bool> answers;
  // With the last argument true the front of the dialog is turned to 270 degrees, while the dim
  // behind it keeps its rotation of 0.
  hud->show_want_to_exit_dialog(true, [&](bool a) { answers.push_back(a); }, false, true);
  EXPECT_DOUBLE_EQ(open()->front->rotation, 270);
  EXPECT_DOUBLE_EQ(open()->dim->rotation, 0);
  onBackButtonPressed();
  EXPECT_EQ(answers, std::vector<bool>{false});
}

// The home button is held back only when the interstitial is loaded. It then appears at the close
// event or after 6000 ms, whichever comes first, so a lost event cannot keep the player in the
// dialog.
TEST_F(SmallDialogs, FinishedShowsItsHomeButtonAfterTheInterstitialOrSixSeconds) {
  const Json icon = {{"img", "images/minigames/minigame_choose_menu/spa.png"}, {"w", 75}, {"h", 75}};
  int finished = 0;
  // Looked up on every call, because each show_ call below builds a new dialog with its own
  // button.
  auto home = [&] { return open()->items["home_button"]; };
  // No interstitial: the button from the start.
  hud->show_game_finished_dialog(true, [&] { ++finished; }, false, icon);
  EXPECT_TRUE(home()->is_visible);
  settle();
  tap_dim();
  settle();
  EXPECT_EQ(open_name(), "game_finished_dialog") << "the dim does nothing";
  tap_part("home_button");
  settle();
  EXPECT_EQ(finished, 1);
  // With one: hidden, the interstitial after 1000 ms, the button on its close.
  ads->loaded = {"minigame_finished"};
  hud->show_game_finished_dialog(true, [&] { ++finished; }, false, icon);
  EXPECT_FALSE(home()->is_visible);
  // 100 ms past the 1000 ms delay, so the request must have gone out by now.
  h->advance(1100);
  EXPECT_EQ(ads->requests.back(), "minigame_finished");
  h->advance(900);
  // Posted about 2000 ms after opening, well short of 6000, so it can only be this event that
  // brings the button and not the timer.
  h->rt().bus().post("interstitialClose", Json::object());
  // Time for the button to grow in; its scale must end at exactly full size.
  h->advance(300);
  EXPECT_TRUE(home()->is_visible);
  EXPECT_NEAR(home()->x_scale, 1, 1e-9);
  // Without the close event it comes after 6000 ms; the back key finishes while it is hidden.
  hud->show_game_finished_dialog(true, [&] { ++finished; }, false, icon);
  h->advance(5800);
  EXPECT_FALSE(home()->is_visible);
  h->advance(400);
  EXPECT_TRUE(home()->is_visible);
  hud->show_game_finished_dialog(true, [&] { ++finished; }, false, icon);
  onBackButtonPressed();
  // Four dialogs were opened but only two finished, one by the button and one by the back key. The
  // two in between were replaced, and that does not call the callback.
  EXPECT_EQ(finished, 2);
}

// The press on the video button is passed on as an event and leaves the dialog open, so closing it
// is up to the opener. A tap on the dim closes it without any event.
TEST_F(SmallDialogs, VideoRewardShowsTheItemAndHandsOnlyTheVideoPressToItsOpener) {
  const items_def_food::FoodDef* food = nullptr;
  const items_def_food::FoodDef* potion = nullptr;
  // Takes the first plain food and the first potion of the list. The pointers are used after the
  // loop, so they need all() to refer to a list that stays alive.
  for (const auto& f : items_def_food::all()) {
    if (!food && !f.is_potion) food = &f;
    if (!potion && f.is_potion) potion = &f;
  }
  ASSERT_TRUE(food && potion);
  g->curr_lang["food_names"] = Json::array();
  // All 80 names are alike, so the expected text does not depend on which food was found. The line
  // break in them must come out as a space.
  for (int i = 0; i < 80; ++i) g->curr_lang["food_names"].push_back("Two\nlines");
  std::vector<Json> events;
  auto cb = [&](const Json& e) { events.push_back(e); };
  hud->show_reward_for_video_dialog(true, cb, {{"dialog_type", "rewarded_food"}, {"item_id", food->id}});
  EXPECT_DOUBLE_EQ(open()->box->box_height, 220);
  EXPECT_EQ(std::static_pointer_cast<engine::display::Text>(open()->items["item_name"])->text, "Two lines");
  hud->show_reward_for_video_dialog(true, cb, {{"dialog_type", "rewarded_potions"}, {"item_id", potion->id}});
  // A potion gets its picture but no name, and a box 10 units lower than the one for food.
  EXPECT_DOUBLE_EQ(open()->box->box_height, 210);
  EXPECT_TRUE(open()->items.count("item_image"));
  EXPECT_FALSE(open()->items.count("item_name"));
  settle();
  ASSERT_TRUE(tap_part("start_video"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["target"]["button_name"], "start_video");
  EXPECT_EQ(events[0]["touch_on_price"], true);
  EXPECT_EQ(open_name(), "reward_for_video_dialog");
  tap_dim();
  settle();
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(events.size(), 1u);
  // A wide title widens the box by a quarter of the title.
  g->curr_lang["intf_video_watch"] = {{"text", std::string(60, 'W')}};
  hud->show_reward_for_video_dialog(true, cb, {{"dialog_type", "other"}});
  const double title_w = open()->items["title"]->width();
  // Makes sure the title really is wider than the box's normal 235, as otherwise the next line
  // would not test the widening. A title of 400, for example, would give 235 + 100 = 335.
  ASSERT_GT(title_w, 235);
  EXPECT_NEAR(open()->box->box_width, 235 + title_w / 4, 0.01);
}

// ---- the daily gift ----

TEST_F(SmallDialogs, TheDailyGiftDrawsFiveFoodsAndAPotionAndPaysThemOnceWithTheirLocksKept) {
  // The gift is drawn anew for each dialog, so several draws give a wrong pick more chances to
  // show.
  for (int run = 0; run < 5; ++run) {
    hud->show_daily_reward_dialog(true);
    auto d = std::static_pointer_cast<DailyRewardDialog>(hud->popup());
    ASSERT_EQ(d->food_rewards.size(), 6u);
    const auto* potion = items_def_food::get(d->food_rewards[0]);
    ASSERT_TRUE(potion && potion->is_potion);
    // The first entry is the potion and the other five are foods. A set drops duplicates, so five
    // left in it means that they all differ.
    std::set<int> foods(d->food_rewards.begin() + 1, d->food_rewards.end());
    EXPECT_EQ(foods.size(), 5u);
    for (int id : foods) {
      const auto* f = items_def_food::get(id);
      ASSERT_TRUE(f);
      EXPECT_FALSE(f->is_potion || f->disabled || !f->type) << id;
    }
    EXPECT_EQ(d->rewards.size(), 21u);
    hud->destroy_popup();
  }
  // Collecting: quantities +1 with their locks kept, 200 coins and 10 diamonds, the day, saved.
  g->zerilo_settings["subscription_daily_rewards"] = {{"coins", 999}, {"diamonds", 99}, {"potions", 3}, {"food", 7}};
  lib_stats::get_game_data("daily_reward_subscription_date");
  // Emptied first, so that the single date found after collecting is the one that collecting
  // added.
  lib_stats::state().data["daily_reward_subscription_date"] = Json::array();
  hud->show_daily_reward_dialog(true);
  auto d = std::static_pointer_cast<DailyRewardDialog>(hud->popup());
  // The figures under the button are what collecting pays, whatever the settings say.
  for (const auto& [name, want] : std::map<std::string, std::string>{
           {"figure_diamonds", "10"}, {"figure_coins", "200"}, {"figure_potions", "1"}, {"figure_food", "5"}}) {
    // The cast gives null both for a name that is not on the screen and for one that is no text,
    // and the assert stops on either.
    auto t = std::dynamic_pointer_cast<engine::display::Text>(h->inspector().find_on_screen(name));
    ASSERT_TRUE(t) << name;
    EXPECT_EQ(t->text, want) << name;
  }
  // Quantity and ownership per item. A food that was still locked must stay locked even though its
  // quantity goes up.
  std::map<int, std::pair<double, bool>> before;
  for (int id : d->food_rewards) before[id] = {lib_stats::get_food_qty(id), lib_stats::is_food_owned(id)};
  const double c0 = lib_stats::stat("coins", true), d0 = lib_stats::stat("diamonds", true);
  h->tap(20, 20);  // during the bounce-in: nothing
  EXPECT_FALSE(d->collected);
  h->key("back");
  EXPECT_EQ(open_name(), "daily_reward_dialog") << "the back key does nothing";
  settle();
  // The finger goes down near the top, away from the button, and the button still takes it. The
  // press shows at once, but the gift is collected only on release.
  h->touch(0, engine::TouchPhase::began, 240, 40);
  h->frame();
  EXPECT_TRUE(d->button->is_activated) << "a finger on the dialog presses the Collect button";
  h->touch(0, engine::TouchPhase::ended, 240, 40);
  h->frame();
  ASSERT_TRUE(d->collected);
  // A second tap after collecting; if it paid too, the quantities below would be 2 higher and the
  // coins 400.
  h->tap(240, 40);
  for (int id : d->food_rewards) {
    EXPECT_EQ(lib_stats::get_food_qty(id), before[id].first + 1) << id;
    EXPECT_EQ(lib_stats::is_food_owned(id), before[id].second) << id;
  }
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + 200);
  EXPECT_EQ(lib_stats::stat("diamonds", true), d0 + 10);
  auto [dates, start, count, made] = lib_stats::get_daily_reward_subscription_date();
  EXPECT_EQ(dates.size(), 1u);
  // Saved whole in the same step: a fresh load sees the coins and the day.
  lib_stats::close_database();
  // Reading the data back from storage drops whatever was only in memory, so the coins and the
  // date must have been written when the gift was collected.
  lib_stats::load();
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + 200);
  EXPECT_EQ(std::get<0>(lib_stats::get_daily_reward_subscription_date()).size(), 1u);
  // Still open 4500 ms after the tap and gone 400 ms later.
  h->advance(4500);
  EXPECT_EQ(open_name(), "daily_reward_dialog");
  h->advance(400);
  EXPECT_EQ(open_name(), "");
  // The flag must be down once the dialog has gone.
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED_HANDELED);
}

// In every language the title stands inside the ribbon's bar as it is drawn, a few units clear
// of the folded ends on either side.
TEST_F(SmallDialogs, TheGiftTitleFitsItsRibbonInEveryLanguage) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/art/images/vip/daily_reward/purple_bar_small.svg");
  // The extra brackets around the first iterator keep the compiler from reading this line as the
  // declaration of a function. A file that did not open gives an empty string, and then the search
  // below fails.
  const std::string art((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::smatch m;
  // The second group is the bar's width. The pattern expects id, x, y and width in this order, so
  // art saved with its attributes in another order stops the test here. The "re" delimiter is
  // needed because the pattern itself contains a bracket followed by a quote.
  ASSERT_TRUE(std::regex_search(art, m, std::regex(R"re(id="bar" x="([0-9.]+)" y="[0-9.]+" width="([0-9.]+)")re")));
  const double bar_w = std::stod(m[2]);  // the picture is drawn at its own size, 256 wide
  // The loop counts to a fixed 7, so a language added to the list fails here instead of going
  // unmeasured.
  ASSERT_EQ(languages::list().size(), 7u);
  for (int lang = 1; lang <= 7; ++lang) {
    languages::set_language(lang);
    hud->show_daily_reward_dialog(true);
    auto d = std::static_pointer_cast<DailyRewardDialog>(hud->popup());
    ASSERT_TRUE(d && d->title_text);
    // width() leaves out the text's own scale, so a title shrunk to fit is measured at its drawn
    // size only after multiplying.
    const double w = d->title_text->width() * d->title_text->x_scale;
    // Four units are kept free on each side: a bar of 200 would take a title of at most 192.
    EXPECT_LE(w + 2 * 4, bar_w) << d->title_text->text << " is " << w << " wide in a bar of " << bar_w;
    hud->destroy_popup();
  }
}

TEST_F(SmallDialogs, TheGiftTitleIsRedrawnAfterAResumeAndTheBadgeNeverRepeatsASparkle) {
  hud->show_daily_reward_dialog(true);
  auto d = std::static_pointer_cast<DailyRewardDialog>(hud->popup());
  const int draws = d->title_draws;
  h->suspend();
  h->resume();
  // The redraw is counted only after a frame has run, and it must happen exactly once per resume.
  h->frame();
  EXPECT_EQ(d->title_draws, draws + 1);
  auto badge = d->button->sticker;
  h->advance(20000);
  // Without enough entries the loop below would pass with nothing to compare.
  ASSERT_GT(badge->lit.size(), 10u);
  // Only neighbours are compared: a sparkle may light again later, but not twice in a row.
  for (std::size_t i = 1; i < badge->lit.size(); ++i) EXPECT_NE(badge->lit[i], badge->lit[i - 1]);
}

}  // namespace
}  // namespace game::home_lib_interface
