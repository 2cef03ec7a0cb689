/*
 * Drives the alerts and the activity indicator through frames, taps and keys, as a game would meet
 * them. The fixture owns an Alerts object drawing into the shared layer and collects its answers
 * in a vector. Most cases open an alert, act on it, and then look twice: at once, when the alert
 * must be gone, and after a step, when the answer must have come. Inserting a large rectangle or
 * adding a key listener before the alert stands for the game underneath, and shows whether input
 * leaks through.
 */
#include "engine/native/alert.hpp"

#include "engine/display/text.hpp"
#include "engine/native/activity_indicator.hpp"
#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

class AlertTest : public test_support::NativeFixture {
 protected:
  Alerts alerts{*rt, layer};
  std::vector<AlertAnswer> answers;
  // Opens an alert with fixed words and the given buttons; its answer lands in `answers`.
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
  // Further frames must not repeat the answer.
  step(3);
  EXPECT_EQ(answers.size(), 1u);  // once only
}

TEST_F(AlertTest, TouchOnAButtonAnswersOnTheFrameAfterTheTouch) {
  show({"Rate", "Later"});
  auto view = alerts.view(*alerts.top());
  ASSERT_TRUE(view);
  auto button = view->find("alert_button_2");
  ASSERT_TRUE(button);
  // The button's shape carries its label in its props, so a test can read it without looking for
  // the drawn text.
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
  // The comma expression counts the touch and then returns true to take it. A touch leaking
  // through the alert would therefore show up in the count.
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
  // Added before the alert opens, so the alert's own listener runs ahead of it and swallows the
  // keys.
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
  // A single "back" proves that the two earlier keys were dropped, not held until the alert
  // closed.
  EXPECT_EQ(game_keys, std::vector<std::string>{"back"});
}

TEST_F(AlertTest, ButtonsAreOneToThree) {
  AlertId none = show({});
  ASSERT_EQ(alerts.options(none)->buttons, std::vector<std::string>{"OK"});
  AlertId four = show({"a", "b", "c", "d"});
  EXPECT_EQ(alerts.options(four)->buttons.size(), 3u);
  EXPECT_TRUE(logged("at most three buttons"));
  EXPECT_EQ(alerts.view(four)->find("alert_button_4"), nullptr);
  // Three buttons were kept, so 4 is out of range, as is 0, because buttons count from 1. The id
  // 999 was never given out. The refused presses must leave both alerts open.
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
  // Both answers arrive in the same step, in the order the alerts were closed and not the order
  // they were opened: the cancelled second alert comes first.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].cancelled);
  EXPECT_EQ(answers[0].index, 0);
  EXPECT_EQ(answers[1].id, first);
  // It was closed above, so there is nothing left to cancel.
  EXPECT_FALSE(alerts.cancel(second));
}

TEST_F(AlertTest, NoAnswerAfterTheAlertsAreGone) {
  auto own = std::make_unique<Alerts>(*rt, layer);
  int calls = 0;
  own->show({"t", "x", {"OK"}}, [&](const AlertAnswer&) { ++calls; });
  own->press_top(1);
  // The answer is already posted but not yet delivered. Destroying the object expires its life
  // token, and the posted callback then skips the call.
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
  // The rectangle underneath and one spinner view; a second view from the repeated set(true) would
  // make three.
  EXPECT_EQ(layer->num_children(), 2u);
  auto spin = spinner.view()->find("spinner");
  step(15);  // a quarter of a second
  // A quarter of a second at 360 degrees a second is 90 degrees.
  EXPECT_NEAR(spin->rotation, 90, 1e-6);
  tap(100, 100);
  step();
  EXPECT_EQ(game_touches, 0);
  spinner.set(false);
  EXPECT_FALSE(spinner.shown());
  EXPECT_EQ(layer->num_children(), 1u);
  tap(100, 100);
  step();
  // The tap made while the spinner was up must not add to this count, which would then be 4.
  EXPECT_EQ(game_touches, 2);  // began and ended
}

// The player reads the alert: its title, text and labels are drawn, wrapped inside the box,
// and a button is found by its label, as a script's "tap @LABEL" finds it.
TEST_F(AlertTest, DrawsItsWordsInsideTheBoxAndNamesButtonsByLabel) {
  const std::string long_text =
      "The saved game came back without its settings. Load the saved game, or start a new game and keep the old one "
      "aside?";
  alerts.show({"Restored game", long_text, {"Load the saved game", "New game"}},
              [this](const AlertAnswer& a) { answers.push_back(a); });
  auto view = alerts.view(*alerts.top());
  // Gives null both when the name is not found and when the node is not a text, so the checks
  // below cover either case.
  auto text_of = [&](const std::string& name) { return std::dynamic_pointer_cast<display::Text>(view->find(name)); };
  auto title = text_of("alert_title"), text = text_of("alert_text");
  ASSERT_TRUE(title && text);
  EXPECT_EQ(title->text, "Restored game");
  EXPECT_EQ(text->text, long_text);
  EXPECT_GT(text->layout().lines.size(), 2u);  // wrapped, not one long line
  const auto box = view->find("alert_box")->content_bounds();
  // Filled in the order title, text, first label, second label. The comparison of words[1] with
  // words[2] further down relies on it.
  std::vector<display::Node::Bounds> words{title->content_bounds(), text->content_bounds()};
  for (int i : {1, 2}) {
    auto label = text_of("alert_button_" + std::to_string(i) + "_label");
    ASSERT_TRUE(label) << i;
    words.push_back(label->content_bounds());
  }
  EXPECT_EQ(text_of("alert_button_1_label")->text, "Load the saved game");
  for (const auto& w : words) {
    EXPECT_GE(w.x_min, box.x_min);
    EXPECT_LE(w.x_max, box.x_max);
    EXPECT_GE(w.y_min, box.y_min);
    EXPECT_LE(w.y_max, box.y_max);
  }
  EXPECT_LT(words[1].y_max, words[2].y_min);  // the text ends above the first button
  // Finds the group named by the label, not the shape inside it; the tap at its centre still has
  // to reach the shape's listener.
  auto button = view->find("New game");
  ASSERT_TRUE(button);
  double bx, by;
  centre_of(*button, bx, by);
  tap(bx, by);
  // One frame delivers the touch and the next delivers the answer.
  step(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].index, 2);
}

// A host's look draws the alert; its buttons answer through the press it is given, as the
// plain buttons do, and its drawing leaves with the alert.
TEST_F(AlertTest, AHostsLookDrawsTheAlertAndItsPressAnswers) {
  std::function<void(int)> pressed;
  std::string title_seen;
  alerts.set_look([&](const AlertOptions& o, std::function<void(int)> press) {
    title_seen = o.title;
    // Kept beyond the look's own call, as a host's buttons would keep it, so that the test can
    // press later and even after the alert has closed.
    pressed = std::move(press);
    auto g = std::make_shared<display::Group>();
    g->name = "styled_alert";
    return g;
  });
  AlertId id = show({"No", "Yes"});
  EXPECT_EQ(title_seen, "Rate us");
  ASSERT_EQ(alerts.view(id)->name, "styled_alert");
  EXPECT_EQ(layer->num_children(), 1u);
  ASSERT_TRUE(pressed);
  // Goes through the same press() as a plain button, so the styled view leaves the layer at once
  // and the answer waits for the next step.
  pressed(2);
  EXPECT_FALSE(alerts.is_open());
  EXPECT_EQ(layer->num_children(), 0u);
  step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].index, 2);
  pressed(1);  // a second press of a closed alert answers nothing
  step();
  EXPECT_EQ(answers.size(), 1u);
}
