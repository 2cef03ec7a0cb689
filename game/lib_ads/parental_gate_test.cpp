// The parental gate: its question, its keypad, its answers and its hold on the back key.
#include "game/lib_ads/parental_gate.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/input/input.hpp"
#include "game/core/languages.hpp"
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
  // The game started again on the same saved game: new globals that read it anew (the
  // clock runs on; what was kept is a wait left, not a time of day).
  void restart() {
    close();
    lib_stats::close_database();
    g->stage.reset();
    stage.reset();
    set_globals(nullptr);
    auto settings = g->zerilo_settings;
    g = std::make_unique<Globals>();
    g->rt = &h->rt();
    g->documents_dir = docs;
    g->resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
    g->zerilo_settings = settings;
    set_globals(g.get());
    lib_stats::init();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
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
// the third wrong one in a row shuts the gate for a minute: the question gives way to the
// wait, the keys do nothing, Cancel still leaves.
TEST_F(Gate, AWrongAnswerShakesAndAsksAnewAndTheThirdInARowShutsTheGate) {
  show_dialog(counting());
  h->advance(50);
  auto d = open_dialog();
  const double cx = d->x;
  auto text_of = [&](const char* item) {
    auto t = std::dynamic_pointer_cast<engine::display::Text>(d->items[item]);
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
  EXPECT_EQ(text_of("question"), std::to_string(d->question.a) + " + " + std::to_string(d->question.b) + " = ");
  // Continue with nothing typed is wrong too; the right answer to the question now shown passes.
  ASSERT_TRUE(h->tap("gate_continue"));
  h->advance(420);
  EXPECT_TRUE(is_open());
  answer(right_keys());
  h->advance(1100);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wait_left_ms(), 0) << "a right answer ends the count";
  // Three wrong answers in a row, over two openings, shut the gate.
  show_dialog(counting());
  h->advance(50);
  ASSERT_TRUE(h->tap("gate_continue"));
  h->advance(420);
  ASSERT_TRUE(h->tap("gate_cancel"));
  EXPECT_EQ(failed, 1);
  show_dialog(counting());
  h->advance(50);
  d = open_dialog();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(d->waiting) << i;
    ASSERT_TRUE(h->tap("gate_continue"));
    h->advance(420);
  }
  EXPECT_TRUE(is_open());
  EXPECT_TRUE(d->waiting);
  EXPECT_NEAR(wait_left_ms(), kFirstWaitMs - 420, 50);
  EXPECT_TRUE(h->inspector().find_on_screen("gate_wait"));
  EXPECT_FALSE(h->inspector().find_on_screen("gate_question"));
  EXPECT_EQ(text_of("wait"), "Ask a grown-up\nto try again in 1:00");
  // Keys and Continue do nothing while it is shut, even the right answer.
  answer(right_keys());
  EXPECT_TRUE(d->input.empty());
  h->advance(1500);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(text_of("wait").rfind("Ask a grown-up\nto try again in 0:5", 0), 0u) << text_of("wait");
  // When the wait is over, a new question is asked in the open dialog.
  h->advance(kFirstWaitMs);
  EXPECT_FALSE(d->waiting);
  EXPECT_TRUE(h->inspector().find_on_screen("gate_question"));
  answer(right_keys());
  h->advance(1100);
  EXPECT_EQ(passed, 2);
}

// Each further round of three wrong answers doubles the wait, up to an hour; the wait is kept
// in the saved game, so neither a restart nor a clock set back shortens it, and reopening
// shows it at once.
TEST_F(Gate, TheWaitDoublesUpToAnHourAndSurvivesARestartAndTheClock) {
  const double waits[] = {60e3, 120e3, 240e3, 480e3, 960e3, 1920e3, 3600e3, 3600e3};
  for (int round = 1; round <= 8; ++round) EXPECT_EQ(wait_after_round(round), waits[round - 1]) << round;
  for (int round = 1; round <= 2; ++round) {
    show_dialog(counting());
    h->advance(50);
    for (int i = 0; i < kWrongAnswersAllowed; ++i) {
      ASSERT_TRUE(h->tap("gate_continue"));
      h->advance(420);
    }
    ASSERT_TRUE(open_dialog()->waiting);
    EXPECT_NEAR(wait_left_ms(), wait_after_round(round) - 420, 50) << round;
    ASSERT_TRUE(h->tap("gate_close"));
    if (round == 1) h->advance(kFirstWaitMs);
  }
  EXPECT_EQ(tries_since_right(), 6);
  // A restart on the same saved game, with the device's clock set back a day.
  restart();
  h->jump_device_clock(-86400);
  EXPECT_NEAR(wait_left_ms(), 120e3, 500);
  show_dialog(counting());
  h->advance(50);
  ASSERT_TRUE(open_dialog()->waiting);
  EXPECT_TRUE(h->inspector().find_on_screen("gate_wait"));
  h->advance(120e3);
  EXPECT_FALSE(open_dialog()->waiting);
  // A right answer ends the rounds: the next round of three waits a minute again.
  answer(right_keys());
  h->advance(1100);
  EXPECT_EQ(tries_since_right(), 0);
  show_dialog(counting());
  h->advance(50);
  for (int i = 0; i < kWrongAnswersAllowed; ++i) {
    ASSERT_TRUE(h->tap("gate_continue"));
    h->advance(420);
  }
  EXPECT_NEAR(wait_left_ms(), kFirstWaitMs - 420, 50);
}

// The wait reads in each of the seven languages, on two lines that fit the panel's width
// above the keypad, at nearly its full size.
TEST_F(Gate, TheWaitFitsThePanelInEveryLanguage) {
  show_dialog(counting());
  h->advance(50);
  for (int i = 0; i < kWrongAnswersAllowed; ++i) {
    ASSERT_TRUE(h->tap("gate_continue"));
    h->advance(420);
  }
  auto d = open_dialog();
  ASSERT_TRUE(d && d->waiting);
  auto wait = std::dynamic_pointer_cast<engine::display::Text>(d->items["wait"]);
  auto keys = d->layers["middle"];
  ASSERT_TRUE(wait && keys);
  for (const char* lang : {"eng", "deu", "fra", "ita", "por", "ptb", "spa"}) {
    SCOPED_TRACE(lang);
    auto table = languages::load_table(std::string("language_") + lang);
    ASSERT_TRUE(table);
    g->curr_lang = *table;
    d->show_wait();
    const std::string text = wait->text;
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find(":"), std::string::npos) << text;
    EXPECT_LE(wait->width() * wait->x_scale, 183 - 16 + 0.01) << text;
    EXPECT_GE(wait->x_scale, 0.85) << text;
    // Its two lines stand between the title's band (down to -77) and the keypad (from -40).
    EXPECT_LE(wait->y + wait->height() * wait->y_scale / 2, -40) << text;
    EXPECT_GE(wait->y - wait->height() * wait->y_scale / 2, -77) << text;
  }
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
