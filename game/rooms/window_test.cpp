// The window: the blind's travel and light, dragging and releasing it, and the bedroom's window.
#include "game/rooms/window.hpp"

#include "game/rooms/room_scene.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

// Keeps the parent group as a member, since new_window() takes a raw pointer and the group must
// live on after make() returns. A second make() replaces the group.
class Windows : public RoomsTest {
 protected:
  inv::WindowPtr make(Json p = Json::object()) {
    group = std::make_shared<engine::display::Group>();
    return inv::new_window(p, group.get());
  }
  // touch() reads the phase, id and y, so the x of 240 has no effect on these tests.
  static engine::TouchEvent at(engine::TouchPhase ph, double y) { return {0, ph, 240, y}; }
  std::shared_ptr<engine::display::Group> group;
};

TEST_F(Windows, TheBlindTravelsWithinItsRangeAndGivesTheLight) {
  auto w = make();
  ASSERT_TRUE(w->items.count("cover"));
  struct Case {
    double y, blind, light;
  } cases[] = {{100, 46.5, 1}, {-100, -46.5, 0}, {23.25, 23.25, 0.5}, {-10, -10, 0}, {0, 0, 0}};
  // The last case leaves the blind at 0, which the relative move below starts from: 0 + 40 = 40.
  for (const auto& c : cases) {
    w->set_cover(c.y);
    EXPECT_EQ(w->items["cover"]->y, c.blind) << c.y;
    EXPECT_DOUBLE_EQ(w->get_light(), c.light) << c.y;
  }
  w->set_cover(40, true);
  EXPECT_EQ(w->items["cover"]->y, 40);
  EXPECT_EQ(w->items["cover_touch"]->width(), 129);
  EXPECT_EQ(w->items["cover_touch"]->height(), 89);
}

TEST_F(Windows, AWindowWithoutABlindTakesNoTouchAndIsDark0) {
  auto w = make();
  w->items["cover"]->remove_self();
  // touch() and get_light() look the blind up in items, so taking the image off the display alone
  // would not be enough.
  w->items.erase("cover");
  EXPECT_EQ(w->get_light(), 0);
  EXPECT_FALSE(w->touch(at(engine::TouchPhase::began, 100)));
}

TEST_F(Windows, DraggingSoundsEverySixUnitsAndReleasingNosesAndCountsTheEnds) {
  auto w = make();
  w->set_cover(0);
  std::vector<double> ended;
  w->ended_callback = [&](double y) { ended.push_back(y); };
  auto nosing = record("nosing");
  auto challenges = record("daily_challenge");
  using engine::TouchPhase;
  w->touch(at(TouchPhase::began, 100));
  // The blind follows in steps of 1 and sounds once it is more than 5 from the last sounding
  // place: at 6, 12, 18, 24 and 30.
  for (int i = 1; i <= 30; ++i) w->touch(at(TouchPhase::moved, 100 + i));
  EXPECT_EQ(played("shade_move"), 5);
  w->touch(at(TouchPhase::ended, 130));
  EXPECT_EQ(played("shade_release"), 1);
  ASSERT_EQ(ended.size(), 1u);
  // The callback gets the release point, before the bounce lifts the blind.
  EXPECT_EQ(ended[0], 30);
  ASSERT_EQ(nosing->size(), 1u);
  EXPECT_EQ((*nosing)[0]["target"], "cover");
  EXPECT_EQ((*nosing)[0]["item"], w->idx);
  EXPECT_EQ(challenges->size(), 0u);  // between the middle and the bottom
  // The release bounce ends where the blind was let go.
  h->advance(1300);
  // The rise takes 150 ms and the fall 1000 ms, so 1300 ms covers both.
  EXPECT_NEAR(w->items["cover"]->y, 30, 1e-6);
}

TEST_F(Windows, ReleasingAtTheEndsSendsTheChallengeExceptInAFriendsHome) {
  using engine::TouchPhase;
  auto challenges = record("daily_challenge");
  // Press and release share one y, so the blind stays where set_cover() put it. The press also
  // cancels the bounce of the previous release.
  auto release_at = [&](const inv::WindowPtr& w, double y) {
    w->set_cover(y);
    w->touch(at(TouchPhase::began, 100));
    w->touch(at(TouchPhase::ended, 100));
  };
  auto w = make();
  release_at(w, 46.5);
  // 20 gives a light of about 0.43 and posts nothing, while -30 is limited to 0 and counts as
  // opened without reaching the top.
  release_at(w, 20);
  release_at(w, -30);
  ASSERT_EQ(challenges->size(), 2u);
  EXPECT_EQ((*challenges)[0]["task"], "window_closed");
  EXPECT_EQ((*challenges)[1]["task"], "window_opened");
  lib_stats::state().friend_mode = true;
  release_at(w, 46.5);
  // The flag belongs to the shared stats and not to the window, so it is put back before the
  // check.
  lib_stats::state().friend_mode = false;
  EXPECT_EQ(challenges->size(), 2u);
}

TEST_F(Windows, TheBedroomShowsItsWindowWithTheStoredBlindAndTheNightView) {
  lib_stats::set_game_data("bedroom_window_cover", 30);
  lib_stats::set_game_data("night", 1);
  auto room = inv::new_room(inv::RoomParams{"bedroom", 970, std::nullopt, std::nullopt});
  lib_stats::set_game_data("daytime", 2);
  build_home_room(*room, [](const std::string&) { return 1; });
  room->on_create();
  auto w = std::dynamic_pointer_cast<inv::Window>(room->items["window"]);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->items["cover"]->y, 30);
  EXPECT_TRUE(w->items.count("view"));
  // Calls the handler the room installed, without a drag, to see that it stores the new position.
  w->ended_callback(12);
  EXPECT_EQ(*lib_stats::get_game_data("bedroom_window_cover"), 12);
  // A stored blind that is not a number leaves it where its image puts it.
  lib_stats::set_game_data("bedroom_window_cover", "low");
  auto again = inv::new_room(inv::RoomParams{"bedroom", 970, std::nullopt, std::nullopt});
  build_home_room(*again, [](const std::string&) { return 1; });
  // create() applies cover_y when it is a number, so here the blind keeps the -20 it was drawn
  // with.
  EXPECT_EQ(std::dynamic_pointer_cast<inv::Window>(again->items["window"])->items["cover"]->y, -20);
}

}  // namespace
}  // namespace game::rooms::testing
