// The gift box: when a room shows one, opening it, the video dialog's results, the free box.
#include "game/rooms/gift_box.hpp"

#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::home_lib_inventory {
namespace {

using rooms::testing::RoomsTest;

// A HUD that records the video dialog's calls instead of opening it; tests answer through
// the kept callback.
struct RecordingHud : home_lib_interface::Interface {
  using Callback = std::function<void(const std::string&, bool)>;
  // Keeps the arguments of a call as one Json object, so a test can compare the whole call in one
  // step.
  void show_watch_video_dialog(const std::string& on, Callback callback, double amount, const std::string& video_name,
                               const std::string& currency) override {
    watch_video_dialogs.push_back({{"on", on}, {"amount", amount}, {"video_name", video_name}, {"currency", currency}});
    // A call without a callback leaves the earlier one in place, so a test can still answer
    // through the first call's callback.
    if (callback) watch_video_callback = std::move(callback);
  }
  std::vector<Json> watch_video_dialogs;
  Callback watch_video_callback;
};

// Each test starts with debug off, a ready video, tutorial mode off and a kitchen whose only added
// layer is "box". A test changes just the conditions it is about.
class Gift : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    g->zerilo_settings["debug"] = false;
    // The debug setting is followed by refresh_shared wherever these tests change it.
    refresh_shared();
    ads = std::make_shared<lib_ads_v2::Facade>();
    ads->ready_videos = {"gift_box_video"};
    g->lib_ads = ads;
    g->session["show_video"] = true;
    lib_stats::state().tutorial_mode = false;
    hud = std::make_shared<RecordingHud>();
    home_lib_interface::main_interface() = hud;
    RoomParams params;
    params.room_name = "kitchen";
    room = new_room(params);
    room->add_layer("box");
  }
  // The room may already be gone, since one test resets it itself. The interface and its fields
  // are shared between tests, so both are put back here.
  void TearDown() override {
    if (room) room->destroy();
    home_lib_interface::main_interface().reset();
    home_lib_interface::fields() = {};
    RoomsTest::TearDown();
  }
  GiftBoxPtr box() {
    // find does not add an entry, so asking for a missing box leaves the room's items unchanged.
    // The cast relies on the key "gift_box" holding a GiftBox.
    auto it = room->items.find("gift_box");
    return it == room->items.end() ? nullptr : std::static_pointer_cast<GiftBox>(it->second);
  }
  GiftBoxPtr make() {
    show_new_gift_box(*room, 420, 270);
    return box();
  }
  // Calls touch directly with a began event, so neither the box's place nor its bounds matter to
  // these tests.
  static void tap(GiftBox& b) { b.touch(engine::TouchEvent{0, engine::TouchPhase::began}); }
  // Whole seconds, because the tests compare stored times with it for exact equality.
  double now() { return std::floor(h->device_clock().seconds()); }
  std::shared_ptr<lib_ads_v2::Facade> ads;
  std::shared_ptr<RecordingHud> hud;
  RoomPtr room;
};

// The free box comes due at 28800 s, eight hours: 28799 s shows nothing and 28800 s shows the box.
// Debug lifts the wait, and a stored time that is not a number counts as never collected. Shop
// mode and a friend's home win over both reasons to show a box.
TEST_F(Gift, ARoomShowsABoxOnlyWhenAFreeBoxIsDueOrAVideoIsReady) {
  struct Case {
    const char* what;
    bool free_setting, debug, ready, shop, visiting;
    Json collected_ago;  // seconds, or null for never
    bool shown;
  } cases[] = {
      {"video ready", false, false, true, false, false, nullptr, true},
      {"no video", false, false, false, false, false, nullptr, false},
      {"video ready, shop mode", false, false, true, true, false, nullptr, false},
      {"video ready, friend's home", false, false, true, false, true, nullptr, false},
      {"free box never collected", true, false, false, false, false, nullptr, true},
      {"free box 28799 s ago", true, false, false, false, false, 28799, false},
      {"free box 28800 s ago", true, false, false, false, false, 28800, true},
      {"free box 28799 s ago, debug", true, true, false, false, false, 28799, true},
      {"free box time not a number", true, false, false, false, false, "yesterday", true},
      {"free box due, shop mode", true, false, true, true, false, nullptr, false},
      {"free box due, friend's home", true, false, true, false, true, nullptr, false},
  };
  for (const Case& c : cases) {
    // The box of the previous case goes first, or box() would find it and the case would prove
    // nothing.
    room->destroy_item("gift_box");
    g->zerilo_settings["give_free_gift_box"] = c.free_setting;
    g->zerilo_settings["debug"] = c.debug;
    refresh_shared();
    ads->ready_videos = c.ready ? std::vector<std::string>{"gift_box_video"} : std::vector<std::string>{};
    home_lib_interface::fields().shop_mode = c.shop;
    room->friend_mode = c.visiting;
    // A number becomes a point in time: at 100000 s, 28799 s ago is stored as 71201. Null and the
    // text are stored as they stand.
    Json t = c.collected_ago.is_number() ? Json(now() - c.collected_ago.get<double>()) : c.collected_ago;
    lib_stats::set_game_data("free_gift_box_collected_time", t, true);
    // The result is empty whether or not a box appears, so the box itself is checked separately.
    EXPECT_EQ(show_new_gift_box(*room), std::nullopt) << c.what;
    EXPECT_EQ(box() != nullptr, c.shown) << c.what;
  }
  // Tutorial mode is told apart by its result, false instead of nothing.
  lib_stats::state().tutorial_mode = true;
  room->destroy_item("gift_box");
  EXPECT_EQ(show_new_gift_box(*room), std::optional<bool>(false));
  EXPECT_FALSE(box());
}

TEST_F(Gift, ClosingTheDialogBeforeTheVideoClosesTheBoxWhichOpensAgain) {
  auto b = make();
  ASSERT_TRUE(b);
  tap(*b);
  EXPECT_TRUE(b->is_opened);
  EXPECT_EQ(lib_stats::get_game_data("gift_box_last_opened", true)->get<double>(), now());
  // The second tap comes 300 ms into the opening. After 1100 ms in all there is exactly one
  // dialog, so the tap neither restarted nor doubled it.
  h->advance(300);
  tap(*b);  // during the opening: nothing
  h->advance(800);
  ASSERT_EQ(hud->watch_video_dialogs.size(), 1u);
  EXPECT_EQ(hud->watch_video_dialogs[0],
            (Json{{"on", "true"}, {"amount", 1}, {"video_name", "gift_box_video"}, {"currency", "diamonds"}}));
  EXPECT_TRUE(b->groups["diamond_group"]->is_visible);
  EXPECT_NEAR(b->groups["diamond_group"]->y, -23, 1e-6);
  // An "exit" with no reward or error before it shuts the box again instead of leaving it empty.
  hud->watch_video_callback("exit", false);
  EXPECT_EQ(played("gift_box_close"), 1);
  h->advance(500);
  EXPECT_FALSE(b->is_opened);
  EXPECT_FALSE(b->groups["diamond_group"]->is_visible);
  EXPECT_NEAR(b->items["giftbox_cover"]->y, -24, 1e-6);
  tap(*b);
  EXPECT_TRUE(b->is_opened);
}

TEST_F(Gift, TheSparklesBurstAtTheRisenDiamond) {
  auto stage = std::make_shared<engine::display::Stage>();
  stage->attach(h->rt());
  g->stage = stage;
  stage->insert(room);
  auto b = make();
  tap(*b);
  h->advance(1100);
  auto& kit = engine::particles::Kit::global(h->rt());
  const auto sparkles = kit.live_particles("BoxEmmiter");
  ASSERT_FALSE(sparkles.empty());
  // The particles and the diamond may sit in different groups, so both are turned into content
  // coordinates before the distance is taken. An offset of 6 and 8 gives 10 and just passes.
  double dx = 0, dy = 0;
  b->groups["diamond_group"]->local_to_content(0, -2, dx, dy);
  for (const auto& p : sparkles) {
    ASSERT_TRUE(p.group);
    double cx = 0, cy = 0;
    p.group->local_to_content(p.x, p.y, cx, cy);
    EXPECT_LE(std::hypot(cx - dx, cy - dy), 10 + 1e-6) << cx << ", " << cy << " for the diamond at " << dx << ", " << dy;
  }
}

TEST_F(Gift, AWatchedVideoPaysAtOnceAndMovesTheBoxToAnotherRoom) {
  lib_stats::set_game_data("last_gift_box_room", "kitchen", true);
  auto challenges = record("daily_challenge");
  const double before = lib_stats::stat("diamonds", true);
  auto b = make();
  tap(*b);
  h->advance(1100);
  // The "error" does not settle the outcome: with "give_reward" after it the video pays, and with
  // only "exit" after it, as in the next test, nothing is paid.
  hud->watch_video_callback("error", true);  // the video button
  hud->watch_video_callback("give_reward", false);
  hud->watch_video_callback("exit", false);
  // No time passes between the callback and this check, so the payment cannot depend on an
  // animation or a timer.
  EXPECT_EQ(lib_stats::stat("diamonds", true), before + 1);  // before the diamond has landed
  EXPECT_TRUE(b->items["giftbox_empty"]->is_visible);
  EXPECT_FALSE(b->groups["full_box_group"]->is_visible);
  int collected = 0;
  // Other daily challenge events may arrive too; only those with this task are counted.
  for (const Json& e : *challenges) collected += e.value("task", "") == "gift_collected";
  EXPECT_EQ(collected, 1);
  const Json* next = lib_stats::get_game_data("last_gift_box_room", true);
  ASSERT_TRUE(next && next->is_string());
  EXPECT_NE(*next, "kitchen");
  // Leaving the room at once loses nothing.
  room->destroy();
  // Drops the test's own hold, so TearDown does not destroy the room again. The next second lets
  // leftover timers run without it.
  room.reset();
  h->advance(1000);
  EXPECT_EQ(lib_stats::stat("diamonds", true), before + 1);
}

TEST_F(Gift, AFailedVideoLeavesAnEmptyBoxAndNoVideoOpensTheDialogInError) {
  const double before = lib_stats::stat("diamonds", true);
  // This box is built directly, without a room, since show_new_gift_box would make none with no
  // video ready and no free box due.
  ads->ready_videos.clear();
  auto b = std::make_shared<GiftBox>();
  b->create(0, 0);
  tap(*b);
  h->advance(1100);
  ASSERT_EQ(hud->watch_video_dialogs.size(), 2u);
  EXPECT_EQ(hud->watch_video_dialogs[1]["on"], "set_error");
  hud->watch_video_callback("error", true);
  hud->watch_video_callback("exit", false);
  EXPECT_TRUE(b->items["giftbox_empty"]->is_visible);
  EXPECT_EQ(lib_stats::stat("diamonds", true), before);
  // A result after the box is gone is only logged (in debug builds).
  g->zerilo_settings["debug"] = true;
  refresh_shared();
  b->destroy();
  // The test still holds the object after destroy, so the callback has to notice the destroyed
  // state and not merely a lost pointer.
  hud->watch_video_callback("exit", false);
  EXPECT_EQ(lines_with("new_gift_box bad object: exit"), 1);
}

// The first tap opens the box without a dialog. The second one pays the diamond and stores the
// time from which the next wait is counted.
TEST_F(Gift, AFreeBoxIsCollectedByASecondTouch) {
  g->zerilo_settings["give_free_gift_box"] = true;
  const double before = lib_stats::stat("diamonds", true);
  auto b = make();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->prefix, "giftbox");
  tap(*b);
  h->advance(1100);
  EXPECT_TRUE(hud->watch_video_dialogs.empty());
  EXPECT_TRUE(b->is_collectable);
  tap(*b);
  EXPECT_FALSE(b->is_collectable);
  EXPECT_EQ(lib_stats::get_game_data("free_gift_box_collected_time", true)->get<double>(), now());
  EXPECT_EQ(lib_stats::stat("diamonds", true), before + 1);
  tap(*b);  // an empty box takes touches without effect
  EXPECT_EQ(lib_stats::stat("diamonds", true), before + 1);
}

}  // namespace
}  // namespace game::home_lib_inventory
