// The sauna: the fog's rise and fall, the second dog's colour, the idle chain with its random
// clips, the sandglass, the sweat and the carried tools.
#include "game/spa/spa_sauna.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;

// Each test launches the game, walks through the reception into the sauna and then steps time by
// hand with advance(), so the waits below are simulated milliseconds counted from the end of
// SetUp. What the dogs and tools do is mostly read from `actions`, the log of stats_update events,
// and the rest from the room's items and the particle kit.
class SpaSaunaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-sauna-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    // Listening starts before the first scene change, so the clips requested while the sauna is
    // being built are in the log too; the idle test searches back for them.
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    auto& c = game_.app->composer();
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    ASSERT_TRUE(c.goto_scene("spa_sauna"));
    game_.harness->advance(600);
    // The cast gives null when the scene under that name is of another type, and the assertion
    // then ends SetUp before `room` is read through it.
    sauna = dynamic_cast<game::spa::SpaSauna*>(c.get_scene("spa_sauna"));
    ASSERT_TRUE(sauna);
    room = sauna->room();
    ASSERT_TRUE(room);
  }
  void TearDown() override {
    // A failed assertion in SetUp skips the test body but still runs TearDown, so `room` can be
    // null here. The room is destroyed while the game is still running, before stop().
    if (room) room->destroy();
    game_.stop();
  }
  // Gives copies of one dog's sauna events, oldest first, so back() is the latest clip. An event
  // without an event_id reads as "", which is how the pet is asked for; rfind(..., 0) == 0 means
  // "starts with". The result can be empty, so back() needs at least one event logged.
  std::vector<Json> of(const std::string& dog) const {
    std::vector<Json> out;
    for (const auto& e : actions)
      if (e.value("event_id", "") == dog && e.value("action", "").rfind("sauna_", 0) == 0) out.push_back(e);
    return out;
  }
  // Picks the tool up and carries it so that its point (x, y) comes to the screen point (tx, ty).
  void carry(int id, const std::string& tool, double px, double py, double tx, double ty, bool began = true) {
    auto t = room->items.at(tool);
    double x = 0, y = 0;
    if (began) {
      // A new carry presses the middle of the tool's bounds and waits 400 ms before the first
      // move. With `began` false the press from the last carry goes on, so the same id must still
      // be down.
      const auto b = t->content_bounds();
      finger_x = (b.x_min + b.x_max) / 2;
      finger_y = (b.y_min + b.y_max) / 2;
      game_.harness->touch(id, TouchPhase::began, finger_x, finger_y);
      game_.harness->advance(400);
    }
    // The tool's point is mapped to the screen as it stands now, and the finger is moved by what
    // is lacking, on the footing that the tool follows the finger one to one. With the point at
    // (200, 180) and a target of (246, 215) the finger moves by (46, 35).
    t->local_to_content(px, py, x, y);
    finger_x += tx - x;
    finger_y += ty - y;
    game_.harness->touch(id, TouchPhase::moved, finger_x, finger_y);
    game_.harness->advance(20);
  }
  // Ends the touch where the last carry left the finger. No time passes here, so a test that looks
  // at the tool's way back must advance first.
  void let_go(int id) { game_.harness->touch(id, TouchPhase::ended, finger_x, finger_y); }
  bool steaming() { return game::lib_particles::particles().is_running("E_SPA_SAUNA_STEAM"); }
  // Counts over the whole log since SetUp and for either dog, as event_id is not looked at. Tests
  // on clips that may have run before compare with an earlier count.
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }
  double finger_x = 0, finger_y = 0;
  // Members are destroyed in reverse order, so `room`, declared after the game, lets go of its
  // pointer before the game object goes.
  game::testing::LaunchedGame game_;
  game::spa::SpaSauna* sauna = nullptr;
  std::shared_ptr<game::spa::SaunaRoom> room;
  std::vector<Json> actions;
};

// From a clear room the fog rises 0.5 s after the first pour and stands at 0.6 5 s later; from
// 0.6 it stays 6.5 s after the pouring stops and clears over 12 s.
TEST_F(SpaSaunaTest, TheFogRisesAndClears) {
  auto fog = room->items.at("fog");
  room->steam(true, 236);
  game_.harness->advance(500);
  EXPECT_NEAR(fog->alpha, 0, 0.01);
  // 3000 ms after the pour the fog is 2500 ms into its 5000 ms rise, which is half of 0.6. The
  // next step ends at 5600 ms, 100 ms past the top, so the exact value can be asked for.
  game_.harness->advance(2500);
  EXPECT_NEAR(fog->alpha, 0.3, 0.02);
  game_.harness->advance(2600);
  EXPECT_NEAR(fog->alpha, 0.6, 1e-9);
  room->steam(true, 236);  // pouring again while it stands keeps it there
  room->steam(false);
  // 6400 ms is just short of the 6500 ms hold. At 12500 ms the fog is 6000 ms into its 12000 ms
  // fall, again 0.3, and at 18700 ms it has been clear for 200 ms.
  game_.harness->advance(6400);
  EXPECT_NEAR(fog->alpha, 0.6, 1e-9);
  game_.harness->advance(6100);
  EXPECT_NEAR(fog->alpha, 0.3, 0.02);
  game_.harness->advance(6200);
  EXPECT_NEAR(fog->alpha, 0, 1e-9);
}

TEST_F(SpaSaunaTest, PouringOilTintsTheFogOverASecondAndItKeepsTheTint) {
  auto fog = room->items.at("fog");
  room->steam(true, 236);
  game_.harness->advance(1100);
  EXPECT_NEAR(fog->tint.g, 1, 1e-6);
  // The first pour names no colour, so its channels count as 255 and the tint stays at 1. Here
  // green is 102, and 102 / 255 = 0.4 is the value the tint must settle on; at 500 ms it has to
  // lie strictly between the two.
  room->steam(true, 236, 255, 102, 204);
  game_.harness->advance(500);
  EXPECT_GT(fog->tint.g, 0.4);
  EXPECT_LT(fog->tint.g, 1);
  game_.harness->advance(600);
  EXPECT_NEAR(fog->tint.g, 0.4, 1e-6);
  room->steam(false);
  game_.harness->advance(3000);
  EXPECT_NEAR(fog->tint.g, 0.4, 1e-6);
}

TEST_F(SpaSaunaTest, TheSecondDogNeverTakesThePetsColourNorOneBesideEleven) {
  // In the first three cases a later draw fits: for pet 1 the draws 11 and 1 are refused and 2 is
  // taken. In the last three no draw ever fits, so the lowest allowed colour is expected: for pet
  // 11 that is 2, since 1 is barred beside 11.
  struct Case {
    int pet;
    std::vector<int> draws;
    int expected;
  } cases[] = {{3, {3, 3, 4}, 4}, {1, {11, 1, 2}, 2}, {11, {1, 11, 5}, 5}, {1, {1}, 2}, {2, {2}, 1}, {11, {11}, 2}};
  for (const auto& c : cases) {
    std::size_t i = 0;
    // The last entry is repeated once the list is used up, while `i` goes on counting calls, so it
    // can be held against the bound of 50 afterwards.
    auto draw = [&] { return c.draws[std::min(i++, c.draws.size() - 1)]; };
    EXPECT_EQ(game::spa::extra_dog_colour(c.pet, draw), c.expected) << "pet " << c.pet;
    EXPECT_LE(i, 50u);  // the draws are bounded
  }
}

TEST_F(SpaSaunaTest, EverySecondIdleIsRandomAndTheSecondDogLoopsOnItsOwn) {
  auto pet_actions = [&] {
    std::vector<std::string> out;
    for (const auto& e : of("")) out.push_back(e.value("action", ""));
    return out;
  };
  // `last` is a copy on purpose: calling its callback appends to `actions`, which may move the
  // stored events in memory. An event with no event_id at all marks the pet, and the loop keeps
  // the newest idle.
  Json last;
  for (const auto& e : actions)
    if (!e.contains("event_id") && e.value("action", "") == "sauna_idle") last = e;
  ASSERT_TRUE(last.contains("anim_callback"));
  // Calling the callback stands in for the end of the clip. The next clip must be logged during
  // that call, because actions.back() is read straight after it.
  for (int i = 0; i < 4; ++i) {
    game::event_callbacks::call(last["anim_callback"]);
    last = actions.back();
  }
  auto a = pet_actions();
  ASSERT_GE(a.size(), 5u);
  int idles = 0, randoms = 0;
  for (const auto& n : a) {
    // `idles` is the length of the current run of idle clips, and any other clip sets it back to
    // 0.
    idles = n == "sauna_idle" ? idles + 1 : 0;
    randoms += n == "sauna_random";
    EXPECT_LE(idles, 2);  // never more than two idle clips in a row
  }
  EXPECT_GE(randoms, 1);
  auto extra = of("extra_character");
  ASSERT_FALSE(extra.empty());
  EXPECT_EQ(extra.front().value("action", ""), "sauna_sit_idle");
  // The list is fetched anew each time, so it is the newest clip that ends. The temporary list
  // lives until the call returns, which keeps the callback valid while `actions` grows. One clip
  // from creation and eight more give the 9 asked for below.
  for (int i = 0; i < 8; ++i) game::event_callbacks::call(of("extra_character").back()["anim_callback"]);
  int plain = 0, max_plain = 0;
  for (const auto& e : of("extra_character")) {
    // `plain` counts the clips since the last random one, and its highest value is the longest
    // stretch without one.
    plain = e.value("action", "") == "sauna_sit_random" ? 0 : plain + 1;
    max_plain = std::max(max_plain, plain);
  }
  EXPECT_LE(max_plain, 5);
  EXPECT_GE(of("extra_character").size(), 9u);
}

// The three copies turn one after the other; the first to arrive fixes the start at 7 - F, so
// a full glass turned runs from frame 1 and one turned midway runs back from the mirrored frame.
TEST_F(SpaSaunaTest, TheSandglassTurnsItsThreeCopiesAndTheSandRunsBackFromTheMirroredFrame) {
  auto clock = std::static_pointer_cast<game::lib_object::LibObject>(room->items.at("clock"));
  // `g` is the copy, 1 to 3, and `k` the sand sprite within it, which goes with visible_clock:
  // after the first turn that is 2 and sprite 2 plays, after the second turn sprite 1 is looked at
  // again.
  auto sprite = [&](int g, int k) { return std::dynamic_pointer_cast<engine::display::Sprite>(clock->items.at("sand_" + std::to_string(g) + "_" + std::to_string(k))); };
  ASSERT_TRUE(sprite(1, 1));
  EXPECT_EQ(sprite(1, 1)->sheet_frame(), 6);
  TouchEvent e;
  e.phase = TouchPhase::began;
  clock->dispatch_touch(e);
  EXPECT_FALSE(clock->dispatch_touch(e)) << "turning: a second tap is not taken";
  EXPECT_EQ(count("sauna_clock"), 1);
  // At 200 ms the copies are in mid-turn, and the one that set off first must be further round.
  // All three would agree again once the turn is over, so the order can only be seen now.
  game_.harness->advance(200);
  EXPECT_GT(clock->items.at("clock_3")->rotation, clock->items.at("clock_1")->rotation) << "the third copy turns first";
  // Each copy turns in 300 ms, the last one 60 ms after the first.
  game_.harness->advance(150);
  // The turn takes 300 + 60 = 360 ms, so the clock is still busy at 350 ms and free at 370 ms.
  EXPECT_TRUE(clock->props.value("is_busy", false));
  game_.harness->advance(20);
  EXPECT_FALSE(clock->props.value("is_busy", true)) << "busy for about 360 ms";
  game_.harness->advance(430);
  EXPECT_NEAR(clock->items.at("clock_1")->rotation, 180, 1e-9);
  EXPECT_FALSE(clock->props.value("is_busy", true));
  EXPECT_EQ(clock->props.value("visible_clock", 0), 2);
  EXPECT_TRUE(sprite(1, 2)->is_playing());
  EXPECT_EQ(clock->props.value("start_frame", 0), 1) << "all the sand had run down: a full run";
  // Turned again midway: the start is the mirrored frame of the copy that arrives first.
  game_.harness->advance(2500);
  // The frame is read from the third copy because that one arrives first and fixes the start. It
  // must lie between 2 and 5 for the test to mean anything: a shown frame 3, for instance, gives a
  // start at 7 - 3 = 4, which is neither end of the run.
  const int shown = sprite(3, 2)->sheet_frame();
  ASSERT_GT(shown, 1);
  ASSERT_LT(shown, 6);
  clock->dispatch_touch(e);
  game_.harness->advance(400);
  EXPECT_EQ(clock->props.value("start_frame", 0), 7 - shown);
  EXPECT_EQ(sprite(1, 1)->sheet_frame(), 7 - shown);
  EXPECT_EQ(count("sauna_clock"), 2);
}

TEST_F(SpaSaunaTest, BothDogsSweatTwoSecondsIn) {
  auto& kit = game::lib_particles::particles();
  auto pet = room->dog(false);
  auto extra = room->dog(true);
  ASSERT_TRUE(pet && extra);
  EXPECT_TRUE(extra->props.value("on_towel", false));
  EXPECT_FALSE(room->empty_towel.empty());
  // SetUp has already let 600 ms pass in the sauna, so this brings the total to 2200 ms, past the
  // two seconds.
  game_.harness->advance(1600);
  EXPECT_TRUE(kit.has_emitter("SweatEmitter_" + pet->tag()));
  EXPECT_TRUE(kit.has_emitter("SweatEmitter_" + extra->tag()));
}

// A tap on the pet does nothing; carried left of x 110 it is seated on the free towel, right of
// 350 it stands under the shower.
TEST_F(SpaSaunaTest, ThePetIsPutOnTheFreeTowelOrUnderTheShower) {
  auto pet = room->dog(false);
  ASSERT_TRUE(pet && pet->touch_override);
  const std::size_t n = actions.size();
  TouchEvent e;
  e.phase = TouchPhase::began;
  // The override is called directly, without a real touch, so the test sees its answer: whether it
  // took the event or left it to the pet object.
  pet->touch_override(e);
  EXPECT_EQ(actions.size(), n);
  struct Case {
    double x;
    const char* place;
  } cases[] = {{60, "towel"}, {400, "shower_plug"}, {240, ""}};
  for (const auto& c : cases) {
    // The state of a carried pet is set by hand before each case, because the case before may have
    // put the pet down somewhere.
    pet->props["sauna_focus"] = true;
    pet->current_state = "air";
    pet->x = c.x;
    pet->y = 150;
    e.phase = TouchPhase::moved;
    EXPECT_FALSE(pet->touch_override(e));  // the move goes on to the pet object
    // "towel" in the table stands for whichever towel the room holds as free, a name known only at
    // run time. At x 240, between 110 and 350, no place is offered, so `want` is empty and the
    // release is not taken.
    const std::string want = std::string(c.place) == "towel" ? room->empty_towel : c.place;
    EXPECT_EQ(pet->props.value("snap_on_item", ""), want) << c.x;
    e.phase = TouchPhase::ended;
    EXPECT_EQ(pet->touch_override(e), !want.empty()) << c.x;
    game_.harness->advance(1500);
    if (want == "shower_plug") {
      EXPECT_TRUE(pet->props.value("under_shower", false));
      EXPECT_NEAR(pet->x, room->items.at("shower_plug")->x - 70, 1e-6);
    } else if (!want.empty()) {
      EXPECT_TRUE(pet->props.value("on_towel", false));
      EXPECT_NEAR(pet->x, room->items.at(room->empty_towel)->x + 20, 1e-6);
      EXPECT_EQ(of("").back().value("action", ""), "sauna_sit_idle");
    }
  }
}

// The bucket tips in 300 ms, pours 2000 ms and rights itself; taps while it turns are ignored; a pet
// under it gets its cold shower.
TEST_F(SpaSaunaTest, TheShowerPoursTwoSecondsAndCoolsThePetUnderIt) {
  auto bucket = std::static_pointer_cast<game::lib_object::LibObject>(room->items.at("shower_bucket"));
  auto pet = room->dog(false);
  pet->props["under_shower"] = true;
  TouchEvent e;
  e.phase = TouchPhase::began;
  EXPECT_TRUE(bucket->dispatch_touch(e));
  EXPECT_FALSE(bucket->dispatch_touch(e));  // tipping: ignored and not taken
  game_.harness->advance(350);
  EXPECT_TRUE(room->is_shower_on);
  EXPECT_EQ(of("").back().value("action", ""), "sauna_cold_water");
  EXPECT_EQ(of("extra_character").back().value("action", ""), "sauna_sit_smile");
  EXPECT_GT(room->items.at("shower_water_1")->alpha, 0);
  // The bucket was tipped at 300 ms and poured until 2300 ms; at 2350 ms it is turning back, so a
  // tap is refused just as it was during the tipping.
  game_.harness->advance(2000);
  EXPECT_FALSE(room->is_shower_on);  // righting by itself
  EXPECT_FALSE(bucket->dispatch_touch(e));
  game_.harness->advance(1550);
  EXPECT_NEAR(room->items.at("shower_water_1")->alpha, 0, 1e-9);  // drained
  // The stream broke off: its top corners fell away from the bucket as it faded.
  auto stream = bucket->items.at("stream");
  auto corners = [&] {
    // Corners 1 and 4 are the top ones that fall by (-40, 100). Corner 2 is listed to show that it
    // stays where it was.
    return std::vector<double>{stream->path.x1, stream->path.y1, stream->path.x4, stream->path.y4, stream->path.x2, stream->path.y2};
  };
  EXPECT_EQ(corners(), (std::vector<double>{-40, 100, -40, 100, 0, 0}));
  EXPECT_TRUE(bucket->dispatch_touch(e));  // upright and full again
  EXPECT_EQ(corners(), (std::vector<double>{0, 0, 0, 0, 0, 0})) << "a new stream hangs from the bucket";
  game_.harness->advance(350);
  // Only 350 ms have passed since the tap, so the pouring is far from its 2000 ms; the tap itself
  // ends it. A tap is refused while the bucket turns, but not while it hangs tipped.
  EXPECT_TRUE(bucket->dispatch_touch(e));  // a tap on the tipped bucket rights it at once
  EXPECT_FALSE(room->is_shower_on);
  game_.harness->advance(100);
  EXPECT_NEAR(stream->path.y1, 50, 10) << "halfway through the 200 ms fade";
  game_.harness->advance(100);
  EXPECT_EQ(corners(), (std::vector<double>{-40, 100, -40, 100, 0, 0}));
  EXPECT_NEAR(stream->alpha, 0, 1e-9);
}

TEST_F(SpaSaunaTest, TheTippedBucketHangsClearOfTheSandglass) {
  auto bucket = std::static_pointer_cast<game::lib_object::LibObject>(room->items.at("shower_bucket"));
  TouchEvent e;
  e.phase = TouchPhase::began;
  ASSERT_TRUE(bucket->dispatch_touch(e));
  game_.harness->advance(350);
  ASSERT_TRUE(room->is_shower_on);
  const auto c = room->items.at("clock")->content_bounds();
  // The two pieces are measured one by one after the tipping has ended, as their bounds change
  // with the turn. `piece` is borrowed from the bucket's children, which `bucket` keeps alive.
  for (const char* part : {"bucket_back", "bucket_front"}) {
    engine::display::Node* piece = nullptr;
    for (const auto& n : bucket->layers.at("bucket")->children())
      if (n->name == part) piece = n.get();
    ASSERT_NE(piece, nullptr) << part;
    const auto b = piece->content_bounds();
    // A gap that shows: the two do not touch.
    constexpr double gap = 8;
    // Two boxes are apart when a gap wider than 8 separates them along at least one axis. A piece
    // ending at x 300 beside a glass starting at 309 passes, one starting at 308 does not.
    const bool apart = b.x_max + gap < c.x_min || c.x_max + gap < b.x_min || b.y_max + gap < c.y_min || c.y_max + gap < b.y_min;
    EXPECT_TRUE(apart) << part << " " << b.x_min << ".." << b.x_max << " x " << b.y_min << ".." << b.y_max << ", sandglass "
                       << c.x_min << ".." << c.x_max << " x " << c.y_min << ".." << c.y_max;
  }
}

// The stones stand at (236, 262): the ladle pours with its point 15..35 right and 35..60 above
// them, and stops only beyond 20..40 and 30..65.
TEST_F(SpaSaunaTest, TheLadlePoursInsideItsZoneKeepsPouringAtTheEdgeAndSinksBackIntoItsBucket) {
  auto ladle = room->items.at("spoon");
  auto bucket = std::static_pointer_cast<game::lib_object::LibObject>(room->items.at("water_bucket"));
  // The height is measured in the bucket's middle layer. While carried the ladle has another
  // parent, so the two heights can be compared only once it is back in the bucket.
  const double rest_y = ladle->y;
  EXPECT_EQ(ladle->parent(), bucket->layers.at("middle").get());
  carry(1, "spoon", -3, 5, 246, 215);
  EXPECT_EQ(ladle->parent(), room->layers.at("moveable").get());
  EXPECT_TRUE(steaming());
  EXPECT_EQ(count("sauna_rocks"), 1);
  // 37 to the right is past the 35 where pouring may start but within the 40 where it may go on,
  // so the steam does not flicker at the edge. 41 is beyond both.
  carry(1, "spoon", -3, 5, 236 + 37, 215, false);
  EXPECT_TRUE(steaming()) << "between the two zones nothing changes";
  carry(1, "spoon", -3, 5, 236 + 41, 215, false);
  EXPECT_FALSE(steaming());
  let_go(1);
  game_.harness->advance(300);
  EXPECT_EQ(ladle->parent(), bucket->layers.at("middle").get());
  game_.harness->advance(150);
  EXPECT_NEAR(ladle->y, rest_y, 1e-6) << "back 14 higher, then sunk 14 into the water";
}

TEST_F(SpaSaunaTest, AnOilOverTheStonesSteamsInItsTintAndOneMovedAwayDuringItsTiltMakesNone) {
  carry(2, "oil_1", -5, 29, 236, 232);
  EXPECT_EQ(count("sauna_eth_oil"), 0) << "not before the 300 ms tilt ends";
  // The carry itself let 20 ms pass after the move, so the 300 ms tilt was still running above and
  // is over now.
  game_.harness->advance(320);
  EXPECT_EQ(count("sauna_eth_oil"), 1);
  EXPECT_TRUE(steaming());
  carry(2, "oil_1", -5, 29, 236 + 40, 232, false);
  EXPECT_FALSE(steaming());
  // Both idle clips are added up, as the pet may be standing or seated. The wait that follows ends
  // 290 ms after the move, past the 250 ms.
  const int idles = count("sauna_idle") + count("sauna_sit_idle");
  game_.harness->advance(270);
  EXPECT_GT(count("sauna_idle") + count("sauna_sit_idle"), idles) << "250 ms after the last move";
  // In again and out during the tilt: no steam, no oil clip.
  carry(2, "oil_1", -5, 29, 236, 232, false);
  // The oil is taken away about 120 ms into its 300 ms tilt. The 600 ms after that outlast the
  // tilt, so an oil clip left pending would have shown up in the count.
  game_.harness->advance(100);
  carry(2, "oil_1", -5, 29, 236 + 40, 232, false);
  game_.harness->advance(600);
  EXPECT_EQ(count("sauna_eth_oil"), 1);
  EXPECT_FALSE(steaming());
  let_go(2);
  game_.harness->advance(400);
}

TEST_F(SpaSaunaTest, TheTowelKeepsThePetDryWhileOnItAndItSweatsAgainTwoSecondsAfter) {
  auto pet = room->dog(false);
  auto& kit = game::lib_particles::particles();
  game_.harness->advance(2100);
  ASSERT_TRUE(kit.is_running("SweatEmitter_" + pet->tag()));
  // A point on the pet's body.
  double bx = 0, by = 0;
  bool found = false;
  // The pet does not fill its bounds, so the box is searched in steps of 4 for the first point
  // that touch_on_spine accepts. `found` stands in both loop conditions so that both loops end
  // there. The box is used again below for a place 60 to the left of the pet.
  const auto b = pet->content_bounds();
  for (double y = b.y_min; y < b.y_max && !found; y += 4)
    for (double x = b.x_min; x < b.x_max && !found; x += 4)
      if (pet->touch_on_spine(x, y)) {
        bx = x;
        by = y;
        found = true;
      }
  ASSERT_TRUE(found);
  auto towel = room->items.at("towel");
  const auto tb = towel->content_bounds();
  // The middle of the towel as an offset from its own position, so that carry() brings that middle
  // onto the point found on the pet.
  const double cx = (tb.x_min + tb.x_max) / 2 - towel->x, cy = (tb.y_min + tb.y_max) / 2 - towel->y;
  carry(3, "towel", cx, cy, bx, by);
  EXPECT_TRUE(pet->props.value("toweling", false));
  EXPECT_EQ(count("sauna_towel_start"), 1);
  EXPECT_FALSE(kit.is_running("SweatEmitter_" + pet->tag()));
  // 3000 ms is longer than the 2000 ms delay, which shows that the delay does not run while the
  // towel is held on the pet.
  game_.harness->advance(3000);
  EXPECT_FALSE(kit.is_running("SweatEmitter_" + pet->tag())) << "held on the pet, no new sweat";
  carry(3, "towel", cx, cy, b.x_min - 60, b.y_min, false);
  game_.harness->advance(260);
  EXPECT_FALSE(pet->props.value("toweling", false));
  // With the 20 ms in carry() and the 260 ms above, 2080 ms have passed since the towel left.
  game_.harness->advance(1800);
  EXPECT_TRUE(kit.is_running("SweatEmitter_" + pet->tag())) << "2000 ms after the towel left";
  let_go(3);
  game_.harness->advance(400);
}

TEST_F(SpaSaunaTest, TheWhiskSwingsWhileMovedAndComesToRestOnItsSixthFrame) {
  auto whisk = std::static_pointer_cast<game::lib_object::LibObject>(room->items.at("broom"));
  std::shared_ptr<engine::display::Sprite> look;
  for (auto& c : whisk->children())
    if (auto s = std::dynamic_pointer_cast<engine::display::Sprite>(c)) look = s;
  ASSERT_TRUE(look);
  EXPECT_FALSE(look->is_playing());
  carry(4, "broom", 0, 0, 60, 120);
  // The whisk goes to and fro between x 60 and 70, 20 ms apart, so the moves come closely enough
  // to keep it swinging. The check right after has to come before any longer wait.
  for (int i = 0; i < 5; ++i) carry(4, "broom", 0, 0, 60 + 10 * (i % 2), 120, false);
  EXPECT_TRUE(look->is_playing());
  EXPECT_EQ(look->sequence_name(), "active");
  game_.harness->advance(700);
  EXPECT_FALSE(look->is_playing());
  EXPECT_EQ(look->frame(), 6);
  let_go(4);
  game_.harness->advance(400);
  EXPECT_EQ(look->sequence_name(), "still");
}

// Under the running shower the pet is not brushed; once the shower stops the same stroke brushes it.
TEST_F(SpaSaunaTest, TheBrushLeavesThePetAloneUnderTheRunningShower) {
  auto pet = room->dog(false);
  // The pet is put under the shower first and its bounds are taken only after the wait, so the
  // point searched for belongs to where it now stands.
  room->to_shower(*pet);
  room->turn_shower(true);
  game_.harness->advance(600);
  ASSERT_TRUE(room->is_shower_on);
  double bx = 0, by = 0;
  bool found = false;
  const auto b = pet->content_bounds();
  for (double y = b.y_min; y < b.y_max && !found; y += 4)
    for (double x = b.x_min; x < b.x_max && !found; x += 4)
      if (pet->touch_on_spine(x, y)) {
        bx = x;
        by = y;
        found = true;
      }
  ASSERT_TRUE(found);
  carry(5, "brush", 3, 25, bx, by);
  carry(5, "brush", 3, 25, bx + 2, by, false);
  EXPECT_FALSE(pet->props.value("brushing", false));
  // Either of the two start clips would mean that brushing began, so their sum must be 0.
  EXPECT_EQ(count("sauna_brush_start_1") + count("sauna_brush_start_2"), 0);
  let_go(5);
  // Long enough for the 2000 ms of pouring to end by themselves; the assertion makes sure of it,
  // since the second stroke proves nothing while the water still runs.
  game_.harness->advance(3500);
  ASSERT_FALSE(room->is_shower_on);
  // The same stroke once the shower has stopped brushes it.
  carry(5, "brush", 3, 25, bx, by);
  carry(5, "brush", 3, 25, bx + 2, by, false);
  EXPECT_TRUE(pet->props.value("brushing", false));
  let_go(5);
  game_.harness->advance(400);
  EXPECT_FALSE(pet->props.value("brushing", false)) << "letting go ends the brushing";
}

}  // namespace
