/*
 * Exercises the pet game's state store from the first start to recovery from a lock or a crash, by
 * driving lib_stats and reading back what it leaves in `tolvy.db` and `lib_stats_owned.json`.
 * Tests of the player's data call init() first, change values through the setters, then move the
 * clock, save or restart, and compare stat() or the decoded rows. After restart() a new init() has
 * to read the stored game, so such tests show what really reached the disk.
 */
#include "game/state/lib_stats.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/levels_def.hpp"
#include "game/state/lib_stats_defaults.hpp"
#include "game/state/store_test_fixture.hpp"

namespace fs = std::filesystem;
using game::lib_stats::Json;


// With no stored game, init() turns the tutorial on and writes a row straight away. The second
// half shows that a stored row wins over the defaults: the ended tutorial and the 321 coins come
// back.
TEST_F(Store, FirstStartWritesOneRowOfTheDefaults) {
  game::lib_stats::init();
  EXPECT_TRUE(game::lib_stats::state().tutorial_mode);
  EXPECT_TRUE(game::lib_stats::state().data["is_autobackup_mode"].get<bool>());
  // Reads the database file itself, so this checks what was written and not what the store holds
  // in memory.
  auto r = rows(docs / "tolvy.db");
  ASSERT_EQ(r.size(), 1u);
  Json stored = decode(r[0].second);
  EXPECT_TRUE(game::lib_stats::is_valid_document(stored));
  EXPECT_EQ(stored["stats"], game::lib_stats_defaults::copy()["stats"]);
  game::lib_stats::save();
  EXPECT_TRUE(decode(rows(docs / "tolvy.db")[0].second)["is_autobackup_mode"].get<bool>());
  // The game remembers where it was and that the tutorial is over.
  game::lib_stats::set_game_data("tutorial_mode", false, true);
  game::lib_stats::set_stats_data("coins", 321);
  game::lib_stats::save();
  restart();
  game::lib_stats::init();
  EXPECT_FALSE(game::lib_stats::state().tutorial_mode);
  EXPECT_EQ(game::lib_stats::stat("coins"), 321);
}

// The defaults make row one, the unreadable value row two, and init() adds row three. The save
// with 777 coins must change row three alone, leaving the text of the other two as it was.
TEST_F(Store, BadNewestRowAddsAFreshRowAndLaterSavesTouchOnlyIt) {
  game::lib_stats::init();
  game::lib_stats::save();
  restart();
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((docs / "tolvy.db").c_str(), &c), SQLITE_OK);
    // The value is proper base64 but its content is not JSON, so it fails only at the second stage
    // of decoding. Its id is the highest, which makes it the newest row.
    sqlite3_exec(c, "INSERT INTO settings (value) VALUES ('bm90IGEgZG9j')", nullptr, nullptr, nullptr);  // "not a doc"
    sqlite3_close(c);
  }
  game::lib_stats::init();
  auto r = rows(docs / "tolvy.db");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].second, "bm90IGEgZG9j");  // the unreadable row stays
  game::lib_stats::set_stats_data("coins", 777);
  game::lib_stats::save();
  auto r2 = rows(docs / "tolvy.db");
  ASSERT_EQ(r2.size(), 3u);
  EXPECT_EQ(r2[0].second, r[0].second);
  EXPECT_EQ(r2[1].second, r[1].second);
  EXPECT_EQ(decode(r2[2].second)["stats"]["coins"], 777);
}

TEST_F(Store, ClampsAndLevelUp) {
  game::lib_stats::init();
  // Each case sets `start`, adds `delta` and expects `want`. Needs stay within 0 to 100 (50 + 90
  // gives 100), coins stop at 0 and level at 1, while diamonds may go below zero: 0 - 3 stays -3.
  struct Case {
    const char* name;
    double start, delta, want;
  } cases[] = {{"level", 3, -10, 1}, {"diamonds", 0, -3, -3}, {"fun", 50, 90, 100}, {"coins", 20, -50, 0},
               {"food", 10, -20, 0}, {"wc", 99, 5, 100}};
  for (const auto& c : cases) {
    game::lib_stats::set_stats_data(c.name, c.start);
    game::lib_stats::inc_stats_data(c.name, c.delta);
    EXPECT_EQ(game::lib_stats::stat(c.name), c.want) << c.name;
  }
  // The lower limit holds for a direct set too, not just for an increment.
  game::lib_stats::set_stats_data("level", 0);
  EXPECT_EQ(game::lib_stats::stat("level"), 1);
  game::lib_stats::set_stats_data("coins", Json());  // no value: nothing changes
  // The 0 was left by the coins case above (20 - 50, stopped at 0), so this check depends on
  // running after the table.
  EXPECT_EQ(game::lib_stats::stat("coins"), 0);

  int level_events = 0;
  double new_level = 0;
  h->rt().bus().add("level_changed", [&](Json& e) {
    ++level_events;
    new_level = e["level"];
  });
  // Setting the level directly raises no event: the one counted below carries level 5 and comes
  // from the progress.
  game::lib_stats::set_stats_data("level", 4);
  game::lib_stats::set_stats_data("progress", 30);
  // 30 + 250 = 280 passes 100, yet it gives a single level, and progress restarts at 0 instead of
  // carrying the surplus over.
  game::lib_stats::inc_stats_data("progress", 250);
  EXPECT_EQ(level_events, 1);
  EXPECT_EQ(new_level, 5);
  EXPECT_EQ(game::lib_stats::stat("level"), 5);
  EXPECT_EQ(game::lib_stats::stat("progress"), 0);
  EXPECT_EQ(game::lib_stats::stat("level_up_time"), game::lib_stats::now());
}

// Figures arrive as doubles, but one without a fraction must be kept as a JSON integer: 1000.0 -
// 15.0 dumps as 985, not 985.0, while 50.0 + 0.25 keeps its fraction.
TEST_F(Store, WholeFiguresAreSavedAsWholeNumbers) {
  game::lib_stats::init();
  game::lib_stats::set_stats_data("coins", 1000.0);
  game::lib_stats::inc_stats_data("coins", -15.0);
  game::lib_stats::inc_stats_data("diamonds", 2.0);
  game::lib_stats::set_stats_data("fun", 50.0);
  game::lib_stats::inc_stats_data("fun", 0.25);
  EXPECT_EQ(game::lib_stats::get_stats_data("coins")->dump(), "985");
  EXPECT_TRUE(game::lib_stats::get_stats_data("diamonds")->is_number_integer());
  EXPECT_EQ(game::lib_stats::get_stats_data("fun")->dump(), "50.25");
  // Item counts too, in the store and in the published file.
  const std::string held = std::to_string(static_cast<int>(game::lib_stats::get_food_qty(20)) + 3);
  // `held` was taken from the starting quantity plus 3, so these two additions must reach it
  // whatever the default data holds.
  game::lib_stats::inc_food_qty(20, 2.0);
  game::lib_stats::inc_food_qty(20, 1.0);
  ASSERT_TRUE(game::lib_stats::save());
  EXPECT_EQ(game::lib_stats::state().owned_items["food"]["20"]["qty"].dump(), held);
  // The raw text is searched because a parsed 5 and 5.0 would compare equal and hide a trailing
  // `.0`.
  std::ifstream published(docs / "lib_stats_owned.json");
  const std::string text((std::istreambuf_iterator<char>(published)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"qty\":" + held), std::string::npos) << text;
  EXPECT_EQ(text.find("\"qty\":" + held + ".0"), std::string::npos) << text;
}

// Besides the balance, a currency change can reach the service figures, the analytics log and the
// interface. The steps below tell apart which kind of change reaches which of them.
TEST_F(Store, CurrencyChangesReachTheServicesAnalyticsAndHud) {
  engine::tween::Tweens tweens(h->rt());
  engine::scene::SceneManager scenes(h->rt(), tweens);
  // Spending without an item name is logged under the current scene, as
  // `missing_name_home_kitchen`, so a scene has to be entered before the coins are spent.
  scenes.register_scene("home_kitchen", [] { return std::make_shared<engine::scene::Scene>(); });
  g->composer = &scenes;
  scenes.goto_scene("home_kitchen");
  h->advance(500);
  auto services = std::make_shared<game::lib_gamenetworks::Facade>();
  g->gamenetworks = services;
  game::lib_stats::init();
  std::vector<Json> logged;
  int refreshes = 0;
  h->rt().bus().add("analytics_event", [&](Json& e) { logged.push_back(e); });
  h->rt().bus().add("update_interface", [&](Json&) { ++refreshes; });
  using Pairs = std::vector<std::pair<std::string, double>>;

  // The clamp cuts the change to 20, the figures carry the 50 asked for.
  game::lib_stats::set_stats_data("coins", 20);
  game::lib_stats::inc_stats_data("coins", -50);
  EXPECT_EQ(game::lib_stats::stat("coins"), 0);
  EXPECT_EQ(services->achievements, (Pairs{{"achievement_happy_shopper", 50}}));
  EXPECT_EQ(services->events, (Pairs{{"event_spend_coins", 50}}));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["log_name"], "spend_virtual_currency");
  EXPECT_EQ(logged[0]["log_params"], (Json{{"virtual_currency_name", "coins"}, {"value", 50}, {"item_name", "missing_name_home_kitchen"}}));

  // Nothing to spend: nothing changes, is counted, logged or shown.
  logged.clear();
  refreshes = 0;
  game::lib_stats::inc_stats_data("coins", -5);
  EXPECT_EQ(services->achievements.size(), 1u);
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(refreshes, 0);

  // Unlogged spending still counts for the achievement; diamonds and earnings never do.
  game::lib_stats::set_stats_data("coins", 10);
  // The fourth argument keeps the change out of the log but not out of the service figures. The
  // balance goes 10 - 3 = 7, and the 4 earned below make it 11.
  game::lib_stats::inc_stats_data("coins", -3, false, true);
  game::lib_stats::inc_stats_data("diamonds", -2, false, false, "potion");
  game::lib_stats::inc_stats_data("coins", 4);
  EXPECT_EQ(services->achievements, (Pairs{{"achievement_happy_shopper", 50}, {"achievement_happy_shopper", 3}}));
  EXPECT_EQ(services->events, (Pairs{{"event_spend_coins", 50}, {"event_spend_coins", 3}}));
  // The two entries are the diamonds spent, with the caller's item name, and the coins earned; the
  // 3 unlogged coins left none.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0]["log_params"]["item_name"], "potion");
  EXPECT_EQ(logged[1]["log_name"], "earn_virtual_currency");
  EXPECT_EQ(game::lib_stats::stat("coins"), 11);

  // Experience is stored and shown even when it did not change.
  game::lib_stats::set_stats_data("progress", 40);
  refreshes = 0;
  game::lib_stats::inc_stats_data("progress", 0);
  EXPECT_EQ(refreshes, 1);
  // The flag holds back the refresh only: the value still moves, 40 + 5 = 45.
  game::lib_stats::state().interface_update_disabled = true;
  game::lib_stats::inc_stats_data("progress", 5);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(game::lib_stats::stat("progress"), 45);
  // The scene manager is a local of this test, so the global pointer to it is cleared before it
  // goes out of scope.
  g->composer = nullptr;
}

// In friend mode a plain call works on the friend's document, and a call with the own flag set to
// true works on the player's.
TEST_F(Store, FriendRoutingFollowsTheOwnFlag) {
  game::lib_stats::init();
  auto& s = game::lib_stats::state();
  game::lib_stats::set_stats_data("fun", 40);
  s.friend_mode = true;
  game::lib_stats::inc_stats_data("fun", 10);  // no friend document: dropped
  EXPECT_EQ(game::lib_stats::stat("fun", true), 40);
  // Without a friend document a read gives null; it does not fall back to the player's 40.
  EXPECT_EQ(game::lib_stats::get_stats_data("fun"), nullptr);
  s.friend_data = Json{{"game", Json::object()}, {"stats", {{"fun", 20}}}, {"character", Json::object()},
                       {"rooms", Json::object()}};
  // The same call now lands in the friend's document, 20 + 10 = 30, and the player's 40 stays.
  game::lib_stats::inc_stats_data("fun", 10);
  EXPECT_EQ(game::lib_stats::stat("fun"), 30);
  EXPECT_EQ(game::lib_stats::stat("fun", true), 40);
  game::lib_stats::set_stats_data("progress", 50, true);
  // The player can level up while visiting: 50 + 100 passes 100, so the own level becomes 2.
  game::lib_stats::inc_stats_data("progress", 100, true);
  EXPECT_EQ(game::lib_stats::stat("level", true), 2);
  EXPECT_EQ(game::lib_stats::stat("level_up_time", true), game::lib_stats::now());
  game::lib_stats::set_game_data("visited", true);
  EXPECT_EQ(game::lib_stats::get_game_data("visited", true), nullptr);
  EXPECT_TRUE(game::lib_stats::get_game_data("visited")->get<bool>());
  s.friend_mode = false;
}

// An hour is 36 units of 100 s. Food at 25.02 / 36 per unit drops from 50 to 24.98, and sleep at
// 2.78 / 1.5 per unit rises from 20 to 86.72.
TEST_F(Store, AnHourAwayUsesTheSleepRates) {
  game::lib_stats::init();
  for (auto [n, v] : {std::pair{"food", 50.0}, {"health", 50.0}, {"fun", 50.0}, {"sleep", 20.0}, {"wc", 10.0}})
    game::lib_stats::set_stats_data(n, v);
  // Experience is a share of what the level needs, so level and progress are fixed first. The
  // sleep rise gives 3.336 points of 30, which is 11.12 percent.
  game::lib_stats::set_stats_data("level", 1);
  game::lib_stats::set_stats_data("progress", 0);
  h->advance(20);
  const double tick_time = game::lib_stats::get_game_data("stats_update_timer", true)->get<double>();
  game::lib_stats::set_game_data("stats_update_timer", tick_time, true);
  h->suspend();
  h->clock().advance(3600 * 1000.0);
  h->resume();
  EXPECT_NEAR(game::lib_stats::stat("food"), 50 - 25.02, 1e-9);
  EXPECT_NEAR(game::lib_stats::stat("health"), 50 - 12.51, 1e-9);
  EXPECT_NEAR(game::lib_stats::stat("fun"), 50 - 14.2971428571, 1e-6);
  EXPECT_NEAR(game::lib_stats::stat("sleep"), 20 + 66.72, 1e-9);
  EXPECT_NEAR(game::lib_stats::stat("wc"), 10 + 33.36, 1e-9);
  // The sleep rise earns experience: 66.72 points at 0.05 each, over the first level's 30.
  EXPECT_NEAR(game::lib_stats::stat("progress"), 66.72 * 0.05 / 30 * 100, 1e-6);
}

// Sleep falls at the default rate and rises at the sleep rate, so the sign shows which was used:
// 299 s gives 50 - 0.695 * 2.99 = 47.92, and 300 s gives 50 + 5.56 = 55.56.
TEST_F(Store, AbsenceOf299SecondsUsesTheDefaultRatesAnd300TheSleepRates) {
  game::lib_stats::init();
  for (double away : {299.0, 300.0}) {
    // Both the need and the timer are reset in each round, so the second absence does not build on
    // the first.
    game::lib_stats::set_stats_data("sleep", 50);
    game::lib_stats::set_game_data("stats_update_timer", game::lib_stats::now(), true);
    h->suspend();
    h->clock().advance(away * 1000);
    h->resume();
    const double per_s = away == 299 ? -2.78 / 4 : 2.78 / 1.5;
    EXPECT_NEAR(game::lib_stats::stat("sleep"), 50 + per_s * away * 0.01, 1e-9) << away;
  }
}

// A device clock set back (a save made while it was ahead) is no time away: nothing is
// applied and the stored times start again from now.
TEST_F(Store, TimeAwayOnResumeAndAClockSetBack) {
  game::lib_stats::init();
  const double default_food = -2.78 / 3, sleep_food = -25.02 / 36;  // per unit of 100 s
  // -7200 stands for a clock set back and leaves food at 50, as 0 does. 299 s uses the default
  // rate (about 47.23), 301 s the sleep rate (about 47.91), and 3600 s ends at 24.98.
  for (double away : {-7200.0, 0.0, 299.0, 301.0, 3600.0}) {
    game::lib_stats::set_stats_data("food", 50);
    const double t = game::lib_stats::now();
    game::lib_stats::set_game_data("stats_update_timer", t - away, true);
    game::lib_stats::set_game_data("applicationSuspend_time", t - away, true);
    // The event is handed over directly and the clock does not move, so the new timer can be
    // compared with `t` exactly.
    game::lib_stats::fix_offline_stats_onSystemEvent("applicationResume");
    const double per = away <= 0 ? 0 : away < 300 ? default_food : sleep_food;
    EXPECT_NEAR(game::lib_stats::stat("food"), 50 + per * away * 0.01, 1e-9) << away;
    EXPECT_EQ(game::lib_stats::get_game_data("stats_update_timer", true)->get<double>(), t) << away;
    EXPECT_LE(game::lib_stats::get_game_data("applicationSuspend_time", true)->get<double>(), t) << away;
  }
  // The same at the start of a run, through the tick that follows.
  game::lib_stats::set_stats_data("health", 65);
  // Taken as time away, this timer would give -7200 s. After the restart health may differ only by
  // what two seconds of ticking do.
  game::lib_stats::set_game_data("stats_update_timer", game::lib_stats::now() + 7200, true);
  game::lib_stats::save();
  restart();
  game::lib_stats::init();
  h->advance(2000);
  EXPECT_NEAR(game::lib_stats::stat("health"), 65, 0.01);
}

// Ten seconds are 0.1 unit, so food loses about 0.093. One tick moves it by about 0.0093, so the
// tolerance of 0.01 allows for one tick more or less.
TEST_F(Store, TheTickMovesTheNeedsEverySecondAndSaves) {
  game::lib_stats::init();
  game::lib_stats::set_stats_data("food", 50);
  // The tick leaves a disabled need alone, but the setter still works on it, so `wc` stays at the
  // 10 set next.
  game::lib_stats::disable_timed_stat("wc", true);
  game::lib_stats::set_stats_data("wc", 10);
  h->advance(10'000);
  EXPECT_NEAR(game::lib_stats::stat("food"), 50 - 2.78 / 3 * 0.1, 0.01);
  EXPECT_EQ(game::lib_stats::stat("wc"), 10);
  // No save() was called in this test: the row comes from the ticks.
  Json stored = decode(rows(docs / "tolvy.db").back().second);
  EXPECT_NEAR(stored["stats"]["food"].get<double>(), game::lib_stats::stat("food"), 0.01);
  // While the land scrolls nothing is written.
  game::lib_stats::state().save_disabled = true;
  game::lib_stats::set_stats_data("coins", 999);
  h->advance(3000);
  EXPECT_NE(decode(rows(docs / "tolvy.db").back().second)["stats"]["coins"], 999);
  game::lib_stats::state().save_disabled = false;
  // The value held back is not lost; a tick after the flag is cleared writes it.
  h->advance(1000);
  EXPECT_EQ(decode(rows(docs / "tolvy.db").back().second)["stats"]["coins"], 999);
}

TEST_F(Store, RentsRunUntilTheirEndAndEachEndIsAnnounced) {
  game::lib_stats::init();
  int ends = 0;
  h->rt().bus().add("rented_item_event", [&](Json&) { ++ends; });
  // Hours pass in long frames: each due timer fires in the frame that passes its time.
  auto hours = [&](double n) {
    h->clock().advance(n * 3600 * 1000);
    h->frame();
  };
  game::lib_stats::save_rented_item("wardrobe", "hats", 3);  // 12 h
  game::lib_stats::save_rented_item("wardrobe", "shoes", 1, "no_such_key");
  game::lib_stats::save_rented_item("minigames", "rent", 2, "minigame_rent_duration");
  // An id may be given as text or as a number: "3" here and 3 below find the same rent.
  EXPECT_TRUE(game::lib_stats::is_item_rented("wardrobe", "hats", "3"));
  hours(2);
  game::lib_stats::save_rented_item("wardrobe", "glasses", 1);  // ends 2 h after the others
  // This stops one second short of the 12 h of the hats; the next jump of two seconds ends one
  // second past them.
  hours(10 - 1.0 / 3600);
  EXPECT_TRUE(game::lib_stats::is_item_rented("wardrobe", "hats", 3));
  EXPECT_EQ(ends, 0);
  hours(2.0 / 3600);
  EXPECT_FALSE(game::lib_stats::is_item_rented("wardrobe", "hats", 3));
  EXPECT_EQ(game::lib_stats::return_rented_item("wardrobe", "hats", 3), nullptr);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(game::lib_stats::is_item_rented("wardrobe", "glasses", 1));
  // Now 14 h and one second have passed, so the glasses rented at 2 h run out and bring the second
  // event.
  hours(2);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(game::lib_stats::is_item_rented("wardrobe", "glasses", 1));
  EXPECT_FALSE(game::lib_stats::is_item_rented("food", "x", 1));
}

// The question itself mends the record: a start 5000 s ahead is taken as now, and the end becomes
// now plus the full 12 h.
TEST_F(Store, ARentStartedInTheFutureRestartsFromNow) {
  game::lib_stats::init();
  game::lib_stats::save_rented_item("wardrobe", "hats", 1);
  // The pointer leads into the store's own record, so the edit below changes the rent and the
  // mended end time can be read through it.
  Json* e = game::lib_stats::return_rented_item("wardrobe", "hats", 1);
  ASSERT_TRUE(e);
  (*e)["start_time"] = game::lib_stats::now() + 5000;
  EXPECT_TRUE(game::lib_stats::is_item_rented("wardrobe", "hats", 1));
  EXPECT_EQ((*e)["end_time"].get<double>(), game::lib_stats::now() + 12 * 3600);
}

TEST_F(Store, OwnedItemsQuantitiesAndUnlocks) {
  auto services = std::make_shared<game::lib_gamenetworks::Facade>();
  g->gamenetworks = services;
  game::lib_stats::init();
  game::lib_stats::inc_food_qty(20, 2);
  EXPECT_EQ(services->owned_syncs, 1);  // the first unlock is synced, later changes are not
  // The quantity stops at 0, and the food stays owned: using it up does not undo the unlock.
  EXPECT_EQ(game::lib_stats::inc_food_qty(20, -5), 0);
  EXPECT_TRUE(game::lib_stats::is_food_owned(20));
  // With the third argument true the food is not marked as owned, and no sync follows.
  game::lib_stats::inc_food_qty(21, 1, true);
  game::lib_stats::inc_ingredient_qty(3, 1);
  EXPECT_FALSE(game::lib_stats::is_food_owned(21));
  EXPECT_EQ(services->owned_syncs, 1);
  game::lib_stats::save_owned_item("wardrobe", "hats", 3);
  EXPECT_TRUE(game::lib_stats::is_item_owned("wardrobe", "hats", "3"));
  // The last argument withdraws ownership but keeps the record, which is why the key "3" is still
  // found after the restart.
  game::lib_stats::save_owned_item("wardrobe", "hats", 3, true);
  EXPECT_FALSE(game::lib_stats::is_item_owned("wardrobe", "hats", 3));
  game::lib_stats::save_owned_item("food", "x", 1);
  EXPECT_FALSE(game::lib_stats::is_item_owned("food", "x", 1));
  game::lib_stats::set_minigame_unlock("minigame_golf");
  // The calls since the last count add three syncs between them.
  EXPECT_EQ(services->owned_syncs, 4);
  restart();
  game::lib_stats::init();
  EXPECT_EQ(game::lib_stats::get_food_qty(20), 0);
  EXPECT_TRUE(game::lib_stats::is_food_owned("20"));
  EXPECT_TRUE(game::lib_stats::state().owned_items["wardrobe"]["hats"].contains("3"));
}

// Neither file can be parsed, so init() has to move both away before it writes new ones under the
// same names.
TEST_F(Store, UnreadableFilesAreKeptAside) {
  { std::ofstream(docs / "lib_stats_owned.json") << "{ not json"; }
  { std::ofstream(docs / "tolvy.db") << "this is not a database, but it is somebody's file"; }
  game::lib_stats::init();
  // The game starts from the defaults, and both broken files are still there beside it.
  EXPECT_TRUE(game::lib_stats::is_valid_document(game::lib_stats::state().data));
  EXPECT_TRUE(game::lib_stats::state().owned_items.contains("furniture"));
  int kept_db = 0, kept_owned = 0;
  for (auto& e : fs::directory_iterator(docs)) {
    const std::string n = e.path().filename().string();
    // Only the start of the name is compared, so whatever follows `.broken` does not matter.
    if (n.rfind("tolvy.db.broken", 0) == 0) ++kept_db;
    if (n.rfind("lib_stats_owned.json.broken", 0) == 0) ++kept_owned;
  }
  EXPECT_EQ(kept_db, 1);
  EXPECT_EQ(kept_owned, 1);
  EXPECT_EQ(rows(docs / "tolvy.db").size(), 1u);
}

// A locked file is not a broken one. init() goes on with the defaults but marks the load as
// pending, because a save at this point would replace the 4242 coins.
TEST_F(Store, ALockedDatabaseIsNeverWrittenOverAndIsReadOnceFree) {
  game::lib_stats::init();
  game::lib_stats::set_stats_data("coins", 4242);
  game::lib_stats::save();
  restart();
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open((docs / "tolvy.db").c_str(), &locker), SQLITE_OK);
  // The locking mode is needed as well as the transaction: in WAL mode an exclusive transaction
  // alone still lets other connections read.
  ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Set between restart() and init(), so that opening the locked file gives up after 10 ms.
  game::lib_stats::state().busy_timeout_ms = 10;
  game::lib_stats::init();
  EXPECT_TRUE(game::lib_stats::state().load_pending);
  EXPECT_NE(game::lib_stats::stat("coins"), 4242);  // the defaults, in memory only
  sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode the lock outlasts COMMIT and goes only when the connection closes.
  sqlite3_close(locker);
  h->advance(1100);  // the next tick reads the stored game instead of saving over it
  EXPECT_FALSE(game::lib_stats::state().load_pending);
  EXPECT_EQ(game::lib_stats::stat("coins"), 4242);
}

// Each round adds a coin, lets a tick write it and copies the files while the store is still
// running. The copy must load and hold the coins of that very round.
TEST_F(Store, ACopyOfTheDatabaseTakenBetweenAnyTwoTicksLoads) {
  game::lib_stats::init();
  for (int i = 0; i < 12; ++i) {
    game::lib_stats::inc_stats_data("coins", 1);
    h->advance(1050);  // past the next tick
    // What a crash would leave: the files as they are at this instant.
    const fs::path copy = docs / ("crash-" + std::to_string(i));
    fs::create_directories(copy);
    // The latest commits may sit only in the `-wal` file, so it is copied too; SQLite can rebuild
    // the `-shm` index from it.
    for (const char* f : {"tolvy.db", "tolvy.db-wal"})
      if (fs::exists(docs / f)) fs::copy_file(docs / f, copy / f);
    Json doc = game::state_db::read_file(copy / "tolvy.db");
    ASSERT_TRUE(game::lib_stats::is_valid_document(doc)) << i;
    EXPECT_EQ(doc["stats"]["coins"].get<double>(), game::lib_stats::stat("coins")) << i;
  }
}

TEST_F(Store, DefinitionTablesAndConstants) {
  ASSERT_GE(game::items_def_food::size(), 56u);
  EXPECT_TRUE(game::items_def_food::get(1)->is_potion);
  EXPECT_EQ(game::items_def_food::get(56)->name, "egg");
  EXPECT_TRUE(game::lib_stats::is_potion_locked(39));  // raw pizza is never offered
  EXPECT_FALSE(game::lib_stats::is_potion_locked(3));
  EXPECT_FALSE(game::lib_stats::is_potion_locked(999));
  const auto& last = game::levels_def::all().back();
  // A level past the end of the table gets the last row.
  EXPECT_EQ(game::levels_def::for_level(500).xp, last.xp);
  EXPECT_EQ(game::constants::num("timer_update_delay"), 1000);
  EXPECT_EQ(game::constants::text("offline_stats_mode"), "sleep");
  EXPECT_EQ(game::constants::get("get_sick_timeout"), Json::array({300, 600}));
  EXPECT_EQ(game::constants::num("buy_wardrobe_first_request_delay"), 172800);
  // The second argument of build() chooses whether `debug_values` replace entries of the same
  // name: 3600 with true, 86400 with false.
  Json file = Json{{"values", {{"a", 1}, {"buy_wardrobe_cooldown", 86400}}}, {"debug_values", {{"buy_wardrobe_cooldown", 3600}}}};
  Json dbg = game::constants::build(file, true, 0, 320, 30);
  EXPECT_EQ(dbg["buy_wardrobe_cooldown"], 3600);
  EXPECT_EQ(dbg["char_min_x_outside"], 100);
  EXPECT_EQ(dbg["char_max_x_outside"], 220);
  EXPECT_EQ(game::constants::build(file, false, 0, 320, 0)["buy_wardrobe_cooldown"], 86400);
}

TEST_F(Store, DailyGiftDates) {
  game::lib_stats::init();
  game::lib_stats::state().data.erase("daily_reward_start_date");
  // With no start date stored, the call makes one from the current time and reports that in its
  // last member.
  auto [list, start, count, made] = game::lib_stats::get_daily_reward_subscription_date();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(start, game::lib_stats::now());
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(made);
  // Adds one entry to the list, so the count goes from 0 to 1. The start date exists by now, so
  // the next read makes none.
  game::lib_stats::set_daily_reward_subscription_date(123);
  auto [l2, s2, c2, m2] = game::lib_stats::get_daily_reward_subscription_date();
  EXPECT_EQ(l2, Json::array({123}));
  EXPECT_EQ(c2, 1);
  EXPECT_FALSE(m2);
}
