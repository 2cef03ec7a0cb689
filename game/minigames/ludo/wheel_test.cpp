// The wheel die: release speeds, the clockwise-only drag, the turning at two frame rates, the
// pegs bending the pointer, the rest only with the pointer at rest, and the face read.
#include "game/minigames/ludo/wheel.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace game::minigame_ludo {
namespace {

TEST(LudoWheel, ThePointerTableIsTheShippedOne) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_ludo.json");
  const Json t = Json::parse(f, nullptr, false);
  const Json& rows = t["wheel"]["pointers"];
  ASSERT_EQ(rows.size(), 4u);
  for (int s = 0; s < 4; ++s) {
    const Pointer& p = pointers()[s];
    EXPECT_DOUBLE_EQ(rows[s]["pivot"][0].get<double>(), p.pivot.x);
    EXPECT_DOUBLE_EQ(rows[s]["pivot"][1].get<double>(), p.pivot.y);
    EXPECT_DOUBLE_EQ(rows[s]["rest"].get<double>(), p.rest);
    EXPECT_DOUBLE_EQ(rows[s]["check_offset"].get<double>(), p.check_offset);
    EXPECT_DOUBLE_EQ(rows[s]["check_multiply"].get<double>(), p.check_multiply);
    // The pivot is the base point turned and moved back along the pointer, as the table says.
    const double bx = rows[s]["base"][0].get<double>(), by = rows[s]["base"][1].get<double>();
    const double turn = (s % 2 == 0 ? -70.0 : -45.0) * 3.14159265358979323846 / 180;
    const double x = bx * std::cos(turn) - by * std::sin(turn), y = bx * std::sin(turn) + by * std::cos(turn);
    const double rest = p.rest * 3.14159265358979323846 / 180;
    EXPECT_NEAR(x - 14 * std::sin(-rest), p.pivot.x, 0.01) << s + 1;
    EXPECT_NEAR(y - 14 * std::cos(-rest), p.pivot.y, 0.01) << s + 1;
  }
  EXPECT_EQ(t["wheel"]["faces"], Json(kFaces));
}

TEST(LudoWheel, ReleaseSpeedsAreBanded) {
  engine::Random rnd(7);
  for (int i = 0; i < 200; ++i) {
    const double tap = release_speed(0, rnd), flick = release_speed(25, rnd), mid = release_speed(0.75, rnd);
    EXPECT_GE(tap, 1.4 - 1e-9);
    EXPECT_LE(tap, 2.8 + 1e-9);
    EXPECT_GE(flick, 2 - 1e-9);
    EXPECT_LE(flick, 3 + 1e-9);
    EXPECT_DOUBLE_EQ(mid, 1.5);
    const double push = computer_push(rnd);
    EXPECT_GE(push, 1.4 - 1e-9);
    EXPECT_LE(push, 2.8 + 1e-9);
  }
}

TEST(LudoWheel, ADragFollowsClockwiseOnlyAndEveryReleaseSpins) {
  engine::Random rnd(3);
  Wheel w;
  Gesture g;
  g.reset(w, 0, 0);
  g.move(w, -20, 10);  // counter-clockwise: the wheel stays
  g.move(w, -40, 20);
  EXPECT_DOUBLE_EQ(w.rotation, 0);
  EXPECT_EQ(g.direction, -1);
  const double s = g.release(w, 30, rnd);
  EXPECT_GE(s, 1.4 - 1e-9);
  EXPECT_LE(s, 2.8 + 1e-9);

  Wheel c;
  Gesture h;
  h.reset(c, 0, 0);
  h.move(c, 10, 10);
  h.move(c, 30, 20);
  EXPECT_DOUBLE_EQ(c.rotation, 30);
  EXPECT_EQ(h.direction, 1);
  // 30 degrees in 20 ms is a fast flick: capped.
  const double f = h.release(c, 20, rnd);
  EXPECT_GE(f, 2 - 1e-9);
  EXPECT_LE(f, 3 + 1e-9);

  // Over the fling window the measure restarts from the last stretch.
  Wheel slow;
  Gesture k;
  k.reset(slow, 0, 0);
  k.move(slow, 90, 500);  // resets first: this stretch starts now
  EXPECT_DOUBLE_EQ(k.reset_time, 500);
  k.move(slow, 100, 520);
  EXPECT_DOUBLE_EQ(slow.rotation, 10);
  EXPECT_DOUBLE_EQ(k.release(slow, 520, rnd), 1.0);  // 10 degrees in 20 ms: 0.5, used as it is
}

TEST(LudoWheel, CrossingZeroClockwiseCountsAsClockwise) {
  Wheel w;
  w.rotation = 350;
  Gesture g;
  g.reset(w, 0, 0);
  g.move(w, 20, 10);
  EXPECT_EQ(g.direction, 1);
  EXPECT_DOUBLE_EQ(w.rotation, 10);
  EXPECT_DOUBLE_EQ(g.start_rotation, 10);  // and the measure restarts there
}

struct SpinRun {
  int frames = 0;
  double degrees = 0;
  int face = 0;
  bool bent_at_rest = false;
  int clicks_1 = 0, clicks_2 = 0;
};

SpinRun run(double fps, double speed, int seat) {
  Wheel w;
  w.hand_to(seat);
  w.speed = speed;
  SpinRun out;
  double last = w.rotation;
  while (out.frames < 100000) {
    ++out.frames;
    const auto f = w.spin(fps);
    out.clicks_1 += f.click_1;
    out.clicks_2 += f.click_2;
    if (f.face) {
      out.face = *f.face;
      double bend = std::fabs(mod360(w.pointer_rotation) - mod360(pointers()[seat - 1].rest));
      out.bent_at_rest = std::min(bend, 360 - bend) >= 10;
      break;
    }
  }
  out.degrees = w.rotation - last;
  return out;
}

TEST(LudoWheel, ItComesToRestOnlyWithThePointerAtRestAndReadsAFace) {
  for (int seat = 1; seat <= 4; ++seat)
    for (double speed : {1.0, 1.4, 2.1, 2.8, 3.0})
      for (double fps : {30.0, 60.0}) {
        const SpinRun r = run(fps, speed, seat);
        EXPECT_LT(r.frames, 100000);
        EXPECT_FALSE(r.bent_at_rest) << seat << " " << speed << " " << fps;
        EXPECT_NE(std::find(kFaces.begin(), kFaces.end(), r.face), kFaces.end());
        EXPECT_GT(r.clicks_1, 0);
      }
}

TEST(LudoWheel, SixtyFramesTurnAsFastButSlowMoreGently) {
  Wheel a, b;
  a.speed = b.speed = 2;
  a.spin(30);
  b.spin(60);
  b.spin(60);
  // The first frame turns by the speed it starts with: one 30 fps frame = two 60 fps frames
  // within the decay of the first.
  EXPECT_DOUBLE_EQ(a.rotation, 20);
  EXPECT_NEAR(b.rotation, 10 + 10 * 0.99, 1e-9);
  EXPECT_DOUBLE_EQ(*a.speed, 2 * 0.97);
  // A whole spin lasts longer in seconds at 60 fps.
  EXPECT_GT(run(60, 2, 1).frames / 60.0, run(30, 2, 1).frames / 30.0);
}

TEST(LudoWheel, TheFaceIsTheSectorUnderThePointersTip) {
  // With the wheel turned by whole sectors the face under a pointer at rest steps through
  // the printed order backwards (the wheel turns clockwise under a fixed pointer).
  for (int seat = 1; seat <= 4; ++seat) {
    Wheel w;
    w.hand_to(seat);
    const int first = w.face();
    const int at = static_cast<int>(std::find(kFaces.begin(), kFaces.end(), first) - kFaces.begin());
    for (int k = 1; k < 6; ++k) {
      w.rotation = 60.0 * k;
      EXPECT_EQ(w.face(), kFaces[(at - k + 6) % 6]) << "seat " << seat << " turned " << k;
    }
  }
  // Pointer 1 at rest hangs its tip at 290 degrees from the top: sector 6.
  Wheel w;
  w.hand_to(1);
  EXPECT_EQ(w.face(), 4);
}

}  // namespace
}  // namespace game::minigame_ludo
