// The toggle, the ripple, the slider frames, the button and the label.
#include "engine/widgets/scroll_view.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/slider_widget.hpp"
#include "game/core/toggle.hpp"
#include "game/core/touch_module.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/core/ui.hpp"

namespace game {
namespace {

// Touches go to the stage rather than straight to a widget, so the stage decides which object
// receives them.
class ControlsTest : public testing::ToolkitTest {
 protected:
  void touch(engine::TouchPhase phase, double x, double y) {
    engine::TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    stage_->dispatch(e);
  }
  // Press and release fall on the same point with no frame run between them.
  void tap(double x, double y) {
    touch(engine::TouchPhase::began, x, y);
    touch(engine::TouchPhase::ended, x, y);
  }
  // A 100 by 40 button with a face and a pressed look.
  static ui::ButtonOptions two_looks() {
    ui::ButtonOptions o;
    o.defaultSrc = "b.png";
    o.defaultX = 100;
    o.defaultY = 40;
    o.overSrc = "b_over.png";
    o.overX = 100;
    o.overY = 40;
    return o;
  }
};

TEST_F(ControlsTest, ToggleStatesTouchesAndEnabling) {
  // Missing options give a null toggle and one log line, not a crash.
  EXPECT_EQ(toggle::make(nullptr), nullptr);
  EXPECT_EQ(lines_with("You must supply parameters to make a new Toggle"), 1);
  // Of these values only false and the text "false" start the toggle off; null means on, and so
  // does 0, unlike in C++.
  for (auto [state, on] : std::vector<std::pair<Json, bool>>{{nullptr, true}, {false, false}, {"false", false}, {0, true}}) {
    toggle::Options o;
    o.state = state;
    o.on = "on.png";
    o.off = "off.png";
    o.onWidth = o.onHeight = o.offWidth = o.offHeight = 40;
    EXPECT_EQ(toggle::make(&o)->state, on) << state;
  }
  toggle::Options o;
  o.on = "on.png";
  o.off = "off.png";
  o.onWidth = o.onHeight = o.offWidth = o.offHeight = 40;
  int calls = 0;
  o.callback = [&](toggle::Toggle&) { ++calls; };
  auto t = toggle::make(&o);
  t->x = 100;
  t->y = 100;
  stage_->insert(t);
  touch(engine::TouchPhase::began, 100, 100);
  // A shift of 5 units between press and release still counts as a tap. No state was given, so the
  // toggle starts on and this one tap turns it off.
  touch(engine::TouchPhase::moved, 105, 100);
  touch(engine::TouchPhase::ended, 100, 100);
  EXPECT_FALSE(t->state);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(t->off_look->is_visible);
  EXPECT_FALSE(t->on_look->is_visible);
  // Setting the state from code leaves the callback alone unless the second argument is true, so
  // the count stays at 1 here and reaches 2 with the next call.
  t->setState(true);
  EXPECT_EQ(calls, 1);
  t->setState("false", true);
  EXPECT_EQ(calls, 2);
  // A disabled toggle ignores the tap and stays off; once enabled, the same tap turns it on.
  t->setEnabled(false);
  tap(100, 100);
  EXPECT_FALSE(t->state);
  t->setEnabled(true);
  tap(100, 100);
  EXPECT_TRUE(t->state);
}

TEST_F(ControlsTest, TextTogglesTakeTouchesOnlyInTheirBoxes) {
  toggle::Options o;
  o.onText = "ON";
  o.offText = "OFF";
  o.textSize = 20;
  auto t = toggle::make(&o);
  t->x = 160;
  t->y = 240;
  stage_->insert(t);
  // A text toggle hands its touches to a separate object, so the area that reacts can be smaller
  // than the text.
  ASSERT_NE(t->touch_target.lock().get(), t.get());
  const double h = t->on_look->height();
  tap(160, 240 + h * 0.45);  // inside the text's box but below the touch boxes
  EXPECT_TRUE(t->state);
  tap(160, 240);
  EXPECT_FALSE(t->state);
}

TEST_F(ControlsTest, RippleAndSliderFrames) {
  // One object appears at once, two more have joined after 100 ms, and all are gone by 700 ms.
  touch_module::start(50, 60);
  EXPECT_EQ(stage_->num_children(), 1u);
  run_for(100);
  EXPECT_EQ(stage_->num_children(), 3u);
  run_for(600);
  EXPECT_EQ(stage_->num_children(), 0u);
  EXPECT_EQ(slider_widget::getFrameIndex("slider_fill"), 2);
  // An unknown frame name gives an empty result, which callers have to test before using it as an
  // index.
  EXPECT_FALSE(slider_widget::getFrameIndex("nothing"));
  EXPECT_EQ(slider_widget::getSheet()["frames"][0]["width"], 37);
}

TEST_F(ControlsTest, ButtonReleasesAndLooks) {
  int releases = 0;
  ui::ButtonOptions o = two_looks();
  o.text = "Go";
  o.x = 160;
  o.y = 240;
  // The comma operator counts the release and then returns true.
  o.onRelease = [&](const engine::TouchEvent&) { return ++releases, true; };
  auto b = ui::newButton(o);
  stage_->insert(b);
  EXPECT_EQ(b->label_parts.size(), 10u);  // shadow, eight outline copies, text
  touch(engine::TouchPhase::began, 160, 240);
  EXPECT_TRUE(b->over->is_visible);
  EXPECT_FALSE(b->face->is_visible);
  // This is 140 units to the right of the button's position, more than its whole width of 100, so
  // the finger is outside.
  touch(engine::TouchPhase::moved, 300, 240);
  EXPECT_FALSE(b->over->is_visible);
  touch(engine::TouchPhase::ended, 300, 240);  // ends outside: no release
  EXPECT_EQ(releases, 0);
  EXPECT_TRUE(b->face->is_visible);
  tap(160, 240);
  tap(160, 240);  // no multiClick: later touches do nothing
  // Two taps make one release. The press that ended outside did not use up the single click, or
  // the count would still be 0.
  EXPECT_EQ(releases, 1);

  std::vector<std::string> phases;
  ui::ButtonOptions e;
  e.defaultSrc = "b.png";
  e.defaultX = 100;
  e.defaultY = 40;
  e.text = "x";
  e.outline = false;
  e.id = "ok";
  // Records phase and id together, so that one comparison checks both and their order.
  e.onEvent = [&](const ui::ButtonEvent& ev) { return phases.push_back(ev.phase + ":" + *ev.id), true; };
  auto b2 = ui::newButton(e);
  b2->x = 50;
  b2->y = 50;
  stage_->insert(b2);
  EXPECT_EQ(b2->label_parts.size(), 2u);  // an outline option present: no outline
  tap(50, 50);
  tap(50, 50);
  // This button has no multiClick either, yet onEvent hears the second tap in full: the
  // single-click limit seen above holds for onRelease.
  EXPECT_EQ(phases, (std::vector<std::string>{"press:ok", "release:ok", "press:ok", "release:ok"}));
}

// A button in a list: when the list takes the touch over, the button hears it cancelled and
// holds nothing, so its look resets and the next touch elsewhere is not its own.
TEST_F(ControlsTest, ButtonInAListLetsGoWhenTheListTakesTheTouch) {
  engine::widgets::ScrollViewOptions lo;
  lo.width = 200;
  lo.height = 300;
  // Content of 1000 in a window of 300 leaves the list room to scroll.
  lo.scroll_height = 1000;
  lo.horizontal_scroll_disabled = true;
  auto list = engine::widgets::ScrollView::make(lib_items::widget_context(), lo);
  stage_->insert(list);
  int releases = 0;
  ui::ButtonOptions o = two_looks();
  o.x = 100;
  o.y = 100;
  // With multiClick on, a missing release at the end cannot be put down to the single-click limit.
  o.multiClick = true;
  o.onRelease = [&](const engine::TouchEvent&) { return ++releases, true; };
  auto b = ui::newButton(o);
  list->insert(b);
  // Lets the list take a touch away from the button on a vertical drag. The move below covers 30
  // units, from 100 to 70, well past the 10 given here.
  list->hand_off(b, 10, engine::widgets::Axis::vertical);

  touch(engine::TouchPhase::began, 100, 100);
  EXPECT_TRUE(b->over->is_visible);
  touch(engine::TouchPhase::moved, 100, 70);  // far enough up: the list's now
  EXPECT_TRUE(b->face->is_visible);
  EXPECT_FALSE(b->over->is_visible);
  // If the button kept the focus, later events of this touch would still reach it.
  EXPECT_NE(stage_->focus(0), b);
  touch(engine::TouchPhase::ended, 100, 70);
  EXPECT_EQ(stage_->focus(0), nullptr);
  EXPECT_EQ(releases, 0);
  tap(100, 100 + list->content_y());  // the button where the list left it takes a new tap
  EXPECT_EQ(releases, 1);
}

TEST_F(ControlsTest, LabelAlignmentAndColour) {
  ui::LabelOptions o;
  // The bounds are left, top, width and height, so right-aligned text ends at 10 + 100 = 110.
  o.bounds = std::array<double, 4>{10, 20, 100, 30};
  o.text = "Hello";
  o.align = "right";
  auto l = ui::newLabel(o);
  auto b = l->text_object->content_bounds();
  EXPECT_NEAR(b.x_max, 110, 1e-9);
  EXPECT_NEAR(b.y_min, 20, 1e-9);
  // Longer text has to grow to the left and keep its right edge at 110.
  l->text("Hello again");
  EXPECT_NEAR(l->text_object->content_bounds().x_max, 110, 1e-9);
  // A single number sets red only; green, blue and alpha come out as 1, which makes cyan.
  l->setFillColor(0);
  EXPECT_EQ(l->text_object->color, (engine::display::Color{0, 1, 1, 1}));
  // A label made without text has no text object, so its users must check for null.
  EXPECT_FALSE(ui::newLabel({})->text_object);
}

}  // namespace
}  // namespace game
