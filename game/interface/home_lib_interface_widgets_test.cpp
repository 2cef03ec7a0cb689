// The HUD's controls: boxes, switch, price pill and row, need gauges, level bar, shop-menu and
// currency bars, breadcrumbs and the rent pill, on a stage with real touches.
#include "game/interface/home_lib_interface_widgets.hpp"

#include "engine/display/assets.hpp"
#include "engine/display/stage.hpp"
#include "engine/particles/kit.hpp"
#include "engine/tween/tween.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/levels_def.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::home_lib_interface {
namespace {

// Gives every test a fresh stage with one root group, puts controls on it and presses them with
// simulated touches. Tests build a control, place it with put(), touch it through h and then look
// at its fields, at the TapEvents gathered in taps or at the messages caught by record(). Time
// moves when a test calls h for frames or an advance, so waits are exact sums of guards, tweens
// and timers. The interface, session and stats are shared state, which is why some tests set them
// back by hand. PriceRow, Sticks and FirstRun extend the fixture for their own controls.
class Widgets : public rooms::testing::RoomsTest {
 protected:
  // The base goes first because h and g, used right below it, come from there. The starting scene
  // matters to the gauges, which act differently in their own room.
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    root = std::make_shared<engine::display::Group>();
    stage->insert(root);
    fields().current_scene = "home_livingroom";
  }
  // Undone in the reverse order: the interface and root let go of their nodes before the stage
  // goes. Both g->stage and the member hold the stage, so both are reset, and the base comes last.
  void TearDown() override {
    main_interface().reset();
    root.reset();
    g->stage.reset();
    stage.reset();
    RoomsTest::TearDown();
  }
  // Returns the node it was given, so that a test can build and place a control in one expression.
  template <class T>
  std::shared_ptr<T> put(std::shared_ptr<T> n, double x = 240, double y = 160) {
    n->x = x;
    n->y = y;
    root->insert(n);
    return n;
  }
  // Works from the bounds on the stage, not from x and y, so it finds the middle whatever the
  // node's anchor, scale or parent.
  static void centre(const NodePtr& n, double& x, double& y) {
    auto b = n->content_bounds();
    x = (b.x_min + b.x_max) / 2;
    y = (b.y_min + b.y_max) / 2;
  }
  // Two frames let the release be handled, but not a bounce or a tween; tests that wait for those
  // advance the clock themselves.
  void tap(const NodePtr& n) {
    double x, y;
    centre(n, x, y);
    h->tap(x, y);
    h->frames(2);
  }
  // A press on the object, a slide to (x2, y2), the release there.
  void slide_off(const NodePtr& n, double x2, double y2) {
    double x, y;
    centre(n, x, y);
    // Each phase gets a frame of its own, so the control sees the slide before the release.
    h->touch(0, engine::TouchPhase::began, x, y);
    h->frame();
    h->touch(0, engine::TouchPhase::moved, x2, y2);
    h->frame();
    h->touch(0, engine::TouchPhase::ended, x2, y2);
    h->frames(2);
  }
  // A HUD that holds the given items, without its own build.
  std::shared_ptr<Interface> hud_with(std::initializer_list<std::pair<std::string, NodePtr>> list) {
    auto hud = std::make_shared<Interface>();
    for (auto& [k, v] : list) hud->items[k] = v;
    // Code that looks its neighbours up through main_interface() now finds the listed items.
    main_interface() = hud;
    return hud;
  }
  std::shared_ptr<engine::display::Stage> stage;
  engine::display::GroupPtr root;
  std::vector<TapEvent> taps;
  // One callback serves many controls, so a test with several of them tells the taps apart by
  // their number and target.
  TapCallback record_taps = [this](const TapEvent& e) { taps.push_back(e); };
};

// ---- boxes and switch ----

TEST_F(Widgets, TextBoxWidthFollowsItsTextIconAndEnds) {
  auto fitted = new_ui_text_box({{"def_id", "round_white"}, {"text_id", "friend"}, {"icon_id", "friend"}});
  ASSERT_TRUE(fitted->text && fitted->icon);
  // No width is given, so the box grows with its text; the total adds 40 to the inner width.
  EXPECT_NEAR(fitted->inner_width, fitted->text->width() + 11 - 7 + 12, 1e-9);
  EXPECT_NEAR(fitted->total_width(), fitted->inner_width + 40, 1e-9);

  // A given width wins over the text: both the long name and the single letter leave the total at
  // 160.
  auto fixed = new_ui_text_box({{"def_id", "round_blue"}, {"width", 160}, {"text", {{"text", "a long name here"}}}});
  EXPECT_NEAR(fixed->total_width(), 160, 1e-9);
  fixed->set_text(Json{{"text", "x"}});
  EXPECT_NEAR(fixed->total_width(), 160, 1e-9);

  // The offset of -30 pulls the sum below zero, and the inner width is expected to stop at 0
  // instead of turning negative.
  Json empty_text{{"def_id", "square"}, {"text", {{"text", ""}, {"offset_x", -30}}}, {"icon", {{"spacing", 0}}}};
  auto negative = new_ui_text_box(empty_text);
  EXPECT_EQ(negative->inner_width, 0);

  // Anchor (0, 0.5) puts the bar's left end on the origin.
  fixed->set_anchor(0, 0.5);
  // The box is 160 wide and placed by its middle, so its left end meets the origin when x is 160 /
  // 2 = 80.
  EXPECT_NEAR(fixed->layers.at("box")->x, 80, 1e-9);
}

TEST_F(Widgets, NinePartBoxLaysOutAroundItsOrigin) {
  auto box = new_ui_bg_box({{"def_id", "round_no_edge"}, {"width", 188}, {"height", 59}});
  // The borders take 20 on the left and right and 10 at the top and bottom: 188 - 40 = 148 and 59
  // - 20 = 39.
  EXPECT_EQ(box->parts.at("center")->width(), 148);
  EXPECT_EQ(box->parts.at("center")->height(), 39);
  for (auto [key, sx, sy] : std::vector<std::tuple<std::string, int, int>>{
           {"top_l", -1, -1}, {"top_r", 1, -1}, {"bottom_l", -1, 1}, {"bottom_r", 1, 1}}) {
    // Corners sit half their own size inside the edge: 188 / 2 - 10 = 84 across and 59 / 2 - 5 =
    // 24.5 down.
    EXPECT_EQ(box->parts.at(key)->x, sx * 84) << key;
    EXPECT_EQ(box->parts.at(key)->y, sy * 24.5) << key;
  }
  // The right corner is the left one's picture mirrored by a negative scale.
  EXPECT_EQ(box->parts.at("top_r")->x_scale, -1);
  // Without a width and height the box takes the whole screen's content size.
  auto screen = new_ui_bg_box({{"def_id", "round"}});
  EXPECT_EQ(screen->box_width, h->rt().screen().actual_content_width());
  EXPECT_EQ(screen->box_height, h->rt().screen().actual_content_height());
}

TEST_F(Widgets, SwitchWithoutToggleTurnsOnOnceAndIgnoresReleasesOutside) {
  auto sw = put(new_ui_switch({{"def_id", 1}, {"toggle", false}}, record_taps));
  EXPECT_FALSE(sw->is_selected);
  // Pressed on the switch but let go at (10, 10), far from it, so neither the state nor the
  // callback may change.
  slide_off(sw, 10, 10);
  EXPECT_FALSE(sw->is_selected);
  EXPECT_TRUE(taps.empty());
  tap(sw);
  EXPECT_TRUE(sw->is_selected);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].object, sw);
  // The event carries the state after the tap, not the one before it.
  EXPECT_TRUE(taps[0].target.value("is_selected", false));
  // With toggle off, a tap on a switch that is already on neither turns it off nor reports
  // anything.
  tap(sw);
  EXPECT_TRUE(sw->is_selected);
  EXPECT_EQ(taps.size(), 1u);
}

// ---- price pill ----

TEST_F(Widgets, PricePillWidthRules) {
  // Numbers are grouped in thousands while a text price is shown as it stands, spaces included.
  // The three free widths come to 4 per character plus 3: "1 234 567" has 9 characters and gives
  // 39, " 1 " gives 15, "-1 500" gives 27. The "7" is raised to its min_width of 40.
  struct Case {
    Json value;
    std::string text;
    double width;
  };
  for (const Case& c : std::vector<Case>{{{{"price", 1234567}}, "1 234 567", 39},
                                         {{{"price", " 1 "}}, " 1 ", 15},
                                         {{{"price", 7}, {"min_width", 40}}, "7", 40},
                                         {{{"price", -1500}}, "-1 500", 27}}) {
    auto pill = new_price(nullptr);
    pill->set_value(c.value);
    EXPECT_EQ(pill->price->text, c.text) << c.value;
    EXPECT_EQ(pill->str_width, c.width) << c.value;
  }
  auto big = new_price(nullptr, {{"size", "big"}});
  // A forced width of 50 with squeezing on: the text is scaled down to 72 units instead of
  // widening the pill, by the same factor both ways so that the letters keep their shape.
  big->set_value({{"price", "a much longer text to squeeze"}}, 50, true);
  EXPECT_EQ(big->str_width, 50);
  EXPECT_NEAR(big->price->x_scale * big->price->width(), 72, 1e-6);
  EXPECT_EQ(big->price->x_scale, big->price->y_scale);
}

// The big pill's digits are wider than five units each: the middle widens so that no digit
// runs under the coin (the hospital's "10" had its "0" under it).
TEST_F(Widgets, BigPillAmountsStayClearOfTheirCurrencyIcon) {
  // Three sizes by five amounts, from one digit to five, since the middle's width depends on both.
  for (const char* size : {"big", "double", "small"})
    for (int amount : {0, 10, 100, 2500, 99999}) {
      auto pill = put(new_price(nullptr, {{"size", size}}));
      pill->set_value({{"price", amount}, {"currency", "coins"}});
      ASSERT_TRUE(pill->currency_icon) << size;
      const auto text = pill->price->content_bounds();
      const auto icon = pill->currency_icon->content_bounds();
      // One unit of overlap is allowed.
      EXPECT_LE(text.x_max, icon.x_min + 1) << size << " " << amount;
      // Taken off the stage, so that the pills of earlier rounds do not pile up under the next.
      pill->remove_self();
    }
}

TEST_F(Widgets, PricePillReportsTapsOnlyWhileEnabled) {
  auto pill = put(new_price(record_taps));
  pill->set_value({{"price", 25}, {"currency", "coins"}});
  ASSERT_TRUE(pill->currency_icon);
  tap(pill);
  ASSERT_EQ(taps.size(), 1u);
  // Marks the tap as one on the price itself, for a receiver that shares its callback with other
  // controls.
  EXPECT_TRUE(taps[0].target.value("touch_on_price", false));
  pill->enable(false);
  tap(pill);
  EXPECT_EQ(taps.size(), 1u);
}

// A box that opens under the finger: its plain controls wait out the short guard, its price
// and video button (which spend or start a video) the long one, drawn faded until then.
TEST_F(Widgets, SpendingControlsWaitLongerThanPlainOnesAndShowIt) {
  auto box = put(std::make_shared<engine::display::Group>());
  auto pill = new_price(record_taps);
  pill->set_value({{"price", 2}, {"currency", "diamonds"}});
  pill->x = -60;
  box->insert(pill);
  auto video = new_video_button([this](const TapEvent& e) { taps.push_back(e); });
  video->y = 60;
  box->insert(video);
  // An empty group stands in for a plain control: there is no price or video button inside it to
  // lengthen its guard.
  auto plain = std::make_shared<engine::display::Group>();
  box->insert(plain);
  // Starts the wait for everything in the box, so it must come after the controls are inserted.
  hold_taps(*box);
  EXPECT_DOUBLE_EQ(pill->alpha, kSpendGuardAlpha);
  EXPECT_DOUBLE_EQ(video->alpha, kSpendGuardAlpha);
  EXPECT_DOUBLE_EQ(plain->alpha, 1);
  // Past the short guard but still inside the long one, which is the only stretch where plain and
  // paid controls differ.
  h->advance(kTapGuardMs + 50);
  EXPECT_FALSE(taps_held(*plain));
  EXPECT_TRUE(taps_held(*pill));
  EXPECT_TRUE(taps_held(*video));
  EXPECT_TRUE(taps_held(*box)) << "a part that holds a spending control";
  tap(pill);
  EXPECT_TRUE(taps.empty()) << "a tap on the price inside its guard";
  // Both advances together make kSpendGuardMs + 50, plus the frames of the tap between them, so
  // the long guard has just run out.
  h->advance(kSpendGuardMs - kTapGuardMs);
  EXPECT_FALSE(taps_held(*pill));
  EXPECT_DOUBLE_EQ(pill->alpha, 1);
  EXPECT_DOUBLE_EQ(video->alpha, 1);
  tap(pill);
  EXPECT_EQ(taps.size(), 1u);
}

// A touch the window takes away (it lost its focus) presses no control, paid or plain: only a
// finger lifted over the control presses it.
TEST_F(Widgets, ACancelledTouchPressesNothing) {
  auto plain = put(std::make_shared<engine::display::Rect>(60, 40));
  plain->x = 200;
  plain->y = 150;
  bool focused = false;
  int pressed = 0;
  plain->add_touch_listener([&](const engine::TouchEvent& e) {
    // Only Press::inside counts as a press; focused keeps the state between the phases of one
    // touch.
    if (track_press(*plain, e, focused, [](bool) {}) == Press::inside) ++pressed;
    return true;
  });
  // The wait keeps a start-up guard from swallowing the touches, which would make the cancelled
  // one pass for the wrong reason.
  h->advance(kTapGuardMs + 50);
  // The cancelled touch comes first, so the single press expected below also shows that it left no
  // stale focus to block the next touch.
  for (const auto phase : {engine::TouchPhase::cancelled, engine::TouchPhase::ended}) {
    h->touch(0, engine::TouchPhase::began, 200, 150);
    h->frame();
    h->touch(0, phase, 200, 150);
    h->frames(2);
  }
  EXPECT_EQ(pressed, 1) << "the cancelled touch pressed the control, or the lifted one did not";
}

// A finger that keeps tapping at the game's pace, on the box or beside it, never reaches the
// price: every touch starts the rest again and the price stays faded. A rest of a second
// lets the next tap pay; a touch the window takes away pays nothing and starts the rest
// again; a box that goes while its price waits drops the wait.
TEST_F(Widgets, SpendingControlsWaitForTheTouchesToRest) {
  auto box = put(std::make_shared<engine::display::Group>());
  auto pill = new_price(record_taps);
  pill->set_value({{"price", 2}, {"currency", "diamonds"}});
  box->insert(pill);
  hold_taps(*box);
  double px, py;
  centre(pill, px, py);
  for (int i = 0; i < 24; ++i) {  // 6 s at one tap every 250 ms, every other one on the price
    // Odd rounds tap the price and even ones an empty spot, since touches beside the box have to
    // restart the rest as well.
    if (i % 2) h->tap(px, py);
    else h->tap(20, 20);
    // Takes off the two frames the tap itself used, so that the rhythm stays at 250 ms.
    h->advance(250 - 2 * h->rt().frame_ms());
    EXPECT_DOUBLE_EQ(pill->alpha, kSpendGuardAlpha) << "tap " << i;
  }
  EXPECT_TRUE(taps.empty()) << "a tap in a steady rhythm paid";
  h->advance(kSpendRestMs);
  EXPECT_DOUBLE_EQ(pill->alpha, 1) << "drawn as it was once the touches rested";
  tap(pill);
  EXPECT_EQ(taps.size(), 1u);

  // Lets the rest after the paying tap run out first; otherwise the guard, and not the
  // cancellation, would explain why nothing is paid.
  h->advance(kSpendRestMs + 100);
  h->touch(0, engine::TouchPhase::began, px, py);
  h->frame();
  h->touch(0, engine::TouchPhase::cancelled, px, py);
  h->frames(2);
  EXPECT_EQ(taps.size(), 1u) << "a cancelled touch paid";
  EXPECT_DOUBLE_EQ(pill->alpha, kSpendGuardAlpha) << "a cancelled touch starts the rest again";
  // Stops 200 ms short of a full rest, so the tap that follows still falls inside it.
  h->advance(kSpendRestMs - 200);
  tap(pill);
  EXPECT_EQ(taps.size(), 1u) << "tapped within a second of the cancelled touch";

  // The last tap left the pill faded and waiting. Hiding its box has to give the alpha back well
  // before the rest would end.
  box->is_visible = false;
  h->advance(100);
  EXPECT_DOUBLE_EQ(pill->alpha, 1) << "a closed box keeps no fade";
}

// A price that stands in no box keeps to the same rest: shown just after a touch it is faded
// from its first frame and takes no tap until the touches have rested. An alpha its owner
// sets meanwhile (a fade-in) is faded with it and comes back whole. A price row in its use
// state spends nothing, so its switch takes every tap; in its buy state the row waits too.
TEST_F(Widgets, APriceAnywhereWaitsForTheTouchesToRestFromItsFirstFrame) {
  // A touch on an empty spot, made before the pill exists, is enough to start the rest that the
  // pill then finds running.
  h->tap(20, 20);
  auto pill = put(new_price(record_taps));
  pill->set_value({{"price", 25}, {"currency", "coins"}});
  // The owner's alpha and the fade multiply: the pill is drawn at 0.5 times kSpendGuardAlpha and
  // returns to 0.5, not to 1.
  pill->alpha = 0.5;
  h->frame();
  EXPECT_DOUBLE_EQ(pill->alpha, 0.5 * kSpendGuardAlpha) << "drawn faded from its first frame";
  tap(pill);
  EXPECT_TRUE(taps.empty()) << "a price outside a box took a hurried tap";
  h->advance(kSpendRestMs);
  EXPECT_DOUBLE_EQ(pill->alpha, 0.5) << "its own alpha comes back";
  tap(pill);
  EXPECT_EQ(taps.size(), 1u);
  pill->remove_self();

  auto row = put(new_price_button(record_taps), 160, 160);
  // A price of 0 puts the row in its use state. The two taps follow each other without a pause and
  // both count, which takes the total from 1 to 3.
  row->update({{"data", {{"price", 0}, {"name", "Free"}}}, {"id", 1}, {"curr_id", 2}});
  ASSERT_TRUE(row->layers.at("use")->is_visible);
  tap(row);
  tap(row);
  EXPECT_EQ(taps.size(), 3u) << "the use switch waited as if it spent";
  // The same row now has a price and a lock level, so it turns to its buy state, where the taps
  // just made keep it waiting.
  row->update({{"data", {{"price", 30}, {"locked", 1}, {"name", "Sofa"}}}, {"id", 1}, {"curr_id", 2}, {"save_group", "furniture"},
               {"save_name", "sofa"}});
  ASSERT_TRUE(row->layers.at("buy")->is_visible);
  tap(row);
  EXPECT_EQ(taps.size(), 3u) << "the row in its buy state took a hurried tap";
  h->advance(kSpendRestMs);
  tap(row);
  EXPECT_EQ(taps.size(), 4u);
}

// ---- price row ----

class PriceRow : public Widgets {
 protected:
  std::shared_ptr<PriceButton> row(const Json& options = Json::object()) {
    auto b = put(new_price_button(record_taps, options), 160, 160);
    return b;
  }
  // Checks both layers, because a row that shows buy and use together would be as wrong as one
  // that shows neither.
  bool buy_shown(const PriceButton& b) const { return b.layers.at("buy")->is_visible && !b.layers.at("use")->is_visible; }
  bool use_shown(const PriceButton& b) const { return b.layers.at("use")->is_visible && !b.layers.at("buy")->is_visible; }
};

TEST_F(PriceRow, StatesFollowLevelOwnershipAndRent) {
  // The player's level decides each case below: 6 lies above it and 2 does not.
  lib_stats::set_stats_data("level", 3, true);
  auto b = row({{"video", true}});
  const Json where{{"save_group", "furniture"}, {"save_name", "sofa"}, {"id", 2}, {"curr_id", 1}};

  // Level 6 is above the player's 3, so the row asks 2 diamonds in place of the 25 in its data.
  // The currency is also written into params, which therefore differ from what the caller passed
  // in.
  Json locked = where;
  locked["data"] = {{"locked", 6}, {"price", 25}, {"name", "Sofa"}};
  locked["video"] = true;
  b->update(locked);
  EXPECT_TRUE(buy_shown(*b));
  EXPECT_EQ(b->buy_item_button->price->text, "2");
  EXPECT_EQ(b->buy_item_button->currency, "diamonds");
  EXPECT_TRUE(b->locked_info->is_activated);
  EXPECT_NE(b->locked_info->text->text.find("6"), std::string::npos);
  EXPECT_EQ(b->params["data"]["currency"], "diamonds");
  EXPECT_TRUE(b->layers.at("video")->is_visible);

  // Lock level 2 is within reach at level 3, so the plain price of 25 coins comes back and the
  // locked note goes.
  Json buyable = where;
  buyable["data"] = {{"locked", 2}, {"price", 25}};
  b->update(buyable);
  EXPECT_EQ(b->buy_item_button->price->text, "25");
  EXPECT_EQ(b->buy_item_button->currency, "coins");
  EXPECT_FALSE(b->locked_info->is_activated);

  // A lock level of 0 means usable at once, even though the data still has a price. The switch
  // stays off because id 2 is not the current id 1.
  Json free_item = where;
  free_item["data"] = {{"locked", 0}, {"price", 25}};
  b->update(free_item);
  EXPECT_TRUE(use_shown(*b));
  EXPECT_EQ(b->name, "use_switch_button");
  EXPECT_FALSE(b->use_switch->is_selected);

  // A rented item counts as usable despite its lock level, and the pill with the time left shows.
  // Ending the rent brings the buy state back on the next update, as the row reads the stats when
  // it is updated.
  lib_stats::save_rented_item("furniture", "sofa", 2);
  b->update(locked);
  EXPECT_TRUE(use_shown(*b));
  EXPECT_TRUE(b->video_time_info->is_visible);
  lib_stats::end_rent_on_item("furniture", "sofa", 2);
  b->update(locked);
  EXPECT_TRUE(buy_shown(*b));
  EXPECT_FALSE(b->video_time_info->is_visible);
}

// The buy layer's bar is drawn over the video layer and the locked note: the rent button and
// the note's words hang below it, where the player sees them, and a tap on the rent button
// reaches it, for an item above the pet's level and one it may buy.
TEST_F(PriceRow, TheRentButtonAndTheLockedNoteShowBelowTheBar) {
  lib_stats::set_stats_data("level", 3, true);
  auto b = row({{"video", true}});
  // One item above the player's level and one below it: both offer the rent button, but only the
  // first shows the note.
  for (int locked : {6, 2}) {
    b->update({{"data", {{"locked", locked}, {"price", 25}}}, {"save_group", "wardrobe"}, {"save_name", "hats"},
               {"id", 2}, {"video", true}});
    ASSERT_TRUE(buy_shown(*b));
    const auto bar = b->buy_bg->content_bounds();
    const auto video = b->items.at("video_button")->content_bounds();
    EXPECT_GE(video.y_min, bar.y_max) << locked;
    // With the note present the order downwards is bar, words, video button. Half a unit of
    // overlap between bar and words is allowed.
    if (locked == 6) {
      const auto words = b->locked_info->text->content_bounds();
      EXPECT_GE(words.y_min, bar.y_max - 0.5);
      EXPECT_GE(video.y_min, b->locked_info->content_bounds().y_max);
    }
    // Turned on by hand, so that the taps below test the button's place and its guard, not whether
    // a video is ready.
    b->video_button_touch->props["is_enabled"] = true;
    taps.clear();
    tap(b->video_button_touch);
    EXPECT_TRUE(taps.empty()) << "the rent video waits as the row comes, under the finger that chose the item";
    h->advance(kSpendGuardMs);
    tap(b->video_button_touch);
    ASSERT_EQ(taps.size(), 1u) << locked;
    EXPECT_TRUE(utils::is_true(taps[0].target, "is_video")) << locked;
  }
}

TEST_F(PriceRow, UpdateWithNothingOrOnlySetOn) {
  auto b = row();
  b->update({{"data", {{"price", 0}}}, {"id", 1}, {"curr_id", 2}});
  // An update with null forgets the item but leaves the row enabled.
  b->update(Json());
  EXPECT_TRUE(b->params.is_null());
  EXPECT_TRUE(b->is_enabled);
  b->update({{"data", {{"price", 0}}}, {"id", 1}, {"curr_id", 2}});
  const Json kept = b->params;
  // A message with nothing but set_on flips the switch and disables the row. It must not replace
  // params, which still describe the item shown.
  b->update({{"set_on", true}});
  EXPECT_TRUE(b->use_switch->is_selected);
  EXPECT_EQ(b->params, kept);
  EXPECT_FALSE(b->is_enabled);
  tap(b->use_bg);
  EXPECT_TRUE(taps.empty());
}

// A price of 0 makes the item usable, so the request to mark it is ignored. An update that does
// not mention is_marked keeps the mark, and it goes once the item is usable.
TEST_F(PriceRow, MarksOnlyWhatCannotBeUsedYet) {
  auto b = row();
  b->update({{"data", {{"price", 0}}}, {"is_marked", true}});
  EXPECT_FALSE(b->is_marked);
  b->update({{"data", {{"price", 10}, {"locked", 1}}}, {"is_marked", true}});
  EXPECT_TRUE(b->is_marked);
  b->update({{"data", {{"price", 10}, {"locked", 1}}}});
  EXPECT_TRUE(b->is_marked);
  b->update({{"data", {{"price", 0}}}, {"is_marked", false}});
  EXPECT_FALSE(b->is_marked);
}

TEST_F(PriceRow, TheRowFlipsTheSwitchBothWaysTheSwitchOnlyOn) {
  auto b = row();
  // id equals curr_id, so the row starts with its switch on.
  b->update({{"data", {{"price", 0}}}, {"id", 1}, {"curr_id", 1}});
  ASSERT_TRUE(b->use_switch->is_selected);
  double x, y;
  centre(b->use_bg, x, y);
  // Forty units left of the bar's middle, so that the press lands on the row and not on the
  // switch, which follows other rules.
  h->tap(x - 40, y);
  h->frames(2);
  EXPECT_FALSE(b->use_switch->is_selected);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].target["name"], "use_switch_button");
  EXPECT_FALSE(taps[0].target["is_selected"].get<bool>());
  h->tap(x - 40, y);
  h->frames(2);
  EXPECT_TRUE(b->use_switch->is_selected);
  tap(b->use_switch);  // on, and toggle is false: the switch itself does nothing
  EXPECT_TRUE(b->use_switch->is_selected);
  EXPECT_EQ(taps.size(), 2u);
  // A release off the row adds no tap, so the count stays at the two made before.
  slide_off(b->use_bg, 5, 5);
  EXPECT_EQ(taps.size(), 2u);
}

// Stands in for the ad service: the test decides through ready whether a video is there, whichever
// placement is asked about, and no banner is ever shown.
class ReadyAds : public AdFacade {
 public:
  bool ready = false;
  bool is_banner_shown() const override { return false; }
  bool check_is_video_ready(const std::string&) override { return ready; }
};

TEST_F(PriceRow, RentByVideoIsGreyAndInertWhileNoVideoIsReady) {
  auto ads = std::make_shared<ReadyAds>();
  // Set before the row is built, so the row finds no video ready from the start and shows its
  // button in grey.
  g->lib_ads = ads;
  g->session["show_video"] = true;
  auto b = row({{"video", true}});
  b->update({{"data", {{"price", 10}, {"locked", 1}}}, {"video", true}});
  EXPECT_EQ(b->items.at("video_button")->effect.name, "filter.grayscale");
  // Waits out the spending guard first, so that the missing video is the only thing left to stop
  // the tap.
  h->advance(kSpendGuardMs);
  tap(b->video_button_touch);
  EXPECT_TRUE(taps.empty());
  ads->ready = true;
  // Changing ready tells the row nothing by itself; this message makes it ask again and take the
  // grey away.
  h->rt().bus().post("rewarded_video_event", {{"action", "preload"}});
  EXPECT_TRUE(b->items.at("video_button")->effect.name.empty());
  // The tap that failed was a touch too and started the rest again, so the second try waits for it
  // to pass.
  h->advance(kSpendRestMs);
  tap(b->video_button_touch);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_TRUE(taps[0].target.value("is_video", false));
}

// ---- rent pill ----

TEST_F(Widgets, RentPillCountsDownAndEndsOnce) {
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours may take three digits, as they do not
  // roll over into days, and a negative time reads as zero.
  for (auto [left, text] : std::vector<std::pair<double, std::string>>{
           {3725, "01:02:05"}, {59, "00:00:59"}, {360000, "100:00:00"}, {0, "00:00:00"}, {-5, "00:00:00"}})
    EXPECT_EQ(clock_text(left), text) << left;
  int ended = 0;
  auto pill = put(new_rent_timer([&] { ++ended; }));
  // Two and a half seconds are shown as 2: the text cuts the fraction off and does not round it
  // up.
  pill->set_value(lib_stats::now() + 2.5);
  EXPECT_EQ(pill->text->text, "00:00:02");
  // Runs past the end at 2.5 s. The further 3 s below show that the callback is not repeated on
  // later ticks.
  h->advance(3100);
  EXPECT_EQ(pill->text->text, "00:00:00");
  EXPECT_EQ(ended, 1);
  h->advance(3000);
  EXPECT_EQ(ended, 1);
  // Setting an end that has already passed reports at once, and counts as a new rent with its own
  // single call.
  pill->set_value(lib_stats::now() - 100);
  EXPECT_EQ(ended, 2);
}

// ---- need gauges ----

TEST_F(Widgets, NeedFallingAcrossTheLineSplitsTheMove) {
  auto menu = put(new_status_menu(record_taps));
  auto checks = record("check_critical_status");
  auto food = menu->button("food");
  menu->set({{"what", "food"}, {"value", 30}, {"no_trans", true}});
  EXPECT_FALSE(food->critical_icon->is_visible);
  // Building the menu and the instant change to 30 have posted checks of their own, so the record
  // is emptied before the run that matters.
  checks->clear();
  // The fill goes from 5.6 to 8.4 and meets the line at 7, which makes two legs of 140 ms. Nothing
  // is posted at 130 ms. By 160 ms the first check and the mark are there but the need is still
  // frozen, and by 310 ms the second check has come and the need is released.
  menu->set({{"what", "food"}, {"value", 20}});
  EXPECT_TRUE(lib_stats::state().disabled_timed_stats.count("food"));
  h->advance(130);
  EXPECT_TRUE(checks->empty());
  h->advance(30);
  EXPECT_EQ(checks->size(), 1u);
  EXPECT_TRUE(food->critical_icon->is_visible);
  EXPECT_TRUE(lib_stats::state().disabled_timed_stats.count("food"));
  h->advance(150);
  EXPECT_EQ(checks->size(), 2u);
  EXPECT_FALSE(lib_stats::state().disabled_timed_stats.count("food"));
  EXPECT_NEAR(food->fill->y, 14 - 28 * 0.2, 1e-9);
  // The same value again sends nothing.
  menu->set({{"what", "food"}, {"value", 20}});
  h->advance(400);
  EXPECT_EQ(checks->size(), 2u);
}

TEST_F(Widgets, NeedValuesAreClampedAndUnknownNeedsIgnored) {
  auto menu = put(new_status_menu(record_taps));
  for (auto& [k, item] : menu->items) {  // a fresh menu: four empty gauges with marks
    auto b = std::dynamic_pointer_cast<StatusButton>(item);
    EXPECT_TRUE(b->critical_icon->is_visible) << k;
    EXPECT_EQ(b->fill->y, 14) << k;
  }
  EXPECT_EQ(menu->items.size(), 4u);
  // 120 is cut to 100, and the caller gets the value that was really set.
  EXPECT_EQ(menu->set({{"what", "fun"}, {"value", 120}, {"no_trans", true}}), 100);
  EXPECT_EQ(menu->get("fun"), 100);
  EXPECT_EQ(menu->button("fun")->fill->y, -14);
  // There is no gauge for "wc", and the next request has no value: both answer with nothing
  // instead of 0.
  EXPECT_EQ(menu->set({{"what", "wc"}, {"value", 50}}), std::nullopt);
  EXPECT_EQ(menu->set({{"what", "fun"}}), std::nullopt);
  EXPECT_EQ(menu->get("wc"), std::nullopt);
  // 25 is the limit itself and counts as critical.
  EXPECT_EQ(menu->set({{"what", "sleep"}, {"value", 25}, {"no_trans", true}}), 25);
  EXPECT_TRUE(menu->button("sleep")->critical_icon->is_visible);
}

TEST_F(Widgets, NeedTapLeadsToItsRoomOrOnlyResetsTheEyes) {
  auto menu = put(new_status_menu(record_taps));
  auto eyes = record("update_character");
  // The food gauge belongs to the kitchen, so in that scene a tap only resets the eyes. It also
  // leaves the button enabled, which the second tap relies on.
  fields().current_scene = "home_kitchen";
  tap(menu->button("food")->button);
  h->advance(300);
  EXPECT_TRUE(taps.empty());
  ASSERT_EQ(eyes->size(), 1u);
  EXPECT_TRUE((*eyes)[0].value("reset_eyes", false));
  fields().current_scene = "home_bedroom";
  tap(menu->button("food")->button);
  // The callback runs after the bounce, so the tap is not in the record until some time has
  // passed.
  h->advance(300);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].target["name"], "status_button");
  EXPECT_EQ(taps[0].target["scene_name"], "home_kitchen");
}

TEST_F(Widgets, DestroyingAMovingGaugeReleasesItsNeed) {
  auto menu = new_status_menu(record_taps);
  // From 0 to 80 the fill needs 2240 ms and no time passes here, so the gauge is destroyed while
  // it still holds the need.
  menu->set({{"what", "health"}, {"value", 80}});
  EXPECT_TRUE(lib_stats::state().disabled_timed_stats.count("health"));
  menu->destroy();
  menu.reset();
  EXPECT_FALSE(lib_stats::state().disabled_timed_stats.count("health"));
}

// ---- level bar and reward ----

TEST_F(Widgets, LevelRewardsInAndBeyondTheTable) {
  const auto& rows = levels_def::all();
  ASSERT_EQ(rows.size(), 30u);
  struct Case {
    int level;
    double coins, diamonds;
  };
  // Level n reads row n - 1, and a level of 0 falls back to the first row. Beyond the 30 rows the
  // coins stay at the last row's amount, while the diamonds are 10 at level 60 and none at 61.
  for (const Case& c : std::vector<Case>{{3, rows[2].coins, rows[2].diamonds},
                                         {0, rows[0].coins, rows[0].diamonds},
                                         {60, rows.back().coins, 10},
                                         {61, rows.back().coins, 0}}) {
    const LevelReward r = get_level_reward(c.level);
    EXPECT_EQ(r.coins, c.coins) << c.level;
    EXPECT_EQ(r.diamonds, c.diamonds) << c.level;
  }
}

TEST_F(Widgets, LevelUpRunsToTheEndAndEachLevelPaysOnce) {
  listen_level_rewards();
  listen_level_rewards();  // a second registration changes nothing
  auto bar = put(new_level_bar());
  bar->set_level(1, true);
  bar->set_progress(95, true);
  // The fill runs from -72 to 72, so 95 percent stands at -72 + 144 * 0.95 = 64.8.
  EXPECT_NEAR(bar->fill_position(), 64.8, 1e-9);
  const double coins = lib_stats::stat("coins", true), diamonds = lib_stats::stat("diamonds", true);
  lib_stats::set_stats_data("progress", 95, true);
  // 95 + 10 passes 100, so the store raises the level and the listener pays. The bar plays no part
  // in this and still shows level 1.
  lib_stats::inc_stats_data("progress", 10, true);  // the store raises the level to 2
  EXPECT_EQ(lib_stats::stat("level", true), 2);
  // Paid once although the listener was registered twice; a doubled listener would show up here as
  // twice the reward.
  const LevelReward r = get_level_reward(2);
  EXPECT_EQ(lib_stats::stat("coins", true), coins + r.coins);
  EXPECT_EQ(lib_stats::stat("diamonds", true), diamonds + r.diamonds);
  EXPECT_TRUE(g->session.value("show_new_level", false));

  // Progress that falls means a new level: the bar first runs its last 7.2 units to the end, then
  // shows level 2 and starts again from -72. At 20 ms it is still on the way, at 50 ms it has
  // arrived.
  bar->set_progress(0);
  h->advance(20);
  EXPECT_EQ(bar->level, 1);
  h->advance(30);
  EXPECT_EQ(bar->level, 2);
  EXPECT_EQ(bar->fill_position(), -72);
  h->advance(100);
  EXPECT_EQ(bar->fill_position(), -72);
  // The animated run paid nothing more.
  EXPECT_EQ(lib_stats::stat("coins", true), coins + r.coins);
}

TEST_F(Widgets, LevelProgressRisesAndRepeatsChangeNothing) {
  auto bar = put(new_level_bar());
  bar->set_progress(40, true);
  bar->set_progress(60);
  h->advance(150);
  // 60 percent of 144 is 86.4, which puts the fill at 14.4.
  EXPECT_NEAR(bar->fill_position(), -72 + 144 * 0.6, 1e-9);
  EXPECT_TRUE(engine::particles::Kit::global(h->rt()).has_emitter("UI_E_PROGRESS"));
  bar->set_progress(60);
  // The same value again must leave no live tween, either because none is stored or because the
  // stored one has ended.
  EXPECT_FALSE(bar->transitions.get("progress") && lib_object::tweens().exists(bar->transitions.get("progress")));
  // Levels start at 1, so 0 is raised to it and the level really set is returned.
  EXPECT_EQ(bar->set_level(0), 1);
  bar->set_level(12);
  auto shadow = std::dynamic_pointer_cast<engine::display::Text>(bar->find("level_text_shadow"));
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->text, "12");  // the number's shadow follows it
  // An emitter deleted by someone else is made again on the next run.
  engine::particles::Kit::global(h->rt()).delete_emitter("UI_E_PROGRESS");
  bar->set_progress(80);
  EXPECT_TRUE(engine::particles::Kit::global(h->rt()).has_emitter("UI_E_PROGRESS"));
}

TEST_F(Widgets, VerticalBadgeFillLeavesASliverAt99) {
  // Read while the bar is being built, so it has to be set first.
  g->zerilo_settings["ui_direction"] = "vertical";
  auto bar = put(new_level_bar());
  bar->set_progress(99, true);
  // At 99 the fill stops about one unit short of its full position of -12, so that an almost full
  // badge can be told from a full one.
  EXPECT_NEAR(bar->fill_position(), -11.0, 0.05);
  bar->set_progress(100, true);
  EXPECT_EQ(bar->fill_position(), -12);
}

TEST_F(Widgets, TwoQuickBadgeTapsOpenOneList) {
  // The reward list opens as a popup of the interface, so an empty one is enough here.
  auto hud = hud_with({});
  auto bar = put(new_level_bar());
  auto touches = record("interface_touch");
  auto eyes = record("update_character");
  tap(bar->level_bg);
  tap(bar->level_bg);
  EXPECT_EQ(touches->size(), 1u);
  EXPECT_EQ(eyes->size(), 1u);  // the second press is not taken while the first is handled
  // Time for the first tap to finish: the list is open, and both the badge and the interface take
  // touches again.
  h->advance(400);
  EXPECT_FALSE(bar->is_touch);
  EXPECT_TRUE(hud->enabled);
  EXPECT_EQ(hud->popup() ? hud->popup()->type : "", "level_up_reward");
}

// ---- shop-menu and currency bars ----

TEST_F(Widgets, CurrencyBarsShareTheWiderWidth) {
  auto coins = put(new_currency_display(record_taps, "coins"), 400, 20);
  auto diamonds = put(new_currency_display(record_taps, "diamonds"), 300, 20);
  // The bars find each other through these item names, so without this the widths could not be
  // matched.
  hud_with({{"coins_display", coins}, {"diamonds_display", diamonds}});
  coins->set_value(12500);
  diamonds->set_value(7);
  EXPECT_EQ(coins->number->text, "12 500");
  EXPECT_EQ(coins->middle_width, diamonds->middle_width);
  // 12 500 is the wider number, so it sets the width of both bars, with 3 units to spare.
  EXPECT_NEAR(coins->middle_width, coins->number->width() + 3, 1e-9);
  // The other bar now has the longer number. The coins bar follows, although its own value has not
  // changed.
  diamonds->set_value(1234567);
  EXPECT_EQ(diamonds->number->text, "1 234 567");
  EXPECT_EQ(coins->middle_width, diamonds->middle_width);
  EXPECT_NEAR(coins->middle_width, diamonds->number->width() + 3, 1e-9);
  // A negative amount is shown as 0.
  coins->set_value(-5);
  EXPECT_EQ(coins->number->text, "0");
  tap(diamonds);
  ASSERT_EQ(taps.size(), 1u);
  // The target is compared whole: a tap on the diamonds bar also reports "coins" as which.
  EXPECT_EQ(taps[0].target, (Json{{"name", "button_buy"}, {"which", "coins"}}));
}

TEST_F(Widgets, ShopMenuSelectionClearsTheTabItLeaves) {
  set_breadcrumbs({{"action", "reset"}});
  auto bar = put(new_shop_menu(record_taps), 0, 30);
  hud_with({{"shop_menu", bar}});
  // breadcrumbs() gives a read-only view, so the test casts that away to plant its marks directly;
  // the bar then has to be told to refresh.
  auto* rec = const_cast<Json*>(breadcrumbs());
  (*rec)["shop_menu"] = {{"shop_button_food", true}, {"shop_button_clothes", true}};
  bar->refresh_breadcrumbs();
  EXPECT_TRUE(bar->items.count("mark_icon_food"));
  // The chosen tab is lit and disabled, so tapping it again reports nothing. Its mark goes when
  // the player leaves for another tab.
  bar->set_selected("food");
  EXPECT_TRUE(bar->buttons["food"]->layers.at("on")->is_visible);
  EXPECT_FALSE(bar->buttons["food"]->is_enabled);
  tap(bar->buttons["food"]);
  EXPECT_TRUE(taps.empty());
  tap(bar->buttons["clothes"]);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].target["which"], "clothes");
  bar->set_selected("clothes");
  // Leaving food has cleared its mark, while clothes, only just opened, still has one.
  EXPECT_FALSE(bar->items.count("mark_icon_food"));
  EXPECT_TRUE(bar->items.count("mark_icon_clothes"));
  // No tab has this name, so the selection is dropped and each button becomes free to tap again.
  bar->set_selected("diamonds");
  for (auto& [k, b] : bar->buttons) EXPECT_TRUE(!b->selected && b->is_enabled) << k;
  slide_off(bar->buttons["meds"], 470, 300);
  EXPECT_EQ(taps.size(), 2u);
}

// ---- breadcrumbs ----

TEST_F(Widgets, ANewHatMarksThreeButtonsAndALevelUpStartsAfresh) {
  set_breadcrumbs({{"action", "load"}});
  // Loading without a saved file creates one.
  EXPECT_TRUE(std::filesystem::exists(docs / "breadcrumbs.json"));
  // The accessory is owned before it is announced, so it is not new and leaves no mark. The
  // unknown category "no_box" leaves none either, so the three marks expected below come from the
  // hat alone.
  lib_stats::save_owned_item("wardrobe", "neck", 4);
  set_breadcrumbs({{"action", "add"}, {"category", "accesories_box"}, {"items", {{{"id", 4}}}}});
  set_breadcrumbs({{"action", "add"}, {"category", "hat_box"}, {"items", {{{"id", 3}}}}});
  set_breadcrumbs({{"action", "add"}, {"category", "no_box"}, {"items", {{{"id", 3}}}}});
  const Json marked{{"main_menu", {{"button_shop", true}}},
                    {"shop_menu", {{"shop_button_clothes", true}}},
                    {"skin_menu", {{"button_hats", true}}}};
  EXPECT_EQ(*breadcrumbs(), marked);
  // Writes the record to disk, which the next line proves by reading the file and not the memory.
  set_breadcrumbs({{"menu", "main_menu"}, {"refresh", true}, {"save", true}});
  EXPECT_EQ(*utils::loadTable("breadcrumbs.json"), marked);
  // Each menu's mark is removed by its own call: taking one away does not clear the other two.
  for (auto [menu, button] : std::vector<std::pair<std::string, std::string>>{
           {"main_menu", "button_shop"}, {"shop_menu", "shop_button_clothes"}, {"skin_menu", "button_hats"}}) {
    set_breadcrumbs({{"action", "remove"}, {"menu", menu}, {"button", button}});
    EXPECT_FALSE((*breadcrumbs())[menu].contains(button)) << button;
  }
  EXPECT_EQ(*utils::loadTable("breadcrumbs.json"), breadcrumbs() ? *breadcrumbs() : Json());
  set_breadcrumbs({{"action", "add"}, {"category", "hat_box"}, {"items", {{{"id", 3}}}}});
  // After the reset only the furniture mark may be there; a skin_menu left over from the hat would
  // mean that old marks survive.
  set_breadcrumbs({{"action", "reset"}});
  set_breadcrumbs({{"action", "add"}, {"category", "furniture_box"}, {"items", {{{"id", 2}, {"subcategory", "sofa"}}}}});
  EXPECT_EQ((*breadcrumbs())["shop_menu"], (Json{{"shop_button_furniture", true}}));
  EXPECT_FALSE((*breadcrumbs()).contains("skin_menu"));
}

TEST_F(Widgets, AnUnreadableBreadcrumbsFileIsKeptAsideAndShowsNoMarks) {
  utils::write_file_atomic(docs / "breadcrumbs.json", "{not json");
  set_breadcrumbs({{"action", "load"}});
  // A file that cannot be parsed leaves no record at all, not an empty one, so callers have to
  // expect a null pointer here.
  EXPECT_EQ(breadcrumbs(), nullptr);
  // Removing a mark while there is no record must work: it creates an empty one.
  set_breadcrumbs({{"action", "remove"}, {"menu", "main_menu"}, {"button", "button_shop"}});
  ASSERT_NE(breadcrumbs(), nullptr);
  EXPECT_TRUE(breadcrumbs()->empty());
}


// ---- toggle button and clock timer ----

TEST_F(Widgets, ToggleButtonForwardsPressSlidesAndAReleaseInside) {
  std::vector<engine::TouchPhase> got;
  auto t = put(new_toggle_button({{"unactive_name", "images/interface/ui_level.png"},
                                  {"active_name", "images/interface/ui_level.png"}},
                                 [&](const engine::TouchEvent& e) { got.push_back(e.phase); }));
  double x, y;
  centre(t, x, y);
  using P = engine::TouchPhase;
  // The button lights up while the finger is over it and goes dark outside, but keeps following
  // the touch, so sliding back lights it again.
  h->touch(0, P::began, x, y);
  h->frame();
  EXPECT_TRUE(t->is_activated);
  h->touch(0, P::moved, x + 100, y);
  h->frame();
  EXPECT_FALSE(t->is_activated);
  h->touch(0, P::moved, x, y);
  h->frame();
  EXPECT_TRUE(t->is_activated);
  h->touch(0, P::ended, x, y);
  h->frame();
  EXPECT_FALSE(t->is_activated);
  EXPECT_EQ(got, (std::vector<P>{P::began, P::moved, P::moved, P::ended}));
  got.clear();
  // A release outside is not forwarded: the receiver sees the press and the slide but no ended,
  // and cannot wait for one.
  slide_off(t, x + 100, y);
  EXPECT_EQ(got, (std::vector<P>{P::began, P::moved}));
  // Disabled, the touch goes through to what lies below.
  int below = 0;
  auto under = std::make_shared<engine::display::Rect>(100, 100);
  under->x = x;
  under->y = y;
  // The comma expression counts the touch and then returns true to take it.
  under->add_touch_listener([&](const engine::TouchEvent&) { return ++below, true; });
  // Index 0 puts the rectangle behind the button, so it is reached only when the button lets the
  // touch through.
  root->insert(0, under);
  t->enable(false);
  got.clear();
  tap(t);
  EXPECT_TRUE(got.empty());
  EXPECT_GT(below, 0);
}

TEST_F(Widgets, ClockTimerAtThreeQuartersOverAndOfZeroLength) {
  int ended = 0;
  auto clock = put(new_clock_timer([&] { ++ended; }));
  const double now = lib_stats::now();
  // 75 of 100 seconds have gone, so the hand stands at 0.75 * 360 = 270 degrees. The right half
  // has finished at 180, and the left one is 90 short of the 0 where it ends. The time left is in
  // milliseconds.
  clock->set({{"start_time", now - 75}, {"end_time", now + 25}});
  EXPECT_NEAR(clock->hand->rotation, 270, 1e-6);
  EXPECT_NEAR(clock->right_half->mask->rotation, 180, 1e-6);
  EXPECT_NEAR(clock->left_half->mask->rotation, -90, 1e-6);
  EXPECT_NEAR(clock->rent_time_left, 25000, 1e-6);
  EXPECT_NEAR(clock->left_time_left, 25000, 1e-6);
  clock->play_continue_clock("play");
  h->advance(26000);
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(clock->hand->rotation, 360, 1e-6);
  // Playing a finished clock again must not report its end a second time.
  clock->play_continue_clock("play");
  EXPECT_EQ(ended, 1);  // once for this clock

  for (double end : {now - 10, now - 100}) {  // over, and a period of zero length or less
    int over = 0;
    auto c = put(new_clock_timer([&] { ++over; }));
    // The first round covers 10 seconds that are already over, the second starts and ends at the
    // same moment, where a share of the period would divide by zero. Both have to show a full turn
    // and report once.
    c->set({{"start_time", end == now - 10 ? now - 20 : now - 100}, {"end_time", end}});
    EXPECT_EQ(c->hand->rotation, 360) << end;
    EXPECT_EQ(c->right_half->mask->rotation, 180) << end;
    EXPECT_EQ(c->left_half->mask->rotation, 0) << end;
    c->play_continue_clock("play");
    h->advance(20);
    EXPECT_EQ(over, 1) << end;
  }
}

// ---- store buttons, wheel, prizes ----

TEST_F(Widgets, StoreButtonsPopInMoveAndIgnoreCancelledTouches) {
  auto hud = std::make_shared<Interface>();
  // Store buttons need the built interface, unlike the bare ones that hud_with() gives.
  hud->create();
  root->insert(hud);
  main_interface() = hud;
  // Hiding a button that is not there, or showing one with an unknown name, adds no item.
  show_store_button({{"which", "food"}, {"mode", false}});
  EXPECT_FALSE(hud->items.count("button_shop_food"));
  show_store_button({{"which", "nothing"}, {"mode", true}});
  EXPECT_FALSE(hud->items.count("button_shop_nothing"));
  show_store_button({{"which", "food"}, {"mode", true}});
  auto b = hud->items.at("button_shop_food");
  // A new button starts at almost no size and grows to full size within the 1400 ms below.
  EXPECT_LT(b->x_scale, 0.01);
  h->advance(1400);
  EXPECT_NEAR(b->x_scale, 1, 1e-6);
  // Showing a button that is already there moves it and leaves its scale at 1, so it does not pop
  // in again.
  show_store_button({{"which", "food"}, {"mode", true}, {"offset_x", 10}});
  EXPECT_EQ(b->x, 412);
  EXPECT_EQ(b->x_scale, 1);
  auto eyes = record("update_character");
  double x, y;
  centre(b, x, y);
  h->touch(0, engine::TouchPhase::began, x, y);
  h->frame();
  // The eyes are reset once, but the cancelled touch must not open the shop.
  h->touch(0, engine::TouchPhase::cancelled, x, y);
  h->frames(3);
  EXPECT_EQ(eyes->size(), 1u);
  EXPECT_FALSE(shop_mode());
  hide_store_buttons(*hud);
  EXPECT_FALSE(hud->items.count("button_shop_food"));
  // Store buttons are not shown in friend mode. The flag is shared state, so it is put back at the
  // end.
  lib_stats::state().friend_mode = true;
  show_store_button({{"which", "food"}, {"mode", true}});
  EXPECT_FALSE(hud->items.count("button_shop_food"));
  lib_stats::state().friend_mode = false;
}

// What the wheel keeps of the device clock, put aside as a first run has it.
void forget_the_wheel() {
  // All three keys go together: a clock reading left by an earlier case would change how the next
  // one is judged.
  for (const char* key : {"wof_last_spin", "wof_clock_back", "wof_clock_seen"}) lib_stats::set_game_data(key, Json(), true);
}

TEST_F(Widgets, WheelFreeSpinOnceADayAndForfeitedAfterTwoClosings) {
  const double now = lib_stats::now();
  struct Case {
    Json last;
    bool enabled, free;
  };
  // After a spin the wheel stays open for ten minutes without a free turn, so 300 s is open and
  // 700 s is closed. A full day makes the next spin free. A saved value that is not a number
  // counts as no spin at all.
  for (const Case& c : std::vector<Case>{{now - 86400, true, true},
                                         {now - 300, true, false},
                                         {now - 700, false, false},
                                         {now + 86400, true, false},  // a clock set back a day: as if spun now
                                         {"not a number", true, true}}) {
    forget_the_wheel();
    lib_stats::set_game_data("wof_last_spin", c.last, true);
    const WheelCheck w = check_wheel_of_fortune();
    EXPECT_EQ(w.enabled, c.enabled) << c.last;
    EXPECT_EQ(w.free, c.free) << c.last;
  }
  forget_the_wheel();
  lib_stats::set_game_data("wof_last_spin", now - 90000, true);
  // 90000 s is more than a day, so a free spin is due, but two closings forfeit it. The counter
  // starts again and the last spin is set to ten minutes ago, which closes the wheel at once.
  wof_closed_cnt() = 2;
  EXPECT_FALSE(check_wheel_of_fortune().enabled);
  EXPECT_EQ(wof_closed_cnt(), 0);
  EXPECT_NEAR(lib_stats::get_game_data("wof_last_spin", true)->get<double>(), now - 600, 1);
}

// The device clock moved under the wheel: a corrected clock waits one day from the correction,
// and moving the clock back and forth gives no free spin.
TEST_F(Widgets, TheWheelAfterAClockSetBack) {
  constexpr double kDay = 86400;
  struct Step {
    double jump;  // device-clock seconds, before the check
    bool spin;    // a spin at the new time, after the check
    bool enabled, free;
    const char* what;
  };
  note_wheel_spin(lib_stats::now());
  // The steps share one saved state, so each builds on those before it and their order cannot
  // change. In the last three the hour already waited is kept: 3600 + 82799 makes 86399 s, one
  // short of a day, and one second more gives the free spin.
  const Step steps[] = {
      {-3 * kDay, false, true, false, "a spin saved while the clock ran three days fast: as if spun now"},
      {700, false, false, false, "closed after its ten minutes"},
      {kDay - 700, true, true, true, "a day after the correction: the free spin"},
      {-2 * kDay, false, true, false, "set back two days after a spin: no spin"},
      {2 * kDay, false, true, false, "and forward again to the spin: no spin either"},
      {-2 * kDay, false, true, false, "back once more: still none"},
      {2 * kDay + 3600, false, false, false, "forward past the spin: counted from the spin"},
      {-2 * kDay, false, false, false, "set back again: an hour since the spin on that reading too"},
      {-2 * kDay, false, false, false, "and further back: the hour waited goes with it"},
      {kDay - 3601, false, false, false, "a second short of a day on the new reading"},
      {1, false, true, true, "a day on the new reading"},
  };
  for (const Step& s : steps) {
    h->jump_device_clock(s.jump);
    const WheelCheck w = check_wheel_of_fortune();
    EXPECT_EQ(w.enabled, s.enabled) << s.what;
    EXPECT_EQ(w.free, s.free) << s.what;
    // Spinning comes after the check, as the expected values describe the wheel before this spin.
    if (s.spin) note_wheel_spin(lib_stats::now());
  }
}

// A clock set back and put right again pays no free spin that a clock left alone would not
// have paid; only a jump forward cannot be told from the time passing. Nor does a hand-edited save.
TEST_F(Widgets, TheWheelPaysNoMoreForAClockMovedBackAndForthOrAnEditedSave) {
  constexpr double kDay = 86400, kYear = 365 * kDay;
  std::vector<double> every_day, year_back_and_right, into_the_gap;
  // Each round adds one real day to both lists. In the second the clock swings a year forward and
  // back within the round, with a look after each swing, so the fair number is again five.
  for (int i = 0; i < 5; ++i) {
    every_day.push_back(kDay);
    // The clock set back a year and put right a day later, again and again.
    for (double j : {i == 0 ? -kYear + kDay : kDay, kYear, -kYear}) year_back_and_right.push_back(j);
  }
  // Put right, then set back half a year, between the two readings seen: a spin a day.
  into_the_gap = {-kYear, kDay, kYear, -kYear / 2, kYear / 2, kDay};
  // The free spins taken over the clock's moves, a look after each.
  auto spins_over = [&](const std::vector<double>& jumps) {
    int spins = 0;
    for (double jump : jumps) {
      h->jump_device_clock(jump);
      // Takes a free spin the moment one is offered, as the greediest player would.
      if (!check_wheel_of_fortune().free) continue;
      note_wheel_spin(lib_stats::now());
      ++spins;
    }
    return spins;
  };
  struct Case {
    const char* what;
    std::vector<double> jumps;
    int spins;
  };
  for (const Case& c : {Case{"a clock left alone, five days", every_day, 5},
                        Case{"set back a year and put right a day later, five days", year_back_and_right, 5},
                        Case{"set back between the readings seen, two days", into_the_gap, 2},
                        Case{"a year forward", {kYear}, 1}}) {
    // Each case starts right after a spin, so no free one is owed from before. Even a whole year
    // forward then pays one spin and does not save up more.
    forget_the_wheel();
    note_wheel_spin(lib_stats::now());
    EXPECT_EQ(spins_over(c.jumps), c.spins) << c.what;
  }
  // Whatever a hand-edited save holds for the wheel's clock, the next day gives at most one spin.
  const double now = lib_stats::now();
  const Json values[] = {0, -1e300, 1e300, now - 1e9, now + 1e9, now - 86400, now + 86400, "text", Json::array({1e300, -1e300, 0}),
                         Json::object(), true};
  // Each value is tried in each key, with the other two left as a normal spin wrote them.
  for (const char* key : {"wof_last_spin", "wof_clock_back", "wof_clock_seen"})
    for (const Json& v : values) {
      forget_the_wheel();
      note_wheel_spin(lib_stats::now());
      lib_stats::set_game_data(key, v, true);
      // These moves add up to 80600 s, less than a day. One free spin is allowed, since a damaged
      // value may read as no spin at all, but a second would be a gain.
      EXPECT_LE(spins_over({0, 600, 3600, -3600, 50000, 30000}), 1) << key << " = " << v;
    }
}

TEST_F(Widgets, APrizeAddsItsQuantityWithoutUnlockingAndFlies) {
  auto hud = std::make_shared<Interface>();
  root->insert(hud);
  main_interface() = hud;
  int food = 0;
  // Looks for food that is not owned yet; with owned food the check that a prize does not unlock
  // it would mean nothing.
  for (const auto& f : items_def_food::all())
    if (!f.is_potion && !lib_stats::is_food_owned(f.id)) {
      food = f.id;
      break;
    }
  ASSERT_GT(food, 0);
  const double before = lib_stats::get_food_qty(food);
  give_prize(food, {{"qty", 2}});
  EXPECT_EQ(lib_stats::get_food_qty(food), before + 2);
  EXPECT_FALSE(lib_stats::is_food_owned(food));
  auto prize = prepare_prize_data(food);
  ASSERT_TRUE(prize);
  EXPECT_EQ((*prize)["width"], 84);
  std::size_t shown = 0;
  // Adds 1 for each item whose name begins with "prize_". Only give_prize puts one on the
  // interface, so preparing the data leaves the count at one.
  for (auto& [k, v] : hud->items) shown += k.rfind("prize_", 0) == 0;
  EXPECT_EQ(shown, 1u);
  // The prize has finished its flight and has taken itself out of the items.
  h->advance(1300);
  shown = 0;
  for (auto& [k, v] : hud->items) shown += k.rfind("prize_", 0) == 0;
  EXPECT_EQ(shown, 0u);
  // An unknown id is ignored when given and yields no data when prepared.
  give_prize(99999);
  EXPECT_FALSE(prepare_prize_data(99999));
}


// ---- furniture edit sticks ----

class Sticks : public Widgets {
 protected:
  // Sticks register themselves among the interface's items and share its price_button slot, so
  // they get a fully built one.
  void SetUp() override {
    Widgets::SetUp();
    hud = std::make_shared<Interface>();
    hud->create();
    root->insert(hud);
    main_interface() = hud;
  }
  // Drops this fixture's own reference before the base takes the stage down.
  void TearDown() override {
    hud.reset();
    Widgets::TearDown();
  }
  std::shared_ptr<EditButton> stick(const std::string& item, double x, double y, Json extra = Json::object()) {
    Json p{{"item", item}, {"def_name", "bathroom_floor"}, {"x", x}, {"y", y}};
    // Extra keys are merged last and so can override the defaults.
    p.update(extra);
    auto s = new_edit_button(p, [this, item](const NodePtr& pin, int dir) { calls.push_back({item, dir, pin}); });
    // Long enough for the stick to finish appearing, so that tests start with one that takes
    // touches.
    h->advance(1600);
    return s;
  }
  struct Call {
    std::string item;
    int direction;
    NodePtr pin;
  };
  std::shared_ptr<Interface> hud;
  std::vector<Call> calls;
};

TEST_F(Sticks, ANewVariantAtThePlayersLevelMarksThePinForTheStickslife) {
  lib_stats::set_stats_data("level", 5, true);
  auto s = stick("floor", 100, 200);
  ASSERT_TRUE(s);
  EXPECT_EQ(hud->items.at("button_edit_floor"), s);
  // At level 5 variant 2 is new to the player. Ids are kept as text keys of an object.
  EXPECT_EQ(s->new_ids, (Json{{"2", true}}));
  EXPECT_EQ(std::static_pointer_cast<engine::display::Image>(s->pin_on)->file, "images/interface/ui_edit_stick_on_new.png");
  // Buying the variant does not redraw the pin: its picture is chosen when the stick is made.
  lib_stats::save_owned_item("furniture", "bathroom_floor", 2);
  EXPECT_EQ(std::static_pointer_cast<engine::display::Image>(s->pin_on)->file, "images/interface/ui_edit_stick_on_new.png");
  lib_stats::set_stats_data("level", 7, true);
  // Made after the purchase and at level 7, this stick finds nothing new and takes the plain
  // picture; r selects the one ending in -2.
  auto plain = stick("other", 300, 200, {{"r", true}});
  EXPECT_TRUE(plain->new_ids.empty());
  EXPECT_EQ(std::static_pointer_cast<engine::display::Image>(plain->pin_on)->file, "images/interface/ui_edit_stick_on-2.png");
  // Without an interface there is nowhere to put a stick, so none is made. The interface is then
  // put back for the rest of the fixture.
  main_interface().reset();
  EXPECT_FALSE(new_edit_button({{"item", "x"}}));
  main_interface() = hud;
}

TEST_F(Sticks, ASecondPinClosesTheFirstAndOwnsThePriceButton) {
  auto a = stick("a", 100, 200), b = stick("b", 300, 200);
  tap(a->pin);
  ASSERT_EQ(calls.size(), 1u);
  // Opening reports direction 0, which sets it apart from the arrows' 1 and -1.
  EXPECT_EQ(calls[0].direction, 0);
  EXPECT_EQ(calls[0].pin->props["item"], "a");
  EXPECT_TRUE(a->expanded);
  // A stick takes no touches while it opens, so the 300 ms below must pass before its pin is tried
  // again.
  EXPECT_FALSE(a->is_enabled);  // opening
  h->advance(300);
  EXPECT_TRUE(a->is_enabled);
  EXPECT_EQ(hud->items.at("price_button"), a->price_button);
  tap(a->pin);  // the pin of an open stick changes nothing
  EXPECT_EQ(calls.size(), 1u);
  tap(b->pin);
  // The first stick counts as closed at once and the price slot already belongs to the second, but
  // its button and arrows go only after the closing run.
  EXPECT_FALSE(a->expanded);
  EXPECT_TRUE(b->expanded);
  EXPECT_EQ(hud->items.at("price_button"), b->price_button);
  h->advance(300);
  EXPECT_FALSE(a->price_button);
  EXPECT_FALSE(a->items.count("arrow_l"));
}

TEST_F(Sticks, ArrowsStepOnlyOnAReleaseInsideAndThePanelSwallowsTouches) {
  auto s = stick("a", 200, 200);
  tap(s->pin);
  h->advance(300);
  // Opening the stick has recorded a call of its own.
  calls.clear();
  tap(s->items.at("arrow_r"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].direction, 1);
  tap(s->items.at("arrow_l"));
  EXPECT_EQ(calls.back().direction, -1);
  calls.clear();
  slide_off(s->items.at("arrow_r"), 10, 10);
  EXPECT_TRUE(calls.empty());
  int below = 0;
  // Covers the whole stage from behind, so it would count a touch that slipped through the panel
  // at any place.
  auto under = std::make_shared<engine::display::Rect>(480, 320);
  under->x = 240;
  under->y = 160;
  under->add_touch_listener([&](const engine::TouchEvent&) { return ++below, true; });
  root->insert(0, under);
  tap(s->items.at("frame_m"));
  tap(s->items.at("frame_l"));
  EXPECT_EQ(below, 0);
}

TEST_F(Sticks, TheLockedNoteSideFollowsForceLocked) {
  auto up = stick("up", 100, 200), down = stick("down", 300, 200, {{"force_locked", "down"}}),
       reversed = stick("rev", 200, 100, {{"r", true}});
  for (auto& [s, y] : std::vector<std::pair<std::shared_ptr<EditButton>, double>>{{up, -22.5}, {down, 22}, {reversed, 22}}) {
    // Opened directly instead of by a tap, as only the layout matters here.
    s->expand(true);
    EXPECT_EQ(s->price_button->locked_info->y, y) << s->item;
  }
}


// ---- first run ----

TEST_F(Widgets, BirthYearsRunDownWithTheSeparatorAsTheFifteenthRow) {
  const auto rows = birth_year_rows(2024);
  // 2024 down to 1910 makes 115 years, and the separator brings the list to 116 rows. It stands at
  // index 14, so the years after it are one row further down than their distance from the first.
  ASSERT_EQ(rows.size(), 2024u - 1910 + 2);
  EXPECT_EQ(rows[0], "2024");
  EXPECT_EQ(rows[13], "2011");
  EXPECT_EQ(rows[14], "------");
  EXPECT_EQ(rows[15], "2010");
  EXPECT_EQ(rows.back(), "1910");
}

class FirstRun : public Widgets {
 protected:
  std::shared_ptr<StartupDialog> open(bool age_gate) {
    auto d = make_startup_dialog(age_gate);
    root->insert(d);
    h->advance(300);  // the pop
    return d;
  }
  void SetUp() override {
    Widgets::SetUp();
    // Recording starts before a dialog opens, so that none of its messages are missed.
    events = record("analytics_event");
  }
  std::shared_ptr<std::vector<Json>> events;
  int sent(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise; a message without a log_name counts as no
    // match.
    for (const Json& e : *events) n += e.value("log_name", "") == name;
    return n;
  }
};

TEST_F(FirstRun, TheAgeDecidesTheChildFlag) {
  // The harness's device clock stands in 2023: 2010 is 13 years back, 2009 is 14.
  struct Case {
    int steps;  // from the separator: -1 one row newer, +1 one row older
    std::string year;
    bool coppa;
    int owned;
  };
  // The two years on either side of the separator: a player of 13 still counts as a child, one of
  // 14 does not.
  for (const Case& c : std::vector<Case>{{-1, "2010", true, 1}, {1, "2009", false, 0}}) {
    events->clear();
    auto d = open(true);
    d->step(c.steps);
    // Lets the list finish moving before the chosen row is read.
    h->advance(300);
    ASSERT_EQ(d->selected_value(), c.year);
    d->on_accept();
    EXPECT_EQ(g->session["coppa"], c.coppa) << c.year;
    EXPECT_EQ(g->session["gpgs"], false);
    EXPECT_EQ(*lib_stats::get_game_data("tutorial_mode", true), false);
    ASSERT_EQ(sent("shopping_boat"), 1) << c.year;
    for (const Json& e : *events)
      if (e.value("log_name", "") == "shopping_boat") { EXPECT_EQ(e["log_params"]["owned"], c.owned) << c.year; }
    EXPECT_EQ(sent("tutorial_begin"), 1);
    d->destroy();
    d->remove_self();
    g->session.erase("coppa");
    // The chosen year outlives the dialog, so without this the second round would start from 2010
    // and not from the separator.
    welcome_selected_age().reset();
  }
}

TEST_F(FirstRun, TheSeparatorIsRefusedAndTheListStopsAtItsEnds) {
  auto d = open(true);
  // The list opens on the separator, which stands for no year. Accepting it sets no child flag and
  // does not begin the tutorial.
  EXPECT_FALSE(d->selected_value());
  d->on_accept();
  EXPECT_FALSE(g->session.contains("coppa"));
  EXPECT_EQ(sent("tutorial_begin"), 0);
  h->advance(50);
  EXPECT_GT(d->items.at("age_up")->x_scale, 1);  // bouncing
  EXPECT_GT(d->items.at("age_down")->x_scale, 1);
  // The title's line over the list says why, inside the list's frame, once however often the
  // player taps.
  auto hint = std::dynamic_pointer_cast<engine::display::Text>(d->find("age_missing"));
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text, lang_text("welcome_age_missing"));
  EXPECT_FALSE(d->find("age_title")->is_visible);
  auto group = std::dynamic_pointer_cast<engine::display::Group>(d->find("age_group"));
  ASSERT_TRUE(group && group->find("ui_bg_box"));
  const auto hb = hint->content_bounds(), fb = group->find("ui_bg_box")->content_bounds();
  EXPECT_TRUE(hb.x_min >= fb.x_min && hb.x_max <= fb.x_max && hb.y_min >= fb.y_min) << "inside the frame";
  // A second refusal must reuse the hint already shown, not add another line.
  d->on_accept();
  int lines = 0;
  for (const auto& n : group->children()) lines += n->name == "age_missing";
  EXPECT_EQ(lines, 1);
  // Twenty steps are more than the 14 rows above the separator, so the list has to stop at row 0.
  for (int i = 0; i < 20; ++i) d->step(-1);
  EXPECT_EQ(d->selected_row(), 0u);
  d->step(-1);
  EXPECT_EQ(d->selected_row(), 0u);
  // 200 steps are more than the list has rows, so it stops at the oldest year.
  for (int i = 0; i < 200; ++i) d->step(1);
  EXPECT_EQ(d->selected_value(), "1910");
}

TEST_F(FirstRun, WithoutTheAgeGateEveryPlayerIsAChild) {
  auto d = open(false);
  // No list is built, so there is no year to ask for: the child flag is set and the message about
  // the age is not sent.
  EXPECT_FALSE(d->list);
  d->on_accept();
  EXPECT_EQ(g->session["coppa"], true);
  EXPECT_EQ(g->session["gpgs"], false);
  EXPECT_EQ(sent("shopping_boat"), 0);
  EXPECT_EQ(sent("tutorial_begin"), 1);
}

TEST_F(FirstRun, TheChosenYearSurvivesARebuild) {
  auto d = open(true);
  d->step(1);
  d->step(1);
  const auto year = d->selected_value();
  // The dialog is fully gone before the next one opens, so the year can only come from what is
  // kept outside it.
  d->destroy();
  d->remove_self();
  auto again = open(true);
  EXPECT_EQ(again->selected_value(), year);
}

// The video button's sticker reads "AD" in white: two letters as tall as half the sticker, side
// by side, also when the faded button greys it; a white dash across it reads as nothing.
TEST(VideoButtonSticker, ReadsAsTwoLetters) {
  const auto px = engine::display::load_pixels(engine::display::AssetPaths().resolve("images/interface/ui_button_video_sticker.png"));
  // A placeholder picture would make the checks below meaningless, so it counts as a failure.
  ASSERT_FALSE(px.empty() || px.placeholder);
  auto white = [&](int x, int y) {
    // Pixels lie row by row with four bytes each, so pixel (x, y) starts at (y * w + x) * 4. The
    // fourth byte is the opacity: see-through white does not count.
    const std::uint8_t* d = &px.rgba[(std::size_t(y) * px.w + x) * 4];
    return d[3] > 200 && d[0] > 220 && d[1] > 220 && d[2] > 220;
  };
  int rows = 0, runs = 0;
  for (int y = 0; y < px.h; ++y) {
    bool any = false;
    for (int x = 0; x < px.w && !any; ++x) any = white(x, y);
    // Counts the rows with at least one white pixel, which gives the height of the mark.
    rows += any;
  }
  for (int x = 0, was = 0; x < px.w; ++x) {
    int here = 0;
    for (int y = 0; y < px.h && !here; ++y) here = white(x, y);
    // Counts the places where a column with white follows one without. Two letters with a gap
    // between them give 2, a dash gives only 1.
    runs += here && !was;
    was = here;
  }
  EXPECT_GE(rows, px.h / 2) << "the white mark's rows";
  EXPECT_GE(runs, 2) << "the letters side by side";
}

}  // namespace
}  // namespace game::home_lib_interface
