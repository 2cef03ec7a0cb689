/*
 * Drives the touch widgets through a stage and checks the events they send and the positions they
 * end at. The widget cases push a phase into the runtime's input and run one frame for it; the
 * focus case calls the stage's dispatch directly, to see whether a touch was taken. Handlers
 * append to local vectors, whose exact order is then compared. The scroll cases share a list with
 * known limits, so that expected offsets are plain sums of finger travel and glide steps.
 */
#include <gtest/gtest.h>

#include "engine/display/stage.hpp"
#include "engine/testing/frame_driver.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "engine/widgets/slider.hpp"
#include "engine/widgets/switch.hpp"

using namespace engine;
using namespace engine::widgets;

namespace {

struct WidgetFixture : ::testing::Test, engine::testing::FrameDriver {
  Context ctx{*rt, *tweens};
  display::StagePtr stage = std::make_shared<display::Stage>();
  // Attached before any test body runs, so that touches pushed into the runtime's input reach the
  // objects inserted later.
  WidgetFixture() { stage->attach(*rt); }
  // One touch phase, delivered in the next frame.
  void touch(TouchPhase phase, double x, double y, int id = 0) {
    rt->input().push_touch(id, phase, x, y);
    // One frame at 60 a second. Each phase gets a frame of its own, which the release speeds in
    // the glide tests depend on.
    run_for(1000.0 / 60);
  }
};

}  // namespace

TEST_F(WidgetFixture, FocusGoesToOneOwnerAndTellsTheOldOne) {
  auto a = std::make_shared<display::Rect>(10, 10);
  auto b = std::make_shared<display::Rect>(10, 10);
  stage->insert(a);
  stage->insert(b);
  std::vector<std::string> seen;
  a->add_touch_listener([&](const TouchEvent& e) { seen.push_back(std::string("a ") + to_string(e.phase)); return true; });
  b->add_touch_listener([&](const TouchEvent& e) { seen.push_back(std::string("b ") + to_string(e.phase)); return true; });
  // The point (500, 500) is far from both 10 by 10 objects, so a hit test finds neither and only
  // focus can deliver this touch.
  TouchEvent e{3, TouchPhase::moved, 500, 500};
  EXPECT_FALSE(stage->dispatch(e));
  ASSERT_TRUE(a->set_focus(3));
  EXPECT_TRUE(stage->dispatch(e));  // far from the object: it still gets it
  b->set_focus(3);
  e.phase = TouchPhase::ended;
  EXPECT_TRUE(stage->dispatch(e));
  EXPECT_FALSE(stage->dispatch(e));  // free after the end
  // The touch changes hands between two dispatches, so the cancel comes from `set_focus` itself
  // and not from a later event.
  EXPECT_EQ(seen, (std::vector<std::string>{"a moved", "a cancelled", "b ended"}));
  a->set_focus(3);
  a->remove_self();
  // Both the stage's reference and this one must go: focus holds the object weakly, and any strong
  // reference left would keep it a live owner.
  a.reset();
  EXPECT_FALSE(stage->dispatch(e));  // a gone owner holds nothing
}

TEST_F(WidgetFixture, ButtonPressReleaseAndSlideAway) {
  std::vector<std::string> seen;
  ButtonOptions o;
  o.width = 80;
  o.height = 40;
  o.on_press = [&](const ButtonEvent&) { seen.push_back("press"); };
  o.on_release = [&](const ButtonEvent& e) { seen.push_back("release " + e.target->id()); };
  o.on_event = [&](const ButtonEvent& e) { seen.push_back(e.phase); };
  o.id = "ok";
  auto b = Button::make(ctx, o);
  b->x = 100;
  b->y = 100;
  stage->insert(b);

  touch(TouchPhase::began, 110, 105);
  EXPECT_TRUE(b->pressed());
  EXPECT_TRUE(b->over_look()->is_visible);
  touch(TouchPhase::ended, 120, 110);
  // `on_press` runs before `on_event` for the same phase, and `on_release` before the "ended"
  // event.
  EXPECT_EQ(seen, (std::vector<std::string>{"press", "began", "release ok", "ended"}));
  EXPECT_FALSE(b->over_look()->is_visible);

  seen.clear();
  touch(TouchPhase::began, 100, 100);
  touch(TouchPhase::moved, 200, 100);  // slid away: default look, the touch stays with the button
  EXPECT_FALSE(b->over_look()->is_visible);
  touch(TouchPhase::moved, 130, 100);  // back on it
  EXPECT_TRUE(b->over_look()->is_visible);
  touch(TouchPhase::moved, 200, 200);
  touch(TouchPhase::ended, 200, 200);
  // Lifted outside, the button reports "cancelled" in place of "ended" and `on_release` stays
  // silent. The moves outside it are still reported, since it keeps the touch.
  EXPECT_EQ(seen, (std::vector<std::string>{"press", "began", "moved", "moved", "moved", "cancelled"}));

  seen.clear();
  b->set_enabled(false);
  touch(TouchPhase::began, 100, 100);
  touch(TouchPhase::ended, 100, 100);
  EXPECT_TRUE(seen.empty());
}

// A list 200 by 300 with its corner at (50, 100), so it covers x 50 to 250 and y 100 to 400 on
// screen. With content 1000 high and no padding its offset runs from 0 down to 300 - 1000 = -700.
struct ScrollFixture : WidgetFixture {
  std::vector<std::string> events;
  // Overwrites the size, the horizontal lock and the listener; friction, bounce and padding stay
  // as the test set them.
  std::shared_ptr<ScrollView> make_list(ScrollViewOptions o) {
    o.width = 200;
    o.height = 300;
    o.scroll_height = 1000;
    o.horizontal_scroll_disabled = true;
    o.listener = [this](const ScrollEvent& e) {
      // A limit event is recorded by its direction instead of its phase, so tests can look for
      // "limit up" among the plain phases.
      events.push_back(e.limit_reached ? "limit " + e.direction : e.phase);
    };
    auto sv = ScrollView::make(ctx, o);
    sv->x = 50;
    sv->y = 100;
    stage->insert(sv);
    return sv;
  }
};

TEST_F(ScrollFixture, TakesTheTouchFromAChildAfterTheHandOffDistance) {
  auto sv = make_list({});
  int releases = 0;
  std::vector<std::string> button_phases;
  ButtonOptions bo;
  bo.on_release = [&](const ButtonEvent&) { ++releases; };
  bo.on_event = [&](const ButtonEvent& e) { button_phases.push_back(e.phase); };
  auto b = Button::make(ctx, bo);
  b->x = 100;
  b->y = 50;  // content (150, 150) on screen
  sv->insert(b);
  sv->hand_off(b, 10, Axis::vertical);

  touch(TouchPhase::began, 150, 150);
  EXPECT_TRUE(b->pressed());
  // 150 to 142 is 8 units, under the hand-off distance of 10.
  touch(TouchPhase::moved, 150, 142);  // within the distance: still the button's
  EXPECT_TRUE(b->pressed());
  EXPECT_DOUBLE_EQ(sv->content_y(), 0);
  touch(TouchPhase::moved, 150, 135);  // 15 up: the list takes over
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(stage->focus(0), sv->children().front());  // the list's background holds it
  EXPECT_DOUBLE_EQ(sv->content_y(), 0);  // it moves from here on, without a jump
  touch(TouchPhase::moved, 150, 95);
  // Counted from the takeover at 135, not from the press at 150: 95 - 135 = -40.
  EXPECT_DOUBLE_EQ(sv->content_y(), -40);
  touch(TouchPhase::ended, 150, 95);
  EXPECT_EQ(releases, 0);
  // The move that crosses the distance reaches the button as "cancelled" and not as a second
  // "moved".
  EXPECT_EQ(button_phases, (std::vector<std::string>{"began", "moved", "cancelled"}));
  EXPECT_EQ(events.front(), "began");

  // The list hands a touch on to another object as a new "began".
  auto item = std::make_shared<display::Rect>(10, 10);
  stage->insert(item);  // out of the way, at the origin
  std::vector<std::string> item_phases;
  item->add_touch_listener([&](const TouchEvent& e) {
    item_phases.push_back(to_string(e.phase));
    // Without taking focus here the item would miss the later phases, which land at (130, 320),
    // far outside its 10 by 10 box.
    if (e.phase == TouchPhase::began) item->set_focus(e.id);
    return true;
  });
  touch(TouchPhase::began, 100, 300, 1);
  // The event given is a "moved", yet the item must see "began" first, as it never saw the touch
  // start.
  TouchEvent now{1, TouchPhase::moved, 120, 310};
  sv->give_focus(item, now);
  touch(TouchPhase::moved, 130, 320, 1);
  touch(TouchPhase::ended, 130, 320, 1);
  EXPECT_EQ(item_phases, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(ScrollFixture, GlidesWithFrictionAndSpringsBackAtTheEnds) {
  ScrollViewOptions o;
  o.friction = 0.9;
  auto sv = make_list(o);
  EXPECT_DOUBLE_EQ(sv->min_y(), -700);
  touch(TouchPhase::began, 100, 350);
  touch(TouchPhase::moved, 100, 330);
  touch(TouchPhase::moved, 100, 310);
  touch(TouchPhase::ended, 100, 290);
  // Released at 1.2 units per ms (20 a frame): the glide's first step is in the same frame.
  const double y0 = sv->content_y();
  // The finger travelled 350 - 290 = 60, and the glide's first step adds 20 more.
  EXPECT_DOUBLE_EQ(y0, -80);
  run_for(1000.0 / 60);
  const double y1 = sv->content_y();
  run_for(1000.0 / 60);
  const double y2 = sv->content_y();
  // The second step is 20 * 0.9 = 18, and the ratio below shows the same factor applied again on
  // the next frame.
  EXPECT_NEAR(y0 - y1, 18, 1e-9);
  EXPECT_NEAR((y1 - y2) / (y0 - y1), 0.9, 1e-9);
  run_for(2000);
  // 20 / (1 - 0.9) is 200, so the glide ends near -260, well short of the limit at -700 and with
  // no spring involved. The tolerance of 1 allows it to stop before the last tiny steps.
  EXPECT_NEAR(sv->content_y(), -60 - 20 / (1 - 0.9), 1.0);  // the geometric sum of the steps
  EXPECT_FALSE(sv->is_moving());
  EXPECT_EQ(events.back(), "stopped");

  // Pulled past the top: stretched at half the finger's distance, then springs back.
  events.clear();
  // Starts the pull exactly at the top limit, so that all 80 units of finger travel count as
  // stretch and give 40.
  sv->scroll_to_position(std::nullopt, 0, 0);
  touch(TouchPhase::began, 100, 200);
  touch(TouchPhase::moved, 100, 280);
  EXPECT_DOUBLE_EQ(sv->content_y(), 40);
  touch(TouchPhase::ended, 100, 280);
  run_for(500);
  EXPECT_DOUBLE_EQ(sv->content_y(), 0);
  EXPECT_EQ(events.back(), "stopped");
}

TEST_F(ScrollFixture, WithoutBounceStopsAtTheEnds) {
  ScrollViewOptions o;
  o.is_bounce_enabled = false;
  o.top_padding = 10;
  o.bottom_padding = 20;
  auto sv = make_list(o);
  EXPECT_DOUBLE_EQ(sv->content_y(), 10);
  // The top padding raises the upper limit to 10 and the bottom padding lowers the other one, here
  // to -720.
  EXPECT_DOUBLE_EQ(sv->min_y(), 300 - 1000 - 20);
  touch(TouchPhase::began, 100, 200);
  touch(TouchPhase::moved, 100, 300);
  // A pull of 100 downwards at the upper limit changes nothing: without bounce there is no
  // stretch.
  EXPECT_DOUBLE_EQ(sv->content_y(), 10);
  // A fast fling upwards ends at the bottom limit.
  touch(TouchPhase::moved, 100, 250);
  touch(TouchPhase::moved, 100, 150);
  touch(TouchPhase::ended, 100, 50);
  run_for(3000);
  EXPECT_DOUBLE_EQ(sv->content_y(), -720);
  // Searched for anywhere in the list, as the test fixes no place for the limit event among the
  // others.
  EXPECT_NE(std::find(events.begin(), events.end(), "limit up"), events.end());
}

TEST_F(ScrollFixture, ScrollToPositionAtOnceOrAnimated) {
  auto sv = make_list({});
  bool done = false;
  sv->scroll_to_position(std::nullopt, -500, 0, [&] { done = true; });
  // With a time of 0 the callback has run before the call returns, with no frame in between.
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(sv->content_y(), -500);
  done = false;
  sv->scroll_to_position(std::nullopt, 0, 1000, [&] { done = true; });
  run_for(500);
  // Halfway through the 1000 ms the offset lies strictly between both ends. No exact value is
  // checked, so the test does not depend on the easing curve.
  EXPECT_GT(sv->content_y(), -500);
  EXPECT_LT(sv->content_y(), 0);
  EXPECT_FALSE(done);
  run_for(500);
  EXPECT_DOUBLE_EQ(sv->content_y(), 0);
  EXPECT_TRUE(done);
  sv->set_is_locked(true);
  touch(TouchPhase::began, 100, 200);
  touch(TouchPhase::moved, 100, 100);
  // A locked list ignores the drag of 100, which would otherwise have moved it.
  EXPECT_DOUBLE_EQ(sv->content_y(), 0);
}

TEST_F(ScrollFixture, AViewGivenAnotherSizeKeepsItsContentWithinTheNewLimits) {
  auto sv = make_list({});
  sv->scroll_to_position(std::nullopt, -700, 0);  // the content's end at the box's lower edge
  sv->set_height(500);  // a taller box: the end would stand 200 above its lower edge
  EXPECT_DOUBLE_EQ(sv->height(), 500);
  // The lower limit becomes 500 - 1000 = -500, and the offset of -700 is pulled up to it.
  EXPECT_DOUBLE_EQ(sv->content_y(), -500);
  EXPECT_DOUBLE_EQ(sv->content_bounds().y_max - sv->content_bounds().y_min, 500);
  sv->set_height(300);  // smaller again: the content stays where it is, within the limits
  EXPECT_DOUBLE_EQ(sv->content_y(), -500);
  sv->set_width(260);
  EXPECT_DOUBLE_EQ(sv->content_bounds().x_max - sv->content_bounds().x_min, 260);
  // The box takes touches over its new size.
  touch(TouchPhase::began, 50 + 230, 200);
  touch(TouchPhase::moved, 50 + 230, 150);
  touch(TouchPhase::ended, 50 + 230, 150);
  EXPECT_LT(sv->content_y(), -500);
}

TEST_F(WidgetFixture, SliderValueFromADrag) {
  std::vector<std::pair<std::string, int>> seen;
  SliderOptions o;
  o.length = 200;
  o.value = 10;
  o.listener = [&](const SliderEvent& e) { seen.emplace_back(e.phase, e.value); };
  auto s = Slider::make(ctx, o);
  s->x = 60;
  s->y = 200;
  stage->insert(s);
  // A value of 10 out of 100 on a track of 200 puts the handle at 20.
  EXPECT_DOUBLE_EQ(s->handle()->x, 20);
  touch(TouchPhase::began, 110, 200);
  touch(TouchPhase::moved, 210, 230);  // off the track: still the slider's touch
  touch(TouchPhase::moved, 400, 200);
  touch(TouchPhase::ended, 161, 200);
  // Values come from the finger's distance along the track: (110 - 60) / 200 gives 25, 340 / 200
  // is held at 100, and 101 / 200 = 50.5 rounds to 51.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"began", 25}, {"moved", 75}, {"moved", 100}, {"ended", 51}}));
  EXPECT_EQ(s->value(), 51);
  // The handle stands at the rounded value, 51 * 2 = 102, and not under the finger at 101.
  EXPECT_DOUBLE_EQ(s->handle()->x, 102);
  s->set_value(-5);
  EXPECT_EQ(s->value(), 0);
}

TEST_F(WidgetFixture, SwitchesToggleAndRadioGroupsExclude) {
  SwitchOptions o;
  o.style = SwitchStyle::checkbox;
  std::vector<bool> states;
  o.on_release = [&](const SwitchEvent& e) { states.push_back(e.is_on); };
  auto box = Switch::make(ctx, o);
  box->x = 50;
  box->y = 50;
  stage->insert(box);
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::ended, 50, 50);
  EXPECT_TRUE(box->is_on());
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::ended, 300, 300);  // lifted elsewhere: unchanged
  EXPECT_TRUE(box->is_on());
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::ended, 55, 52);
  EXPECT_FALSE(box->is_on());
  // `on_release` also runs for the touch lifted elsewhere and reports the unchanged state, hence
  // the second true.
  EXPECT_EQ(states, (std::vector<bool>{true, true, false}));

  auto group = std::make_shared<RadioGroup>();
  std::vector<std::shared_ptr<Switch>> radios;
  for (int i = 0; i < 3; ++i) {
    SwitchOptions r;
    r.style = SwitchStyle::radio;
    r.group = group;
    r.initial_on = i == 0;
    r.id = "r" + std::to_string(i);
    auto s = Switch::make(ctx, r);
    // The centres are 100, 160 and 220, so the touches at 220 below hit the third radio.
    s->x = 100 + 60 * i;
    s->y = 200;
    stage->insert(s);
    radios.push_back(s);
  }
  EXPECT_EQ(group->selected(), radios[0].get());
  touch(TouchPhase::began, 220, 200);
  touch(TouchPhase::ended, 220, 200);
  EXPECT_EQ(group->selected(), radios[2].get());
  EXPECT_FALSE(radios[0]->is_on());
  touch(TouchPhase::began, 220, 200);  // pressing the one that is on keeps it on
  touch(TouchPhase::ended, 220, 200);
  EXPECT_TRUE(radios[2]->is_on());
  // Setting the state from code keeps the group exclusive just as a touch does.
  radios[1]->set_state(true);
  EXPECT_FALSE(radios[2]->is_on());
  EXPECT_EQ(group->selected(), radios[1].get());
}

TEST_F(WidgetFixture, HorizontalScrollWithFreeSpaceAtBothEnds) {
  ScrollViewOptions o;
  o.width = 200;
  o.height = 100;
  o.scroll_width = 500;
  o.left_padding = 20;
  o.right_padding = 20;
  o.vertical_scroll_disabled = true;
  o.hide_background = true;
  auto sv = ScrollView::make(ctx, o);
  stage->insert(sv);
  EXPECT_DOUBLE_EQ(sv->max_x(), 20);
  // 200 - 500 - 20 = -320, the horizontal counterpart of the vertical limit.
  EXPECT_DOUBLE_EQ(sv->min_x(), -320);
  touch(TouchPhase::began, 150, 50);  // the hidden background still takes touches
  touch(TouchPhase::moved, 50, 90);
  // The list rests at its left padding of 20, and a drag of 100 to the left takes it to -80. The
  // 40 units downwards are dropped, as vertical scrolling is off.
  EXPECT_DOUBLE_EQ(sv->content_x(), -80);
  EXPECT_DOUBLE_EQ(sv->content_y(), 0);
}
