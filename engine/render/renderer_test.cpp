#include "engine/render/renderer.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <unistd.h>

#include <filesystem>

#include "engine/testing/harness.hpp"
#include "engine/testing/test_pictures.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/bitmap_font.hpp"
#include "engine/display/downloaded.hpp"
#include "engine/display/effects.hpp"
#include "engine/display/mesh.hpp"
#include "engine/display/preload.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/render/gl_time.hpp"
#include "engine/render/textures.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"

namespace engine::render {
namespace {

using engine::testing::Rgba;
using engine::testing::write_png;

using namespace engine::display;
namespace fs = std::filesystem;

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new Window;
    WindowOptions o;
    o.width = 320;
    o.height = 480;
    o.headless = true;
    ASSERT_TRUE(window_->open(o));
    // One folder per process: CTest runs the tests of this suite side by side.
    dir_ = fs::temp_directory_path() / ("engine_render_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    write_png((dir_ / "white.png").string(), 8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
    write_png((dir_ / "red.png").string(), 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
    // Left half red, right half blue.
    write_png((dir_ / "halves.png").string(), 8, 8, [](int x, int) { return x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    // Top half red, bottom half blue.
    write_png((dir_ / "rows.png").string(), 8, 8, [](int, int y) { return y < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    // Mask: left half white, right half black.
    write_png((dir_ / "mask.png").string(), 40, 40, [](int x, int) { return x < 20 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; });
    write_png((dir_ / "big.png").string(), 300, 300, [](int, int) { return Rgba{0, 255, 0, 255}; });
    // A red dot of 4 by 4 in the middle of a transparent 16 by 16.
    write_png((dir_ / "dot.png").string(), 16, 16, [](int x, int y) {
      return x >= 6 && x < 10 && y >= 6 && y < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0};
    });
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    delete window_;
    window_ = nullptr;
  }

  RenderTest() : renderer(*window_) {
    renderer.assets() = AssetPaths({dir_.string()});
    screen.wide = false;  // the drawings here are laid out on an upright surface, one pixel a unit
    screen.window_width = window_->drawable_width();
    screen.window_height = window_->drawable_height();
    root = std::make_shared<Group>();
  }

  void draw() {
    renderer.draw(*root, screen, time_ms);
    frame = renderer.read_pixels();
  }
  Rgba at(int x, int y) const {
    const std::uint8_t* p = &frame.rgba[(std::size_t(y) * frame.w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void expect_near(int x, int y, Rgba want, int tol = 3) const {
    Rgba c = at(x, y);
    EXPECT_NEAR(c.r, want.r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, tol) << "at " << x << "," << y;
  }
  std::shared_ptr<Rect> rect(double x, double y, double w, double h, Color c) {
    auto r = std::make_shared<Rect>(w, h);
    r->x = x;
    r->y = y;
    r->fill = c;
    root->insert(r);
    return r;
  }
  // A filled circle with a white stroke 4 wide.
  std::shared_ptr<Circle> stroked_circle(double x, double y, double radius, Color fill) {
    auto c = std::make_shared<Circle>(radius);
    c->x = x;
    c->y = y;
    c->fill = fill;
    c->stroke = {1, 1, 1, 1};
    c->stroke_width = 4;
    root->insert(c);
    return c;
  }
  std::shared_ptr<Image> image(const std::string& file, double x, double y, double w, double h) {
    auto im = std::make_shared<Image>(file, w, h);
    im->x = x;
    im->y = y;
    root->insert(im);
    return im;
  }

  // A cached layer on the root holding a green ground of 300 by 200 centred at (160, 200).
  GroupPtr cached_layer_on_ground() {
    auto layer = std::make_shared<Group>();
    layer->cached = true;
    root->insert(layer);
    auto ground = std::make_shared<Rect>(300, 200);
    ground->x = 160, ground->y = 200;
    ground->fill = {0, 0.6f, 0, 1};
    layer->insert(ground);
    return layer;
  }

  static Window* window_;
  static fs::path dir_;
  Renderer renderer;
  Screen screen;
  GroupPtr root;
  Pixels frame;
  double time_ms = 0;
};

Window* RenderTest::window_ = nullptr;
fs::path RenderTest::dir_;

// The benchmarks' GL time: a frame's spans of GL calls read the clock once at each end of the
// outermost span (a nested one reads nothing and adds nothing); with no clock nothing counts.
int clock_reads = 0;
double counting_clock() { return double(++clock_reads); }

TEST_F(RenderTest, GlTimeCountsOutermostSpansOnlyAndNothingWithoutAClock) {
  rect(10, 10, 40, 40, {1, 0, 0, 1});
  auto clipped = std::make_shared<Container>(60, 60);
  clipped->x = 100, clipped->y = 100;
  clipped->insert(std::make_shared<Rect>(100, 100));
  root->insert(clipped);
  gl_time::start(nullptr);
  draw();
  EXPECT_EQ(gl_time::total, 0);
  clock_reads = 0;
  gl_time::start(counting_clock);
  draw();
  const double total = gl_time::total;
  const int depth = gl_time::depth;
  gl_time::start(nullptr);
  EXPECT_GT(clock_reads, 0);
  // Each outermost span read the clock twice, one unit apart.
  EXPECT_EQ(total * 2, clock_reads);
  EXPECT_EQ(depth, 0);
}

TEST_F(RenderTest, TheBandLayerDrawsInTheBandAloneAndTheRestOfTheTreeInTheView) {
  auto stage = std::make_shared<engine::display::Stage>();
  // The game's tree: red everywhere, reaching far into the band.
  auto red = std::make_shared<Rect>(4000, 4000);
  red->fill = {1, 0, 0, 1};
  red->x = 160;
  stage->insert(red);
  // The band's layer: blue everywhere too.
  auto band = std::make_shared<Group>();
  auto blue = std::make_shared<Rect>(4000, 4000);
  blue->fill = {0, 0, 1, 1};
  band->insert(blue);
  stage->insert(band);
  stage->set_band_layer(band);
  for (const BandEdge edge : {BandEdge::top, BandEdge::bottom}) {
    SCOPED_TRACE(edge == BandEdge::top ? "top" : "bottom");
    screen.band_edge = edge;
    screen.band_height = 40;
    renderer.draw(*stage, screen, time_ms);
    frame = renderer.read_pixels();
    const int rows = int(std::lround(screen.band_pixels()));
    ASSERT_GT(rows, 20);
    const int band_row = edge == BandEdge::top ? rows / 2 : frame.h - rows / 2;
    const int view_row = edge == BandEdge::top ? rows + 4 : frame.h - rows - 4;
    for (int x : {2, frame.w / 2, frame.w - 3}) {
      expect_near(x, band_row, {0, 0, 255, 255});
      expect_near(x, view_row, {255, 0, 0, 255});
    }
    expect_near(frame.w / 2, edge == BandEdge::top ? frame.h - 2 : 2, {255, 0, 0, 255});
  }
  // Without a band the layer is drawn as any child, over the rest.
  screen.band_edge = BandEdge::none;
  renderer.draw(*stage, screen, time_ms);
  frame = renderer.read_pixels();
  expect_near(frame.w / 2, frame.h / 2, {0, 0, 255, 255});
  // A band before any layer stands in it: the game's tree still keeps to the view, and the band
  // holds the clear colour alone.
  band->remove_self();
  stage->set_band_layer(nullptr);
  screen.band_edge = BandEdge::top;
  renderer.draw(*stage, screen, time_ms);
  frame = renderer.read_pixels();
  const int rows = int(std::lround(screen.band_pixels()));
  for (int x : {2, frame.w / 2, frame.w - 3}) {
    expect_near(x, rows / 2, {0, 0, 0, 255});
    expect_near(x, rows + 4, {255, 0, 0, 255});
  }
}

TEST_F(RenderTest, TintedImageAndAlpha) {
  auto im = image("white.png", 50, 50, 40, 40);
  im->tint = Color{0, 1, 0, 1};
  auto half = image("red.png", 150, 50, 40, 40);
  half->alpha = 0.5;
  draw();
  expect_near(50, 50, {0, 255, 0, 255});
  expect_near(150, 50, {128, 0, 0, 255}, 4);
  expect_near(100, 50, {0, 0, 0, 255});
  // The anchor centres the image on its position.
  expect_near(31, 50, {0, 255, 0, 255});
  expect_near(28, 50, {0, 0, 0, 255});
}

TEST_F(RenderTest, BlendModes) {
  rect(60, 60, 60, 60, {0, 1, 0, 1});
  rect(60, 60, 20, 20, {1, 0, 0, 1})->blend = BlendMode::add;
  rect(200, 60, 60, 60, {1, 1, 1, 1});
  rect(200, 60, 20, 20, {0.5, 0.25, 1, 1})->blend = BlendMode::multiply;
  rect(60, 200, 60, 60, {0.5, 0.5, 0.5, 1});
  rect(60, 200, 20, 20, {0.5, 0.5, 0.5, 1})->blend = BlendMode::screen;
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);  // every mode in one draw, each over what came before
  expect_near(60, 60, {255, 255, 0, 255});
  expect_near(200, 60, {128, 64, 255, 255});
  expect_near(80, 80, {0, 255, 0, 255});  // outside the added rect
  expect_near(60, 200, {191, 191, 191, 255});
}

TEST_F(RenderTest, EraseBlendClearsASnapshot) {
  auto snap = std::make_shared<Snapshot>(100, 100);
  auto sheet = std::make_shared<Rect>(100, 100);
  sheet->fill = {1, 0, 0, 1};
  snap->group->insert(sheet);
  auto rubber = std::make_shared<Circle>(20);
  rubber->blend = BlendMode::erase;
  snap->canvas->insert(rubber);
  snap->invalidate_canvas();
  snap->x = 160;
  snap->y = 240;
  root->insert(snap);
  draw();
  Pixels px = renderer.read_snapshot(*snap);
  ASSERT_EQ(px.w, 100);
  EXPECT_EQ(px.rgba[(50 * 100 + 50) * 4 + 3], 0);    // erased in the middle
  EXPECT_EQ(px.rgba[(5 * 100 + 5) * 4 + 3], 255);    // still red in the corner
  expect_near(160, 240, {0, 0, 0, 255});             // the black window shows through
  expect_near(115, 195, {255, 0, 0, 255});
}

TEST_F(RenderTest, ContainerClipsAxisAlignedAndTurned) {
  auto box = std::make_shared<Container>(40, 40);
  box->x = 80;
  box->y = 80;
  auto big = std::make_shared<Rect>(200, 200);
  big->fill = {1, 1, 1, 1};
  box->insert(big);
  root->insert(box);
  auto turned = std::make_shared<Container>(40, 40);
  turned->x = 220;
  turned->y = 220;
  turned->rotation = 45;
  auto big2 = std::make_shared<Rect>(200, 200);
  big2->fill = {1, 0, 0, 1};
  turned->insert(big2);
  root->insert(turned);
  draw();
  expect_near(80, 80, {255, 255, 255, 255});
  expect_near(62, 80, {255, 255, 255, 255});
  expect_near(57, 80, {0, 0, 0, 255});
  expect_near(80, 105, {0, 0, 0, 255});
  // A diamond: 28 units from the centre along an axis is inside, the box's corner is not.
  expect_near(220, 220 - 26, {255, 0, 0, 255});
  expect_near(220 - 18, 220 - 18, {0, 0, 0, 255});
  expect_near(220, 220 + 31, {0, 0, 0, 255});
  // Nothing leaks outside after the clip is popped.
  rect(300, 20, 10, 10, {0, 0, 1, 1});
  draw();
  expect_near(300, 20, {0, 0, 255, 255});
}

TEST_F(RenderTest, AxisAlignedClipsCutPiecesThatStillBatch) {
  // A clipping box with textured images, a turned gradient square and a circle crossing
  // its edges, nested in a second clip; images outside it join the same draw.
  image("white.png", 40, 40, 20, 20);
  auto outer = std::make_shared<Container>(200, 200);
  outer->x = 160;
  outer->y = 240;
  root->insert(outer);
  auto box = std::make_shared<Container>(100, 100);
  outer->insert(box);  // 110..210 across the window, 190..290 down
  auto halves = std::make_shared<Image>("halves.png", 80, 40);
  halves->x = 40;  // 140..260: red to 200, blue beyond; cut at 210
  halves->x_scale = 1.5;
  box->insert(halves);
  auto sq = std::make_shared<Rect>(60, 60);
  sq->y = 50;  // crosses the bottom edge at 290
  sq->rotation = 30;
  sq->gradient = Gradient{{1, 0, 0, 1}, {0, 0, 1, 1}, 90};
  box->insert(sq);
  auto c = std::make_shared<Circle>(30);
  c->x = -50;  // crosses the left edge at 110
  c->y = -30;
  c->fill = {0, 1, 0, 1};
  box->insert(c);
  auto top = std::make_shared<Image>("red.png", 20, 40);
  top->x = 20;  // 170..190 across, 170..210 down: cut at the top edge, 190
  top->y = -50;
  box->insert(top);
  image("red.png", 280, 40, 20, 20);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  expect_near(180, 195, {255, 0, 0, 255});
  expect_near(180, 186, {0, 0, 0, 255});
  expect_near(40, 40, {255, 255, 255, 255});
  expect_near(280, 40, {255, 0, 0, 255});
  expect_near(150, 240, {255, 0, 0, 255});
  expect_near(208, 240, {0, 0, 255, 255});  // the blue half, up to the edge
  expect_near(214, 240, {0, 0, 0, 255});    // cut
  expect_near(113, 210, {0, 255, 0, 255});
  expect_near(106, 210, {0, 0, 0, 255});
  EXPECT_GT(at(180, 286).r + at(180, 286).b, 100);  // the gradient inside the edge
  expect_near(180, 294, {0, 0, 0, 255});
  // Under an effect the same clip holds.
  halves->set_effect("filter.grayscale");
  draw();
  expect_near(208, 240, {29, 29, 29, 255}, 4);
  expect_near(214, 240, {0, 0, 0, 255});
}

TEST_F(RenderTest, BitmapMask) {
  auto im = image("white.png", 100, 100, 40, 40);
  im->set_mask("mask.png");
  draw();
  expect_near(90, 100, {255, 255, 255, 255});
  expect_near(110, 100, {0, 0, 0, 255});
  // Moving the mask moves the visible part.
  im->mask->x = 20;
  draw();
  expect_near(110, 100, {255, 255, 255, 255});
  expect_near(85, 100, {0, 0, 0, 255});
  // Inside a masked group both masks apply.
  auto g = std::make_shared<Group>();
  g->x = 200;
  g->y = 300;
  g->set_mask("mask.png");
  g->mask->x = 5;  // shows 185..205
  root->insert(g);
  auto inner = std::make_shared<Image>("white.png", 40, 40);
  inner->set_mask("mask.png");
  inner->mask->x = 10;  // alone it would show 190..210
  g->insert(inner);
  draw();
  expect_near(187, 300, {0, 0, 0, 255});
  expect_near(195, 300, {255, 255, 255, 255});
  expect_near(207, 300, {0, 0, 0, 255});
  // A mask file that is not an image is ignored.
  im->set_mask("no_such_mask.png");
  draw();
  expect_near(115, 100, {255, 255, 255, 255});
}

TEST_F(RenderTest, ImagesUnderDifferentMasksShareADraw) {
  // Masks lie on atlas pages among other images: each samples only its own part, and
  // objects under different masks (and none) still share a draw.
  write_png((dir_ / "mask_rows.png").string(), 40, 40, [](int, int y) { return y < 20 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; });
  auto left = image("white.png", 100, 100, 40, 40);
  left->set_mask("mask.png");
  auto top = image("white.png", 200, 100, 40, 40);
  top->set_mask("mask_rows.png");
  image("red.png", 150, 200, 40, 40);
  // A mask moved well off its image leaves nothing of it, not the page's neighbours.
  auto gone = image("white.png", 100, 300, 40, 40);
  gone->set_mask("mask_rows.png");
  gone->mask->x = 200;
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  expect_near(90, 100, {255, 255, 255, 255});
  expect_near(110, 100, {0, 0, 0, 255});
  expect_near(200, 90, {255, 255, 255, 255});
  expect_near(200, 110, {0, 0, 0, 255});
  expect_near(150, 200, {255, 0, 0, 255});
  for (int x = 82; x < 120; x += 6) expect_near(x, 300, {0, 0, 0, 255});
}

TEST_F(RenderTest, RepeatingFillWithOffset) {
  auto r = rect(100, 100, 80, 20, {1, 1, 1, 1});
  r->image_fill = ImageFill{"halves.png", true, 0.5, 1, 0, 0, 0};
  draw();
  // Two repeats across 80 units: red, blue, red, blue in 20-unit bands.
  expect_near(65, 100, {255, 0, 0, 255});
  expect_near(85, 100, {0, 0, 255, 255});
  expect_near(105, 100, {255, 0, 0, 255});
  expect_near(125, 100, {0, 0, 255, 255});
  r->image_fill->x = 0.25;  // a quarter repeat to the right
  draw();
  expect_near(65, 100, {0, 0, 255, 255});
  expect_near(85, 100, {255, 0, 0, 255});
}

TEST_F(RenderTest, DistortedQuadIsProjective) {
  auto im = image("rows.png", 0, 0, 100, 100);
  im->anchor_x = im->anchor_y = 0;
  im->x = 50;
  im->y = 50;
  im->path.x3 = 100;  // bottom-right corner pulled out: a trapezoid
  draw();
  // Covered where the plain box was not.
  expect_near(50 + 140, 50 + 95, {0, 0, 255, 255});
  // The texture's middle row lies a third of the way down (not half): no affine seam.
  expect_near(52, 50 + 42, {0, 0, 255, 255});
  expect_near(52, 50 + 25, {255, 0, 0, 255});
}

TEST_F(RenderTest, MeshDrawsIndexedTriangles) {
  auto m = std::make_shared<Mesh>("white.png", std::vector<float>{0, 0, 60, 0, 0, 60, 60, 60},
                                  std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}, std::vector<std::uint32_t>{0, 1, 2});
  m->anchor_x = m->anchor_y = 0;
  m->x = 100;
  m->y = 100;
  m->fill = {1, 1, 0, 1};
  root->insert(m);
  draw();
  expect_near(110, 110, {255, 255, 0, 255});
  expect_near(150, 150, {0, 0, 0, 255});
  // Rewriting vertices and indices takes effect on the next draw.
  m->indices = {0, 1, 2, 1, 3, 2};
  m->set_vertex(3, 70, 70);
  draw();
  expect_near(150, 150, {255, 255, 0, 255});
  EXPECT_EQ(renderer.stats().draw_calls, 1);
}

TEST_F(RenderTest, SnapshotRedrawsOnlyWhenInvalidated) {
  auto snap = std::make_shared<Snapshot>(60, 60);
  snap->x = 100;
  snap->y = 100;
  auto r = std::make_shared<Rect>(20, 20);
  r->fill = {1, 0, 0, 1};
  r->x = -20;  // left of the snapshot's centre
  snap->group->insert(r);
  root->insert(snap);
  draw();
  expect_near(80, 100, {255, 0, 0, 255});
  expect_near(120, 100, {0, 0, 0, 255});
  r->x = 20;
  draw();
  expect_near(80, 100, {255, 0, 0, 255});  // the old picture is kept
  snap->invalidate();
  draw();
  expect_near(120, 100, {255, 0, 0, 255});
  expect_near(80, 100, {0, 0, 0, 255});
  // The canvas paints over the pixels, then moves into the group (append mode).
  auto dot = std::make_shared<Rect>(10, 10);
  dot->fill = {0, 1, 0, 1};
  snap->canvas->insert(dot);
  snap->invalidate_canvas();
  draw();
  expect_near(100, 100, {0, 255, 0, 255});
  expect_near(120, 100, {255, 0, 0, 255});
  EXPECT_EQ(snap->canvas->num_children(), 0u);
  EXPECT_EQ(snap->group->num_children(), 2u);
  // Discard mode drops what it painted; a redraw loses it.
  snap->canvas_mode = Snapshot::CanvasMode::discard;
  auto gone = std::make_shared<Rect>(6, 6);
  gone->fill = {0, 0, 1, 1};
  gone->y = 20;
  snap->canvas->insert(gone);
  snap->invalidate_canvas();
  draw();
  expect_near(100, 120, {0, 0, 255, 255});
  EXPECT_EQ(snap->group->num_children(), 2u);
  snap->invalidate();
  draw();
  expect_near(100, 120, {0, 0, 0, 255});
  // Saved to a PNG at the target's resolution.
  std::string out = (dir_ / "snap.png").string();
  ASSERT_TRUE(renderer.save_snapshot_png(*snap, out));
  Pixels back = load_pixels(out);
  EXPECT_EQ(back.w, 60);
  EXPECT_EQ(back.rgba[(30 * 60 + 50) * 4 + 0], 255);
}

TEST_F(RenderTest, WhatASnapshotPaintedAndLetGoOfOutlivesAChangeOfScale) {
  auto snap = std::make_shared<Snapshot>(60, 60);
  snap->x = 50;
  snap->y = 50;
  snap->canvas_mode = Snapshot::CanvasMode::discard;
  auto kept = std::make_shared<Rect>(10, 10);
  kept->fill = {0, 1, 0, 1};
  kept->x = -20;
  snap->group->insert(kept);
  auto painted = std::make_shared<Rect>(10, 10);
  painted->fill = {1, 0, 0, 1};
  snap->canvas->insert(painted);
  snap->invalidate_canvas();
  root->insert(snap);
  draw();
  expect_near(50, 50, {255, 0, 0, 255});
  expect_near(30, 50, {0, 255, 0, 255});
  // Two pixels a unit: the target is made anew at twice the size and keeps both.
  screen.base_width = 160, screen.base_height = 240;
  draw();
  expect_near(100, 100, {255, 0, 0, 255});
  expect_near(60, 100, {0, 255, 0, 255});
  expect_near(130, 100, {0, 0, 0, 255});
  // Cleared and drawn from its objects again, it holds only those, and a further change of
  // scale draws them afresh.
  snap->invalidate();
  draw();
  expect_near(100, 100, {0, 0, 0, 255});
  screen.base_width = 320, screen.base_height = 480;
  kept->x = 20;
  draw();
  expect_near(70, 50, {0, 255, 0, 255});
  expect_near(30, 50, {0, 0, 0, 255});
}

TEST_F(RenderTest, ASnapshotsQuadCoversOnlyWhatWasDrawnInIt) {
  rect(160, 240, 320, 480, {0, 0, 1, 1});
  const long ground = 320 * 480;
  auto snap = std::make_shared<Snapshot>(200, 200);
  snap->x = 160;
  snap->y = 240;
  root->insert(snap);
  auto square = [](double x, double y, double side, Color c) {
    auto r = std::make_shared<Rect>(side, side);
    r->x = x, r->y = y, r->fill = c;
    return r;
  };
  draw();  // nothing in it: no quad at all
  EXPECT_EQ(renderer.stats().covered_px, ground);
  snap->group->insert(square(-80, -80, 20, {1, 0, 0, 1}));
  snap->invalidate();
  draw();
  expect_near(80, 160, {255, 0, 0, 255});
  expect_near(150, 240, {0, 0, 255, 255});
  EXPECT_LT(renderer.stats().covered_px - ground, 30 * 30);
  // Painted on: the part grows to hold both, and what was there before still shows.
  snap->canvas->insert(square(80, 80, 10, {0, 1, 0, 1}));
  snap->invalidate_canvas();
  draw();
  expect_near(80, 160, {255, 0, 0, 255});
  expect_near(240, 320, {0, 255, 0, 255});
  EXPECT_GE(renderer.stats().covered_px - ground, 165 * 165);
  // An opaque clear colour fills the whole of it.
  snap->clear_color = {1, 1, 1, 1};
  snap->invalidate();
  draw();
  expect_near(62, 142, {255, 255, 255, 255});
  expect_near(80, 160, {255, 0, 0, 255});
  EXPECT_GE(renderer.stats().covered_px - ground, 200 * 200);
}

TEST_F(RenderTest, GreyscaleAndCustomEffects) {
  auto im = image("red.png", 60, 60, 40, 40);
  im->set_effect("filter.grayscale");
  auto plain = image("red.png", 160, 60, 40, 40);
  plain->set_effect("filter.no_such_effect");
  EXPECT_TRUE(plain->effect.name.empty());
  EffectRegistry::shared().add({"filter.custom.test_shift", R"(
vec4 kernel(vec2 uv) { return vec4(amount, tint_color.g, 0.0, 1.0); })",
                                "", {{"amount", 1, {0.5, 0, 0}, 0, 1}, {"tint_color", 3, {0, 1, 0}}}, false});
  auto custom = image("white.png", 60, 160, 40, 40);
  custom->set_effect("filter.custom.test_shift");
  custom->set_number("effect.amount", 2);  // clamped to 1
  draw();
  expect_near(60, 60, {76, 76, 76, 255});
  expect_near(160, 60, {255, 0, 0, 255});
  expect_near(60, 160, {255, 255, 0, 255});
  im->set_effect("");
  draw();
  expect_near(60, 60, {255, 0, 0, 255});
  EffectRegistry::shared().remove("filter.custom.test_shift");
}

// An effect registered again with other defaults and ranges draws by the new ones: what a
// program keeps of its definition goes with it. A colour channel is held to its range too.
// The object holds no values of its own here, so every default comes from the definition.
TEST_F(RenderTest, AnEffectRegisteredAgainDrawsByItsNewDefaultsAndRanges) {
  auto def = [](double red, double top) {
    return EffectDef{"filter.custom.test_again", "vec4 kernel(vec2 uv) { return vec4(shade.r, level, 0.0, 1.0); }", "",
                     {{"shade", 3, {red, 0, 0}, 0, top}, {"level", 1, {0, 0, 0}, 0, 1}}, false};
  };
  EffectRegistry::shared().add(def(1, 1));
  auto im = image("white.png", 60, 60, 40, 40);
  im->set_effect("filter.custom.test_again");
  draw();
  expect_near(60, 60, {255, 0, 0, 255});
  struct Case {
    double red, top, set_red, set_level;  // the new default and range of shade.r; values set (<0: none)
    Rgba want;
  };
  const Case cases[] = {
      {0, 1, -1, -1, {0, 0, 0, 255}},        // the new default
      {1, 0.5, -1, -1, {128, 0, 0, 255}},    // the default held to the new range
      {0, 0.5, 0.9, 2, {128, 255, 0, 255}},  // set values held to the ranges
  };
  for (const Case& c : cases) {
    EffectRegistry::shared().add(def(c.red, c.top));
    im->effect.params.clear();  // nothing of its own: the definition's defaults hold
    if (c.set_red >= 0) im->set_number("effect.shade.r", c.set_red);
    if (c.set_level >= 0) im->set_number("effect.level", c.set_level);
    draw();
    expect_near(60, 60, c.want, 2);
  }
  EffectRegistry::shared().remove("filter.custom.test_again");
}

// The program and values an object draws with follow its effect setting however it was
// changed: its name or a key rewritten in place (the same storage, the same length), its
// values in another order or given twice (the first of a key counts).
TEST_F(RenderTest, AnEffectsProgramAndValuesFollowEveryChangeOfItsSetting) {
  EffectRegistry::shared().add({"filter.custom.test_pick_a", "vec4 kernel(vec2 uv) { return vec4(one, two, 0.0, 1.0); }",
                                "", {{"one", 1, {0, 0, 0}, 0, 1}, {"two", 1, {0, 0, 0}, 0, 1}}, false});
  EffectRegistry::shared().add({"filter.custom.test_pick_b", "vec4 kernel(vec2 uv) { return vec4(0.0, 0.0, one, 1.0); }",
                                "", {{"one", 1, {0, 0, 0}, 0, 1}}, false});
  auto im = image("white.png", 60, 60, 40, 40);
  im->set_effect("filter.custom.test_pick_a");
  using Params = std::vector<std::pair<std::string, double>>;
  struct Case {
    const char* what;
    std::function<void()> change;
    Rgba want;
  };
  const Case cases[] = {
      {"in the definition's order", [&] { im->effect.params = Params{{"one", 1}, {"two", 0}}; }, {255, 0, 0, 255}},
      {"in another order", [&] { im->effect.params = Params{{"two", 1}, {"one", 0}}; }, {0, 255, 0, 255}},
      {"a key given twice", [&] { im->effect.params = Params{{"one", 1}, {"two", 1}, {"two", 0}}; }, {255, 255, 0, 255}},
      {"a key rewritten in place", [&] { im->effect.params[0].first[2] = 'x'; }, {0, 255, 0, 255}},
      {"only some keys", [&] { im->effect.params = Params{{"two", 1}}; }, {0, 255, 0, 255}},
      {"the name rewritten in place", [&] { im->effect.params = Params{{"one", 1}}, im->effect.name.back() = 'b'; },
       {0, 0, 255, 255}},
      {"and back", [&] { im->effect.name.back() = 'a'; }, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    draw();
    expect_near(60, 60, c.want);
  }
  EffectRegistry::shared().remove("filter.custom.test_pick_a");
  EffectRegistry::shared().remove("filter.custom.test_pick_b");
}

TEST_F(RenderTest, EffectDrawsBatchWhileTheirValuesAgree) {
  for (int i = 0; i < 3; ++i) {
    auto im = image("red.png", 40 + i * 50, 60, 40, 40);
    im->set_effect("filter.sepia");
  }
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  // The middle one's values differ: it draws alone; the outer two, which it does not meet,
  // still share one call.
  root->child(1)->set_number("effect.intensity", 0.5);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 2);
}

// A piece under an effect keeps the drawing order only where it can reach: where it lies,
// unless its effect moves vertices (then anywhere). A later piece of an earlier batch's
// state joins that batch across it when they do not meet.
TEST_F(RenderTest, AnEffectPieceHoldsBackOnlyThePiecesItCanReach) {
  EffectRegistry::shared().add({"filter.custom.test_move", "vec4 kernel(vec2 uv) { return tex(uv); }",
                                "vec2 vertex_kernel(vec2 p) { return p + vec2(shift, 0.0); }",
                                {{"shift", 1, {0, 0, 0}, 0, 100}}, false});
  struct Case {
    const char* effect;
    double last_x;  // where the second plain square lies
    int draw_calls;
  };
  for (const Case& c : {Case{"filter.sepia", 260, 2}, Case{"filter.sepia", 170, 3}, Case{"filter.custom.test_move", 260, 3}}) {
    root->remove_all();
    image("red.png", 40, 60, 40, 40);
    auto fx = image("white.png", 150, 60, 40, 40);
    fx->set_effect(c.effect);
    image("red.png", c.last_x, 60, 40, 40);
    draw();
    SCOPED_TRACE(std::string(c.effect) + " at " + std::to_string(c.last_x));
    EXPECT_EQ(renderer.stats().draw_calls, c.draw_calls);
    expect_near(40, 60, {255, 0, 0, 255});
    expect_near(c.last_x, 60, {255, 0, 0, 255});
    // The square drawn last covers the effect's where they meet.
    if (c.last_x < 190) expect_near(160, 60, {255, 0, 0, 255});
  }
  EffectRegistry::shared().remove("filter.custom.test_move");
}

TEST_F(RenderTest, VertexKernelMovesTheObject) {
  EffectRegistry::shared().add({"filter.custom.test_move", "vec4 kernel(vec2 uv) { return tex(uv); }",
                                "vec2 vertex_kernel(vec2 p) { return p + vec2(shift, 0.0); }",
                                {{"shift", 1, {50, 0, 0}, 0, 100}}, false});
  auto im = image("white.png", 60, 60, 20, 20);
  im->set_effect("filter.custom.test_move");
  draw();
  expect_near(60, 60, {0, 0, 0, 255});
  expect_near(110, 60, {255, 255, 255, 255});
  EffectRegistry::shared().remove("filter.custom.test_move");
}

TEST_F(RenderTest, SnapshotPaintedIntoAnotherSnapshot) {
  // A stroke surface handed to a picture surface as one object, as a drawing board does.
  auto picture = std::make_shared<Snapshot>(100, 100);
  picture->x = 100;
  picture->y = 100;
  root->insert(picture);
  auto stroke = std::make_shared<Snapshot>(100, 100);
  stroke->alpha = 0.5;
  auto dot = std::make_shared<Circle>(10);
  dot->fill = {1, 1, 1, 1};
  stroke->canvas->insert(dot);
  stroke->canvas_mode = Snapshot::CanvasMode::discard;
  stroke->invalidate_canvas();
  picture->canvas->insert(stroke);
  picture->invalidate_canvas();
  draw();
  expect_near(100, 100, {128, 128, 128, 255}, 4);
  expect_near(100, 115, {0, 0, 0, 255});
  EXPECT_EQ(picture->group->num_children(), 1u);
  EXPECT_EQ(stroke->canvas->num_children(), 0u);
  // A snapshot put inside its own group (a mistake) does not recurse.
  picture->group->insert(picture);  // leaves the root for its own group
  picture->invalidate();
  renderer.draw(*picture->group, screen);
  EXPECT_FALSE(picture->redraw_pending);
  picture->group->remove_all();
  auto empty = std::make_shared<Snapshot>(0, 10);
  root->insert(empty);
  draw();
}

TEST_F(RenderTest, BlurAndChannelOffsetRun) {
  auto im = image("red.png", 60, 60, 40, 40);
  im->set_effect("filter.blurGaussian");
  auto sep = image("white.png", 160, 60, 40, 40);
  sep->set_effect("filter.sepia");
  auto br = image("red.png", 160, 160, 40, 40);
  br->set_effect("filter.brightness");
  br->set_number("effect.intensity", 0.25);
  draw();
  expect_near(60, 60, {255, 0, 0, 255}, 6);  // the middle of a flat image stays flat
  Rgba s = at(160, 60);
  EXPECT_GT(s.r, s.b);                       // sepia warms white
  expect_near(160, 160, {255, 64, 64, 255}, 4);
}

TEST_F(RenderTest, TextDrawsAndMeasures) {
  auto t = std::make_shared<Text>("Hello", "", 24);
  t->x = 160;
  t->y = 100;
  t->color = {1, 1, 0, 1};
  root->insert(t);
  draw();
  int lit = 0;
  for (int y = 85; y < 115; ++y)
    for (int x = 100; x < 220; ++x)
      if (at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b < 50) ++lit;
  EXPECT_GT(lit, 40);
  EXPECT_GT(t->width(), 40);
  Text longer("Hello world", "", 24);
  EXPECT_GT(longer.width(), t->width());
  Text wrapped("one two three four", "", 24);
  wrapped.wrap_width = 70;
  EXPECT_GE(wrapped.layout().lines.size(), 3u);
  Text lines("a\nb", "", 24);
  EXPECT_EQ(lines.layout().lines.size(), 2u);
  EXPECT_NEAR(lines.height(), 2 * wrapped.layout().line_height, 0.5);
}

// A text is drawn in the lines it is measured with at every pixel scale, also when a line's
// width lands at the wrap width: glyphs do not widen in step with the font size.
TEST_F(RenderTest, TextDrawsTheLinesItIsMeasuredWithAtEveryScale) {
  const std::string texts[] = {"Pronto habrá más. ¡No te lo pierdas!", "Bientôt plus de jeux, restez à l'écoute !",
                               "Demnächst gibt es mehr. Bleib dran!", "More is coming soon. Stay tuned!"};
  for (const char* font : {"", "OpenSans-Bold.ttf"}) {
    for (const std::string& s : texts) {
      for (double size : {9.0, 12.0, 14.0}) {
        Text t(s, font, size);
        t.wrap_width = Text(s, font, size).width();  // the whole text just fits one line
        const std::size_t lines = t.layout(1).lines.size();
        const double height = t.height();
        EXPECT_EQ(lines, 1u) << s << " at " << size;
        for (double scale : {1.25, 1.5, 2.0, 2.5, 3.0}) {
          EXPECT_EQ(t.layout(scale).lines.size(), lines) << s << " at " << size << " x" << scale;
          EXPECT_NEAR(t.rasterize(scale).h, height * scale, scale + 1) << s << " at " << size << " x" << scale;
          EXPECT_EQ(t.height(), height);
        }
      }
    }
  }
}

// A text is rasterised again when anything of its picture changes, and only then: its
// colour is the vertices', so a colour change keeps the raster.
TEST_F(RenderTest, TextRastersAgainOnlyWhenItsPictureChanges) {
  auto t = std::make_shared<Text>("Hello", "", 24);
  t->x = 160;
  t->y = 100;
  root->insert(t);
  draw();
  const void* first = t->render_data.get();
  ASSERT_NE(first, nullptr);
  t->color = {1, 0, 0, 1};
  t->alpha = 0.5;
  draw();
  EXPECT_EQ(t->render_data.get(), first);
  const std::pair<const char*, std::function<void(Text&)>> changes[] = {
      {"text", [](Text& x) { x.text = "Hellp"; }},
      {"size", [](Text& x) { x.font_size = 25; }},
      {"wrap", [](Text& x) { x.wrap_width = 30; }},
      {"align", [](Text& x) { x.align = TextAlign::right; }},
      {"font", [](Text& x) { x.font = "DejaVuSans.ttf"; }},
  };
  for (const auto& [what, change] : changes) {
    const auto before = t->render_data;  // kept, so a new raster cannot reuse its address
    change(*t);
    draw();
    EXPECT_NE(t->render_data.get(), before.get()) << what;
    const auto after = t->render_data;
    draw();
    EXPECT_EQ(t->render_data.get(), after.get()) << what;
  }
}

TEST_F(RenderTest, TextsShareAPageThatStartsOverWhenFull) {
  auto text = [&](const std::string& s, double size, double x, double y) {
    auto t = std::make_shared<Text>(s, "", size);
    t->x = x;
    t->y = y;
    t->color = {1, 1, 0, 1};
    root->insert(t);
    return t;
  };
  auto lit = [&](int x0, int y0) {
    int n = 0;
    for (int y = y0 - 15; y < y0 + 15; ++y)
      for (int x = x0 - 40; x < x0 + 40; ++x)
        if (at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b < 50) ++n;
    return n;
  };
  // Labels with icons between them share one draw with the icons, each still over what lies
  // under it: the first label over its icon, the second icon over its label.
  for (int i = 0; i < 3; ++i) {
    text("L" + std::to_string(i), 24, 60 + i * 100, 60);
    image("red.png", 60 + i * 100, 100, 20, 20);
  }
  auto under_label = image("red.png", 60, 60, 60, 30);
  root->to_back(under_label.get());
  image("red.png", 160, 60, 60, 30);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  EXPECT_GT(lit(60, 60), 20);
  EXPECT_EQ(lit(160, 60), 0);
  expect_near(160, 60, {255, 0, 0, 255});
  root->remove(root->child(root->num_children() - 1).get());
  under_label->remove_self();
  draw();
  for (int i = 0; i < 3; ++i) EXPECT_GT(lit(60 + i * 100, 60), 20) << i;
  // Big texts off the surface fill the page mid-frame: the labels drawn
  // before them and the one after still show their own words, frame after frame.
  for (int i = 0; i < 20; ++i) text("WWW" + std::to_string(i), 200, -3000, 0);
  text("after", 24, 160, 300);
  for (int f = 0; f < 2; ++f) {
    draw();
    for (int i = 0; i < 3; ++i) EXPECT_GT(lit(60 + i * 100, 60), 20) << i;
    EXPECT_GT(lit(160, 300), 20);
  }
}

TEST_F(RenderTest, BitmapTextUsesTheGlyphAtlas) {
  BitmapFontManager fonts;
  fonts.add("title", "OpenSans-Bold", 32);
  auto t = std::make_shared<BitmapText>(fonts.get("title"), "HHHH");
  t->x = 160;
  t->y = 200;
  t->tint = {0, 1, 0, 1};
  root->insert(t);
  double plain = t->width();
  t->letter_spacing = 5;
  EXPECT_NEAR(t->width(), plain + 15, 0.01);
  draw();
  int lit = 0;
  for (int y = 180; y < 220; ++y)
    for (int x = 100; x < 220; ++x)
      if (at(x, y).g > 200 && at(x, y).r < 50) ++lit;
  EXPECT_GT(lit, 60);
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  // An unknown font name falls back to the default font.
  EXPECT_TRUE(fonts.get("nope") != nullptr);
}

TEST_F(RenderTest, PlaceholderForMissingFile) {
  auto im = image("interface/no_such_button.png", 100, 100, 80, 60);
  auto again = image("interface/no_such_button.png", 200, 100, 80, 60);
  draw();
  Rgba c = at(100, 100 - 20), d = at(200, 100 - 20);
  EXPECT_GT(c.r + c.g + c.b, 150);
  EXPECT_EQ(c.r, d.r);
  EXPECT_EQ(c.g, d.g);
  expect_near(100 - 45, 100, {0, 0, 0, 255});
  EXPECT_EQ(renderer.stats().draw_calls, 1);  // made once, shared in the atlas
  // A file written later is read once the name is forgotten.
  fs::create_directories(dir_ / "interface");
  write_png((dir_ / "interface/no_such_button.png").string(), 4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; });
  draw();
  EXPECT_EQ(at(100, 100 - 20).r, c.r);
  renderer.forget_image("interface/no_such_button.png");
  draw();
  expect_near(100, 100 - 20, {0, 255, 0, 255});
  expect_near(200, 100 - 20, {0, 255, 0, 255});
}

TEST_F(RenderTest, ShapesBatchWithAtlasImages) {
  for (int i = 0; i < 50; ++i) image(i % 2 ? "red.png" : "white.png", 10 + i * 6, 300, 5, 5);
  stroked_circle(60, 400, 20, {0, 0, 1, 1});
  auto p = make_shape("newPolygon", Json::array({200, 400, Json::array({0, 0, 40, 0, 40, 40, 20, 20, 0, 40})}));
  ASSERT_TRUE(p);
  static_cast<Shape&>(*p).fill = {0, 1, 0, 1};
  root->insert(p);
  auto l = make_shape("newLine", Json::array({250, 350, 300, 350}));
  ASSERT_TRUE(l);
  static_cast<Shape&>(*l).stroke_width = 4;
  root->insert(l);
  auto rr = make_shape("newRoundedRect", Json::array({140, 400, 40, 40, 10}));
  ASSERT_TRUE(rr);
  root->insert(rr);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  expect_near(60, 400, {0, 0, 255, 255});
  expect_near(60, 400 - 21, {255, 255, 255, 255});  // the stroke on the edge
  expect_near(60 - 19, 400 - 19, {0, 0, 0, 255});   // outside the circle, inside its box
  expect_near(185, 390, {0, 255, 0, 255});          // left prong of the concave polygon
  expect_near(200, 410, {0, 0, 0, 255});            // its notch
  expect_near(275, 350, {255, 255, 255, 255});
  expect_near(121, 381, {0, 0, 0, 255});            // the rounded corner is cut
  expect_near(140, 400, {255, 255, 255, 255});
  EXPECT_FALSE(make_shape("newStar", Json::array({0, 0, 1})));
  EXPECT_FALSE(make_shape("newRect", Json::array({0, 0, -5, 5})));
}

TEST_F(RenderTest, GradientFill) {
  auto r = rect(100, 100, 100, 100, {1, 1, 1, 1});
  r->gradient = Gradient{{1, 0, 0, 1}, {0, 0, 1, 1}, 90};
  draw();
  Rgba top = at(100, 55), bottom = at(100, 145);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 50);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 50);
}

// A batch's program samples only what its pieces need (the text page, the image's page, the
// masks): a text, an image, a masked image, a gradient and images under an effect draw the
// same pixels alone as beside the others in one batch.
TEST_F(RenderTest, EachPieceDrawsTheSamePixelsWhateverSharesItsBatch) {
  struct Piece {
    int x, y;  // the centre of its 60 by 40 box
    std::function<void()> add;
  };
  const std::vector<Piece> pieces = {
      {80, 60,
       [&] {
         auto t = std::make_shared<Text>("Hello", "", 24);
         t->x = 80, t->y = 60;
         t->color = {1, 1, 0, 1};
         root->insert(t);
       }},
      {240, 60, [&] { image("halves.png", 240, 60, 40, 40); }},
      {80, 200, [&] { image("rows.png", 80, 200, 40, 40)->set_mask("mask.png"); }},
      {240, 200, [&] { rect(240, 200, 40, 40, {1, 1, 1, 1})->gradient = Gradient{{1, 0, 0, 1}, {0, 0, 1, 1}, 90}; }},
      // Under an effect, with a mask and without one.
      {80, 340,
       [&] {
         auto im = image("halves.png", 80, 340, 40, 40);
         im->set_mask("mask.png");
         im->set_effect("filter.grayscale");
       }},
      {240, 340, [&] { image("halves.png", 240, 340, 40, 40)->set_effect("filter.grayscale"); }},
  };
  auto box = [&](const Piece& p) {
    std::vector<int> px;
    for (int y = p.y - 20; y < p.y + 20; ++y)
      for (int x = p.x - 30; x < p.x + 30; ++x) {
        const Rgba c = at(x, y);
        px.insert(px.end(), {c.r, c.g, c.b, c.a});
      }
    return px;
  };
  auto draw_set = [&](unsigned set) {
    root = std::make_shared<Group>();
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (set & (1u << i)) pieces[i].add();
    draw();
  };
  std::vector<std::vector<int>> alone;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    draw_set(1u << i);
    alone.push_back(box(pieces[i]));
  }
  // The masked grey image shows only where its mask is white.
  draw_set(1u << 4);
  expect_near(70, 340, {76, 76, 76, 255}, 4);
  expect_near(90, 340, {0, 0, 0, 255});
  for (unsigned set : {0b0011u, 0b0101u, 0b1001u, 0b0110u, 0b1011u, 0b1111u, 0b110000u, 0b111111u}) {
    draw_set(set);
    if (set == 0b1111u) {
      EXPECT_EQ(renderer.stats().draw_calls, 1);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (set & (1u << i)) {
        EXPECT_TRUE(box(pieces[i]) == alone[i]) << "piece " << i << " in the set " << set;
      }
    }
  }
}

TEST_F(RenderTest, SpriteShowsItsFrame) {
  // A sheet of two 8x8 frames: red, then blue.
  auto sheet = ImageSheet::grid("halves.png", 4, 8, 2, 8, 8);
  auto sp = std::make_shared<Sprite>(sheet, Json::object({{"name", "all"}, {"start", 1}, {"count", 2}, {"time", 200}}));
  sp->x = 100;
  sp->y = 100;
  sp->x_scale = sp->y_scale = 5;
  root->insert(sp);
  draw();
  expect_near(100, 100, {255, 0, 0, 255});
  sp->set_frame(2);
  draw();
  expect_near(100, 100, {0, 0, 255, 255});
}

TEST_F(RenderTest, LetterboxAndHdImages) {
  // A content area of 160 x 200 in a 320 x 480 window: scale 2, bars of 40 pixels above
  // and below. At 2 pixels per unit the "-hd" file replaces the plain one.
  write_png((dir_ / "pic.png").string(), 4, 4, [](int, int) { return Rgba{255, 0, 0, 255}; });
  write_png((dir_ / "pic-hd.png").string(), 8, 8, [](int, int) { return Rgba{0, 0, 255, 255}; });
  screen.base_width = 160;
  screen.base_height = 200;
  rect(80, 100, 160, 200, {1, 1, 1, 1});
  image("pic.png", 80, 100, 10, 10);
  rect(80, -10, 160, 10, {0, 1, 0, 1});  // above the content area, inside the bar
  draw();
  expect_near(160, 45, {255, 255, 255, 255});
  expect_near(160, 435, {255, 255, 255, 255});
  expect_near(160, 445, {0, 0, 0, 255});
  expect_near(160, 20, {0, 255, 0, 255});
  expect_near(160, 240, {0, 0, 255, 255});
  std::string out = (dir_ / "frame.png").string();
  ASSERT_TRUE(renderer.save_png(out));
  EXPECT_EQ(load_pixels(out).w, 320);
}

TEST_F(RenderTest, AttachedToTheRuntimeDrawsEveryFrame) {
  engine::Runtime rt(RuntimeOptions{std::make_unique<engine::ManualClock>(), nullptr});
  rt.screen() = screen;
  display::Stage stage;
  auto r = std::make_shared<Rect>(10, 10);
  stage.insert(r);
  renderer.attach(rt, stage);
  rt.frame();
  EXPECT_EQ(renderer.stats().objects, 2);
  renderer.detach();
  r->is_visible = false;
  rt.frame();
  EXPECT_EQ(renderer.stats().objects, 2);  // no longer drawn by the runtime
}

// Quads wholly outside the surface add no vertices; one that only touches it, or one under an
// effect whose kernel may move it, is still drawn.
TEST_F(RenderTest, InterleavedStatesBatchWhileThePiecesDoNotOverlap) {
  // A shelf on a grey wall: under each item a multiplied shadow, and a big picture after
  // them. The wall, the shadows, the items and the big picture share the atlas page and one
  // draw, whatever their blend modes.
  rect(160, 100, 320, 100, {0.5, 0.5, 0.5, 1});
  for (int i = 0; i < 4; ++i) {
    auto shadow = rect(40 + i * 70, 100, 40, 40, {0.5, 0.5, 0.5, 1});
    shadow->blend = BlendMode::multiply;
    image("white.png", 40 + i * 70, 80, 40, 40);
  }
  image("big.png", 160, 400, 100, 100);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  expect_near(250, 110, {64, 64, 64, 255});     // the last shadow below its item
  expect_near(250, 90, {255, 255, 255, 255});   // the item over its own shadow
  expect_near(75, 100, {128, 128, 128, 255});   // the wall between
  expect_near(160, 400, {0, 255, 0, 255});
  // Where pieces overlap, the later one is drawn later: here a third state in between.
  auto under = rect(100, 250, 60, 60, {1, 0, 0, 1});
  auto mid = rect(120, 250, 60, 60, {0, 0, 1, 1});
  mid->blend = BlendMode::screen;
  auto over = rect(140, 250, 60, 60, {0, 1, 0, 1});
  draw();
  expect_near(100, 250, {255, 0, 255, 255});  // red screened with blue
  expect_near(145, 250, {0, 255, 0, 255});    // the green rect over both
  (void)under, (void)over;
}

// A piece's transparent margin changes no pixel: a later piece of an earlier state joins that
// state's draw across it, while one whose visible part overlaps starts a draw of its own.
TEST_F(RenderTest, TransparentMarginsDoNotKeepPiecesApart) {
  image("dot.png", 100, 100, 48, 48);
  // A repeating fill under a mask that hides nothing: a texture of its own.
  auto masked = std::make_shared<Group>();
  masked->set_mask("white.png");
  masked->mask->x_scale = masked->mask->y_scale = 100;
  root->insert(masked);
  auto fill = std::make_shared<Rect>(16, 40);
  fill->x = 128;
  fill->y = 100;
  fill->fill = {1, 1, 1, 1};
  fill->image_fill = ImageFill{"rows.png", true, 1, 1, 0, 0, 0};
  masked->insert(fill);
  auto later = image("dot.png", 150, 100, 48, 48);  // its square covers the fill, its dot does not
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 2);
  expect_near(100, 100, {255, 0, 0, 255});
  expect_near(150, 100, {255, 0, 0, 255});
  expect_near(130, 90, {255, 0, 0, 255});  // the fill shows through the dot's margin
  expect_near(130, 110, {0, 0, 255, 255});
  later->x = 140;  // now its dot lies over the fill
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 3);
  expect_near(135, 103, {255, 0, 0, 255});  // and is drawn over the fill's blue half
}

// An image's quad is cut to its visible part: turned, flipped, stretched or cut to a part of
// the file, it draws what the whole quad draws, over fewer pixels; one with nothing visible
// draws nothing. The same dot with two far corners barely there (alpha 1) is drawn whole.
TEST_F(RenderTest, AnImageIsDrawnOnlyOverItsVisiblePart) {
  auto dot = [](int x, int y) { return x >= 6 && x < 10 && y >= 6 && y < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0}; };
  write_png(dir_ / "dot_whole.png", 16, 16, [&](int x, int y) { return x == y && (x == 0 || x == 15) ? Rgba{0, 0, 0, 1} : dot(x, y); });
  write_png(dir_ / "clear.png", 16, 16, [](int, int) { return Rgba{0, 0, 0, 0}; });
  struct Case {
    const char* name;
    double rotation, x_scale, y_scale, anchor_x;
    double src[4];  // a part of the file (x, y, w, h), or none
  };
  const Case cases[] = {
      {"plain", 0, 1, 1, 0.5, {0, 0, 0, 0}},
      {"turned", 33, 1, 1, 0.5, {0, 0, 0, 0}},
      {"flipped and stretched", 0, -1.3, 0.7, 0.2, {0, 0, 0, 0}},
      {"a part of the file", 12, 1, 1, 0.5, {4, 2, 10, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels frames[2];
    long covered[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      root->remove_all();
      rect(160, 240, 320, 480, {0.2f, 0.4f, 0.6f, 1});
      auto im = image(k ? "dot_whole.png" : "dot.png", 161.3, 203.7, 160, 160);
      im->rotation = c.rotation, im->x_scale = c.x_scale, im->y_scale = c.y_scale, im->anchor_x = c.anchor_x;
      if (c.src[2] > 0) im->src_x = c.src[0], im->src_y = c.src[1], im->src_w = c.src[2], im->src_h = c.src[3];
      draw();
      frames[k] = frame;
      covered[k] = renderer.stats().covered_px;
    }
    int red = 0;  // the dot shows: some 40 units square of it
    for (std::size_t i = 0; i + 3 < frames[0].rgba.size(); i += 4) red += frames[0].rgba[i] > 200 && frames[0].rgba[i + 2] < 60;
    EXPECT_GT(red, 600);
    EXPECT_LE(engine::testing::largest_difference(frames[0], frames[1]), 1);
    // The whole quad covers the ground and the dot's square; the cut one, the ground and the
    // dot's six texels with their edge (of sixteen, or of the part's ten by twelve).
    EXPECT_LT(covered[0] - 320 * 480, (covered[1] - 320 * 480) / 2);
  }
  root->remove_all();
  image("clear.png", 160, 240, 200, 200);
  draw();
  EXPECT_EQ(renderer.stats().vertices, 0);
}

TEST_F(RenderTest, MaskedAndAddedPiecesShareADraw) {
  // The same mask image at three places, an unmasked image and additive glows between them.
  for (int i = 0; i < 3; ++i) {
    auto im = image("white.png", 60 + i * 80, 100, 40, 40);
    im->set_mask("mask.png");
    rect(60 + i * 80, 200, 40, 40, {0, 0.5, 0, 1});
    rect(60 + i * 80, 200, 10, 10, {0, 0, 0.5, 1})->blend = BlendMode::add;
    rect(75 + i * 80, 200, 10, 10, {0.5, 0, 0, 1})->blend = BlendMode::add;
  }
  image("red.png", 160, 300, 40, 40);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  for (int i = 0; i < 3; ++i) {
    expect_near(50 + i * 80, 100, {255, 255, 255, 255});  // the mask's white half
    expect_near(70 + i * 80, 100, {0, 0, 0, 255});        // its black half
    expect_near(60 + i * 80, 200, {0, 128, 128, 255});    // green, then blue added
    expect_near(75 + i * 80, 200, {128, 128, 0, 255});    // green, then red added
    expect_near(50 + i * 80, 200, {0, 128, 0, 255});
  }
  expect_near(160, 300, {255, 0, 0, 255});
  // Drawn into a snapshot with a clear background, an added colour keeps its own alpha.
  auto snap = std::make_shared<Snapshot>(40, 40);
  auto half = std::make_shared<Rect>(40, 40);
  half->fill = {1, 0, 0, 0.5};
  half->blend = BlendMode::add;
  snap->group->insert(half);
  snap->invalidate();
  snap->x = 160;
  snap->y = 400;
  root->insert(snap);
  draw();
  Pixels px = renderer.read_snapshot(*snap);
  ASSERT_EQ(px.w, 40);
  EXPECT_NEAR(px.rgba[(20 * 40 + 20) * 4 + 3], 128, 2);
  EXPECT_NEAR(px.rgba[(20 * 40 + 20) * 4 + 0], 255, 2);
  // An erase on the window leaves its alpha below one; additive drawing then blends as such.
  auto hole = rect(280, 440, 20, 20, {1, 1, 1, 1});
  hole->blend = BlendMode::erase;
  auto added = rect(280, 440, 20, 20, {0.5, 0.5, 0.5, 0.5});
  added->blend = BlendMode::add;
  draw();
  EXPECT_NEAR(at(280, 440).a, 128, 2);
}

TEST_F(RenderTest, QuadsWhollyOutsideTheSurfaceAreSkipped) {
  image("red.png", -100, 50, 40, 40);
  image("red.png", 50, 900, 40, 40);
  auto turned = image("red.png", 400, 50, 40, 40);
  turned->rotation = 45;
  draw();
  EXPECT_EQ(renderer.stats().vertices, 0);
  auto edge = image("red.png", -15, 50, 40, 40);  // reaches 5 units into the surface
  draw();
  EXPECT_EQ(renderer.stats().vertices, 4);
  expect_near(2, 50, {255, 0, 0, 255});
  turned->set_effect("filter.grayscale");
  draw();
  EXPECT_EQ(renderer.stats().vertices, 8);
}

// Shapes, lines and meshes are cut the same way once their vertices are known: one wholly
// outside adds none, one reaching in is drawn whole.
TEST_F(RenderTest, ShapesLinesAndMeshesWhollyOutsideTheSurfaceAreSkipped) {
  auto circle = stroked_circle(400, 100, 20, {0, 0, 1, 1});
  auto line = std::make_shared<Line>(std::vector<double>{-80, 10, -20, 40});
  line->stroke = {1, 1, 1, 1};
  line->stroke_width = 3;
  root->insert(line);
  auto m = std::make_shared<Mesh>("white.png", std::vector<float>{0, 0, 60, 0, 0, 60}, std::vector<float>{0, 0, 1, 0, 0, 1},
                                  std::vector<std::uint32_t>{0, 1, 2});
  m->anchor_x = m->anchor_y = 0;
  m->y = -200;
  root->insert(m);
  rect(-50, 600, 30, 30, {1, 0, 0, 1});
  draw();
  EXPECT_EQ(renderer.stats().vertices, 0);
  circle->x = 340;  // its stroke, from 318 to 322, reaches 2 units in
  draw();
  EXPECT_GT(renderer.stats().vertices, 0);
  expect_near(319, 100, {255, 255, 255, 255});
}

// The texture an image remembers follows its file even when the name is rewritten in place
// (same length, same storage).
TEST_F(RenderTest, AnImageFollowsItsFileWhenTheNameChangesInPlace) {
  write_png((dir_ / "blue.png").string(), 8, 8, [](int, int) { return Rgba{0, 0, 255, 255}; });
  write_png((dir_ / "bluf.png").string(), 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
  auto im = image("blue.png", 50, 50, 40, 40);
  draw();
  expect_near(50, 50, {0, 0, 255, 255});
  const char* storage = im->file.data();
  im->file[3] = 'f';
  ASSERT_EQ(im->file.data(), storage);
  draw();
  expect_near(50, 50, {0, 255, 0, 255});
  // A name longer than the texture keeps beside it.
  const std::string long_name = std::string(150, 'a') + ".png";
  write_png((dir_ / long_name).string(), 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
  im->file = long_name;
  draw();
  expect_near(50, 50, {255, 0, 0, 255});
  im->file = "blue.png";
  draw();
  expect_near(50, 50, {0, 0, 255, 255});
}

// A runtime on a manual clock and a stage, for tests of what the draw stage draws.
struct DrawnStage {
  static RuntimeOptions manual_clock() {
    RuntimeOptions ro;
    ro.clock = std::make_unique<ManualClock>();
    return ro;
  }
  explicit DrawnStage(const Screen& screen) : rt(manual_clock()) { rt.screen() = screen; }
  Runtime rt;
  display::Stage stage;
};

// A run that draws only the frames it shows: with every frame off, the draw stage draws nothing.
TEST_F(RenderTest, TheDrawStageDrawsOnlyWhileEveryFrameIsOn) {
  DrawnStage run(screen);
  Runtime& rt = run.rt;
  display::Stage& stage = run.stage;
  auto r = std::make_shared<Rect>(40, 40);
  stage.insert(r);
  renderer.attach(rt, stage);
  renderer.set_every_frame(false);
  rt.frame();
  EXPECT_EQ(renderer.stats().objects, 0);
  renderer.set_every_frame(true);
  rt.frame();
  EXPECT_GT(renderer.stats().objects, 0);
  renderer.detach();
}

// A window that shows only changed frames draws a frame again exactly when something that
// reaches the picture changed: a move, a colour, a text, a new picture, a snapshot's redraw.
TEST_F(RenderTest, OnlyAChangedFrameIsDrawnAgain) {
  DrawnStage run(screen);
  Runtime& rt = run.rt;
  display::Stage& stage = run.stage;
  auto r = std::make_shared<Rect>(40, 40);
  r->x = 50;
  stage.insert(r);
  auto label = std::make_shared<Text>("12", "", 14);
  label->y = 100;
  stage.insert(label);
  auto snap = std::make_shared<Snapshot>(30, 30);
  snap->y = 200;
  snap->group->insert(std::make_shared<Rect>(10, 10));
  stage.insert(snap);
  renderer.attach(rt, stage);
  renderer.set_only_changed(true);
  auto drawn_after = [&](const std::function<void()>& change) {
    const auto before = renderer.frames_drawn();
    change();
    rt.frame();
    return renderer.frames_drawn() - before;
  };
  EXPECT_EQ(drawn_after([] {}), 1u) << "the first frame";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::uint64_t drawn;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"a move", [&] { r->x = 51; }, 1},
      {"a move back", [&] { r->x = 50; }, 1},
      {"a colour", [&] { r->fill = {0, 1, 0, 1}; }, 1},
      {"an alpha", [&] { r->alpha = 0.5; }, 1},
      {"a text of the same length", [&] { label->text = "13"; }, 1},
      {"a new picture in place of a shape", [&] { stage.insert(std::make_shared<Image>("red.png", 40, 40)); }, 1},
      {"a snapshot redrawn", [&] { snap->invalidate(); }, 1},
      {"nothing after all that", [] {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(drawn_after(c.change), c.drawn) << c.what;
  EXPECT_GT(renderer.frames_unchanged(), 0u);
  // A hidden panel's texts are made ahead in frames that draw nothing, which stay undrawn.
  auto panel = std::make_shared<Group>();
  panel->is_visible = false;
  panel->ready_ahead = true;
  auto note = std::make_shared<Text>("ahead", "", 14);
  panel->insert(note);
  stage.insert(panel);
  EXPECT_EQ(drawn_after([] {}), 0u);
  EXPECT_NE(note->render_data, nullptr);
  EXPECT_EQ(drawn_after([] {}), 0u);
  // What is drawn again is only the changed part, and the picture is the whole frame's:
  // a piece moved under another one, a piece gone, and one that came.
  auto over = std::make_shared<Rect>(30, 30);
  over->x = 60;
  over->fill = {0, 0, 1, 0.5f};
  stage.insert(over);
  rt.frame();
  r->x = 70;
  stage.remove(label.get());
  auto dot = std::make_shared<Circle>(6);
  dot->x = 150;
  dot->y = 150;
  stage.insert(dot);
  EXPECT_EQ(drawn_after([] {}), 1u);
  const Pixels shown = renderer.shown_pixels();
  renderer.draw(stage, rt.screen(), rt.time_ms());
  const Pixels whole = renderer.read_pixels();
  ASSERT_EQ(shown.w, whole.w);
  ASSERT_EQ(shown.h, whole.h);
  EXPECT_EQ(engine::testing::channels_apart(shown, whole, 2), 0u);
  // Drawn whole again when every frame counts once more.
  renderer.set_only_changed(false);
  EXPECT_EQ(drawn_after([] {}), 1u);
  renderer.detach();
}

namespace {
// A scene of one picture of half a page each way.
struct PictureScene : engine::scene::Scene {
  std::string file;
  explicit PictureScene(std::string f) : file(std::move(f)) {}
  void create(const engine::scene::SceneEvent&) override {
    auto picture = std::make_shared<Image>(file, 2048, 2048);
    picture->x = picture->y = 1024;
    view()->insert(picture);
  }
};
}  // namespace

// A scene change that fades through a cover or cross-fades lets the old scene's picture go
// before the new scene's is made, so the two never live at once; the new scene is drawn whole
// at the end.
TEST_F(RenderTest, ASceneChangeLetsTheOldScenesPageGoBeforeTheNewOnesIsMade) {
  for (const char* name : {"scene_a.png", "scene_b.png"})
    write_png((dir_ / name).string(), 2048, 2048, [](int x, int) { return Rgba{0, std::uint8_t(x % 200), 255, 255}; });
  for (const char* effect : {"fade", "crossFade"}) {
    renderer.clear_texture_cache();
    RuntimeOptions ro;
    auto clock = std::make_unique<ManualClock>();
    ManualClock* time = clock.get();
    ro.clock = std::move(clock);
    Runtime rt(std::move(ro));
    rt.screen() = screen;
    engine::tween::Tweens tweens(rt);
    engine::scene::SceneManager sm(rt, tweens);
    display::Stage stage;
    stage.insert(sm.root());
    sm.register_scene("scene_a", [] { return std::make_shared<PictureScene>("scene_a.png"); });
    sm.register_scene("scene_b", [] { return std::make_shared<PictureScene>("scene_b.png"); });
    sm.add_hook(engine::scene::HookKind::closed,
                [&](const engine::scene::HookEvent&) { renderer.let_go_after_next_frame([](std::size_t) {}); });
    renderer.attach(rt, stage);
    auto frame = [&] {
      time->advance(1000.0 / 60);
      rt.frame();
    };
    ASSERT_TRUE(sm.goto_scene("scene_a"));
    frame();
    const std::size_t bytes = renderer.texture_bytes();
    ASSERT_GE(bytes, std::size_t(2048 * 2048 * 4));
    engine::scene::GotoOptions o;
    o.effect = effect;
    o.time = 400;
    ASSERT_TRUE(sm.goto_scene("scene_b", o));
    std::size_t most = 0;
    while (sm.in_transition()) {
      frame();
      most = std::max(most, renderer.texture_bytes());
    }
    frame();
    EXPECT_EQ(most, bytes) << effect << ": the old scene's picture and the new one's at once";
    EXPECT_EQ(renderer.texture_bytes(), bytes) << effect;
    const Pixels shown = renderer.read_pixels();
    const std::uint8_t* px = &shown.rgba[(std::size_t(10) * shown.w + 100) * 4];
    EXPECT_EQ(px[2], 255) << effect << ": the new scene drawn";
    renderer.detach();
  }
}

// Drawn only where it changed, as in a window: the pictures of a place that closed go after the
// next frame even when that frame draws only a moving piece, and what stays is drawn as before.
TEST_F(RenderTest, AClosedPlacesPageGoesAlsoWhenOnlyWhatChangedIsDrawn) {
  // Pictures of half a page each way: each has a texture of its own.
  for (const char* name : {"room_a.png", "room_a2.png", "room_b.png"})
    write_png((dir_ / name).string(), 2048, 2048, [](int x, int) { return Rgba{0, std::uint8_t(x % 200), 255, 255}; });
  DrawnStage run(screen);
  Runtime& rt = run.rt;
  display::Stage& stage = run.stage;
  std::vector<std::shared_ptr<Image>> room;
  for (const char* name : {"room_a.png", "room_a2.png"}) {
    room.push_back(std::make_shared<Image>(name, 2048, 2048));
    stage.insert(room.back());
  }
  auto mover = std::make_shared<Rect>(10, 10);
  mover->y = 200;
  stage.insert(mover);
  renderer.attach(rt, stage);
  renderer.set_only_changed(true);
  rt.frame();
  for (const auto& picture : room) stage.remove(picture.get());
  stage.insert(std::make_shared<Image>("room_b.png", 2048, 2048));
  rt.frame();
  const std::size_t before = renderer.texture_bytes();
  ASSERT_GE(before, std::size_t(3 * 2048 * 2048 * 4));
  for (int i = 0; i < 3; ++i) {
    mover->x += 5;
    rt.frame();
  }
  std::optional<std::size_t> freed;
  renderer.let_go_after_next_frame([&](std::size_t n) { freed = n; });
  mover->x += 5;
  rt.frame();
  ASSERT_TRUE(freed);
  EXPECT_EQ(*freed, std::size_t(2 * 2048 * 2048 * 4)) << "the closed place's pictures";
  EXPECT_EQ(renderer.texture_bytes(), before - *freed);
  mover->x += 5;
  rt.frame();
  const Pixels shown = renderer.shown_pixels();
  renderer.draw(stage, rt.screen(), rt.time_ms());
  EXPECT_EQ(engine::testing::channels_apart(shown, renderer.read_pixels(), 2), 0u);
  renderer.detach();
}

// A headless window runs at most one frame ahead of the drawing: once the next frame is
// shown, the frame before it has been drawn to the end.
TEST_F(RenderTest, AHeadlessSwapReturnsOnceTheFrameBeforeIsDrawn) {
  for (int i = 0; i < 400; ++i) rect(0, 0, 320, 480, Color{0.3f, 0.5f, 0.2f, 0.5f});
  renderer.draw(*root, screen, time_ms);
  GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  window_->swap();
  root->remove_all();
  renderer.draw(*root, screen, time_ms);
  window_->swap();
  EXPECT_NE(glClientWaitSync(drawn, 0, 0), GLenum(GL_TIMEOUT_EXPIRED));
  glDeleteSync(drawn);
}

// A cached group shows its picture while nothing below it changes. After any change below it
// (a move, a colour, a text, a child added, one hidden) it draws plainly for that frame and
// into its picture again at the next, so no frame shows a stale picture; the picture looks as
// the same objects drawn plainly do. Its alpha fades the picture as one: where its blue square
// lies over its red one, no red shows through.
TEST_F(RenderTest, ACachedGroupIsDrawnAgainOnlyAfterAChangeBelowIt) {
  rect(160, 240, 320, 480, {0, 1, 0, 1});
  auto layer = std::make_shared<Group>();
  layer->cached = true;
  root->insert(layer);
  auto back = std::make_shared<Rect>(100, 100);
  back->x = 100, back->y = 100;
  back->fill = {1, 0, 0, 1};
  layer->insert(back);
  auto front = std::make_shared<Rect>(50, 50);
  front->x = 100, front->y = 100;
  front->fill = {0, 0, 1, 1};
  layer->insert(front);
  auto dot = std::make_shared<Image>("dot.png", 32, 32);
  dot->x = 200, dot->y = 300;
  layer->insert(dot);
  auto label = std::make_shared<Text>("12", "", 14);
  label->x = 60, label->y = 400;
  layer->insert(label);
  // Groups inside the layer, each with a white square: a change two levels down is one of the
  // layer's child. One group each, as a child that changes twice running is left out of the
  // pictures for a while.
  auto nest = [&](double x, double y) {
    auto inner = std::make_shared<Group>();
    inner->x = x, inner->y = y;
    layer->insert(inner);
    auto deep = std::make_shared<Rect>(20, 20);
    inner->insert(deep);
    return deep;
  };
  auto tinted = nest(250, 100), moved = nest(250, 200), grown = nest(250, 300);
  draw();
  EXPECT_EQ(renderer.stats().cache_redraws, 0) << "a first look is drawn plainly";
  draw();
  EXPECT_EQ(renderer.stats().cache_redraws, 1);
  expect_near(100, 100, {0, 0, 255, 255});
  struct Case {
    const char* what;
    std::function<void()> change;
    int redraws;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"a move", [&] { front->x = 110; }, 1},
      {"a colour", [&] { back->fill = {1, 1, 0, 1}; }, 1},
      {"a text", [&] { label->text = "13"; }, 1},
      {"a picture's file", [&] { dot->file = "red.png"; }, 1},
      {"a tint two levels down", [&] { tinted->tint = {1, 0, 1, 1}; }, 1},
      {"a move two levels down", [&] { moved->y = 30; }, 1},
      {"a child two levels down added", [&] { grown->parent()->insert(std::make_shared<Rect>(5, 5)); }, 1},
      {"a child added", [&] { layer->insert(std::make_shared<Rect>(10, 10)); }, 1},
      {"a child hidden", [&] { dot->is_visible = false; }, 1},
      {"the group moved", [&] { layer->x = 3; }, 1},
      {"nothing again", [] {}, 0},
  };
  for (const auto& c : cases) {
    c.change();
    draw();
    EXPECT_EQ(renderer.stats().cache_redraws, 0) << c.what;
    draw();
    EXPECT_EQ(renderer.stats().cache_redraws, c.redraws) << c.what;
    draw();
    EXPECT_EQ(renderer.stats().cache_redraws, 0) << c.what;
    if (std::string(c.what) == "a move") expect_near(130, 100, {0, 0, 255, 255});
  }
  expect_near(130 + 3, 100, {0, 0, 255, 255});  // the front square, moved with the group
  expect_near(103 - 40, 100, {255, 255, 0, 255});
  expect_near(253, 100, {255, 0, 255, 255});  // the squares two levels down: tinted, moved
  expect_near(253, 200, {0, 255, 0, 255});
  expect_near(253, 230, {255, 255, 255, 255});
  // The same objects drawn plainly give the same pixels.
  layer->cached = false;
  draw();
  const Pixels plain = frame;
  layer->cached = true;
  draw();
  EXPECT_EQ(renderer.stats().cache_redraws, 0) << "the picture was kept";
  ASSERT_EQ(plain.rgba.size(), frame.rgba.size());
  EXPECT_EQ(engine::testing::channels_apart(plain, frame, 1), 0u);
  // Half faded: blue over green, no red from under the blue square.
  layer->alpha = 0.5;
  draw();
  EXPECT_EQ(renderer.stats().cache_redraws, 0) << "an alpha of the group itself needs no redraw";
  expect_near(112, 100, {0, 128, 128, 255});
  // An effect that does not run with the clock is pictured like any change; the object under
  // one that runs with it draws plainly, every frame, and the rest from a picture.
  layer->alpha = 1;
  back->set_effect("filter.grayscale");
  draw();
  draw();
  EXPECT_EQ(renderer.stats().cache_redraws, 1) << "a still effect";
  EffectRegistry::shared().add({"filter.custom.test_clock", "vec4 kernel(vec2 uv) { return tex(uv); }", "", {}, true});
  back->set_effect("filter.custom.test_clock");
  for (int i = 0; i < 2; ++i) draw();
  for (int i = 0; i < 3; ++i) {
    draw();
    EXPECT_EQ(renderer.stats().cache_redraws, 0);
    EXPECT_EQ(renderer.stats().cache_plain, 1);
  }
  EffectRegistry::shared().remove("filter.custom.test_clock");
}

// A snapshot in a cached layer (a drawing board's canvas under its tools): each paint into it
// shows in the frames after, the layer's picture taken again of the new pixels rather than
// kept from before, since the snapshot object itself has not changed.
TEST_F(RenderTest, ACachedLayerShowsEachPaintOfASnapshotInIt) {
  auto layer = std::make_shared<Group>();
  layer->cached = true;
  root->insert(layer);
  auto canvas = std::make_shared<Snapshot>(100, 100);
  canvas->x = 160, canvas->y = 200;
  canvas->clear_color = {1, 1, 1, 1};
  layer->insert(canvas);
  for (int i = 0; i < 3; ++i) draw();
  expect_near(160, 200, {255, 255, 255, 255});
  const Color colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  for (const Color& c : colours) {
    auto dot = std::make_shared<Circle>(20);
    dot->fill = c;
    canvas->canvas->insert(dot);
    canvas->invalidate_canvas();
    // Drawn plainly while it changes, then from a picture again.
    for (int i = 0; i < 40; ++i) {
      draw();
      expect_near(160, 200, {std::uint8_t(c.r * 255), 0, std::uint8_t(c.b * 255), 255});
    }
    EXPECT_EQ(renderer.stats().cache_plain, 0) << "the layer is shown from its picture again";
  }
}

// A cached layer where one child moves every frame shows the rest from pictures (the runs
// under and over the moving child) and draws only that child plainly; a multiply child in a
// layer with nothing but the clear colour under it is pictured too. Either way the frame
// looks as the same objects drawn plainly do.
TEST_F(RenderTest, ACachedLayerLeavesOutOnlyTheChildThatKeepsMoving) {
  auto layer = cached_layer_on_ground();
  auto shade = std::make_shared<Rect>(120, 120);
  shade->x = 120, shade->y = 200;
  shade->fill = {0.5f, 0.5f, 1, 1};
  shade->blend = BlendMode::multiply;
  layer->insert(shade);
  auto cloud = std::make_shared<Rect>(30, 30);
  cloud->x = 60, cloud->y = 150;
  cloud->fill = {1, 1, 1, 1};
  layer->insert(cloud);
  auto post = std::make_shared<Rect>(20, 150);
  post->x = 250, post->y = 220;
  post->fill = {0.4f, 0.2f, 0, 1};
  layer->insert(post);
  int redraws = 0, plain = 0;
  for (int i = 0; i < 12; ++i) {
    cloud->x = 60 + i;
    draw();
    if (i >= 4) redraws += renderer.stats().cache_redraws, plain += renderer.stats().cache_plain;
  }
  EXPECT_EQ(redraws, 0) << "the runs keep their pictures while the cloud moves";
  EXPECT_EQ(plain, 8) << "the cloud alone, once a frame";
  const Pixels cached = frame;
  layer->cached = false;
  draw();
  EXPECT_EQ(engine::testing::channels_apart(cached, frame, 1), 0u);
  expect_near(120, 200, {0, 77, 0, 255});  // the shade multiplies the ground under it
  // The cloud stops: once it has kept still a while, the whole layer is one picture again.
  layer->cached = true;
  for (int i = 0; i < 40; ++i) draw();
  EXPECT_EQ(renderer.stats().cache_plain, 0);
  EXPECT_EQ(renderer.stats().cache_redraws, 0);
  // Under something drawn before it, a multiply child cannot be pictured on the clear colour
  // alone: the layer draws plainly and still looks right.
  auto under = std::make_shared<Rect>(10, 10);
  root->insert(0, under);
  for (int i = 0; i < 3; ++i) draw();
  expect_near(120, 200, {0, 77, 0, 255});
}

// A child that comes into a cached layer and keeps moving draws the layer plainly for the
// frames it takes to be known as moving; the picture of the rest is kept through them and
// shown again, not drawn anew.
TEST_F(RenderTest, ACachedLayerKeepsItsPictureWhileAMovingChildComesIn) {
  auto layer = cached_layer_on_ground();
  for (int i = 0; i < 3; ++i) draw();
  ASSERT_EQ(renderer.stats().cache_plain, 0);
  auto bird = std::make_shared<Rect>(20, 20);
  bird->fill = {1, 0, 0, 1};
  bird->y = 150;
  layer->insert(bird);
  int redraws = 0;
  for (int i = 0; i < 10; ++i) {
    bird->x = 60 + 4 * i;
    draw();
    redraws += renderer.stats().cache_redraws;
  }
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(renderer.stats().cache_plain, 1) << "the bird alone";
  expect_near(60 + 36, 150, {255, 0, 0, 255});
  expect_near(200, 250, {0, 153, 0, 255});
}

// A child that kept moving and then stands still beside one that keeps moving is left drawn
// plainly: it is not given a picture of its own, whose surface-sized target costs more to
// make than the child costs to draw.
TEST_F(RenderTest, ACachedLayerGivesNoNewPictureToAChildThatHasJustStoodStill) {
  auto layer = cached_layer_on_ground();
  auto cloud = std::make_shared<Rect>(30, 30);
  cloud->y = 120;
  cloud->fill = {1, 1, 1, 1};
  layer->insert(cloud);
  auto bird = std::make_shared<Rect>(20, 20);
  bird->y = 250;
  bird->fill = {1, 0, 0, 1};
  layer->insert(bird);
  int redraws = 0;
  for (int i = 0; i < 50; ++i) {
    cloud->x = 40 + 2 * i;
    if (i < 10) bird->x = 60 + 4 * i;
    draw();
    if (i >= 10) redraws += renderer.stats().cache_redraws;
  }
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(renderer.stats().cache_plain, 2) << "the cloud and the bird";
  const Pixels cached = frame;
  layer->cached = false;
  draw();
  EXPECT_EQ(engine::testing::channels_apart(cached, frame, 1), 0u);
  expect_near(96, 250, {255, 0, 0, 255});
}

// A text wholly off the surface is not even rasterised; once it comes in, it is.
TEST_F(RenderTest, ATextWhollyOutsideTheSurfaceIsNotRasterised) {
  auto label = std::make_shared<Text>("far away", "", 14);
  label->x = -300;
  root->insert(label);
  draw();
  EXPECT_EQ(label->render_data, nullptr);
  EXPECT_EQ(renderer.stats().vertices, 0);
  label->x = 60;
  draw();
  EXPECT_NE(label->render_data, nullptr);
  EXPECT_EQ(renderer.stats().vertices, 4);
}

// A hidden panel marked to be readied has its texts made a few a frame, its hidden parts
// too, and the frame that shows it makes none and draws what a panel made on the spot draws.
// A hidden group not so marked is left alone, and a text changed while hidden is made again.
TEST_F(RenderTest, AHiddenPanelsTextsAreMadeAheadOfTheFrameThatShowsIt) {
  auto make_panel = [&](double y) {
    auto panel = std::make_shared<Group>();
    auto inner = std::make_shared<Group>();
    inner->is_visible = false;  // a part the panel shows later
    panel->insert(inner);
    const char* words[] = {"Game over", "Score", "12", "High score", "34"};
    for (int i = 0; i < 5; ++i) {
      auto t = std::make_shared<Text>(words[i], "", 14);
      t->x = 80 + 40 * (i % 2), t->y = y + 20 * i;
      (i == 4 ? inner : panel)->insert(t);
    }
    root->insert(panel);
    return panel;
  };
  auto plain = make_panel(20);
  plain->is_visible = false;
  auto panel = make_panel(20);
  panel->is_visible = false;
  panel->ready_ahead = true;
  int made = 0;
  for (int i = 0; i < 3; ++i) {
    draw();
    EXPECT_LE(renderer.stats().text_rasters, 2) << "frame " << i;
    made += renderer.stats().text_rasters;
  }
  EXPECT_EQ(made, 5);
  draw();
  EXPECT_EQ(renderer.stats().text_rasters, 0);
  EXPECT_EQ(plain->child(1)->render_data, nullptr);

  auto& title = static_cast<Text&>(*panel->child(1));
  title.text = "Game over!";
  draw();
  EXPECT_EQ(renderer.stats().text_rasters, 1);
  title.text = "Game over";
  draw();

  panel->is_visible = true;
  static_cast<Group&>(*panel->child(0)).is_visible = true;
  draw();
  EXPECT_EQ(renderer.stats().text_rasters, 0);
  const Pixels ahead = frame;
  panel->is_visible = false;
  plain->is_visible = true;
  static_cast<Group&>(*plain->child(0)).is_visible = true;
  draw();
  EXPECT_EQ(renderer.stats().text_rasters, 5);
  ASSERT_EQ(frame.rgba.size(), ahead.rgba.size());
  std::size_t differ = 0, lit = 0;
  int most = 0;
  for (std::size_t i = 0; i < ahead.rgba.size(); ++i) {
    const int d = std::abs(int(ahead.rgba[i]) - int(frame.rgba[i]));
    differ += d > 1;
    most = std::max(most, d);
    lit += i % 4 == 0 && ahead.rgba[i] > 0;
  }
  EXPECT_GT(lit, 100u);
  EXPECT_EQ(differ, 0u) << "most " << most;
}

// An image read ahead through the runtime is drawn at its first frame without a read on the
// drawing thread; one not read ahead is read then.
TEST_F(RenderTest, AnImageReadAheadIsDrawnWithoutARead) {
  auto draw_stage = [this](DrawnStage& run) {
    renderer.draw(run.stage, run.rt.screen(), 0);
    frame = renderer.read_pixels();
  };
  write_png((dir_ / "ahead.png").string(), 8, 8, [](int, int) { return Rgba{0, 0, 255, 255}; });
  write_png((dir_ / "late.png").string(), 8, 8, [](int, int) { return Rgba{255, 0, 255, 255}; });
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  auto& pre = run.rt.single<ImagePreloader>();
  ASSERT_TRUE(pre.read_ahead);
  pre.read_ahead({"ahead.png", "no_such_file.png"});
  auto a = std::make_shared<Image>("ahead.png", 40, 40);
  a->x = a->y = 50;
  run.stage.insert(a);
  run.rt.frame();
  EXPECT_EQ(renderer.stats().image_reads, 0);
  draw_stage(run);
  expect_near(50, 50, {0, 0, 255, 255});
  auto b = std::make_shared<Image>("late.png", 40, 40);
  b->x = b->y = 150;
  run.stage.insert(b);
  run.rt.frame();
  EXPECT_EQ(renderer.stats().image_reads, 1);
  draw_stage(run);
  expect_near(150, 150, {255, 0, 255, 255});
  renderer.detach();
  EXPECT_FALSE(pre.read_ahead);
}

// The image textures kept over a budget are let go whole, and what is drawn next reads its
// pictures again and looks the same; within the budget nothing goes.
TEST_F(RenderTest, ImageTexturesOverTheirBudgetAreLetGoAndReadAgain) {
  write_png((dir_ / "budget.png").string(), 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  auto a = std::make_shared<Image>("budget.png", 40, 40);
  a->x = a->y = 60;
  run.stage.insert(a);
  run.rt.frame();
  renderer.draw(run.stage, run.rt.screen(), 0);
  const std::size_t held = renderer.texture_bytes();
  ASSERT_GT(held, 0u);
  EXPECT_FALSE(renderer.trim_texture_cache(held));
  EXPECT_EQ(renderer.texture_bytes(), held);
  EXPECT_TRUE(renderer.trim_texture_cache(held - 1));
  EXPECT_EQ(renderer.texture_bytes(), 0u);
  renderer.draw(run.stage, run.rt.screen(), 0);
  frame = renderer.read_pixels();
  expect_near(60, 60, {0, 255, 0, 255});
  EXPECT_EQ(renderer.texture_bytes(), held);
  renderer.detach();
}

// A downloaded picture is decoded no larger than it is drawn and held within the budget that
// downloaded pictures share: one past it is not shown, with one line, until a place left gives
// the others' share back. One that does not decode is not shown and is deleted, with one line,
// so that it counts as missing and is fetched again; no copy of it is kept aside to pile up.
TEST_F(RenderTest, DownloadedPicturesAreDecodedAtTheirSizeWithinOneBudget) {
  for (int i = 0; i < 3; ++i)
    write_png((dir_ / ("downloaded_" + std::to_string(i) + ".png")).string(), 400, 300,
              [](int, int) { return Rgba{0, 200, 0, 255}; });
  fs::copy_file(std::string(SOURCE_ROOT_DIR) + "/engine/display/testdata/ztxt_cut.png", dir_ / "downloaded_cut.png",
                fs::copy_options::overwrite_existing);
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  constexpr std::size_t kIcon = 80 * 60 * 4;  // 40 by 30 units at 2 pixels a unit
  tc.set_downloaded_budget(2 * kIcon + 100);
  engine::testing::LogCapture log;
  auto draw = [&](const std::string& file) { return tc.image(file, 40, 30, 2, false, false, true); };
  auto visible = [](const TexRef& t) { return t.vis_x0 < t.vis_x1 && t.vis_y0 < t.vis_y1; };
  for (int i = 0; i < 2; ++i) {
    const TexRef t = draw("downloaded_" + std::to_string(i) + ".png");
    EXPECT_EQ(t.w, 80);
    EXPECT_EQ(t.h, 60);
    EXPECT_TRUE(t.all_visible());
  }
  EXPECT_EQ(tc.downloaded_bytes(), 2 * kIcon);
  const std::string third = (dir_ / "downloaded_2.png").string();
  EXPECT_FALSE(visible(draw("downloaded_2.png")));
  EXPECT_FALSE(visible(draw("downloaded_2.png")));
  EXPECT_EQ(log.count("downloaded picture " + third + " not shown"), 1);
  EXPECT_EQ(tc.downloaded_bytes(), 2 * kIcon);
  tc.let_go_unused();
  tc.let_go_unused();  // nothing drawn in this place: all of it goes
  EXPECT_EQ(tc.downloaded_bytes(), 0u);
  EXPECT_TRUE(visible(draw("downloaded_2.png")));
  EXPECT_EQ(tc.downloaded_bytes(), kIcon);

  const std::size_t lines = log.lines.size();
  EXPECT_FALSE(visible(draw("downloaded_cut.png")));
  EXPECT_FALSE(fs::exists(dir_ / "downloaded_cut.png"));
  EXPECT_FALSE(fs::exists(dir_ / "downloaded_cut.png.broken"));
  ASSERT_EQ(log.lines.size(), lines + 1);
  EXPECT_NE(log.lines.back().find("refused picture " + (dir_ / "downloaded_cut.png").string() + ": damaged"), std::string::npos);
  EXPECT_NE(log.lines.back().find("deleted to be fetched again"), std::string::npos);
  EXPECT_EQ(tc.downloaded_bytes(), kIcon);
}

// A picture refused logs one line, which says why and what is drawn instead, whether it was
// read ahead or at its first draw.
TEST_F(RenderTest, ARefusedPictureLogsOneLine) {
  for (const char* name : {"cut_ahead.png", "cut_at_draw.png"})
    fs::copy_file(std::string(SOURCE_ROOT_DIR) + "/engine/display/testdata/ztxt_cut.png", dir_ / name,
                  fs::copy_options::overwrite_existing);
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  engine::testing::LogCapture log;
  tc.read_ahead("cut_ahead.png", false);
  for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  int told = 0;
  for (const char* name : {"cut_ahead.png", "cut_at_draw.png"}) {
    SCOPED_TRACE(name);
    ++told;
    EXPECT_TRUE(tc.image(name, 10, 10, 1, false, false).placeholder);
    const std::string path = (dir_ / name).string();
    EXPECT_EQ(log.count(path), 1);
    EXPECT_EQ(log.count("refused picture " + path + ": damaged"), 1);
    EXPECT_EQ(log.count("; drawn as a placeholder"), told);
  }
}

// What the read-ahead worker holds read and not taken is bounded, however fast it runs beside
// the drawing thread: past the bound it waits, a read the drawing thread waits for goes first,
// and one dropped while queued is never made.
TEST_F(RenderTest, TheReadAheadWorkerHoldsABoundedAmountAtOnce) {
  constexpr int kFiles = 12;  // 1024 by 1024: 4 MiB each, 48 MiB in all
  for (int i = 0; i < kFiles; ++i)
    write_png((dir_ / ("held_" + std::to_string(i) + ".png")).string(), 1024, 1024, [](int, int) { return Rgba{9, 9, 9, 255}; });
  AheadReader reader;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = (dir_ / ("held_" + std::to_string(i) + ".png")).string();
    reader.ask(path, path);
  }
  reader.drop((dir_ / "held_10.png").string());
  for (int i = 0; i < 2000 && reader.busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(reader.busy());
  constexpr std::size_t kEach = 1024 * 1024 * 4;
  EXPECT_LE(reader.held(), AheadReader::kHeldBytes + kEach);
  EXPECT_LT(reader.done().size(), std::size_t(kFiles - 1));
  // The last one asked is waited for: it is read though the worker holds its bound.
  AheadReader::Read r;
  EXPECT_TRUE(reader.take((dir_ / "held_11.png").string(), r));
  EXPECT_EQ(r.pixels.w, 1024);
  EXPECT_FALSE(reader.take((dir_ / "held_10.png").string(), r));
  // Taking makes room: the rest are read, every one.
  int taken = 1;
  for (int i = 0; i < 5000 && (reader.busy() || !reader.done().empty()); ++i) {
    for (const auto& k : reader.done()) taken += reader.take(k, r) ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(taken, kFiles - 1);
  EXPECT_EQ(reader.held(), 0u);
  EXPECT_TRUE(reader.done().empty());
}

// A picture downloaded in an earlier run, kept in the documents folder, goes through the same
// decoder as a fresh download: a scene's read ahead leaves it out, and one read whole by the
// plain reader before it was drawn (asked ahead under its name) is decoded again, at the size
// it is drawn and within the budget, at its first draw as a download.
TEST_F(RenderTest, ACachedDownloadedPictureIsDecodedAtItsDrawnSizeNotReadAheadWhole) {
  write_png((dir_ / "cached_icon.png").string(), 1024, 1024, [](int, int) { return Rgba{200, 0, 0, 255}; });
  auto group = std::make_shared<Group>();
  group->insert(std::make_shared<DownloadedImage>("cached_icon.png", 40, 30));
  group->insert(std::make_shared<Image>("white.png", 10, 10));
  std::vector<std::string> ahead;
  images_below(*group, ahead);
  EXPECT_EQ(ahead, std::vector<std::string>{"white.png"});

  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 2048);
  tc.read_ahead("cached_icon.png", false);
  for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  tc.place_read(std::size_t(1) << 24);
  const TexRef t = tc.image("cached_icon.png", 40, 30, 2, false, false, true);
  EXPECT_EQ(t.w, 80);
  EXPECT_EQ(t.h, 60);
  EXPECT_EQ(tc.downloaded_bytes(), std::size_t(80 * 60 * 4));
  // Known as downloaded, it is never read ahead whole again.
  tc.let_go_unused();
  tc.let_go_unused();
  tc.read_ahead("cached_icon.png", false);
  EXPECT_FALSE(tc.reading_ahead());
  EXPECT_EQ(tc.image("cached_icon.png", 40, 30, 2, false, false, true).w, 80);
}

// A place left gives back what only it drew: a friend's skin on a set page of its own and a
// picture with a texture of its own go; the pet's skin, the page of the white texel (with a
// picture on it that was not drawn) and pictures placed since stay; and what went is read
// again when it is drawn.
TEST_F(RenderTest, APlaceLeftGivesBackThePagesAndTexturesOnlyItDrew) {
  // Three pieces of 120 by 120 fill a page of 256 by 248: each skin takes a page.
  auto skin = [&](const std::string& name, std::uint8_t red) {
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
      files.push_back(name + std::to_string(i) + ".png");
      write_png((dir_ / files.back()).string(), 120, 120, [red](int, int) { return Rgba{red, 0, 255, 255}; });
    }
    return files;
  };
  const auto pet = skin("pet_piece", 10), friend_pet = skin("friend_piece", 200);
  write_png((dir_ / "on_white_page.png").string(), 20, 20, [](int, int) { return Rgba{0, 255, 0, 255}; });
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  // A frame that draws the files, telling the cache which pages it sampled.
  auto draw = [&](const std::vector<std::string>& files) {
    tc.frame_begun();
    for (const auto& f : files) tc.drew_from(tc.image(f, 0, 0, 1, false, false).tex);
  };
  auto placed = [&](const std::vector<std::string>& files) {
    tc.read_together(files, false);
    for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    tc.place_read(std::size_t(1) << 24);
  };
  tc.white();
  draw({"on_white_page.png"});
  placed(pet);
  const TexRef big = tc.image("big.png", 0, 0, 1, false, false);  // 300 by 300: a texture of its own
  ASSERT_TRUE(big.own);
  const std::size_t pages = tc.atlas_pages(), without_friend = tc.bytes();
  placed(friend_pet);
  ASSERT_EQ(tc.atlas_pages(), pages + 1);
  EXPECT_EQ(tc.let_go_unused(), 0u) << "all was drawn or placed in the place left";

  // The next place draws the pet alone.
  draw(pet);
  tc.white();
  const unsigned generation = tc.generation();
  tc.take_reads();
  EXPECT_EQ(tc.let_go_unused(), std::size_t(256 * 248 * 4 + 300 * 300 * 4));
  EXPECT_GT(tc.generation(), generation) << "images drawn from a page let go look it up again";
  EXPECT_EQ(tc.atlas_pages(), pages);
  EXPECT_EQ(tc.bytes(), without_friend - 300 * 300 * 4);
  draw(pet);
  draw({"on_white_page.png"});
  EXPECT_EQ(tc.take_reads(), 0) << "what stays is not read again";

  // The friend comes back: its pieces are read again, ahead, onto a page of their own again.
  placed(friend_pet);
  draw(friend_pet);
  EXPECT_EQ(tc.take_reads(), 0);
  EXPECT_EQ(tc.image(friend_pet[0], 0, 0, 1, false, false).w, 120);
  EXPECT_EQ(tc.atlas_pages(), pages + 1);
  EXPECT_TRUE(tc.image("big.png", 0, 0, 1, false, false).own);
  EXPECT_EQ(tc.take_reads(), 1);
}

// A place that closes gives back its pages once the place on show has drawn a frame alone, not
// at the next change of place: the page only it drew goes; the white texel's page, a page the
// frame sampled (itself or through a cached group's picture) and one placed on since the close
// stay; and what went is read again when it is drawn.
TEST_F(RenderTest, AClosedPlaceGivesBackItsPagesAfterTheNextFrame) {
  // Two pictures of 120 by 60 fill the white texel's page of 256 by 64; one of 120 by 120 fills
  // a page of 128 after it.
  for (const char* name : {"hud.png", "hud_b.png"})
    write_png((dir_ / name).string(), 120, 60, [](int, int) { return Rgba{0, 90, 255, 255}; });
  for (const char* name : {"in_picture.png", "room_a.png", "room_b.png", "ahead.png"})
    write_png((dir_ / name).string(), 120, 120, [](int, int) { return Rgba{0, 90, 255, 255}; });
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  auto draw = [&](const std::vector<std::string>& files) {
    tc.frame_begun();
    for (const auto& f : files) tc.drew_from(tc.image(f, 0, 0, 1, false, false).tex);
  };
  tc.white();
  // A cached group's picture drawn from its page: showing the picture samples the page.
  std::vector<GLuint> picture;
  draw({"hud.png", "hud_b.png"});
  tc.note_sampled_in(&picture);
  draw({"in_picture.png"});
  tc.note_sampled_in(nullptr);
  draw({"hud.png", "room_a.png"});
  ASSERT_EQ(tc.atlas_pages(), 3u);
  EXPECT_EQ(tc.let_go_unsampled(), 0u) << "no place closed";

  tc.place_closed();  // room A closed: room B on show
  const unsigned generation = tc.generation();
  tc.read_ahead("ahead.png", false);  // placed, and not drawn yet
  for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  tc.place_read(std::size_t(1) << 24);
  draw({"hud.png", "room_b.png"});
  for (GLuint t : picture) tc.drew_from(t);
  ASSERT_EQ(tc.atlas_pages(), 5u);
  EXPECT_EQ(tc.let_go_unsampled(), std::size_t(128 * 128 * 4));
  EXPECT_EQ(tc.atlas_pages(), 4u);
  EXPECT_GT(tc.generation(), generation) << "images drawn from a page let go look it up again";
  EXPECT_EQ(tc.let_go_unsampled(), 0u) << "once a close";
  tc.take_reads();
  draw({"hud.png", "hud_b.png", "room_b.png", "in_picture.png", "ahead.png"});
  EXPECT_EQ(tc.take_reads(), 0) << "what stays is not read again";
  draw({"room_a.png"});
  EXPECT_EQ(tc.take_reads(), 1);
  EXPECT_EQ(tc.image("room_a.png", 0, 0, 1, false, false).w, 120);
}

// A loose picture over half a million pixels (a background) has a texture of its own, not a
// share of a page that it would hold after its place is left: it goes once a frame after its
// place closed has not drawn it, and is read again when it is drawn later. One at the limit
// goes onto a page.
TEST_F(RenderTest, ABackgroundHasATextureOfItsOwnThatGoesWithItsPlace) {
  write_png((dir_ / "background.png").string(), 1024, 640, [](int, int) { return Rgba{0, 90, 255, 255}; });
  write_png((dir_ / "at_the_limit.png").string(), 1024, 512, [](int, int) { return Rgba{255, 90, 0, 255}; });
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets);
  auto draw = [&](const std::vector<std::string>& files) {
    tc.frame_begun();
    for (const auto& f : files) tc.drew_from(tc.image(f, 0, 0, 1, false, false).tex);
  };
  tc.white();
  draw({"background.png", "at_the_limit.png"});
  const TexRef background = tc.image("background.png", 0, 0, 1, false, false);
  EXPECT_TRUE(background.own);
  EXPECT_EQ(background.w, 1024);
  const TexRef limit = tc.image("at_the_limit.png", 0, 0, 1, false, false);
  EXPECT_FALSE(limit.own);
  EXPECT_EQ(limit.tex, tc.white().tex);
  const std::size_t bytes = tc.bytes();
  const std::size_t own = std::size_t(1024 * 640 * 4);

  tc.place_closed();  // a place that draws the background again keeps it
  draw({"background.png", "at_the_limit.png"});
  EXPECT_EQ(tc.let_go_unsampled(), 0u);
  tc.place_closed();  // one that does not lets it go
  const unsigned generation = tc.generation();
  draw({"at_the_limit.png"});
  EXPECT_EQ(tc.let_go_unsampled(), own);
  EXPECT_EQ(tc.bytes(), bytes - own);
  EXPECT_GT(tc.generation(), generation) << "what held the texture looks it up again";
  tc.take_reads();
  draw({"background.png", "at_the_limit.png"});
  EXPECT_EQ(tc.take_reads(), 1) << "the background alone is read again";
  EXPECT_EQ(tc.bytes(), bytes);
}

// Picture i's opaque pixels, each its own colour.
Rgba pattern(int i, int x, int y) { return {40 + 10 * i, 2 * x % 256, 2 * y % 256, 255}; }

// The texels of a texture, row by row.
Pixels texels_of(GLuint tex) {
  Pixels px;
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &px.w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &px.h);
  px.rgba.resize(std::size_t(px.w) * std::size_t(px.h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
  return px;
}

// Expects picture i's place on the page to hold its pattern, framed by a border copied from its
// edge: a picture put over another's place shows as the other's texels gone wrong.
void expect_placed(const Pixels& page, const TexRef& r, int i) {
  const int x0 = int(std::lround(r.u0 * float(page.w))), y0 = int(std::lround(r.v0 * float(page.h)));
  ASSERT_TRUE(x0 >= 1 && y0 >= 1 && x0 + r.w < page.w && y0 + r.h < page.h) << "picture " << i;
  int wrong = 0;
  for (int y = -1; y <= r.h; ++y)
    for (int x = -1; x <= r.w; ++x) {
      const Rgba want = pattern(i, std::clamp(x, 0, r.w - 1), std::clamp(y, 0, r.h - 1));
      const std::uint8_t* got = &page.rgba[(std::size_t(y0 + y) * std::size_t(page.w) + std::size_t(x0 + x)) * 4];
      if ((got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != want.a) && !wrong++)
        ADD_FAILURE() << "picture " << i << " first differs at " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0) << "texels of picture " << i << " wrong";
}

// A skin of a tall piece and many low ones lands on a set page only as high as the tall one
// once the low ones fill the room beside it, and each piece reads back exactly, its border
// copied from its edge.
TEST_F(RenderTest, ASkinsLowPiecesFillTheRoomBesideItsTallOne) {
  std::vector<std::string> skin{"mixed_tall.png"};
  write_png(dir_ / skin[0], 100, 120, [](int x, int y) { return pattern(0, x, y); });
  for (int i = 1; i <= 8; ++i) {
    skin.push_back("mixed_low" + std::to_string(i) + ".png");
    write_png(dir_ / skin.back(), 60, 28, [i](int x, int y) { return pattern(i, x, y); });
  }
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  tc.read_together(skin, false);
  std::vector<TexRef> placed;
  for (const auto& f : skin) placed.push_back(tc.image(f, 0, 0, 1, false, false));
  const Pixels page = texels_of(placed[0].tex);
  // The tall piece takes 123 rows with its border and the first row; the low ones, two abreast
  // beside it, four deep, take no more (on shelves under it they took 192).
  EXPECT_EQ(page.w, 256);
  EXPECT_LE(page.h, 128);
  EXPECT_EQ(tc.bytes(), std::size_t(page.w) * std::size_t(page.h) * 4) << "one page";
  for (std::size_t i = 0; i < skin.size(); ++i) {
    EXPECT_EQ(placed[i].tex, placed[0].tex) << skin[i];
    expect_placed(page, placed[i], int(i));
  }
}

// A few pieces read together after a skin filled its page (clothes put on in the wardrobe)
// open a set page only as high as they reach, not an eighth of a page or more, and a quarter
// as wide as the first.
TEST_F(RenderTest, AFewPiecesReadTogetherLaterTakeOnlyTheRowsTheyNeed) {
  std::vector<std::string> skin, clothes;
  for (int i = 0; i < 4; ++i) {
    skin.push_back("filled_skin" + std::to_string(i) + ".png");
    write_png(dir_ / skin.back(), 125, 125, [i](int x, int y) { return pattern(i, x, y); });
  }
  for (int i = 0; i < 2; ++i) {
    clothes.push_back("later_clothes" + std::to_string(i) + ".png");
    write_png(dir_ / clothes.back(), 20, 10, [i](int x, int y) { return pattern(8 + i, x, y); });
  }
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  tc.read_together(skin, false);
  const GLuint skin_page = tc.image(skin[0], 0, 0, 1, false, false).tex;
  const std::size_t before = tc.bytes();
  tc.read_together(clothes, false);
  std::vector<TexRef> placed;
  for (const auto& f : clothes) placed.push_back(tc.image(f, 0, 0, 1, false, false));
  ASSERT_NE(placed[0].tex, skin_page) << "no room left on the skin's page";
  const Pixels page = texels_of(placed[0].tex);
  EXPECT_EQ(page.w, 64);
  EXPECT_LE(page.h, 16) << "the two pieces take 13 rows with their borders and the first row";
  EXPECT_EQ(tc.bytes() - before, std::size_t(page.w) * std::size_t(page.h) * 4);
  for (std::size_t i = 0; i < clothes.size(); ++i) {
    EXPECT_EQ(placed[i].tex, placed[0].tex) << clothes[i];
    expect_placed(page, placed[i], 8 + int(i));
  }
}

// Pictures drawn one by one, low ones after a tall one, fill the room beside it under the tall
// one's bottom: fifteen take the white texel's page and one more (shelves under the tall ones
// took two more), and each reads back exactly, its border copied from its edge.
TEST_F(RenderTest, LoosePicturesFillTheRoomBesideATallerOne) {
  std::vector<std::string> files;
  for (int i = 0; i < 15; ++i) {
    files.push_back("loose_mixed" + std::to_string(i) + ".png");
    write_png(dir_ / files.back(), 38, i % 5 ? 28 : 58, [i](int x, int y) { return pattern(i, x, y); });
  }
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  tc.white();
  std::vector<TexRef> placed;
  for (const auto& f : files) placed.push_back(tc.image(f, 0, 0, 1, false, false));
  EXPECT_EQ(tc.atlas_pages(), 2u);
  EXPECT_EQ(tc.bytes(), std::size_t(256 * 64 + 128 * 64) * 4);
  std::map<GLuint, Pixels> pages;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!pages.count(placed[i].tex)) pages[placed[i].tex] = texels_of(placed[i].tex);
    expect_placed(pages[placed[i].tex], placed[i], int(i));
  }
}

// The white texel's page, which is never let go, is as wide as a page and a quarter as high.
TEST_F(RenderTest, TheFirstPageIsAQuarterAsHighAsItIsWide) {
  TextureCache tc(nullptr, 256);
  tc.white();
  EXPECT_EQ(tc.atlas_pages(), 1u);
  EXPECT_EQ(tc.bytes(), std::size_t(256 * 64 * 4));
}

// The text page starts low and, each time one place fills it, starts over twice as high until
// it is square; filled over several places it starts over as high as it was. Every text on it
// is rasterised again then, and one too big for it is never placed.
TEST_F(RenderTest, TheTextPageGrowsAsItFills) {
  TextureCache tc(nullptr, 256);  // a text page 128 wide, 32 rows high at first
  display::Pixels text;
  text.w = 60, text.h = 29;  // 31 rows with its border
  text.rgba.assign(std::size_t(60 * 29 * 4), 255);
  EXPECT_TRUE(tc.text_fits(60, 29));
  EXPECT_FALSE(tc.text_fits(70, 29)) << "wider than a quarter of a page";
  auto fill = [&](int rows, int placed = 0) {
    for (int i = placed; i < rows / 32 * 2; ++i) EXPECT_NE(tc.place_text(text).tex, 0u) << i;
    EXPECT_EQ(tc.bytes(), std::size_t(128 * rows * 4));
    EXPECT_FALSE(tc.text_room(60, 29));
  };
  auto restart = [&] {
    const unsigned generation = tc.text_generation();
    tc.restart_text_page();
    EXPECT_EQ(tc.text_generation(), generation + 1);
  };
  fill(32);
  restart();
  // Half filled in one place and filled in the next: it starts over as high as it was.
  for (int i = 0; i < 2; ++i) EXPECT_NE(tc.place_text(text).tex, 0u) << i;
  tc.let_go_unused();
  fill(64, 2);
  restart();
  fill(64);  // filled in one place
  restart();
  fill(128);
  restart();
  fill(128);  // square: it grows no more
}

// Reads ahead that nothing placed (a run that draws nothing, a place left before it drew) are
// let go at the end of the place after the one that asked for them, loose pictures and skins
// alike, so they cannot pile up; a picture drawn later is read again then.
TEST_F(RenderTest, ReadsAheadNothingPlacedAreLetGoAfterAPlace) {
  write_png((dir_ / "ahead.png").string(), 40, 40, [](int, int) { return Rgba{0, 0, 255, 255}; });
  std::vector<std::string> skin;
  for (int i = 0; i < 2; ++i) {
    skin.push_back("ahead_piece" + std::to_string(i) + ".png");
    write_png((dir_ / skin.back()).string(), 30, 30, [](int, int) { return Rgba{255, 0, 0, 255}; });
  }
  AssetPaths assets({dir_.string()});
  struct Case {
    int places_between;
    int reads_at_draw;
  };
  for (const Case c : {Case{1, 0}, Case{2, 3}}) {
    TextureCache tc(&assets, 256);
    tc.white();
    tc.read_ahead("ahead.png", false);
    tc.read_together(skin, false);
    for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int i = 0; i < c.places_between; ++i) tc.let_go_unused();
    tc.take_reads();
    tc.place_read(std::size_t(1) << 24);
    tc.image("ahead.png", 0, 0, 1, false, false);
    for (const auto& f : skin) tc.image(f, 0, 0, 1, false, false);
    EXPECT_EQ(tc.take_reads(), c.reads_at_draw) << c.places_between << " places between the read and the draw";
    EXPECT_EQ(tc.image(skin[0], 0, 0, 1, false, false).w, 30);
  }
}

// The pet's skin on a set page filled with the skins of friends gone home moves, as the place
// is left, onto a page with room, read ahead, and the full page goes; once moved it stays.
TEST_F(RenderTest, ASkinOnAPageOfSkinsNoLongerDrawnMovesAndThePageGoes) {
  auto piece = [&](const std::string& name, int w, int h = 60) {
    write_png((dir_ / name).string(), w, h, [](int, int) { return Rgba{90, 0, 255, 255}; });
    return name;
  };
  AssetPaths assets({dir_.string()});
  // The pet's pieces, a strip almost half a page wide and one of 10 by 60, open a page for
  // sets as wide as the first (on a narrower one the strip does not fit) and 64 rows high,
  // beside which three friends' pieces of 36 by 60 fit.
  TextureCache tc(&assets, 256);
  auto placed = [&] {
    for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    tc.place_read(std::size_t(1) << 24);
  };
  const std::vector<std::string> pet{piece("own_pet.png", 126, 4), piece("own_pet_paw.png", 10)};
  tc.read_together(pet, false);
  placed();
  for (int i = 0; i < 3; ++i) {
    tc.read_together({piece("gone_friend" + std::to_string(i) + ".png", 36)}, false);
    placed();
  }
  ASSERT_EQ(tc.atlas_pages(), 1u);
  EXPECT_EQ(tc.let_go_unused(), 0u);
  tc.frame_begun();  // the next place draws the pet alone
  tc.drew_from(tc.image(pet[0], 0, 0, 1, false, false).tex);
  EXPECT_EQ(tc.let_go_unused(), std::size_t(256 * 64 * 4));
  placed();
  tc.take_reads();
  EXPECT_EQ(tc.image(pet[0], 0, 0, 1, false, false).w, 126);
  EXPECT_EQ(tc.take_reads(), 0) << "read again ahead";
  EXPECT_EQ(tc.atlas_pages(), 1u);
  tc.frame_begun();
  tc.drew_from(tc.image(pet[0], 0, 0, 1, false, false).tex);
  EXPECT_EQ(tc.let_go_unused(), 0u) << "the page it moved to is kept";
  EXPECT_EQ(tc.image(pet[0], 0, 0, 1, false, false).w, 126);
  EXPECT_EQ(tc.take_reads(), 0);
}

// A skin of which each place draws a few pieces (the pet's faces by turns) keeps the page made
// for it: it is not read again at every change of place.
TEST_F(RenderTest, ASkinDrawnAPieceAtATimeKeepsItsPage) {
  std::vector<std::string> skin;
  for (int i = 0; i < 4; ++i) {
    skin.push_back("face" + std::to_string(i) + ".png");
    write_png((dir_ / skin.back()).string(), 60, 60, [](int, int) { return Rgba{90, 0, 255, 255}; });
  }
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  tc.read_together(skin, false);
  for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  tc.place_read(std::size_t(1) << 24);
  const std::size_t bytes = tc.bytes();
  tc.take_reads();
  for (int place = 0; place < 8; ++place) {
    tc.frame_begun();
    const TexRef face = tc.image(skin[place % 4], 0, 0, 1, false, false);
    tc.drew_from(face.tex);
    EXPECT_EQ(face.w, 60);
    EXPECT_EQ(tc.let_go_unused(), 0u) << "at place " << place;
  }
  EXPECT_EQ(tc.take_reads(), 0);
  EXPECT_EQ(tc.bytes(), bytes);
  EXPECT_LT(bytes, std::size_t(256 * 256 * 4)) << "a page only as high as the skin needs";
}

// A friend's skin shares a piece with the pet's, so that each set page holds a place of it.
// Once the friend has gone home its page goes, though the pet still draws the piece they
// share, and the pet draws as it did.
TEST_F(RenderTest, AFriendsSkinPageGoesThoughThePetStillDrawsAPieceTheyShare) {
  // Strips as wide as half a page: the pet's two fill the rows of its page, so the friend's
  // own piece needs a page of its own.
  const int half = 2000;
  write_png((dir_ / "shared_ear.png").string(), half, 400, [](int, int) { return Rgba{255, 0, 0, 255}; });
  write_png((dir_ / "pet_tail.png").string(), half, 400, [](int, int) { return Rgba{0, 0, 255, 255}; });
  write_png((dir_ / "friend_tail.png").string(), half, 400, [](int, int) { return Rgba{0, 255, 0, 255}; });
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  auto& pre = run.rt.single<ImagePreloader>();
  auto pet_of = [&](const std::vector<std::string>& files, double y) {
    pre.read_together(files);
    std::vector<std::shared_ptr<Image>> shown;
    for (std::size_t i = 0; i < files.size(); ++i) {
      shown.push_back(std::make_shared<Image>(files[i], 40, 40));
      shown.back()->x = 60 + 80 * double(i);
      shown.back()->y = y;
      run.stage.insert(shown.back());
    }
    run.rt.frame();
    return shown;
  };
  pet_of({"shared_ear.png", "pet_tail.png"}, 60);
  const auto visitor = pet_of({"shared_ear.png", "friend_tail.png"}, 160);
  run.rt.frame();
  const std::size_t pages = renderer.atlas_pages();
  for (auto& p : visitor) p->is_visible = false;  // the friend has gone home
  for (int place = 0; place < 3; ++place) {
    for (int f = 0; f < 3; ++f) run.rt.frame();
    renderer.let_go_unused_textures();
  }
  EXPECT_EQ(renderer.atlas_pages(), pages - 1) << "the friend's page went";
  renderer.draw(run.stage, run.rt.screen(), 0);
  frame = renderer.read_pixels();
  expect_near(60, 60, {255, 0, 0, 255});
  expect_near(140, 60, {0, 0, 255, 255});
  EXPECT_EQ(renderer.stats().image_reads, 0);
  renderer.detach();
}

// A page of loose pictures filled past half with pictures of places left is emptied as a
// place is left and filled again, ahead, with what that place drew: the page is kept rather
// than deleted and made anew, and nothing is read at a draw.
TEST_F(RenderTest, APageOfStalePicturesIsEmptiedAndFilledAgain) {
  for (int i = 0; i < 2; ++i)
    write_png((dir_ / ("stale" + std::to_string(i) + ".png")).string(), 60, 60, [](int, int) { return Rgba{9, 9, 9, 255}; });
  write_png((dir_ / "still_drawn.png").string(), 20, 20, [](int, int) { return Rgba{0, 255, 0, 255}; });
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);
  tc.white();
  // Two pictures fill the first page (256 by 64) beside the white texel: the rest go onto a
  // second page of 128 by 64.
  for (int i = 0; i < 2; ++i)
    write_png((dir_ / ("fills_first" + std::to_string(i) + ".png")).string(), 120, 60, [](int, int) { return Rgba{1, 1, 1, 255}; });
  const GLuint first = tc.image("fills_first0.png", 0, 0, 1, false, false).tex;
  ASSERT_EQ(tc.image("fills_first1.png", 0, 0, 1, false, false).tex, first);
  const GLuint second = tc.image("still_drawn.png", 0, 0, 1, false, false).tex;
  ASSERT_NE(second, first);
  ASSERT_EQ(tc.image("stale0.png", 0, 0, 1, false, false).tex, second);
  const std::size_t pages = tc.atlas_pages(), bytes = tc.bytes();
  EXPECT_EQ(tc.let_go_unused(), 0u);
  // The next place draws one small picture of the second page.
  tc.frame_begun();
  tc.drew_from(tc.image("still_drawn.png", 0, 0, 1, false, false).tex);
  tc.drew_from(tc.image("fills_first0.png", 0, 0, 1, false, false).tex);
  EXPECT_EQ(tc.let_go_unused(), 0u) << "nothing deleted";
  EXPECT_EQ(tc.atlas_pages(), pages);
  EXPECT_EQ(tc.bytes(), bytes);
  for (int i = 0; i < 500 && tc.reading_ahead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  tc.place_read(std::size_t(1) << 24);
  tc.take_reads();
  const TexRef again = tc.image("still_drawn.png", 0, 0, 1, false, false);
  EXPECT_EQ(tc.take_reads(), 0) << "read again ahead";
  EXPECT_EQ(again.tex, second);
  EXPECT_EQ(again.w, 20);
  EXPECT_EQ(tc.image("stale1.png", 0, 0, 1, false, false).tex, second) << "room on the emptied page";
}

// Drawn after the page it was drawn from was let go, a skin's piece is read again and looks as
// it did: no draw samples a deleted page, nor another texture given its name.
TEST_F(RenderTest, APieceWhosePageWasLetGoIsDrawnAgainExactly) {
  const std::vector<Rgba> colours{{255, 0, 0, 255}, {0, 0, 255, 255}};
  std::vector<std::string> files;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    files.push_back("visit_piece" + std::to_string(i) + ".png");
    write_png((dir_ / files.back()).string(), 10, 10, [c = colours[i]](int, int) { return c; });
  }
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  run.rt.single<ImagePreloader>().read_together(files);
  std::vector<std::shared_ptr<Image>> pieces;
  for (std::size_t i = 0; i < files.size(); ++i) {
    pieces.push_back(std::make_shared<Image>(files[i], 40, 40));
    pieces.back()->x = 60 + 80 * double(i);
    pieces.back()->y = 60;
    run.stage.insert(pieces.back());
  }
  run.rt.frame();
  const std::size_t with_skin = renderer.texture_bytes();
  for (auto& p : pieces) p->is_visible = false;  // the friend has gone home
  EXPECT_EQ(renderer.let_go_unused_textures(), 0u);
  run.rt.frame();
  EXPECT_GT(renderer.let_go_unused_textures(), 0u);
  EXPECT_LT(renderer.texture_bytes(), with_skin);
  // A page opened since may be given the name the skin's page had.
  write_png((dir_ / "after_visit.png").string(), 3000, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
  run.rt.single<ImagePreloader>().read_together({"after_visit.png"});
  run.rt.frame();
  for (auto& p : pieces) p->is_visible = true;
  renderer.draw(run.stage, run.rt.screen(), 0);
  frame = renderer.read_pixels();
  for (std::size_t i = 0; i < colours.size(); ++i) expect_near(60 + 80 * int(i), 60, colours[i]);
  renderer.detach();
}

// A mask named by its "-hd" file, as a game names its masks on a dense screen, is drawn at its
// first frame from the read of its plain name at the screen's size (the name a folder's list
// gives): the reads are known by the file they read.
TEST_F(RenderTest, AMaskNamedByItsHdFileIsDrawnFromTheReadOfItsPlainName) {
  write_png((dir_ / "cmask.png").string(), 20, 20, [](int x, int) { return x < 10 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; });
  write_png((dir_ / "cmask-hd.png").string(), 40, 40, [](int x, int) { return x < 20 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; });
  screen.base_width = 160;  // two pixels a unit: the "-hd" pictures
  screen.base_height = 200;
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  auto& pre = run.rt.single<ImagePreloader>();
  ASSERT_TRUE(pre.read_ahead);
  pre.read_ahead({"cmask.png", "white.png"});
  auto im = std::make_shared<Image>("white.png", 40, 40);
  im->x = 80;
  im->y = 100;
  im->set_mask("cmask-hd.png");
  ASSERT_TRUE(im->mask);
  im->mask->x_scale = im->mask->y_scale = 0.5;
  std::vector<std::string> named;
  images_below(*im, named);
  EXPECT_EQ(named, (std::vector<std::string>{"cmask-hd.png", "white.png"}));
  run.stage.insert(im);
  run.rt.frame();
  EXPECT_EQ(renderer.stats().image_reads, 0);
  renderer.draw(run.stage, run.rt.screen(), 0);
  frame = renderer.read_pixels();
  // The mask covers 70..90 units across (140..180 pixels), white on its left half.
  expect_near(150, 240, {255, 255, 255, 255});
  expect_near(170, 240, {0, 0, 0, 255});
  expect_near(130, 240, {0, 0, 0, 255});
  renderer.detach();
}

// Pieces read together (a skeleton's skin) share one page, though the page the loose pictures
// fill has room for only some of them, and a piece placed loose before is moved onto it.
TEST_F(RenderTest, PiecesReadTogetherShareOneAtlasPage) {
  std::vector<std::string> pieces;
  for (int i = 0; i < 6; ++i) {
    pieces.push_back("piece" + std::to_string(i) + ".png");
    write_png((dir_ / pieces.back()).string(), 60, 50 + i, [i](int, int) { return Rgba{std::uint8_t(40 * i), 0, 255, 255}; });
  }
  write_png((dir_ / "loose_a.png").string(), 100, 100, [](int, int) { return Rgba{0, 255, 0, 255}; });
  write_png((dir_ / "loose_b.png").string(), 20, 20, [](int, int) { return Rgba{0, 0, 255, 255}; });
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);  // a first page of 256 by 128: the loose ones leave room for two pieces
  const GLuint loose = tc.image("loose_a.png", 0, 0, 1, false, false).tex;
  const TexRef early = tc.image("piece0.png", 0, 0, 1, false, false);
  EXPECT_EQ(early.tex, loose);
  EXPECT_EQ(tc.image("loose_b.png", 0, 0, 1, false, false).tex, loose);
  const unsigned generation = tc.generation();
  tc.take_reads();
  tc.read_together(pieces, false);
  std::set<GLuint> pages;
  for (const auto& p : pieces) {
    const TexRef r = tc.image(p, 0, 0, 1, false, false);
    EXPECT_EQ(r.w, 60) << p;
    pages.insert(r.tex);
  }
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_NE(*pages.begin(), loose);
  EXPECT_EQ(tc.take_reads(), 0);
  EXPECT_GT(tc.generation(), generation) << "an image that kept the moved piece's place looks it up again";
  // A second set placed when its reads are done goes on the same page while it has room.
  write_png((dir_ / "piece_more.png").string(), 30, 30, [](int, int) { return Rgba{255, 255, 0, 255}; });
  tc.read_together({"piece_more.png"}, false);
  for (int i = 0; i < 200 && tc.atlas_pages() == 2; ++i) {
    tc.place_read(std::size_t(1) << 20);
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(tc.image("piece_more.png", 0, 0, 1, false, false).tex, *pages.begin());
  EXPECT_EQ(tc.take_reads(), 0);
}

// A piece moved onto its set's page draws as it did, and the set draws in one batch with no
// read on the drawing thread.
TEST_F(RenderTest, PiecesReadTogetherDrawExactlyInOneBatch) {
  const std::vector<Rgba> colours{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  std::vector<std::string> files;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    files.push_back("drawn_piece" + std::to_string(i) + ".png");
    write_png((dir_ / files.back()).string(), 10, 10, [c = colours[i]](int, int) { return c; });
  }
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  auto& pre = run.rt.single<ImagePreloader>();
  ASSERT_TRUE(pre.read_together);
  auto first = std::make_shared<Image>(files[0], 40, 40);
  first->x = first->y = 40;
  run.stage.insert(first);
  renderer.draw(run.stage, run.rt.screen(), 0);  // placed loose
  pre.read_together(files);
  for (std::size_t i = 1; i < files.size(); ++i) {
    auto im = std::make_shared<Image>(files[i], 40, 40);
    im->x = 40 + 60 * double(i);
    im->y = 40;
    run.stage.insert(im);
  }
  run.rt.frame();
  EXPECT_EQ(renderer.stats().image_reads, 0);
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  renderer.draw(run.stage, run.rt.screen(), 0);
  frame = renderer.read_pixels();
  for (std::size_t i = 0; i < colours.size(); ++i) expect_near(40 + 60 * int(i), 40, colours[i]);
  renderer.detach();
  EXPECT_FALSE(pre.read_together);
}

// An image right over a copy of itself (a lamp and its coloured light) draws as one quad that
// looks as the two did one after the other, soft edges, tints and transparency included; a
// pair that differs in anything is drawn as two.
TEST_F(RenderTest, AnImageOverItsCopyDrawsAsOneQuadAsTheTwoDid) {
  write_png(dir_ / "soft_lamp.png", 16, 16, [](int x, int y) {
    const int d = std::max(std::abs(2 * x - 15), std::abs(2 * y - 15));  // 1 in the middle, 15 at the edge
    return Rgba{255, 255, 255, std::uint8_t(std::clamp(300 - 20 * d, 0, 255))};
  });
  auto lamp = [&](Group& into, Color tint, double alpha) {
    auto im = std::make_shared<Image>("soft_lamp.png", 90, 90);
    im->x = 150.5, im->y = 210.25, im->rotation = 20, im->x_scale = 1.2;
    im->tint = tint, im->alpha = alpha;
    into.insert(im);
    return im;
  };
  struct Case {
    const char* name;
    Color lower, upper;
    double lower_alpha, upper_alpha;
  };
  const Case cases[] = {
      {"opaque tints", {0.1f, 0.1f, 0.1f, 1}, {1, 0.3f, 0.6f, 1}, 1, 1},
      {"see-through", {0.2f, 0.6f, 1, 0.8f}, {1, 0.5f, 0, 0.6f}, 0.7, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels frames[2];
    int vertices[2] = {0, 0};
    for (int apart = 0; apart < 2; ++apart) {
      root->remove_all();
      rect(160, 240, 320, 480, {0.3f, 0.5f, 0.2f, 1});
      auto one = std::make_shared<Group>(), two = std::make_shared<Group>();
      root->insert(one);
      root->insert(two);
      lamp(*one, c.lower, c.lower_alpha);
      lamp(apart ? *two : *one, c.upper, c.upper_alpha);  // siblings, or each in a group of its own
      draw();
      frames[apart] = frame;
      vertices[apart] = renderer.stats().vertices;
    }
    EXPECT_EQ(vertices[0] + 4, vertices[1]);
    // The pair apart rounds its first picture to whole levels before the second goes over it.
    EXPECT_LE(engine::testing::largest_difference(frames[0], frames[1]), 2);
    const Rgba mid = at(150, 210);
    EXPECT_NE(mid.g, 127) << "the lamps show";  // not the backdrop alone
  }
  // Any difference keeps the two apart: each is drawn, the upper one over the lower.
  root->remove_all();
  lamp(*root, {1, 0, 0, 1}, 1);
  lamp(*root, {0, 0, 1, 1}, 1)->x += 120;
  draw();
  EXPECT_EQ(renderer.stats().vertices, 8);
  expect_near(150, 210, {255, 0, 0, 255});
  expect_near(270, 210, {0, 0, 255, 255});
}

// Two skins that share a piece, dressed again and again (as the disco's dancers are): each
// stays whole on its own page, with the shared piece in two places, and dressing one again
// reads nothing and opens no page.
TEST_F(RenderTest, SetsSharingAPieceStayWholeOnTheirPages) {
  auto piece = [&](const std::string& name, std::uint8_t red) {
    write_png((dir_ / name).string(), 60, 60, [red](int, int) { return Rgba{red, 0, 255, 255}; });
    return name;
  };
  const std::string shared = piece("shared_eye.png", 10);
  std::vector<std::string> a{shared}, b{shared};
  for (int i = 0; i < 8; ++i) a.push_back(piece("skin_a" + std::to_string(i) + ".png", std::uint8_t(20 + i)));
  for (int i = 0; i < 8; ++i) b.push_back(piece("skin_b" + std::to_string(i) + ".png", std::uint8_t(40 + i)));
  AssetPaths assets({dir_.string()});
  TextureCache tc(&assets, 256);  // a page holds 16 pieces: one skin, not two
  auto placed = [&](const std::vector<std::string>& files) {
    for (int i = 0; i < 500; ++i) {
      tc.place_read(std::size_t(1) << 20);
      bool all = true;
      for (const auto& f : files) all = all && tc.image(f, 0, 0, 1, false, false).w == 60;
      if (all) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  // The page of a set: the one place every member has in common.
  auto page_of = [&](const std::vector<std::string>& files) {
    std::set<GLuint> common;
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::set<GLuint> mine{tc.image(files[k], 0, 0, 1, false, false).tex};
      if (const auto* more = tc.other_places(files[k]))
        for (const auto& r : *more) mine.insert(r.tex);
      if (k == 0) common = mine;
      std::erase_if(common, [&](GLuint t) { return !mine.count(t); });
    }
    return common.size() == 1 ? *common.begin() : GLuint(0);
  };
  tc.read_together(a, false);
  placed(a);
  tc.read_together(b, false);
  for (int i = 0; i < 500 && !page_of(b); ++i) {
    tc.place_read(std::size_t(1) << 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const GLuint page_a = page_of(a), page_b = page_of(b);
  ASSERT_NE(page_a, 0u);
  ASSERT_NE(page_b, 0u);
  EXPECT_NE(page_a, page_b);
  const std::size_t pages = tc.atlas_pages();
  tc.take_reads();
  for (int round = 0; round < 4; ++round) {
    tc.read_together(round % 2 ? a : b, false);
    tc.place_read(std::size_t(1) << 20);
  }
  EXPECT_EQ(tc.atlas_pages(), pages);
  EXPECT_EQ(tc.take_reads(), 0);
  EXPECT_EQ(page_of(a), page_a);
  EXPECT_EQ(page_of(b), page_b);
}

// A piece with a place on two set pages is drawn from the page of its neighbours: a skin whose
// shared piece lies between its own draws in one batch, and exactly.
TEST_F(RenderTest, ASharedPieceDrawsFromItsNeighboursPage) {
  // Four pieces of a quarter page each fill the first set page.
  std::vector<std::string> a, b;
  for (int i = 0; i < 4; ++i) {
    a.push_back("quarter" + std::to_string(i) + ".png");
    write_png((dir_ / a.back()).string(), 2040, 2040, [i](int, int) { return Rgba{std::uint8_t(60 * i), 255, 0, 255}; });
  }
  const std::vector<Rgba> colours{{255, 0, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 2; ++i) {
    b.push_back("beside" + std::to_string(i) + ".png");
    write_png((dir_ / b.back()).string(), 20, 20, [c = colours[std::size_t(i)]](int, int) { return c; });
  }
  DrawnStage run(screen);
  renderer.attach(run.rt, run.stage);
  auto& pre = run.rt.single<ImagePreloader>();
  ASSERT_TRUE(pre.read_together);
  pre.read_together(a);
  auto first = std::make_shared<Image>(a[0], 40, 40);
  run.stage.insert(first);
  run.rt.frame();  // the first skin is placed at its first draw
  first->remove_self();
  pre.read_together({b[0], a[0], b[1]});
  // Overlapping, in this order: the shared piece cannot join a batch of its own page.
  const std::vector<std::string> order{b[0], a[0], b[1]};
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto im = std::make_shared<Image>(order[i], 40, 40);
    im->x = 40 + 20 * double(i);
    im->y = 40;
    run.stage.insert(im);
  }
  for (int i = 0; i < 500; ++i) {
    run.rt.frame();
    if (renderer.stats().draw_calls == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  renderer.draw(run.stage, run.rt.screen(), 0);
  frame = renderer.read_pixels();
  expect_near(25, 40, colours[0]);
  expect_near(45, 40, {0, 255, 0, 255});
  expect_near(85, 40, colours[1]);
  renderer.detach();
}

// A repeating fill wraps within its tile's place on a page and draws in one batch with the
// page's images; its picture is the one its own wrapping texture gives (as the fill under a
// mask still draws), the seams between repeats included, turned, scaled and shifted.
TEST_F(RenderTest, ARepeatingFillOnAPageDrawsAsItsOwnWrappingTexture) {
  // Every texel its own colour: each seam blends the opposite edges.
  write_png(dir_ / "ramp.png", 4, 4, [](int x, int y) {
    return Rgba{std::uint8_t(x * 80), std::uint8_t(y * 80), std::uint8_t(255 - x * 40), 255};
  });
  Pixels frames[2];
  for (int k = 0; k < 2; ++k) {
    root->remove_all();
    auto g = std::make_shared<Group>();
    g->x = 160;
    g->y = 240;
    root->insert(g);
    if (k == 1) {  // a mask that hides nothing: the fill wraps on a texture of its own
      g->set_mask("white.png");
      g->mask->x_scale = g->mask->y_scale = 100;
    }
    auto left = std::make_shared<Image>("red.png", 20, 20);
    left->x = -130;
    g->insert(left);
    auto fill = std::make_shared<Rect>(200, 300);
    fill->fill = {1, 1, 1, 1};
    fill->image_fill = ImageFill{"ramp.png", true, 0.13, 0.09, 0.3, 0.55, 17};
    g->insert(fill);
    auto right = std::make_shared<Image>("red.png", 20, 20);
    right->x = 130;
    g->insert(right);
    draw();
    if (k == 0) {
      EXPECT_EQ(renderer.stats().draw_calls, 1);  // the fill between the images, in their draw
    }
    frames[k] = frame;
  }
  int worst = 0, coloured = 0;
  for (std::size_t i = 0; i < frames[0].rgba.size(); ++i) {
    worst = std::max(worst, std::abs(int(frames[0].rgba[i]) - int(frames[1].rgba[i])));
    if (i % 4 == 1 && frames[0].rgba[i] > 0) ++coloured;
  }
  EXPECT_LE(worst, 2);
  EXPECT_GT(coloured, 200 * 300 / 2);  // the fill is there, not both pictures empty
}

// A strip wider than half a page but low goes onto a page too, and draws with its images.
TEST_F(RenderTest, AWideStripDrawsFromAPage) {
  write_png(dir_ / "strip.png", 2100, 12, [](int x, int) { return x < 1050 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
  image("red.png", 40, 40, 20, 20);
  image("strip.png", 160, 100, 300, 10);
  image("red.png", 280, 40, 20, 20);
  draw();
  EXPECT_EQ(renderer.stats().draw_calls, 1);
  expect_near(60, 100, {255, 0, 0, 255});
  expect_near(260, 100, {0, 0, 255, 255});
}

}  // namespace
}  // namespace engine::render
