// The bedroom as a player meets it: its light, its furniture and the pet's sleep in the bed.
#include "game/rooms/home_bedroom.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/character/character_test_support.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/structure.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using game::rooms::HomeBedroom;
namespace inv = game::home_lib_inventory;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;

constexpr double kTravel = 46.5;

// Launches a game for each test and records what the room posts on the bus. Tests go in through
// enter, act on the room's own methods, and then read the recorded actions, the stored values and
// the nodes.
class BedroomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("bedroom-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // In tutorial mode the room places no pet, so both the stored value and the live state are
    // switched off.
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    auto& bus = game_.harness->rt().bus();
    bus.add("stats_update", [this](Json& e) { actions.push_back(e); });
    bus.add("nosing", [this](Json& e) { nosings.push_back(e); });
  }
  void TearDown() override { game_.stop(); }

  // Stores the values, enters the bedroom anew and lets it settle.
  HomeBedroom& enter(const Json& data = Json::object()) {
    for (auto& [k, v] : data.items()) ls::set_game_data(k, v);
    auto& composer = game_.app->composer();
    // The room reads the stored values while it is being built, so a bedroom already open is left
    // for the kitchen first and entered afresh.
    if (composer.current_name() == "home_bedroom") {
      composer.goto_scene("home_kitchen");
      advance(600);
    }
    EXPECT_TRUE(composer.goto_scene("home_bedroom"));
    advance(600);
    auto* s = dynamic_cast<HomeBedroom*>(composer.get_scene("home_bedroom"));
    EXPECT_NE(s, nullptr);
    // What the entry itself posted is dropped, so counts start at zero for the test's own steps.
    // References from an earlier enter must not be used after a new one.
    actions.clear();
    nosings.clear();
    return *s;
  }
  void advance(double ms) { game_.harness->advance(ms); }
  // Counts every post of the action, including the follow-ups that count_room leaves out.
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }
  // Sent by the room itself (the store's own follow-ups carry the pet's event id).
  int count_room(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action && !e.contains("event_id");
    return n;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : actions) out.push_back(e.value("action", ""));
    return out;
  }
  const Json* last(const std::string& action) const {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
      if (it->value("action", "") == action) return &*it;
    return nullptr;
  }
  // A removed key reads as -1, which lets a test tell it from a stored 0.
  static double num(const std::string& key, double missing = -1) {
    const Json* v = ls::get_game_data(key);
    return v && v->is_number() ? v->get<double>() : missing;
  }
  static bool visible(HomeBedroom& b, const std::string& item) { return b.room->items.at(item)->is_visible; }
  // A dark room: light and lamp off, the blind at `cover`.
  static void darken(HomeBedroom& b, double cover = kTravel) {
    b.lamp.switch_on(false, true);
    b.window->set_cover(cover);
    b.set_room_light(false, true);
  }
  // A point on the pet's head, in content units.
  static std::pair<double, double> head(HomeBedroom& b) { return game::testing::head_point(*b.room->character()); }
  // Calls the room's touch method directly, past hit testing and the pet's own handling, so phase
  // and distance are exactly those given and the pet is not carried along.
  bool touch(HomeBedroom& b, TouchPhase phase, double x, double y, double x0, double y0) {
    TouchEvent e;
    e.phase = phase;
    e.x = x, e.y = y, e.x_start = x0, e.y_start = y0;
    return b.character_touch(e);
  }
  // Gives the key of what the pet is saying, or an empty string when no bubble is up.
  std::string speech(HomeBedroom& b) {
    auto p = b.room->character();
    auto it = p->items.find("speech_bubble");
    if (it == p->items.end()) return "";
    auto sb = std::dynamic_pointer_cast<game::lib_character::SpeechBubble>(it->second);
    return sb ? sb->say_what : "";
  }

  game::testing::LaunchedGame game_;
  std::vector<Json> actions, nosings;
};

// ---- the room and its light ----

TEST_F(BedroomTest, AFirstVisitIsLitWithSwitchesUpLampOffBlindOpenAndTheToyOnTheShelf) {
  auto& b = enter();
  for (const char* key : {"bed", "desk", "wardrobe", "toy", "shelf", "lamp", "clock", "switch_left", "switch", "window",
                          "curtain", "bag", "blanket", "floor", "wall", "door_left", "door_right", "darkness_lamp",
                          "darkness_comp", "darkness_both", "darkness_side_left", "total_darkness"})
    EXPECT_TRUE(b.room->items.count(key)) << key;
  EXPECT_EQ(num("bedroom_light_on"), 1);
  EXPECT_TRUE(b.switch_left.is_on());
  EXPECT_TRUE(b.switch_bed.is_on());
  EXPECT_FALSE(b.lamp_on());
  EXPECT_EQ(b.window_darkness(), 0);
  EXPECT_EQ(b.toy->parent(), b.room->layers["middle"].get());
  EXPECT_FALSE(b.room->layers["darkness"]->is_visible);
  // The blanket lies in the bed's blanket layer, the bed's parts carry their names.
  EXPECT_EQ(b.room->items["blanket"]->parent(), b.bed->layers["blanket"].get());
  for (const char* part : {"bed_back", "bed_front"}) EXPECT_TRUE(b.bed->items.count(part)) << part;
  EXPECT_TRUE(b.wardrobe->items.count("door_l"));
}

// The first run's tutorial asks to turn the light off: at the start the switch beside the bed
// is in view, left of the HUD's buttons along the right edge, with the bed and the lamp.
TEST_F(BedroomTest, TheSwitchTheBedAndTheLampStartInView) {
  auto& b = enter();
  const double left = inv::shared().screen_left, right = inv::shared().screen_right;
  auto edges = [](const engine::display::NodePtr& n, double& x0, double& x1) {
    const auto b = n->content_bounds();
    x0 = b.x_min;
    x1 = b.x_max;
  };
  double x0 = 0, x1 = 0;
  edges(b.switch_bed.node, x0, x1);
  EXPECT_LE(x1, right - 70) << "the switch is under the HUD's buttons or off the screen";
  for (const char* key : {"bed", "lamp"}) {
    edges(b.room->items[key], x0, x1);
    EXPECT_GE(x0, left) << key;
    EXPECT_LE(x1, right) << key;
  }
}

TEST_F(BedroomTest, BadStoredValuesCountAsTheirDefaults) {
  // The cover of 300 lies far beyond the 46.5 of full travel, and neither "yes" nor an array is a
  // usable flag, so the pet must stand on the floor.
  auto& b = enter({{"bedroom_window_cover", 300}, {"daytime", 7}, {"char_sleeping", "yes"}, {"in_bed", Json::array()}});
  EXPECT_DOUBLE_EQ(b.window_darkness(), 1);  // clamped to fully down
  EXPECT_EQ(b.daytime, 1);
  EXPECT_EQ(b.room->character()->current_state, "floor");
  auto& b2 = enter({{"bedroom_window_cover", "down"}});
  EXPECT_EQ(b2.window_darkness(), 0);
}

TEST_F(BedroomTest, TheDarknessFollowsTheLightTheBlindAndTheTimeOfDay) {
  struct Case {
    double daytime, cover, alpha;
  } cases[] = {{1, 0, 0}, {1, kTravel, 1}, {2, 0, 1}, {2, kTravel, 1}};
  // By day the blind alone decides, from 0 when open to 1 when down; at night the room is fully
  // dark either way. The layer is visible in all four cases, even at alpha 0.
  for (const auto& c : cases) {
    auto& b = enter({{"night", c.daytime == 2 ? 1 : 0}, {"bedroom_light_on", 1}});
    b.window->set_cover(c.cover);
    b.window->moved_callback();  // the finger moves the blind
    b.set_room_light(false, true);
    const auto& layer = *b.room->layers["darkness"];
    EXPECT_TRUE(layer.is_visible) << c.daytime << " " << c.cover;
    EXPECT_DOUBLE_EQ(layer.alpha, c.alpha) << c.daytime << " " << c.cover;
    // By day the blind drawn down while the light is off darkens the room as the finger moves.
    if (c.daytime == 1 && c.cover == 0) {
      b.window->set_cover(kTravel);
      b.window->moved_callback();
      EXPECT_DOUBLE_EQ(layer.alpha, 1);
    }
  }
}

TEST_F(BedroomTest, EitherSwitchTogglesTheOneLightAndShowsItsOwnPosition) {
  auto& b = enter();
  // A switch shows its own position, not the light's: the left one going down turns the light off,
  // then the one by the bed going down turns it on again, and both end up down with the light on.
  b.switch_left.switch_on(false, false);
  EXPECT_EQ(num("bedroom_light_on"), 0);
  EXPECT_EQ(num("bedroom_switch_l"), 0);
  b.switch_bed.switch_on(false, false);
  EXPECT_EQ(num("bedroom_light_on"), 1);
  EXPECT_EQ(num("bedroom_switch"), 0);
  EXPECT_FALSE(b.switch_left.is_on());
  EXPECT_FALSE(b.switch_bed.is_on());
}

TEST_F(BedroomTest, TheLightPoolsFollowTheLampAndThePetAtTheComputer) {
  struct Case {
    bool lamp, comp;
    // The one pool that may show for this pairing of lamp and computer. The side darkness goes
    // with each of them except total_darkness.
    const char* shown;
  } cases[] = {{true, false, "darkness_lamp"}, {false, true, "darkness_comp"}, {true, true, "darkness_both"}, {false, false, "total_darkness"}};
  for (const auto& c : cases) {
    auto& b = enter({{"bedroom_light_on", 0}});
    b.lamp.switch_on(c.lamp, true);
    if (c.comp) b.put_at_comp(true);
    for (const char* pool : {"darkness_lamp", "darkness_comp", "darkness_both", "total_darkness"})
      EXPECT_EQ(visible(b, pool), std::string(pool) == c.shown) << c.shown << " " << pool;
    EXPECT_EQ(visible(b, "darkness_side"), std::string(c.shown) != "total_darkness") << c.shown;
    if (c.lamp && c.comp) {
      // With the lamp still on, leaving the chair must fall back from the shared pool to the
      // lamp's own.
      b.put_at_comp(false);  // the pet leaves the chair
      EXPECT_TRUE(visible(b, "darkness_lamp"));
      EXPECT_FALSE(visible(b, "darkness_both"));
      EXPECT_TRUE(visible(b, "darkness_side"));
    }
  }
}

TEST_F(BedroomTest, ThePetReactsToTheLampOnlyInARoomDarkerThanThreeQuarters) {
  // The limit itself brings no reaction, only values above it, unlike ready_to_sleep, where
  // exactly 0.75 is dark enough.
  for (double dark : {0.75, 0.76}) {
    auto& b = enter();
    b.window->set_cover(dark * kTravel);
    b.lamp.switch_on(true, false);
    EXPECT_EQ(count("turn_light_on"), dark > 0.75 ? 1 : 0) << dark;
    EXPECT_EQ(num("bedroom_lamp_on"), 1);
  }
}

TEST_F(BedroomTest, AToyDroppedNearTheBedLandsInItElseGoesBackToTheShelf) {
  struct Case {
    double dx, dy;
    bool in_bed;
  } cases[] = {{49, -41, true}, {-49, -119, true}, {50, -41, false}, {0, -40, false}, {0, -120, false}};
  // The pairs stand on both sides of each limit: less than 50 units sideways, and more than 40 but
  // less than 120 above the bed's y.
  for (const auto& c : cases) {
    auto& b = enter();
    // The toy's callbacks are called by hand around a set position, so no drag has to be
    // simulated.
    b.toy->began_callback(*b.toy);
    b.toy->x = b.bed->x + c.dx;  // the drag layer has the room's units
    b.toy->y = b.bed->y + c.dy;
    b.toy->ended_callback(*b.toy);
    // Leaves time for a toy that missed the bed to get back to its shelf.
    advance(400);
    EXPECT_EQ(b.toy->parent() == b.bed->layers["toy"].get(), c.in_bed) << c.dx << " " << c.dy;
    EXPECT_EQ(num("bedroom_toy_in_bed"), c.in_bed ? 1 : 0) << c.dx << " " << c.dy;
    if (!c.in_bed) {
      EXPECT_EQ(b.toy->parent(), b.room->layers["middle"].get());
      EXPECT_DOUBLE_EQ(b.toy->x, b.shelf->x - 50);
    }
  }
}

TEST_F(BedroomTest, TwoTapsOnTheShelfBooksWithin400msHopOnce) {
  auto& b = enter();
  game::rooms::clear_played();
  TouchEvent e;
  b.shelf_books->dispatch_touch(e);
  advance(200);
  // Comes 200 ms after the first tap and is swallowed; the one after the next wait comes at 500 ms
  // and counts.
  b.shelf_books->dispatch_touch(e);
  int sounds = 0;
  for (const auto& s : game::rooms::played()) sounds += s == "school_book_touch";
  EXPECT_EQ(sounds, 1);
  advance(300);
  b.shelf_books->dispatch_touch(e);
  sounds = 0;
  for (const auto& s : game::rooms::played()) sounds += s == "school_book_touch";
  EXPECT_EQ(sounds, 2);
}

TEST_F(BedroomTest, LeavingTheEditorPutsTheToyBackInTheBedButNotTheBag) {
  auto& b = enter({{"bedroom_toy_in_bed", 1}});
  EXPECT_EQ(b.toy->parent(), b.bed->layers["toy"].get());
  b.wardrobe->open(true, true);
  b.edit(true);
  // While editing, the toy lies outside the bed, but the stored value below stays 1; that is what
  // brings it back afterwards.
  EXPECT_EQ(b.toy->parent(), b.room->layers["middle"].get());
  EXPECT_FALSE(b.wardrobe->opened);
  EXPECT_EQ(num("bedroom_toy_in_bed"), 1);
  b.edit(false);
  EXPECT_EQ(b.toy->parent(), b.bed->layers["toy"].get());
  EXPECT_FALSE(visible(b, "bag"));
}

TEST_F(BedroomTest, AFloorTapBelowTheFurnitureLineTakesThePetOutOfBedAtTheClampedX) {
  auto& b = enter();
  b.put_in_bed(true);
  auto floor = std::static_pointer_cast<inv::Floor>(b.room->items["floor"]);
  auto p = b.room->character();
  TouchEvent e;
  // The same far x serves both taps. At y 265 the tap changes nothing; at 266 the pet leaves the
  // bed and stands at 565 instead of 900.
  e.x = 900;  // far right: clamped
  e.y = 265;
  floor->cb.touch_callback(e);
  EXPECT_EQ(p->current_state, "bed");
  e.y = 266;
  floor->cb.touch_callback(e);
  EXPECT_EQ(p->current_state, "floor");
  EXPECT_DOUBLE_EQ(p->x, 565);
  EXPECT_EQ(ls::get_game_data("in_bed"), nullptr);
}

// ---- the props ----

TEST_F(BedroomTest, TheToyLiesAtItsSlotAndParksWithoutTakingTouches) {
  auto& b = enter();
  EXPECT_DOUBLE_EQ(b.toy->bed_x, -23);  // variant 1 gives no slot
  EXPECT_DOUBLE_EQ(b.toy->bed_y, -50);
  // Putting the toy in the bed must place it at the slot read above, in the bed layer's
  // coordinates.
  b.bed->insert_toy(b.toy, nullptr, true);
  EXPECT_DOUBLE_EQ(b.toy->x, -23);
  EXPECT_DOUBLE_EQ(b.toy->y, -50);
  // Variant 2 brings a slot of its own, so the fallback x of -23 gives way to -25.
  b.toy->set(2);
  EXPECT_DOUBLE_EQ(b.toy->bed_x, -25);
  b.room->layers["middle"]->insert(b.toy);
  b.toy->x += 40;
  b.toy->park(nullptr, false);
  TouchEvent e;
  EXPECT_FALSE(b.toy->touch(e));  // passes through while it flies back
  // Once the way back is over, the toy must accept touches again.
  advance(300);
  EXPECT_TRUE(b.toy->touch(e));
}

TEST_F(BedroomTest, AMoveBeforeTheToysLiftEndsTakesTheGripThen) {
  auto& b = enter();
  const double x0 = b.toy->x, y0 = b.toy->y;
  double cx = 0, cy = 0;
  b.toy->parent()->local_to_content(x0, y0, cx, cy);
  TouchEvent e;
  e.x = cx, e.y = cy, e.x_start = cx, e.y_start = cy;
  b.toy->touch(e);
  e.phase = TouchPhase::moved;
  // This first move sets the grip 5 units from the start, so the move to 15 carries the toy by 15
  // - 5 = 10 units, not 15.
  e.x = cx + 5;
  b.toy->touch(e);  // the grip is taken here: the toy stays
  EXPECT_TRUE(b.toy->can_move);
  const double gx = b.toy->x;
  e.x = cx + 15;
  b.toy->touch(e);
  EXPECT_NEAR(b.toy->x, gx + 10, 1e-9);
}

TEST_F(BedroomTest, DeskDecorationsHopOnceWithin400msAlsoWhileTheDeskIsDisabled) {
  auto& b = enter();
  b.desk->enable(false);
  auto pencils = b.desk->items["pencils"];
  TouchEvent e;
  // Taps at 0, 100 and 200 ms make one hop. The next comes at 500 ms, past the 400 ms pause, and
  // makes the second. The touch itself is claimed each time, even when nothing hops.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pencils->dispatch_touch(e));
    advance(100);
  }
  EXPECT_EQ(nosings.size(), 1u);
  advance(200);
  pencils->dispatch_touch(e);
  EXPECT_EQ(nosings.size(), 2u);
}

TEST_F(BedroomTest, TheWardrobeOpensThirtyAndSendsNosingOnlyWhenOpening) {
  auto& b = enter();
  TouchEvent e;
  b.wardrobe->touch(e);
  advance(600);
  EXPECT_TRUE(b.wardrobe->opened);
  // The doors slide 30 units apart, one each way, and closing returns them to 0 without a second
  // nosing event.
  EXPECT_DOUBLE_EQ(b.wardrobe->items["door_l"]->x, -30);
  EXPECT_DOUBLE_EQ(b.wardrobe->items["door_r"]->x, 30);
  EXPECT_EQ(nosings.size(), 1u);
  EXPECT_EQ(count("open_wardrobe"), 1);
  b.wardrobe->touch(e);
  advance(600);
  EXPECT_FALSE(b.wardrobe->opened);
  EXPECT_DOUBLE_EQ(b.wardrobe->items["door_l"]->x, 0);
  EXPECT_EQ(nosings.size(), 1u);
}

TEST_F(BedroomTest, TheComputerGlowShowsOnlyInADarkRoomAndTheComputerIgnoresTouchesWhileOn) {
  // Night alone is not enough: while the room light is on the glow is visible but at alpha 0 and
  // without its effect.
  auto& b = enter({{"night", 1}});
  b.put_at_comp(true);
  auto glow = b.desk->items["computer_glow"];
  EXPECT_TRUE(glow->is_visible);
  EXPECT_DOUBLE_EQ(glow->alpha, 0);
  EXPECT_TRUE(glow->effect.name.empty());
  TouchEvent e;
  // While the pet sits at the computer, a touch on it passes through; the last line checks that it
  // is taken again once the pet has left.
  EXPECT_FALSE(b.desk->items["computer"]->dispatch_touch(e));
  b.set_room_light(false, true);
  EXPECT_DOUBLE_EQ(glow->alpha, 1);
  EXPECT_EQ(glow->effect.name, "filter.custom.flag_shader_h");
  EXPECT_TRUE(b.desk->transitions.contains("computer_glow"));
  b.put_at_comp(false);
  EXPECT_TRUE(b.desk->items["computer"]->dispatch_touch(e));
}

// ---- the sleep cycle ----

TEST_F(BedroomTest, LaidInTheBedThePetSleepsOnlyInADarkEnoughRoom) {
  // Each row changes one thing. A drawn blind by day gives sleep, at 0.74 it is just short of the
  // default 0.75 and the window is blamed, night makes up for an open blind, a lamp spoils even
  // the night, and a pressing toilet need outranks a room dark enough for sleep.
  struct Case {
    double night, cover;
    bool lamp;
    double wc;
    const char* action;
    const char* hint;
  } cases[] = {
      {0, kTravel, false, 0, "sleep", ""},
      {0, 0.74 * kTravel, false, 0, "idle_bed", "hint_window"},
      {1, -kTravel, false, 0, "sleep", ""},
      {1, -kTravel, true, 0, "idle_bed", "hint_light"},
      {0, kTravel, false, 90, "idle_bed_wc", ""},
  };
  for (const auto& c : cases) {
    auto& b = enter({{"night", c.night}});
    ls::set_stats_data("wc", c.wc, true);
    ls::set_stats_data("sleep", 50, true);
    darken(b, c.cover);
    b.lamp.switch_on(c.lamp, true);
    // Darkening the room may post actions of its own, so the list is emptied just before the pet
    // is laid down.
    actions.clear();
    b.put_in_bed(true);
    EXPECT_EQ(count(c.action), 1) << c.action;
    EXPECT_EQ(num("char_sleeping"), std::string(c.action) == "sleep" ? 1 : 0) << c.action;
    if (std::string(c.action) == "idle_bed_wc") { EXPECT_EQ(last("idle_bed_wc")->value("speech_next", ""), "toilet"); }
    if (*c.hint) {
      // The hint comes after a random 4 to 7 seconds: at 3.9 seconds it must not be there yet, at
      // 7.1 it must.
      advance(3900);
      EXPECT_NE(speech(b), c.hint);
      advance(3200);
      EXPECT_EQ(speech(b), c.hint) << c.action;
    }
  }
}

TEST_F(BedroomTest, TheLightOnOverASleeperWakesItAndItStaysAwakeInTheBed) {
  auto& b = enter();
  ls::set_stats_data("sleep", 50, true);
  darken(b);
  b.put_in_bed(true);
  ASSERT_EQ(num("char_sleeping"), 1);
  actions.clear();
  // Changing the light is enough for the room to check the sleeper; the test does not call
  // check_sleep or wake_up itself.
  b.set_room_light(true, false);
  ASSERT_EQ(count("wake_up"), 1);
  EXPECT_EQ(num("char_sleeping"), 0);
  // Stands for the end of the waking animation. With the light on, ready_to_sleep now fails and
  // the pet is left lying awake.
  game::event_callbacks::call((*last("wake_up"))["anim_callback"]);
  EXPECT_EQ(count("idle_bed"), 1);
}

TEST_F(BedroomTest, AQuickTapOnASleeperWakesItAndItFallsAsleepAgain) {
  auto& b = enter();
  ls::set_stats_data("sleep", 50, true);
  darken(b);
  b.put_in_bed(true);
  ASSERT_EQ(num("char_sleeping"), 1);
  // A full bladder set during sleep shows that the tap's way back skips the needs: without that
  // the last action would be idle_bed_wc instead of sleep.
  ls::set_stats_data("wc", 100, true);
  actions.clear();
  auto [hx, hy] = head(b);
  touch(b, TouchPhase::began, hx, hy, hx, hy);
  // Released at once and on the spot, so no tick has come and the distance is 0: a tap. The sleep
  // flag must stay 1 all through the waking.
  touch(b, TouchPhase::ended, hx, hy, hx, hy);
  ASSERT_EQ(count("wake_up"), 1);
  EXPECT_EQ(num("char_sleeping"), 1);
  game::event_callbacks::call((*last("wake_up"))["anim_callback"]);
  EXPECT_EQ(names().back(), "sleep");
  EXPECT_EQ(num("char_sleeping"), 1);
}

TEST_F(BedroomTest, StrokingAnAwakePetPleasesItAndTheCuddlingEndsASecondAfterTheLastMove) {
  for (bool keeps_stroking : {true, false}) {
    auto& b = enter();
    ls::set_stats_data("sleep", 50, true);
    b.put_in_bed(true);  // the light is on: it stays awake
    advance(1000);
    auto p = b.room->character();
    auto [cx, hy] = head(b);
    const double hx = cx - 12;  // the stroke goes 25 units sideways across the head
    actions.clear();
    touch(b, TouchPhase::began, hx, hy, hx, hy);
    // 600 ms covers both hold ticks at 250 and 500 ms, and the following 25 units exceed the 20 a
    // stroke needs.
    advance(600);
    touch(b, TouchPhase::moved, hx + 25, hy, hx, hy);
    EXPECT_EQ(p->current_state, "bed_pleased");
    EXPECT_EQ(count("bed_pleased"), 1);
    if (keeps_stroking) {
      // Three moves 600 ms apart keep restarting the one-second limit, so the pleasure lasts 1800
      // ms, in which the cuddle event fires at 1000 ms but not yet at 2000.
      for (int i = 0; i < 3; ++i) {
        advance(600);
        touch(b, TouchPhase::moved, hx + 25 + (i % 2 ? 0 : 2), hy, hx, hy);
      }
      EXPECT_EQ(count("cuddle"), 1);  // one a second: at 1000 ms
    }
    touch(b, TouchPhase::ended, hx + 25, hy, hx, hy);
    const int cuddles = count("cuddle");
    // 100 ms more than the second after which the pleasure ends.
    advance(1100);
    EXPECT_EQ(p->current_state, "bed") << keeps_stroking;
    EXPECT_EQ(count_room("idle_bed"), 1) << keeps_stroking;
    advance(3000);
    // Without further strokes the first cuddle and the end of the pleasure fall due at the same
    // moment, so one more event is allowed but no more.
    EXPECT_LE(count("cuddle"), cuddles + 1) << "the cuddling ends with the pleasure";
    EXPECT_EQ(num("char_sleeping"), 0);
  }
}

TEST_F(BedroomTest, LiftingASleeperOutOfTheBedWakesItSilently) {
  auto& b = enter();
  ls::set_stats_data("sleep", 50, true);
  darken(b);
  b.put_in_bed(true);
  advance(1000);
  auto [hx, hy] = head(b);
  actions.clear();
  touch(b, TouchPhase::began, hx, hy, hx, hy);
  // 11 units upwards just exceeds the 10 a lift needs. The method returns false here, having moved
  // the pet out of the bed.
  EXPECT_FALSE(touch(b, TouchPhase::moved, hx, hy - 11, hx, hy));
  EXPECT_EQ(num("char_sleeping"), 0);
  EXPECT_EQ(ls::get_game_data("in_bed"), nullptr);
  EXPECT_EQ(count("wake_up"), 0);
}

// A finger on the head dragged 95 units up, as the mouse does, lifts the pet out of the bed,
// asleep or awake, and lets it down on the floor; carried off the bed and back over it, it is
// laid in the bed again.
TEST_F(BedroomTest, ADragUpOnThePetInTheBedLiftsItOut) {
  game::testing::LaunchedGame::past_first_run();
  auto& h = *game_.harness;
  // Runs all four pairings of a sleeping or waking pet with a release over the floor or over the
  // bed.
  for (bool dark : {true, false}) {
    for (bool back_over_the_bed : {false, true}) {
      auto& b = enter();
      ls::set_stats_data("sleep", 50, true);
      if (dark) darken(b);
      b.put_in_bed(true);
      advance(1000);
      ASSERT_EQ(num("char_sleeping"), dark ? 1 : 0);
      auto p = b.room->character();
      auto [hx, hy] = head(b);
      actions.clear();
      // Goes through the harness, unlike the touch helper, so the pet's own handling carries it
      // with the finger.
      h.touch(0, TouchPhase::began, hx, hy);
      h.frame();
      auto move = [&](double x, double y) {
        h.touch(0, TouchPhase::moved, x, y);
        h.frame();
      };
      // Steps of 9.5 units: the first stays under the 10 needed for a lift, the second, at 19,
      // takes the pet out.
      for (int i = 1; i <= 10; ++i) move(hx, hy - 9.5 * i);
      EXPECT_EQ(p->current_state, "air");
      EXPECT_EQ(ls::get_game_data("in_bed"), nullptr);
      EXPECT_EQ(num("char_sleeping"), 0);
      EXPECT_EQ(count("wake_up"), 0);
      // The bed's clips fade the body out under the blanket: carried, the pet shows whole.
      advance(500);
      auto* body = p->char_skeleton->find_slot("body");
      ASSERT_TRUE(body);
      // The slot is read after half a second in the air, when a body still faded by the bed's clip
      // would show a low alpha.
      EXPECT_GT(body->color.a, 0.9);
      if (back_over_the_bed) {
        // 150 units sideways leaves the bed's zone, which reaches 45 to each side. That clears
        // lifted_from, so on the way back the bed accepts the pet; without the detour it would
        // refuse.
        for (int i = 1; i <= 10; ++i) move(hx - 15 * i, hy - 95);
        for (int i = 9; i >= 0; --i) move(hx - 15 * i, hy - 95);
      }
      h.touch(0, TouchPhase::ended, hx, hy - 95);
      advance(1500);
      EXPECT_EQ(p->current_state, back_over_the_bed ? "bed" : "floor") << dark << back_over_the_bed;
      // -1 is the helper's answer for a missing key: a pet on the floor has no in_bed value at
      // all.
      EXPECT_EQ(num("in_bed"), back_over_the_bed ? 1 : -1) << dark << back_over_the_bed;
    }
  }
}

TEST_F(BedroomTest, AHeldAndReleasedAwakePetStaysAwake) {
  auto& b = enter();
  b.put_in_bed(true);
  advance(1000);
  auto [hx, hy] = head(b);
  actions.clear();
  touch(b, TouchPhase::began, hx, hy, hx, hy);
  // Both hold ticks pass, so the release is no tap and starts the dream timer instead. It fires
  // within 15 seconds, finds the pet awake and stops, which the 20 seconds below cover.
  advance(1000);
  touch(b, TouchPhase::ended, hx, hy, hx, hy);
  advance(20000);
  EXPECT_EQ(count("deep_sleep"), 0);
  EXPECT_EQ(count("deep_nightmare"), 0);
  EXPECT_EQ(num("char_sleeping"), 0);
}

TEST_F(BedroomTest, EnteringWithASleeperPlacesItBySleepNeedAndTheRoom) {
  struct Case {
    double sleep;
    const char* action;
    double sleeping;
  } cases[] = {{60, "deep_sleep", 1}, {100, "idle_bed", 0}};
  for (const auto& c : cases) {
    // Set before entering, because the stat is read while the pet is being placed. Within the same
    // dark room, 60 goes on sleeping and 100 is too rested for it.
    ls::set_stats_data("sleep", c.sleep, true);
    auto& b = enter({{"char_sleeping", 1}, {"in_bed", 1}, {"bedroom_light_on", 0}, {"bedroom_lamp_on", 0},
                     {"bedroom_window_cover", kTravel}, {"night", 0}});
    (void)b;
    EXPECT_EQ(num("char_sleeping"), c.sleeping) << c.action;
    EXPECT_EQ(b.room->character()->current_state, "bed");
    EXPECT_EQ(b.room->character()->parent(), b.bed->layers["character"].get());
  }
}

TEST_F(BedroomTest, DreamsAlternateWithDeepSleepAndAnUntouchedBubbleGoesAtTheNextSwitch) {
  // With a high sleep need only the nightmare is queued; the first switch is a deep sleep.
  auto& b = enter();
  // Emptied so that nothing left over from before can decide the first phase.
  game::lib_character::dreams_queue().clear();
  ls::set_stats_data("sleep", 95, true);
  darken(b);
  b.put_in_bed(true);
  advance(100);
  // The first switch runs with no delay and has filled the queue by now. Its front is not 2, so
  // the sleep opens with deep sleep and can_dream points to the dream next.
  EXPECT_EQ(game::lib_character::dreams_queue(), std::vector<int>{1});
  EXPECT_TRUE(b.can_dream);  // after a deep-sleep phase comes the dream
  actions.clear();
  // Longer than the longest wait of 15 seconds but shorter than two of the shortest, so exactly
  // one switch has happened.
  advance(15100);
  EXPECT_EQ(count("deep_nightmare"), 1);
  // The bubble follows its phase after 2.5 seconds.
  advance(2600);
  EXPECT_EQ(speech(b), "dream");
  // Again one switch further: back to deep sleep, which mutes the pet and takes away the bubble
  // nobody touched.
  advance(15100);
  EXPECT_EQ(count("deep_sleep"), 1);
  EXPECT_NE(speech(b), "dream");
}

TEST_F(BedroomTest, AnEntryLeftFromAnEarlierSleepComesFirst) {
  auto& b = enter();
  // With 2 at the front, the first switch goes straight to a dream. No deep_nightmare is posted
  // for it, so the bubble is the evidence.
  game::lib_character::dreams_queue() = {2};
  ls::set_stats_data("sleep", 50, true);
  darken(b);
  actions.clear();
  b.put_in_bed(true);
  advance(100);
  EXPECT_EQ(count("deep_nightmare"), 0);  // the first switch is silent
  advance(2600);
  EXPECT_EQ(speech(b), "dream");
}

TEST_F(BedroomTest, ThePotionIsPaidOrOpensBuyMoreAndWakesThePetAtTheBed) {
  // The potion costs 2: one diamond opens the buy-more dialog and leaves the pet asleep, two are
  // spent down to 0.
  for (double owned : {1.0, 2.0}) {
    auto& b = enter();
    ls::set_stats_data("sleep", 50, true);
    ls::set_stats_data("diamonds", owned, true);
    darken(b);
    b.put_in_bed(true);
    actions.clear();
    // Called directly, as the offer's callback would do once the player has chosen.
    b.choose_potion("diamonds");
    if (owned < 2) {
      EXPECT_EQ(b.buy_more_shown, "diamonds");
      EXPECT_EQ(num("char_sleeping"), 1);
      continue;
    }
    EXPECT_EQ(ls::stat("diamonds", true), 0);
    auto p = b.room->character();
    EXPECT_EQ(p->current_state, "floor");
    // The pet is set down where the bed stands, not in the middle of the room.
    EXPECT_DOUBLE_EQ(p->x, b.bed->x);
    EXPECT_EQ(num("char_sleeping"), 0);
    const Json* ev = last("eat_potion_good");
    ASSERT_TRUE(ev);
    EXPECT_EQ((*ev)["effects"], (Json::parse(R"([{"name": "sleep", "value": 100}])")));
  }
}


// The potion for a video: the watched video wakes the pet; with none to show the error dialog
// opens, and closing it offers the potion again.
class BedroomVideo : public BedroomTest {
 protected:
  void SetUp() override {
    BedroomTest::SetUp();
    auto& g = game::globals();
    ads = std::make_shared<game::lib_ads_v2::Facade>();
    // Results are held back, so a test decides through video_ends when and how a video finishes.
    ads->hold_video_results = true;
    g.lib_ads = ads;
    g.session["show_video"] = true;
    ls::get_daily_reward_subscription_date();
    ls::set_daily_reward_subscription_date(ls::now());
  }
  // A sleeper in a dark room, no dialog over it.
  HomeBedroom& asleep() {
    auto& b = enter();
    ls::set_stats_data("sleep", 50, true);
    darken(b);
    b.put_in_bed(true);
    // Any dialog already open is removed, so that popup_name reports only what the test brings up.
    hud()->destroy_popup();
    EXPECT_EQ(num("char_sleeping"), 1);
    actions.clear();
    return b;
  }
  static std::shared_ptr<game::home_lib_interface::Interface>& hud() { return game::home_lib_interface::main_interface(); }
  static std::string popup_name() {
    auto p = hud() ? hud()->popup() : nullptr;
    return p ? p->name : "";
  }
  // Posts the end of playback on the bus in place of a real player, then gives the callbacks time
  // to run.
  void video_ends(bool success) {
    game_.harness->rt().bus().post("rewarded_video_event", {{"action", "playback_ended"}, {"success", success}});
    advance(50);
  }
  std::shared_ptr<game::lib_ads_v2::Facade> ads;
};

TEST_F(BedroomVideo, AWatchedVideoWakesThePetAndAnUnfinishedOneLeavesItAsleep) {
  ads->ready_videos = {"sleep_potion_video"};
  const double diamonds = ls::stat("diamonds", true);
  // The unfinished video comes first. videos_shown keeps growing over both rounds, hence one
  // entry, then two.
  for (bool success : {false, true}) {
    auto& b = asleep();
    b.choose_potion("video");
    ASSERT_EQ(ads->videos_shown.size(), success ? 2u : 1u);
    EXPECT_EQ(ads->videos_shown.back(), "sleep_potion_video");
    EXPECT_EQ(popup_name(), "");  // the offer closed for the video
    video_ends(success);
    EXPECT_EQ(num("char_sleeping"), success ? 0 : 1) << success;
    EXPECT_EQ(count("eat_potion_good"), success ? 1 : 0) << success;
  }
  EXPECT_DOUBLE_EQ(ls::stat("diamonds", true), diamonds);  // nothing was charged
}

TEST_F(BedroomVideo, LeavingTheRoomDuringTheVideoAppliesNothingLater) {
  ads->ready_videos = {"sleep_potion_video"};
  auto& b = asleep();
  b.choose_potion("video");
  ASSERT_EQ(ads->videos_shown.size(), 1u);
  // Leaves while the result is still outstanding; the callback then finds the room gone and
  // neither wakes the pet nor posts anything.
  game_.app->composer().goto_scene("home_kitchen");
  advance(600);
  video_ends(true);
  EXPECT_EQ(count("eat_potion_good"), 0);
  EXPECT_EQ(num("char_sleeping"), 1);  // the pet sleeps on where it was left
}

TEST_F(BedroomVideo, WithNoVideoTheErrorDialogOpensAndClosingItOffersThePotionAgain) {
  auto& b = asleep();
  // No video has been made ready, so choose_potion takes its error path without showing one.
  b.choose_potion("video");
  EXPECT_TRUE(ads->videos_shown.empty());
  ASSERT_EQ(popup_name(), "watch_video_dialog");
  auto dialog = hud()->popup();
  ASSERT_TRUE(dialog->items.count("intf_video_check"));
  EXPECT_TRUE(dialog->items.at("intf_video_check")->is_visible);  // the error state
  advance(400);  // the dialog's pop
  // Closing the popup arms the zero-delay timer, so the offer is back without any further choice,
  // with the pet still asleep.
  ASSERT_TRUE(game_.harness->tap("exit_button"));
  advance(600);
  EXPECT_EQ(popup_name(), "too_tired_dialog");
  EXPECT_EQ(num("char_sleeping"), 1);
  EXPECT_EQ(count("eat_potion_good"), 0);
}

}  // namespace
