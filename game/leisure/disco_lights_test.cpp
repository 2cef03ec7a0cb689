// The disco's lights on the manual clock: the floor's three phases, the light wall's waves in
// the palette's order, the beams' angle and scale limits, and the console hearing beats only
// while it is on.
#include "game/leisure/disco_lights.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"

namespace {

using game::Json;
namespace dl = game::disco_lights;
using engine::display::Color;

// Each test launches its own game under a name built from the test's name and stops it afterwards,
// so no clock or bus state passes from one test to the next.
class DiscoLights : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("disco-lights-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    stage_group = std::make_shared<engine::display::Group>();
  }
  void TearDown() override { game_.stop(); }
  // Takes a target time counted from `t0` and advances by whatever is left until then, so checks
  // can be written as absolute times. Set `t0` just before the effect starts, and keep the targets
  // rising, because the clock can't go back.
  void run_to(double ms_from_start) { game_.harness->advance(t0 + ms_from_start - game::rt().clock().now_ms()); }
  // Compares red, green and blue with a small tolerance, since tweened channels are floating-point
  // values. Alpha is left out.
  static bool same(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-4 && std::abs(a.g - b.g) < 1e-4 && std::abs(a.b - b.b) < 1e-4;
  }
  game::testing::LaunchedGame game_;
  std::shared_ptr<engine::display::Group> stage_group;
  double t0 = 0;
};

TEST_F(DiscoLights, TheFloorsThreeLightsStartAt100600And1200MsAndFadeOutWhenStopped) {
  auto floor = game::lib_object::new_object();
  auto lights = dl::add_floor_light_functions(*floor);
  const Color off = dl::off_colour();
  auto tint = [&](const char* n) { return lights->items[n]->tint; };
  for (const char* n : {"lights_color", "lights_gradient", "lights_circle"}) EXPECT_TRUE(same(tint(n), off)) << n;
  t0 = game::rt().clock().now_ms();
  lights->start(true);
  struct Phase {
    const char* image;
    double starts;
  };
  // The phases are listed by start time because the clock only moves forward. Each image is
  // checked 20 ms before its start and 60 ms after it: the gradient is still off at 80 ms and has
  // changed by 160 ms.
  for (const Phase& p : {Phase{"lights_gradient", 100}, Phase{"lights_color", 600}, Phase{"lights_circle", 1200}}) {
    run_to(p.starts - 20);
    EXPECT_TRUE(same(tint(p.image), off)) << p.image << " before " << p.starts;
    run_to(p.starts + 60);
    EXPECT_FALSE(same(tint(p.image), off)) << p.image << " after " << p.starts;
  }
  // Each light then steps through the palette every 150 ms.
  const int before = lights->curr_col_id["lights_gradient"];
  // The loop ended at 1260 ms, so this adds four steps of 150 ms. Four steps in a palette of seven
  // can't land on the starting index again, which makes the inequality below a sound check.
  run_to(1200 + 60 + 150 * 4);
  EXPECT_NE(lights->curr_col_id["lights_gradient"], before);
  lights->start(false);
  run_to(1200 + 60 + 150 * 4 + 1600);
  for (const char* n : {"lights_color", "lights_gradient", "lights_circle"}) EXPECT_TRUE(same(tint(n), off)) << n;
}

TEST_F(DiscoLights, TheLightWallNeverRepeatsAColourInTwoWavesAndStopsWithAnOffWave) {
  auto wall = dl::new_light_wall();
  ASSERT_TRUE(wall->cell(1, 1));
  ASSERT_TRUE(wall->cell(6, 6));
  EXPECT_EQ(wall->cell(3, 4)->curr_col_id, 2);
  t0 = game::rt().clock().now_ms();
  wall->start(true);
  // The wall must have its first colour as soon as `start(true)` returns, since the optional is
  // read here without advancing the clock. It also keeps `back()` valid in the loop.
  std::vector<int> colours{*wall->curr_col_id};
  for (int ms = 20; ms < 20000; ms += 20) {
    run_to(ms);
    // Only changes are recorded. Sampling every 20 ms can't skip a wave, as the shortest lasts 450
    // ms.
    if (*wall->curr_col_id != colours.back()) colours.push_back(*wall->curr_col_id);
  }
  // Even if every wave took 1500 ms, waves would begin at 0, 1500 and so on up to 19500 ms, which
  // makes 14 colours.
  ASSERT_GE(colours.size(), 14u) << "a wave lasts 450 to 1500 ms";
  // The expected successor wraps at the end of the palette: 3 gives 4, and 7 gives 1.
  for (std::size_t i = 1; i < colours.size(); ++i) EXPECT_EQ(colours[i], colours[i - 1] % 7 + 1) << i;
  wall->start(false);
  run_to(20000 + 1000);
  const Color off = dl::off_colour();
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) EXPECT_TRUE(same(wall->cell(r, c)->light->tint, off)) << r << "," << c;
  // Read once the off wave has had a second to finish. A further wave would move the index during
  // the next three seconds.
  const int last = *wall->curr_col_id;
  run_to(20000 + 4000);
  EXPECT_EQ(*wall->curr_col_id, last) << "the off wave starts no further wave";
}

TEST_F(DiscoLights, BeamsStayWithin89DegreesAndScalesWithinTheirLimits) {
  struct Case {
    double angle, height, length, scale;
  };
  // The scale is height / cos(angle) / length: at 60 degrees the cosine is 0.5, so 300 becomes 600
  // / 170. An angle of 120 is clamped to 89, where the result is about 101 and is cut to 10. A
  // height of 0.1 gives about 0.0006, raised to 0.01, and a zero length must yield the upper
  // limit.
  for (const Case& c : {Case{0, 300, 170, 300.0 / 170}, Case{60, 300, 170, 600.0 / 170}, Case{-60, 300, 170, 600.0 / 170},
                        Case{120, 300, 170, 10}, Case{10, 0.1, 170, 0.01}, Case{0, 300, 0, 10}}) {
    EXPECT_NEAR(dl::beam_scale(c.angle, c.height, c.length), c.scale, 1e-6) << c.angle << " " << c.height;
  }
  dl::BeamParams p;
  // The swing range is deliberately wider than 89 degrees, so the loop below tests the clamping as
  // well as the movement.
  p.min_r = -150;
  p.max_r = 150;
  p.light_height = 300;
  auto beam = dl::new_light_beam(p);
  ASSERT_EQ(beam->beams.size(), 2u);
  EXPECT_EQ(beam->beams[0].image->name, "beam_1");
  t0 = game::rt().clock().now_ms();
  beam->start(true);
  for (int ms = 50; ms < 15000; ms += 50) {
    run_to(ms);
    for (auto& b : beam->beams) {
      ASSERT_LE(std::abs(b.image->rotation), 89.0 + 1e-9);
      ASSERT_LE(b.image->x_scale, 10.0 + 1e-9);
      ASSERT_GE(b.image->x_scale, 0.01 - 1e-9);
    }
  }
  beam->start(false);
  // The clock isn't advanced after the stop, so the beams must turn invisible at once.
  for (auto& b : beam->beams) EXPECT_EQ(b.image->alpha, 0) << "stopped beams are painted invisible";
}

TEST_F(DiscoLights, TheConsoleJumpsOnBeatsOnlyWhileItIsOn) {
  auto desk = game::lib_object::new_object();
  auto mic = std::make_shared<engine::display::Rect>(14, 44);
  // The resting height is set before the console is built, and later checks measure the jump and
  // the return against it. A smaller y is higher up.
  mic->y = -58;
  desk->insert(mic);
  desk->items["mic"] = mic;
  auto console = dl::add_dj_desk_functions(*desk);
  ASSERT_EQ(console->meters.size(), 4u);
  game::rt().bus().post("beat");
  EXPECT_EQ(console->meters[0]->sequence_name(), "0") << "off: beats change nothing";
  EXPECT_DOUBLE_EQ(mic->y, -58);
  console->start(true);
  game::rt().bus().post("beat");
  const std::string level = console->meters[0]->sequence_name();
  EXPECT_GE(std::stoi(level), 5);
  EXPECT_LE(std::stoi(level), 9);
  game_.harness->advance(40);
  EXPECT_LT(mic->y, -58) << "the microphone rises";
  game_.harness->advance(400);
  EXPECT_NEAR(mic->y, -58, 1e-6) << "and comes back to rest";
  console->start(false);
  // The meters are reset by hand so that a jump on the next beat would show, whatever level the
  // earlier beat left behind.
  for (auto& m : console->meters) m->set_sequence("0");
  game::rt().bus().post("beat");
  EXPECT_EQ(console->meters[1]->sequence_name(), "0");
}

}  // namespace
