// The letter, the progress timer, Christmas, the locked dialog, watch video, the challenge
// popups and the potion offer, with the faults they are built not to have.
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "game/core/languages.hpp"
#include "game/interface/home_lib_interface_dialogs_test_support.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/state_db.hpp"

namespace game::home_lib_interface {
namespace {

using testing::DialogsTest;

class MoreDialogs : public DialogsTest {
 protected:
  // Returns an empty string both when no popup is open and when the item is absent, so a
  // comparison with "" cannot tell the two apart. The key must name a text item, as the cast is
  // unchecked.
  std::string text_of(const char* key) {
    auto d = hud->popup();
    return d && d->items.count(key) ? std::static_pointer_cast<engine::display::Text>(d->items[key])->text : "";
  }
};

// The prizes are random. If the draws are even and independent, 300 of them miss at least one of
// the 31 values about once in 600 runs.
TEST_F(MoreDialogs, TheLotteryPaysTwentyToFiftyOnEveryWayOutOnce) {
  std::set<double> seen;
  for (int i = 0; i < 300; ++i) {
    hud->show_letter_dialog(true, "lottery");
    seen.insert(hud->popup()->data["coins"].get<double>());
  }
  // The balance is read only after this, so whatever the letters of the loop did to the coins
  // stays out of the sums below.
  hud->destroy_popup();
  EXPECT_EQ(*seen.begin(), 20);
  EXPECT_EQ(*seen.rbegin(), 50);
  // From 20 to 50 with both ends included there are 31 whole numbers, so neither end may be left
  // out of the draw.
  EXPECT_EQ(seen.size(), 31u);
  // The back key before any touch pays; the button pays when the letter closes, not at the release.
  double c0 = lib_stats::stat("coins", true);
  hud->show_letter_dialog(true, "lottery");
  double prize = hud->popup()->data["coins"].get<double>();
  // No time is advanced between the key and the check: this way out has to pay within the call
  // itself.
  onBackButtonPressed();
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + prize);
  c0 = lib_stats::stat("coins", true);
  hud->show_letter_dialog(true, "lottery");
  prize = hud->popup()->data["coins"].get<double>();
  settle();
  ASSERT_TRUE(tap_part("button"));
  // Brackets the moment of payment: nothing has been paid 1000 ms after the tap, and by 1900 ms
  // the letter is closed and the prize is in the balance.
  h->advance(1000);
  EXPECT_EQ(lib_stats::stat("coins", true), c0);
  h->advance(900);
  EXPECT_EQ(open_name(), "");
  EXPECT_EQ(lib_stats::stat("coins", true), c0 + prize);
  // A bad setting counts as 20 to 50.
  constants::set("lottery_award", "plenty");
  EXPECT_EQ(lottery_award(), (std::pair<long long, long long>{20, 50}));
}

TEST_F(MoreDialogs, TheSiblingAppOpensOnlyAsAnHttpsAddress) {
  g->zerilo_settings["selko_url"] = "javascript:alert(1)";
  EXPECT_FALSE(open_sibling_app_page());
  g->zerilo_settings["selko_url"] = "http://example.com/app";
  EXPECT_FALSE(open_sibling_app_page());
  // One log line for each refused address, the script one and the plain http one.
  EXPECT_EQ(lines_with("selko_url is not an https address"), 2);
  // The promotion's play button still closes after its bounce.
  hud->show_crosspromo_dialog(true, "test");
  settle();
  ASSERT_TRUE(tap_part("play_button"));
  settle();
  // The setting still holds the refused http address here, so closing must not depend on a page
  // having been opened.
  EXPECT_EQ(open_name(), "");
}

TEST_F(MoreDialogs, TheProgressTimerCountsDownAndClosesOnlyItsOwnDialog) {
  hud->show_rate_dialog(true, nullptr);
  auto mine = hud->popup();
  // Both values are in seconds: 125 is two minutes and five seconds, and at the very start the bar
  // is full.
  auto timer = new_progress_timer({{"start_time", lib_stats::now()}, {"time_diff", 125}}, mine);
  EXPECT_EQ(timer->text->text, "00:02:05");
  EXPECT_DOUBLE_EQ(timer->fill->x_scale, 1);
  // A past end: a sliver and the close 1000 ms later, of its own dialog only.
  auto past = new_progress_timer({{"start_time", lib_stats::now() - 500}, {"time_diff", 100}}, mine);
  EXPECT_EQ(past->text->text, "00:00:00");
  EXPECT_DOUBLE_EQ(past->fill->x_scale, 0.001);
  // Opened before the 1000 ms are over, so the close that is still pending for the rate dialog
  // finds a different popup and must leave it alone.
  hud->show_buy_more_dialog(true, "coins");  // another dialog is open by then
  h->advance(1100);
  EXPECT_EQ(open_name(), "buy_more_dialog");
  auto own = hud->popup();
  // The counterpart: this timer belongs to the dialog that is open, so the same 1100 ms do close
  // it.
  auto third = new_progress_timer({{"start_time", lib_stats::now() - 500}, {"time_diff", 100}}, own);
  h->advance(1100);
  EXPECT_EQ(open_name(), "");
}

TEST_F(MoreDialogs, TheTreeCostsExactlyFortyDiamonds) {
  // The failing amount has to come first. The purchase with 40 makes the tree owned for the rest
  // of the test, and the pass with 39 expects it not to be owned.
  for (double diamonds : {39.0, 40.0}) {
    lib_stats::set_stats_data("diamonds", diamonds, true);
    int called = 0;
    hud->tree_unlock_dialog(true, [&] { ++called; });
    settle();
    hud->popup()->press("price_button");
    const bool bought = diamonds >= 40;
    EXPECT_EQ(called, bought ? 1 : 0) << diamonds;
    EXPECT_EQ(lib_stats::stat("diamonds", true), bought ? 0 : diamonds) << diamonds;
    EXPECT_EQ(lib_stats::is_item_owned("special", "christmas_tree", 1), bought) << diamonds;
    EXPECT_EQ(open_name(), bought ? "" : "buy_more_dialog") << diamonds;
    // With 39 diamonds the offer to buy more is still open at this point and would otherwise carry
    // over into the next step.
    hud->destroy_popup();
  }
  hud->show_specials_dialog(true, "christmas");
  EXPECT_EQ(*lib_stats::get_room_data("livingroom", "bookshelf"), 11);
}

// A payment or a reward whose write fails is undone: the balances, the items and the level
// stay as the disk has them, and the same step works once the disk takes it again.
TEST_F(MoreDialogs, APaymentOrRewardWhoseWriteFailsIsUndone) {
  // Opening and acting are kept apart so that the state can be recorded between them. What the
  // opening itself pays, as in the double coins case, is then part of the starting state and not
  // of the step under test.
  struct Case {
    const char* name;
    std::function<void()> prepare;  // opens what the player acts on (its write succeeds)
    std::function<void()> act;      // the step that pays or is paid
  };
  // The level up case does nothing but raise the progress, so the listener has to be in place
  // before the loop runs.
  listen_level_rewards();
  ads->ready_videos = {"double_coins_challenge"};
  auto challenge = [] { lib_daily_challenge::get_challenge() = {{"name", "Feed the pet"}, {"current_day", 2}}; };
  const std::vector<Case> cases = {
      {"tree", [&] { hud->tree_unlock_dialog(true), settle(); }, [&] { hud->popup()->press("price_button"); }},
      {"lottery letter", [&] { hud->show_letter_dialog(true, "lottery"); }, [] { onBackButtonPressed(); }},
      {"welcome back", [&] { hud->show_welcome_back_dialog(true, 30); }, [&] { hud->destroy_popup(); }},
      {"challenge reward", challenge, [&] { hud->show_challenge_reward_popup(true); }},
      {"double coins", [&] { challenge(), hud->show_challenge_reward_popup(true), settle(); },
       [&] { hud->popup()->double_game_coins(true); }},
      {"grow timer",
       [&] {
         // The callback writes "grown", so this case covers two changes, the price and the growth,
         // which must both be undone when the write fails.
         hud->show_grow_timer_dialog(true, {{"dialog_type", "grow"}, {"item_index", 24}, {"start_time", lib_stats::now()}, {"time_difference", 600}},
                                     [](const Json&) { lib_stats::set_game_data("grown", true, true); });
         settle();
       },
       [&] { tap_part("price_button"); }},
      {"level up",
       [] { lib_stats::set_stats_data("progress", 95, true); },
       [] { lib_stats::inc_stats_data("progress", 10, true); }},
  };
  // Everything that the cases compare. The defaulted operator compares field by field, so a change
  // that is only partly undone still counts as a difference.
  struct Held {
    double coins, diamonds, level;
    bool tree, grown;
    bool operator==(const Held&) const = default;
  };
  // "grown" may be absent before the first case has written it; an absent or non-boolean value
  // counts as false.
  auto held = [] {
    const Json* grown = lib_stats::get_game_data("grown", true);
    return Held{lib_stats::stat("coins", true), lib_stats::stat("diamonds", true), lib_stats::stat("level", true),
                lib_stats::is_item_owned("special", "christmas_tree", 1), grown && grown->is_boolean() && grown->get<bool>()};
  };
  for (const Case& c : cases) {
    // The failing pass comes first, and the second pass repeats the step on what it left behind.
    // The other way round, the tree would already be owned when the failure is tried.
    for (bool fails : {true, false}) {
      // Must come before the balances are set, because closing a popup can pay: the welcome back
      // case is paid by exactly this call.
      hud->destroy_popup();
      lib_stats::set_stats_data("coins", 500, true);
      lib_stats::set_stats_data("diamonds", 100, true);
      // The reset balances have to be on disk before the failure, so that the stored state and the
      // state in memory agree when the step begins.
      ASSERT_TRUE(lib_stats::save());
      c.prepare();
      // Taken after the opening and before the hook is set, so the comparison covers the step
      // alone.
      const Held before = held();
      // The hook refuses just the step named "commit" and lets the others through, so the write
      // gets as far as its end before it fails.
      if (fails) game::state_db::set_fault_hook([](const std::string& step) { return step != "commit"; });
      c.act();
      // Removed before anything is checked or closed, so that later writes, among them those of
      // closing the popup, succeed again.
      game::state_db::set_fault_hook(nullptr);
      if (fails) {
        EXPECT_TRUE(held() == before) << c.name << " changed the game without storing it";
      } else {
        EXPECT_FALSE(held() == before) << c.name << " paid or took nothing";
        ASSERT_TRUE(lib_stats::save());
      }
    }
    hud->destroy_popup();
    // Clears the growth for the following cases. The tree stays owned, which does no harm, since
    // each pass compares only its own before and after.
    lib_stats::set_game_data("grown", false, true);
  }
}

TEST_F(MoreDialogs, LockedPricesAndTheRentListenerBelongsToItsDialog) {
  struct Case {
    double coins, diamonds;
    bool bought;
  };
  // The diamond price is the coin price divided by 20 and rounded up: 250 / 20 = 12.5 gives 13, so
  // 13 diamonds are enough and 12 are not; 20 / 20 gives exactly 1.
  for (const Case& c : {Case{250, 13, true}, Case{250, 12, false}, Case{20, 1, true}}) {
    lib_stats::set_stats_data("diamonds", c.diamonds, true);
    std::vector<Json> got;
    LockedParams p;
    p.name = "food";
    p.locked_def = {{"price", c.coins}, {"locked", 9}};
    // Captures a local of this round by reference, which holds because the popup is destroyed
    // before the round ends.
    p.callback = [&](const Json& item) { got.push_back(item); };
    hud->show_locked_dialog(true, p);
    EXPECT_EQ(hud->popup()->data["price"], std::ceil(c.coins / 20)) << c.coins;
    hud->popup()->press("price_button");
    EXPECT_EQ(got.size(), c.bought ? 1u : 0u) << c.diamonds;
    if (c.bought) { EXPECT_TRUE(got[0].is_object()) << "the price button stands in for a missing locked_item"; }
    EXPECT_EQ(open_name(), c.bought ? "" : "buy_more_dialog") << c.diamonds;
    hud->destroy_popup();
  }
  // The rent: only the playback its own button asked for, and nothing once it is gone.
  ads->ready_videos = {"minigame_rent_video"};
  // Holds the results back so that the test chooses the moment of each one with post_video, even
  // after the dialog that asked for it has gone.
  ads->hold_video_results = true;
  int rented = 0;
  LockedParams p;
  p.name = "games";
  p.rentable = true;
  p.locked_def = {{"price", 100}, {"locked", 9}};
  p.rent_callback = [&] { ++rented; };
  hud->show_locked_dialog(true, p);
  // Three results in turn: one before the rent button was pressed, one after its dialog was
  // destroyed, and one while the dialog waits for it. Only the last may rent, and it also closes
  // the dialog.
  post_video(true);  // somebody else's video
  h->advance(20);
  EXPECT_EQ(rented, 0);
  hud->popup()->press("rent_button");
  hud->destroy_popup();
  post_video(true);
  h->advance(20);
  EXPECT_EQ(rented, 0);
  hud->show_locked_dialog(true, p);
  hud->popup()->press("rent_button");
  post_video(true);
  h->advance(20);
  EXPECT_EQ(rented, 1);
  EXPECT_EQ(open_name(), "");
}

// The coming-soon placeholder offers nothing to unlock; the rent button says how long it rents.
TEST_F(MoreDialogs, TheComingSoonPlaceholderOffersNothingAndTheRentNamesItsHours) {
  LockedParams p;
  p.name = "coming_soon";
  // There is no price in this definition, and the dialog must build no price button at all, not
  // merely hide it.
  p.locked_def = {{"locked", -1}};
  hud->show_locked_dialog(true, p);
  auto d = hud->popup();
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->items.count("price_button"));
  auto unlock = std::dynamic_pointer_cast<engine::display::Text>(d->items["unlock_text"]);
  ASSERT_TRUE(unlock);
  EXPECT_EQ(unlock->text, dialog_text("intf_stay_tuned").text);
  hud->destroy_popup();
  p.name = "games";
  p.rentable = true;
  p.locked_def = {{"price", 100}, {"locked", 9}};
  // In every language the hours stand inside the sentence, where the text's %d puts them.
  const Json held = game::globals().curr_lang;
  for (const char* lang : {"eng", "deu", "fra", "spa", "ita", "por", "ptb"}) {
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/languages/language_" + lang + ".json");
    game::globals().curr_lang = Json::parse(f, nullptr, false);
    std::string text = game::globals().curr_lang["intf_video_button6"].value("text", "");
    const auto at = text.find("%d");
    ASSERT_NE(at, std::string::npos) << lang << ": " << text;
    // The two characters of %d must not be the last ones. With %d at position 10, a text of 12
    // characters fails and one of 13 passes.
    EXPECT_GT(text.size(), at + 2) << lang << ": the hours end the text";
    hud->show_locked_dialog(true, p);
    auto rent = std::dynamic_pointer_cast<VideoButton>(hud->popup()->items["rent_button"]);
    ASSERT_TRUE(rent && rent->label);
    // Puts 12 in place of the two characters of %d, so "for %d hours" is expected on the button as
    // "for 12 hours".
    EXPECT_EQ(rent->label->text, text.replace(at, 2, "12")) << lang;
    hud->destroy_popup();
  }
  game::globals().curr_lang = held;
}

// Every part of the locked dialog stands inside its box, in every layout and language, and
// each clear of the next one down: title, rule, picture, name, rent button, level line, rule,
// unlock text, price pill (a rule line may touch the air above a text's letters).
TEST_F(MoreDialogs, TheLockedDialogsPriceStaysInItsBox) {
  struct Case {
    const char* name;
    bool rentable, videos;
  };
  const Json held = game::globals().curr_lang;
  const Json held_session = game::globals().session;
  for (const char* lang : {"eng", "deu", "fra", "spa", "ita", "por", "ptb"}) {
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/languages/language_" + lang + ".json");
    game::globals().curr_lang = Json::parse(f, nullptr, false);
    // Covers a definition with a picture, the name "no_image", and the games entry without
    // renting, with renting but no videos, and with both.
    for (const Case& c : {Case{"food", false, false}, Case{"no_image", false, false}, Case{"games", false, false},
                          Case{"games", true, false}, Case{"games", true, true}}) {
      // Set before the dialog is shown, so that the layout is built for this case.
      game::globals().session["show_video"] = c.videos;
      LockedParams p;
      p.name = c.name;
      p.rentable = c.rentable;
      p.locked_def = {{"price", 100}, {"locked", 9}, {"name_array", "minigames"}, {"name_index", 1}, {"img", "jumper"}};
      hud->show_locked_dialog(true, p);
      // The bounds are compared only once the dialog has come to rest, not while it is still
      // moving in.
      settle();
      auto d = hud->popup();
      ASSERT_TRUE(d);
      const std::string what = std::string(lang) + " " + c.name + (c.rentable ? " rentable" : "") + (c.videos ? " videos" : "");
      const auto box = d->items.at("bg_rect")->content_bounds();
      std::vector<std::pair<std::string, engine::display::Node::Bounds>> parts;
      // The order of this list is the order from top to bottom and must follow the layout. Absent
      // or hidden parts drop out, so without a rent button the name is compared directly with the
      // level line.
      for (const char* part : {"title", "line", "item_image", "item_name", "rent_button", "level_line", "line2", "unlock_text", "price_button"}) {
        auto n = d->items.count(part) ? d->items.at(part) : nullptr;
        if (n && n->is_visible) parts.emplace_back(part, n->content_bounds());
      }
      // Keeps the checks below from passing merely because hardly any part was found.
      ASSERT_GE(parts.size(), 6u) << what;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& [part, b] = parts[i];
        EXPECT_GE(b.y_min, box.y_min) << what << ": " << part;
        EXPECT_LE(b.y_max, box.y_max) << what << ": " << part;
        EXPECT_GE(b.x_min, box.x_min) << what << ": " << part;
        EXPECT_LE(b.x_max, box.x_max) << what << ": " << part;
        if (i + 1 < parts.size()) {
          // One unit of overlap is allowed: a part that ends at 101 above one that begins at 100
          // still passes.
          EXPECT_LE(b.y_max, parts[i + 1].second.y_min + 1) << what << ": " << part << " over " << parts[i + 1].first;
        }
      }
      hud->destroy_popup();
    }
  }
  game::globals().curr_lang = held;
  game::globals().session = held_session;
}

TEST_F(MoreDialogs, WatchVideoStatesAndOneExit) {
  std::vector<std::string> calls;
  // Keeps the states in the order they arrive, duplicates included, so a second reward or a second
  // exit makes the comparison fail.
  auto cb = [&](const std::string& s, bool) { calls.push_back(s); };
  hud->show_watch_video_dialog("true", cb, 25, "shop_video", "coins");
  settle();
  tap_part("bg_rect");
  EXPECT_EQ(open_name(), "watch_video_dialog") << "the box does nothing in the first state";
  hud->popup()->press("video_button");
  EXPECT_EQ(hud->popup()->state, "wait");
  fields().change_video_dialog_state("thanks");
  h->advance(50);  // the ad stand-in's report of the same playback follows: still one reward
  EXPECT_EQ(calls, (std::vector<std::string>{"error", "give_reward"}));
  EXPECT_EQ(hud->popup()->state, "thanks");
  // In the "thanks" state a tap on the box leaves the dialog. The back key that follows must not
  // report another exit.
  tap_part("bg_rect");
  onBackButtonPressed();
  EXPECT_EQ(calls, (std::vector<std::string>{"error", "give_reward", "exit"}));
  // The error-only use shows only the title and the two error texts.
  hud->show_watch_video_dialog("true", nullptr, 0, "", "coins");
  // Changes the dialog opened just above instead of building another; with no callback given, this
  // use has nobody to report to.
  hud->show_watch_video_dialog("set_error");
  auto d = hud->popup();
  EXPECT_FALSE(d->items["watch"]->is_visible);
  EXPECT_FALSE(d->items["video_button"]->is_visible);
  EXPECT_TRUE(d->items["intf_video_check"]->is_visible);
  hud->destroy_popup();
  // Destroying the popup must also empty this shared function, so that a late change of state
  // cannot reach a dialog that is gone.
  EXPECT_FALSE(fields().change_video_dialog_state);
}

TEST_F(MoreDialogs, TheChallengeLadderAndTheOneReplacementOfAStaleTask) {
  struct Case {
    int day;
    bool completed;
    int marks;
    std::string today;
  };
  // An unfinished today is not marked: day 1 shows 0 marks, a finished day 3 shows 3. Day 7 is
  // past the five columns, so it uses the fifth, and being unfinished it leaves 4 marks.
  for (const Case& c : {Case{1, false, 0, "day_1"}, Case{3, true, 3, "day_3"}, Case{7, false, 4, "day_5"}}) {
    // Stamped with today's date, so the popup shows this task instead of replacing it as out of
    // date.
    lib_daily_challenge::get_challenge() = {{"name", "Feed the pet"}, {"current_day", c.day}, {"is_completed", c.completed},
                                            {"current_date", lib_daily_challenge::date_table(lib_stats::now())}};
    hud->show_daily_challenge_popup();
    auto d = hud->popup();
    ASSERT_TRUE(d) << c.day;
    int marks = 0;
    for (int i = 1; i <= 5; ++i) {
      auto col = std::static_pointer_cast<engine::display::Group>(d->items["day_" + std::to_string(i)]);
      for (std::size_t k = 0; k < col->num_children(); ++k) marks += col->child(k)->name == "check_mark";
      // Compared for each of the five columns, so today's must be lit and the other four must not
      // be.
      EXPECT_EQ(col->child(0)->name == "box_on", "day_" + std::to_string(i) == c.today) << c.day << " " << i;
    }
    EXPECT_EQ(marks, c.marks) << c.day;
  }
  EXPECT_EQ(ladder_reward(7), 500);
  // A task for a higher level is chosen anew, from the definitions the player's level allows.
  lib_daily_challenge::get_challenge() = {{"name", "Hard task"}, {"level", 99},
                                          {"current_date", lib_daily_challenge::date_table(lib_stats::now())}};
  hud->show_daily_challenge_popup();
  h->advance(100);
  EXPECT_EQ(open_name(), "daily_challenge_popup");
  EXPECT_TRUE(lib_daily_challenge::get_challenge().contains("index"));
  EXPECT_TRUE(lib_daily_challenge::is_challenge_valid());
}

// The longest task of every language stays between the rule under the title and the clock.
TEST_F(MoreDialogs, TheLongestTaskKeepsAboveTheClockInEveryLanguage) {
  for (const Json& e : languages::list()) {
    auto table = languages::load_table(e["file"]);
    ASSERT_TRUE(table) << e["file"];
    // The whole table is swapped before the popup is built, so the other texts of the popup come
    // in the same language.
    g->curr_lang = *table;
    std::string longest;
    for (const Json& t : (*table)["daily_challenge"])
      if (t.value("text", "").size() > longest.size()) longest = t.value("text", "");
    lib_daily_challenge::get_challenge() = {{"name", longest}, {"current_day", 1}, {"is_completed", false},
                                            {"current_date", lib_daily_challenge::date_table(lib_stats::now())}};
    hud->show_daily_challenge_popup();
    settle();
    auto d = hud->popup();
    ASSERT_TRUE(d) << e["file"];
    // Both are measured after settling, and the task may reach one unit into the clock's bounds at
    // most.
    const auto task = d->items["status"]->content_bounds(), clock = d->items["clock"]->content_bounds();
    const auto box = d->items["bg_rect"]->content_bounds();
    EXPECT_LE(task.y_max, clock.y_min + 1) << e["file"] << ": " << longest;
    EXPECT_GE(task.x_min, box.x_min) << e["file"];
    EXPECT_LE(task.x_max, box.x_max) << e["file"];
    hud->destroy_popup();
  }
}

TEST_F(MoreDialogs, TheChallengeCountsDownToMidnightAndIsReplacedAfterIt) {
  // The device clock two seconds before local midnight.
  const std::time_t now = static_cast<std::time_t>(lib_stats::now());
  std::tm t{};
  localtime_r(&now, &t);
  // Jumps to 23:59:58. From 22:58:57 that is 3600 + 60 + 2 - 1 = 3661 seconds.
  h->jump_device_clock(double((23 - t.tm_hour) * 3600 + (59 - t.tm_min) * 60 + (59 - t.tm_sec)) - 1);
  lib_daily_challenge::get_challenge() = {{"name", "Feed the pet"}, {"current_day", 2}, {"is_completed", false}};
  hud->show_daily_challenge_popup();
  // Holding the pointer keeps the old popup alive, so a new one cannot get the same address and
  // the comparisons below are reliable.
  auto first = hud->popup();
  ASSERT_TRUE(first);
  const std::string label = text_of("clock");
  // The last eight characters are the hours, minutes and seconds. At 23:59:58 it shows one second,
  // so the count reaches zero at 23:59:59.
  EXPECT_EQ(label.substr(label.size() - 8), "00:00:01");
  // The device clock moves with the game's: the countdown reaches its end within two ticks.
  int waited = 0;
  // The popup is compared first: once it has been replaced, the text may be missing and substr
  // could throw. The limit of 2500 ms keeps a clock that stands still from looping for ever.
  while (hud->popup() == first && text_of("clock").substr(label.size() - 8) != "00:00:00" && waited < 2500) {
    h->advance(50);
    waited += 50;
  }
  ASSERT_EQ(hud->popup(), first);
  EXPECT_EQ(text_of("clock").substr(label.size() - 8), "00:00:00");
  // The loop sees the zero up to 50 ms late, so at most 1200 ms have passed here, still below
  // 1250. The next 200 ms take it to at least 1350.
  h->advance(1150);
  EXPECT_EQ(hud->popup(), first) << "it waits 1250 ms after midnight";
  h->advance(200);
  EXPECT_NE(hud->popup(), first) << "a fresh popup with the next task";
}

TEST_F(MoreDialogs, AClockSetBackKeepsTheTaskUntilItsDayHasPassedAndTheNextDayContinuesIt) {
  // Today's task is won on streak day 2; the clock goes back a day, then forward to today:
  // the won task stays, so no second reward comes on one day.
  lib_daily_challenge::choose_new_task();
  // A reference to the live challenge, so the next two lines change the game's own task; "won" is
  // a copy to compare with later.
  auto& c = lib_daily_challenge::get_challenge();
  c["is_completed"] = true;
  c["current_day"] = 2;
  const Json won = c;
  // The jumps are relative to the current clock, so the second one cancels the first and leads
  // back to today.
  for (double jump : {-86400.0, 86400.0}) {
    h->jump_device_clock(jump);
    EXPECT_TRUE(lib_daily_challenge::is_challenge_valid());
    hud->show_daily_challenge_popup();
    EXPECT_EQ(open_name(), "daily_challenge_popup");
    // Compares the whole record, its date included: going back a day must not stamp the task with
    // the earlier date.
    EXPECT_EQ(lib_daily_challenge::get_challenge(), won);
    hud->destroy_popup();
  }
  // The next day: a new task, and the streak goes on.
  h->jump_device_clock(86400);
  EXPECT_FALSE(lib_daily_challenge::is_challenge_valid());
  hud->show_daily_challenge_popup();
  const Json& next = lib_daily_challenge::get_challenge();
  // The defaults are the wrong answers on purpose, so a missing field fails the check instead of
  // passing it.
  EXPECT_EQ(next.value("is_completed", true), false);
  EXPECT_EQ(next.value("current_day", 0), 3) << "won yesterday: the streak goes on";
}

TEST_F(MoreDialogs, AnAchievementPaysItsDiamondsWithoutAVideo) {
  g->zerilo_settings["achievements"] = {{"achievement_happy_shopper", {{"name_array", "ach_names"}, {"name_index", 1}, {"reward", 5}}}};
  // A video is ready for the challenge hook, so the missing button below is due to the achievement
  // and not to a lack of videos.
  ads->ready_videos = {"double_coins_challenge"};
  const double d0 = lib_stats::stat("diamonds", true);
  hud->show_challenge_reward_popup(true, "achievement_happy_shopper");
  // The diamonds are there as soon as the popup is shown, before any tap.
  EXPECT_EQ(lib_stats::stat("diamonds", true), d0 + 5);
  EXPECT_FALSE(hud->popup()->items.count("double_coins_button"));
  // An unknown id shows its key, pays nothing and logs.
  hud->show_challenge_reward_popup(true, "achievement_nobody");
  EXPECT_EQ(text_of("title"), "achievement_nobody");
  EXPECT_EQ(lib_stats::stat("diamonds", true), d0 + 5);
  // A challenge with a ready video: the box closes only after the doubling.
  lib_daily_challenge::get_challenge() = {{"name", "Feed the pet"}, {"current_day", 2}};
  hud->show_challenge_reward_popup(true);
  ASSERT_TRUE(hud->popup()->items.count("double_coins_button"));
  settle();
  // While the doubling is still on offer a tap on the box is ignored; once it has been used, the
  // same tap closes the popup.
  tap_part("bg_rect");
  EXPECT_EQ(open_name(), "challenge_reward_popup");
  hud->popup()->double_game_coins(true);
  tap_part("bg_rect");
  EXPECT_EQ(open_name(), "");
}

TEST_F(MoreDialogs, PotionOfferCasesAndTheDefinitionsStayUntouched) {
  const auto* heal = items_def_food::get(3);
  ASSERT_TRUE(heal);
  // A copy of the shared definition, compared again at the end. The dialog gets its own copy with
  // a potion_id added, so nothing it does may show up in the original.
  const Json before = heal->raw;
  struct Case {
    bool show_ads, video_ready;
    std::string mode;
    double owned;
    bool price_shown, video_shown;
    std::string badge;
  };
  // The price is hidden only in the first case, with ads on, a video ready and no potion owned.
  // Owning 3 shows a badge, 150 is shown as 99, and none owned gives no badge. The sleep mode has
  // no badge even with 3 owned.
  for (const Case& c : {Case{true, true, "instant_heal", 0, false, true, ""}, Case{true, false, "instant_heal", 0, true, false, ""},
                       Case{false, true, "instant_heal", 3, true, true, "3"}, Case{false, false, "instant_heal", 150, true, false, "99"},
                       Case{false, false, "instant_sleep", 3, true, false, ""}}) {
    g->zerilo_settings["showAds"] = c.show_ads;
    ads->ready_videos = c.video_ready ? std::vector<std::string>{"heal_potion_video", "sleep_potion_video"} : std::vector<std::string>{};
    // The quantity carries over between cases, so the difference is added: going from 3 to 150
    // adds 147, and going back to 3 adds -147.
    lib_stats::inc_food_qty(3, c.owned - lib_stats::get_food_qty(3), true);
    Json potion = heal->raw;
    potion["potion_id"] = 3;
    int exits = 0;
    hud->show_too_tired_dialog(true, potion, nullptr, c.mode, [&] { ++exits; });
    auto d = hud->popup();
    const std::string what = c.mode + " ads " + std::to_string(c.show_ads) + " video " + std::to_string(c.video_ready);
    EXPECT_EQ(d->items["price_button"]->is_visible, c.price_shown) << what;
    // The two buttons are checked differently: the price button is always built and only hidden,
    // while the video button is not in the items at all when it is not offered.
    EXPECT_EQ(d->items.count("video_button") > 0, c.video_shown) << what;
    EXPECT_EQ(text_of("owned_count"), c.badge) << what;
    onBackButtonPressed();
    // Leaving by the back key must report the exit exactly once, whichever buttons were on offer.
    EXPECT_EQ(exits, 1) << what;
  }
  EXPECT_EQ(items_def_food::get(3)->raw, before);
}

}  // namespace
}  // namespace game::home_lib_interface
