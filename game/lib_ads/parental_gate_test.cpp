// The parental gate: its question, its keypad, its answers and its hold on the back key.
#include "game/lib_ads/parental_gate.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/input/input.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::parental_gate {
namespace {

class Gate : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
    g->zerilo_settings["parental_gate"] = true;
  }
  void TearDown() override {
    close();
    g->stage.reset();
    stage.reset();
    RoomsTest::TearDown();
  }
  // Types the answer's digits (or the given keys) and presses Continue.
  void answer(const std::vector<std::string>& keys) {
    for (const auto& k : keys) ASSERT_TRUE(h->tap("gate_key_" + k)) << k;
    ASSERT_TRUE(h->tap("gate_continue"));
  }
  std::vector<std::string> right_keys() {
    const int s = open_dialog()->question.s;
    return {std::to_string(s / 10), std::to_string(s % 10)};
  }
  std::shared_ptr<engine::display::Stage> stage;
  int passed = 0, failed = 0;
  Params counting() {
    return {[this] { ++passed; }, [this] { ++failed; }};
  }
};

TEST(GateQuestion, NeverCarriesAndKeepsBAboveZeroOverManySeeds) {
  engine::testing::Harness harness;
  Globals globals_record;
  globals_record.rt = &harness.rt();
  set_globals(&globals_record);
  std::set<int> sums;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    harness.rt().random().seed(seed);
    const Question q = new_question();
    sums.insert(q.s);
    ASSERT_GE(q.s, 15);
    ASSERT_LE(q.s, 99);
    ASSERT_GT(q.s % 10, 1) << q.s;
    ASSERT_EQ(q.a + q.b, q.s);
    ASSERT_GE(q.b, 1);
    ASSERT_NE(q.a % 10, 0);
    // No carry: each digit of a stays within the sum's digit.
    ASSERT_LE(q.a / 10, q.s / 10);
    ASSERT_LT(q.a % 10, q.s % 10);
    if (q.s < 20) {
      ASSERT_LT(q.b, 10) << q.a << " + " << q.b;
    }
  }
  EXPECT_EQ(sums.size(), 69u);
  set_globals(nullptr);
}

TEST(GateInput, TheKeypadTable) {
  struct Case {
    std::vector<std::string> keys;
    int value;
  } cases[] = {
      {{}, -1},
      {{"0", "7"}, 7},
      {{"4", "2", "9"}, 42},         // a third digit is ignored
      {{"back"}, -1},                // delete on nothing
      {{"3", "back", "5", "1"}, 51},
      {{"9", "8", "back"}, 9},
  };
  for (const auto& c : cases) {
    std::vector<int> input;
    for (const auto& k : c.keys) press(input, k);
    EXPECT_EQ(typed_value(input), c.value) << ::testing::PrintToString(c.keys);
  }
  // The table: 1-9 in rows of three, then a gap, 0 and delete.
  ASSERT_EQ(keypad().size(), 4u);
  EXPECT_EQ(keypad()[0], (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(keypad()[3], (std::vector<std::string>{"", "0", "back"}));
}

TEST_F(Gate, OffCallsBackAtOnceAndTouchesNothing) {
  g->zerilo_settings["parental_gate"] = false;
  show_dialog(counting());
  EXPECT_EQ(passed, 1);
  EXPECT_FALSE(is_open());
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
  show_dialog();  // no callbacks at all is accepted
  EXPECT_FALSE(is_open());
}

TEST_F(Gate, ARightAnswerPassesAfterASecondAndASecondRequestIsIgnored) {
  show_dialog(counting());
  ASSERT_TRUE(is_open());
  EXPECT_TRUE(g->KEY_EVENT_BLOCKED);
  int second = 0;
  show_dialog({[&] { ++second; }, [&] { ++second; }});
  h->advance(50);
  EXPECT_TRUE(h->inspector().find_on_screen("parental_gate"));
  answer(right_keys());
  h->advance(900);
  EXPECT_EQ(passed, 0);
  // Keys do nothing during the wait.
  ASSERT_TRUE(h->tap("gate_key_back"));
  EXPECT_EQ(open_dialog()->input.size(), 2u);
  h->advance(200);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(is_open());
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
  EXPECT_FALSE(h->inspector().find_on_screen("parental_gate"));
}

// Trying every answer does not pass: each wrong answer shakes and brings a new question, and
// the third wrong one in a row closes the gate as Cancel does; it can be opened again.
TEST_F(Gate, AWrongAnswerShakesAndAsksAnewAndTheThirdInARowCloses) {
  show_dialog(counting());
  h->advance(50);
  auto d = open_dialog();
  const double cx = d->x;
  auto question_text = [&] {
    auto t = std::dynamic_pointer_cast<engine::display::Text>(d->items["question"]);
    return t ? t->text : std::string();
  };
  // One digit is always wrong: every sum has two.
  answer({std::to_string(d->question.s % 10)});
  EXPECT_FALSE(d->enabled);
  h->advance(100);
  EXPECT_NE(d->x, cx);
  h->advance(320);
  EXPECT_TRUE(d->enabled);
  EXPECT_DOUBLE_EQ(d->x, cx);
  EXPECT_TRUE(d->input.empty());
  EXPECT_EQ(question_text(), std::to_string(d->question.a) + " + " + std::to_string(d->question.b) + " = ");
  // Continue with nothing typed is wrong too; the right answer to the question now shown passes.
  ASSERT_TRUE(h->tap("gate_continue"));
  h->advance(420);
  EXPECT_TRUE(is_open());
  answer(right_keys());
  h->advance(1100);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(failed, 0);
  // Three wrong answers in a row close the gate.
  for (int round = 0; round < 2; ++round) {
    show_dialog(counting());
    h->advance(50);
    d = open_dialog();
    ASSERT_TRUE(d);
    for (int i = 0; i < kWrongAnswersAllowed; ++i) {
      EXPECT_TRUE(is_open()) << i;
      ASSERT_TRUE(h->tap("gate_continue"));
      h->advance(420);
    }
    EXPECT_FALSE(is_open());
    EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
    EXPECT_EQ(failed, round + 1);
  }
  EXPECT_EQ(passed, 1);
}

TEST_F(Gate, CancelAndCloseCallFailThenClose) {
  for (const char* button : {"gate_cancel", "gate_close"}) {
    show_dialog(counting());
    h->advance(50);
    ASSERT_TRUE(h->tap(button));
    EXPECT_FALSE(is_open()) << button;
    EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
  }
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(passed, 0);
}

TEST_F(Gate, ASlideOffAKeyTypesNothingAndTheBackdropKeepsTouches) {
  int below = 0;
  auto under = std::make_shared<engine::display::Rect>(600, 400);
  under->x = 240;
  under->y = 160;
  under->add_touch_listener([&](const engine::TouchEvent&) { ++below; return true; });
  stage->insert(0, under);
  show_dialog(counting());
  h->advance(50);
  double x = 0, y = 0;
  ASSERT_TRUE(h->position_of("gate_key_5", x, y));
  h->drag(x, y, x + 80, y, 200);
  EXPECT_TRUE(open_dialog()->input.empty());
  h->tap(20, 20);
  EXPECT_EQ(below, 0);
}

TEST_F(Gate, TheBackKeyDuringTheWaitDropsTheSuccess) {
  show_dialog(counting());
  h->advance(50);
  answer(right_keys());
  h->advance(500);
  h->key("back");
  EXPECT_FALSE(is_open());
  h->advance(1000);
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(failed, 0);
  // The next request asks anew.
  show_dialog(counting());
  EXPECT_TRUE(is_open());
}

TEST_F(Gate, ClosingLeavesTheKeysWithAFullScreenViewBelow) {
  g->KEY_EVENT_BLOCKED.hold();  // a carousel is open
  show_dialog(counting());
  EXPECT_EQ(g->KEY_EVENT_BLOCKED.depth(), 2);
  h->advance(50);
  ASSERT_TRUE(h->tap("gate_cancel"));
  EXPECT_TRUE(g->KEY_EVENT_BLOCKED);
  g->KEY_EVENT_BLOCKED.release();
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
}

TEST_F(Gate, ACallbackStillSeesTheDialogOpen) {
  bool open_inside = false, blocked_inside = false;
  Params p;
  p.fail_callback = [&] {
    open_inside = is_open();
    blocked_inside = bool(g->KEY_EVENT_BLOCKED);
    show_dialog(counting());  // ignored
  };
  show_dialog(p);
  h->advance(50);
  ASSERT_TRUE(h->tap("gate_close"));
  EXPECT_TRUE(open_inside);
  EXPECT_TRUE(blocked_inside);
  EXPECT_FALSE(is_open());
}

}  // namespace
}  // namespace game::parental_gate
