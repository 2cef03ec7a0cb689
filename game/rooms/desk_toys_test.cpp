// The globe (steps, flicks, the slowdown and the saved frame) and the newton balls.
#include "game/rooms/desk_toys.hpp"

#include "engine/display/stage.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

class DeskToys : public RoomsTest {
 protected:
  // The sprites advance on a stage.
  void SetUp() override {
    RoomsTest::SetUp();
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
  }
  void TearDown() override {
    stage->detach();
    stage.reset();
    RoomsTest::TearDown();
  }
  inv::GlobePtr globe() { return inv::new_globe(Json{{"save_id", "bdr_globe"}}, stage.get()); }
  std::shared_ptr<engine::display::Stage> stage;
  // One touch event; x_start is where the touch began.
  engine::TouchEvent ev(engine::TouchPhase phase, double x, double x_start) {
    engine::TouchEvent e{0, phase, x, 0, x_start, 0};
    e.time = h->rt().time_ms();
    return e;
  }
  void drag(const inv::GlobePtr& g, std::initializer_list<double> xs, double wait_before_release = 0) {
    const double x0 = *xs.begin();
    g->touch(ev(engine::TouchPhase::began, x0, x0));
    double last = x0;
    for (auto it = xs.begin() + 1; it != xs.end(); ++it) {
      h->advance(20);
      g->touch(ev(engine::TouchPhase::moved, *it, x0));
      last = *it;
    }
    h->advance(wait_before_release);
    g->touch(ev(engine::TouchPhase::ended, last, x0));
  }
  Json* saved() { return lib_stats::get_game_data("bdr_globe"); }
};

TEST_F(DeskToys, DragsStepOneFramePerMoveAndWrapBothWays) {
  auto g = globe();
  const int n = g->frames();
  ASSERT_GE(n, 5);
  drag(g, {100, 120}, 300);  // 20 units in one move: one frame
  EXPECT_EQ(g->forward_frame(), 2);
  ASSERT_TRUE(saved());
  EXPECT_EQ(*saved(), 2);
  drag(g, {100, 95, 90, 85, 80}, 300);  // four leftward moves of 5 from 2: 1, n, n - 1, n - 2
  EXPECT_EQ(g->forward_frame(), n - 2);
  drag(g, {100, 103}, 300);  // under 5 units: no step
  EXPECT_EQ(g->forward_frame(), n - 2);
  drag(g, {100, 105, 110, 115}, 300);  // and on past n to 1
  EXPECT_EQ(g->forward_frame(), 1);
  EXPECT_FALSE(g->spinning());
}

TEST_F(DeskToys, AFlickSpinsTwentyFiveAdvancesAndSavesInForwardNumbering) {
  auto spins = record("daily_challenge");
  auto g = globe();
  const int n = g->frames();
  // A flick to the left: its direction comes from the whole touch, not the last move.
  drag(g, {100, 80, 85});
  ASSERT_TRUE(g->spinning());
  EXPECT_EQ(g->curr_seq, "backward");
  EXPECT_EQ(spins->size(), 1u);
  EXPECT_EQ((*spins)[0]["task"], "globe_spin");
  EXPECT_DOUBLE_EQ(g->globe->time_scale, 2);
  const int start = g->forward_frame();
  int advances = 0, wraps = 0;
  g->globe->add_sprite_listener([&](const engine::display::SpriteEvent& e) {
    advances += e.phase == engine::display::SpriteEvent::next;
    wraps += e.phase == engine::display::SpriteEvent::loop;
  });
  h->advance(10000);
  EXPECT_FALSE(g->spinning());
  EXPECT_EQ(advances, 25);
  EXPECT_EQ(g->curr_seq, "forward");
  // Backward from the start frame: 25 advances plus each wrap, counted in forward numbering.
  const int steps = 25 + wraps;
  EXPECT_EQ(g->forward_frame(), ((start - 1 - steps) % n + n) % n + 1);
  ASSERT_TRUE(saved());
  EXPECT_EQ(*saved(), g->forward_frame());
  EXPECT_EQ(spins->size(), 1u);
}

TEST_F(DeskToys, ReleasesThatAreNoFlick) {
  auto spins = record("daily_challenge");
  auto g = globe();
  drag(g, {100, 120, 100});  // back at the start x: never a flick, saves
  EXPECT_FALSE(g->spinning());
  EXPECT_EQ(*saved(), 1);
  drag(g, {100, 120}, 260);  // too long after the last step
  EXPECT_FALSE(g->spinning());
  EXPECT_TRUE(spins->empty());
  // A touch on a spinning globe stops it at once.
  drag(g, {100, 120});
  ASSERT_TRUE(g->spinning());
  g->touch(ev(engine::TouchPhase::began, 50, 50));
  EXPECT_FALSE(g->spinning());
}

TEST_F(DeskToys, TheSavedFrameIsShownAgainAndABadOneShowsFrameOne) {
  for (auto [value, frame] : std::vector<std::pair<Json, int>>{{Json(4), 4}, {Json(2.5), 1}, {Json(99), 1}, {Json("3"), 1}}) {
    lib_stats::set_game_data("bdr_globe", value);
    EXPECT_EQ(inv::new_globe(Json{{"save_id", "bdr_globe"}})->forward_frame(), frame) << value;
  }
  auto g = inv::new_globe(Json{{"no_shadow", true}});
  EXPECT_FALSE(g->items.count("shadow"));
  g->enable(false);
  EXPECT_FALSE(g->touch(ev(engine::TouchPhase::began, 0, 0)));
}

TEST_F(DeskToys, NewtonBallsStartAndStopAtFrameOne) {
  std::vector<bool> reports;
  auto b = inv::new_newton_balls(Json::object(), stage.get(), [&](const engine::TouchEvent&, bool on) { reports.push_back(on); });
  EXPECT_FALSE(b->playing());
  rooms::clear_played();
  b->touch({0, engine::TouchPhase::began, 0, 0});
  EXPECT_TRUE(b->playing());
  EXPECT_EQ(played("newton_ball"), 1);  // the start from frame 1
  h->advance(450);
  EXPECT_GE(played("newton_ball"), 2);  // frame 5 came round
  b->touch({0, engine::TouchPhase::began, 0, 0});
  EXPECT_FALSE(b->playing());
  EXPECT_EQ(b->balls->frame(), 1);
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace game::rooms::testing
