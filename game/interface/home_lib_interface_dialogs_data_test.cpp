// The shipped data the dialogs and the food shop read: every shown food can be laid out and
// put in the bag, every text key the dialogs name is in every language table, and the tables
// given in full hold what the dialogs expect of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::json;
// Checks the JSON tables and pictures under assets by loading the files themselves; no dialog or
// shop is created. Each test reads what it needs through one helper, so the tests share no loaded
// data and can run in any order. Where later steps depend on the shape of the data, an ASSERT ends
// the test there; a single bad value is reported with EXPECT, so one run can list several of them.
const std::filesystem::path kAssets = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";

// The last argument turns exceptions off, so a missing or malformed file gives a discarded value
// instead of a throw. Such a value is neither an array nor an object, which is why the tests that
// loop over a table assert its kind first.
Json read(const std::filesystem::path& p) {
  std::ifstream in(p);
  return Json::parse(in, nullptr, false);
}

TEST(DialogData, EveryShownFoodHasItsSortIndexLevelAndBagOffset) {
  const Json foods = read(kAssets / "data/items_def_food.json");
  ASSERT_TRUE(foods.is_array());
  const std::set<std::string> shelves = {"breakfast", "meal", "vegetable", "fruit", "drink", "sweet"};
  int shown = 0;
  for (const Json& f : foods) {
    // Asked of each food, before the shelf filter below. contains comes first because operator[]
    // on a const object must not be given a key it lacks.
    EXPECT_TRUE(f.contains("sort_index") && f["sort_index"].is_number()) << f.value("name", "?");
    if (!f.contains("type") || !f["type"].is_string() || !shelves.count(f["type"].get<std::string>())) continue;
    ++shown;
    for (const char* key : {"locked", "bag_off", "price", "width", "height"})
      EXPECT_TRUE(f.contains(key) && f[key].is_number()) << f.value("name", "?") << " " << key;
    EXPECT_TRUE(std::filesystem::exists(kAssets / "art/images/shop/food/items" / (f.value("img", "") + ".svg"))) << f.value("img", "");
  }
  // Keeps the test from passing without having checked anything: if the type names changed, the
  // filter would skip the foods and the loop would report nothing.
  EXPECT_GT(shown, 10);
}

TEST(DialogData, EveryPotionTagHasALineForEachNeedItDraws) {
  // The potion shop draws effect i on line i of a tag cloud_size lines high ("all" fills four).
  const Json foods = read(kAssets / "data/items_def_food.json");
  ASSERT_TRUE(foods.is_array());
  const std::set<std::string> drawn = {"food", "health", "fun", "sleep"};
  for (const Json& f : foods) {
    // With position 0, rfind can match only at the start, so this keeps the types that begin with
    // "potion".
    if (f.value("type", "").rfind("potion", 0) != 0) continue;
    int lines = 0, i = 0;
    for (const Json& e : f.value("effects", Json::array())) {
      // i also counts effects that are not drawn, because the position decides the line. For food,
      // an undrawn effect and fun, lines goes 1, 1, 3, so cloud_size must be at least 3.
      ++i;
      if (e.value("name", "") == "all") lines = std::max(lines, 4);
      else if (drawn.count(e.value("name", ""))) lines = std::max(lines, i);
    }
    // A potion without cloud_size counts as one line high.
    EXPECT_GE(f.value("cloud_size", 1), lines) << f.value("name", "?");
  }
}

TEST(DialogData, EveryTextKeyTheDialogsNameIsInEveryLanguage) {
  const Json dialogs = read(kAssets / "data/home_lib_interface_dialogs.json");
  ASSERT_TRUE(dialogs.is_object());
  std::set<std::string> keys = {
      "intf_video_watch", "intf_video_button1", "intf_out_of", "intf_coins", "intf_diamonds", "rate_title", "rate_thanks",
      "welcome_title", "welcome_description", "welcome_collect", "mng_quit_question", "mng_game_completed", "intf_video_to_win",
      "intf_video_wait", "intf_video_thanks", "intf_video_check", "intf_video_again", "intf_you_won", "intf_error",
      "intf_failed_signin", "intf_check_connect", "intf_unlocks_at", "intf_stay_tuned", "intf_challenge", "intf_day",
      "intf_ch_completed", "intf_next", "intf_time_left", "intf_today", "intf_day_small", "ach_completed", "intf_level",
      "intf_reached", "intf_reac_level", "intf_you_won_reward", "intf_to_win_reward", "intf_and_unlocked", "intf_and_unlock",
      "intf_daily_rewards_title", "intf_daily_rewards_collect", "intf_double_reward", "intf_double_coins",
      "intf_video_button6", "reward_categories", "food_names", "intf_milk_cow", "intf_wake_time", "intf_play_now",
      "intf_complete_time", "intf_finish_now", "intf_bush", "intf_tree", "intf_garden", "intf_fruit_start",
      "intf_vegetable_start", "intf_hours", "intf_minutes"};
  // These two tables name further text keys in their rows, so a key added there is checked without
  // touching the list above.
  for (const auto& [kind, row] : dialogs["locked_layouts"].items())
    for (const char* k : {"title", "unlock_text"}) keys.insert(row.value(k, ""));
  for (const auto& [kind, row] : dialogs["potion_offer_cases"].items())
    for (const char* k : {"title", "text"}) keys.insert(row.value(k, ""));
  for (const auto& entry : std::filesystem::directory_iterator(kAssets / "languages")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("language_", 0) != 0) continue;
    const Json lang = read(entry.path());
    // ASSERT ends the whole test, so language files listed after an unreadable one are not looked
    // at in that run.
    ASSERT_TRUE(lang.is_object()) << file;
    for (const auto& k : keys) EXPECT_TRUE(lang.contains(k)) << file << " lacks " << k;
    const Json foods = read(kAssets / "data/items_def_food.json");
    EXPECT_GE(lang.value("food_names", Json::array()).size(), foods.size()) << file << ": one food name per food";
    // Sixteen is also the number of level_categories that the last test expects.
    EXPECT_GE(lang.value("reward_categories", Json::array()).size(), 16u) << file;
  }
}

TEST(DialogData, EveryPlantingPlaceListsThreeGrowingFoods) {
  const Json grow = read(kAssets / "data/items_def_grow.json");
  const Json foods = read(kAssets / "data/items_def_food.json");
  ASSERT_TRUE(grow.is_object() && foods.is_array());
  const std::set<std::string> needs = {"food", "health", "fun"};
  for (const char* place : {"bush", "tree", "garden"}) {
    const Json& ids = grow.value(place, Json());
    ASSERT_TRUE(ids.is_array()) << place;
    EXPECT_GE(ids.size(), 3u) << place;
    for (const Json& id : ids) {
      // Ids are one-based positions in the food array: 1 means foods[0], and the highest valid id
      // equals the array's size. The check for at least 1 must come before the unsigned
      // conversion, which would turn a negative id into a huge number.
      ASSERT_TRUE(id.is_number_integer() && id.get<int>() >= 1 && id.get<std::size_t>() <= foods.size()) << place << " " << id;
      const Json& f = foods[id.get<std::size_t>() - 1];
      const std::string what = std::string(place) + " " + f.value("name", "?");
      EXPECT_TRUE(f.contains("grow_time") && f["grow_time"].is_number() && f["grow_time"].get<double>() > 0) << what;
      EXPECT_TRUE(f.contains("speedup_price") && f["speedup_price"].is_number() && f["speedup_price"].get<double>() >= 1) << what;
      for (const char* key : {"price", "locked", "icon_offset"}) EXPECT_TRUE(f.contains(key) && f[key].is_number()) << what << " " << key;
      ASSERT_TRUE(f.contains("effects") && f["effects"].is_array() && !f["effects"].empty()) << what;
      // A growing food may serve only these three needs; "sleep" and "all", which count as drawn
      // on a potion tag, fail here.
      for (const Json& e : f["effects"]) EXPECT_TRUE(needs.count(e.value("name", ""))) << what << ": " << e.dump();
    }
  }
}

// Sizes are compared exactly, so adding a row to one of these tables means changing its number
// here too.
TEST(DialogData, TheTablesGivenInFullAreWhole) {
  const Json d = read(kAssets / "data/home_lib_interface_dialogs.json");
  EXPECT_EQ(d["style"]["colors"].size(), 5u);
  EXPECT_EQ(d["style"]["sizes"].size(), 8u);
  EXPECT_EQ(d["level_categories"].size(), 16u);
  EXPECT_EQ(d["locked_layouts"].size(), 4u);
  EXPECT_EQ(d["potion_offer_cases"].size(), 6u);
  // A few values of each table, so a shifted or mistyped row is caught as well as a lost one.
  EXPECT_EQ(d["style"]["colors"]["color_letter"], Json::parse("[166, 87, 45]"));
  EXPECT_EQ(d["style"]["sizes"]["size_amount"], 18);
  EXPECT_EQ(d["style"]["sizes"]["size_tiny"], 7);
  const Json& cats = d["level_categories"];
  EXPECT_EQ(cats[0]["target"], "minigame_choose_menu");
  EXPECT_EQ(cats[1]["box"], "fur_box");
  EXPECT_EQ(cats[1]["name_entry"], 3);
  EXPECT_EQ(cats[5]["wardrobe"], "hats");
  const Json& locked = d["locked_layouts"];
  EXPECT_EQ(locked["food"]["image_width"], 65.1);
  EXPECT_EQ(locked["games"]["box_width"], 250);
  EXPECT_EQ(locked["games_rentable"]["box_height"], 261.5);
  const Json& skip_heal = d["potion_offer_cases"]["skip_heal"];
  EXPECT_EQ(skip_heal["title"], "intf_cant_play_sick");
  EXPECT_EQ(skip_heal["text"], "intf_drink_healing");
  EXPECT_EQ(skip_heal["hook"], "rv_name_heal");
  const Json& gift = d["daily_reward"];
  EXPECT_EQ(gift["coins_images"].size(), 10u);
  EXPECT_EQ(gift["diamonds_images"].size(), 5u);
  EXPECT_EQ(gift["food_spots"].size(), 5u);
  EXPECT_EQ(gift["coins"], 200);
  EXPECT_EQ(gift["diamonds"], 10);
  const Json sounds = read(kAssets / "data/sounds_def.json")["sounds"];
  // Looks only for the entry in the sound table, not for the audio file behind it.
  for (const char* s : {"fruit_ui", "popup_christmas", "shop_shelves", "shop_coins", "gift_open", "mng_locked_popup"})
    EXPECT_TRUE(sounds.contains(s)) << s;
}

}  // namespace
