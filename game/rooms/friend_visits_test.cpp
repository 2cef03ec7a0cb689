// Friend visits: the friend's generated home, and the whole road of a visit through the HUD,
// the friend's rooms and the transit scene back home.
#include "game/rooms/friend_visits.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "game/app/app.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/door.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {
namespace {

using testing::RoomsTest;
namespace inv = home_lib_inventory;
namespace fs = std::filesystem;

int spots(const Json& locations) {
  int n = 0;
  for (auto& [room, items] : locations.items())
    for (auto& [item, v] : items.items()) n += v.is_object() ? static_cast<int>(v.size()) : 1;
  return n;
}

class FriendHome : public RoomsTest {};

TEST_F(FriendHome, AFriendHasEveryRoomItemFullNeedsOnePotionAndOneToThreePrizes) {
  Json first;
  for (int round = 0; round < 20; ++round) {
    const Json d = inv::generate_home_data();
    for (const char* room : {"bathroom", "kitchen", "livingroom", "bedroom"}) {
      const Json& r = d["rooms"][room];
      for (const auto& [key, list] : inv::friend_room_items(room)) {
        ASSERT_TRUE(r.contains(key)) << room << " " << key;
        const int id = r[key].get<int>();
        EXPECT_GE(id, 1);
        EXPECT_LE(id, std::max<int>(1, static_cast<int>(inv::def_list(list).size()))) << key;
      }
      EXPECT_EQ(r["door_right"], r["door_left"]);
    }
    EXPECT_EQ(d["stats"], (Json{{"fun", 100}, {"health", 100}, {"food", 100}, {"sleep", 100}, {"wc", 0}, {"level", 1}}));
    const Json& game = d["game"];
    const int n = spots(game["prize_locations"]);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
    EXPECT_EQ(game["found_prizes"], Json::object());
    int potions = 0, last_food = 0;
    for (const Json& id : game["prizes"]) {
      const auto* row = items_def_food::get(id.get<int>());
      ASSERT_TRUE(row && !row->disabled && row->type);
      if (row->is_potion) {
        ++potions;
      } else {
        EXPECT_EQ(potions, 0) << "food comes first";
        EXPECT_GT(row->id, last_food) << "in id order";
        last_food = row->id;
      }
    }
    EXPECT_EQ(potions, 1);
    const int cover = game["bedroom_window_cover"].get<int>();
    EXPECT_TRUE(cover >= -10 && cover <= 54);
    if (round == 0) first = d;
  }
  // Friends drawn one after another are not the same friend.
  const Json other = inv::generate_home_data();
  EXPECT_TRUE(other["rooms"] != first["rooms"] || other["character"] != first["character"]);
}

TEST_F(FriendHome, TheOwnHomeGetsOnlyFreshSpotsAndTheDeveloperCountOnlyInDebug) {
  Json d = inv::generate_home_data({.my_home = true, .forced_prizes_cnt = std::nullopt});
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(spots(d["game"]["prize_locations"]), 1);
  EXPECT_EQ(d["game"]["found_prizes"], Json::object());
  d = inv::generate_home_data({.my_home = true, .forced_prizes_cnt = 4});
  EXPECT_EQ(spots(d["game"]["prize_locations"]), 4);
  g->zerilo_settings["debug"] = false;
  inv::refresh_shared();
  d = inv::generate_home_data({.my_home = true, .forced_prizes_cnt = 4});
  EXPECT_EQ(spots(d["game"]["prize_locations"]), 1);
}

TEST_F(FriendHome, LooksForExtraPetsCarryAPhoneAndANecklace) {
  for (int i = 0; i < 10; ++i) {
    const Json looks = inv::generate_friends_looks();
    EXPECT_EQ(looks["phone"], 1);
    for (const char* key : {"color", "eyes_color", "clothes", "hat", "neck", "glasses", "shoes", "bottoms", "earings",
                            "eyelashes", "necklace"})
      ASSERT_TRUE(looks.contains(key) && looks[key].is_number_integer()) << key;
    EXPECT_GE(looks["color"].get<int>(), 1);
    EXPECT_LE(looks["necklace"].get<int>(), 4);
  }
}

// ---- the whole road, in the running game ----

const auto& find = engine::testing::Inspector::first_in_tree;

class Visit : public ::testing::Test {
 protected:
  void SetUp() override {
    docs = fs::temp_directory_path() / ("tolvy-visit-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(docs);
    fs::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window_width = 480;
    ho.window_height = 320;
    h = std::make_unique<engine::testing::Harness>(ho);
    AppOptions o;
    o.documents = docs;
    o.seed = 7;
    o.scene = "home_kitchen";
    o.settings_overrides = {{"debug", true}};
    app = std::make_unique<App>(h->rt(), nullptr, o);
    // The road through the room object's own friend side: the plain home rooms, whatever the
    // rooms' own scenes add on top.
    for (const auto& n : home_room_names())
      app->composer().register_scene("home_" + n, [n] { return std::make_shared<HomeRoom>(n); });
    app->launch();
    lib_stats::state().tutorial_mode = false;  // a player past the first steps
    h->advance(1500);
    // The store's first load comes during that second; the saved game then says so too.
    lib_stats::set_game_data("tutorial_mode", false, true);
    lib_stats::state().tutorial_mode = false;
    lib_stats::get_daily_reward_subscription_date();  // today's gift taken: no dialog over the rooms
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
  }
  void TearDown() override {
    app.reset();
    h.reset();
    fs::remove_all(docs);
  }
  std::string scene() { return app->composer().current_name(); }
  std::string friends_room() {
    const Json* v = lib_stats::get_game_data("friends_room", true);
    return v && v->is_string() ? v->get<std::string>() : "";
  }
  // The pet report names the main pet only while it is on show.
  bool pet_visible() { return h->dump()["pet"].is_object(); }
  home_lib_inventory::Room& room() {
    auto* s = dynamic_cast<RoomScene*>(app->composer().current());
    EXPECT_TRUE(s && s->room);
    return *s->room;
  }
  // A HUD press as the HUD's buttons hand it on, then time for the fade and the new room.
  void press(const std::string& button, double ms = 1000) {
    Json target = {{"name", button}};
    if (button == "button_next_friend") target = {{"name", "button_close"}, {"next_friend", true}};
    home_lib_interface::main_interface()->button_handler(target);
    h->advance(ms);
  }
  // Whether the analytics line of the way home carried this count.
  bool logged_count(const std::string& count) {
    for (const auto& l : log.lines)
      if (l.find("visit_friend") != std::string::npos && l.find("visit_count") != std::string::npos &&
          l.find(count) != std::string::npos && l.find(count + "s") == std::string::npos)
        return true;
    return false;
  }
  engine::testing::LogCapture log;
  fs::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<App> app;
};

TEST_F(Visit, TheFriendWalksInThroughTheDoorAndThePetGoesHomeAfterThreeFriends) {
  ASSERT_EQ(scene(), "home_kitchen");
  // The visit button (left out of the top row on a narrow screen) as the HUD gets its press.
  home_lib_interface::main_interface()->button_handler(Json{{"name", "button_friend"}});
  h->advance(1000);
  auto& st = lib_stats::state();
  ASSERT_TRUE(st.friend_mode);
  const std::string first = scene();
  EXPECT_NE(first, "home_kitchen");  // never the room the player stands in
  EXPECT_EQ(friends_room(), first);
  EXPECT_TRUE(pet_visible());  // the friend's pet is there at once
  const Json friend_one = st.friend_data;
  // Drawn from 3..6 once for the row, counted down by each visit.
  const long long counter = st.scratch["friend_counter"].get<long long>();
  EXPECT_TRUE(counter >= 2 && counter <= 5);
  ASSERT_TRUE(friend_one.is_object());
  EXPECT_TRUE(find(h->dump()["tree"], "button_next_friend"));
  // The friend's title is the HUD's text box with the friend icon.
  auto hud = home_lib_interface::main_interface();
  auto title = std::dynamic_pointer_cast<home_lib_interface::UiTextBox>(hud->items["friend_info"]);
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->icon && title->text && !title->text->text.empty());

  // The next room: the pet comes in 3 to 5 s later through the left door, open for 1.5 s.
  press("button_next", 600);
  const std::string second = scene();
  ASSERT_NE(second, first);
  EXPECT_FALSE(pet_visible());
  EXPECT_EQ(friends_room(), first);
  EXPECT_NEAR(room().character()->x, room().items["door_left"]->x + 50, 1e-6);
  h->advance(2300);  // under 3 s in the room
  EXPECT_FALSE(pet_visible());
  for (int waited = 0; !pet_visible() && waited < 2700; waited += 50) h->advance(50);  // by 5 s
  EXPECT_TRUE(pet_visible());
  EXPECT_EQ(friends_room(), second);
  auto door = std::dynamic_pointer_cast<home_lib_inventory::Door>(room().items["door_left"]);
  ASSERT_TRUE(door);
  EXPECT_TRUE(door->opened);
  h->advance(1600);
  EXPECT_FALSE(door->opened);
  // The same friend from room to room.
  for (const char* section : {"rooms", "character"}) EXPECT_EQ(st.friend_data[section], friend_one[section]);
  EXPECT_EQ(st.friend_data["game"]["prizes"], friend_one["game"]["prizes"]);

  // On to the next friend twice, then home.
  press("button_next_friend", 2500);
  ASSERT_TRUE(st.friend_mode);
  EXPECT_NE(st.friend_data["rooms"], friend_one["rooms"]);
  press("button_next_friend", 2500);
  ASSERT_TRUE(st.friend_mode);
  EXPECT_EQ(st.scratch["friends_in_a_row"], 3);
  EXPECT_EQ(st.scratch["friend_counter"], counter - 2);
  press("button_close", 1400);
  EXPECT_TRUE(st.friend_mode);  // the leaving waits 1500 ms
  h->advance(1500);
  EXPECT_FALSE(st.friend_mode);
  EXPECT_TRUE(st.friend_data.is_null());
  EXPECT_EQ(scene(), "home_kitchen");
  EXPECT_EQ(friends_room(), "");
  EXPECT_TRUE(logged_count("3 visits"));
  EXPECT_FALSE(st.scratch.contains("friends_in_a_row"));
  EXPECT_FALSE(find(h->dump()["tree"], "button_next_friend"));
  // Home again, the need bars mark the player's own room.
  auto menu = std::dynamic_pointer_cast<home_lib_interface::StatusMenu>(home_lib_interface::main_interface()->items["status"]);
  ASSERT_TRUE(menu);
  int marked = 0;
  for (const char* need : {"food", "health", "fun", "sleep", "wc"})
    if (auto b = menu->button(need); b && b->glow) {
      EXPECT_EQ(b->glow->is_visible, b->scene_name == "home_kitchen") << need;
      marked += b->glow->is_visible;
    }
  EXPECT_EQ(marked, 1);
}

TEST_F(Visit, TheWayHomeFollowsTheSavedRoomAndASleepingPet) {
  struct Case {
    Json room, sleeping, hammock, dog_house;
    const char* home;
  } cases[] = {
      {"home_bathroom", 0, 0, 0, "home_bathroom"},
      {nullptr, 0, 0, 0, "home_livingroom"},
      {"no_such_place", 0, 0, 0, "home_livingroom"},
      {"home_kitchen", 1, 1, 0, "home_tolvyland"},
      {"home_kitchen", 1, 0, 1, "home_tolvyland"},
      {"home_kitchen", 1, 0, 0, "home_bedroom"},
  };
  // No pet is built at home, so nothing consumes the flag the way home leaves for its rolls.
  lib_stats::state().tutorial_mode = true;
  for (const Case& c : cases) {
    lib_stats::state().scratch["friends_in_a_row"] = 1;
    lib_stats::set_game_data("room", c.room, true);
    lib_stats::set_game_data("char_sleeping", c.sleeping, true);
    lib_stats::set_game_data("hammock_sleep", c.hammock, true);
    lib_stats::set_game_data("dog_house_sleep", c.dog_house, true);
    engine::scene::GotoOptions o;
    o.params = {{"next_friend", false}};
    ASSERT_TRUE(app->composer().goto_scene("home_visit_friend", o));
    h->advance(500);
    EXPECT_EQ(scene(), c.home) << c.room.dump();
    EXPECT_EQ(lib_stats::state().scratch["return_from_visit"], true);
  }
  EXPECT_TRUE(logged_count("1 visit"));
}

}  // namespace
}  // namespace game::rooms
