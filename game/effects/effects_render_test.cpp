// The filter effects and the particle presets drawn by the real renderer, headless: pixel checks
// of the wave effects and of the title fill, and screenshots of a scene with every preset and
// effect for a person to look at (written to /tmp/tolvy_effects/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/testing/test_pictures.hpp"
#include "engine/core/window.hpp"
#include "engine/display/effects.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/render/renderer.hpp"
#include "game/core/core_test_support.hpp"
#include "game/effects/eyes.hpp"
#include "game/effects/lib_mesh.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/effects/shaders/shaders.hpp"

namespace game {
namespace {

using engine::testing::Rgba;
using engine::testing::write_png;

namespace display = engine::display;
namespace fs = std::filesystem;
namespace lp = lib_particles;

// One headless window and one set of input pictures serve the whole suite, while each test gets
// its own renderer and stage, so nodes from one test do not show in the next. A test inserts nodes
// under root, calls draw(), and then reads the result through at() or frame.
class EffectsRender : public testing::CoreTest {
 protected:
  static void SetUpTestSuite() {
    window_ = new engine::Window;
    engine::WindowOptions o;
    o.width = 320;
    o.height = 480;
    o.headless = true;
    ASSERT_TRUE(window_->open(o));
    // The input pictures are this process's own: tests run side by side in processes.
    dir_ = fs::temp_directory_path() / ("tolvy_effects_inputs_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    shots_ = fs::temp_directory_path() / "tolvy_effects";
    fs::create_directories(shots_);
    // Red is the column and green the row, one step per texel: a texel's colour names its place.
    write_png(dir_ / "ramp.png", 256, 256, [](int x, int y) { return Rgba{x, y, 0, 255}; });
    // An opaque white square of 8 texels in a transparent 16 × 16 image.
    write_png(dir_ / "block.png", 16, 16, [](int x, int y) {
      bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
      return in ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    shaders::register_all();
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // Only the input pictures are removed; the screenshots in shots_ stay for a person to open.
    fs::remove_all(dir_, ec);
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    CoreTest::SetUp();
    renderer = std::make_unique<engine::render::Renderer>(*window_);
    // Bare names such as "ramp.png" are looked up in the directory the suite wrote its pictures
    // to.
    renderer->assets() = display::AssetPaths({dir_.string(), ""});
    screen.wide = false;  // the pictures here are laid out on an upright surface, one pixel a unit
    screen.window_width = window_->drawable_width();
    screen.window_height = window_->drawable_height();
    root = std::make_shared<display::Stage>();
    // Code that takes the stage from the globals now finds the same root that draw() renders.
    g_.stage = root;
  }
  void TearDown() override {
    // The renderer was built on window_, so it goes at the end of each test, before the suite
    // deletes the window.
    renderer.reset();
    CoreTest::TearDown();
  }
  // Renders root at the given time and copies the pixels into frame. at() reads that copy, so a
  // change to a node shows there only after another draw().
  void draw(double time_ms = 0) {
    renderer->draw(*root, screen, time_ms);
    frame = renderer->read_pixels();
  }
  Rgba at(int x, int y) const {
    // Rows follow one another with four bytes a pixel: in a frame 320 wide, (2, 1) starts at byte
    // (320 + 2) * 4 = 1288. x and y must lie inside the frame.
    const std::uint8_t* p = &frame.rgba[(std::size_t(y) * frame.w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Adds the ramp centred at (160, 240). At 256 units a side its left edge is at 160 - 128 = 32
  // and its top at 240 - 128 = 112, the offsets the tests subtract to turn a pixel into u and v.
  // An empty name leaves the image without an effect.
  std::shared_ptr<display::Image> ramp(const std::string& effect) {
    auto im = std::make_shared<display::Image>("ramp.png", 256, 256);
    im->x = 160;
    im->y = 240;
    root->insert(im);
    if (!effect.empty()) im->set_effect(effect);
    return im;
  }

  static engine::Window* window_;
  static fs::path dir_, shots_;
  std::unique_ptr<engine::render::Renderer> renderer;
  engine::Screen screen;
  std::shared_ptr<display::Stage> root;
  display::Pixels frame;
};

engine::Window* EffectsRender::window_ = nullptr;
fs::path EffectsRender::dir_;
fs::path EffectsRender::shots_;

TEST_F(EffectsRender, RegisteredInStartUpOrderWithTheirParameters) {
  // The suite set-up has already registered the effects, so this also checks that a repeated call
  // returns the full list in the same order.
  auto names = shaders::register_all();
  EXPECT_EQ(names, (std::vector<std::string>{"filter.custom.flag_shader", "filter.custom.water_shader",
                                             "filter.custom.flag_shader_h", "filter.custom.pool_shader",
                                             "filter.custom.water_flag_shader", "filter.custom.logo_text_fill"}));
  auto& reg = display::EffectRegistry::shared();
  // The title fill is the one effect here whose picture does not depend on the time.
  for (const auto& n : names) EXPECT_EQ(reg.find(n)->time_dependent, n != "filter.custom.logo_text_fill") << n;
  auto im = ramp("filter.custom.flag_shader");
  double v = 0;
  // get() reports whether the parameter exists and writes its value to v, so the checks on v that
  // follow see the default the effect starts with.
  EXPECT_TRUE(im->effect.get("amount", v));
  EXPECT_EQ(v, 0.25);
  im->set_effect("filter.custom.water_shader");
  EXPECT_TRUE(im->effect.get("amount", v));
  EXPECT_EQ(v, 0);
  im->set_effect("filter.custom.pool_shader");
  EXPECT_TRUE(im->effect.get("color2.g", v));
  im->set_effect("filter.custom.logo_text_fill");
  EXPECT_TRUE(im->effect.get("width", v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(im->effect.get("not_used_3", v));
}

// With intensity 0 every pixel of a cloth effect moves by the same amount: its largest
// displacement, read off the ramp's colours.
TEST_F(EffectsRender, WaveEffectsDisplaceByTheirLargestAmountAndNotAtAmountZero) {
  // du and dv are fractions of the picture: 0.1875 is 0.1875 * 256 = 48 texels.
  struct Case {
    const char* effect;
    double offset;  // w = offset at time 0 and speed 1
    double du, dv;
  };
  // The two offsets separate the axes: at w = 0 the whole shift is in v, at w = π/2 it is in u.
  const double half_pi = M_PI / 2;
  const Case cases[] = {
      {"filter.custom.flag_shader", 0, 0, 0.1875},         {"filter.custom.flag_shader", half_pi, 0.025, 0},
      {"filter.custom.flag_shader_h", 0, 0, 0.025},        {"filter.custom.flag_shader_h", half_pi, 0.1875, 0},
      {"filter.custom.water_flag_shader", 0, 0, 0.2125},   {"filter.custom.water_flag_shader", half_pi, 0.2125, 0},
  };
  // The ramp without an effect is the reference for the amount 0 check at the end of each case.
  ramp("");
  draw();
  const display::Pixels plain = frame;
  root->remove_all();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " offset " + std::to_string(c.offset));
    auto im = ramp(c.effect);
    im->effect.set("intensity", 0);
    im->effect.set("speed", 1);
    im->effect.set("offset", c.offset);
    draw();
    // The sample points leave room for the shift: the furthest lies at about 0.502, and 0.502 +
    // 0.2125 is still below 1, so no lookup leaves the picture.
    for (int px : {40, 100, 160}) {
      for (int py : {120, 180, 240}) {
        const double u = (px + 0.5 - 32) / 256, v = (py + 0.5 - 112) / 256;
        Rgba got = at(px, py);
        // The half is the distance from a texel's edge to its centre. Column 40 has u * 256 = 8.5,
        // so it shows red 8 when unmoved and about 14.4 with du = 0.025. The tolerance of 1.5
        // covers rounding and filtering.
        EXPECT_NEAR(got.r, (u + c.du) * 256 - 0.5, 1.5) << px << "," << py;
        EXPECT_NEAR(got.g, (v + c.dv) * 256 - 0.5, 1.5) << px << "," << py;
      }
    }
    // With amount 0 the picture has to equal the plain one byte for byte, whatever the offset.
    im->effect.set("amount", 0);
    draw();
    EXPECT_EQ(frame.rgba, plain.rgba);
    // The old ramp has to go before the next case puts its own in the same place.
    root->remove_all();
  }
}

TEST_F(EffectsRender, WaterRipplesAsItsFormulaAndIgnoresItsParameters) {
  auto im = ramp("filter.custom.water_shader");
  const double t = 1.25;
  // The formula below counts in seconds, draw() in milliseconds.
  draw(t * 1000);
  const display::Pixels first = frame;
  for (int px : {40, 90, 160, 230}) {
    for (int py : {130, 200, 260, 330}) {
      const double u = (px + 0.5 - 32) / 256, v = (py + 0.5 - 112) / 256;
      // The shift in u depends on v and the shift in v on u. At most they are 0.014 * 256 = 3.6
      // and 0.024 * 256 = 6.1 texels, while the sample points lie at least 8 texels inside the
      // picture, so the lookups stay within the ramp.
      const double du = 0.005 * std::cos(-2 * t + 60 * v) + 0.009 * std::cos(-2.3 * t + 5 * v);
      const double dv = 0.005 * std::sin(-3 * t + 30 * u) + 0.019 * std::sin(-2.7 * t + 7 * u);
      Rgba got = at(px, py);
      EXPECT_NEAR(got.r, (u + du) * 256 - 0.5, 1.5) << px << "," << py;
      EXPECT_NEAR(got.g, (v + dv) * 256 - 0.5, 1.5) << px << "," << py;
    }
  }
  // Both settings would change a cloth effect. The second draw uses the same time, because the
  // ripples move and another moment would differ anyway.
  im->effect.set("amount", 1);
  im->effect.set("intensity", 50);
  draw(t * 1000);
  EXPECT_EQ(frame.rgba, first.rgba);
}

TEST_F(EffectsRender, TitleFillShowsTextOutlineAndNothingFarAway) {
  // 16 texels drawn 160 units wide: one texel is 10 pixels.
  auto im = std::make_shared<display::Image>("block.png", 160, 160);
  im->x = 160;
  im->y = 240;
  root->insert(im);
  im->set_effect("filter.custom.logo_text_fill");
  // The effect is told the picture's size in texels; the default width is 1, as the registration
  // test shows.
  im->effect.set("width", 16);
  im->effect.set("height", 16);
  draw();
  // Inside the text: white times the gradient at v (the square's middle, v = 0.5).
  const int left = 80, top = 160;
  Rgba mid = at(left + 80, top + 80);
  // Pixel 80 of 160 is texel 8, inside the square's 4 to 12. Halfway down the gradient the
  // expected colour is 250, 175, 32.
  EXPECT_NEAR(mid.r, 0.5 * 245 + 0.5 * 255, 3);
  EXPECT_NEAR(mid.g, 0.5 * 98 + 0.5 * 252, 3);
  EXPECT_NEAR(mid.b, 0.5 * 64, 3);
  // Half a texel left of the square: the outline colour.
  Rgba edge = at(left + 35, top + 80);
  // 35 pixels are 3.5 texels, and the square begins at texel 4.
  EXPECT_NEAR(edge.r, 85, 4);
  EXPECT_NEAR(edge.g, 31, 4);
  EXPECT_NEAR(edge.b, 31, 4);
  // Far from the text: nothing drawn over the black.
  Rgba far = at(left + 5, top + 5);
  // The point is at texel 0.5 on both axes, 3.5 texels short of the square. Alpha is left out of
  // the sum.
  EXPECT_EQ(far.r + far.g + far.b, 0);
}

// A scene with every particle preset, then one with the six effects, the quad mesh and a pair of
// eyes, saved as PNG files.
TEST_F(EffectsRender, ScreenshotsOfEveryPresetAndEffect) {
  auto& kit = lp::particles();
  // The kit is given this test's root, so that its particles are part of what draw() renders.
  kit.set_stage(root);
  const auto names = lp::preset_names();
  auto target = std::make_shared<display::Rect>(4, 4);
  target->x = 300;
  target->y = 20;
  root->insert(target);
  const int cols = 6;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Six columns 53 units apart end at 27 + 265 = 292, inside the width of 320. Dividing by cols
    // drops the remainder and gives the row: preset 8 falls in column 2, row 1, at (133, 100).
    const double cx = 27 + 53.0 * double(i % cols), cy = 40 + 60.0 * double(i / cols);
    auto label = std::make_shared<display::Text>(names[i].substr(0, 14), "", 6);
    label->x = cx;
    label->y = cy + 24;
    root->insert(label);
    lp::Options o;
    o.x = cx;
    o.y = cy;
    o.play = true;
    o.drawParent = root;
    o.emitter_id = "shot";
    // The ids run from 1 to 15 and then start again, so preset 15 gets 1.
    o.particles_id = 1 + int(i % 15);
    o.add_sparkles = true;
    if (names[i] == "level_progress_particles") o.target = target;
    lp::call(names[i], o);
  }
  // The emitters need some frames to put out particles before the picture is taken; the draw then
  // uses the runtime's own clock.
  frames(30);
  draw(rt_->time_ms());
  EXPECT_GT(kit.particle_count(), 100u);
  const fs::path shot = shots_ / "effects_particles.png";
  ASSERT_TRUE(renderer->save_png(shot.string()));
  // The size only shows that a picture of some content was written; how it looks is left to the
  // person opening it.
  EXPECT_GT(fs::file_size(shot), 1000u);
  // Particles and nodes of the first scene are cleared, or they would show in the second picture
  // too.
  kit.wipe();
  root->remove_all();

  const char* effects[] = {"filter.custom.flag_shader",        "filter.custom.water_shader",
                           "filter.custom.flag_shader_h",      "filter.custom.pool_shader",
                           "filter.custom.water_flag_shader",  "filter.custom.logo_text_fill"};
  for (int i = 0; i < 6; ++i) {
    auto im = std::make_shared<display::Image>(i == 5 ? "block.png" : "ramp.png", 120, 120);
    // Two columns and three rows: effect 3 lands at (240, 220).
    im->x = 80 + 160 * (i % 2);
    im->y = 80 + 140 * (i / 2);
    root->insert(im);
    im->set_effect(effects[i]);
    // The indices follow the effects array: 3 is the pool, whose colours are set one component at
    // a time, 5 the title fill, and 0, 2 and 4 the cloth effects, which share the wave settings
    // below.
    if (i == 3) {
      im->effect.set("color1.r", 0.1), im->effect.set("color1.g", 0.4), im->effect.set("color1.b", 0.8);
      im->effect.set("color2.r", 0.9), im->effect.set("color2.g", 0.9), im->effect.set("color2.b", 1.0);
      im->effect.set("color3.r", 0.2), im->effect.set("color3.g", 0.9), im->effect.set("color3.b", 0.6);
    }
    if (i == 5) im->effect.set("width", 16), im->effect.set("height", 16);
    if (i != 1 && i != 3 && i != 5) im->effect.set("intensity", 12), im->effect.set("speed", 3), im->effect.set("amount", 0.1);
  }
  auto mesh = lib_mesh::new_mesh("ramp.png", 256, 256);
  // The nine quads are named "0" to "8"; set_param() below picks two of them by these names.
  for (int k = 0; k < 9; ++k) mesh->add_image(std::to_string(k), 20.0 * k, 0, 28.0 * k, 28.0 * k, 24, 24);
  mesh->draw();
  mesh->set_param("4", "rotation", 45);
  mesh->set_param("8", "scale", 1.5);
  mesh->x = 80;
  mesh->y = 430;
  root->insert(mesh);
  // Without parameters the eyes are plain circles and follow touches on the screen, so here they
  // stay at rest.
  auto pair = eyes::new_eyes({});
  pair->x = 250;
  pair->y = 430;
  pair->left_eye->white->is_visible = pair->right_eye->white->is_visible = true;  // hidden until shown
  root->insert(pair);
  frames(2);
  // A fixed time of 1.5 seconds is drawn here instead of the runtime's clock.
  draw(1500);
  const fs::path filters = shots_ / "effects_filters.png";
  ASSERT_TRUE(renderer->save_png(filters.string()));
  EXPECT_GT(fs::file_size(filters), 1000u);
  mesh->destroy();
  // The eyes' touch listeners point back at the eyes, and root would keep the pair past the end of
  // this body, so they are taken off here, before the fixture is torn down.
  pair->destroy();
}

}  // namespace
}  // namespace game
