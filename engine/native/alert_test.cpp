#include "engine/native/alert.hpp"

#include "engine/native/activity_indicator.hpp"
#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

class AlertTest : public test_support::NativeFixture {
 protected:
  Alerts alerts{*rt, layer};
  std::vector<AlertAnswer> answers;
  AlertId show(std::vector<std::string> buttons) {
    return alerts.show({"Rate us", "Do you like the game?", std::move(buttons)},
                       [this](const AlertAnswer& a) { answers.push_back(a); });
  }
};

TEST_F(AlertTest, AnswerArrivesOnALaterFrameWithTheButtonPressed) {
  step();
  AlertId id = show({"Rate", "Later", "Never"});
  ASSERT_TRUE(alerts.is_open());
  ASSERT_TRUE(alerts.press(id, 2));
  EXPECT_FALSE(alerts.is_open());  // the dialog closes at once
  EXPECT_EQ(layer->num_children(), 0u);
  EXPECT_TRUE(answers.empty());    // but answers later
  step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].id, id);
  EXPECT_EQ(answers[0].index, 2);
  EXPECT_FALSE(answers[0].cancelled);
  step(3);
  EXPECT_EQ(answers.size(), 1u);  // once only
}

TEST_F(AlertTest, TouchOnAButtonAnswersOnTheFrameAfterTheTouch) {
  show({"Rate", "Later"});
  auto view = alerts.view(*alerts.top());
  ASSERT_TRUE(view);
  auto button = view->find("alert_button_2");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->props["label"], "Later");
  EXPECT_EQ(view->find("alert_box")->props["title"], "Rate us");

  double bx, by;
  centre_of(*button, bx, by);
  tap(bx, by);
  step();  // the touch is delivered in this frame
  EXPECT_FALSE(alerts.is_open());
  EXPECT_TRUE(answers.empty());
  step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].index, 2);
}

TEST_F(AlertTest, TouchBesideTheButtonsIsTakenAndAnswersNothing) {
  int game_touches = 0;
  auto under = std::make_shared<display::Rect>(1000, 1000);
  under->add_touch_listener([&](const TouchEvent&) { return ++game_touches, true; });
  layer->insert(under);
  show({"OK"});
  tap(5, 5);  // on the backdrop
  step(3);
  EXPECT_TRUE(alerts.is_open());
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(game_touches, 0);
}

TEST_F(AlertTest, GameKeysAreNotDeliveredWhileAnAlertIsUp) {
  std::vector<std::string> game_keys;
  rt->input().add_key_listener([&](const KeyEvent& k) {
    game_keys.push_back(k.key_name);
    return true;
  });
  show({"OK"});
  EXPECT_TRUE(alerts.keys_blocked());
  rt->input().push_key("back", KeyPhase::down);
  rt->input().push_key("volumeUp", KeyPhase::down);
  step();
  EXPECT_TRUE(game_keys.empty());
  alerts.press_top(1);
  EXPECT_FALSE(alerts.keys_blocked());
  rt->input().push_key("back", KeyPhase::down);
  step();
  EXPECT_EQ(game_keys, std::vector<std::string>{"back"});
}

TEST_F(AlertTest, ButtonsAreOneToThree) {
  AlertId none = show({});
  ASSERT_EQ(alerts.options(none)->buttons, std::vector<std::string>{"OK"});
  AlertId four = show({"a", "b", "c", "d"});
  EXPECT_EQ(alerts.options(four)->buttons.size(), 3u);
  EXPECT_TRUE(logged("at most three buttons"));
  EXPECT_EQ(alerts.view(four)->find("alert_button_4"), nullptr);
  EXPECT_FALSE(alerts.press(four, 4));
  EXPECT_FALSE(alerts.press(four, 0));
  EXPECT_FALSE(alerts.press(999, 1));
  EXPECT_EQ(alerts.open_count(), 2u);
}

TEST_F(AlertTest, StackedAlertsAndCancel) {
  AlertId first = show({"a"});
  AlertId second = show({"b", "c"});
  EXPECT_EQ(alerts.top(), second);
  EXPECT_EQ(layer->child(1), alerts.view(second));  // the newest is drawn on top
  EXPECT_TRUE(alerts.cancel(second));
  EXPECT_TRUE(alerts.keys_blocked());  // the first one is still up
  EXPECT_TRUE(alerts.press(first, 1));
  step();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].cancelled);
  EXPECT_EQ(answers[0].index, 0);
  EXPECT_EQ(answers[1].id, first);
  EXPECT_FALSE(alerts.cancel(second));
}

TEST_F(AlertTest, NoAnswerAfterTheAlertsAreGone) {
  auto own = std::make_unique<Alerts>(*rt, layer);
  int calls = 0;
  own->show({"t", "x", {"OK"}}, [&](const AlertAnswer&) { ++calls; });
  own->press_top(1);
  own.reset();
  step(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(AlertTest, ActivityIndicatorSpinsAndTakesTouches) {
  ActivityIndicator spinner(*rt, layer);
  int game_touches = 0;
  auto under = std::make_shared<display::Rect>(1000, 1000);
  under->add_touch_listener([&](const TouchEvent&) { return ++game_touches, true; });
  layer->insert(under);

  spinner.set(true);
  spinner.set(true);
  EXPECT_EQ(layer->num_children(), 2u);
  auto spin = spinner.view()->find("spinner");
  step(15);  // a quarter of a second
  EXPECT_NEAR(spin->rotation, 90, 1e-6);
  tap(100, 100);
  step();
  EXPECT_EQ(game_touches, 0);
  spinner.set(false);
  EXPECT_FALSE(spinner.shown());
  EXPECT_EQ(layer->num_children(), 1u);
  tap(100, 100);
  step();
  EXPECT_EQ(game_touches, 2);  // began and ended
}
