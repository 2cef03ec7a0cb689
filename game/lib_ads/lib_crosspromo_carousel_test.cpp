// The cross-promotion icon button and carousel over cached data: rotation, paging by
// flicks, drags and arrows, and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/display/stage.hpp"
#include "engine/native/native.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_crosspromo_icon {
namespace {

// Runs the module's widgets on a stage driven by the harness clock and touches. The policy and
// opens lists record what the module reports to the banner hook and the bus, so the tests can
// check those calls and their order.
class Carousels : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    engine::native::NativeSettings ns;
    ns.paths.documents = docs;
    native = std::make_unique<engine::native::NativeServices>(h->rt(), std::make_shared<engine::display::Group>(), ns);
    g->native = native.get();
    g->zerilo_settings.update({{"showAds", true}, {"show_crosspromo_icon", true}});
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    h->inspector().watch(stage, nullptr);
    g->utils.check_show_banner = [this](const std::string& reason, const std::string& phase) { policy.push_back(reason + " " + phase); };
    h->rt().bus().add("on_crosspromo_open", [this](Json& e) { opens.push_back(e.value("mode", false)); });
  }
  // Widgets are destroyed while the stage, the bus and the native services still exist, because
  // ending a carousel calls the banner hook and posts an event. destroy() reaches just the
  // carousel the icon button opened, so one made by open_at is ended on its own.
  void TearDown() override {
    destroy();
    if (button) button->destroy();
    button.reset();
    if (carousel) carousel->destroy();
    carousel.reset();
    parental_gate::close();
    g->stage.reset();
    stage->detach();
    g->native = nullptr;
    native.reset();
    RoomsTest::TearDown();
  }
  // n promoted games "game.1".. with their pictures on disk, then the module's start.
  void games(int n, std::vector<double> display_times = {}) {
    // display_times covers the first games in order; a game past its end gets no display_time and
    // falls back to the module's 60 seconds.
    Json list = Json::array();
    std::filesystem::create_directories(docs / "crosspromo");
    for (int i = 1; i <= n; ++i) {
      const std::string k = std::to_string(i);
      Json e{{"app_sku", "game." + k}, {"app_name", "Game " + k}, {"app_url", "https://store.example.com/" + k}, {"position", i},
             {"icon", {{"image", "h/icon_" + k + ".png"}, {"width", 30}, {"height", 30}}},
             {"image_landscape", {{"image", "h/wide_" + k + ".png"}, {"width", 480}, {"height", 320}}}};
      if (std::size_t(i) <= display_times.size()) e["display_time"] = display_times[std::size_t(i - 1)];
      list.push_back(e);
      // The module stores a picture under the last segment of its address, so h/icon_1.png becomes
      // icon_1.png here. It publishes the list once the files exist, whatever bytes they hold.
      for (const std::string& f : {"icon_" + k + ".png", "wide_" + k + ".png"}) std::ofstream(docs / "crosspromo" / f) << "png";
    }
    // The cache must be saved before init reads it. No time stamp is saved beside it, and init
    // takes a missing one as the present, so no request starts.
    utils::saveTable({{"assets_data", list}}, "crosspromo_icon.json");
    init();
  }
  std::shared_ptr<Carousel> open_at(const std::optional<std::string>& sku) {
    carousel = new_crosspromo(sku);
    // Longer than the 200 ms fade, whose completion sets enabled to true.
    h->advance(250);  // the fade-in
    return carousel;
  }
  int middle() { return carousel->get_middle_creative().first; }
  // Starts at height 160 and moves in two equal steps, each after half of ms, then lifts at the
  // end point. Distance, time and y2 thus decide whether the module sees a flick or a slow drag.
  void drag(double x1, double x2, double ms, double y2 = 160) {
    h->touch(0, engine::TouchPhase::began, x1, 160);
    h->advance(ms / 2);
    h->touch(0, engine::TouchPhase::moved, (x1 + x2) / 2, (160 + y2) / 2);
    h->advance(ms / 2);
    h->touch(0, engine::TouchPhase::moved, x2, y2);
    h->touch(0, engine::TouchPhase::ended, x2, y2);
    h->advance(17);
  }
  // Reads the number after "icon_" in the visible item's name, so icon_3 gives 3; 0 means that no
  // icon is visible.
  int shown_icon() {
    int shown = 0;
    for (auto& [k, n] : button->items)
      if (n->is_visible) shown = std::stoi(k.substr(5));
    return shown;
  }

  std::unique_ptr<engine::native::NativeServices> native;
  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<IconButton> button;
  std::shared_ptr<Carousel> carousel;
  std::vector<std::string> policy;
  std::vector<bool> opens;
};

TEST_F(Carousels, FlicksTurnOnePageSlowDragsSnapBackAndLongDragsSettle) {
  games(5);
  open_at("game.3");
  EXPECT_EQ(middle(), 3);
  EXPECT_DOUBLE_EQ(carousel->pages[2]->x, 0);
  ASSERT_TRUE(carousel->items.count("arrow_left") && carousel->items.count("dots"));
  // A flick to the right shows page 2, two to the left page 4.
  drag(240, 290, 100);
  // 700 ms outlasts the 500 ms page turn that a flick starts.
  h->advance(700);
  EXPECT_EQ(middle(), 2);
  EXPECT_DOUBLE_EQ(carousel->pages[1]->x, 0);
  auto dots = std::static_pointer_cast<lib_object::LibObject>(carousel->items["dots"]);
  EXPECT_TRUE(dots->items["dot_on_2"]->is_visible);
  EXPECT_FALSE(dots->items["dot_on_3"]->is_visible);
  drag(240, 190, 100);
  h->advance(700);
  drag(240, 190, 100);
  h->advance(700);
  EXPECT_EQ(middle(), 4);
  // Too steep or too slow is no flick: it snaps back.
  drag(240, 270, 100, 230);
  // The drag went 30 across and 70 down, about 67 degrees from level, while a flick must stay
  // under 30 degrees.
  h->advance(700);
  EXPECT_EQ(middle(), 4);
  // 100 units in 600 ms breaks the 250 ms limit of a flick, and on a page 480 wide it is less than
  // half the width, so page 4 is still the middle one when the finger lifts.
  drag(240, 340, 600);
  h->advance(700);
  EXPECT_EQ(middle(), 4);
  EXPECT_DOUBLE_EQ(carousel->pages[3]->x, 0);
  // A slow drag of more than half a width settles on the page then in the middle.
  drag(400, 80, 600);
  // With pages 480 wide, page 4 ends the drag at -320 and page 5 at 160. Page 5 is then within
  // half a width of the middle, so it is the one that snaps to 0.
  h->advance(1000);
  EXPECT_EQ(middle(), 5);
  EXPECT_DOUBLE_EQ(carousel->pages[4]->x, 0);
  // Past the last page comes the first.
  ASSERT_TRUE(h->tap("arrow_right"));
  h->advance(700);
  EXPECT_EQ(middle(), 1);
  ASSERT_TRUE(h->tap("arrow_left"));
  h->advance(700);
  EXPECT_EQ(middle(), 5);
}

TEST_F(Carousels, ArrowsWaitForTheirTurnAndADragStopsIt) {
  games(3);
  open_at("game.9");  // not in the list: the first page
  EXPECT_EQ(middle(), 1);
  ASSERT_TRUE(h->tap("arrow_right"));
  // 100 ms is well inside the 500 ms turn, so the arrows are still off.
  h->advance(100);
  EXPECT_TRUE(carousel->arrows_disabled);
  ASSERT_TRUE(h->tap("arrow_right"));  // ignored while the turn runs
  h->advance(700);
  EXPECT_EQ(middle(), 2);
  EXPECT_FALSE(carousel->arrows_disabled);
  // A touch during the turn stops it where it is and frees the arrows.
  ASSERT_TRUE(h->tap("arrow_right"));
  h->advance(150);
  h->touch(0, engine::TouchPhase::began, 240, 160);
  h->advance(17);
  EXPECT_FALSE(carousel->arrows_disabled);
  // Page 2 is the one the interrupted turn was moving; if the tween still ran, its x would change
  // during the next 300 ms.
  const double stopped = carousel->pages[1]->x;
  h->advance(300);
  EXPECT_DOUBLE_EQ(carousel->pages[1]->x, stopped);
  h->touch(0, engine::TouchPhase::ended, 240, 160);
  // The finger lifts where it landed, so this is no flick. The snap takes the remaining distance
  // plus 100 ms, which fits well within 900 ms.
  h->advance(900);
  EXPECT_DOUBLE_EQ(carousel->pages[std::size_t(middle() - 1)]->x, 0);
}

TEST_F(Carousels, OneGameHasNoArrowsOrDotsAndTwoGamesReachEachOtherBothWays) {
  games(1);
  open_at(std::nullopt);
  EXPECT_FALSE(carousel->items.count("arrow_left"));
  EXPECT_FALSE(carousel->items.count("dots"));
  drag(240, 400, 300);
  EXPECT_DOUBLE_EQ(carousel->pages[0]->x, 0);
  // open_at merely replaces the fixture's pointer, so the first carousel has to be ended here to
  // leave the stage.
  carousel->destroy();

  // This second init in the same run reads the cache again, which is how the list grows from one
  // game to two.
  games(2);
  open_at("game.1");
  // With two pages the previous and the next page are the same one, so either arrow leads from 1
  // to 2 and back to 1.
  for (const char* arrow : {"arrow_left", "arrow_right"}) {
    SCOPED_TRACE(arrow);
    ASSERT_TRUE(h->tap(arrow));
    h->advance(700);
    EXPECT_EQ(middle(), 2);
    ASSERT_TRUE(h->tap(arrow));
    h->advance(700);
    EXPECT_EQ(middle(), 1);
  }
}

TEST_F(Carousels, TheDownloadButtonGoesThroughTheGateAndClosingGivesTheKeysBack) {
  games(2);
  g->zerilo_settings["parental_gate"] = false;
  open_at("game.2");
  EXPECT_TRUE(g->KEY_EVENT_BLOCKED);
  auto page = carousel->pages[1];
  auto download = page->items["download_button"];
  double x = 0, y = 0;
  // Gives the screen position of the button holder's own origin, where the touch lands.
  download->local_to_content(0, 0, x, y);
  h->touch(0, engine::TouchPhase::began, x, y);
  h->touch(0, engine::TouchPhase::ended, x, y);
  // The address is opened from the end of the tap's 210 ms bounce, not from the touch itself.
  h->advance(400);
  ASSERT_FALSE(native->launcher.requests().empty());
  EXPECT_EQ(native->launcher.requests().back().details.value("url", ""), "https://store.example.com/2");
  EXPECT_FALSE(carousel->destroyed());  // the carousel stays open
  // The back key fades it out and ends it.
  h->key("back");
  h->advance(300);
  EXPECT_TRUE(carousel->destroyed());
  EXPECT_FALSE(g->KEY_EVENT_BLOCKED);
  // There is no "open" entry because the icon button's tap reports the opening, and this carousel
  // was made directly.
  EXPECT_EQ(policy, std::vector<std::string>{"crosspromo close"});
  EXPECT_EQ(opens, std::vector<bool>{false});
  // The close button does the same.
  open_at(std::nullopt);
  ASSERT_TRUE(h->tap("close"));
  // The bounce of 210 ms and the fade of 200 ms run one after the other.
  h->advance(500);
  EXPECT_TRUE(carousel->destroyed());
}

TEST_F(Carousels, TheIconRotatesByDisplayTimePausesWhileOpenAndANewButtonGoesOn) {
  games(3, {2, 3});
  button = new_crosspromo_button();
  stage->insert(button);
  button->x = 300;
  button->y = 30;
  EXPECT_TRUE(button->is_visible);
  EXPECT_EQ(shown_icon(), 1);
  // Just past the first game's 2 seconds; the second game then gets its 3 seconds below.
  h->advance(2100);
  EXPECT_EQ(shown_icon(), 2);
  h->advance(3100);
  EXPECT_EQ(shown_icon(), 3);
  // A tap opens the carousel at the shown game; the rotation waits until it closes.
  ASSERT_TRUE(h->tap("icon_3"));
  h->advance(500);
  ASSERT_TRUE(crosspromo_obj());
  EXPECT_EQ(opened().back(), "game.3");
  EXPECT_EQ(opens, std::vector<bool>{true});
  EXPECT_EQ(policy, std::vector<std::string>{"crosspromo open"});
  // The third game has no display_time, so its 60 seconds would have run out here if opening had
  // not cancelled the timer.
  h->advance(70000);
  EXPECT_EQ(shown_icon(), 3);
  destroy();
  EXPECT_FALSE(crosspromo_obj());
  // Closing sets a 250 ms timer for the next icon, and after icon 3 of 3 comes icon 1.
  h->advance(300);
  EXPECT_EQ(shown_icon(), 1);
  // A new button continues after the last icon shown.
  h->advance(2100);
  EXPECT_EQ(shown_icon(), 2);
  // The destroyed button leaves its icon number, 2, in the module, and the next button advances
  // from there to 3.
  button->destroy();
  button = new_crosspromo_button();
  EXPECT_EQ(shown_icon(), 3);
}

TEST_F(Carousels, TheButtonWaitsHiddenUntilTheSettingTurnsOn) {
  g->zerilo_settings["show_crosspromo_icon"] = false;
  games(2);
  button = new_crosspromo_button();
  EXPECT_FALSE(button->is_visible);
  // The pictures are ready and ads are on, so the setting alone keeps the button hidden, and
  // can_be_visible remembers that.
  EXPECT_TRUE(button->can_be_visible);
  g->zerilo_settings["show_crosspromo_icon"] = true;
  h->rt().bus().post("remote_config_event", Json{{"status", "updated"}});
  // 50 ms falls in the first 150 ms step of the pop-in, while the scale is still growing.
  h->advance(50);
  EXPECT_TRUE(button->is_visible);
  EXPECT_LT(button->x_scale, 1.0);  // popping in
  h->advance(400);
  EXPECT_DOUBLE_EQ(button->x_scale, 1);
  // Turned off again, it shrinks away.
  g->zerilo_settings["show_crosspromo_icon"] = false;
  h->rt().bus().post("remote_config_event", Json{{"status", "updated"}});
  h->advance(300);
  EXPECT_FALSE(button->is_visible);
}

}  // namespace
}  // namespace game::lib_crosspromo_icon
