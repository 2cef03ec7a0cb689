// The dance panel queues at most twenty moves, plays them two seconds each, counts each for the
// day's challenge and the disco achievement, and tells its owner once when the queue runs empty.
#include "game/leisure/disco_panel.hpp"

#include "game/core/toggle.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::disco_panel {
namespace {

// Adds up the amounts for each achievement name, so a test can read how often a move was counted;
// the other calls do nothing.
struct CountingNetworks : GameNetworks {
  std::map<std::string, double> steps;
  void increment_achievement(const std::string& name, double amount) override { steps[name] += amount; }
  void submit_event(const std::string&, double) override {}
  void sync_owned_items(bool) override {}
};

// A panel in a shifted group on a live stage, with the owner's callbacks, the challenge events and
// the achievement steps all recorded.
class Panel : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    frame = std::make_shared<engine::display::Group>();
    frame->x = 240;
    frame->y = 160;
    stage->insert(frame);
    networks = std::make_shared<CountingNetworks>();
    g->gamenetworks = networks;
    challenges = record("daily_challenge");
    PanelParams p;
    p.group = frame.get();
    p.callback = [this](std::optional<int> id, const engine::display::NodePtr&) { calls.push_back(id ? *id : 0); };
    p.condition = [](const engine::TouchEvent&) { return true; };
    p.touch_callback = [this](const engine::TouchEvent&) { ++touches; };
    panel = new_dance_panel(p);
    // Building the panel has already reported the switch as id 1; dropped here so the tests count
    // only what they cause.
    calls.clear();
  }
  void TearDown() override {
    // Some tests let the panel go themselves, hence the check. It is destroyed while the stage is
    // still attached.
    if (panel) panel->destroy();
    g->gamenetworks.reset();
    stage->detach();
    RoomsTest::TearDown();
  }
  // Goes straight to the panel's press, without a hit test or the button's own enabled state.
  void press(int id) { panel->press(id, engine::TouchEvent{}); }
  int count(int id) const { return int(std::count(calls.begin(), calls.end(), id)); }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr frame;
  DancePanelPtr panel;
  std::shared_ptr<CountingNetworks> networks;
  std::shared_ptr<std::vector<Json>> challenges;
  std::vector<int> calls;  // 0: the queue ran empty
  int touches = 0;
};

TEST_F(Panel, TwentyMovesQueueAndTheTwentyFirstWaitsUntilTheFirstEnds) {
  for (int i = 0; i < 21; ++i) press(9);
  EXPECT_EQ(panel->queue.size(), 20u);
  EXPECT_EQ(challenges->size(), 20u);
  EXPECT_DOUBLE_EQ(networks->steps["achievement_disco_dancer"], 20);
  h->advance(300);
  EXPECT_EQ(count(9), 1) << "the first move starts when its icon arrives";
  // The first move, begun at 250 ms, runs until 2250, so at 300 the queue is still full and this
  // press is refused.
  press(9);
  EXPECT_EQ(panel->queue.size(), 20u);
  h->advance(2000);
  EXPECT_EQ(count(9), 2) << "the next move starts the moment the first ends";
  // At 2300 the first move is gone and 19 remain, so there is room for one. Refused presses were
  // not counted, which makes its key move_21.
  press(9);
  EXPECT_EQ(panel->queue.size(), 20u);
  EXPECT_EQ(panel->items.count("move_21"), 1u);
  EXPECT_EQ(count(0), 0);
}

TEST_F(Panel, AMoveStartsOnArrivalAndTheEmptyQueueCallsBackOnceWithoutId) {
  for (int i = 0; i < 3; ++i) press(9);
  EXPECT_TRUE(panel->items.count("move_1") && panel->items.count("move_2") && panel->items.count("move_3"));
  EXPECT_DOUBLE_EQ(networks->steps["achievement_disco_dancer"], 3);
  // Short of the 250 ms flight, so nothing may have started yet.
  h->advance(200);
  EXPECT_TRUE(calls.empty());
  h->advance(100);
  EXPECT_EQ(calls, std::vector<int>{9});
  // Three moves from 250 ms end at 6250; this runs to 6800, leaving time for a second empty call
  // to show itself if there were one.
  h->advance(3 * 2000 + 500);
  EXPECT_EQ(count(9), 3);
  EXPECT_EQ(count(0), 1);
  EXPECT_EQ(calls.back(), 0);
  EXPECT_TRUE(panel->queue.empty());
}

// The whistle and the switch never queue or count; the whistle still reaches touch_callback,
// the switch does not.
TEST_F(Panel, TheWhistleAndTheSwitchNeverQueueOrCount) {
  press(6);
  EXPECT_EQ(calls, std::vector<int>{6});
  EXPECT_EQ(touches, 1);
  auto sw = std::dynamic_pointer_cast<toggle::Toggle>(panel->items["button_1"]);
  ASSERT_TRUE(sw);
  EXPECT_FALSE(sw->state);
  // The switch is tapped through the stage because its callback does not pass through press; the
  // tap needs its place in content coordinates.
  double sx = 0, sy = 0;
  sw->parent()->local_to_content(sw->x, sw->y, sx, sy);
  h->tap(sx, sy);
  h->frames(2);
  EXPECT_TRUE(sw->state);
  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(touches, 1);
  EXPECT_TRUE(panel->queue.empty());
  EXPECT_TRUE(challenges->empty());
  EXPECT_DOUBLE_EQ(networks->steps["achievement_disco_dancer"], 0);
}

TEST_F(Panel, LeavingWithMovesQueuedCallsNothingAndADisabledPanelTakesNoPress) {
  panel->enable(false);
  press(2);
  EXPECT_TRUE(panel->queue.empty());
  panel->enable(true);
  press(2);
  press(3);
  h->advance(300);
  // The first move has started and the second is waiting. Its start is dropped from the record, so
  // whatever comes later must come from the destroyed panel.
  calls.clear();
  panel->destroy();
  // Longer than both moves would have needed: they would have ended at 4250 ms and this runs to
  // 5300.
  h->advance(5000);
  EXPECT_TRUE(calls.empty());
  panel.reset();
}

// Buttons 6 and 10 are the first and fifth of the right column, four rows of 48 apart. The
// expected x values leave no room for a safe offset, so the test view must have none.
TEST_F(Panel, ButtonsStandInTwoColumnsAndTheQueueGrowsRightBy5) {
  const double W = panel->W, H = panel->H;
  EXPECT_DOUBLE_EQ(panel->items["button_1"]->x, -(W / 2 - 40));
  EXPECT_DOUBLE_EQ(panel->items["button_10"]->x, W / 2 - 40);
  EXPECT_DOUBLE_EQ(panel->items["button_6"]->y, H / 2 - 240);
  EXPECT_DOUBLE_EQ(panel->items["button_10"]->y, H / 2 - 240 + 4 * 48);
  press(2);
  press(3);
  h->advance(300);
  // The second of the two icons, in slot 2: 5 * (2 - 1).
  EXPECT_DOUBLE_EQ(panel->items["move_2"]->x, 5);
  EXPECT_DOUBLE_EQ(panel->items["move_2"]->y, H / 2 - 25);
}

}  // namespace
}  // namespace game::disco_panel
