// The renderer's figures: ten thousand moving 32x32 sprites from one atlas, drawn by our
// renderer and by SDL's own batching renderer (SDL_Renderer) on the same headless GL; the
// draw calls of that frame; and the traversal alone of 1,000 objects in 100 turned groups.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <filesystem>

#include "bench/summary.hpp"
#include "engine/core/window.hpp"
#include "engine/display/stage.hpp"
#include "engine/render/renderer.hpp"

namespace {

using namespace engine::display;
constexpr int sprite_count = 10'000;

// One instance serves all four benchmarks. It holds a flat stage of sprites and a second stage of
// turned groups, both drawing from the same sheet. The window is declared before the renderer, so
// the renderer is destroyed first, while its window still exists.
struct Scene {
  engine::Window window;
  SDL_GLContext context = nullptr;
  std::unique_ptr<engine::render::Renderer> renderer;
  engine::Screen screen;
  std::string sheet;
  std::vector<std::shared_ptr<Image>> sprites;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Stage> groups = std::make_shared<Stage>();

  Scene() {
    engine::WindowOptions o;
    o.width = 320;
    o.height = 480;
    o.headless = true;
    window.open(o);
    // Kept because creating an SDL_Renderer later makes another context current on this thread;
    // current() uses this handle to come back.
    context = SDL_GL_GetCurrentContext();
    renderer = std::make_unique<engine::render::Renderer>(window);
    screen.window_width = 320;
    screen.window_height = 480;
    // An atlas of 64 frames of 32x32 (8 by 8), each its own colour.
    auto dir = std::filesystem::temp_directory_path();
    sheet = (dir / "tolvy_bench_sheet.png").string();
    Pixels px;
    px.w = px.h = 256;
    px.rgba.resize(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // Four bytes a pixel, 1024 a row: x = 10, y = 2 starts at byte (2 * 256 + 10) * 4 = 2088.
        std::uint8_t* p = &px.rgba[std::size_t(y * 256 + x) * 4];
        p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 128, p[3] = 255;
      }
    save_pixels_png(px, sheet);
    renderer->assets() = AssetPaths({""});
    for (int i = 0; i < sprite_count; ++i) {
      auto im = std::make_shared<Image>(sheet, 32, 32);
      // Sprite 75 takes frame 11, which is column 3 of row 1, so its source corner is (96, 32).
      int f = i % 64;
      im->src_x = (f % 8) * 32;
      im->src_y = (f / 8) * 32;
      im->src_w = im->src_h = 32;
      // The strides share no factor with the screen's sides, so positions repeat only every 960
      // sprites; ten or eleven sprites end up stacked on each position.
      im->x = (i * 37) % 320;
      im->y = (i * 53) % 480;
      sprites.push_back(im);
      stage->insert(im);
    }
    // 100 groups of 10, each group turned and scaled.
    for (int g = 0; g < 100; ++g) {
      auto grp = std::make_shared<Group>();
      grp->x = (g % 10) * 32;
      grp->y = (g / 10) * 48;
      grp->rotation = g * 3.6;
      grp->x_scale = grp->y_scale = 0.5 + (g % 5) * 0.1;
      for (int i = 0; i < 10; ++i) {
        auto im = std::make_shared<Image>(sheet, 16, 16);
        im->x = i * 3;
        im->rotation = i * 10;
        grp->insert(im);
      }
      groups->insert(grp);
    }
  }
  void current() { SDL_GL_MakeCurrent(window.sdl_window(), context); }
  // Positions depend only on the sprite's index and the frame number, so benchmarks that count
  // frames from 1 see the same motion. Sprite 10 at frame 5 lands on x = 375 % 320 = 55 and y =
  // 540 % 480 = 60.
  void move(int frame) {
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      auto& s = *sprites[i];
      s.x = double((int(i) * 37 + frame) % 320);
      s.y = double((int(i) * 53 + frame * 2) % 480);
    }
  }
};

// Built on the first call, ahead of that benchmark's timed loop, then reused: the library may call
// a benchmark function several times while it settles the iteration count.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_Sprites10k_Ours(benchmark::State& state) {
  Scene& s = scene();
  s.current();
  int frame = 0;
  for (auto _ : state) {
    s.move(++frame);
    s.renderer->draw(*s.stage, s.screen);
    state.PauseTiming();
    glFinish();  // rasterising is the GPU's (here llvmpipe's) work, not traversal and batching
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = s.renderer->stats().draw_calls;
}
BENCHMARK(BM_Sprites10k_Ours)->Unit(benchmark::kMillisecond);

void BM_Sprites10k_SDLRenderer(benchmark::State& state) {
  Scene& s = scene();
  // The statics outlive the call, so repeated runs reuse one window, renderer and texture.
  static SDL_Window* win = SDL_CreateWindow("peer", 0, 0, 320, 480, SDL_WINDOW_HIDDEN);
  static SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  static SDL_Texture* tex = nullptr;
  if (!r) {
    state.SkipWithError("no SDL_Renderer");
    return;
  }
  if (!tex) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ABGR8888);
    Pixels px = load_pixels(s.sheet);
    // Copied row by row because the surface's pitch may be wider than the 1024 bytes of pixels in
    // a row.
    for (int y = 0; y < 256; ++y) std::memcpy(static_cast<char*>(surf->pixels) + y * surf->pitch, &px.rgba[std::size_t(y) * 1024], 1024);
    tex = SDL_CreateTextureFromSurface(r, surf);
    SDL_FreeSurface(surf);
  }
  // Sized once before the loop, so no allocation is timed.
  std::vector<SDL_FRect> dst(sprite_count);
  std::vector<SDL_Rect> src(sprite_count);
  int frame = 0;
  std::uint32_t pixel;
  for (auto _ : state) {
    s.move(++frame);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < sprite_count; ++i) {
      const Image& im = *s.sprites[std::size_t(i)];
      src[std::size_t(i)] = SDL_Rect{int(im.src_x), int(im.src_y), 32, 32};
      // SDL places a rectangle by its top left corner, while x and y here mean the sprite's
      // middle, hence half of 32 is taken off: x = 50 gives 34.
      dst[std::size_t(i)] = SDL_FRect{float(im.x - 16), float(im.y - 16), 32, 32};
      SDL_RenderCopyF(r, tex, &src[std::size_t(i)], &dst[std::size_t(i)]);
    }
    // SDL queues copies and submits them later. Without this flush, the submission would fall to
    // the read below, where timing is paused, and the peer would look too cheap.
    SDL_RenderFlush(r);
    state.PauseTiming();
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);  // waits for the GPU
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(pixel);
}
BENCHMARK(BM_Sprites10k_SDLRenderer)->Unit(benchmark::kMillisecond);

// Moving the sprites is timed here too, as in both drawing benchmarks.
void BM_Sprites10k_BatchOnly(benchmark::State& state) {
  Scene& s = scene();
  s.current();
  int frame = 0;
  for (auto _ : state) {
    s.move(++frame);
    s.renderer->batch_only(*s.stage, s.screen);
  }
  state.counters["draw_calls"] = s.renderer->stats().draw_calls;
}
BENCHMARK(BM_Sprites10k_BatchOnly)->Unit(benchmark::kMillisecond);

// Nothing moves between iterations, so each one walks the same unchanged tree.
void BM_Traversal1000(benchmark::State& state) {
  Scene& s = scene();
  s.current();
  for (auto _ : state) s.renderer->batch_only(*s.groups, s.screen);
  state.counters["objects"] = s.renderer->stats().objects;
}
BENCHMARK(BM_Traversal1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The benchmark names in these rows are plain strings that must match the registered functions, so
// renaming a function means changing its rows as well.
int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {{"sprites_10k_frame", "BM_Sprites10k_Ours", "ms", 0, "SDL_Renderer", "BM_Sprites10k_SDLRenderer", ""},
                     {"sprites_10k_draw_calls", "BM_Sprites10k_Ours", "calls", 4, "", "", "draw_calls"},
                     {"sprites_10k_traverse_and_batch", "BM_Sprites10k_BatchOnly", "ms", 2.0, "", "", ""},
                     {"traversal_1000_objects_100_groups", "BM_Traversal1000", "ms", 0.1, "", "", ""}}, 5);
}
